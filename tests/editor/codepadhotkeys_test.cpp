// Every hot key of the program editor's own command table, pressed as the
// window system delivers it in the real IDE on every kind of row and cell
// (table headers, names, types, values, remarks, attribute lines, a
// method's return row, statement and argument rows, comments, blank lines),
// at the start and at the end of the cell's text, in an editable and in a
// read-only document. Each key either does something the user can see (the
// document, the caret or the selection, what the view shows, a dialog, the
// output pane, the clipboard) or beeps and says why in the status bar.
#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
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
                if (e->hot_key != 0) keys.push_back({uint32_t(e->hot_key), gUtf16ToUtf8(e->caption)});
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
    // (with a bracket that has no partner) and an empty comment line; the
    // first statement's arguments shown.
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
        root.InsertNewElement(PRG_COMMENT, -1)->SetCommentLineText(u"// 结束 (见上");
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
                const std::string shown = kind + " [" + gUtf16ToUtf8(c.text) + "]";
                places.push_back({row, cell, 0, shown + " at 0"});
                if (!label && !c.text.empty()) places.push_back({row, cell, int64_t(c.text.size()), shown + " at end"});
            }
        }
        return places;
    }

    // The first place in a cell of `cell_kind` on a row of `row_kind`, on
    // line `line` of its entry, whose text or whose element's name is
    // `text` (any when empty).
    static KeyPlace FindPlace(CNEPrgDocData* data, int32_t row_kind, int32_t cell_kind, int64_t line,
                              const std::u16string& text, int64_t character) {
        for (int64_t row = 0; row < data->GetRowCount(); ++row) {
            RowInfo info;
            if (!data->GetRowInfo(row, info) || info.row_kind != row_kind || info.line != line) continue;
            RowCell cells[kNEMaxRowCells];
            const int n = gBuildRowCells(info, cells, false, -1, nullptr);
            for (int cell = 0; cell < n; ++cell)
                if (cells[cell].cell_kind == cell_kind &&
                    (text.empty() || cells[cell].text == text || info.element->GetText() == text))
                    return {row, cell, character, gUtf16ToUtf8(cells[cell].text)};
        }
        ADD_FAILURE() << "no place of row kind " << row_kind << ", cell kind " << cell_kind;
        return {-1, 0, 0, ""};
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

    // Presses the key of a hot-key code (virtual key + 0x2000 Ctrl, 0x4000
    // Alt, 0x8000 Shift) with the text the window system gives: a control
    // character for Ctrl and a letter, a carriage return for Enter.
    static void PressHotKey(QWidget* window, uint32_t code) {
        const int qt_key = gQtKeyFromVirtualKey(code & 0xFF);
        Qt::KeyboardModifiers mods;
        if (code & 0x2000) mods |= Qt::ControlModifier;
        if (code & 0x4000) mods |= Qt::AltModifier;
        if (code & 0x8000) mods |= Qt::ShiftModifier;
        QString text;
        if ((code & 0xFF) == 0x0D) text = QStringLiteral("\r");
        else if ((mods & Qt::ControlModifier) && qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
            text = QString(QChar(char16_t(qt_key - Qt::Key_A + 1)));
        Key(window, qt_key, mods, text);
        Settle();
    }

    // What the user sees of the document, the active viewer and the IDE.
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

    // Presses every hot key at every place, each time on the document as it
    // was; the keys that neither acted nor said why (`idle`: the status
    // bar's text while no key is refused), one line each.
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
                auto dialog = std::make_shared<bool>(false);
                QTimer::singleShot(0, [dialog] {
                    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                        *dialog = true;
                        modal->reject();
                    }
                });
                PressHotKey(window, key.code);
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    *dialog = true;
                    popup->close();
                    Settle();
                }
                const SeenState after = Seen(data);
                const std::u16string status = bar->GetText();
                const bool said_why = Beeps() == beeps + 1 && !status.empty() && status != idle;
                if (!(after == before) || *dialog || said_why) {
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
                    if (after.undo_position != before.undo_position || after.rows != before.rows) {
                        EXPECT_EQ(gDumpNETree(data->GetRootGroup(), true), tree) << what;
                    }
                    continue;
                }
                silent.push_back(what + " {" + gUtf16ToUtf8(status) + "} beeps " + std::to_string(Beeps() - beeps));
            }
        }
        return silent;
    }

    CFakeUiServices ui_;
};

std::string OneKeyPerLine(const std::vector<std::string>& lines) {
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
    // Every row kind is walked, an argument row and blank lines too.
    std::set<std::string> kinds;
    for (const KeyPlace& place : PlacesOfEveryKind(sample.data)) kinds.insert(place.kind);
    auto walked = [&kinds](const std::string& kind) {
        return std::any_of(kinds.begin(), kinds.end(),
                           [&kind](const std::string& k) { return k.find(kind) != std::string::npos; });
    };
    for (int32_t row_kind = 0; row_kind < NE_ROW_KIND_COUNT; ++row_kind)
        EXPECT_TRUE(walked("row " + std::to_string(row_kind) + " cell")) << row_kind;
    const std::string blank_line = " cell " + std::to_string(NE_CELL_TEXT) + " empty";
    for (const std::string& kind : {std::string("argument"), std::string("later line"),
                                    "row " + std::to_string(NE_ROW_COMMENT) + blank_line,
                                    "row " + std::to_string(NE_ROW_STATEMENT) + blank_line})
        EXPECT_TRUE(walked(kind)) << kind;
    const std::u16string idle = frame_->GetStatusBar()->GetText();
    EXPECT_EQ(OneKeyPerLine(WalkHotKeys(sample, keys, idle)), "");
    // A read-only document: only the keys that change nothing act.
    sample.doc->GetDocument()->SetReadOnly(true);
    EXPECT_EQ(OneKeyPerLine(WalkHotKeys(sample, keys, idle)), "");
}

// The reasons given where a key finds nothing to act on, and the compile
// keys acting on a draft.
TEST_F(CodepadHotKeyTest, AKeyWithNothingToActOnSaysWhatIsMissing) {
    OpenedSample sample;
    ASSERT_NO_FATAL_FAILURE(StartWithSample(sample));
    ASSERT_NO_FATAL_FAILURE(CompleteSample(sample.data));
    auto& [copy, doc, window, data] = sample;
    CMStateBar* bar = frame_->GetStatusBar();
    constexpr uint32_t kValueEditor = 0x20BF, kGoTo = 0x2047, kBracket = 0x20DD, kSelectBracket = 0xA0DD,
                       kCompileAll = 0x800D, kCompileHere = 0xA00D, kBreakInward = 0x200D;
    struct Case {
        const char* name;
        bool read_only;
        int32_t row_kind;
        int32_t cell_kind;
        int64_t line;
        std::u16string text;
        int64_t character;
        uint32_t key;
        std::u16string reason;
    };
    const std::vector<Case> cases = {
        {"Ctrl+/ on a statement line", false, NE_ROW_STATEMENT, NE_CELL_TEXT, 0, u"返回(0)", 0, kValueEditor,
         u"光标不在初始值栏或属性值栏中,不能打开值编辑器"},
        {"Ctrl+/ on a name", false, NE_ROW_MEMBER_CONSTANT, NE_CELL_NAME, 0, u"上限", 0, kValueEditor,
         u"光标不在初始值栏或属性值栏中,不能打开值编辑器"},
        {"Ctrl+/ on folded attributes", false, NE_ROW_MEMBER_VARIABLE, NE_CELL_ATTR_VALUE, 0, u"计数", 0,
         kValueEditor, u"属性已折叠,请先展开再打开值编辑器"},
        {"Ctrl+/ on a line without an attribute", false, NE_ROW_PARAMETER, NE_CELL_ATTR_VALUE, 0, u"来源", 0,
         kValueEditor, u"这一行还没有属性,请先输入属性名"},
        {"Ctrl+/ on an initial value's later line", false, NE_ROW_LOCAL_VARIABLE, NE_CELL_INITIAL_VALUE, 1, u"", 0,
         kValueEditor, u"初始值在表格项的第一行,请把光标移到那一行的初始值栏"},
        {"Ctrl+/ on an initial value, read-only", true, NE_ROW_MEMBER_CONSTANT, NE_CELL_INITIAL_VALUE, 0, u"10",
         0, kValueEditor, u"文档是只读的,不能修改"},
        {"Ctrl+G on a keyword", false, NE_ROW_STATEMENT, NE_CELL_TEXT, 0, u"返回(0)", 1, kGoTo,
         u"\"返回\"是关键字,没有可转到的定义"},
        {"Ctrl+G on a parameter's name", false, NE_ROW_PARAMETER, NE_CELL_NAME, 0, u"来源", 1, kGoTo,
         u"这里就是\"来源\"的定义位置"},
        {"Ctrl+G on a class outside the project", false, NE_ROW_PARAMETER, NE_CELL_TYPE, 0, u"按钮", 1, kGoTo,
         u"找不到\"按钮\"的定义"},
        {"Ctrl+G on a number", false, NE_ROW_MEMBER_CONSTANT, NE_CELL_INITIAL_VALUE, 0, u"10", 1, kGoTo,
         u"光标处没有名称,不能转到定义"},
        {"Ctrl+G on a label", true, NE_ROW_METHOD_HEADER, NE_CELL_NAME, 0, u"", 0, kGoTo,
         u"光标处没有名称,不能转到定义"},
        {"Ctrl+] off a bracket", false, NE_ROW_STATEMENT, NE_CELL_TEXT, 0, u"返回(0)", 1, kBracket,
         u"光标处没有括号,请把光标移到括号的前面或后面"},
        {"Ctrl+Shift+] at a bracket without a partner", true, NE_ROW_COMMENT, NE_CELL_TEXT, 0, u"// 结束 (见上", 6,
         kSelectBracket, u"光标处的括号没有与之配对的括号"},
        {"Shift+Enter without drafts", false, NE_ROW_STATEMENT, NE_CELL_TEXT, 0, u"返回(0)", 0, kCompileAll,
         u"文档中没有需要编译的草稿语句"},
        {"Ctrl+Shift+Enter on a compiled statement", false, NE_ROW_STATEMENT, NE_CELL_TEXT, 0, u"返回(0)", 0,
         kCompileHere, u"光标所在行或选择区域里没有需要编译的草稿语句"},
        {"Ctrl+Enter in a folded attribute value", false, NE_ROW_MEMBER_VARIABLE, NE_CELL_ATTR_VALUE, 0, u"计数", 0,
         kBreakInward, u"属性已折叠,请先展开再输入"},
        {"Ctrl+Enter on an initial value's later line", false, NE_ROW_LOCAL_VARIABLE, NE_CELL_INITIAL_VALUE, 1,
         u"", 0, kBreakInward, u"表格项的后续行只能输入属性和备注"},
        {"Ctrl+Enter in a value, read-only", true, NE_ROW_MEMBER_CONSTANT, NE_CELL_INITIAL_VALUE, 0, u"10", 1,
         kBreakInward, u"文档是只读的,不能修改"},
        {"Shift+Enter in a remark, read-only", true, NE_ROW_MEMBER_CONSTANT, NE_CELL_REMARK, 0, u"最多几次", 1,
         kCompileAll, u"文档是只读的,不能修改"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->GetDocument()->SetReadOnly(c.read_only);
        const KeyPlace place = FindPlace(data, c.row_kind, c.cell_kind, c.line, c.text, c.character);
        ASSERT_GE(place.row, 0);
        ASSERT_NO_FATAL_FAILURE(MoveTo(window, place));
        const int64_t position = data->GetUndoLog().GetPosition();
        const size_t beeps = Beeps();
        PressHotKey(window, c.key);
        EXPECT_EQ(bar->GetText(), c.reason);
        EXPECT_EQ(Beeps(), beeps + 1);
        EXPECT_EQ(data->GetUndoLog().GetPosition(), position);
        EXPECT_EQ(ActiveProgramViewer()->GetCaretRow(), place.row);
    }

    // A changed statement is a draft: both compile keys compile it, and say so
    // in the output pane.
    doc->GetDocument()->SetReadOnly(false);
    CTessorOuputEdit* page = frame_->GetOutputPane()->GetPage(OUTPUT_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    for (const uint32_t key : {kCompileAll, kCompileHere}) {
        ASSERT_NO_FATAL_FAILURE(
            MoveTo(window, FindPlace(data, NE_ROW_STATEMENT, NE_CELL_TEXT, 0, u"返回(0)", 4)));
        Key(window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        ASSERT_EQ(CaretRow(data).element->GetStatementLineText().GetText(), std::u16string(u"返回(01)"));
        ASSERT_TRUE(CaretRow(data).element->NeedsReparse());
        page->clear();
        const size_t beeps = Beeps();
        PressHotKey(window, key);
        EXPECT_EQ(Beeps(), beeps);
        EXPECT_FALSE(CaretRow(data).element->NeedsReparse());
        EXPECT_TRUE(page->toPlainText().contains(QString::fromUtf16(u"语句编译成功")))
            << page->toPlainText().toStdString();
        Key(window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
        Key(window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    }
}

}  // namespace
}  // namespace ui_test
