/*
 * Implements the designer's attribute grid, a two-column tree. Its rows are grouped into the
 * selection's own attributes and the layout attributes its parent provides, and each shows the
 * value common to all selected controls. Each row keeps its attribute, list item, kind and
 * name-row flag in item data roles. RowDelegate opens a line edit, a list or a file box on the
 * value column and hands changed text to CommitEditorText. CommitRowText either renames or sets
 * the attribute through the edit model, or refuses the text and reopens the editor on it through a
 * queued call; SettleEditor commits an open editor's changed text on demand.
 */
#include "android/designer/qt/layoutattrgrid.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "android/designer/androidwincontrol.h"
#include "android/designer/layoutdesigner.h"
#include "android/designer/qt/layouteditmodel.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "platform/uiservices.h"
#include "platform/wtext.h"
#include "ide/ui/qtext.h"

namespace {

enum : int {
    // Item data roles on column 0 that hold a row's RowInfo; AddRow writes them and Info reads
    // them.
    kAttrRole = Qt::UserRole + 1,
    kItemRole,
    kKindRole,
    kNameRowRole,
};


// The text an editor opened on (a list opens on its first entry when the
// row shows none of them) and whether the user chose a list entry; an editor
// closed on the text it opened on, without a choice, writes nothing.
constexpr char kOpenedText[] = "opened_text";
constexpr char kPicked[] = "picked";
// An editor opened again on a text the grid refused: 确定 and 取消 settle
// it (and refuse it) again, although it holds the text it opened on. The
// mark goes when the editor is given the row's value.
constexpr char kRefused[] = "refused";

// Set by EnterWatcher on a colour box, so that choosing the picker entry with Enter does not make
// the box commit and close itself.
constexpr char kEnterPressed[] = "enter_pressed";

// Notes on its parent (a box) that Enter was pressed in the box or its
// text, before the text sees the key.
class EnterWatcher : public QObject {
public:
    explicit EnterWatcher(QObject* box) : QObject(box) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Only the flag is set; returning false lets the key go on to the box as usual.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) parent()->setProperty(kEnterPressed, true);
        }
        return false;
    }
};

// The line edit of an editor: the editor itself or the one inside its box.
QLineEdit* EditorLine(QWidget* editor) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit;
    // For the file box the line edit is a child; a widget with neither yields null.
    return editor->findChild<QLineEdit*>();
}

QString EditorText(QWidget* editor) {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
    if (QLineEdit* line = EditorLine(editor)) return line->text();
    return QString();
}

// Edits a row with a line edit, or a list for list rows; the grid applies
// the text.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(CLayoutAttrGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        QTreeWidgetItem* row = Row(index);
        // Only the value column is edited; the name column and items that are not rows of the grid
        // get no editor.
        if (!row || index.column() != 1) return nullptr;
        const std::vector<std::u16string> choices = grid_->GetRowChoices(row);
        const LayoutRowKind kind = LayoutRowKind(row->data(0, kKindRole).toInt());
        // Any row with choices gets a list, whatever its kind; file-name rows and plain rows get
        // their own editors only when there are none.
        if (!choices.empty()) {
            auto* combo = new QComboBox(parent);
            // a colour is typed as "#RRGGBB" or picked
            combo->setEditable(kind == LayoutRowKind::Color);
            for (const std::u16string& c : choices) combo->addItem(gToQString(c));
            // activated comes from a user choice, not from setCurrentIndex in setEditorData, so
            // kPicked marks a real choice, even of the entry already shown.
            QObject::connect(combo, &QComboBox::activated, combo, [combo] { combo->setProperty(kPicked, true); });
            if (kind == LayoutRowKind::Color) {
                // Choosing the picker entry opens the colour picker at once,
                // while the grid holds the box as the cell's editor (a box the
                // grid has let go of, when an undo refilled it, finishes its
                // text as the picker entry too, and must not come back).
                auto* self = const_cast<RowDelegate*>(this);
                CLayoutAttrGrid* grid = grid_;
                const QPersistentModelIndex cell(index);
                // (Enter in the box commits and closes it the item view's
                // way, whatever entry its text names.)
                auto* enter = new EnterWatcher(combo);
                combo->installEventFilter(enter);
                if (QLineEdit* line = combo->lineEdit()) line->installEventFilter(enter);
                QObject::connect(combo, &QComboBox::activated, combo, [self, grid, cell, combo](int picked) {
                    // Only the picker entry commits at once; other entries wait for the view's
                    // usual commit.
                    if (combo->itemText(picked) != gToQString(gLayoutOtherColourChoice())) return;
                    if (combo->property(kEnterPressed).toBool()) return;
                    // The box must still be the cell's index widget, so a box the grid has already
                    // let go of does not commit again.
                    if (!cell.isValid() || grid->indexWidget(cell) != combo) return;
                    // The commit reaches setModelData, where kPicked lets the picker entry through
                    // and CommitRowText opens the colour picker.
                    emit self->commitData(combo);
                    emit self->closeEditor(combo);
                });
            }
            return combo;
        }
        if (kind == LayoutRowKind::FileName) {
            auto* box = new QWidget(parent);
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(0);
            auto* edit = new QLineEdit(box);
            auto* browse = new QToolButton(box);
            browse->setText(QStringLiteral("..."));
            line->addWidget(edit, 1);
            line->addWidget(browse);
            // The focus proxy passes the focus the view gives the box on to its line edit.
            box->setFocusProxy(edit);
            CLayoutAttrGrid* grid = grid_;
            QObject::connect(browse, &QToolButton::clicked, box, [grid, row, edit, box] {
                // BrowseRowFile commits the picked file itself; the line edit then shows the row's
                // new text.
                grid->BrowseRowFile(row);
                edit->setText(gToQString(grid->GetRowText(row)));
                // the picked file is stored already
                box->setProperty(kOpenedText, edit->text());
                edit->setFocus();
            });
            return box;
        }
        // Rows without choices, other than file names, get a bare line edit.
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QTreeWidgetItem* row = Row(index);
        const QString text = row ? gToQString(grid_->GetRowText(row)) : QString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int at = combo->findText(text);
            // An editable colour box shows a text that is not in its list as typed. A fixed list
            // falls back to its first entry, which then counts as the opened text.
            if (combo->isEditable() && at < 0) combo->setEditText(text);
            else combo->setCurrentIndex(at < 0 ? 0 : at);
        } else if (QLineEdit* line = EditorLine(editor)) {
            line->setText(text);
        }
        // The opened text is read back from the editor, so for a list it is the entry shown, which
        // may differ from the row text.
        editor->setProperty(kOpenedText, EditorText(editor));
        editor->setProperty(kRefused, false);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        QTreeWidgetItem* row = Row(index);
        if (!row) return;
        const QString text = EditorText(editor);
        // A refused text left untouched commits nothing when the focus
        // leaves it, unless a press on 确定 or 取消 takes the focus: the view
        // closes the editor before that press's click settles it, so the
        // text is refused again here.
        const bool settle_refused = editor->property(kRefused).toBool() && grid_->IsFocusOnSettlingWidget();
        if (text == editor->property(kOpenedText).toString() && !editor->property(kPicked).toBool() && !settle_refused)
            return;
        // The marks are cleared before the commit so a later focus change does not commit the same
        // text again; a refusal's queued reopening sets kRefused afresh.
        editor->setProperty(kOpenedText, text);
        editor->setProperty(kPicked, false);
        editor->setProperty(kRefused, false);
        // CommitEditorText marks this as an editor's commit, which makes a refusal show its
        // message only from the queued reopening.
        grid_->CommitEditorText(row, text.toStdU16String());
    }

private:
    QTreeWidgetItem* Row(const QModelIndex& index) const {
        return grid_->RowAt(index);
    }
    CLayoutAttrGrid* grid_;
};

// Lists a setting and every setting reached through its next links, in order; null gives an empty
// list.
std::vector<CWinControlSetting*> Chain(CWinControlSetting* s) {
    std::vector<CWinControlSetting*> out;
    for (; s; s = s->next) out.push_back(s);
    return out;
}

}  // namespace

CLayoutAttrGrid::CLayoutAttrGrid(CLayoutEditModel* model, int name_percent, QWidget* parent)
    : QTreeWidget(parent), model_(model), name_percent_(std::clamp(name_percent, 20, 80)) {
    setColumnCount(2);
    setHeaderLabels({QString::fromUtf16(u"属性名"), QString::fromUtf16(u"属性值")});
    setRootIsDecorated(true);
    setAlternatingRowColors(false);
    // Editors open on any trigger, including the current row changing, not only on a double click.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setItemDelegate(new RowDelegate(this));
    // Colours are packed with red in the low byte, green in the next and blue in the third, both
    // for the initial colour and the result. Cancel returns false and leaves colour unchanged.
    pick_colour_ = [](QWidget* parent, uint32_t initial, uint32_t& colour) {
        const QColor chosen = QColorDialog::getColor(
            QColor(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF)), parent);
        if (!chosen.isValid()) return false;
        colour = uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
        return true;
    };
    pick_file_ = [](QWidget* parent, const std::u16string& start) {
        // the filter of the drawable files, in Qt's form
        const QString filter = QString::fromUtf16(u"所有可绘制文件 (*.png *.jpg *.gif *.xml);;PNG文件 (*.png);;"
                                                  u"JPG文件 (*.jpg);;GIF文件 (*.gif);;XML文件 (*.xml);;所有文件 (*)");
        // A cancelled dialog gives an empty path, which BrowseRowFile ignores.
        return QFileDialog::getOpenFileName(parent, QString(), gToQString(start), filter).toStdU16String();
    };
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // help_ gets the new current row's help text, or empty text when no row is current.
        if (help_) help_(current ? MakeHelpText(current) : std::u16string());
    });
}

CLayoutAttrGrid::RowInfo CLayoutAttrGrid::Info(const QTreeWidgetItem* row) const {
    RowInfo info;
    if (!row) return info;
    // The attribute pointer is kept as an integer in the item data and cast back here; group and
    // section rows carry none and give null.
    info.attr = reinterpret_cast<const CWinControlDesignAttr*>(row->data(0, kAttrRole).toULongLong());
    info.item = row->data(0, kItemRole).toLongLong();
    info.kind = LayoutRowKind(row->data(0, kKindRole).toInt());
    info.name_row = row->data(0, kNameRowRole).toBool();
    return info;
}

QTreeWidgetItem* CLayoutAttrGrid::AddRow(QTreeWidgetItem* parent, const RowInfo& info, const std::u16string& label,
                                         const std::u16string& desc) {
    auto* row = new QTreeWidgetItem(parent);
    row->setText(0, gToQString(label));
    row->setToolTip(0, gToQString(desc));
    row->setData(0, kAttrRole, qulonglong(reinterpret_cast<uintptr_t>(info.attr)));
    row->setData(0, kItemRole, qlonglong(info.item));
    row->setData(0, kKindRole, int(info.kind));
    row->setData(0, kNameRowRole, info.name_row);
    // Every row starts editable; AddGroup makes the header row of a flag attribute non-editable.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    return row;
}

bool CLayoutAttrGrid::AppliesToAll(const CWinControlDesignAttr* attr) const {
    CLayoutDesignerServices* services = model_->GetServices();
    // Without services every attribute counts as shown.
    if (!services) return true;
    // A single selected control that does not show the attribute is enough to disable its row.
    for (CAndroidWinControl* c : model_->GetSelection())
        if (!services->IsAttrShown(c, attr)) return false;
    return true;
}

std::u16string CLayoutAttrGrid::CommonValue(const CWinControlDesignAttr* attr, int64_t item) const {
    std::u16string common;
    bool first = true;
    for (CAndroidWinControl* c : model_->GetSelection()) {
        const char16_t* v = c->GetAttrValue(attr->GetName());
        std::u16string value;
        // For a flag item the value is "true" or "false", by whether the item's name is in the
        // control's bar list; a missing value counts as an empty list.
        if (item >= 0) {
            value = gBarListContains(v ? v : u"", attr->GetItem(item)->name.GetText()) ? u"true" : u"false";
        } else {
            // One control without the attribute makes the common value empty.
            if (!v) return u"";
            value = v;
        }
        // Differing values also give empty: widths "10" and "20" show nothing, while "10" and "10"
        // show "10".
        if (!first && value != common) return u"";
        common = value;
        first = false;
    }
    return common;
}

void CLayoutAttrGrid::AddGroup(bool self_group) {
    const auto& selection = model_->GetSelection();
    // Needs a non-empty selection; Rebuild calls this only when there is one.
    CAndroidWinControl* first = selection.front();
    const uint64_t mask = self_group ? DESIGN_ATTR_SELF : DESIGN_ATTR_CHILD;
    std::vector<CWinControlSetting*> sections;
    // The sections start as the settings with attributes in the first control's chain. Those
    // missing from any other control's chain are then dropped, so only settings shared by the
    // whole selection show.
    for (CWinControlSetting* s : Chain(self_group ? first->class_setting : first->GetParentClassSetting()))
        if (s->GetAttrCount() > 0) sections.push_back(s);
    for (size_t i = 1; i < selection.size(); ++i) {
        const auto chain =
            Chain(self_group ? selection[i]->class_setting : selection[i]->GetParentClassSetting());
        std::erase_if(sections, [&](CWinControlSetting* s) { return std::find(chain.begin(), chain.end(), s) == chain.end(); });
    }
    auto* group = new QTreeWidgetItem;
    group->setText(0, QString::fromUtf16(self_group ? u"自有属性:" : u"布局属性(为所处父组件提供):"));
    group->setFlags(Qt::ItemIsEnabled);
    group->setFirstColumnSpanned(true);
    bool any = false;
    // Only the own group gets the name row, and that row alone keeps the group even without
    // sections.
    if (self_group) {
        RowInfo info;
        info.name_row = true;
        AddRow(group, info, u"名称", u"组件的名称");
        any = true;
    }
    for (CWinControlSetting* s : sections) {
        auto* section = new QTreeWidgetItem;
        section->setText(0, gToQString(s->GetClassName()));
        section->setFlags(Qt::ItemIsEnabled);
        for (int64_t i = 0; i < s->GetAttrCount(); ++i) {
            const CWinControlDesignAttr* attr = s->GetAttr(i);
            // Only attributes flagged for this group are listed, and kinds the grid cannot show
            // are skipped.
            if (!(attr->flags & mask)) continue;
            const LayoutRowKind kind = gLayoutRowKind(attr);
            if (kind == LayoutRowKind::None) continue;
            const std::u16string shown = attr->names.shown_name.GetText() ? attr->names.shown_name.GetText() : u"";
            const std::u16string desc = attr->names.desc.GetText() ? attr->names.desc.GetText() : u"";
            if (kind == LayoutRowKind::FlagItem) {
                RowInfo sub_info;
                sub_info.attr = attr;
                auto* sub = AddRow(section, sub_info, shown, desc);
                // The flag attribute's own row is not editable; each row below it edits one flag,
                // with item index k.
                sub->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                for (int64_t k = 0; k < attr->GetItemCount(); ++k) {
                    const CDesignName* item = attr->GetItem(k);
                    AddRow(sub, RowInfo{attr, k, kind, false}, item->shown_name.GetText() ? item->shown_name.GetText() : u"",
                           item->desc.GetText() ? item->desc.GetText() : u"");
                }
            } else {
                AddRow(section, RowInfo{attr, -1, kind, false}, shown, desc);
            }
        }
        // A section left without rows is deleted, and a group without rows is deleted instead of
        // being added.
        if (section->childCount() == 0) {
            delete section;
            continue;
        }
        group->addChild(section);
        any = true;
    }
    if (!any) {
        delete group;
        return;
    }
    addTopLevelItem(group);
    group->setFirstColumnSpanned(true);
}

void CLayoutAttrGrid::Rebuild() {
    // An editor still open holds a text typed for the controls shown until
    // now: it closes without giving it to the controls shown next (clearing
    // the rows would commit it).
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (QWidget* editor = indexWidget(indexFromItem(*it, 1))) closeEditor(editor, QAbstractItemDelegate::NoHint);
    clear();
    if (model_->GetSelection().empty()) {
        if (help_) help_(u"");
        return;
    }
    AddGroup(true);
    AddGroup(false);
    // All rows are expanded, then RefreshValues fills in the value column and the enabled states.
    expandAll();
    RefreshValues();
}

void CLayoutAttrGrid::RefreshRow(QTreeWidgetItem* row, bool parent_enabled) {
    const RowInfo info = Info(row);
    bool enabled = parent_enabled;
    if (info.name_row) {
        const auto& selection = model_->GetSelection();
        const bool one = selection.size() == 1;
        // With several controls selected, the name is blank and the row disabled.
        row->setText(1, one ? gToQString(selection[0]->name.GetText()) : QString());
        // The root stands for the window class, whose name is not the designer's.
        enabled = enabled && one && selection[0]->parent;
    } else if (info.attr) {
        // A row is enabled only when its parent is and every selected control shows its attribute;
        // children inherit a disabled state.
        enabled = enabled && AppliesToAll(info.attr);
        if (info.kind != LayoutRowKind::None) {
            const std::u16string value = CommonValue(info.attr, info.item);
            const std::u16string shown = gLayoutRowShown(info.kind, info.attr, info.item, value.c_str());
            row->setText(1, gToQString(shown));
            if (info.kind == LayoutRowKind::Color) {
                uint32_t c;
                // A value that does not parse as a colour, such as a blank common value, clears
                // the swatch.
                if (gParseColourText(value.c_str(), c)) {
                    QPixmap swatch(12, 12);
                    swatch.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
                    row->setIcon(1, QIcon(swatch));
                } else {
                    row->setIcon(1, QIcon());
                }
            }
        }
    }
    row->setDisabled(!enabled);
    for (int i = 0; i < row->childCount(); ++i) RefreshRow(row->child(i), enabled);
}

void CLayoutAttrGrid::RefreshValues() {
    for (int i = 0; i < topLevelItemCount(); ++i) RefreshRow(topLevelItem(i), true);
    // CommitRowText clears refreshed_ before changing the model and refreshes at the end only when
    // nothing has called this in the meantime, so the grid is not refreshed twice.
    refreshed_ = true;
}

QTreeWidgetItem* CLayoutAttrGrid::FindRow(const char16_t* attr_name, int64_t item) const {
    for (QTreeWidgetItemIterator it(const_cast<CLayoutAttrGrid*>(this)); *it; ++it) {
        const RowInfo info = Info(*it);
        // A null name finds the name row. Otherwise both the attribute name and the item index
        // must match, with -1 for a row that is not a flag item.
        if (!attr_name && info.name_row) return *it;
        if (attr_name && info.attr && info.kind != LayoutRowKind::None && info.item == item &&
            std::u16string(info.attr->GetName()) == attr_name)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem* CLayoutAttrGrid::GetNameRow() const { return FindRow(nullptr); }

std::u16string CLayoutAttrGrid::GetRowText(QTreeWidgetItem* row) const {
    return row ? row->text(1).toStdU16String() : std::u16string();
}

std::vector<std::u16string> CLayoutAttrGrid::GetRowChoices(QTreeWidgetItem* row) const {
    const RowInfo info = Info(row);
    // The name row has no choices, so it is edited with a line edit.
    return info.name_row ? std::vector<std::u16string>{} : gLayoutRowChoices(info.kind, info.attr);
}

void CLayoutAttrGrid::CommitEditorText(QTreeWidgetItem* row, const std::u16string& text) {
    // The flag is set only during this commit, so RefuseAndEditAgain can tell an editor's commit
    // from other commits.
    committing_editor_ = true;
    CommitRowText(row, text);
    committing_editor_ = false;
}

void CLayoutAttrGrid::CommitRowText(QTreeWidgetItem* row, const std::u16string& text) {
    const RowInfo info = Info(row);
    // A null or disabled row ignores the text.
    if (!row || row->isDisabled()) return;
    refreshed_ = false;
    if (info.name_row) {
        // A rename applies only when exactly one control is selected.
        if (model_->GetSelection().size() == 1) model_->RenameControl(model_->GetSelection()[0], text.c_str());
    } else if (info.attr && info.kind != LayoutRowKind::None) {
        std::u16string typed = text;
        // The picker entry opens the colour picker on the row's current colour, or 0 when that
        // does not parse. Cancel keeps the value; a picked colour is formatted as text and goes
        // through the same check as typed text.
        if (info.kind == LayoutRowKind::Color && typed == gLayoutOtherColourChoice()) {
            uint32_t colour = 0;
            const std::u16string now = GetRowText(row);
            gParseColourText(now.c_str(), colour);
            if (!pick_colour_ || !pick_colour_(this, colour, colour)) return;
            CMemBuffer b;
            typed = gFormatColourText(colour, b);
        }
        // A text that is no number or colour is refused; the value stays.
        if (const std::u16string refusal = gLayoutRowRefusal(info.kind, typed); !refusal.empty()) {
            // The grid is refreshed first, so the row shows the kept value before the editor is
            // reopened on the refused text.
            RefreshValues();
            RefuseAndEditAgain(info.attr, info.item, typed, refusal);
            return;
        }
        // The typed text is converted to the stored value for the row's kind and item, then set on
        // the selection.
        const std::u16string value = gLayoutRowValue(info.kind, info.attr, info.item, typed);
        model_->SetControlAttribute(info.attr, info.item, value.c_str());
    }
    if (!refreshed_) RefreshValues();
}

void CLayoutAttrGrid::SetSettlingWidgets(const std::vector<QWidget*>& widgets) {
    settling_.clear();
    for (QWidget* w : widgets) settling_.emplace_back(w);
}

bool CLayoutAttrGrid::IsFocusOnSettlingWidget() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && std::find(settling_.begin(), settling_.end(), focus) != settling_.end();
}

bool CLayoutAttrGrid::SettleEditor() {
    // While a refusal's reopening is still queued, nothing is settled and false is returned.
    if (pending_refusals_ > 0) return false;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QWidget* editor = indexWidget(indexFromItem(*it, 1));
        if (!editor) continue;
        const QString text = EditorText(editor);
        // As in setModelData, an unchanged text that was not picked is skipped, but a refused one
        // is committed again so that it is refused again.
        if (text == editor->property(kOpenedText).toString() && !editor->property(kPicked).toBool() &&
            !editor->property(kRefused).toBool())
            continue;
        editor->setProperty(kOpenedText, text);
        editor->setProperty(kPicked, false);
        editor->setProperty(kRefused, false);
        CommitRowText(*it, text.toStdU16String());
        // Only the first changed editor is committed; the result is false when that commit was
        // refused.
        return pending_refusals_ == 0;
    }
    return true;
}

void CLayoutAttrGrid::RefuseAndEditAgain(const CWinControlDesignAttr* attr, int64_t item, const std::u16string& typed,
                                         const std::u16string& reason) {
    const std::u16string name = attr->GetName();
    const std::vector<CAndroidWinControl*> selection = model_->GetSelection();
    // The error box is parented to the grid's window and has only an OK button.
    auto say_why = [this, reason] {
        MESSAGE_BOX_REQUEST r{window(), MessageBoxKind::Error, MessageBoxButtons::Ok, MESSAGE_BOX_OK,
                              u"安卓界面布局设计器", reason.c_str()};
        gGetUiServices()->ShowMessageBox(r);
    };
    const bool inside_commit = committing_editor_;
    // Outside an editor's commit the message shows at once; inside one it waits for the queued
    // call, after the view is done with the editor.
    if (!inside_commit) say_why();
    // pending_refusals_ counts the reopenings still queued, during which SettleEditor returns
    // false.
    ++pending_refusals_;
    // Queued so the reopening runs after the current event, once the view has closed the editor
    // that committed.
    QMetaObject::invokeMethod(this, [this, name, item, typed, selection, inside_commit, say_why] {
        --pending_refusals_;
        if (inside_commit) say_why();
        // (the grid shows other controls now: their rows keep their values)
        if (model_->GetSelection() != selection) return;
        QTreeWidgetItem* row = FindRow(name.c_str(), item);
        // A row that is gone or disabled after the refresh, or a hidden grid, is not reopened.
        if (!row || row->isDisabled() || !isVisible()) return;
        setCurrentItem(row, 1);
        setFocus(Qt::OtherFocusReason);
        // (a text refused without the editor, or twice, finds it open)
        QWidget* editor = indexWidget(indexFromItem(row, 1));
        if (!editor) editItem(row, 1);
        editor = indexWidget(indexFromItem(row, 1));
        if (!editor) return;
        const QString text = gToQString(typed);
        // The refused text goes back into an editable box or a line edit; a fixed list keeps the
        // entry it shows.
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->isEditable()) combo->setEditText(text);
        else if (QLineEdit* line = EditorLine(editor)) line->setText(text);
        if (QLineEdit* line = EditorLine(editor)) line->selectAll();
        // Leaving the text as it is commits nothing: the value stays; 确定
        // and 取消 refuse it again.
        editor->setProperty(kOpenedText, EditorText(editor));
        editor->setProperty(kRefused, true);
        editor->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

void CLayoutAttrGrid::BrowseRowFile(QTreeWidgetItem* row) {
    const RowInfo info = Info(row);
    if (!row || row->isDisabled() || info.kind != LayoutRowKind::FileName || !pick_file_) return;
    std::u16string value = GetRowText(row);
    // A value shown as two double quotes counts as empty.
    if (value == u"\"\"") value.clear();
    CMemBuffer start;
    // A value is combined with the base folder for the dialog's start; without a base folder or a
    // value, the value itself is used.
    const char16_t* absolute = base_folder_.empty() || value.empty()
                                   ? value.c_str()
                                   : gCombineNativePath(base_folder_.c_str(), value.c_str(), true, start);
    const std::u16string from = absolute ? absolute : u"";
    // An empty start falls back to the base folder.
    const std::u16string picked = pick_file_(this, from.empty() ? base_folder_ : from);
    // Cancel, or picking the file already stored (compared without regard to case), changes
    // nothing.
    if (picked.empty() || gTextICmp(picked.c_str(), from.c_str()) == 0) return;
    CMemBuffer relative;
    const char16_t* shorter =
        base_folder_.empty() ? nullptr : gMakeRelativeFilePath(picked.c_str(), base_folder_.c_str(), relative);
    const std::u16string stored = shorter ? shorter : picked;
    // The path then goes through the same refusal check as typed text.
    CommitRowText(row, stored);
}

std::u16string CLayoutAttrGrid::MakeHelpText(QTreeWidgetItem* row) const {
    const RowInfo info = Info(row);
    if (info.name_row) return u"组件的名称\r\n";
    if (!info.attr) return u"";
    const CWinControlDesignAttr* a = info.attr;
    CMemBuffer out;
    if (!a->names.desc.IsTextEmpty()) {
        out.AppendText(a->names.desc.GetText());
        out.AppendText(u"\r\n");
    }
    // Names indexed by data_type 0 to 3 and detail_type 0 to 6; a data type out of range shows
    // nothing, and a detail type out of range shows "无".
    static const char16_t* const kData[] = {u"整数", u"小数", u"逻辑型", u"文本型"};
    static const char16_t* const kDetail[] = {u"位置/尺寸", u"字体尺寸", u"百分数", u"颜色",
                                              u"枚举",      u"标记集",   u"可绘制资源文件名"};
    const char16_t* data = a->data_type >= 0 && a->data_type < 4 ? kData[a->data_type] : u"";
    const char16_t* detail = a->detail_type >= 0 && a->detail_type < 7 ? kDetail[a->detail_type] : u"无";
    CMemBuffer line;
    line.Format(u"属性名: %s(%s);  数据类型: %s;  细节类型: %s;  %s", a->names.shown_name.GetText(), a->GetName(),
                data, detail, (a->flags & DESIGN_ATTR_CHILD) ? u"布局属性" : u"自有属性");
    out.AppendText(line.GetText());
    out.AppendText(u"\r\n");
    CMemBuffer range;
    auto join = [&](const char16_t* part) {
        if (!range.IsTextEmpty()) range.AppendText(u";  ");
        range.AppendText(part);
    };
    CMemBuffer part;
    // The 32-bit extremes count as no bound and are left out: a minimum of -2147483648 with a
    // maximum of 100 shows only the maximum.
    if (a->min_value != -2147483648LL) {
        part.Format(u"最小值: %d", int32_t(a->min_value));
        join(part.GetText());
    }
    if (a->max_value != 2147483647LL) {
        part.Format(u"最大值: %d", int32_t(a->max_value));
        join(part.GetText());
    }
    // A string default is quoted, so an empty one still shows as a pair of quotes.
    if (a->data_type == DESIGN_DATA_STRING) part.Format(u"默认值: \"%s\"", a->GetDefaultValue() ? a->GetDefaultValue() : u"");
    else part.Format(u"默认值: %s", a->GetDefaultValue() ? a->GetDefaultValue() : u"");
    join(part.GetText());
    out.AppendText(range.GetText());
    out.AppendText(u"\r\n");
    if (a->GetItemCount() > 0) {
        // Items are numbered from 1 with their shown and internal names, then a description when
        // they have one.
        part.Format(u"共有%d个列表选项:", int32_t(a->GetItemCount()));
        out.AppendText(part.GetText());
        out.AppendText(u"\r\n");
        for (int64_t i = 0; i < a->GetItemCount(); ++i) {
            const CDesignName* item = a->GetItem(i);
            part.Format(u"    %d. %s(%s)", int32_t(i + 1), item->shown_name.GetText(), item->name.GetText());
            out.AppendText(part.GetText());
            if (!item->desc.IsTextEmpty()) {
                out.AppendText(u": ");
                out.AppendText(item->desc.GetText());
            }
            out.AppendText(u"\r\n");
        }
    }
    return out.GetText();
}

void CLayoutAttrGrid::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    const int width = viewport()->width();
    // The name column takes its percentage of the viewport width: 40 percent of 300 pixels is 120.
    if (width > 0) setColumnWidth(0, name_percent_ * width / 100);
}

void CLayoutAttrGrid::SetNameColumnPercent(int percent) {
    name_percent_ = std::clamp(percent, 20, 80);
    const int width = viewport()->width();
    if (width > 0) setColumnWidth(0, name_percent_ * width / 100);
}

int CLayoutAttrGrid::GetNameColumnPercent() const {
    const int width = viewport()->width();
    if (width <= 0) return name_percent_;
    const int now = std::clamp(columnWidth(0) * 100 / width, 20, 80);
    // A drift of up to 4 points from the stored percentage, as integer rounding gives, returns the
    // stored value. For example, 33 percent at width 301 gives a column of 99, which reads back as
    // 32 and still returns 33.
    return std::abs(now - name_percent_) > 4 ? now : name_percent_;
}
