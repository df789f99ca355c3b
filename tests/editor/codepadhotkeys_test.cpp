// Every hot key of the program editor's own command table, pressed as the
// window system delivers it in the real IDE on every kind of row and cell
// (table headers, names, types, values, remarks, attribute lines, a
// method's return row, statement and argument rows, comments, blank lines),
// at the start and at the end of the cell's text, in an editable and in a
// read-only document. Each key either does something the user can see (the
// document, the caret or the selection, what the view shows, a dialog, the
// output pane, the clipboard) or beeps and says why in the status bar.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "codepadidetest.h"
#include "editor/core/rowlayout.h"
#include "editor/nepluginpublic.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/statebar.h"
#include "netreedump.h"
#include "platform/fakeuiservices.h"
#include "platform/qt/qtkeymap.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

// One hot key of the editor's table.
struct EditorHotKey {
    int64_t id;
    uint32_t code;
    std::string caption;
};

// A caret place to press the keys at, and what kind of place it is.
struct KeyPlace {
    int64_t row;
    int cell;
    int64_t character;
    std::string kind;
};

// What a key can change that the user sees.
struct SeenState {
    int64_t undo_position;
    std::vector<int32_t> view_flags;
    int64_t caret_row;
    int64_t caret_cell;
    int64_t caret_character;
    bool selection;
    int vertical;
    int horizontal;
    int64_t rows;
    CComQDocViewer* viewer;
    std::u16string output;
    std::u16string clipboard;
    size_t clip_data;

    bool operator==(const SeenState&) const = default;
};

// The element flags of a document in tree order (the view state, which no
// undo step restores).
void CollectViewFlags(const CPrgElementGroup* group, std::vector<int32_t>& out) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        out.push_back(e->GetViewFlags());
        for (int g = 0; g < 2; ++g) CollectViewFlags(e->GetChildGroup(g), out);
    }
}

void RestoreViewFlags(CPrgElementGroup* group, const std::vector<int32_t>& flags, size_t& at) {
    for (int64_t i = 0; group && i < group->GetCount() && at < flags.size(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        e->SetViewFlags(flags[at++]);
        for (int g = 0; g < 2; ++g) RestoreViewFlags(e->GetChildGroup(g), flags, at);
    }
}

class CodepadHotKeyTest : public CCodepadIdeTest {
protected:
    // The editor's command table, as the plug-in hands it to the IDE: the
    // entries that have a hot key.
    std::vector<EditorHotKey> EditorHotKeys() {
        std::vector<EditorHotKey> keys;
        for (int64_t i = 0; i < app_->Core().GetPluginCount(); ++i) {
            CComObject* plugin = app_->Core().GetPlugin(i);
            if (!plugin || !gQueryInterface<IComNEPluginPublic>(plugin)) continue;
            auto* processor = gQueryInterface<IComFunctionProcessor>(plugin);
            if (!processor || !processor->GetFunctionSet()) continue;
            for (const FUNCTION_ENTRY* e = processor->GetFunctionSet()->entries; e->caption && *e->caption; ++e)
                if (e->hot_key != 0) keys.push_back({e->id, uint32_t(e->hot_key), gUtf16ToUtf8(e->caption)});
        }
        return keys;
    }
    INEDocViewer* ActiveProgramViewer() {
        for (int64_t i = 0; i < app_->Core().GetPluginCount(); ++i)
            if (auto* pub = gQueryInterface<IComNEPluginPublic>(app_->Core().GetPlugin(i)))
                return pub->GetActiveDocViewer();
        return nullptr;
    }

    // Adds to the sample what it lacks: a member constant, a member variable
    // whose attributes are folded, local constants and variables (a remark
    // of two lines), a block statement, an empty statement line, a comment
    // and an empty comment line; the first statement's arguments shown.
    void CompleteSample(CNEPrgDocData* data) {
        CPrgElementGroup& root = data->GetRootGroup();
        CPrgElement* cls = nullptr;
        for (int64_t i = 0; i < root.GetCount() && !cls; ++i)
            if (root.GetElementAt(i)->GetType() == PRG_CLASS) cls = root.GetElementAt(i);
        ASSERT_NE(cls, nullptr);
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        CPrgElement* constant = members->InsertNewElement(PRG_CONSTANT, 0);
        constant->SetText(u"上限");
        constant->SetTypeText(u"整数");
        constant->SetValueText(u"10");
        constant->SetCommentText(u"最多几次");
        CPrgElement* folded = members->InsertNewElement(PRG_VARIABLE, 1);
        folded->SetText(u"计数");
        folded->SetTypeText(u"整数");
        for (int a = 0; a < 2; ++a) folded->InsertAttribute(a);
        folded->SetAttributeName(folded->GetAttributeAt(0), u"@安卓.窗口.布局");
        folded->SetAttributeValue(folded->GetAttributeAt(0), u"ctrl_id = 3");
        folded->SetViewFlags(folded->GetViewFlags() | PRG_VIEW_ATTRS_COLLAPSED);
        CPrgElement* method = nullptr;
        for (int64_t i = 0; i < members->GetCount() && !method; ++i)
            if (members->GetElementAt(i)->GetType() == PRG_METHOD) method = members->GetElementAt(i);
        ASSERT_NE(method, nullptr);
        CPrgElementGroup* body = method->GetOrCreateChildGroup(1);
        ASSERT_GT(body->GetCount(), 0);
        CPrgElement* first = body->GetElementAt(0);
        first->SetViewFlags(first->GetViewFlags() & ~PRG_VIEW_FOLDED);
        CPrgElement* local_constant = body->InsertNewElement(PRG_CONSTANT, 0);
        local_constant->SetText(u"次数");
        local_constant->SetTypeText(u"整数");
        local_constant->SetValueText(u"3");
        CPrgElement* local = body->InsertNewElement(PRG_VARIABLE, 1);
        local->SetText(u"结果");
        local->SetTypeText(u"整数");
        local->SetCommentText(u"第一行\r\n第二行");
        CPrgElement* block = body->InsertNewElement(PRG_STATEMENT, -1);
        block->SetText(u"如果 (结果 > 次数)");
        CPrgElement* inner = block->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        inner->SetText(u"结果 = 0");
        for (CPrgElement* line : {block, inner}) ASSERT_EQ(data->ReparseStatement(line), 0);
        body->InsertNewElement(PRG_STATEMENT, -1);
        root.InsertNewElement(PRG_COMMENT, -1)->SetCommentLineText(u"// 结束");
        root.InsertNewElement(PRG_COMMENT, -1);
        data->LayoutRows(true);
        data->UpdateAllViewers(nullptr, false);
    }

    // The first place of every kind: a row kind, a cell kind, whether a
    // label, a later line of an entry, an argument, an empty text, folded
    // attributes; at the start of the cell's text and at its end.
    static std::vector<KeyPlace> PlacesOfEveryKind(CNEPrgDocData* data) {
        std::vector<KeyPlace> places;
        std::set<std::string> seen;
        for (int64_t row = 0; row < data->GetRowCount(); ++row) {
            RowInfo info;
            if (!data->GetRowInfo(row, info)) break;
            RowCell cells[kNEMaxRowCells];
            const int n = gBuildRowCells(info, cells, false, -1, nullptr);
            for (int cell = 0; cell < n; ++cell) {
                const RowCell& c = cells[cell];
                const bool label = c.caption >= 0;
                std::string kind = "row " + std::to_string(info.row_kind) + " cell " + std::to_string(c.cell_kind);
                if (label) kind += " label";
                if (info.line > 0) kind += " later line";
                if (info.element->IsStatementArgument()) kind += " argument";
                if (!label && c.text.empty()) kind += " empty";
                if (info.element->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) kind += " attributes folded";
                if (!seen.insert(kind).second) continue;
                places.push_back({row, cell, 0, kind + " [" + gUtf16ToUtf8(c.text) + "] at 0"});
                if (!label && !c.text.empty())
                    places.push_back({row, cell, int64_t(c.text.size()), kind + " [" + gUtf16ToUtf8(c.text) + "] at end"});
            }
        }
        return places;
    }

    // Moves the caret to a place with the keys a user would press (Up and
    // Down, Tab and Shift+Tab, Left and Right).
    void MoveTo(QWidget* window, const KeyPlace& place) {
        INEDocViewer* viewer = ActiveProgramViewer();
        ASSERT_NE(viewer, nullptr);
        for (int i = 0; i < 400 && viewer->GetCaretRow() != place.row; ++i)
            Key(window, viewer->GetCaretRow() < place.row ? Qt::Key_Down : Qt::Key_Up);
        for (int i = 0; i < 40 && viewer->GetCaretColumn() != place.cell; ++i) {
            if (viewer->GetCaretColumn() < place.cell) Key(window, Qt::Key_Tab);
            else Key(window, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        CComQDocViewer* shown = frame_->GetActiveViewer();
        for (int i = 0; i < 400 && shown->GetCurrentColumn() - 1 != place.character; ++i)
            Key(window, shown->GetCurrentColumn() - 1 < place.character ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(viewer->GetCaretRow(), place.row);
        ASSERT_EQ(viewer->GetCaretColumn(), place.cell);
        ASSERT_EQ(shown->GetCurrentColumn() - 1, place.character);
        ASSERT_FALSE(shown->HasSelection());
    }

    SeenState Seen(CNEPrgDocData* data) {
        SeenState s;
        s.undo_position = data->GetUndoLog().GetPosition();
        CollectViewFlags(&data->GetRootGroup(), s.view_flags);
        CComQDocViewer* shown = frame_->GetActiveViewer();
        INEDocViewer* viewer = ActiveProgramViewer();
        s.viewer = shown;
        s.caret_row = viewer ? viewer->GetCaretRow() : -1;
        s.caret_cell = viewer ? viewer->GetCaretColumn() : -1;
        s.caret_character = shown ? shown->GetCurrentColumn() : -1;
        s.selection = shown && shown->HasSelection();
        CTessorView* view = frame_->GetActiveView();
        s.vertical = view ? view->GetScrollBarControl(SCROLL_BAR_VERT)->value() : -1;
        s.horizontal = view ? view->GetScrollBarControl(SCROLL_BAR_HORZ)->value() : -1;
        s.rows = data->GetRowCount();
        CTessorOuputEdit* page = frame_->GetOutputPane()->GetPage(OUTPUT_PAGE_GENERAL);
        s.output = page ? page->toPlainText().toStdU16String() : u"";
        s.clipboard = ui_.clipboard;
        s.clip_data = ui_.clipboard_data.size();
        return s;
    }
    size_t Beeps() const { return ui_.beeps.size() + boxes_.beeps.size(); }

    // Presses every hot key at every place; the keys that neither acted nor
    // said why, one line each.
    // `idle`: the status bar's text while no key is refused.
    std::vector<std::string> WalkHotKeys(const OpenedSample& sample, const std::vector<EditorHotKey>& keys,
                                         const std::u16string& idle) {
        std::vector<std::string> silent;
        CNEPrgDocData* data = sample.data;
        QWidget* window = sample.window;
        CMStateBar* bar = frame_->GetStatusBar();
        const std::string tree = gDumpNETree(data->GetRootGroup(), true);
        for (const KeyPlace& place : PlacesOfEveryKind(data)) {
            for (const EditorHotKey& key : keys) {
                const std::string what = key.caption + " at " + place.kind;
                SCOPED_TRACE(what);
                MoveTo(window, place);
                if (HasFatalFailure()) return silent;
                const SeenState before = Seen(data);
                const size_t beeps = Beeps();
                // A dialog the key opens is seen and closed at once.
                bool dialog = false;
                QTimer::singleShot(0, [&dialog] {
                    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                        dialog = true;
                        modal->reject();
                    }
                });
                const int qt_key = gQtKeyFromVirtualKey(key.code & 0xFF);
                Qt::KeyboardModifiers mods;
                if (key.code & 0x2000) mods |= Qt::ControlModifier;
                if (key.code & 0x4000) mods |= Qt::AltModifier;
                if (key.code & 0x8000) mods |= Qt::ShiftModifier;
                // The text the window system gives: a control character
                // for Ctrl and a letter, a carriage return for Enter.
                QString text;
                if ((key.code & 0xFF) == 0x0D) text = QStringLiteral("\r");
                else if ((mods & Qt::ControlModifier) && qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
                    text = QString(QChar(char16_t(qt_key - Qt::Key_A + 1)));
                Key(window, qt_key, mods, text);
                Settle();
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    dialog = true;
                    popup->close();
                    Settle();
                }
                const SeenState after = Seen(data);
                const std::u16string status = bar->GetText();
                const bool said_why = Beeps() == beeps + 1 && !status.empty() && status != idle;
                if (!(after == before) || dialog || said_why) {
                    if (frame_->GetActiveViewer() != before.viewer) {
                        ADD_FAILURE() << what << ": another document's view became active";
                        return silent;
                    }
                    // Back to the document as it was: its edits undone,
                    // what the view hid hidden again.
                    if (after.undo_position != before.undo_position) {
                        for (int i = 0; i < 20 && data->GetUndoLog().GetPosition() != before.undo_position; ++i)
                            Key(window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
                        if (data->GetUndoLog().GetPosition() != before.undo_position) {
                            ADD_FAILURE() << what << ": the key's edit was not undone";
                            return silent;
                        }
                    }
                    if (Seen(data).view_flags != before.view_flags) {
                        size_t at = 0;
                        RestoreViewFlags(&data->GetRootGroup(), before.view_flags, at);
                        data->LayoutRows(true);
                        data->UpdateAllViewers(nullptr, false);
                        Settle();
                    }
                    if (after.undo_position != before.undo_position || after.rows != before.rows)
                        EXPECT_EQ(gDumpNETree(data->GetRootGroup(), true), tree) << what;
                    continue;
                }
                silent.push_back(what + " {" + gUtf16ToUtf8(status) + "} beeps " + std::to_string(Beeps() - beeps));
            }
        }
        return silent;
    }

    CFakeUiServices ui_;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST_F(CodepadHotKeyTest, EveryHotKeyActsOrSaysWhyOnEveryKindOfRowAndCell) {
    OpenedSample sample;
    ASSERT_NO_FATAL_FAILURE(StartWithSample(sample));
    ASSERT_NO_FATAL_FAILURE(CompleteSample(sample.data));
    const std::vector<EditorHotKey> keys = EditorHotKeys();
    ASSERT_GE(keys.size(), 10u);
    const std::u16string idle = frame_->GetStatusBar()->GetText();
    EXPECT_EQ(Lines(WalkHotKeys(sample, keys, idle)), "");
    // A read-only document: only the keys that change nothing act.
    sample.doc->GetDocument()->SetReadOnly(true);
    EXPECT_EQ(Lines(WalkHotKeys(sample, keys, idle)), "");
}

}  // namespace
}  // namespace ui_test
