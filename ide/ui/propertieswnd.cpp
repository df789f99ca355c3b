/*
 * Holds what the properties pane shows and the pane that shows it. CPropGridWndData decides which
 * settings table is editable: the solution's own, or a document's, and only while that document is
 * still in the solution tree; a change marks the solution modified and requests a rebuild.
 * CPropertiesWnd creates its caption edit and property grid only when first shown, so ShowData,
 * ApplyColors and Refresh store their state and apply it once the grid exists. The shown data is
 * reference counted: the pane holds one reference and releases it on replacement or destruction.
 */
#include "ide/ui/propertieswnd.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/busywait.h"
#include "ide/ui/latepane.h"
#include "ide/ui/qtext.h"
#include "platform/wformat.h"

// ---------------------------------------------------------------------------
// CPropGridWndData

bool CPropGridWndData::IsSolutionOpen() const { return solution_ && solution_->IsOpen(); }

// Linear search over every document file collected from the tree's root; a document removed from
// the tree answers false.
bool CPropGridWndData::IsDocFileInTree() const {
    if (!doc_ || !solution_) return false;
    std::vector<CQDocFile*> docs;
    solution_->GetRoot().CollectDocFiles(docs);
    for (CQDocFile* doc : docs)
        if (doc == doc_) return true;
    return false;
}

CEditingPropTable* CPropGridWndData::GetSettingGroup() {
    // No settings unless the data is a solution item of an open solution; no document means the
    // solution's own settings.
    if (kind_ != KIND_SOLUTION_ITEM || !IsSolutionOpen()) return nullptr;
    if (!doc_) return &solution_->GetSettings();
    return IsDocFileInTree() ? &doc_->GetSettings() : nullptr;
}

bool CPropGridWndData::MayChangeNow() { return gMayChangeNow(); }

void CPropGridWndData::OnPropertyChanged(const char16_t* key) {
    // The changed key is not consulted: any change marks the whole solution modified.
    if (kind_ != KIND_SOLUTION_ITEM || !solution_) return;
    solution_->SetModified(true);
    if (rebuild_request_) rebuild_request_();
}

// ---------------------------------------------------------------------------
// CPropertiesWnd

CPropertiesWnd::CPropertiesWnd(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("pane%1").arg(kPaneId));
    setWindowTitle(gToQString(gGetIdeMessage(8)));
    // The grid and caption are created only when the pane is first shown.
    gMakePaneContentWhenShown(this, [this] { MakeContent(); });
}

void CPropertiesWnd::MakeContent() {
    // Content is created once; later calls return here.
    if (grid_) return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = new QLineEdit(content);
    caption_->setReadOnly(true);
    caption_->installEventFilter(this);
    caption_->setFont(font);
    // The font's text height, a border above and below, and one pixel.
    int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caption_);
    // E.g. a text height of 16 and a frame width of 2 give 16 + 4 + 1 = 21 pixels.
    caption_->setFixedHeight(caption_->fontMetrics().height() + 2 * edge + 1);
    layout->addWidget(caption_);
    grid_ = new CColorPropGrid(content, u"", 0.5);
    grid_->setFont(font);
    grid_->GetTree()->setObjectName(QStringLiteral("propertyGrid"));
    layout->addWidget(grid_, 1);
    gSetLatePaneContent(this, content);
    setFocusProxy(grid_->GetTree());
    // Colours given before the content existed were stored in colors_ and are applied now.
    if (colors_) ApplyColors(colors_->text, colors_->back);
    // Data handed over before the content existed reaches the grid here.
    grid_->SetData(data_);
    UpdateObjectCaption();
}

CPropertiesWnd::~CPropertiesWnd() {
    // The grid lets go of the data before the pane releases its reference.
    if (grid_) grid_->SetData(nullptr);
    if (data_) data_->Release();
    data_ = nullptr;
}

void CPropertiesWnd::ShowData(CPropGridWndData* data) {
    // The new data is referenced before the old is released, so the pane never holds a released
    // object during the swap.
    if (data != data_) {
        if (data) data->AddRef();
        CPropGridWndData* old = data_;
        data_ = data;
        if (grid_) grid_->SetData(data);
        if (old) old->Release();
    } else if (grid_) {
        // Handing the same data over again makes the grid reload it.
        grid_->SetData(data);
    }
    UpdateObjectCaption();
}

void CPropertiesWnd::Refresh() {
    // The flag is cleared even before the grid exists, since the grid is built from the data when
    // first shown.
    refresh_needed_ = false;
    if (!grid_) return;  // made from the data when first shown
    grid_->RebuildItems();
    UpdateObjectCaption();
}

bool CPropertiesWnd::TakeRefreshNeeded() {
    // Reads and clears the flag in one step.
    bool was = refresh_needed_;
    refresh_needed_ = false;
    return was;
}

void CPropertiesWnd::ValidateShownData() {
    if (!data_ || data_->IsValid()) return;
    // Data that reports itself invalid is dropped, leaving the pane empty.
    ShowData(nullptr);
}

std::u16string CPropertiesWnd::GetCaptionText() const {
    // An empty caption for anything but a solution item of an open solution, or for a document no
    // longer in the tree.
    if (!data_ || data_->GetKind() != CPropGridWndData::KIND_SOLUTION_ITEM) return u"";
    CQSolution* solution = data_->GetSolution();
    if (!solution || !solution->IsOpen()) return u"";
    if (!data_->GetDocFile()) return u"解决方案";
    if (!data_->IsDocFileInTree()) return u"";
    return gFormatWideText(u"\"%s\"文件", data_->GetDocFile()->GetPath().c_str());
}

// A long caption (a deep path) loses its middle, so that both the start and
// the file name stay readable; the whole text is the tip.
void CPropertiesWnd::UpdateObjectCaption() {
    if (!caption_) return;
    QString full = QString::fromStdU16String(GetCaptionText());
    int room = caption_->contentsRect().width() - 8;  // the edit's own text margins
    // Before layout the edit may have no width, and the full text is set unelided.
    caption_->setText(room > 0 ? caption_->fontMetrics().elidedText(full, Qt::ElideMiddle, room) : full);
    caption_->setToolTip(full);
    // Keeps the start of the text in view rather than its end.
    caption_->setCursorPosition(0);
}

bool CPropertiesWnd::eventFilter(QObject* watched, QEvent* event) {
    // A resize changes the room, so the caption is elided again.
    if (watched == caption_ && event->type() == QEvent::Resize) UpdateObjectCaption();
    return QDockWidget::eventFilter(watched, event);
}

void CPropertiesWnd::ApplyColors(uint32_t text, uint32_t back) {
    colors_ = COLORS{text, back};
    if (!grid_) return;
    // The grid takes the back colour first, the reverse of this method's order.
    grid_->SetColors(back, text);
    QPalette pal = caption_->palette();
    pal.setColor(QPalette::Base, gColorFromRef(back));
    pal.setColor(QPalette::Text, gColorFromRef(text));
    caption_->setPalette(pal);
    update();
}

void CPropertiesWnd::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus entering the pane moves on to the grid with the same reason.
    GetGrid()->setFocus(event->reason());
}
