// A viewer of a program document: the object the host holds for one window
// in which the document is shown, and that window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QPainter;

#include "editor/core/neclip.h"
#include "editor/core/nedocdata.h"
#include "editor/core/nefind.h"
#include "editor/core/rowmetrics.h"
#include "editor/core/rowrights.h"
#include "editor/neassist.h"
#include "editor/nepluginpublic.h"
#include "ide/core/viewercontract.h"
#include "progdoc/prgdoclist.h"

class CComNEDocument;
class CComNEDocViewer;
struct NE_PAINT_SELECTION;

// A definition found for the name at a viewer's caret. The searched
// documents are held with it, so the element stays valid while it is kept.
struct NE_DEFINITION {
    std::u16string name;              // the identifier at the caret, empty for none
    CPrgElement* element = nullptr;   // its definition, null when none was found
    bool keyword = false;             // the name is a keyword of the language, defined nowhere
    std::u16string path;              // the path of the element's document in the project's list
    CPrgDocList documents;            // the searched documents, the viewer's own first
};

// Where the caret stands: row, cell and character.
struct NE_CARET {
    int64_t row = 0;
    int32_t cell = 0;
    int64_t character = 0;
    bool operator==(const NE_CARET&) const = default;
};

// The two ends of a selection in document order: the upper one first.
inline std::pair<NE_CARET, NE_CARET> gOrderNECarets(const NE_CARET& a, const NE_CARET& b) {
    const bool a_first = a.row != b.row     ? a.row < b.row
                         : a.cell != b.cell ? a.cell < b.cell
                                            : a.character <= b.character;
    return a_first ? std::pair{a, b} : std::pair{b, a};
}

// The editable text of a row's cell (a statement line's text, one line of a
// remark, an attribute's name or value...); false for captions, check
// cells and attribute cells without a shown record.
bool gGetNECellText(const RowInfo& info, int32_t cell_kind, std::u16string& out);
// The character a backspace (back) or a forward delete at `at` removes from
// a text: where it starts and how many units it has (a surrogate pair goes
// whole). The caller checks that there is one.
void gGetNEDeletedCharacter(const std::u16string& text, int64_t at, bool back, int64_t* from, int64_t* count);
// Pasted text as it goes in: every line end (CR LF, a lone CR, LF) a line
// feed, TABs stay, every other control character goes.
std::u16string gCleanNEPastedText(std::u16string_view text);
// Whether a text holds several lines: a line feed before its last
// character (one line fed at its end is one line).
bool gHasSeveralNELines(std::u16string_view text);
// Why a table row's cell takes no text of several lines; null when it
// takes lines (a remark, a value) or is no text cell of a table row.
const char16_t* gWhyNECellTakesNoLines(int32_t row_kind, int32_t cell_kind);
// Why a paste goes in nowhere (no text and no element of it fits at the
// caret's place).
inline constexpr const char16_t* kNEPasteFitsNowhere = u"剪贴板中的内容在这里没有可放的位置,请把光标移到能放下它的地方";
// Why text typed over a selection goes in nowhere (and the selection stays).
inline constexpr const char16_t* kNETypedTextFitsNowhere =
    u"选择区域删除后的位置不能输入文字,请从可输入的栏开始选择";
// Why no key edits a read-only document.
inline constexpr const char16_t* kNEReadOnly = u"文档是只读的,不能修改";
// Why Copy and Cut do nothing: there is no selection, or it takes nothing
// (header rows, a part of a table entry).
inline constexpr const char16_t* kNENoSelection = u"当前选择区域不存在";
inline constexpr const char16_t* kNESelectionTakesNothing =
    u"选择区域里没有可复制的内容:表格项要整个选中才能复制";
// Why Ctrl+Z and Ctrl+Y do nothing: no step to take back or again.
inline constexpr const char16_t* kNENothingToUndo = u"没有可撤消的操作";
inline constexpr const char16_t* kNENothingToRedo = u"没有可重做的操作";
// Why pasted text goes in nowhere: it holds only control characters.
inline constexpr const char16_t* kNEPasteNoCharacters = u"粘贴的文字里没有可以放进这一栏的字符";
// Why text of several lines does not go into a cell of one line (a name,
// a type...).
inline constexpr const char16_t* kNECellTakesOneLine =
    u"粘贴的文字没有放进去:这一栏只能写一行,粘贴的文字有多行;请只复制一行再粘贴";
// Why nothing goes where a table's header row stands (typed, pasted or a
// new line), also in place of a selection that starts there.
inline constexpr const char16_t* kNEHeaderTakesNoText = u"表头行不能输入文字,请把光标移到下面的行";
// What takes the caret when an element is deleted: the element itself for a
// package (it is emptied, not removed), a statement's first child statement
// (it moves up into the statement's place), else the next shown element;
// null when nothing follows.
const CPrgElement* gFindElementAfterDeletion(const CPrgElement* element);
// The statement line that holds an argument of a statement (at any depth);
// any other element itself.
CPrgElement* gGetNEArgumentLine(CPrgElement* element);
// Writes the editable text of a row's cell into the element (no undo record).
void gSetNECellText(CPrgElement* element, const RowInfo& info, int32_t cell_kind, const std::u16string& text);
// Why several lines of text cannot go in at a row (a statement's shown
// argument is no line of its own); null when they can.
const char16_t* gWhyNERowTakesNoLines(const RowInfo& info);
// Whether the row that a selection's lower end `hi` lies in counts wholly
// selected (it is taken, and drawn, whole): with the selection flag; a text
// line selected to its end; a table entry row only on the entry's last line
// with the end after its last cell's text (the whole entry lies inside); a
// header or return row once the end reaches into it.
bool gIsNELowerRowWhole(const RowInfo& info, const NE_CARET& hi, bool marked);

// The program viewer's window. The viewer owns it: the host's view may
// re-parent it but never deletes it.
class CNEPrgViewerWnd : public QWidget {
public:
    explicit CNEPrgViewerWnd(CComNEDocViewer* viewer, QWidget* parent);
    CComNEDocViewer* GetViewer() const { return viewer_; }

    // Mouse selection: a left press starts it; moves, the 10 ms timer and
    // the release drive it without a nested loop. A press and release no
    // more than 3 pixels apart (and no auto-scroll) is a click.
    bool IsTrackingMouse() const { return tracking_; }
    // One tick of the auto-scroll timer (also called by tests).
    void OnTrackTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // A new width changes how far the rows can scroll sideways.
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Qt's context-menu event (on X11 right after the right button's press;
    // the Menu key; Shift+F10 through eventFilter): the editor's menu at the
    // click over a row, or below the caret from the keyboard. Always taken,
    // so that it never reaches the frame.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Hover tip requests of the host's tip window (necompletionui.cpp).
    bool event(QEvent* event) override;
    // Tab moves the caret between cells instead of the focus.
    bool focusNextPrevChild(bool next) override { return false; }
    // While focused, the window sees its keys before the frame's hot keys
    // (Ctrl+Enter and Shift+Enter in value and remark cells, Shift+F10).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TrackTo(const QPoint& pointer);
    void StopTracking(bool collapse);

    CComNEDocViewer* viewer_;
    QTimer track_timer_;
    bool tracking_ = false;
    bool click_ = false;
    // The next double click is ignored: its first click toggled a check cell.
    bool swallow_double_click_ = false;
    QPoint press_;
    NE_CARET press_hit_;
    QPoint pointer_;
    int ticks_ = 0;
    int divisor_ = 1;
};

// What lies under a point of a program viewer's window.
enum : int32_t {
    NE_HIT_NOTHING = 0,
    NE_HIT_CELL = 1,
    NE_HIT_FOLD_MARK = 2,
    NE_HIT_FOLD_BAND = 3,      // the fold margin band of a row without a fold mark
    NE_HIT_CATEGORY_BUTTON = 4,
    NE_HIT_COLUMN_BORDER = 5,
    // 6 + button kind: the caret's attribute value button; 10 + button
    // kind: the caret's initial value button (the value picker codes).
    NE_HIT_ATTR_EDITOR = 7,
    NE_HIT_ATTR_CHOICES = 8,
    NE_HIT_ATTR_DIALOG = 9,
    NE_HIT_INITIAL_EDITOR = 11,
    NE_HIT_INITIAL_CHOICES = 12,
    NE_HIT_INITIAL_DIALOG = 13,
    NE_HIT_DRAFT_MARK = 14,    // the margin mark of a draft statement line
};

struct NE_HIT {
    int32_t kind = NE_HIT_NOTHING;
    // The row (every kind but 0); cell and character for a cell.
    NE_CARET caret;
    // A column border: the cell index and the column's left and right x.
    int32_t column_left = 0;
    int32_t column_right = 0;
    // A value button: its attribute line (-1 for an initial value) and
    // rectangle.
    int64_t attribute = -1;
    QRect button;
};

// The program viewer that has (or last had) the keyboard focus; null when none.
CComNEDocViewer* gGetActiveNEViewer();

class CComNEDocViewer : public CNEDocViewerBase,
                        public INEDocViewer,
                        public IComNEDocModifier,
                        public INEFindStepper {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CComNEDocViewer");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || CNEDocViewerBase::IsKindOf(name);
    }

    CComNEDocViewer(CNEPrgDocData* data, CComNEDocument* document, IComViewerOwner* owner);
    ~CComNEDocViewer() override;

    // The element-level change interface for other plug-ins.
    void* QueryInterface(const HASHED_NAME& name) override;

    // INEDocViewer (nedocmodifier.cpp)
    int64_t GetCaretRow() override { return caret_.row; }
    int64_t GetCaretColumn() override { return caret_.cell; }
    CComObject* GetDocData(const char16_t* data_id) override;
    CComQDocViewer* GetOwnerViewer() override { return this; }
    int32_t GetCaretCell(NE_CARET_CELL* out) override;
    // IComNEDocModifier
    CPrgElement* GetElementById(uint64_t id) override;
    int32_t SaveViewState(CMemBuffer* state) override;
    void RestoreViewState(CMemBuffer* state) override;
    CPrgElement* InsertNewElement(CPrgElement* anchor, int32_t kind) override;
    int32_t RemoveElement(CPrgElement* element) override;
    int32_t MoveElement(CPrgElement* element, CPrgElement* target, int64_t index) override;
    void BeginElementChange(CPrgElement* element, CMemBuffer* state) override;
    void EndElementChange(CPrgElement* element, CMemBuffer* state) override;

    // Makes the window as a child of `parent`; false when it cannot.
    bool CreateWindow(QWidget* parent);

    // CComQDocViewer
    void Close(intptr_t flag) override;
    void* GetWindowHandle() override { return window_.data(); }
    CComQDocument* GetDocument() override;
    bool HasSelection() override { return !(caret_ == anchor_) || selection_marked_; }
    IComViewerOwner* GetViewerOwner() override { return owner_; }
    int64_t GetCurrentLine() override { return caret_.row + 1; }
    // The position is an element's serial number, as the output pane's
    // lines carry it.
    bool GoToPosition(int64_t position) override;
    // The serial number of the caret row's element; 0 for none.
    int64_t GetCurrentPosition() override;
    bool GetTextAtCaret(CMemBuffer& text) override;
    bool RunCommand(int64_t id, FUNCTION_STATE* state) override;
    int64_t GetCurrentColumn() override { return caret_.character + 1; }
    // The number the line-number band shows for the caret row's element
    // (its serial number, which messages name); an argument row counts as
    // its statement's. 0 for none.
    int64_t GetStatusLine() override;
    void OnOwnerScroll(int32_t bar, int32_t code, int32_t position) override;

    // CNEDocViewerBase
    void OnDocumentUpdated(bool changed_here, bool drop_selection) override;

    // Shows an element (by id) with the caret on it; false for id 0 or an
    // unknown id.
    bool GoToElement(uint64_t id);
    CNEPrgDocData* GetData() const { return data_; }
    const NE_CARET& GetCaret() const { return caret_; }
    const NE_CARET& GetAnchor() const { return anchor_; }
    // The selection runs to the end of its last row (select all).
    bool IsSelectionMarked() const { return selection_marked_; }
    int64_t GetTopRow() const { return top_row_; }
    // The wrapped lines this viewer keeps, for the document's font now (the
    // painter's too).
    CNETextWrapCache& GetWrapCache();
    // Sideways scrolling: the position in scroll units, and the pixels the
    // text area is shifted left by. The margin and line numbers stay.
    int32_t GetHScrollPos() const { return h_pos_; }
    int32_t GetHOffset() const;
    // The last sideways position (0 when every row fits the window).
    int32_t GetHScrollMax() const { return h_max_; }
    // Gives the owner's horizontal bar the range the widest row needs and
    // keeps the position inside it.
    void UpdateHScrollRange();
    // Scrolls sideways so that a window x (the caret's) lies inside the
    // text area, a little away from its edges.
    void EnsureColumnVisible(int32_t x);
    // Moves the caret (keeping the anchor to extend the selection). A move
    // to another row or cell, or one that drops a selection, shows the
    // value cell's text from its start again; leaving a cell remembers a
    // name typed there, hides the tips and trims the cell (LeaveCaretCell).
    void SetCaret(const NE_CARET& caret, bool keep_anchor);
    // The caret leaves its cell: a name just typed into a name cell goes to
    // the history word list for completion, the tip windows hide, and the
    // cell's text loses blanks and control characters at both ends (edit
    // code 5, joined to the typing step before it).
    void LeaveCaretCell();
    // Compiles a draft statement line that the caret leaves (in an edit of
    // its own), so that its mark shows only while its text does not parse.
    void CompileLeftDraft(CPrgElement* statement);
    // Whether the last step ends with a content record of an element (or,
    // with or_flags, a record of its declaration flags).
    bool LastStepChanged(uint64_t id, bool or_flags) const;
    // Edit code 5 inside the open edit: trims the caret cell of a table
    // entry when the document's last step ends with a content record of
    // its element; true when the text changed. check_only: only whether it
    // would.
    bool TrimCaretCell(bool check_only);
    // Ctrl+Enter or Shift+Enter without a selection in a value or remark
    // cell of a table row: a line break there (character 4); false when
    // the key is not for the caret cell.
    bool BreakLineInValueCell(uint32_t code);
    // The first character shown in the caret's value cell (initial value,
    // attribute value) when its text is wider than the column; 0 in every
    // other cell. The caret's x, the painted text and the mouse's hit in
    // that cell count from it.
    int64_t GetCellTextOffset() const {
        return caret_.row == offset_row_ && caret_.cell == offset_cell_ ? cell_offset_ : 0;
    }
    // The context menu of the plug-in's viewer commands (the editor's own
    // and those other plug-ins added) at a screen point, through the owner.
    void ShowContextMenu(int32_t screen_x, int32_t screen_y);
    // A click that left the caret where it was pressed: toggles a check
    // cell (public, static, reference) of a table entry's first line.
    // True when it toggled one.
    bool OnClickCell(const NE_CARET& pressed);
    // A double click at a window point: a check cell toggles, a text cell
    // longer than one character gets the word under the point selected.
    void OnDoubleClick(int32_t x, int32_t y);
    // The right button pressed at a window point: hides the tips and, over a
    // cell, moves the caret there unless the point lies in the selection;
    // whether it was over a cell.
    bool OnContextPress(int32_t x, int32_t y);
    // A context-menu request at a window point (global: its screen point):
    // over a cell, as OnContextPress, then the owner shows the editor's
    // context menu 2 pixels right of and below the point.
    void OnContextClick(int32_t x, int32_t y, int32_t global_x, int32_t global_y);
    // A context-menu request from the keyboard: the menu below the caret
    // (its row scrolled into view first).
    void ShowContextMenuAtCaret();
    // Whether a caret place lies inside the selection (false without one).
    bool IsInSelection(const NE_CARET& at);

    // --- pixels (window coordinates) ---
    // The caret place under a point; false below the last row.
    bool HitTest(int32_t x, int32_t y, NE_CARET& out);
    // What lies under a point (nehittest.cpp): a cell, a fold mark, the
    // fold band, a button of the caret's cell or a column border.
    int32_t HitTestKind(int32_t x, int32_t y, NE_HIT* out);
    // The row under a window y; false below the last row shown.
    bool FindRowAtY(int32_t y, RowInfo& info);
    // Folds (mode 1), unfolds (2) or toggles (0) what a row of an element
    // hides: the attributes of a table entry, the body of a class or
    // method, a statement's arguments. True when the view changed.
    bool ToggleFold(CPrgElement* element, int32_t row_kind, int32_t mode);
    // The method category button of the caret's category cell (window
    // coordinates); false when the caret is not in one.
    bool GetCategoryButton(QRect* rect);
    // Opens the list of method categories at the caret's category cell;
    // true when it shows.
    bool OpenMethodCategoryList();
    // Sets a method's category (subkind -1 "通常", 0 "属性写入", 1 "定义事件",
    // 2 "接收事件") as one undoable edit; true when it changed.
    bool SetMethodCategoryById(uint64_t element_id, int32_t subkind);
    // The caret's x and the top and height of its text line; false when its
    // row is not shown.
    bool GetCaretPixel(int32_t* x, int32_t* top, int32_t* height);
    // Top of a shown row (false when it lies above the view or below it).
    bool GetRowTop(int64_t row, int32_t* top);

    // Runs a navigation key command (virtual key + 0x2000 Ctrl, 0x8000
    // Shift); false for a code it does not take.
    bool ExecuteKeyCommand(uint32_t code);
    // The clock for repeated keys, in milliseconds.
    using Clock = int64_t (*)();
    void SetClock(Clock clock) { clock_ = clock; }

    // --- editing (neviewedit.cpp) ---
    // Opens the edit frame; false for a read-only document (with a beep) or
    // while another edit is pending.
    bool BeginEditGroup(uint64_t element_id);
    // The host's guard of changes (during a busy wait no edit is made, and
    // the status bar says why).
    bool MayEditNow() const;
    // Commits the open edit; true when the document changed.
    bool EndEditGroup(bool join, uint64_t element_id, bool drop_selection = true);
    // The edit dispatcher: true when the document changed.
    bool RunEditCommand(int32_t code, intptr_t argument = 0, intptr_t extra = 0);
    // A typed character (keyboard text, Enter 13, Backspace 8, TAB 9, ESC 27).
    void OnChar(char16_t character);
    // Text committed by an input method: one edit.
    void OnCommitText(const std::u16string& text);
    // An editor function command (ids of the plug-in's command table) in
    // this viewer; with a state record only its state.
    bool RunFunctionCommand(int64_t id, FUNCTION_STATE* state);
    // Compiles a draft statement inside the open edit; false when it failed.
    bool CompileStatement(CPrgElement* statement);
    // A refused edit or key: a beep, and the reason in the host's status
    // bar when there is one, until the next accepted key, a caret move to
    // another row or another document (EndRefusal).
    void RefuseEdit(const char16_t* reason);
    void EndRefusal();
    // The plug-in that made the viewer's document manager.
    CNEComLibPlugin* GetPlugin() const { return plugin_; }
    // Why an editor function command that is disabled at the caret cannot
    // run there; null when there is nothing to say.
    const char16_t* WhyCommandDisabled(int64_t id);
    // Why a standard edit command that is disabled cannot run (an editing
    // one in a read-only document; Undo or Redo with no step to take; Copy
    // or Cut without a selection that takes something); null when there is
    // nothing more to say than a beep.
    const char16_t* WhyStandardCommandRefused(int64_t id);
    // Why typed text cannot go in at the caret (a table's header row, a
    // caption, hidden attributes...); null when the caret's cell takes it.
    const char16_t* WhyCaretTakesNoText();
    // Typed text with no selection where the caret's cell takes none: the
    // key is refused (RefuseEdit with the reason); true when it was.
    bool RefuseTextAtCaret();
    // Why nothing may take the place of the selection: it takes something
    // and starts on a table's header row; null when it takes nothing (what
    // goes in goes at the caret) or starts elsewhere. The one check of
    // every key and command that puts something where a selection stands.
    const char16_t* WhySelectionStartTakesNothing();

    // --- find and replace (nefindstep.cpp) ---
    // One step of the document's find from the caret: select the next or
    // previous match (replacing the selected one first), or replace all.
    int64_t RunFindStep(int32_t mode, const char16_t* replacement, int32_t* edge_reached) override;
    // Shows a match (unfolding what hides it) and selects it.
    void SelectFindHit(const NE_FIND_HIT& hit, bool backward);
    // --- view commands (neviewcommands.cpp) ---
    // Folds (mode 1) or unfolds (mode 2) the selected elements, or the
    // caret row's element by its row kind; true when a flag changed.
    bool FoldSelectionOrCaret(int32_t mode);
    // Moves the caret from the bracket at it to the partner, or with
    // extend selects from the bracket through its partner; false, refused
    // aloud, when there is no pair.
    bool JumpToMatchingBracket(bool extend);
    // The caret's row and the text of the caret's cell; false when the
    // caret stands on no text (a caption).
    bool CaretCellText(RowInfo& info, std::u16string& text);
    // The name under the caret and what it is defined as: true when it
    // names an element (`out.name` is the identifier, empty for none).
    // This document is searched first, then the other program documents of
    // the viewer's project as the host lists them.
    bool FindDefinitionAtCaret(NE_DEFINITION& out);
    // Whether a found definition can be shown: in this document, or in
    // another document of the project that the host can open.
    bool CanShowDefinition(const NE_DEFINITION& definition) const;
    // Shows the definition of the name under the caret, in this viewer or
    // in the window of the project document that holds it; false when
    // there is none to show, refused aloud.
    bool GoToDefinition();
    // Why the name at the caret has no definition to show.
    std::u16string WhyNoDefinition(const NE_DEFINITION& definition);
    // Why commands 6 (the caret's or the selection's statements) and 7
    // (all statements, `all`) have nothing to compile; null when there is
    // a draft statement to compile.
    const char16_t* WhyNothingToCompile(bool all);
    // Clears the fold flags that hide an element; true when one changed
    // (rows are not laid out).
    static bool RevealElement(const CPrgElement* element);
    // Commands 22 and 23: the method adder (nemethodadderentry.cpp).
    bool RunMethodAdder(int64_t id, FUNCTION_STATE* state);
    // Command 8: the value editor (nevalueentry.cpp).
    bool RunValueEditor(FUNCTION_STATE* state);
    // Why the value editor cannot open at the caret.
    const char16_t* WhyNoValueEditor();
    // --- column-width drag (necolumndrag.cpp) ---
    // Starts a drag when (x, y) hits a resizable column's divider.
    bool BeginColumnDrag(int32_t x, int32_t y);
    // The divider (right edge) and left edge of a row's cell, in pixels.
    bool GetColumnDivider(int64_t row, int cell, int32_t* divider, int32_t* left);
    // Stores a dragged width (pixels from the column's left edge) as one edit.
    void ApplyColumnDrag(uint64_t table_id, int32_t cell_kind, int32_t pixels);
    // --- input assistance (necompletionui.cpp) ---
    // After a typed character or backspace: the completion list; when none
    // shows, the parameter tip is updated while it shows, or opened by "("
    // and ",".
    void AfterTyping(char16_t character);
    // Shows the completion list for the caret, or hides a shown one.
    void OfferCompletion();
    // Shows the parameter tip of the call being typed, or hides the tip.
    void OfferParameterTip();
    // A chosen candidate replaces the typed word when the caret is still
    // where the list was offered.
    void OnCompletionChosen(const char16_t* text, int64_t row, int64_t value);
    // A key press while a list shows; true when the list used it up.
    bool FilterAssistKey(QEvent* event);
    // The tip for a point of the window (tip mark-up), empty for none.
    std::u16string GetHoverTip(int32_t x, int32_t y, int64_t* offset);
    // The tip of a draft statement line's margin mark.
    std::u16string DraftMarkTip(int64_t row);
    bool IsCompletionShown() { return assist_.IsListShown(); }
    CComTipListWindow* GetListWindow();
    CComTipLabelWindow* GetTipLabel();
    void HideAssist() {
        assist_.HideList();
        assist_.HideTip();
    }

    // --- value pickers (nevaluepicker.cpp) ---
    // Opens the picker of a code (6 to 9 an attribute value, 10 to 13 an
    // initial value) for an element, shown at a button rectangle (window
    // coordinates); true when it opened one.
    bool OpenValuePicker(int32_t code, uint64_t element_id, int64_t attribute, const QRect& button);
    // The typing entry: the picker of the caret cell; true when it opened.
    bool OpenCaretCellPicker();
    // Writes a picked value as one undoable change; false when the element
    // or attribute is gone, the value is unchanged or the document is
    // read-only.
    bool ApplyPickedValue(uint64_t element_id, int64_t attribute, const std::u16string& text);
    // The value editor for an initial value (-1) or attribute value.
    bool OpenValueEditor(uint64_t element_id, int64_t attribute);
    // Runs the value editor dialog over an element's initial value (-1) or
    // attribute value; on OK `text` is the edited text.
    bool EditValueText(CPrgElement* e, int64_t attribute, std::u16string& text);
    // The value button of the caret's value cell: its picker code (0 none)
    // and rectangle.
    int32_t GetCaretValueButton(QRect* rect, int64_t* attribute);
    // The picker code of the caret cell's value button (0 none), whether or
    // not the caret's row is in view.
    int32_t GetCaretValueButtonCode(int64_t* attribute);
    // A left-button press on the caret cell's value button; true when it
    // opened a picker.
    bool PressValueButton(int32_t x, int32_t y);

    // What the selection covers (empty without a selection): what a copy
    // or a deletion takes, and what the window draws selected.
    NE_SELECTION_PIECES CollectSelection();
    // The selection as the window paints it (inactive without one).
    void GetPaintSelection(NE_PAINT_SELECTION& out);
    // How much of each row the window draws selected (NE_SHOWN_* of the row
    // painter, one per row): the painter's own answer, without painting.
    std::vector<int32_t> GetRowsSelectionShown();

private:
    friend class CNEEditEngine;
    bool OwnsElement(const CPrgElement* element) const;
    void ClampCaret(NE_CARET& caret) const;
    bool DeleteSelection();
    bool InsertText(const char16_t* text, int64_t length);
    // Text of several lines at a comment or statement line, each a line of
    // its own where its indentation puts it; whole or refused.
    bool InsertLines(const RowInfo& info, const std::u16string& text);
    // --- typing on table rows (netablerowedit.cpp) ---
    // One typed character or a text at the caret of a table row.
    bool InsertTableRowText(const RowInfo& info, int32_t cell_kind, const char16_t* text, int64_t length);
    // Text, backspace (8) or delete (1) inside one cell's text.
    bool InsertTableCellText(const RowInfo& info, int32_t cell_kind, const char16_t* text, int64_t length);
    // Character 2, 3, 4 or 13 outside remark and attribute cells: a new
    // element beside the row's.
    bool InsertElementBesideRow(const RowInfo& info, char16_t character);
    // An element just inserted: its insertion record, its folded owners
    // opened, the caret on its first row.
    void RecordNewElement(CPrgElement* added);
    bool InsertNewRow(int32_t kind);
    bool DeleteElement(CPrgElement* element);
    bool CompileAllDrafts();
    std::vector<uint64_t> SelectedStatements();
    // Indent (inward) or outdent the selected statement lines.
    bool IndentStatements(bool inward);
    // --- clipboard (neviewclip.cpp) ---
    // The selection as plain text for other programs: the selected part of
    // one cell, or the selected parts of the comment and statement lines of
    // a selection over several rows, one line each.
    std::u16string SelectedPlainText();
    // Inside an open edit: inserts attribute records at the caret's entry
    // line; false when the caret is not on a table entry.
    bool InsertAttributeRecords(CPrgElement& records);
    // Puts the selection on the clipboard; false when nothing went there.
    bool CopyToClipboard();
    // Whether the clipboard holds something to paste, and whether it can go
    // in at the caret.
    bool HasPasteData();
    bool CanPaste();
    // What the clipboard holds is read again at the next ask (a paste that
    // runs reads the clipboard as it is then; asking whether one can reads
    // it only after it changed).
    static void ForgetClipboardState();
    // Why the clipboard's text cannot go in at the caret (no selection, only
    // text to paste, a cell that takes none); null when it can.
    const char16_t* WhyPasteRefused();
    // Why a text cannot go in where the caret (or the selection's start)
    // stands: several lines into a statement's argument row, or into a
    // table cell of one line at the caret (without a selection); null when
    // it can. Checked before anything changes, so it goes whole or not at
    // all.
    const char16_t* WhyLinesRefused(const std::u16string& text);
    bool PasteFromClipboard();
    // Inside an open edit: inserts a clipboard form at the caret.
    bool InsertClipForm(const char* bytes, int64_t length);
    // Drops the open edit, everything it changed undone, and puts the
    // selection back as it was before it.
    void CancelEditGroup(const NE_CARET& anchor, const NE_CARET& caret, bool marked);
    // Lays the rows out and puts the caret where the edit so far asked;
    // false when that place is gone.
    bool ResolveCaret();
    bool DeleteCurrentRow();
    void RestoreSnapshot(const CMemBuffer& snapshot);
    void MakeSnapshot(CMemBuffer& out, uint64_t element_id) const;
    void ScrollToCaret();
    // The caret's x in window pixels with the rows shifted left by `shift`.
    bool GetCaretX(int32_t shift, int32_t* x);
    // The right edge of the widest row, unscrolled.
    int32_t GetContentRight();
    // Moves the sideways position (clamped) and tells the owner's bar.
    void SetHScrollPos(int32_t position);
    // Keeps the caret inside its value cell: the offset of the text shown
    // there restarts at 0 in another cell, never lies beyond the caret and
    // moves right until the caret fits the cell's text room. True when it
    // changed.
    bool FitCellTextOffset();
    int32_t VisibleRows() const;
    // How comment and statement lines wrap in this window, measured with
    // `measurer` (the window's font).
    NE_TEXT_WRAP TextWrap(INETextMeasurer& measurer) const;
    // The last row wholly inside the window (the first shown one at least).
    int64_t LastShownRow();
    // Scrolls the view vertically by a scroll-bar code, through the owner.
    void ScrollView(int32_t code);

    CNEPrgDocData* data_;  // not a reference: the data holds the viewer
    CComNEDocument* document_;
    CNEComLibPlugin* plugin_ = nullptr;  // the document manager's, kept for the destructor
    IComViewerOwner* owner_;
    QPointer<CNEPrgViewerWnd> window_;
    NE_CARET caret_;
    NE_CARET anchor_;
    bool selection_marked_ = false;
    // The caret cell's text offset and the row and cell it belongs to.
    int64_t cell_offset_ = 0;
    int64_t offset_row_ = -1;
    int32_t offset_cell_ = -1;
    int64_t top_row_ = 0;
    int32_t h_pos_ = 0;  // sideways position, in scroll units
    int32_t h_max_ = 0;
    // The rows' right edges for the sideways range, in the font named by the
    // key; an edit measures only the rows it changed.
    CNERowRights row_rights_;
    QString line_widths_font_;
    // The wrapped lines of the text lines laid out lately, in the
    // document's font (TextWrap hands it out).
    mutable CNETextWrapCache wrap_cache_;
    uint32_t last_key_ = 0;
    int64_t last_key_time_ = 0;
    Clock clock_ = nullptr;
    // Typing merge: the log position after the last typing edit (-1 none)
    // and the caret then.
    int64_t merge_position_ = -1;
    bool modifier_open_ = false;  // a step opened by SaveViewState
    // A refusal inside the open edit, shown when the edit ends unchanged.
    bool refusal_pending_ = false;
    const char16_t* pending_reason_ = nullptr;
    NE_CARET merge_caret_;
    // Where an edit puts the caret once rows are laid out again.
    uint64_t caret_element_ = 0;
    int32_t caret_row_kind_ = NE_ROW_NONE;
    int32_t caret_cell_ = 0;
    int64_t caret_character_ = 0;
    int64_t caret_line_ = 0;  // the entry line (table rows) or remark line
    NE_ASSIST_WINDOWS assist_;
};
