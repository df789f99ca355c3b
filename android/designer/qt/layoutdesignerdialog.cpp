/*
 * Hosts the layout designer: a palette drawer, a preview surface with its size box, a message
 * pane, and tabs for the attribute grid and for the variant list with the content tree. Arrange
 * lays these out by hand between three draggable bars. The dialog serves as the edit model's view;
 * Load moves the caller's variants into the model, and the On…Changed methods refresh the panes
 * and title from it. Keys in the tree, surface or variant list reach HandleKey through an event
 * filter. Both closing paths settle the grid's open editor first.
 */
#include "android/designer/qt/layoutdesignerdialog.h"

#include "android/designer/androidqualifier.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "android/designer/androidwincontrol.h"
#include "android/designer/dsgmessages.h"
#include "android/designer/layoutdesigner.h"
#include "android/designer/qt/layoutattrgrid.h"
#include "android/designer/qt/layoutcontenttree.h"
#include "android/designer/qt/padesignerwindow.h"
#include "android/designer/qt/previewsizedialogs.h"
#include "android/designer/qt/qualifierdialogs.h"
#include "android/designer/wincontrolsetting.h"
#include "ide/ui/outputedit.h"
#include "platform/uiservices.h"
#include "ide/ui/qtext.h"

namespace {

const char16_t kTitle[] = u"安卓界面布局设计器(注意设计效果仅供参考)";
const char16_t kCaption[] = u"安卓界面布局设计器";
// kMargin pads the dialog's edges and separates the panes; kBar is the thickness of each track
// bar.
constexpr int kMargin = 10;
constexpr int kBar = 7;


// A simple icon per widget class: a framed box with the first letter of its
// Android class.
QIcon MakeClassIcon(const CWinControlSetting* setting) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x60, 0x90));
    // Containers get a light blue fill and other classes a light yellow one.
    p.setBrush(setting && setting->IsContainer() ? QColor(0xDD, 0xE8, 0xF5) : QColor(0xF5, 0xF0, 0xDD));
    p.drawRect(1, 1, 17, 17);
    QString letter = QStringLiteral("?");
    if (setting && setting->native_class.GetText()) {
        QString native = gToQString(setting->native_class.GetText());
        // Takes the part after the last dot, so "android.widget.Button" draws "B"; a missing or
        // empty native class keeps "?".
        native = native.mid(native.lastIndexOf(u'.') + 1);
        if (!native.isEmpty()) letter = native.left(1);
    }
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(1, 1, 17, 17), Qt::AlignCenter, letter);
    return QIcon(pm);
}

}  // namespace

CLayoutDesignerDialog::CLayoutDesignerDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(gToQString(kTitle));
    setMinimumSize(600, 500);
    // The destructor clears the view again.
    model_.SetView(this);

    palette_label_ = new QLabel(gToQString(u"工具箱:"), this);
    drawer_ = new CDrawerWindow(this, this);
    size_label_ = new QLabel(gToQString(u"布局预览尺寸:"), this);
    size_combo_ = new QComboBox(this);
    surface_ = new CPADesignerWindow(this, this);

    tabs_ = new QTabWidget(this);
    auto* attr_page = new QWidget;
    selection_edit_ = new QLineEdit(attr_page);
    selection_edit_->setReadOnly(true);
    grid_envelope_ = new QWidget(attr_page);
    // The name column starts at half the width until Load applies the stored share.
    grid_ = new CLayoutAttrGrid(&model_, 50, grid_envelope_);
    auto* envelope_layout = new QVBoxLayout(grid_envelope_);
    envelope_layout->setContentsMargins(0, 0, 0, 0);
    envelope_layout->addWidget(grid_);
    auto* attr_layout = new QVBoxLayout(attr_page);
    attr_layout->setContentsMargins(4, 4, 4, 4);
    attr_layout->addWidget(selection_edit_);
    attr_layout->addWidget(grid_envelope_, 1);
    tabs_->addTab(attr_page, gToQString(u"属性"));

    auto* tree_page = new QWidget;
    auto* tree_layout = new QVBoxLayout(tree_page);
    tree_layout->setContentsMargins(4, 4, 4, 4);
    tree_layout->addWidget(new QLabel(gToQString(u"已有布局:"), tree_page));
    variants_ = new CImageListBox(tree_page);
    variants_->setMaximumHeight(110);
    {
        // Image 1 marks the edited variant, image 2 the others.
        QPixmap marks(3 * 12, 12);
        // Three 12-pixel cells: cell 0 stays empty, cell 1 has a green dot from x 14 and cell 2 a
        // grey dot from x 26, matching the image indexes FillVariantList passes.
        marks.fill(Qt::transparent);
        QPainter p(&marks);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x02, 0xC2, 0x8F));
        p.drawEllipse(QRectF(14, 2, 8, 8));
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawEllipse(QRectF(26, 2, 8, 8));
        p.end();
        variants_->SetImageList(marks, 12);
    }
    tree_layout->addWidget(variants_);
    auto* buttons = new QHBoxLayout;
    rename_button_ = new QPushButton(gToQString(u"改名(&N)"), tree_page);
    copy_button_ = new QPushButton(gToQString(u"复制(&Y)"), tree_page);
    delete_button_ = new QPushButton(gToQString(u"删除(&R)"), tree_page);
    switch_button_ = new QPushButton(gToQString(u"切换(&S)"), tree_page);
    buttons->addStretch(1);
    for (QPushButton* b : {rename_button_, copy_button_, delete_button_, switch_button_}) buttons->addWidget(b);
    tree_layout->addLayout(buttons);
    tree_layout->addWidget(new QLabel(gToQString(u"当前布局内容:"), tree_page));
    tree_ = new CLayoutContentTreeCtrl(&model_, tree_page);
    tree_->SetImageSource([this](const CAndroidWinControl* c) { return IconOf(c->class_setting); });
    tree_layout->addWidget(tree_, 1);
    tabs_->addTab(tree_page, gToQString(u"布局内容"));

    messages_ = new CMOuputEdit(nullptr, this);
    messages_->setReadOnly(true);
    ok_ = new QPushButton(gToQString(u"确定(&O)"), this);
    cancel_ = new QPushButton(gToQString(u"取消(&C)"), this);
    // Neither button becomes a default one, so Enter in the grid or tree never presses OK;
    // keyPressEvent also swallows Enter.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    // The numbers are the ids OnTrackBarMoved tells the three bars apart by.
    left_bar_ = new CTrackBar(true, this, 2056, this);
    right_bar_ = new CTrackBar(true, this, 2057, this);
    bottom_bar_ = new CTrackBar(false, this, 2060, this);

    // Names for accessibility tools and for tests that drive the dialog
    // inside the IDE.
    setObjectName(QStringLiteral("layout_designer"));
    drawer_->GetList()->setObjectName(QStringLiteral("palette"));
    surface_->setObjectName(QStringLiteral("surface"));
    grid_->setObjectName(QStringLiteral("attributes"));
    tree_->setObjectName(QStringLiteral("content_tree"));
    variants_->setObjectName(QStringLiteral("variants"));
    messages_->setObjectName(QStringLiteral("messages"));
    size_combo_->setObjectName(QStringLiteral("preview_size"));

    // Each help text replaces the pane's whole log and scrolls to its start, so earlier messages
    // in the pane are cleared when a row's help arrives.
    grid_->SetHelpSink([this](const std::u16string& text) {
        messages_->GetLog().Clear();
        if (!text.empty()) messages_->AppendLine(nullptr, text.c_str());
        messages_->moveCursor(QTextCursor::Start);
    });
    // OK and Cancel settle the grid's editor when pressed; the grid also uses them to refuse a bad
    // text again as soon as one of them takes the focus.
    grid_->SetSettlingWidgets({ok_, cancel_});
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // An entry's data is a packed preview size. The last entry holds 0 and opens the size manager
    // instead; afterwards the box is refilled and reselects the model's size, or shows no entry if
    // that size is gone.
    connect(size_combo_, &QComboBox::activated, this, [this](int index) {
        const int64_t data = size_combo_->itemData(index).toLongLong();
        if (data != 0) {
            SetPreviewSize(data);
            return;
        }
        CLayoutPreviewSizeManagerDialog manager(user_sizes_, this);
        if (manager.exec() == QDialog::Accepted) manager.CommitTo(user_sizes_);
        FillPreviewCombo();
        OnPreviewSizeChanged();
    });
    connect(variants_, &QListWidget::currentRowChanged, this, [this](int) { UpdateVariantButtons(); });
    // A double click switches to the variant, as 切换 does.
    connect(variants_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { model_.SetCurrentVariant(variants_->currentRow()); });
    connect(rename_button_, &QPushButton::clicked, this, [this] { RenameVariant(); });
    connect(copy_button_, &QPushButton::clicked, this, [this] { CopyVariant(); });
    // On acceptance the picker overwrites the passed qualifier with the built result; on cancel it
    // leaves it unchanged and answers false.
    pick_qualifier_ = [](QWidget* parent, std::u16string& qualifier) {
        CAndroidQualifierBuildDialog picker(qualifier, true, parent);
        if (picker.exec() != QDialog::Accepted) return false;
        qualifier = picker.GetResult();
        return true;
    };
    connect(switch_button_, &QPushButton::clicked, this, [this] { model_.SetCurrentVariant(variants_->currentRow()); });
    connect(delete_button_, &QPushButton::clicked, this, [this] { DeleteVariant(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // Switching tabs moves the focus into the page's main view, so keys act there at once.
        if (index == 0) grid_->setFocus();
        else tree_->setFocus();
    });
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        CAndroidWinControl* c = tree_->ControlOf(item);
        // A text equal to the control's stored name, such as one Refill sets, starts no rename.
        if (!c || item->text(0).toStdU16String() == (c->name.GetText() ? c->name.GetText() : u"")) return;
        // A label is renamed once the tree has closed its editor: the rename
        // fills the tree again (or its refusal shows a box), which must not
        // happen while the tree still commits the editor that holds the text.
        const uint64_t identity = c->identity;
        const std::u16string name = item->text(0).toStdU16String();
        QMetaObject::invokeMethod(
            this,
            [this, identity, name] {
                CAndroidWinLayout* root = model_.GetCurrent();
                CAndroidWinControl* control = root ? root->FindByIdentity(identity) : nullptr;
                if (!control || !model_.RenameControl(control, name.c_str())) tree_->Refill();
            },
            Qt::QueuedConnection);
    });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        tree_->setFocus();
        // A right click on an unselected item selects just that item; on a selected one the
        // multiple selection stays, and the menu acts on the model's selection.
        if (QTreeWidgetItem* item = tree_->itemAt(pos))
            if (!item->isSelected()) tree_->SelectOnlyItem(item);
        tree_->TakeSelection();
        // ShowContextMenu expects surface viewport coordinates, so the tree point is converted
        // through global coordinates.
        ShowContextMenu(surface_->viewport()->mapFromGlobal(tree_->viewport()->mapToGlobal(pos)));
    });
    // Key presses in these three widgets reach HandleKey through eventFilter before the widget
    // itself handles them.
    tree_->installEventFilter(this);
    surface_->installEventFilter(this);
    variants_->installEventFilter(this);
    resize(980, 640);
}

CLayoutDesignerDialog::~CLayoutDesignerDialog() { model_.SetView(nullptr); }

QIcon CLayoutDesignerDialog::IconOf(const CWinControlSetting* setting) const {
    // the class's icon file, magenta (0xff00ff) transparent; a drawn square
    // where it has none or the file does not load
    const auto known = icons_.find(setting);
    // Each setting is resolved once, the drawn fallback included, so later calls return the cached
    // icon.
    if (known != icons_.end()) return known->second;
    QIcon& icon = icons_[setting];
    const char16_t* file = setting ? setting->icon.GetText() : nullptr;
    if (file && file[0]) {
        std::u16string path = file;
        // Backslashes become slashes so paths written with either separator load.
        std::replace(path.begin(), path.end(), u'\\', u'/');
        QPixmap picture;
        if (picture.load(QString::fromStdU16String(path))) {
            // Magenta pixels become transparent through a mask; then the picture is stretched to
            // 32 by 32 without keeping its aspect.
            picture.setMask(picture.createMaskFromColor(QColor(0xFF, 0x00, 0xFF)));
            icon = QIcon(picture.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            return icon;
        }
    }
    icon = MakeClassIcon(setting);
    return icon;
}

// Copies the stored pane sizes and options, builds the palette, restores the preview size and
// moves every variant of the given group into the model. Answers false when there are no variants,
// which leaves loaded_ unset, so OK later closes as a cancel.
bool CLayoutDesignerDialog::Load(LAYOUT_DESIGNER_CONTENT& content, CAndroidWinLayoutGroup& group) {
    class_name_ = content.class_name;
    services_ = content.services;
    clip_ = content.clip_child_control;
    user_sizes_ = content.user_sizes;
    palette_width_ = content.palette_width;
    right_width_ = content.right_width;
    message_height_ = content.message_height;
    grid_->SetNameColumnPercent(content.grid_name_percent);
    grid_->SetBaseFolder(content.base_folder);
    // A width above 0 restores that size (at least 600 by 500), exactly 0 maximises, and a
    // negative width keeps the constructor's size.
    if (content.window_width > 0)
        resize(std::max(content.window_width, 600), std::max(content.window_height, 500));
    else if (content.window_width == 0)
        setWindowState(windowState() | Qt::WindowMaximized);
    model_.SetServices(services_);
    CMemBuffer text;
    // The two heading lines are written only when the content says no headings were given.
    if (!content.headings_given) {
        OutputMessage(nullptr, 0, gFormatDesignerMessage(text, 25));
        OutputMessage(nullptr, 0, gFormatDesignerMessage(text, 26, class_name_.c_str()));
    }

    // Palette: creatable, not hidden classes, grouped by category.
    palette_.clear();
    for (CWinControlSetting* s : content.settings) {
        // The palette leaves out hidden classes and those listed as not creatable.
        if (s->flags & CONTROL_CLASS_HIDDEN) continue;
        if (std::find(content.not_creatable.begin(), content.not_creatable.end(), s) != content.not_creatable.end())
            continue;
        palette_.push_back(s);
    }
    groups_.clear();
    for (CWinControlSetting* s : palette_) {
        const std::u16string c = s->category.GetText() ? s->category.GetText() : u"";
        if (std::find(groups_.begin(), groups_.end(), c) == groups_.end()) groups_.push_back(c);
    }
    // Categories are sorted, then each named one is rotated to the front in turn, so "基本组件" ends
    // up first and "基本容器组件" second, followed by the rest in sorted order.
    std::sort(groups_.begin(), groups_.end());
    for (const char16_t* front : {u"基本容器组件", u"基本组件"}) {
        auto it = std::find(groups_.begin(), groups_.end(), std::u16string(front));
        if (it != groups_.end()) std::rotate(groups_.begin(), it, it + 1);
    }
    // The palette's images: one square per class, in palette order.
    QPixmap strip(20 * int(std::max<size_t>(palette_.size(), 1)), 20);
    strip.fill(Qt::transparent);
    {
        QPainter p(&strip);
        for (size_t i = 0; i < palette_.size(); ++i) p.drawPixmap(int(i) * 20, 0, IconOf(palette_[i]).pixmap(20, 20));
    }
    drawer_->GetList()->SetImageList(strip, 20);
    drawer_->SetGroups(groups_);

    // A size packs the width in the low 16 bits and the height above; an unset size defaults to
    // 320 by 480, packed as 31457600.
    model_.SetPreviewSize(content.preview_size ? content.preview_size : (320 | (480 << 16)));
    FillPreviewCombo();
    // A stored size that no entry offers any more gives way to the first one.
    if (size_combo_->findData(qlonglong(model_.GetPreviewSize())) < 0 && size_combo_->count() > 1)
        model_.SetPreviewSize(size_combo_->itemData(0).toLongLong());
    // The variants move into the model.
    CAndroidWinLayoutGroup& mine = model_.GetGroup();
    // The layouts are added to the model's group, and then the source group's list is freed.
    for (int64_t i = 0; i < group.GetLayoutCount(); ++i) mine.layouts.Add(group.GetLayout(i));
    group.layouts.Free();
    // The identity counter can only grow here, so it never falls below the moved group's counter.
    mine.next_identity = std::max(mine.next_identity, group.next_identity);
    mine.next_id = group.next_id;
    mine.loaded_qualifiers = group.loaded_qualifiers;
    if (mine.GetLayoutCount() == 0) {
        OnPreviewSizeChanged();
        return false;
    }
    loaded_ = true;
    // The variant whose qualifier equals the last edited one opens; with no match it is variant 0,
    // and with several matches the last of them.
    int64_t edited = 0;
    for (int64_t i = 0; i < mine.GetLayoutCount(); ++i)
        if (content.last_qualifier == (mine.GetLayout(i)->qualifier.GetText() ? mine.GetLayout(i)->qualifier.GetText() : u""))
            edited = i;
    model_.SetCurrentVariant(edited);
    OnPreviewSizeChanged();
    OutputMessage(nullptr, 0, gFormatDesignerMessage(text, 31));
    Arrange();
    return true;
}

// ---- messages

intptr_t CLayoutDesignerDialog::OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) {
    // Errors and warnings are counted even when the pane is gone or the text is null.
    if (kind == MESSAGE_KIND_ERROR) ++error_count_;
    else if (kind == MESSAGE_KIND_WARNING) ++warning_count_;
    if (!messages_ || !text) return 0;
    // A place text from place_ prefixes messages tied to an element.
    const std::u16string place = element && place_ ? place_(element) : std::u16string();
    messages_->AppendLine(nullptr, place.empty() ? text : (place + u": " + text).c_str());
    return 0;
}

LAYOUT_DESIGNER_STATE CLayoutDesignerDialog::GetState() const {
    LAYOUT_DESIGNER_STATE state;
    state.user_sizes = user_sizes_;
    state.preview_size = model_.GetPreviewSize();
    state.last_qualifier = GetEditedQualifier();
    state.palette_width = palette_width_;
    state.right_width = right_width_;
    state.message_height = message_height_;
    state.grid_name_percent = grid_->GetNameColumnPercent();
    // A maximised window leaves the state's size fields untouched.
    if (!isMaximized()) {
        state.window_width = width();
        state.window_height = height();
    }
    return state;
}

void CLayoutDesignerDialog::ShowError(const std::u16string& text) {
    MESSAGE_BOX_REQUEST r{this, MessageBoxKind::Error, MessageBoxButtons::Ok, MESSAGE_BOX_OK, kCaption, text.c_str()};
    gGetUiServices()->ShowMessageBox(r);
}

void CLayoutDesignerDialog::ReportError(const std::u16string& text) { ShowError(text); }

void CLayoutDesignerDialog::Beep() { gGetUiServices()->Beep(MessageBoxKind::Warning); }

// ---- selection and changes

void CLayoutDesignerDialog::SelectOnly(CAndroidWinControl* control) {
    // A null control clears the selection.
    model_.SetSelection(control ? std::vector<CAndroidWinControl*>{control} : std::vector<CAndroidWinControl*>{});
}

void CLayoutDesignerDialog::AddToSelection(CAndroidWinControl* control) {
    std::vector<CAndroidWinControl*> s = model_.GetSelection();
    s.push_back(control);
    model_.SetSelection(std::move(s));
}

void CLayoutDesignerDialog::RemoveFromSelection(CAndroidWinControl* control) {
    std::vector<CAndroidWinControl*> s = model_.GetSelection();
    std::erase(s, control);
    model_.SetSelection(std::move(s));
}

void CLayoutDesignerDialog::OnSelectionChanged() {
    grid_->Rebuild();
    tree_->ShowSelection();
    surface_->viewport()->update();
    // The surface scrolls only to a lone selected control; with several it stays where it is.
    if (model_.GetSelection().size() == 1) surface_->EnsureVisible(model_.GetSelection()[0]);
    UpdateSelectionDisplay();
}

void CLayoutDesignerDialog::OnLayoutChanged(int32_t refresh) {
    surface_->SetDirty();
    // Only the parts named by the refresh bits are rebuilt, while the surface is always marked
    // dirty.
    if (refresh & LAYOUT_REFRESH_STRUCTURE) tree_->Refill();
    if (refresh & LAYOUT_REFRESH_ATTRIBUTES) grid_->RefreshValues();
    UpdateSelectionDisplay();
}

void CLayoutDesignerDialog::OnVariantsChanged() {
    surface_->SetRoot(model_.GetCurrent());
    tree_->Refill();
    FillVariantList();
    UpdateTitle();
}

void CLayoutDesignerDialog::OnPreviewSizeChanged() {
    const int64_t size = model_.GetPreviewSize();
    // Unpacks as FillPreviewCombo packs, e.g. 31457600 gives 320 by 480. When no entry holds the
    // size, the index -1 leaves the box empty.
    surface_->SetPreviewSize(int32_t(size & 0xFFFF), int32_t((size >> 16) & 0xFFFF));
    int found = -1;
    for (int i = 0; i < size_combo_->count(); ++i)
        if (size_combo_->itemData(i).toLongLong() == size) found = i;
    size_combo_->setCurrentIndex(found);
}

void CLayoutDesignerDialog::OnModifiedChanged() { UpdateTitle(); }

void CLayoutDesignerDialog::SetPreviewSize(int64_t size) { model_.SetPreviewSize(size); }

void CLayoutDesignerDialog::UpdateSelectionDisplay() {
    std::u16string names, tip;
    CMemBuffer line;
    // The line edit shows the names joined by commas; the tooltip shows the count, then one
    // numbered line per control with its class name.
    line.Format(u"共选择了%d个组件:\r\n", int32_t(model_.GetSelection().size()));
    tip = line.GetText();
    int32_t n = 0;
    for (CAndroidWinControl* c : model_.GetSelection()) {
        if (!names.empty()) names += u", ";
        names += c->name.GetText() ? c->name.GetText() : u"";
        line.Format(u"    %d. %s [%s]\r\n", ++n, c->name.GetText() ? c->name.GetText() : u"",
                    c->class_setting ? c->class_setting->GetClassName() : u"");
        tip += line.GetText();
    }
    selection_edit_->setText(gToQString(names));
    selection_edit_->setToolTip(gToQString(tip));
}

std::u16string CLayoutDesignerDialog::GetEditedQualifier() const {
    CAndroidWinLayout* l = model_.GetCurrent();
    return l && l->qualifier.GetText() ? l->qualifier.GetText() : u"";
}

std::u16string CLayoutDesignerDialog::GetTitleText() const {
    // IsModified is reached through a const_cast since this method is const.
    const bool modified = const_cast<CLayoutEditModel&>(model_).IsModified();
    std::u16string title = kTitle;
    if (model_.GetCurrent()) {
        const std::u16string q = GetEditedQualifier();
        // The title gains the edited qualifier, or the default label, and a " - [已修改]" mark;
        // without a current layout only " [已修改]" is appended when modified.
        title += u" - " + (q.empty() ? std::u16string(gDefaultLayoutLabel()) : q);
        if (modified) title += u" - [已修改]";
    } else if (modified) {
        title += u" [已修改]";
    }
    return title;
}

void CLayoutDesignerDialog::UpdateTitle() { setWindowTitle(gToQString(GetTitleText())); }

// ---- variants and preview sizes

void CLayoutDesignerDialog::FillVariantList() {
    // The list's selection stays where the user put it, unless the edited
    // variant changed (by 切换, an undo or a redo): then it goes with it.
    const int keep = variants_->currentRow();
    // Comparing with the index recorded at the last fill tells whether the edited variant changed
    // since then.
    const bool switched = model_.GetCurrentIndex() != listed_current_;
    listed_current_ = model_.GetCurrentIndex();
    variants_->clear();
    for (int64_t i = 0; i < model_.GetVariantCount(); ++i) {
        const CAndroidWinLayout* l = model_.GetGroup().GetLayout(i);
        const char16_t* q = l->qualifier.IsTextEmpty() ? gDefaultLayoutLabel() : l->qualifier.GetText();
        variants_->AddItem(q, i == model_.GetCurrentIndex() ? 1 : 2, i);
    }
    // With row 2 highlighted and the edited variant unchanged, a rename keeps row 2; after a
    // switch to variant 1 the highlight follows to row 1.
    variants_->setCurrentRow(!switched && keep >= 0 && keep < variants_->count() ? keep
                                                                                  : int(model_.GetCurrentIndex()));
    UpdateVariantButtons();
}

// Answers true when another variant has the same qualifier text or one gIsSameQualifierFolder
// treats as the same folder. In that case it shows why and highlights the clashing variant.
// own_row is skipped, so a variant never clashes with itself.
bool CLayoutDesignerDialog::IsQualifierTaken(const std::u16string& qualifier, int64_t own_row) {
    for (int64_t i = 0; i < model_.GetVariantCount(); ++i) {
        if (i == own_row) continue;
        const CAndroidWinLayout* l = model_.GetGroup().GetLayout(i);
        const char16_t* other = l->qualifier.GetText() ? l->qualifier.GetText() : u"";
        const bool same_text = qualifier == other;
        if (!same_text && !gIsSameQualifierFolder(qualifier.c_str(), other)) continue;
        CMemBuffer text;
        if (same_text)
            text.Format(u"修饰符为\"%s\"的布局已经存在", qualifier.empty() ? gDefaultLayoutLabel() : qualifier.c_str());
        else
            text.Format(u"修饰符\"%s\"与已有布局\"%s\"是同一个资源文件夹(aapt不区分字母大小写和数字前的0,并补上隐含的API级别)",
                        qualifier.c_str(), *other ? other : gDefaultLayoutLabel());
        ShowError(text.GetText());
        variants_->setCurrentRow(int(i));
        return true;
    }
    return false;
}

void CLayoutDesignerDialog::RenameVariant() {
    const int row = variants_->currentRow();
    if (row < 0 || row >= model_.GetVariantCount()) return;
    const CAndroidWinLayout* l = model_.GetGroup().GetLayout(row);
    const std::u16string old = l->qualifier.GetText() ? l->qualifier.GetText() : u"";
    std::u16string qualifier = old;
    // Cancel, an unchanged qualifier or a clash ends without any change.
    if (!pick_qualifier_(this, qualifier) || qualifier == old || IsQualifierTaken(qualifier, row)) return;
    model_.SetVariantQualifier(row, qualifier.c_str());
    variants_->setCurrentRow(row);
}

void CLayoutDesignerDialog::CopyVariant() {
    const int row = variants_->currentRow();
    if (row < 0 || row >= model_.GetVariantCount()) return;
    std::u16string qualifier;
    // The picker opens on an empty qualifier for the copy.
    if (!pick_qualifier_(this, qualifier) || IsQualifierTaken(qualifier)) return;
    // The copy becomes the current variant; the list's highlight goes with it.
    if (model_.AddVariantCopy(row, qualifier.c_str())) variants_->setCurrentRow(int(model_.GetCurrentIndex()));
}

void CLayoutDesignerDialog::DeleteVariant() {
    const int row = variants_->currentRow();
    if (row >= model_.GetVariantCount()) return;
    // Row 0, the default layout, and the last remaining variant cannot be deleted; a row of -1
    // also lands on this error.
    if (model_.GetVariantCount() < 2 || row <= 0) ShowError(u"不能删除默认布局或最后一个布局");
    else model_.DeleteVariant(row);
}

void CLayoutDesignerDialog::UpdateVariantButtons() {
    const int row = variants_->currentRow();
    const bool has = row >= 0 && row < model_.GetVariantCount();
    // Only qualified rows can be renamed or deleted, so the default layout keeps its empty
    // qualifier.
    const bool qualified = has && !model_.GetGroup().GetLayout(row)->qualifier.IsTextEmpty();
    rename_button_->setEnabled(qualified);
    copy_button_->setEnabled(has);
    delete_button_->setEnabled(has && model_.GetVariantCount() >= 2 && qualified);
    switch_button_->setEnabled(has && row != model_.GetCurrentIndex());
}

void CLayoutDesignerDialog::FillPreviewCombo() {
    size_combo_->clear();
    auto add = [&](const LAYOUT_PREVIEW_SIZE& s) {
        CMemBuffer t;
        t.Format(u"%s(%s) %d x %d", s.name, u"纵向", int32_t(s.width), int32_t(s.height));
        // Each size gives two entries: portrait, and landscape with the sides swapped. For 320 by
        // 480 their data are 31457600 and 480 | (320 << 16) = 20972000.
        size_combo_->addItem(gToQString(t.GetText()), qlonglong(s.width | (s.height << 16)));
        t.Format(u"%s(%s) %d x %d", s.name, u"横向", int32_t(s.height), int32_t(s.width));
        size_combo_->addItem(gToQString(t.GetText()), qlonglong(s.height | (s.width << 16)));
    };
    const LAYOUT_PREVIEW_SIZE* builtin = gGetBuiltinPreviewSizes();
    for (int i = 0; i < kBuiltinPreviewSizeCount; ++i) add(builtin[i]);
    for (int64_t i = 0; i < user_sizes_.GetCount(); ++i) add(user_sizes_.GetAt(i));
    CMemBuffer manage;
    // The manage entry carries 0, which the box's activated handler treats as opening the manager.
    size_combo_->addItem(gToQString(gFormatDesignerMessage(manage, 37)), qlonglong(0));
}

// ---- palette and surface

void CLayoutDesignerDialog::OnDrawerGroupOpened(int64_t, const std::u16string& name) {
    CDragableImageListBox* list = drawer_->GetList();
    list->clear();
    // the group's classes sorted by name
    std::vector<size_t> shown;
    // Palette indexes are kept, so each entry's image stays its class's cell in the strip and the
    // setting pointer rides along as item data; stable_sort keeps palette order among equal names.
    for (size_t i = 0; i < palette_.size(); ++i)
        if (name == (palette_[i]->category.GetText() ? palette_[i]->category.GetText() : u"")) shown.push_back(i);
    auto class_name = [this](size_t i) {
        const char16_t* n = palette_[i]->GetClassName();
        return std::u16string(n ? n : u"");
    };
    std::stable_sort(shown.begin(), shown.end(), [&](size_t a, size_t b) { return class_name(a) < class_name(b); });
    for (size_t i : shown)
        list->AddItem(palette_[i]->GetClassName(), int(i), int64_t(reinterpret_cast<intptr_t>(palette_[i])));
}

void CLayoutDesignerDialog::OnDrawerItemDrag(CWinControlSetting* setting) {
    // The drag starts at the cursor's current screen position.
    if (setting) surface_->BeginDrag(setting, QCursor::pos());
}

QWidget* CLayoutDesignerDialog::GetPaletteWindow() { return drawer_; }

CAndroidWinControl* CLayoutDesignerDialog::GetTreeDropTarget(const QPoint& global) {
    // Only a visible tree with the point inside its viewport can be a drop target.
    if (!tree_->isVisible()) return nullptr;
    const QPoint at = tree_->viewport()->mapFromGlobal(global);
    if (!tree_->viewport()->rect().contains(at)) return nullptr;
    QTreeWidgetItem* item = tree_->itemAt(at);
    return item ? tree_->ControlOf(item) : nullptr;
}

bool CLayoutDesignerDialog::OnPaletteDragOver(const QPoint&, bool) { return false; }

void CLayoutDesignerDialog::InsertNewControl(CWinControlSetting* setting, CAndroidWinControl* anchor, int32_t mode) {
    model_.InsertNewControl(setting, anchor, mode);
}

void CLayoutDesignerDialog::MoveSelection(CAndroidWinControl* anchor, int32_t mode, bool copy) {
    model_.MoveSelection(anchor, mode, copy);
}

void CLayoutDesignerDialog::ShowContextMenu(const QPoint& client) {
    struct Entry {
        int32_t id;
        const char16_t* text;
    };
    // A zero id marks a separator. Entries are enabled by IsCommandAvailable when the menu opens;
    // the shortcuts in the texts label keys that HandleKey handles.
    static const Entry kEntries[] = {
        {DESIGNER_CMD_UNDO, u"撤消(&U)\tCtrl+Z"},
        {DESIGNER_CMD_REDO, u"重做(&R)\tCtrl+Y"},
        {0, nullptr},
        {DESIGNER_CMD_CUT, u"剪切(&T)\tCtrl+X"},
        {DESIGNER_CMD_COPY, u"复制(&C)\tCtrl+C"},
        {DESIGNER_CMD_PASTE, u"粘贴进去或到前方(&I)\tCtrl+V"},
        {DESIGNER_CMD_PASTE_AFTER, u"粘贴到后方(&B)\tCtrl+Shift+V"},
        {DESIGNER_CMD_PASTE_BEFORE, u"粘贴到前方(&F)\tCtrl+Alt+V"},
        {DESIGNER_CMD_DELETE, u"删除(&D)\tDel"},
        {0, nullptr},
        {DESIGNER_CMD_SELECT_ALL, u"全选(&A)\tCtrl+A"},
    };
    QMenu menu(this);
    for (const Entry& e : kEntries) {
        if (!e.id) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(gToQString(e.text));
        a->setEnabled(IsCommandAvailable(e.id));
        const int32_t id = e.id;
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    // The menu opens two pixels right of and below the click point.
    menu.exec(surface_->viewport()->mapToGlobal(client + QPoint(2, 2)));
}

// ---- commands

bool CLayoutDesignerDialog::IsCommandAvailable(int32_t command) {
    const auto& s = model_.GetSelection();
    // Cut, copy and delete need something besides the root, following the same rule as
    // CanStartDrag.
    const bool some = s.size() >= 2 || (s.size() == 1 && s[0] != model_.GetCurrent());
    const bool one_non_root = s.size() == 1 && s[0] != model_.GetCurrent();
    switch (command) {
    case DESIGNER_CMD_UNDO: return model_.CanUndo();
    case DESIGNER_CMD_REDO: return model_.CanRedo();
    case DESIGNER_CMD_SELECT_ALL: return true;
    case DESIGNER_CMD_CUT:
    case DESIGNER_CMD_COPY:
    case DESIGNER_CMD_DELETE: return some;
    // Plain paste needs one selected control that is either a container, which it pastes into, or
    // not the root; the root qualifies only as a container.
    case DESIGNER_CMD_PASTE: return model_.HasClipboard() && s.size() == 1 && (s[0]->IsContainer() || one_non_root);
    case DESIGNER_CMD_PASTE_AFTER:
    case DESIGNER_CMD_PASTE_BEFORE: return model_.HasClipboard() && one_non_root;
    default: return false;
    }
}

void CLayoutDesignerDialog::RunCommand(int32_t command) {
    // Undo and redo skip IsCommandAvailable; the model's steps are called directly.
    if (command == DESIGNER_CMD_UNDO) {
        model_.UndoStep();
        return;
    }
    if (command == DESIGNER_CMD_REDO) {
        model_.RedoStep();
        return;
    }
    if (!IsCommandAvailable(command)) return;
    switch (command) {
    case DESIGNER_CMD_SELECT_ALL: model_.SelectAll(); break;
    case DESIGNER_CMD_CUT: model_.CutSelection(); break;
    case DESIGNER_CMD_COPY: model_.CopySelection(); break;
    case DESIGNER_CMD_DELETE: model_.DeleteSelection(); break;
    case DESIGNER_CMD_PASTE: model_.Paste(-1); break;
    case DESIGNER_CMD_PASTE_AFTER: model_.Paste(INSERT_AFTER); break;
    case DESIGNER_CMD_PASTE_BEFORE: model_.Paste(INSERT_BEFORE); break;
    default: break;
    }
}

bool CLayoutDesignerDialog::HandleKey(QKeyEvent* event) {
    // Only Ctrl, Alt and Shift count; other modifiers such as keypad do not change the
    // comparisons.
    const Qt::KeyboardModifiers m = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const int key = event->key();
    QWidget* focus = QApplication::focusWidget();
    const bool in_tree = focus == tree_ || (focus && tree_->isAncestorOf(focus));
    const bool in_surface = focus == surface_ || (focus && surface_->isAncestorOf(focus));
    // While a tree label is being edited, every key, Ctrl+Z included, is left to the editor.
    if (in_tree && tree_->IsEditingLabel()) return false;
    if (m == Qt::ControlModifier && key == Qt::Key_Z) return RunCommand(DESIGNER_CMD_UNDO), true;
    if (m == Qt::ControlModifier && key == Qt::Key_Y) return RunCommand(DESIGNER_CMD_REDO), true;
    // Ctrl+A in a text (a line edit, a box one types into) selects the text.
    auto* box = qobject_cast<QComboBox*>(focus);
    const bool in_text = qobject_cast<QLineEdit*>(focus) || (box && box->isEditable());
    if (m == Qt::ControlModifier && key == Qt::Key_A && !in_text) {
        RunCommand(DESIGNER_CMD_SELECT_ALL);
        return true;
    }
    // Alt+Enter from anywhere jumps to the attribute grid.
    if (m == Qt::AltModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        tabs_->setCurrentIndex(0);
        grid_->setFocus();
        return true;
    }
    if (!in_tree && !in_surface) {
        // Delete in the variant list is handled even where its button is disabled.
        if (focus == variants_ && m == Qt::NoModifier && key == Qt::Key_Delete) {
            // (also where the button is off: the default layout says why)
            DeleteVariant();
            return true;
        }
        return false;
    }
    // The tree's selection is pushed into the model first, so the command acts on what the tree
    // shows selected.
    if (in_tree) tree_->TakeSelection();
    int32_t command = 0;
    if (m == Qt::NoModifier && key == Qt::Key_Delete) command = DESIGNER_CMD_DELETE;
    else if (m == Qt::ControlModifier && key == Qt::Key_C) command = DESIGNER_CMD_COPY;
    else if (m == Qt::ControlModifier && key == Qt::Key_X) command = DESIGNER_CMD_CUT;
    else if (m == Qt::ControlModifier && key == Qt::Key_V) command = DESIGNER_CMD_PASTE;
    else if (m == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_V) command = DESIGNER_CMD_PASTE_AFTER;
    else if (m == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_V) command = DESIGNER_CMD_PASTE_BEFORE;
    else if (in_tree && m == Qt::NoModifier && key == Qt::Key_F2) {
        if (QTreeWidgetItem* item = tree_->currentItem()) tree_->editItem(item, 0);
        return true;
    }
    if (!command) return false;
    RunCommand(command);
    return true;
}

bool CLayoutDesignerDialog::eventFilter(QObject* watched, QEvent* event) {
    // A key HandleKey takes is consumed before the watched widget sees it.
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

void CLayoutDesignerDialog::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event)) return;
    // Enter and Escape belong to the focused control; they never close the dialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void CLayoutDesignerDialog::reject() {
    // A text still in the grid's editor is settled first: refused, the
    // dialog stays with the editor open on it; taken, it counts as an edit.
    if (!grid_->SettleEditor()) return;
    if (model_.IsModified()) {
        CMemBuffer text;
        gFormatDesignerMessage(text, 57, class_name_.c_str());
        MESSAGE_BOX_REQUEST r{this, MessageBoxKind::Question, MessageBoxButtons::YesNo, MESSAGE_BOX_NO, kCaption,
                              text.GetText()};
        if (gGetUiServices()->ShowMessageBox(r) != MESSAGE_BOX_YES) return;
    }
    model_.SetModified(0);
    QDialog::reject();
}

void CLayoutDesignerDialog::OnOk() {
    if (!grid_->SettleEditor()) return;
    // Nothing loaded or nothing modified closes through QDialog::reject, skipping this class's
    // reject and its question.
    if (!loaded_ || !model_.IsModified()) {
        model_.SetModified(0);
        QDialog::reject();
        return;
    }
    // Controls are numbered only on an accepted, modified close.
    model_.NumberControls();
    model_.SetModified(0);
    accept();
}

// ---- arrangement

void CLayoutDesignerDialog::OnTrackBarMoved(bool, int32_t old_position, int32_t new_position, int32_t bar_id) {
    // Dragging the left bar right widens the palette; dragging the right bar right narrows the tab
    // pane; dragging the bottom bar down shortens the message pane.
    if (bar_id == 2056) palette_width_ += new_position - old_position;
    else if (bar_id == 2057) right_width_ += old_position - new_position;
    else if (bar_id == 2060) message_height_ += old_position - new_position;
    Arrange();
}

void CLayoutDesignerDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Arranging is skipped while the dialog has no area.
    if (width() > 0 && height() > 0) Arrange();
}

void CLayoutDesignerDialog::Arrange() {
    const int w = width(), h = height();
    const int button_h = ok_->sizeHint().height();
    const int button_w = std::max(ok_->sizeHint().width(), cancel_->sizeHint().width());
    const int centre_min = size_label_->sizeHint().width() + 160 + 30;
    const int right_min = std::max({4 * switch_button_->sizeHint().width() + 35, 2 * button_w + 20, 100});
    palette_width_ = std::max(palette_width_, 100);
    right_width_ = std::max(right_width_, right_min);
    // room is the width left after both margins and the two side bars with their gaps; at 980 wide
    // it is 980 - 20 - 18 = 942.
    const int room = w - 2 * kMargin - 2 * (kBar + 2);
    // The right pane shrinks first, down to its minimum, and only then the palette. With palette
    // 150, right 500 and centre_min 300 at room 942, the right pane becomes 942 - 150 - 300 = 492.
    if (palette_width_ + right_width_ + centre_min > room) right_width_ = std::max(right_min, room - palette_width_ - centre_min);
    if (palette_width_ + right_width_ + centre_min > room) palette_width_ = std::max(100, room - right_width_ - centre_min);
    const int bottom_room = h - 2 * kMargin - button_h - kMargin;
    // The message pane is kept at least 50 high and leaves at least 200 plus a bar above it; in a
    // short window the upper bound falls to 50 as well.
    message_height_ = std::clamp(message_height_, 50, std::max(50, bottom_room - 200 - kBar));

    const int right_x = w - kMargin - right_width_;
    const int buttons_y = h - kMargin - button_h;
    cancel_->setGeometry(w - kMargin - button_w, buttons_y, button_w, button_h);
    ok_->setGeometry(w - kMargin - 2 * button_w - 10, buttons_y, button_w, button_h);
    tabs_->setGeometry(right_x, kMargin, right_width_, buttons_y - kMargin - kMargin);
    right_bar_->setGeometry(right_x - kBar - 1, kMargin, kBar, h - 2 * kMargin);

    // The left column, holding the messages and the bottom bar, spans from the margin to just
    // before the right bar.
    const int left_w = right_x - kBar - 2 - kMargin;
    const int message_y = h - kMargin - message_height_;
    messages_->setGeometry(kMargin, message_y, left_w, message_height_);
    bottom_bar_->setGeometry(kMargin, message_y - kBar - 1, left_w, kBar);
    const int top_bottom = message_y - kBar - 2;

    const int label_h = palette_label_->sizeHint().height();
    palette_label_->setGeometry(kMargin, kMargin, palette_width_, label_h);
    drawer_->setGeometry(kMargin, kMargin + label_h + 4, palette_width_, top_bottom - kMargin - label_h - 4);
    const int bar_x = kMargin + palette_width_ + 1;
    left_bar_->setGeometry(bar_x, kMargin, kBar, top_bottom - kMargin);
    const int centre_x = bar_x + kBar + 1;
    const int centre_w = right_x - kBar - 2 - centre_x;
    const int combo_h = size_combo_->sizeHint().height();
    const int label_w = size_label_->sizeHint().width();
    size_label_->setGeometry(centre_x, kMargin + (combo_h - label_h) / 2, label_w, label_h);
    size_combo_->setGeometry(centre_x + label_w + 6, kMargin, std::max(60, centre_w - label_w - 6), combo_h);
    // The surface fills the centre below the size box, down to just above the bottom bar.
    surface_->setGeometry(centre_x, kMargin + combo_h + 4, centre_w, top_bottom - kMargin - combo_h - 4);
    update();
}
