// The program viewer's input assistance: the completion list while typing,
// the chosen candidate written back, the parameter tip of a call being
// typed and the hover tips of the host's tip window.
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "ide/core/targetlanguage.h"
#include "editor/core/necompletion.h"
#include "editor/core/netiprecord.h"
#include "editor/core/rowmetrics.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "foundation/textutil.h"
#include "ide/core/projectinfocontract.h"
#include "ide/ui/tiphoverevent.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "progdoc/stmtparser.h"

namespace {

// The icons of the candidate kinds, one square each (the list window keeps
// its own copy).
QPixmap CandidateImages() {
    // Fifteen 16-pixel icons side by side, so kind i's icon starts at x = 16 * i. Each is a 9 by 9
    // rounded square inset 3 pixels, filled with its colour and outlined in a darker shade.
    constexpr int kSize = 16, kKinds = 15;
    static const QRgb colours[kKinds] = {
        qRgb(0x20, 0x60, 0xC0), qRgb(0xA0, 0x40, 0xC0), qRgb(0x80, 0x20, 0xA0), qRgb(0x20, 0x90, 0x90),
        qRgb(0x30, 0xA0, 0x30), qRgb(0x60, 0x80, 0x30), qRgb(0xC0, 0x80, 0x20), qRgb(0xC0, 0x60, 0x00),
        qRgb(0x80, 0x80, 0x80), qRgb(0xC0, 0x30, 0x60), qRgb(0x00, 0x70, 0xC0), qRgb(0x90, 0x90, 0x40),
        qRgb(0x50, 0x50, 0x90), qRgb(0x00, 0x00, 0xC0), qRgb(0x40, 0x90, 0x60),
    };
    // The transparent fill leaves only the squares visible.
    QPixmap pixmap(kSize * kKinds, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int i = 0; i < kKinds; ++i) {
        const QColor colour(colours[i]);
        painter.setPen(colour.darker());
        painter.setBrush(colour);
        painter.drawRoundedRect(QRect(i * kSize + 3, 3, kSize - 7, kSize - 7), 2, 2);
    }
    return pixmap;
}

// The open program documents of the viewer's project (outside a project,
// the viewer's own document) and the project's attribute table.
struct ProjectView {
    CPrgDocList documents;
    const ATTR_DESCRIPTOR* attributes = nullptr;

    // Filled once per request, so it holds the documents open at that moment.
    explicit ProjectView(IComViewerOwner* owner) { gCollectNEProjectView(owner, documents, &attributes); }
};

// The list's listener: the row and the cell and character the list was
// offered at.
class CCompletionSink final : public ITipListSink {
public:
    // value packs the caret's cell and character as cell * 2^24 + character: cell 2, character 5
    // gives 33554437. OnCompletionChosen unpacks it.
    CCompletionSink(CComNEDocViewer* viewer, int64_t row, int64_t value) : viewer_(viewer), row_(row), value_(value) {}
    // The sink is made with new in OfferCompletion and deletes itself when the list releases it.
    void Release(intptr_t) override { delete this; }
    // The tip label is hidden before the choice is written. The viewer then ignores the choice if
    // the caret has moved since the list was offered.
    void OnChoose(const char16_t* name, int64_t, void*) override {
        if (CComNEDocViewer* viewer = viewer_) {
            if (CComTipLabelWindow* label = viewer->GetTipLabel()) label->HideTip();
            viewer->OnCompletionChosen(name, row_, value_);
        }
    }

private:
    CComNEDocViewer* viewer_;
    int64_t row_;
    int64_t value_;
};

// The caret cell: its element, row and cell kinds, line and text.
bool CaretCell(CNEPrgDocData& data, const NE_CARET& caret, RowInfo& info, RowCell& cell) {
    // Fails when the caret's row or cell does not exist.
    if (!data.GetRowInfo(caret.row, info)) return false;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    if (caret.cell < 0 || caret.cell >= n) return false;
    cell = cells[caret.cell];
    // A caption cell gives empty text, so completion and tips find nothing to work on there.
    if (cell.caption >= 0) cell.text.clear();
    return true;
}

}  // namespace

// The data's owner counts as the plug-in only when its run-time kind matches; no data, no owner or
// another kind give null.
CNEComLibPlugin* gNEPluginOf(CNEPrgDocData* data) {
    CComObject* owner = data ? data->GetOwner() : nullptr;
    if (!owner || !owner->IsKindOf(CNEComLibPlugin::ClassName())) return nullptr;
    return static_cast<CNEComLibPlugin*>(owner);
}

void gCollectNEProjectView(IComViewerOwner* owner, CPrgDocList& documents, const ATTR_DESCRIPTOR** attributes) {
    *attributes = nullptr;
    if (!owner) return;
    CComObject* info = nullptr;
    // The project info object is released once its open documents are collected; without one,
    // documents stays as passed in.
    if (owner->CreateProjectInstanceInfo(&info) && info) {
        auto* project =
            static_cast<IComProjectInstanceInfo*>(info->QueryInterface(IComProjectInstanceInfo::InterfaceName()));
        if (project && project->GetDocumentSource()) gCollectOpenProgramDocuments(*project->GetDocumentSource(), documents);
        info->Release();
    }
    const PROJECT_TYPE* type = owner->GetProject();
    // The table is used only when the project type's data format satisfies kProjectDataFormatId.
    if (type && type->project_data.data_format && type->project_data.tables &&
        gVersionedNameSatisfies(type->project_data.data_format, kProjectDataFormatId))
        *attributes = type->project_data.tables->attributes;
}

CComTipListWindow* CComNEDocViewer::GetListWindow() {
    // Made on first need only: list_tried stops a failed creation from being retried on every
    // keystroke. assist_ keeps the window and its destructor releases it.
    if (!assist_.list && !assist_.list_tried && owner_) {
        assist_.list_tried = true;
        CComTipListWindow* list = nullptr;
        // On failure, a window handed back anyway is released rather than kept.
        if (owner_->CreateTipListWindow(nullptr, &list)) assist_.list = list;
        else if (list) list->Release();
    }
    return assist_.list;
}

CComTipLabelWindow* CComNEDocViewer::GetTipLabel() {
    // Same once-only creation as the list, with label_tried.
    if (!assist_.label && !assist_.label_tried && owner_) {
        assist_.label_tried = true;
        CComTipLabelWindow* label = nullptr;
        if (owner_->CreateTipLabelWindow(nullptr, &label)) assist_.label = label;
        else if (label) label->Release();
    }
    return assist_.label;
}

void CComNEDocViewer::AfterTyping(char16_t character) {
    // The list comes first, and while it is shown no parameter tip is offered. A visible tip is
    // refreshed on any character; otherwise only '(' or ',' opens one.
    OfferCompletion();
    if (assist_.IsListShown()) return;
    if (assist_.label && assist_.label->IsTipVisible()) OfferParameterTip();
    else if (character == u'(' || character == u',') OfferParameterTip();
}

void CComNEDocViewer::OfferCompletion() {
    // Any missing piece (list, comparator, window, caret cell, candidates or caret pixel) ends
    // with the list hidden.
    CComTipListWindow* list = GetListWindow();
    if (!list) return;
    RowInfo info;
    RowCell cell;
    NE_COMPLETION_REQUEST request;
    CNEComLibPlugin* plugin = gNEPluginOf(data_);
    IComPluginOwner* host = plugin ? plugin->GetOwner() : nullptr;
    // Released at the end whether or not it was used.
    CInputMethodComparator* comparator = host ? host->GetInputMethodComparator(nullptr) : nullptr;
    CNECandidateList candidates;
    bool shown = false;
    if (comparator && window_ && CaretCell(*data_, caret_, info, cell)) {
        ProjectView project(owner_);
        request.element = info.element;
        request.row_kind = info.row_kind;
        request.cell_kind = cell.cell_kind;
        request.line = info.line;
        request.text = cell.text;
        request.caret = caret_.character;
        request.read_only = data_->IsReadOnly();
        request.caret_shown = window_->isVisible();
        request.comparator = comparator;
        request.documents = &project.documents;
        request.history = plugin ? &plugin->GetHistorySetting() : nullptr;
        request.project_attributes = project.attributes;
        int32_t x = 0, top = 0, height = 0;
        if (gGatherCompletion(request, candidates) && GetCaretPixel(&x, &top, &height)) {
            const QPoint at = window_->mapToGlobal(QPoint(x, top + height / 2));
            // A 1-pixel-wide rectangle at the caret's x, from 4 pixels above the caret line to 4
            // below. With the line's global top at 100 and height 20, at.y is 110 and the anchor
            // runs from 96 to 124.
            const TIP_RECT anchor{at.x(), at.y() - height / 2 - 4, at.x() + 1, at.y() - height / 2 - 4 + height + 8};
            auto* sink = new CCompletionSink(this, caret_.row, int64_t(caret_.cell) * (int64_t(1) << 24) +
                                                                   caret_.character);
            QPixmap images = CandidateImages();
            shown = list->ShowList(anchor, &images,
                                   reinterpret_cast<const TIP_LIST_ITEM*>(candidates.GetItems()), candidates.GetCount(),
                                   1, true, sink, nullptr);
        }
    }
    if (comparator) comparator->Release();
    // Also hides a list left from earlier typing when nothing new is shown.
    if (!shown) list->HideList();
}

void CComNEDocViewer::OnCompletionChosen(const char16_t* text, int64_t row, int64_t value) {
    const int32_t cell = int32_t(value >> 24);
    const int64_t character = value & 0xFFFFFF;
    // Empty names are ignored, and so is a caret that moved since the list was offered.
    if (!text || !text[0] || caret_.row != row || caret_.cell != cell || caret_.character != character) return;
    RowInfo info;
    RowCell at;
    if (!CaretCell(*data_, caret_, info, at)) return;
    // Walks back over identifier characters before the caret. In "x = fo" with the caret at 6,
    // start ends at 4, so "fo" is replaced.
    int64_t start = std::min<int64_t>(character, int64_t(at.text.size()));
    while (start > 0 && gIsNEIdentChar(at.text[size_t(start - 1)])) --start;
    // One edit: the typed word goes, the chosen name comes; undo brings the
    // word back with the caret after it.
    anchor_ = caret_;
    // The anchor sits on the caret, so with no typed word there is nothing selected to delete.
    selection_marked_ = false;
    if (!BeginEditGroup(0)) return;
    // Only a word before the caret is selected (start to caret) and deleted before the insert.
    if (start < character) {
        anchor_ = NE_CARET{caret_.row, caret_.cell, start};
        DeleteSelection();
    }
    const std::u16string chosen = text;
    InsertText(chosen.c_str(), int64_t(chosen.size()));
    EndEditGroup(false, 0);
    merge_position_ = -1;
}

bool CComNEDocViewer::FilterAssistKey(QEvent* event) {
    // While shown, the list gets first pick of each event.
    if (assist_.IsListShown() && assist_.list->FilterMessage(event)) return true;
    // With the tip visible, Escape hides it and is consumed; other keys pass on.
    if (event->type() == QEvent::KeyPress && assist_.label && assist_.label->IsTipVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            assist_.label->HideTip();
            return true;
        }
    }
    return false;
}

void CComNEDocViewer::OfferParameterTip() {
    // Shows the tip for the call around the caret in a statement row. gFindCallArgument gives the
    // open parenthesis and the argument index, and the name ending before the parenthesis is
    // resolved. With no tip, the label is hidden.
    CComTipLabelWindow* label = GetTipLabel();
    if (!label) return;
    std::u16string tip;
    RowInfo info;
    RowCell cell;
    if (window_ && window_->isVisible() && !assist_.IsListShown() && CaretCell(*data_, caret_, info, cell) &&
        info.row_kind == NE_ROW_STATEMENT && caret_.character > 0) {
        int64_t open = 0, argument = 0;
        if (gFindCallArgument(cell.text, caret_.character, &open, &argument)) {
            int64_t end = open;
            while (end > 0 && cell.text[size_t(end - 1)] <= 32) --end;
            if (end > 0) {
                ProjectView project(owner_);
                NE_RESOLVED_NAME resolved;
                // The text end is passed as end as well, so only the text before the parenthesis
                // takes part.
                if (gResolveNameAt(info.element, cell.text, end, end, &project.documents, resolved))
                    tip = gBuildResolvedTip(resolved, int32_t(argument));
            }
        }
    }
    int32_t x = 0, top = 0, height = 0;
    if (!tip.empty() && GetCaretPixel(&x, &top, &height)) {
        // The tip sits just below the caret line.
        const QPoint at = window_->mapToGlobal(QPoint(x, top + height));
        const TIP_POINT point{at.x(), at.y()};
        label->ShowTip(tip.c_str(), &point, 2, false);
    } else {
        label->HideTip();
    }
}

// What a draft statement line's mark marks: the line's text changed since
// it was compiled (and why it does not parse, when it does not), or an
// argument of it did.
std::u16string CComNEDocViewer::DraftMarkTip(int64_t row) {
    RowInfo info;
    // Empty unless the row's element needs a reparse.
    if (!data_->GetRowInfo(row, info) || !info.element || !info.element->NeedsReparse()) return std::u16string();
    CPrgElement* e = info.element;
    // A changed line shows up as the element's reparse subkind or decl flag; otherwise only an
    // argument changed.
    const bool itself = e->GetSubkind() == PRG_SUBKIND_REPARSE || (e->GetDeclFlags() & PRG_DECL_REPARSE);
    if (!itself) return u"本行语句的参数已修改,尚未编译.光标离开本行或按Ctrl+Shift+Enter即编译.";
    // A trial parse on a scratch element says whether the text parses now.
    CMemBuffer line = e->GetStatementLineText();
    // Parsing into a fresh statement of a scratch group leaves the row's element untouched; the
    // group is released right after.
    auto* scratch = new CPrgElementGroup(nullptr, nullptr);
    CPrgElement* parsed = scratch->InsertNewElement(PRG_STATEMENT, 0);
    const int result = gParseStatementInto(*parsed, line.GetText() ? line.GetText() : u"", e->IsStatementArgument());
    scratch->Release();
    // A nonzero result is a failed parse, and its text is appended.
    if (result != 0) return std::u16string(u"本行是草稿语句,编译未通过: ") + gGetParseResultText(result);
    return u"本行是草稿语句:修改后尚未编译.光标离开本行或按Ctrl+Shift+Enter即编译.";
}

std::u16string CComNEDocViewer::GetHoverTip(int32_t x, int32_t y, int64_t* offset) {
    NE_HIT where;
    // Marks, buttons and value editors get fixed tips. The column border tip also sets the offset
    // to 10. Cells fall through to the name and attribute tips below.
    switch (HitTestKind(x, y, &where)) {
    case NE_HIT_CELL: break;
    case NE_HIT_FOLD_MARK: return u"单击可开关当前行的折叠状态";
    case NE_HIT_DRAFT_MARK: return DraftMarkTip(where.caret.row);
    case NE_HIT_CATEGORY_BUTTON: return u"单击可选择当前成员的子类别";
    case NE_HIT_COLUMN_BORDER:
        if (offset) *offset = 10;
        return u"拖动可以改变当前列的宽度,拖动到当前列左侧可以改变为根据内容自动调节列宽方式.";
    case NE_HIT_ATTR_EDITOR:
    case NE_HIT_INITIAL_EDITOR: return u"单击可打开值编辑器";
    case NE_HIT_ATTR_CHOICES:
    case NE_HIT_INITIAL_CHOICES: return u"单击打开可供选择的值列表框";
    case NE_HIT_ATTR_DIALOG:
    case NE_HIT_INITIAL_DIALOG: return u"单击可打开值编辑对话框";
    default: return std::u16string();
    }
    const NE_CARET hit = where.caret;
    RowInfo info;
    RowCell cell;
    if (!CaretCell(*data_, hit, info, cell)) return std::u16string();
    std::u16string tip;
    ProjectView project(owner_);
    // Member rows are the row kinds valued from NE_ROW_PACKAGE to NE_ROW_LOCAL_VARIABLE.
    const bool member_row = info.row_kind >= NE_ROW_PACKAGE && info.row_kind <= NE_ROW_LOCAL_VARIABLE;
    if (cell.cell_kind == NE_CELL_ATTR_NAME && member_row) {
        // A line past the shown attribute count has no attribute, so there is no tip.
        if (info.line < info.element->GetShownAttributeCount()) {
            NE_ATTR_DESC desc;
            if (gResolveAttribute(info.element, info.element->GetAttributeAt(info.line)->GetName(), &project.documents,
                                  project.attributes, desc))
                tip = gBuildAttributeTip(desc);
        }
    } else if ((info.row_kind >= NE_ROW_RETURN && info.row_kind <= NE_ROW_LOCAL_VARIABLE) ||
               info.row_kind == NE_ROW_STATEMENT) {
        NE_RESOLVED_NAME resolved;
        // The hit character is clamped to the text length.
        const int64_t at = std::min<int64_t>(hit.character, int64_t(cell.text.size()));
        if (gResolveNameAt(info.element, cell.text, int64_t(cell.text.size()), at, &project.documents, resolved))
            tip = gBuildResolvedTip(resolved, -1);
    }
    const CNEDocSetting* settings = data_->GetSettings();
    // Name tips sit half a font height plus 4 away: font height 14 gives 11, and no settings gives
    // 10.
    if (!tip.empty() && offset) *offset = (settings ? settings->GetFontHeight() / 2 : 6) + 4;
    return tip;
}

bool CNEPrgViewerWnd::event(QEvent* event) {
    CNEComLibPlugin* plugin = viewer_ ? gNEPluginOf(viewer_->GetData()) : nullptr;
    // The tip message id comes from the plug-in; without one it is 0 and never matches.
    const uint32_t message = plugin ? plugin->GetTipWindowMessage() : 0;
    // A tip request is always consumed, but it is answered only when there is a tip.
    if (message != 0 && event->type() == QEvent::Type(message)) {
        auto* hover = static_cast<CTipHoverEvent*>(event);
        TIP_HOVER_REQUEST* request = hover->GetRequest();
        if (request && request->text) {
            int64_t offset = request->offset;
            const std::u16string tip = viewer_->GetHoverTip(request->point.x, request->point.y, &offset);
            if (!tip.empty()) {
                request->text->SetText(tip.c_str());
                request->offset = offset;
                hover->SetAnswer(1);
            }
        }
        return true;
    }
    // Key presses reach the assistance windows before normal handling.
    if (event->type() == QEvent::KeyPress && viewer_ && viewer_->FilterAssistKey(event)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}
