// Input assistance of a program viewer with recording list and tip windows:
// the list offered while typing, the chosen candidate written back, the
// parameter tip of a call and the hover tip.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "fakehostowner.h"
#include "fakeviewerowner.h"
#include "ide/core/inputmethodcomparator.h"
#include "progdoc/prgelement.h"
#include "qtapp.h"

namespace {

// Records what the viewer asks of its list window (item texts, chosen index, anchor, shown flag)
// and holds on to the sink until the list is hidden or an item is chosen.
class CRecordingList : public CComTipListWindow {
public:
    bool ShowList(const TIP_RECT& anchor, void*, const TIP_LIST_ITEM* items, int64_t count, int32_t choice,
                  bool require_items, ITipListSink* sink, void*) override {
        // Hiding first releases the sink of any list still open before sink_ is overwritten, so
        // each sink gets exactly one Release from this window.
        HideList();
        names.clear();
        for (int64_t i = 0; i < count; ++i) names.push_back(items[i].text);
        // With require_items set and zero items, nothing is shown; the sink is not kept, so its
        // reference is dropped here and false is returned.
        if (require_items && names.empty()) {
            if (sink) sink->Release(1);
            return false;
        }
        sink_ = sink;
        shown = true;
        list_choice = choice;
        rect = anchor;
        return true;
    }
    void HideList() override {
        shown = false;
        // sink_ is cleared before Release, so a HideList reached again during that release finds
        // nothing to release.
        if (ITipListSink* sink = sink_) {
            sink_ = nullptr;
            sink->Release(1);
        }
    }
    // The viewer can tell an open list by a non-null window.
    void* GetListWindow() override { return shown ? this : nullptr; }
    bool FilterMessage(void*) override { return false; }
    // The user picks an item.
    void Choose(const std::u16string& name) {
        // Needs a list that is shown with a sink, because sink_ is used unchecked. The list counts
        // as closed before OnChoose runs, and the reference the list held is dropped afterwards.
        ITipListSink* sink = sink_;
        sink_ = nullptr;
        shown = false;
        sink->OnChoose(name.c_str(), 0, nullptr);
        sink->Release(1);
    }
    std::vector<std::u16string> names;
    bool shown = false;
    int32_t list_choice = -1;
    TIP_RECT rect{};

private:
    ITipListSink* sink_ = nullptr;
};

class CRecordingLabel : public CComTipLabelWindow {
public:
    // A null text counts as empty, and an empty text leaves the tip hidden, so visible means a
    // non-empty tip is on screen.
    bool ShowTip(const char16_t* t, const TIP_POINT*, int32_t, bool) override {
        text = t ? t : u"";
        visible = !text.empty();
        return visible;
    }
    void HideTip() override {
        visible = false;
        text.clear();
    }
    bool IsTipVisible() override { return visible; }
    std::u16string text;
    bool visible = false;
};

// Hands out the same recording list and label on every request, with one AddRef for each handout.
// The fixture releases the owner's own references in its destructor.
class CAssistOwner : public CFakeViewerOwner {
public:
    bool CreateTipListWindow(void*, CComTipListWindow** window) override {
        list->AddRef();
        *window = list;
        return true;
    }
    bool CreateTipLabelWindow(void*, CComTipLabelWindow** window) override {
        label->AddRef();
        *window = label;
        return true;
    }
    CRecordingList* list = new CRecordingList;
    CRecordingLabel* label = new CRecordingLabel;
};

// The host with the plain name matcher.
class CMatcherHost : public CFakeHostOwner {
public:
    // One AddRef per call; the matcher is given back both through out, when it is non-null, and as
    // the return value.
    CInputMethodComparator* GetInputMethodComparator(CInputMethodComparator** out) override {
        matcher.AddRef();
        if (out) *out = &matcher;
        return &matcher;
    }
    CDefaultInputMethodComparator matcher;
};

class CodepadAssistTest : public ::testing::Test {
protected:
    // Builds class 甲 with method 计算, which takes two 整数 parameters 左数 and 右数 and has a
    // one-statement body, and method 调用, whose single statement line_ is where the caret is
    // placed. Rows are laid out before the viewer is created, and the widgets are shown before
    // GoToElement.
    CodepadAssistTest() {
        App();
        plugin_.Initialize(u"/", &host_);
        CComObject* created = nullptr;
        plugin_.GetDocManager().CreateDocument(u"q", &created);
        doc_ = static_cast<CComNEDocument*>(created);
        parent_ = new QWidget;
        parent_->resize(800, 400);
        // Root element 1 is used as the class. Its child group 1 takes the methods, and a method's
        // group 0 takes parameters while group 1 takes body statements.
        CPrgElement* cls = doc_->GetData().GetRootGroup().GetElementAt(1);
        cls->SetText(u"甲");
        callee_ = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        callee_->SetText(u"计算");
        for (const char16_t* name : {u"左数", u"右数"}) {
            CPrgElement* p = callee_->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
            p->SetText(name);
            p->SetTypeText(u"整数");
        }
        callee_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        caller_ = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        caller_->SetText(u"调用");
        line_ = caller_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        doc_->GetData().LayoutRows(true);
        viewer_ = static_cast<CComNEDocViewer*>(doc_->CreateViewer(parent_, &owner_));
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        parent_->show();
        window_->show();
        EXPECT_TRUE(viewer_->GoToElement(line_->GetId()));
    }
    ~CodepadAssistTest() override {
        doc_->Release();
        delete parent_;
        // The owner's own references to the list and label go last, after the document and widgets
        // that may still hold theirs.
        owner_.list->Release();
        owner_.label->Release();
    }
    void Type(const QString& text) {
        // Each character is sent as a key press with key code 0 and the character as its text, so
        // it goes through the viewer's key handling rather than OnCommitText.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(window_, &press);
        }
    }
    std::u16string Line() { return line_->GetStatementLineText().GetText(); }

    CMatcherHost host_;
    CNEComLibPlugin plugin_;
    CComNEDocument* doc_ = nullptr;
    QWidget* parent_ = nullptr;
    CAssistOwner owner_;
    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CPrgElement *callee_, *caller_, *line_;
};

TEST_F(CodepadAssistTest, TheListFollowsTypingAndTheChoiceReplacesTheWord) {
    Type("x=");
    // Plain ASCII typing offers no list; the committed 计 then opens one.
    EXPECT_FALSE(owner_.list->shown);
    viewer_->OnCommitText(u"计");
    ASSERT_TRUE(owner_.list->shown);
    EXPECT_EQ(owner_.list->list_choice, 1);
    EXPECT_NE(std::find(owner_.list->names.begin(), owner_.list->names.end(), u"计算"), owner_.list->names.end());
    // The anchor lies around the caret line.
    EXPECT_EQ(owner_.list->rect.right - owner_.list->rect.left, 1);
    owner_.list->Choose(u"计算");
    EXPECT_EQ(Line(), u"x=计算");
    // The caret is at 4 because x, =, 计 and 算 are one UTF-16 unit each.
    EXPECT_EQ(viewer_->GetCaret().character, 4);
    // One undo step takes the choice back.
    ASSERT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(Line(), u"x=计");
    // A moved caret makes a late choice do nothing.
    viewer_->OnCommitText(u"算");
    ASSERT_TRUE(owner_.list->shown);
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 0}, false);
    owner_.list->Choose(u"计算");
    // Committing 算 already made the line x=计算; the choice after the caret moved to 0 adds nothing.
    EXPECT_EQ(Line(), u"x=计算");
    // A read-only document shows no list.
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 4}, false);
    doc_->GetData().SetReadOnly(true);
    viewer_->OfferCompletion();
    EXPECT_FALSE(owner_.list->shown);
}

TEST_F(CodepadAssistTest, TheParameterTipHighlightsTheArgumentBeingTyped) {
    viewer_->OnCommitText(u"计算");
    Type("(");
    EXPECT_FALSE(owner_.list->shown);
    ASSERT_TRUE(owner_.label->visible);
    EXPECT_NE(owner_.label->text.find(u"<@c=highlight@><@b@>参数1: <@/b@>左数"), std::u16string::npos);
    // The comma inside the quoted "a,b" does not count as an argument separator; only the one
    // after the closing quote moves the highlight to parameter 2.
    Type("\"a,b\", ");
    ASSERT_TRUE(owner_.label->visible);
    EXPECT_NE(owner_.label->text.find(u"<@c=highlight@><@b@>参数2: <@/b@>右数"), std::u16string::npos)
        << std::string(owner_.label->text.begin(), owner_.label->text.end());
    // The closing bracket ends the call, and with it the tip.
    Type("1)");
    EXPECT_FALSE(owner_.label->visible);
}

TEST_F(CodepadAssistTest, HoverTipsNameWhatLiesUnderTheMouse) {
    viewer_->OnCommitText(u"计算(1, 2)");
    // Character 1 lies inside the name 计算, and top + 1 is a point within that caret's row.
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 1}, false);
    int32_t x = 0, top = 0, height = 0;
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
    int64_t offset = 0;
    const std::u16string tip = viewer_->GetHoverTip(x, top + 1, &offset);
    EXPECT_EQ(tip.rfind(u"<@p@>[通常方法]  <@b@>计算<@/b@> (", 0), 0u) << std::string(tip.begin(), tip.end());
    EXPECT_GT(offset, 4);
    // Below the last row: nothing.
    EXPECT_TRUE(viewer_->GetHoverTip(x, 100000, &offset).empty());
}

// A parsed line shows, and is read by the tips and the list, as its whole
// line: the names inside its arguments are there to be seen.
TEST_F(CodepadAssistTest, TipsAndTheListReadAParsedLineWhole) {
    ASSERT_EQ(line_->ParseStatementText(u"x = 计算(1, 计算(2, 3))"), 0);
    doc_->GetData().LayoutRows(true);
    doc_->RefreshViewers();
    ASSERT_TRUE(viewer_->GoToElement(line_->GetId()));
    ASSERT_EQ(Line(), u"x = 计算(1, 计算(2, 3))");

    // Hovering over the inner call names it.
    const int64_t row = viewer_->GetCaret().row;
    // In x = 计算(1, 计算(2, 3)), the inner 计 is at 10 and 算 at 11, so character 11 is inside the
    // inner call's name.
    viewer_->SetCaret(NE_CARET{row, 0, 11}, false);
    int32_t x = 0, top = 0, height = 0;
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
    int64_t offset = 0;
    const std::u16string tip = viewer_->GetHoverTip(x, top + 1, &offset);
    EXPECT_EQ(tip.rfind(u"<@p@>[通常方法]  <@b@>计算<@/b@> (", 0), 0u) << std::string(tip.begin(), tip.end());

    // Typing inside the inner call's brackets: its parameter tip, on the
    // draft the line has become, caret where it was.
    viewer_->SetCaret(NE_CARET{row, 0, 14}, false);
    Type(",");
    EXPECT_EQ(Line(), u"x = 计算(1, 计算(2,, 3))");
    EXPECT_EQ(viewer_->GetCaret().character, 15);
    ASSERT_TRUE(owner_.label->visible);
    EXPECT_NE(owner_.label->text.find(u"<@c=highlight@><@b@>参数2: <@/b@>右数"), std::u16string::npos)
        << std::string(owner_.label->text.begin(), owner_.label->text.end());

    // A name typed after the inner call's "(" is offered from the list.
    viewer_->OnCommitText(u"计");
    ASSERT_TRUE(owner_.list->shown);
    EXPECT_NE(std::find(owner_.list->names.begin(), owner_.list->names.end(), u"计算"), owner_.list->names.end());
}

}  // namespace
