// The find/replace bar: its histories and scopes, what each scope searches
// with which arguments, where "find all" writes, and the view's find next
// and previous commands.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/membuffer.h"
#include "ide/core/findsupport.h"
#include "ide/core/idecommandids.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "uitest.h"

namespace ui_test {
namespace {

// The history keeps at most 24 texts, oldest first: adding t1 to t25 drops t1, so the front is t2
// and the back t25.
TEST(FindHistory, KeepsTheNewest24DistinctTexts) {
    CMemBuffer history;
    // Every add here is accepted and returns true; the texts run "t1" to "t25".
    for (int i = 1; i <= 25; ++i) EXPECT_TRUE(gAddToFindHistory(history, u"t" + U16(std::to_string(i))));
    std::vector<std::u16string> entries = gSplitFindHistory(history.GetText());
    ASSERT_EQ(entries.size(), 24u);
    EXPECT_EQ(entries.front(), u"t2");
    EXPECT_EQ(entries.back(), u"t25");
    // A text already there stays where it is; empty texts and texts with a
    // line feed are never added.
    for (const char16_t* text : {u"t10", u"", u"a\nb"}) EXPECT_FALSE(gAddToFindHistory(history, text));
    // Comparing with the earlier snapshot shows that neither the duplicate nor the rejected texts
    // grew or reordered the list.
    EXPECT_EQ(gSplitFindHistory(history.GetText()), entries);
    // "T10" differs from the stored "t10" only in case and is still accepted, so the duplicate
    // check is case sensitive.
    EXPECT_TRUE(gAddToFindHistory(history, u"T10"));  // case counts
}

// Each case maps a scope-box text to the scope it selects. The empty text falls to the current
// document, the four bracketed texts to their fixed scopes, and anything else is a folder, even a
// fixed text without its angle brackets.
TEST(FindScopes, FixedEntriesEmptyTextAndFolders) {
    const struct {
        const char16_t* text;
        int32_t scope;
    } cases[] = {
        {u"", FIND_SCOPE_DOCUMENT},          {u"<当前文档>", FIND_SCOPE_DOCUMENT},
        {u"<所有打开的文档>", FIND_SCOPE_OPEN_DOCUMENTS}, {u"<当前项目>", FIND_SCOPE_PROJECT},
        {u"<当前解决方案>", FIND_SCOPE_SOLUTION}, {u"当前项目", FIND_SCOPE_FOLDER},
        {u"/tmp", FIND_SCOPE_FOLDER},
    };
    // Streaming the text as UTF-8 names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(gFindScopeOfText(c.text), c.scope) << gUtf16ToUtf8(c.text);
}

// Fixture for the find bar tests; its helpers reach the bar's dialog, the probe plug-in's recorded
// searches, the output pages and the status bar.
class FindTest : public CUiIdeTest {
protected:
    // Starts the app, optionally with plug-ins, and caches the bar's dialog; dialog_ stays null
    // until this runs, so every helper that uses it needs Begin first.
    void Begin(bool plugin) {
        Start(plugin);
        dialog_ = frame_->GetFindBar()->GetDialog();
    }
    // Writes the content to a work file and opens it through the frame's opener; the result is
    // null when no document opens, so callers assert on it.
    CTessorDoc* Open(const std::string& name, const std::string& content) {
        std::u16string path = WorkFile(name, content);
        return frame_->Opener().OpenDocumentWithPlugin(nullptr, path.c_str(), false, nullptr, true, false);
    }
    // The probe state records each search the plug-in receives in find_calls; setting find_edge
    // makes the next search report an edge of the document.
    UI_PROBE_STATE& State() { return *probe_->GetState(); }
    QPushButton* Button(int id) { return static_cast<QPushButton*>(dialog_->GetControl(id)); }
    // Plain text of one output page; pages 2 and 3 are the two find result pages.
    QString PageText(int page) { return frame_->GetOutputPane()->GetPage(page)->toPlainText(); }
    // Sets both combo edit texts directly without touching any history; an empty scope text means
    // the current document.
    void SetTexts(const char16_t* find, const char16_t* scope) {
        dialog_->GetFindBox()->setEditText(gToQString(find));
        dialog_->GetScopeBox()->setEditText(gToQString(scope));
    }
    std::u16string Status() {
        CMemBuffer text;
        frame_->GetStatusBar()->GetStatusText(&text);
        return text.GetText();
    }
    // Lets the frame's idle pass see the active document.
    void Idle() {
        // Settle runs pending events first so the opened document is active when the idle update
        // runs the bar's update pass.
        Settle();
        frame_->OnIdleUpdate();
    }

    CMFindDialog* dialog_ = nullptr;
};

// Behind the solution pane's tab at start the bar's dialog is not made; it is
// made, in the frame's font and colours, when the bar comes to the front.
TEST_F(FindTest, TheBarBehindATabIsMadeInTheFramesLookWhenItComesToFront) {
    // Start is called instead of Begin because the dialog must not be fetched, and so made, before
    // the bar comes to the front.
    Start(false);
    CMDialogBar* bar = frame_->GetFindBar();
    EXPECT_FALSE(bar->HasDialog());
    bar->raise();
    Settle();
    ASSERT_TRUE(bar->HasDialog());
    CMFindDialog* dialog = bar->GetDialog();
    // The made dialog becomes the bar's own widget.
    EXPECT_EQ(bar->widget(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->font(), QApplication::font());
    EXPECT_EQ(dialog->GetFindBox()->palette().color(QPalette::Base),
              gColorFromRef(app_->Core().GetGlobalSetting().GetBackColor()));
}

// The setting colours reach everything of the bar but its buttons: its
// background, labels, check and radio boxes and combos; the buttons keep the
// look's colours.
TEST_F(FindTest, TheSettingColoursReachAllButTheButtons) {
    Begin(false);
    CQDGlobalSetting& global = app_->Core().GetGlobalSetting();
    // Colour 0 serves as the text colour and colour 1 as the background, as the checks below show;
    // gColorFromRef turns each value into a QColor.
    global.SetColor(0, 0x00F0E0D0);  // 0x00BBGGRR
    global.SetColor(1, 0x00302010);
    const QColor text = gColorFromRef(0x00F0E0D0);
    const QColor back = gColorFromRef(0x00302010);
    // autoFillBackground must be on for the Window colour to be painted behind the controls.
    EXPECT_TRUE(dialog_->autoFillBackground());
    EXPECT_EQ(dialog_->palette().color(QPalette::Window), back);
    // Any label serves, so the first one found is taken.
    QWidget* label = dialog_->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    std::vector<QWidget*> coloured = {label, dialog_->GetControl(CMFindDialog::IDC_MATCH_CASE),
                                      dialog_->GetControl(CMFindDialog::IDC_RESULT1)};
    for (QWidget* widget : coloured) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->palette().color(QPalette::Active, QPalette::WindowText), text)
            << widget->metaObject()->className();
    }
    // Every combo gets the background as its Base and the text colour as its active Text.
    for (QComboBox* box : {dialog_->GetFindBox(), dialog_->GetScopeBox(), dialog_->GetContentTypeBox()}) {
        EXPECT_EQ(box->palette().color(QPalette::Base), back);
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text), text);
    }
    const QList<QPushButton*> buttons = dialog_->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.empty());
    for (QPushButton* button : buttons) {
        // QApplication::palette for the button is what the style gives that widget class, so
        // equality shows the setting colours did not reach the buttons.
        const QPalette look = QApplication::palette(button);
        // Comparing in the button's current group keeps the result independent of whether the
        // window is active.
        const QPalette::ColorGroup group = button->palette().currentColorGroup();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::ButtonText})
            EXPECT_EQ(button->palette().color(group, role), look.color(group, role)) << int(role);
    }
}

// The content-type list ("全部内容") cannot be typed into, so Qt draws it
// as a button: what is drawn, not only its palette, has the setting colours.
TEST_F(FindTest, TheContentTypeListIsDrawnInTheSettingColours) {
    Begin(false);
    CQDGlobalSetting& global = app_->Core().GetGlobalSetting();
    const struct {
        uint32_t text, back;  // 0x00BBGGRR
    } cases[] = {{0x00F0E0D0, 0x00302010}, {0x0000FFFF, 0x00800000}};
    for (const auto& c : cases) {
        global.SetColor(0, c.text);
        global.SetColor(1, c.back);
        const QColor text = gColorFromRef(c.text);
        const QColor back = gColorFromRef(c.back);
        QComboBox* box = dialog_->GetContentTypeBox();
        // Without a document the list holds only this entry.
        ASSERT_EQ(box->currentText(), gToQString(u"全部内容"));
        // The box is made at least 120 pixels wide so the sampled area left of the arrow is not
        // empty; at 120 the scan covers x from 4 to 95.
        box->resize(std::max(box->sizeHint().width(), 120), box->sizeHint().height());
        // grab renders the box as the style paints it, so the pixels show what is drawn rather
        // than what the palette holds.
        const QImage image = box->grab().toImage();
        // Per-channel closeness: the background is checked within 24 and the text within 48, so
        // anti-aliased glyph edges still count as lettering.
        auto near = [](QColor a, QColor b, int within) {
            return std::abs(a.red() - b.red()) <= within && std::abs(a.green() - b.green()) <= within &&
                   std::abs(a.blue() - b.blue()) <= within;
        };
        // Inside the frame, left of the arrow: the face is the background
        // colour, the entry's text the text colour.
        int face = 0, lettering = 0, all = 0;
        // A 4-pixel border is skipped on every side and 24 pixels on the right for the arrow.
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 24; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                ++all;
                // A pixel near both colours counts as face, since the background test runs first.
                if (near(pixel, back, 24)) ++face;
                else if (near(pixel, text, 48)) ++lettering;
            }
        ASSERT_GT(all, 0);
        // More than half of the sampled pixels must be background.
        EXPECT_GT(face * 2, all) << "face pixels " << face << " of " << all << " for "
                                 << back.name().toStdString();
        // More than ten text-coloured pixels show that the entry's text is drawn in the text
        // colour.
        EXPECT_GT(lettering, 10) << "text pixels for " << text.name().toStdString();
    }
}

// A document becoming active makes the dialog even out of view: its pass
// reaches the document, as with a dialog made at start.
TEST_F(FindTest, ADocumentBecomingActiveMakesTheBarAndRunsItsPass) {
    // With plug-ins loaded but the bar still behind the solution tab, no dialog exists yet.
    Start(true);
    ASSERT_FALSE(frame_->GetFindBar()->HasDialog());
    ASSERT_NE(Open("a.udoc", "abc xyz abc"), nullptr);
    // Searches recorded while opening are dropped so only the idle pass is checked.
    State().find_calls.clear();
    Idle();
    ASSERT_TRUE(frame_->GetFindBar()->HasDialog());
    ASSERT_FALSE(State().find_calls.empty());
    // The last search received is an update pass made with a viewer.
    EXPECT_EQ(State().find_calls.back().mode, CMFindDialog::MODE_UPDATE);
    EXPECT_TRUE(State().find_calls.back().viewer);
}

TEST_F(FindTest, FindAllWithoutDocumentsWritesHeadingAndSummary) {
    Begin(false);
    EXPECT_EQ(gFromQString(frame_->GetFindBar()->windowTitle()), u"查找/替换");
    // Choosing the second result page is stored in the history settings at once.
    static_cast<QRadioButton*>(dialog_->GetControl(CMFindDialog::IDC_RESULT2))->click();
    EXPECT_TRUE(app_->Core().GetHistorySetting().find_output_result_wnd2);
    // A stale line on the page shows that "find all" clears the page before writing.
    frame_->GetOutputPane()->GetPage(3)->AppendLine(nullptr, u"old");
    // An empty scope means the current document; with none open, both counts are zero.
    SetTexts(u"abc", u"");
    Button(CMFindDialog::IDC_ALL)->click();
    EXPECT_EQ(frame_->GetOutputPane()->GetPageCaption(3), u"查找结果 2");
    EXPECT_EQ(gFromQString(PageText(3)),
              u"--- 正在查找文本\"abc\"\n--- 匹配文本数目: 0    搜寻文件数目: 0\n");
    // The first result page stays empty because the second was chosen.
    EXPECT_EQ(PageText(2), QString());
    // The find text joins the history even when nothing matched.
    EXPECT_EQ(gSplitFindHistory(app_->Core().GetHistorySetting().find_history_finding.GetText()),
              std::vector<std::u16string>{u"abc"});
}

TEST_F(FindTest, ControlsScopesAndReplaceMode) {
    Begin(false);
    QComboBox* scope = dialog_->GetScopeBox();
    // At least four entries: the fixed scopes come first, then any stored folders.
    ASSERT_GE(scope->count(), 4);
    const char16_t* fixed[] = {u"<当前文档>", u"<所有打开的文档>", u"<当前项目>", u"<当前解决方案>"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gFromQString(scope->itemText(i)), fixed[i]);
    EXPECT_EQ(dialog_->GetContentTypeBox()->count(), 1);
    EXPECT_EQ(gFromQString(dialog_->GetContentTypeBox()->itemText(0)), u"全部内容");

    // The three arrays line up by index: button id, find-mode caption, replace-mode caption.
    const int ids[3] = {CMFindDialog::IDC_PREVIOUS, CMFindDialog::IDC_NEXT, CMFindDialog::IDC_ALL};
    const char16_t* find_captions[3] = {u"查找上一个(&P)", u"查找下一个(&N)", u"查找全部(&A)"};
    const char16_t* replace_captions[3] = {u"替换上一个(&P)", u"替换下一个(&R)", u"替换全部(&A)"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gFromQString(Button(ids[i])->text()), find_captions[i]);
    EXPECT_FALSE(dialog_->GetReplaceBox()->isEnabled());
    // Ticking replace mode enables the replace box and renames all three buttons.
    static_cast<QCheckBox*>(dialog_->GetControl(CMFindDialog::IDC_REPLACE_MODE))->click();
    EXPECT_TRUE(dialog_->IsReplaceMode());
    EXPECT_TRUE(dialog_->GetReplaceBox()->isEnabled());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gFromQString(Button(ids[i])->text()), replace_captions[i]);

    // The 25th distinct text pushes the oldest out of the list too.
    for (int i = 1; i <= 25; ++i) {
        SetTexts(gUtf8ToUtf16("w" + std::to_string(i)).c_str(), u"");
        dialog_->Search(CMFindDialog::MODE_ALL, false);
    }
    QComboBox* find = dialog_->GetFindBox();
    ASSERT_EQ(find->count(), 24);
    EXPECT_EQ(find->itemText(0), QStringLiteral("w2"));
    EXPECT_EQ(find->itemText(23), QStringLiteral("w25"));
    // Clearing empties the find box and the stored history, but the fixed scope entries stay.
    Button(CMFindDialog::IDC_CLEAR_HISTORY)->click();
    EXPECT_EQ(find->count(), 0);
    EXPECT_EQ(scope->count(), 4);
    EXPECT_TRUE(app_->Core().GetHistorySetting().find_history_finding.IsTextEmpty());
}

TEST_F(FindTest, CurrentDocumentStepsAndOtherScopesDisablePreviousAndNext) {
    Begin(true);
    CTessorDoc* doc = Open("a.udoc", "abc xyz abc");
    ASSERT_NE(doc, nullptr);
    Idle();
    // The document's content types follow "全部内容".
    QComboBox* types = dialog_->GetContentTypeBox();
    // "全部内容" followed by the open document's two content types.
    ASSERT_EQ(types->count(), 3);
    EXPECT_EQ(gFromQString(types->itemText(1)), u"甲");
    types->setCurrentIndex(2);
    // Whole word off and match case on, so the search options carry only kFindMatchCase.
    static_cast<QCheckBox*>(dialog_->GetControl(CMFindDialog::IDC_WHOLE_WORD))->setChecked(false);
    static_cast<QCheckBox*>(dialog_->GetControl(CMFindDialog::IDC_MATCH_CASE))->setChecked(true);

    SetTexts(u"abc", u"");
    State().find_calls.clear();
    // Next in the current document reaches the plug-in as a single call with mode 1; in the view
    // command test, previous arrives with mode 0.
    Button(CMFindDialog::IDC_NEXT)->click();
    ASSERT_EQ(State().find_calls.size(), 1u);
    const UI_FIND_CALL& call = State().find_calls[0];
    EXPECT_EQ(call.text, u"abc");
    EXPECT_FALSE(call.has_replacement);
    EXPECT_EQ(call.mode, 1);
    EXPECT_EQ(call.options, kFindMatchCase);
    EXPECT_EQ(call.scope, 1);
    EXPECT_TRUE(call.viewer);
    EXPECT_EQ(Status(), u"找到了\"abc\"的匹配文本");
    EXPECT_TRUE(Button(CMFindDialog::IDC_PREVIOUS)->isEnabled());

    // Past the start: the edge message with a beep.
    State().find_edge = 1;
    // Beeps are counted by the test's box stub, so the edge beep can be checked.
    boxes_.beeps.clear();
    Button(CMFindDialog::IDC_PREVIOUS)->click();
    EXPECT_EQ(Status(), u"已经超过文档首部");
    EXPECT_EQ(boxes_.beeps.size(), 1u);
    SetTexts(u"nothing", u"");
    Button(CMFindDialog::IDC_NEXT)->click();
    EXPECT_EQ(Status(), u"未找到所欲查找的文本\"nothing\"");

    // F3 inside the bar in replace mode searches forward and replaces nothing.
    SetTexts(u"abc", u"");
    dialog_->SetReplaceMode(true);
    dialog_->GetReplaceBox()->setEditText(QStringLiteral("Q"));
    State().find_calls.clear();
    // The key is taken by the frame while the find box has focus; the single call has no
    // replacement text even though replace mode is on with "Q" typed.
    EXPECT_TRUE(frame_->FilterKey(0x72, dialog_->GetFindBox()));
    ASSERT_EQ(State().find_calls.size(), 1u);
    EXPECT_FALSE(State().find_calls[0].has_replacement);
    EXPECT_EQ(State().find_calls[0].mode, 1);
    // The document staying unmodified confirms nothing was replaced.
    EXPECT_FALSE(doc->IsModified());

    // Any other scope disables previous and next, which then do nothing.
    for (const char16_t* other : {u"<所有打开的文档>", u"<当前项目>", u"<当前解决方案>", u"/tmp"}) {
        SetTexts(u"abc", other);
        // UpdatePass recomputes the buttons' enabled state from the current texts.
        dialog_->UpdatePass();
        EXPECT_FALSE(Button(CMFindDialog::IDC_PREVIOUS)->isEnabled()) << gUtf16ToUtf8(other);
        EXPECT_FALSE(Button(CMFindDialog::IDC_NEXT)->isEnabled());
        State().find_calls.clear();
        // Calling Search directly for next is also ignored under these scopes: no call reaches the
        // plug-in.
        dialog_->Search(CMFindDialog::MODE_NEXT, false);
        EXPECT_TRUE(State().find_calls.empty());
    }
}

TEST_F(FindTest, ReplaceAllInOpenDocumentsSkipsReadOnlyOnes) {
    Begin(true);
    CTessorDoc* a = Open("a.udoc", "abc abc");
    CTessorDoc* b = Open("b.udoc", "abc");
    ASSERT_TRUE(a && b);
    // Only b is read-only, so a replace-all must change a alone.
    b->GetDocument()->SetReadOnly(true);
    Idle();
    SetTexts(u"abc", u"<所有打开的文档>");
    dialog_->SetReplaceMode(true);
    dialog_->GetReplaceBox()->setEditText(QStringLiteral("x"));
    State().find_calls.clear();
    Button(CMFindDialog::IDC_ALL)->click();
    // One call for two open documents: the read-only b is never passed to the plug-in.
    ASSERT_EQ(State().find_calls.size(), 1u);
    EXPECT_EQ(State().find_calls[0].replacement, u"x");
    EXPECT_TRUE(a->IsModified());
    EXPECT_FALSE(b->IsModified());
    // With the default first result page, the summary counts the two replacements in a and one
    // file searched.
    EXPECT_EQ(gFromQString(PageText(2)),
              u"--- 正在查找替换文本\"abc\"\n--- 替换文本数目: 2    搜寻文件数目: 1\n");
    // The replacement text goes to the replace history, separate from the find history.
    EXPECT_EQ(gSplitFindHistory(app_->Core().GetHistorySetting().find_history_replacing.GetText()),
              std::vector<std::u16string>{u"x"});
}

TEST_F(FindTest, FolderScopeSearchesDocumentTypesAndNeverFollowsLinks) {
    Begin(true);
    std::string folder = work_ + "tree";
    std::string outside = work_ + "outside";
    // A subfolder checks that the search goes down into folders.
    std::filesystem::create_directories(folder + "/sub");
    std::filesystem::create_directories(outside);
    // Of these files, a.udoc, c.9.png and the upper-case sub/d.UDOC are searched and b.txt is not,
    // as the expected list shows.
    WorkFile("tree/a.udoc", "abc");
    WorkFile("tree/b.txt", "abc");
    WorkFile("tree/c.9.png", "abc abc");
    WorkFile("tree/sub/d.UDOC", "none");
    WorkFile("outside/e.udoc", "abc");
    // A folder link to outside and a file link to a matching file; neither target appears among
    // the searched paths, so links are not followed.
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/linked").c_str()), 0);
    ASSERT_EQ(symlink((work_ + "outside/e.udoc").c_str(), (folder + "/f.udoc").c_str()), 0);

    SetTexts(u"abc", U16(folder).c_str());
    State().find_calls.clear();
    // Each file is searched without a viewer and with mode 2.
    dialog_->Search(CMFindDialog::MODE_ALL, false);
    std::vector<std::u16string> searched;
    for (const UI_FIND_CALL& call : State().find_calls) {
        searched.push_back(call.path);
        EXPECT_FALSE(call.viewer);
        EXPECT_EQ(call.mode, 2);
    }
    // The comparison fixes the order as well: the folder's own files first, then the subfolder's.
    EXPECT_EQ(searched, (std::vector<std::u16string>{U16(folder + "/a.udoc"), U16(folder + "/c.9.png"),
                                                      U16(folder + "/sub/d.UDOC")}));
    // Three files searched and three matches: one in a.udoc, two in c.9.png and none in d.UDOC.
    EXPECT_EQ(gFromQString(PageText(2)),
              u"--- 正在查找文本\"abc\"\n--- 匹配文本数目: 3    搜寻文件数目: 3\n");
    // The folder joins the scope history; no document stayed open.
    EXPECT_EQ(gSplitFindHistory(app_->Core().GetHistorySetting().find_history_dirs.GetText()),
              std::vector<std::u16string>{U16(folder)});
    // Documents the folder search opened are closed again afterwards.
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 0);
}

TEST_F(FindTest, ViewCommandsRepeatTheDocumentsSearch) {
    Begin(true);
    CTessorDoc* doc = Open("a.udoc", "abc");
    ASSERT_NE(doc, nullptr);
    Idle();
    // Value-initialised so flags starts at zero before the command reports.
    FUNCTION_STATE state{};
    ASSERT_TRUE(frame_->RouteCommand(ID_FIND_NEXT, &state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);  // no find text yet
    SetTexts(u"abc", u"");
    // The update pass lets the commands see the newly typed find text.
    dialog_->UpdatePass();
    state = FUNCTION_STATE{};
    ASSERT_TRUE(frame_->RouteCommand(ID_FIND_PREVIOUS, &state));
    // Zero flags: the command is enabled and not checked.
    EXPECT_EQ(state.flags, 0u);
    State().find_calls.clear();
    // With find_edge set, the next search reports the end of the document.
    State().find_edge = 1;
    EXPECT_TRUE(frame_->ExecuteCommand(ID_FIND_NEXT));
    ASSERT_EQ(State().find_calls.size(), 1u);
    EXPECT_EQ(State().find_calls[0].mode, 1);
    EXPECT_TRUE(State().find_calls[0].viewer);
    EXPECT_EQ(Status(), u"已经超过文档尾部");
    // find_edge applies to a single search: the following previous reports a match.
    EXPECT_TRUE(frame_->ExecuteCommand(ID_FIND_PREVIOUS));
    EXPECT_EQ(State().find_calls.back().mode, 0);
    EXPECT_EQ(Status(), u"找到了\"abc\"的匹配文本");
}

}  // namespace
}  // namespace ui_test
