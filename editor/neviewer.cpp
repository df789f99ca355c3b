/*
 * Paints the program viewer's rows and caret in a Qt widget, and keeps the viewer's caret,
 * selection and scrolling in step with the row layout. The window reads its state from the viewer
 * on each paint: the selection, caret row, cell button, text offset, top row and sideways offset.
 * Every caret move goes through ClampCaret, so the caret stays inside the rows and cells that
 * exist. Rows scroll by whole rows (top_row_), and sideways by units (h_pos_ times HScrollUnit);
 * both positions are passed back to owner_. RunCommand handles the standard edit commands and
 * hands positive ids to RunFunctionCommand.
 */
#include "editor/neviewer.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>

#include "editor/core/nevaluepick.h"
#include "editor/core/rowmetrics.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/qtmeasurer.h"
#include "editor/nerowpainter.h"
#include "editor/core/nesettings.h"
#include "platform/uiservices.h"
#include "progdoc/elementwalk.h"
#include "progdoc/prgelement.h"

namespace {

// The caret bar's width in pixels.
constexpr int32_t kNECaretWidth = 2;

// Takes a value with red in the low byte and blue in the third; for example, 0x0000FF gives pure
// red and 0xFFFFFF gives white.
QColor Colour(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// The element with a serial number, searched through the shown tree.
CPrgElement* FindBySerial(CPrgElementGroup* group, int64_t serial) {
    // A depth-first search that returns null for a null group or when no element carries the
    // serial.
    if (!group) return nullptr;
    for (int64_t i = 0; i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        // If the next sibling has a positive serial no greater than the wanted one, the element
        // cannot lie under e, so the search moves on. For example, with siblings 10 and 20 and a
        // wanted 25, it skips 10's children and descends under 20. A next sibling with serial 0
        // prunes nothing.
        if (e->GetSerialNumber() == serial) return e;
        // Serial numbers grow in document order: the wanted one lies below
        // the last element that starts before it.
        if (i + 1 < group->GetCount() && group->GetElementAt(i + 1)->GetSerialNumber() > 0 &&
            group->GetElementAt(i + 1)->GetSerialNumber() <= serial)
            continue;
        // Both child groups of an element (0 and 1) are searched, in that order.
        for (int k = 0; k < 2; ++k)
            if (CPrgElement* found = FindBySerial(e->GetChildGroup(k), serial)) return found;
    }
    return nullptr;
}

}  // namespace

// --- window ---

namespace {
// A QPointer becomes null when its widget is destroyed, so a closed window is never returned.
QPointer<CNEPrgViewerWnd> g_active_window;
}

// Returns the focused viewer window's viewer, remembering that window. When focus is elsewhere it
// returns the last one remembered, or null when there is none.
CComNEDocViewer* gGetActiveNEViewer() {
    auto* focus = dynamic_cast<CNEPrgViewerWnd*>(QApplication::focusWidget());
    if (focus) g_active_window = focus;
    return g_active_window ? g_active_window->GetViewer() : nullptr;
}

CNEPrgViewerWnd::CNEPrgViewerWnd(CComNEDocViewer* viewer, QWidget* parent) : QWidget(parent), viewer_(viewer) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Input-method text reaches the viewer as committed text rather than as single keys.
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);  // the cursor shape follows what lies under the mouse
    // The track timer fires every 10 ms and calls OnTrackTimer while it runs.
    track_timer_.setInterval(10);
    QObject::connect(&track_timer_, &QTimer::timeout, this, [this] { OnTrackTimer(); });
}

void CNEPrgViewerWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With no viewer or no settings there is nothing to lay out, so the whole window is filled
    // white.
    CNEDocSetting* settings = viewer_ ? const_cast<CNEDocSetting*>(viewer_->GetData()->GetSettings()) : nullptr;
    if (!settings) {
        painter.fillRect(rect(), Colour(0xFFFFFF));
        return;
    }
    CNERowPainter rows(painter, *viewer_->GetData(), *settings, gMakeNEFont(settings->GetFont()));
    if (viewer_->HasSelection()) {
        NE_PAINT_SELECTION selection;
        viewer_->GetPaintSelection(selection);
        rows.SetSelection(selection);
    }
    // The current line shows while the caret does, that is while the window has the focus.
    rows.SetFoldCaretRow(viewer_->GetCaret().row);
    // Statement lines know the names of the caret's method (an empty list
    // outside methods: "@" in a statement is then no raw text either).
    std::vector<BUILTIN_NAME> names;
    // Names are collected only when the caret row has an element. Otherwise the list stays empty.
    RowInfo caret_info;
    if (viewer_->GetData()->GetRowInfo(viewer_->GetCaret().row, caret_info) && caret_info.element)
        gCollectNEMethodNames(caret_info.element->GetType() == PRG_METHOD ? caret_info.element
                                                                          : caret_info.element->FindEnclosingMethod(),
                              names);
    rows.SetStatementNames(&names);
    rows.SetWrapCache(&viewer_->GetWrapCache());
    const NE_CARET& caret = viewer_->GetCaret();
    rows.SetBracketCaret(caret.row, caret.cell, caret.character);
    // The caret cell's button: the value button's kind picks its image; the
    // category cell always lists.
    int32_t button = NE_CELL_BUTTON_NONE;
    // A nonzero code means the caret cell has a value button. Codes at or above
    // kNEPickerInitialValue are offset from it, and the others from kNEPickerAttribute. Any kind
    // that is not editor or choices shows the dialog image.
    if (const int32_t code = viewer_->GetCaretValueButton(nullptr, nullptr)) {
        const int32_t kind = code >= kNEPickerInitialValue ? code - kNEPickerInitialValue : code - kNEPickerAttribute;
        button = kind == NE_BUTTON_EDITOR ? NE_CELL_BUTTON_EDITOR
                 : kind == NE_BUTTON_CHOICES ? NE_CELL_BUTTON_CHOICES
                                             : NE_CELL_BUTTON_DIALOG;
    } else if (viewer_->GetCategoryButton(nullptr)) {
        button = NE_CELL_BUTTON_CHOICES;
    }
    rows.SetCellButton(caret.row, caret.cell, button);
    rows.SetCellTextOffset(caret.row, caret.cell, viewer_->GetCellTextOffset());
    // The current-row highlight gets the caret row only while focused; -1 shows none.
    rows.Paint(viewer_->GetTopRow(), width(), height(), hasFocus() ? viewer_->GetCaret().row : -1,
               viewer_->GetHOffset());
    // The caret: a bar two pixels wide over its text line, while focused
    // and not scrolled under the margin.
    int32_t x = 0, top = 0, line = 0;
    // The bar reaches 2 pixels above and below the text line, and is not drawn while its x lies
    // left of the text area, where the margin is.
    if (hasFocus() && viewer_->GetCaretPixel(&x, &top, &line) && x >= gGetTextAreaLeft(*settings, viewer_->GetData()))
        painter.fillRect(QRect(x, top - 2, 2, line + 4), QColor(0, 0, 0));
}

void CNEPrgViewerWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sideways range depends on the window width, so it is recomputed on every resize.
    if (viewer_) viewer_->UpdateHScrollRange();
}

// --- viewer ---

void CComNEDocViewer::GetPaintSelection(NE_PAINT_SELECTION& out) {
    // Reset first, so a viewer without a selection paints none.
    out = NE_PAINT_SELECTION{};
    if (!HasSelection()) return;
    const auto [lo, hi] = gOrderNECarets(anchor_, caret_);
    out.active = true;
    out.lo_row = lo.row;
    out.lo_cell = lo.cell;
    out.lo_character = lo.character;
    out.hi_row = hi.row;
    out.hi_cell = hi.cell;
    out.hi_character = hi.character;
    out.marked = selection_marked_;
    out.pieces = CollectSelection();
}

std::vector<int32_t> CComNEDocViewer::GetRowsSelectionShown() {
    NE_PAINT_SELECTION selection;
    GetPaintSelection(selection);
    const CNESelectionShown shown(*data_, selection);
    std::vector<int32_t> out;
    RowInfo info;
    // One entry per row, from row 0 until GetRowInfo fails.
    for (int64_t row = 0; data_->GetRowInfo(row, info); ++row) out.push_back(shown.GetRowShown(info));
    return out;
}

CComNEDocViewer::CComNEDocViewer(CNEPrgDocData* data, CComNEDocument* document, IComViewerOwner* owner)
    : data_(data), document_(document), owner_(owner) {
    CComNEDocManager* manager = document_ ? document_->GetManager() : nullptr;
    // plugin_ stays null when there is no document or manager; MayEditNow then lets every edit
    // through.
    plugin_ = manager ? manager->GetPlugin() : nullptr;
}

CComNEDocViewer::~CComNEDocViewer() {
    EndRefusal();
    // window_ is a guarded pointer, so a window Qt has already destroyed is not deleted twice.
    if (window_) delete window_.data();
}

bool CComNEDocViewer::CreateWindow(QWidget* parent) {
    window_ = new CNEPrgViewerWnd(this, parent);
    // With more than one row the caret starts on the second (the package's entry).
    if (data_->GetRowCount() > 1) caret_.row = anchor_.row = 1;
    // Sets both scroll ranges and collapses the anchor onto the caret.
    OnDocumentUpdated(false, true);
    return true;
}

void CComNEDocViewer::Close(intptr_t flag) {
    // Its refusal goes with the document's window.
    EndRefusal();
    data_->RemoveViewer(this, flag);
}

CComQDocument* CComNEDocViewer::GetDocument() { return document_; }

void CComNEDocViewer::ClampCaret(NE_CARET& caret) const {
    const int64_t rows = data_->GetRowCount();
    // With no rows, the caret is reset to row, cell and character 0.
    if (rows <= 0) {
        caret = NE_CARET{};
        return;
    }
    if (caret.row < 0) caret.row = 0;
    if (caret.row >= rows) caret.row = rows - 1;
    RowInfo info;
    // If the row gives no info, the cell and character are left as they are.
    if (!data_->GetRowInfo(caret.row, info)) return;
    RowCell cells[kNEMaxRowCells];
    int n = gBuildRowCells(info, cells, false, -1, nullptr);
    // For example, with 3 cells a caret in cell 5 moves to cell 2.
    if (caret.cell >= n) caret.cell = n > 0 ? n - 1 : 0;
    if (caret.cell < 0) caret.cell = 0;
    // Only editable cells (caption < 0) have a text length. A caption cell, or a row with no
    // cells, allows only character 0.
    int64_t length = n > 0 && cells[caret.cell].caption < 0 ? int64_t(cells[caret.cell].text.size()) : 0;
    if (caret.character > length) caret.character = length;
    if (caret.character < 0) caret.character = 0;
    // Never between the halves of a surrogate pair.
    if (caret.character > 0 && caret.character < length) {
        const std::u16string& text = cells[caret.cell].text;
        const char16_t c = text[size_t(caret.character)], before = text[size_t(caret.character - 1)];
        if (c >= 0xDC00 && c <= 0xDFFF && before >= 0xD800 && before <= 0xDBFF) --caret.character;
    }
}

int32_t CComNEDocViewer::VisibleRows() const {
    const CNEDocSetting* settings = data_->GetSettings();
    // A row is the font height plus the cell padding above and below, or 24 pixels without
    // settings. The height is kept at least 1 so the division below cannot fail.
    int32_t row_height = settings ? settings->GetFontHeight() + 2 * settings->GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y) : 24;
    if (row_height <= 0) row_height = 1;
    int32_t height = window_ ? window_->height() : 0;
    // For example, a window 100 pixels high with 24-pixel rows shows 4 rows. Even a window lower
    // than one row counts as 1.
    return height > row_height ? height / row_height : 1;
}

void CComNEDocViewer::ScrollToCaret() {
    int64_t top = top_row_;
    const CNEDocSetting* settings = data_->GetSettings();
    // A caret above the top row puts its row at the top.
    if (caret_.row < top) {
        top = caret_.row;
    } else if (settings && window_ && window_->height() > 0) {
        // Rows differ in height: the first row from which the caret's row
        // still fits in the window (the caret's row alone at least).
        const int32_t height = window_->height();
        int32_t used = 0;
        int64_t first = caret_.row;
        RowInfo info;
        CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
        const NE_TEXT_WRAP wrap = TextWrap(measurer);
        // The loop walks up from the caret row, summing row heights, and stops at the first row
        // that would overflow. The caret row always counts, even when it is taller than the
        // window. For example, with a window 100 high, rows of 40, caret row 10 and top 5, the sum
        // reaches 120 at row 8, so the top becomes 9.
        for (int64_t row = caret_.row; row >= top && data_->GetRowInfo(row, info); --row) {
            used += gGetRowHeight(*settings, info, &wrap);
            if (used > height && row < caret_.row) break;
            first = row;
        }
        // This branch only moves the top down; rows above the current top are never measured.
        if (first > top) top = first;
    } else if (caret_.row >= top + VisibleRows()) {
        top = caret_.row - VisibleRows() + 1;
    }
    if (top != top_row_) {
        top_row_ = top;
        if (owner_) owner_->SetScrollPos(SCROLL_BAR_VERT, int32_t(top_row_), true);
    }
    int32_t x = 0;
    // After the vertical scroll, the caret's x at the current sideways offset is brought into
    // view.
    if (GetCaretX(GetHOffset(), &x)) EnsureColumnVisible(x);
}

namespace {

// Pixels of one sideways scroll unit.
int32_t HScrollUnit(CComNEDocument* document) {
    // The plugin's global step, falling back to 24 pixels when there is no plugin or the step is
    // not positive.
    CComNEDocManager* manager = document ? document->GetManager() : nullptr;
    CNEComLibPlugin* plugin = manager ? manager->GetPlugin() : nullptr;
    const int32_t step = plugin ? plugin->GetGlobalSetting().hscroll_step : 24;
    return step > 0 ? step : 24;
}

}  // namespace

// Sideways positions are units, so the pixel offset is the position times the unit; for example,
// position 3 with 24-pixel units is 72 pixels.
int32_t CComNEDocViewer::GetHOffset() const { return h_pos_ * HScrollUnit(document_); }

int32_t CComNEDocViewer::GetContentRight() {
    auto* settings = data_->GetSettings();
    if (!settings) return 0;
    const QFont font = gMakeNEFont(settings->GetFont());
    CNEQtMeasurer measurer(font);
    // The cached row widths were measured with the old font, so they are dropped when the font's
    // key changes.
    if (font.key() != line_widths_font_) {
        row_rights_.Invalidate();
        line_widths_font_ = font.key();
    }
    // Text lines wrap at the window's width: only tables scroll sideways.
    const NE_TEXT_WRAP wrap = TextWrap(measurer);
    return row_rights_.GetContentRight(*data_, *settings, measurer, wrap.client_width - measurer.GetMaxCharWidth());
}

void CComNEDocViewer::SetHScrollPos(int32_t position) {
    // The position is always clamped to 0..h_max_ and passed to the owner. The window repaints
    // only when the position actually changes.
    position = std::clamp(position, 0, h_max_);
    if (owner_) owner_->SetScrollPos(SCROLL_BAR_HORZ, position, true);
    if (position == h_pos_) return;
    h_pos_ = position;
    if (window_) window_->update();
}

void CComNEDocViewer::UpdateHScrollRange() {
    if (!window_) return;
    const int32_t unit = HScrollUnit(document_);
    const int32_t width = window_->width();
    // Room for the caret after the widest row's last character; the last
    // position is the one that shows a caret there (see EnsureColumnVisible).
    const int32_t right = GetContentRight() + kNECaretWidth;
    // For example, content 1000 pixels wide in a 600-pixel window with 24-pixel units gives (400 /
    // 24) + 2 = 18. Content that fits gives 0.
    const int32_t last = right > width ? (right - width) / unit + 2 : 0;
    h_max_ = last;
    if (owner_) owner_->SetScrollRange(SCROLL_BAR_HORZ, 0, last, true);
    // Reapplying the old position clamps it into the new range.
    SetHScrollPos(h_pos_);
}

void CComNEDocViewer::EnsureColumnVisible(int32_t x) {
    auto* settings = data_->GetSettings();
    if (!settings || !window_) return;
    const int32_t unit = HScrollUnit(document_);
    const int32_t left = gGetTextAreaLeft(*settings, data_);
    const int32_t width = window_->width();
    // The window must be wider than the text area's left edge plus two units.
    if (width <= left + 2 * unit) return;  // no room to show anything sideways
    // In content pixels, measured from the text area's left edge.
    const int32_t at = x + GetHOffset() - left;
    if (x < left) {
        // Scrolls so the caret sits about two units in from the left. For example, at = 100 with
        // 24-pixel units gives position 4 - 2 = 2; the result is never below 0.
        SetHScrollPos(std::max(0, at / unit - 2));
    } else if (x + kNECaretWidth > width) {
        // The same two units of slack as UpdateHScrollRange, so the last position shows a caret
        // after the widest row.
        const int32_t wanted = (x + GetHOffset() - width) / unit + 2;
        // A row that grew since the range was last given needs more.
        if (wanted > h_max_) UpdateHScrollRange();
        SetHScrollPos(wanted);
    }
}

void CComNEDocViewer::SetCaret(const NE_CARET& caret, bool keep_anchor) {
    NE_CARET to = caret;
    // Clamping first lets the row and cell comparisons below use a place that exists.
    ClampCaret(to);
    // A refusal is about the row the caret leaves.
    if (to.row != caret_.row) EndRefusal();
    if (to.row != caret_.row || to.cell != caret_.cell) {
        // caret_ still names the old cell here, so the trim or draft compile applies to the cell
        // being left. That step may run an edit and update the rows.
        LeaveCaretCell();
        // Trimming changes no row count, but keep the wanted place valid.
        ClampCaret(to);
    }
    // The value cell's text offset lasts while the caret moves inside its
    // cell; another cell, or a move that drops a selection, starts afresh.
    if (to.row != caret_.row || to.cell != caret_.cell || (!keep_anchor && HasSelection())) offset_row_ = -1;
    // caret_ must be set before FitCellTextOffset, which fits the offset to the new cell.
    caret_ = to;
    FitCellTextOffset();
    // Without keep_anchor the selection collapses and loses its marked state.
    if (!keep_anchor) {
        anchor_ = caret_;
        selection_marked_ = false;
    }
    ScrollToCaret();
    if (window_) window_->update();
}

void CComNEDocViewer::OnDocumentUpdated(bool changed_here, bool drop_selection) {
    const int64_t rows = data_->GetRowCount();
    const int64_t last = rows > 1 ? rows - 1 : 0;
    if (owner_) {
        // The position is read before the range changes and set again after it, so the owner keeps
        // it wherever the new range allows.
        int32_t position = owner_->GetScrollPos(SCROLL_BAR_VERT);
        owner_->SetScrollRange(SCROLL_BAR_VERT, 0, int32_t(last), true);
        owner_->SetScrollPos(SCROLL_BAR_VERT, position, true);
    }
    UpdateHScrollRange();
    // top_row_ is kept within 0..last, where last is 0 for zero or one rows.
    if (top_row_ > last) top_row_ = last;
    NE_CARET caret = caret_;
    ClampCaret(caret);
    caret_ = caret;
    FitCellTextOffset();
    // Only this viewer's own change scrolls the caret into view; updates caused by other viewers
    // leave the scrolling as it is.
    if (changed_here) ScrollToCaret();
    if (drop_selection) {
        anchor_ = caret_;
        selection_marked_ = false;
    } else {
        // A kept anchor is clamped separately, since rows may have gone from under it.
        ClampCaret(anchor_);
    }
    if (window_) window_->update();
}

bool CComNEDocViewer::GoToElement(uint64_t id) {
    // Id 0 names no element, so nothing moves.
    if (id == 0) return false;
    ElementPosition position;
    position.element_id = int64_t(id);
    position.row_kind = NE_ROW_NONE;
    CPrgElement* element = data_->FindElementById(id);
    if (!element) return false;
    int64_t row = 0;
    int cell = 0;
    int64_t character = 0;
    // The element must map to some row. When it has rows of its own, its first entry row replaces
    // the mapped one.
    if (!data_->ElementPositionToRow(position, &row, &cell, &character)) return false;
    if (element->GetFirstRow() >= 0) row = gGetFirstEntryRow(element);
    // The caret goes to the row's first cell and character, and the selection is dropped.
    SetCaret(NE_CARET{row, 0, 0}, false);
    return true;
}

bool CComNEDocViewer::GoToPosition(int64_t position) {
    // Serials are positive, so 0 or below finds nothing.
    if (position <= 0) return false;
    CPrgElement* element = FindBySerial(&data_->GetRootGroup(), position);
    return element && GoToElement(element->GetId());
}

int64_t CComNEDocViewer::GetCurrentPosition() {
    RowInfo info;
    // 0 when the caret row gives no info.
    if (!data_->GetRowInfo(caret_.row, info)) return 0;
    return info.element->GetSerialNumber();
}

int64_t CComNEDocViewer::GetStatusLine() {
    RowInfo info;
    if (!data_->GetRowInfo(caret_.row, info)) return 0;
    // Walks up from the caret row's element and returns the first positive serial, or 0 when none
    // has one.
    for (const CPrgElement* e = info.element; e; e = e->GetParentElement())
        if (e->GetSerialNumber() > 0) return e->GetSerialNumber();
    return 0;
}

bool CComNEDocViewer::GetTextAtCaret(CMemBuffer& text) {
    text.Free();
    RowInfo info;
    if (!data_->GetRowInfo(caret_.row, info)) return false;
    RowCell cells[kNEMaxRowCells];
    int n = gBuildRowCells(info, cells, false, -1, nullptr);
    // Caption cells have no text to take.
    if (caret_.cell >= n || cells[caret_.cell].caption >= 0) return false;
    const std::u16string& cell = cells[caret_.cell].text;
    int64_t length = int64_t(cell.size());
    int64_t begin = 0, end = 0;
    // A selection counts only when the anchor is in the caret's cell. Any other selection falls
    // back to the word at the caret.
    if (HasSelection() && anchor_.row == caret_.row && anchor_.cell == caret_.cell) {
        begin = std::min(anchor_.character, caret_.character);
        end = std::max(anchor_.character, caret_.character);
    } else {
        // Expands both ways over name characters. For example, in "foo bar" with the caret at 5 it
        // gives begin 4 and end 7, which is "bar".
        begin = end = std::min<int64_t>(caret_.character, length);
        while (begin > 0 && gIsNameChar(cell[size_t(begin - 1)])) --begin;
        while (end < length && gIsNameChar(cell[size_t(end)])) ++end;
    }
    // An empty range, or text holding a line break, gives false and an empty buffer.
    if (begin >= end || end > length) return false;
    for (int64_t i = begin; i < end; ++i)
        if (cell[size_t(i)] == u'\n') return false;
    text.SetTextN(cell.c_str() + begin, end - begin);
    return true;
}

bool CComNEDocViewer::RunCommand(int64_t id, FUNCTION_STATE* state) {
    if (id > 0) return RunFunctionCommand(id, state);
    // A real paste, not a state query, forgets the saved clipboard state before CanPaste reads it.
    if (id == kEditPaste && !state) ForgetClipboardState();
    auto& log = data_->GetUndoLog();
    const bool read_only = data_->IsReadOnly();
    bool available = false;
    switch (id) {
    case kEditUndo:
        available = !read_only && log.CanUndo();
        break;
    case kEditRedo:
        available = !read_only && log.CanRedo();
        break;
    case kEditSelectAll:
        available = data_->GetRowCount() > 0;
        break;
    case kEditDelete:
        available = !read_only && data_->GetRowCount() > 0;
        break;
    case kEditCopy:
    case kEditCut: {
        available = !CollectSelection().IsEmpty() && (id == kEditCopy || !read_only);
        break;
    }
    case kEditPaste:
        available = CanPaste();
        break;
    default:
        // The editing commands arrive with the editing engine.
        if (id < kEditSelectAll) return false;
        available = false;
        break;
    }
    // A state query only fills the flags; nothing runs.
    if (state) {
        state->flags = available ? uint64_t(0) : uint64_t(kFunctionStateDisabled);
        return true;
    }
    if (!available) {
        // Run anyway (Ctrl+Z, Del, Ctrl+X... run their commands without
        // asking first): an editing command in a read-only document, Undo
        // or Redo with no step to take, and Copy or Cut without a
        // selection that takes something, say why.
        if (const char16_t* reason = WhyStandardCommandRefused(id)) {
            HideAssist();
            RefuseEdit(reason);
            return true;
        }
        // An undo or redo that cannot run beeps.
        if (id == kEditUndo || id == kEditRedo)
            if (IUiServices* ui = gGetUiServices()) ui->Beep(MessageBoxKind::Information);
        // Text pasted where the caret's cell takes none (Ctrl+V runs the
        // command without asking first): refused aloud, and not done.
        if (id == kEditPaste && !read_only && data_->GetRowCount() > 0 && HasPasteData()) {
            if (const char16_t* reason = WhyPasteRefused()) {
                HideAssist();
                RefuseEdit(reason);
                return false;
            }
        }
        return true;
    }
    CMemBuffer snapshot;
    if (id == kEditUndo || id == kEditRedo) {
        // The returned snapshot holds the caret and anchor recorded with the step. It is restored
        // only after the rows are laid out and the viewers updated, so the element positions map
        // to current rows.
        bool done = id == kEditUndo ? data_->Undo(nullptr, snapshot) : data_->Redo(nullptr, snapshot);
        if (done) {
            EndRefusal();
            data_->LayoutRows(true);
            data_->UpdateAllViewers(this, true);
            RestoreSnapshot(snapshot);
        } else {
            HideAssist();
            RefuseEdit(id == kEditUndo ? kNENothingToUndo : kNENothingToRedo);
        }
        // Any undo or redo attempt ends the typing merge, so later typing starts a new step.
        merge_position_ = -1;
    } else if (id == kEditDelete) {
        RunEditCommand(10, 1);
    } else if (id == kEditCopy || id == kEditCut) {
        // Cut deletes only once the selection is on the clipboard.
        if (CopyToClipboard()) {
            if (id == kEditCut) RunEditCommand(10, 1);
        } else if (IUiServices* ui = gGetUiServices()) {
            ui->Beep(MessageBoxKind::Information);
        }
    } else if (id == kEditPaste) {
        // A paste refused when it reads the clipboard has said why: the
        // command ran, and the key goes no further.
        PasteFromClipboard();
    } else if (id == kEditSelectAll) {
        // The selection runs from the first row's start to the last row's start. keep_anchor keeps
        // the anchor at the origin, and the selection is marked.
        anchor_ = NE_CARET{};
        NE_CARET end{data_->GetRowCount() - 1, 0, 0};
        SetCaret(end, true);
        selection_marked_ = true;
    }
    return true;
}

const char16_t* CComNEDocViewer::WhyStandardCommandRefused(int64_t id) {
    // With no rows every refusal is silent.
    if (data_->GetRowCount() <= 0) return nullptr;
    const bool editing = id == kEditUndo || id == kEditRedo || id == kEditCut || id == kEditPaste || id == kEditDelete;
    // The read-only reason comes before the undo, redo and selection reasons.
    if (editing && data_->IsReadOnly()) return kNEReadOnly;
    if (id == kEditUndo && !data_->GetUndoLog().CanUndo()) return kNENothingToUndo;
    if (id == kEditRedo && !data_->GetUndoLog().CanRedo()) return kNENothingToRedo;
    // A selection that takes nothing gets its own reason, apart from having no selection at all.
    if ((id == kEditCopy || id == kEditCut) && CollectSelection().IsEmpty())
        return HasSelection() ? kNESelectionTakesNothing : kNENoSelection;
    return nullptr;
}

void CComNEDocViewer::OnOwnerScroll(int32_t bar, int32_t code, int32_t position) {
    if (bar == SCROLL_BAR_HORZ) {
        const int32_t unit = HScrollUnit(document_);
        const int32_t left = data_->GetSettings() ? gGetTextAreaLeft(*data_->GetSettings(), data_) : 0;
        // A horizontal page is half the text area's width in units, at least 1. For example, width
        // 800, left 80 and 24-pixel units give 720 / 48 = 15.
        const int32_t page = std::max(1, (window_ ? window_->width() - left : 0) / (2 * unit));
        int32_t to = h_pos_;
        switch (code) {
        case SCROLL_LINE_UP: --to; break;
        case SCROLL_LINE_DOWN: ++to; break;
        case SCROLL_PAGE_UP: to -= page; break;
        case SCROLL_PAGE_DOWN: to += page; break;
        case SCROLL_THUMB_POSITION:
        case SCROLL_THUMB_TRACK: to = position; break;
        case SCROLL_TOP: to = 0; break;
        case SCROLL_BOTTOM: to = h_max_; break;
        // Unknown scroll codes change nothing.
        default: return;
        }
        to = std::clamp(to, 0, h_max_);
        if (to == h_pos_) return;
        // The assist is hidden only when the position really changes.
        HideAssist();
        SetHScrollPos(to);
        return;
    }
    if (bar != SCROLL_BAR_VERT) return;
    const int64_t last = data_->GetRowCount() > 1 ? data_->GetRowCount() - 1 : 0;
    int64_t top = top_row_;
    switch (code) {
    case SCROLL_LINE_UP: --top; break;
    case SCROLL_LINE_DOWN: ++top; break;
    // Vertical pages count as uniform rows, using VisibleRows.
    case SCROLL_PAGE_UP: top -= VisibleRows(); break;
    case SCROLL_PAGE_DOWN: top += VisibleRows(); break;
    case SCROLL_THUMB_POSITION:
    case SCROLL_THUMB_TRACK: top = position; break;
    case SCROLL_TOP: top = 0; break;
    case SCROLL_BOTTOM: top = last; break;
    default: return;
    }
    if (top < 0) top = 0;
    // The top is kept within 0..last, and nothing repaints when it is unchanged.
    if (top > last) top = last;
    if (top == top_row_) return;
    top_row_ = top;
    if (owner_) owner_->SetScrollPos(SCROLL_BAR_VERT, int32_t(top_row_), true);
    if (window_) window_->update();
}
