/*
 * Implements the solution pane: a dock widget whose tree mirrors the solution's filters, projects
 * and documents, with its command table, context menu, delete, cut/copy/paste, drag-and-drop and
 * rename. Each item stores its node kind under kSolutionNodeKindRole and a raw pointer to its
 * CQFilter or CQDocFile. Model changes are followed by RefreshTree, which rebuilds the whole tree
 * and restores selection, caret and scroll place by looking the kept pointers up again. Commands
 * pass IsCommandEnabled before running and act on CollectCommandItems. The paste buffer holds node
 * pointers, pruned whenever nodes may have left the solution.
 */
#include "ide/ui/solutionview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <sys/stat.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>

#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "ide/core/hotkeys.h"
#include "ide/core/idesettings.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/ui/busywait.h"
#include "ide/ui/deferredicon.h"
#include "ide/ui/lookcolors.h"
#include "ide/ui/pickerservice.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/qtext.h"
#include "platform/fileio.h"
#include "platform/qt/qtkeymap.h"

namespace {


// Prefix handed to MakeUniqueChildName for a new filter's name.
constexpr char16_t kNewFilterPrefix[] = u"未命名";
// The table's hotkeys are compared for equality with the codes gKeyCodeFromKeyEvent returns, so
// modifier bits and key codes must use the same encoding.
constexpr uint32_t kCtrl = 0x2000, kAlt = 0x4000;
constexpr uint32_t kVkReturn = 0x0D, kVkDelete = 0x2E, kVkF2 = 0x71;

// The pane's commands in menu order; the entry with id 0 ends the table and every loop over it
// stops there. A hotkey of 0 means the command has no key; the text after the tab only displays
// the key.
const SOLUTION_PANE_COMMAND kCommands[] = {
    {ID_SLN_OPEN, u"打开(&O)", kVkReturn},
    {ID_SLN_SET_ACTIVE_PROJECT, u"设置为活动项目(&V)", 0},
    {ID_SLN_NEW_FILE, u"新建文件(&N)", 0},
    {ID_SLN_NEW_PROJECT, u"新建项目(&R)", 0},
    {ID_SLN_NEW_FILTER, u"新建筛选器(&T)", 0},
    {ID_SLN_EXISTING_FILE, u"现有文件/文档组(&F)", 0},
    {ID_SLN_EXISTING_PROJECT, u"现有项目(&P)", 0},
    {ID_SLN_CUT, u"剪切(&T)\tCtrl+X", kCtrl | 'X'},
    {ID_SLN_COPY, u"复制(&C)\tCtrl+C", kCtrl | 'C'},
    {ID_SLN_PASTE, u"粘贴(&P)\tCtrl+V", kCtrl | 'V'},
    {ID_SLN_DELETE, u"删除(&D)\tDel", kVkDelete},
    {ID_SLN_RENAME, u"重命名(&M)\tF2", kVkF2},
    {ID_SLN_PROPERTIES, u"属性(&P)...\tAlt+Enter", kAlt | kVkReturn},
    {ID_SLN_OPEN_FOLDER, u"打开所在的文件夹(&F)", 0},
    {0, nullptr, 0},
};

// The extension after the last '.' of a file name ("" without one).
std::u16string ExtensionAfterLastDot(const std::u16string& name) {
    // Example: "a.b.txt" gives "txt" and "name." gives an empty string. Callers pass a file name,
    // not a path, since a dot in a folder name would also be found.
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

// Only A-Z are folded (adding 32 gives a-z); every other character must match exactly, so "QPRJ"
// equals "qprj" while non-ASCII letters are compared as they are.
bool EqualIgnoringAsciiCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? char16_t(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// Moves a file to a new name without ever replacing another file. A new
// name that differs only in letter case may name the same file on a
// file system that ignores case; that rename is allowed.
bool RenameFileNoReplace(const std::u16string& from, const std::u16string& to) {
    // renameat2 with RENAME_NOREPLACE fails with EEXIST instead of overwriting the target.
    std::string src = gNativePath(from), dst = gNativePath(to);
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    // When both names stat to the same device and inode, the target is the source itself under
    // another letter case, and a plain rename only changes the case.
    if (errno == EEXIST) {
        struct stat a, b;
        if (stat(src.c_str(), &a) == 0 && stat(dst.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return rename(src.c_str(), dst.c_str()) == 0;
        // The stat calls may have changed errno, so EEXIST is set again for the caller's message.
        errno = EEXIST;
        return false;
    }
    // EINVAL or ENOSYS mean the flag or the call is not supported; any other error is final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag: a hard link fails when the
    // name exists.
    if (link(src.c_str(), dst.c_str()) != 0) return false;
    // Once the link exists the file has both names; the old one is removed here, and a failed
    // unlink returns false.
    return unlink(src.c_str()) == 0;
}

// True when CollectProjects finds at least one project anywhere below the filter.
bool ContainsProject(const CQFilter* filter) {
    std::vector<CQProject*> projects;
    filter->CollectProjects(projects);
    return !projects.empty();
}

// Walks up from node through its parents; true when ancestor is node itself or any filter above
// it. Paste uses it to refuse putting a filter into itself or into one of its own descendants.
bool IsSameOrBelow(const CQFilter* node, const CQFilter* ancestor) {
    for (const CQFilter* f = node; f; f = f->GetParent())
        if (f == ancestor) return true;
    return false;
}

// The checks of adding a document file to a filter, where a moved document
// does not count against itself.
bool CheckDocMove(CQFilter* target, CQDocFile* moved, CMemBuffer& error) {
    // A document can only be added inside a project; a target outside any project is refused.
    CQProject* project = target->GetProject();
    if (!project) {
        gAppendErrorLine(error, gFormatIdeMessage(173));
        return false;
    }
    const std::u16string& path = moved->GetPath();
    CQSolution* solution = target->GetSolution();
    std::u16string program_folder = solution ? solution->GetProgramFolder() : std::u16string();
    // Below the solution's program folder, a clash means the same full path; elsewhere the file
    // name alone clashes, so /a/x.txt and /b/x.txt cannot share one project.
    bool below_program = gIsPathBelowFolder(path, program_folder);
    std::u16string file_name = gFileNameOfPath(path);
    std::vector<CQDocFile*> docs;
    project->CollectDocFiles(docs);
    for (CQDocFile* doc : docs) {
        if (doc == moved) continue;
        bool same = below_program ? doc->GetPath() == path : gFileNameOfPath(doc->GetPath()) == file_name;
        if (same) {
            gAppendErrorLine(error, gFormatIdeMessage(165, (below_program ? path : file_name).c_str(),
                                                      project->GetName().c_str()));
            return false;
        }
    }
    // The document may also not share gBaseNameOfPath's result with any child filter of the
    // target.
    std::u16string base = gBaseNameOfPath(path);
    for (int64_t i = 0; i < target->GetChildCount(); ++i)
        if (target->GetChild(i)->GetName() == base) {
            gAppendErrorLine(error, gFormatIdeMessage(170, base.c_str()));
            return false;
        }
    return true;
}

// Takes the style icon at 16x16 (disabled mode when dimmed) and, for a valid mark colour, paints a
// 6-pixel dot at 9,9 in the lower right, such as the green dot of a compiled document.
QIcon MakeIcon(const QIcon& base, const QColor& mark, bool dimmed) {
    QPixmap pix = base.pixmap(16, 16, dimmed ? QIcon::Disabled : QIcon::Normal);
    if (mark.isValid()) {
        QPainter painter(&pix);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(mark);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(9, 9, 6, 6));
    }
    return QIcon(pix);
}

}  // namespace

// Ends the label edit of an item: the pane checks and applies the name once
// the editor is gone.
class CSolutionLabelDelegate : public QStyledItemDelegate {
public:
    CSolutionLabelDelegate(CSolutionView* view) : QStyledItemDelegate(view), view_(view) {}
    // The pane is going: an editor closed now changes nothing.
    void Detach() { view_ = nullptr; }
    // The edit starts with the node's own name: the solution's name for the
    // root (whose label also counts the projects), a filter's or project's
    // name, a document's file name.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Falls back to the default editor data when the editor isn't a line edit, the delegate is
        // detached or no item matches the index.
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = view_ ? view_->GetTree()->itemFromIndex(index) : nullptr;
        if (!line || !item) return QStyledItemDelegate::setEditorData(editor, index);
        std::u16string name;
        if (CSolutionView::GetItemKind(item) == SOLUTION_NODE_ROOT) {
            if (view_->GetSolution()) name = view_->GetSolution()->GetName();
        } else if (CQFilter* filter = CSolutionView::GetItemFilter(item)) {
            name = filter->GetName();
        } else if (CQDocFile* doc = CSolutionView::GetItemDoc(item)) {
            name = gFileNameOfPath(doc->GetPath());
        }
        line->setText(gToQString(name));
        // The whole name is selected so typing replaces it.
        line->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        // Never writes into the model: the label keeps its old text until RefreshTree rebuilds the
        // tree after a successful rename.
        if (!view_) return;
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = view_->GetTree()->itemFromIndex(index);
        if (!line || !item) return;
        std::u16string text = line->text().toStdU16String();
        int kind = CSolutionView::GetItemKind(item);
        CQFilter* filter = CSolutionView::GetItemFilter(item);
        CQDocFile* doc = CSolutionView::GetItemDoc(item);
        // Renaming rebuilds the tree, which destroys the item while the delegate is still
        // finishing the edit, so it runs from a zero-delay timer; the item is found again by kind
        // and node pointer, and the QPointer drops the call if the pane was destroyed meanwhile.
        QPointer<CSolutionView> view = view_;
        QTimer::singleShot(0, view_, [view, kind, filter, doc, text] {
            if (!view) return;
            QTreeWidgetItem* target = kind == SOLUTION_NODE_ROOT ? view->GetRootItem()
                                      : doc                      ? view->FindItemOfDoc(doc)
                                                                 : view->FindItemOfFilter(filter);
            if (target) view->RenameItem(target, text);
        });
    }

private:
    CSolutionView* view_;
};

const SOLUTION_PANE_COMMAND* gGetSolutionPaneCommands() { return kCommands; }

// The pane follows the tree's selection in the properties pane.
class CSolutionSelectionListener final : public ITreeSelectionListener {
public:
    explicit CSolutionSelectionListener(CSolutionView* view) : view_(view) {}
    // Destroy deletes the listener itself, so it must be created with new, as the pane's
    // constructor does.
    void Destroy() override { delete this; }
    void OnSelectionChanged(QTreeWidgetItem* const* items, int64_t count) override {
        // Copies the raw item array into a vector for the pane.
        view_->OnSelectionChanged(std::vector<QTreeWidgetItem*>(items, items + count));
    }

private:
    CSolutionView* view_;
};

// ---------------------------------------------------------------------------
// CSolutionTreeCtrl

CSolutionTreeCtrl::CSolutionTreeCtrl(CSolutionView* view, QWidget* parent) : CMAdvancedTreeCtrl(parent), view_(view) {
    // Single-shot timer for the slow-click rename: when it fires and its item is still the only
    // selected one and no drag is running, the label edit begins.
    label_edit_timer_ = new QTimer(this);
    label_edit_timer_->setSingleShot(true);
    QObject::connect(label_edit_timer_, &QTimer::timeout, this, [this] {
        QTreeWidgetItem* item = label_edit_item_;
        label_edit_item_ = nullptr;
        QList<QTreeWidgetItem*> selected = selectedItems();
        if (item && selected.size() == 1 && selected.front() == item && !IsDragging()) view_->BeginLabelEdit(item);
    });
}

// Records the item only for a plain left click on the item that already was the sole selection,
// read before the base class changes the selection; OnItemClick needs that earlier state.
void CSolutionTreeCtrl::mousePressEvent(QMouseEvent* event) {
    label_edit_timer_->stop();
    label_edit_item_ = nullptr;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    QList<QTreeWidgetItem*> selected = selectedItems();
    const bool plain = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    sole_selected_at_press_ = plain && item && selected.size() == 1 && selected.front() == item ? item : nullptr;
    CMAdvancedTreeCtrl::mousePressEvent(event);
}

// A double click cancels any pending slow-click rename, so it opens or expands instead.
void CSolutionTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    label_edit_timer_->stop();
    label_edit_item_ = nullptr;
    sole_selected_at_press_ = nullptr;
    CMAdvancedTreeCtrl::mouseDoubleClickEvent(event);
}

// Starts the rename wait only when the clicked item matches the press record; waiting one
// double-click interval lets a second click become a double click and cancel it.
void CSolutionTreeCtrl::OnItemClick(QTreeWidgetItem* item) {
    QTreeWidgetItem* was = sole_selected_at_press_;
    sole_selected_at_press_ = nullptr;
    if (!item || item != was || IsEditingLabel()) return;
    label_edit_item_ = item;
    label_edit_timer_->start(QApplication::doubleClickInterval());
}

// Starting a drag copies the selection into the paste buffer in copy mode, replacing anything cut
// or copied before; the drag starts only if the buffer got a filter or document, so the root alone
// can't be dragged.
bool CSolutionTreeCtrl::CanStartDrag(QTreeWidgetItem* item) {
    view_->FillPasteBuffer(CSolutionView::PASTE_COPY);
    return view_->GetPasteCount() > 0;
}

// Any item of an open solution is a drop target once the buffer is filled; PasteOnto makes the
// real checks.
bool CSolutionTreeCtrl::CanDropOn(QTreeWidgetItem* item, bool copy) {
    return item && view_->GetSolution() && view_->GetSolution()->IsOpen() && view_->GetPasteCount() > 0;
}

void CSolutionTreeCtrl::DropOn(QTreeWidgetItem* item, bool copy) {
    // During a busy wait the drop is refused, and the status bar says why.
    if (!view_->MayRunNow(ID_SLN_PASTE)) return;
    // A move drop turns the copy buffer the drag filled into a cut, so the nodes move; a copy drop
    // keeps it a copy.
    if (!copy && view_->paste_mode_ == CSolutionView::PASTE_COPY) view_->paste_mode_ = CSolutionView::PASTE_CUT;
    view_->PasteOnto(item);
}

void CSolutionTreeCtrl::keyPressEvent(QKeyEvent* event) {
    // The pane's keys (Enter, F2, Del, ...) are in the main window's
    // accelerator table, which runs them on the tree while it has the focus;
    // one that reaches the tree here (a key the table leaves alone) only
    // moves or selects, and never starts a command of its own.
    if (!IsEditingLabel() && !IsDragging() && CSolutionView::FindCommandByHotkey(gKeyCodeFromKeyEvent(event))) {
        event->accept();
        return;
    }
    CMAdvancedTreeCtrl::keyPressEvent(event);
}

void CSolutionTreeCtrl::resizeEvent(QResizeEvent* event) {
    CMAdvancedTreeCtrl::resizeEvent(event);
    FitColumn();
}

// The column is the wider of the content and the viewport, so rows span the pane and a long name
// brings up the horizontal scroll bar.
void CSolutionTreeCtrl::FitColumn() { setColumnWidth(0, std::max(sizeHintForColumn(0), viewport()->width())); }

void CSolutionTreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for from the keyboard has no place of its own.
    if (event->reason() == QContextMenuEvent::Keyboard) return;
    view_->ShowContextMenu(event->globalPos());
    event->accept();
}

// ---------------------------------------------------------------------------
// CSolutionView: set-up and tree contents

CSolutionView::CSolutionView(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("pane%1").arg(kPaneId));
    setWindowTitle(gToQString(gGetIdeMessage(5)));
    tree_ = new CSolutionTreeCtrl(this, this);
    tree_->setObjectName(QStringLiteral("solutionTree"));
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->header()->setSectionResizeMode(QHeaderView::Fixed);
    tree_->header()->setStretchLastSection(false);
    tree_->setAllColumnsShowFocus(true);
    // The delegate sends finished label edits to RenameItem.
    label_delegate_ = new CSolutionLabelDelegate(this);
    tree_->setItemDelegate(label_delegate_);
    setWidget(tree_);
    setFocusProxy(tree_);

    tree_->SetSelectionListener(new CSolutionSelectionListener(this));
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpandedChanged(item, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnItemExpandedChanged(item, false); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { OnItemDoubleClicked(item); });
    RefreshTree();
}

// The delegate is detached first so an editor closed during destruction changes nothing;
// disconnecting and dropping the listener stop the tree's signals from reaching a pane being
// destroyed.
CSolutionView::~CSolutionView() {
    label_delegate_->Detach();
    tree_->disconnect(this);
    tree_->SetSelectionListener(nullptr);
}

// -1 for a null item; items store their kind under kSolutionNodeKindRole.
int CSolutionView::GetItemKind(const QTreeWidgetItem* item) {
    return item ? item->data(0, kSolutionNodeKindRole).toInt() : -1;
}

// The stored pointer is reinterpreted only after the kind check, so a document's pointer is never
// read as a filter.
CQFilter* CSolutionView::GetItemFilter(const QTreeWidgetItem* item) {
    return GetItemKind(item) == SOLUTION_NODE_FILTER ? reinterpret_cast<CQFilter*>(gGetTreeItemData(item)) : nullptr;
}

CQDocFile* CSolutionView::GetItemDoc(const QTreeWidgetItem* item) {
    return GetItemKind(item) == SOLUTION_NODE_DOC ? reinterpret_cast<CQDocFile*>(gGetTreeItemData(item)) : nullptr;
}

QTreeWidgetItem* CSolutionView::GetRootItem() const {
    return tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* CSolutionView::FindItemOfFilter(const CQFilter* filter) const {
    if (!filter) return nullptr;
    // Searches from the root item for the item data equal to the node pointer; the kind check
    // makes a hit of the other kind count as not found.
    QTreeWidgetItem* item = gFindTreeItemByData(GetRootItem(), int64_t(reinterpret_cast<intptr_t>(filter)));
    return GetItemKind(item) == SOLUTION_NODE_FILTER ? item : nullptr;
}

QTreeWidgetItem* CSolutionView::FindItemOfDoc(const CQDocFile* doc) const {
    if (!doc) return nullptr;
    QTreeWidgetItem* item = gFindTreeItemByData(GetRootItem(), int64_t(reinterpret_cast<intptr_t>(doc)));
    return GetItemKind(item) == SOLUTION_NODE_DOC ? item : nullptr;
}

// Each image is made when an item first shows it: without a solution the
// pane shows only the solution's, and reading the style's images held up
// the start.
const std::vector<QIcon>& CSolutionView::Images() const {
    // Built on the first call and then kept; the list's positions are the image numbers
    // SetItemLook and AddFilterChildren use.
    if (!icons_.empty()) return icons_;
    // The style's icons, each read once for the images made from it.
    auto bases = std::make_shared<std::map<int, QIcon>>();
    auto base = [bases](QStyle::StandardPixmap which) {
        auto found = bases->find(int(which));
        if (found == bases->end()) found = bases->emplace(int(which), QApplication::style()->standardIcon(which)).first;
        return found->second;
    };
    auto image = [base](QStyle::StandardPixmap which, QColor mark, bool dimmed) {
        // gDeferredIcon receives a maker for a 16x16 icon instead of a finished pixmap, in line
        // with the images being made when first shown.
        return gDeferredIcon([=] { return MakeIcon(base(which), mark, dimmed); }, QSize(16, 16));
    };
    // The selected filter's image is also the filter's selected look.
    const QIcon filter_open = image(QStyle::SP_DirOpenIcon, QColor(), false);
    // The closed folder carries the open folder as its Selected pixmap, so a selected filter shows
    // the open image without its icon being changed.
    auto filter = [base, filter_open] {
        QIcon icon = MakeIcon(base(QStyle::SP_DirClosedIcon), QColor(), false);
        icon.addPixmap(filter_open.pixmap(16, 16), QIcon::Selected);
        return icon;
    };
    icons_ = {
        gDeferredIcon(filter, QSize(16, 16)),                      // 0 filter (and its selected look)
        filter_open,                                               // 1 filter, selected
        image(QStyle::SP_FileIcon, QColor(0, 128, 0), false),      // 2 document compiled
        image(QStyle::SP_FileIcon, QColor(), true),                // 3 document not compiled
        image(QStyle::SP_FileIcon, QColor(128, 128, 128), false),  // 4 document of another type
        image(QStyle::SP_DirHomeIcon, QColor(), false),            // 5 project
        image(QStyle::SP_DriveHDIcon, QColor(), false),            // 6 solution
        image(QStyle::SP_DirHomeIcon, QColor(0, 128, 0), false),   // 7 active project
    };
    return icons_;
}

// Stores the image number under kSolutionImageRole beside the icon.
void CSolutionView::SetItemLook(QTreeWidgetItem* item, int image) {
    item->setIcon(0, Images()[size_t(image)]);
    item->setData(0, kSolutionImageRole, image);
}

// Adds child filters first, recursively, then the documents, so sub-filters come before files. A
// project gets image 7 and bold when it is the active (or first) project, otherwise 5; a plain
// filter gets 0.
void CSolutionView::AddFilterChildren(QTreeWidgetItem* parent_item, CQFilter* filter, CQFilter* active) {
    for (int64_t i = 0; i < filter->GetChildCount(); ++i) {
        CQFilter* child = filter->GetChild(i);
        auto* item = new QTreeWidgetItem(parent_item, QStringList(gToQString(child->GetName())));
        gSetTreeItemData(item, int64_t(reinterpret_cast<intptr_t>(child)));
        item->setData(0, kSolutionNodeKindRole, SOLUTION_NODE_FILTER);
        if (child->GetType() == CQFilter::TYPE_PROJECT) {
            SetItemLook(item, child == active ? 7 : 5);
            if (child == active) {
                QFont bold = item->font(0);
                bold.setBold(true);
                item->setFont(0, bold);
            }
            auto* project = static_cast<CQProject*>(child);
            if (project->IsUnavailable()) {
                // its project file is missing: greyed and slanted, the tip says why
                QFont slanted = item->font(0);
                slanted.setItalic(true);
                item->setFont(0, slanted);
                item->setForeground(0, tree_->palette().brush(QPalette::Disabled, QPalette::Text));
                item->setToolTip(0, gToQString(project->UnavailableMessage()));
            }
        } else {
            SetItemLook(item, 0);
        }
        AddFilterChildren(item, child, active);
        // Expansion follows the node's collapsed flag; rebuilding_ keeps the expand signals from
        // writing it back.
        item->setExpanded(!child->IsCollapsed());
    }
    for (int64_t i = 0; i < filter->GetDocFileCount(); ++i) {
        CQDocFile* doc = filter->GetDocFile(i);
        auto* item = new QTreeWidgetItem(parent_item, QStringList(gToQString(gFileNameOfPath(doc->GetPath()))));
        gSetTreeItemData(item, int64_t(reinterpret_cast<intptr_t>(doc)));
        item->setData(0, kSolutionNodeKindRole, SOLUTION_NODE_DOC);
        item->setToolTip(0, gToQString(doc->GetPath()));
        // A document of a project file type gets 2 when it needs compiling and 3 when not; any
        // other document gets 4.
        int image = doc->IsProjectFileType() ? (doc->GetSettings().GetNeedCompile() ? 2 : 3) : 4;
        SetItemLook(item, image);
        // The disk is checked for every document on each rebuild.
        if (!gPathExists(doc->GetPath().c_str())) {
            // listed, but the file is gone: greyed and slanted, and the tip says so
            QFont slanted = item->font(0);
            slanted.setItalic(true);
            item->setFont(0, slanted);
            item->setForeground(0, tree_->palette().brush(QPalette::Disabled, QPalette::Text));
            item->setToolTip(0, gToQString(doc->GetPath() + u" (文件不存在)"));
        }
    }
}

// Rebuilds the tree from scratch; clear destroys every item, so what must survive is kept as node
// pointers and found again in the new tree, and a node that has gone is simply not restored.
void CSolutionView::RefreshTree() {
    refresh_needed_ = false;
    // What to keep: the selected nodes, the caret and the first visible node.
    std::vector<QTreeWidgetItem*> selected_items;
    tree_->GetSelectedItems(selected_items, false);
    std::vector<BufferedNode> selected;
    for (QTreeWidgetItem* item : selected_items) selected.push_back({GetItemFilter(item), GetItemDoc(item)});
    bool root_selected = GetRootItem() && GetRootItem()->isSelected();
    QTreeWidgetItem* caret = tree_->currentItem();
    BufferedNode caret_node{GetItemFilter(caret), GetItemDoc(caret)};
    bool caret_is_root = caret && caret == GetRootItem();
    // The scroll place is kept as the visible index of the top item and mapped back afterwards;
    // with index 12, the new 12th visible item is scrolled to the top.
    int64_t first_visible = gGetVisibleItemIndex(tree_, tree_->itemAt(0, 0));

    // rebuilding_ stops the expand/collapse and selection handlers from writing collapsed flags or
    // updating the properties pane while items are created.
    rebuilding_ = true;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    bool open = solution_ && solution_->IsOpen();
    // An open solution's label formats its name with the number of projects it collects; without
    // one, a fixed message is shown.
    QString label = open ? gToQString(gFormatIdeMessage(53, solution_->GetName().c_str(),
                                               int32_t([this] {
                                                   std::vector<CQProject*> projects;
                                                   solution_->CollectProjects(projects);
                                                   return projects.size();
                                               }())))
                         : gToQString(gFormatIdeMessage(52));
    auto* root = new QTreeWidgetItem(tree_, QStringList(label));
    gSetTreeItemData(root, 0);
    root->setData(0, kSolutionNodeKindRole, SOLUTION_NODE_ROOT);
    SetItemLook(root, 6);
    if (open) {
        AddFilterChildren(root, &solution_->GetRoot(), solution_->GetActiveOrFirstProject());
        root->setExpanded(!solution_->GetRoot().IsCollapsed());
    }

    // Selection, caret and scroll place come back where their nodes still are.
    if (root_selected) root->setSelected(true);
    for (const BufferedNode& node : selected) {
        QTreeWidgetItem* item = node.doc ? FindItemOfDoc(node.doc) : FindItemOfFilter(node.filter);
        if (item) item->setSelected(true);
    }
    QTreeWidgetItem* new_caret = caret_is_root ? root
                                 : caret_node.doc ? FindItemOfDoc(caret_node.doc)
                                                  : FindItemOfFilter(caret_node.filter);
    // NoUpdate restores the caret without disturbing the selection just restored.
    if (new_caret) tree_->setCurrentItem(new_caret, 0, QItemSelectionModel::NoUpdate);
    if (QTreeWidgetItem* top = gGetVisibleItemAt(tree_, first_visible))
        tree_->scrollToItem(top, QAbstractItemView::PositionAtTop);
    // Buffered nodes no longer in the solution are dropped.
    PruneBuffer();
    tree_->FitColumn();
    tree_->setUpdatesEnabled(true);
    // Called before rebuilding_ is cleared, so a selection report delivered during this call is
    // ignored by OnSelectionChanged.
    tree_->NotifySelectionIfChanged();
    rebuilding_ = false;
}

// Reads and clears the flag set by a properties-pane rebuild request, so the caller refreshes
// once.
bool CSolutionView::TakeRefreshNeeded() {
    bool was = refresh_needed_;
    refresh_needed_ = false;
    return was;
}

void CSolutionView::SetSolution(CQSolution* solution) {
    solution_ = solution;
    OnSolutionChanged();
}

// A new or changed solution empties the paste buffer before rebuilding, since its nodes may belong
// to the old one.
void CSolutionView::OnSolutionChanged() {
    paste_nodes_.clear();
    paste_mode_ = PASTE_EMPTY;
    RefreshTree();
}

void CSolutionView::ApplyColors(uint32_t text, uint32_t back) {
    QPalette pal = tree_->palette();
    pal.setColor(QPalette::Base, gColorFromRef(back));
    pal.setColor(QPalette::Text, gColorFromRef(text));
    // The expand arrows are drawn in the window-text colour: they follow the
    // tree's own text, not the look's, so that they show on the tree's base.
    pal.setColor(QPalette::WindowText, gColorFromRef(text));
    // Greyed items (missing files, unavailable projects): between text and base.
    QColor dim = gColorFromRef(text);
    dim.setAlphaF(0.6f);
    dim = gBlendOver(dim, gColorFromRef(back));
    pal.setColor(QPalette::Disabled, QPalette::Text, dim);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    tree_->setPalette(pal);
    tree_->viewport()->update();
}

// Writes the user's expand or collapse back into the node's collapsed flag so the next rebuild
// keeps it; ignored during a rebuild or without a solution.
void CSolutionView::OnItemExpandedChanged(QTreeWidgetItem* item, bool expanded) {
    if (rebuilding_ || !solution_) return;
    tree_->FitColumn();
    if (GetItemKind(item) == SOLUTION_NODE_ROOT)
        solution_->GetRoot().SetCollapsed(!expanded);
    else if (CQFilter* filter = GetItemFilter(item))
        filter->SetCollapsed(!expanded);
}

// A double click on a lone selected document opens it; anything else toggles the clicked item's
// expansion.
void CSolutionView::OnItemDoubleClicked(QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> items = CollectCommandItems();
    if (items.size() == 1 && GetItemKind(items[0]) == SOLUTION_NODE_DOC) {
        DoOpen();
        return;
    }
    if (item) item->setExpanded(!item->isExpanded());
}

// The data's rebuild request only marks the pane as needing a refresh; the QPointer keeps a
// request after the pane is gone from touching it.
CPropGridWndData* CSolutionView::MakePropertyData(QTreeWidgetItem* item) {
    auto* data = new CPropGridWndData(CPropGridWndData::KIND_SOLUTION_ITEM, solution_, GetItemDoc(item));
    QPointer<CSolutionView> view = this;
    data->SetRebuildRequest([view] {
        if (view) view->SetRefreshNeeded();
    });
    return data;
}

// Only a single selected root or document goes to the properties pane; any other selection,
// projects and filters included, clears it. Release drops this function's reference once the data
// is handed over.
void CSolutionView::OnSelectionChanged(const std::vector<QTreeWidgetItem*>& items) {
    if (rebuilding_) return;
    int kind = items.size() == 1 ? GetItemKind(items[0]) : -1;
    if (solution_ && solution_->IsOpen() && (kind == SOLUTION_NODE_ROOT || kind == SOLUTION_NODE_DOC)) {
        CPropGridWndData* data = MakePropertyData(items[0]);
        host_->ShowInPropertiesPane(data, false);
        data->Release();
    } else {
        host_->ShowInPropertiesPane(nullptr, false);
    }
}

void CSolutionView::ShowContextMenu(const QPoint& global_pos) {
    // The menu deletes itself on close; each action holds a QPointer and its command id, and
    // RunCommand checks the command again when it fires.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(QStringLiteral("解决方案管理器"));
    for (const SOLUTION_PANE_COMMAND* c = kCommands; c->id; ++c) {
        QAction* action = menu->addAction(QString::fromUtf16(c->menu_text));
        action->setEnabled(IsCommandEnabled(c->id));
        uint32_t id = c->id;
        QPointer<CSolutionView> view = this;
        connect(action, &QAction::triggered, this, [view, id] {
            if (view) view->RunCommand(id);
        });
        // A separator follows each of these entries, grouping the table's commands.
        if (id == ID_SLN_OPEN_FOLDER || id == ID_SLN_EXISTING_PROJECT || id == ID_SLN_PASTE || id == ID_SLN_RENAME)
            menu->addSeparator();
    }
    menu->popup(global_pos);
}

// ---------------------------------------------------------------------------
// Commands

std::vector<QTreeWidgetItem*> CSolutionView::CollectCommandItems() const {
    std::vector<QTreeWidgetItem*> items;
    QTreeWidgetItem* root = GetRootItem();
    if (!root) return items;
    if (root->isSelected()) {
        items.push_back(root);
        return items;
    }
    tree_->GetSelectedItems(items, false);
    return items;
}

// 0 for a zero code or a key no command has; the first match wins.
uint32_t CSolutionView::FindCommandByHotkey(uint32_t code) {
    if (!code) return 0;
    for (const SOLUTION_PANE_COMMAND* c = kCommands; c->id; ++c)
        if (c->hotkey == code) return c->id;
    return 0;
}

bool CSolutionView::HasKeyedCommand(uint32_t command) {
    for (const SOLUTION_PANE_COMMAND* c = kCommands; c->id; ++c)
        if (c->id == command) return c->hotkey != 0;
    return false;
}

void CSolutionView::AddKeysTo(CAcceleratorList& keys) {
    for (const SOLUTION_PANE_COMMAND* c = kCommands; c->id; ++c)
        if (c->hotkey) keys.Add(c->hotkey, c->id);
}

// Rules by command: open and open folder need one document; new and existing file one filter
// inside a project; new and existing project the root or a filter outside any project; cut and
// copy any selection; paste one target and a filled buffer; delete anything but the lone root;
// rename one non-root item; properties the root, a document or a project.
bool CSolutionView::IsCommandEnabled(uint32_t command) const {
    // Nothing changes the solution under work that is waited for.
    if (gIsBusyWaiting() || !solution_ || !solution_->IsOpen()) return false;
    std::vector<QTreeWidgetItem*> items = CollectCommandItems();
    if (items.empty()) return false;
    // one is null for a multiple selection, so kind is -1 and filter null, which leaves only cut,
    // copy and delete enabled.
    QTreeWidgetItem* one = items.size() == 1 ? items[0] : nullptr;
    int kind = GetItemKind(one);
    CQFilter* filter = GetItemFilter(one);
    bool is_project = filter && filter->GetType() == CQFilter::TYPE_PROJECT;
    switch (command) {
        case ID_SLN_OPEN:
        case ID_SLN_OPEN_FOLDER:
            return kind == SOLUTION_NODE_DOC;
        case ID_SLN_SET_ACTIVE_PROJECT:
            return is_project;
        case ID_SLN_NEW_FILE:
        case ID_SLN_EXISTING_FILE:
            return filter && filter->GetProject();
        case ID_SLN_NEW_PROJECT:
        case ID_SLN_EXISTING_PROJECT:
            return kind == SOLUTION_NODE_ROOT || (filter && !filter->GetProject());
        case ID_SLN_NEW_FILTER:
            return kind == SOLUTION_NODE_ROOT || filter;
        case ID_SLN_CUT:
        case ID_SLN_COPY:
            return true;
        case ID_SLN_PASTE:
            return one && paste_mode_ != PASTE_EMPTY && !paste_nodes_.empty();
        case ID_SLN_DELETE:
            return items.size() > 1 || kind != SOLUTION_NODE_ROOT;
        case ID_SLN_RENAME:
            return one && kind != SOLUTION_NODE_ROOT;
        case ID_SLN_PROPERTIES:
            return kind == SOLUTION_NODE_ROOT || kind == SOLUTION_NODE_DOC || is_project;
        default:
            return false;
    }
}

// Every command re-checks its enabled state, so keys and menus share the same rules and the Do
// functions may take CollectCommandItems()[0] unchecked.
bool CSolutionView::RunCommand(uint32_t command) {
    if (!IsCommandEnabled(command)) return false;
    switch (command) {
        case ID_SLN_OPEN: DoOpen(); break;
        case ID_SLN_SET_ACTIVE_PROJECT: DoSetActiveProject(); break;
        case ID_SLN_NEW_FILE: DoNewFile(); break;
        case ID_SLN_NEW_PROJECT: DoNewProject(); break;
        case ID_SLN_NEW_FILTER: DoNewFilter(); break;
        case ID_SLN_EXISTING_FILE: DoExistingFile(); break;
        case ID_SLN_EXISTING_PROJECT: DoExistingProject(); break;
        case ID_SLN_CUT: FillPasteBuffer(PASTE_CUT); break;
        case ID_SLN_COPY: FillPasteBuffer(PASTE_COPY); break;
        case ID_SLN_PASTE: PasteOnto(CollectCommandItems()[0]); break;
        case ID_SLN_DELETE: DoDelete(); break;
        case ID_SLN_RENAME: DoRename(); break;
        case ID_SLN_PROPERTIES: DoProperties(); break;
        case ID_SLN_OPEN_FOLDER: DoOpenFolder(); break;
        default: return false;
    }
    return true;
}

// Expands every ancestor so the item can be seen, makes it the only selection and scrolls to it;
// nothing happens if the node has no item.
void CSolutionView::SelectNode(CQFilter* filter, CQDocFile* doc) {
    QTreeWidgetItem* item = doc ? FindItemOfDoc(doc) : FindItemOfFilter(filter);
    if (!item) return;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree_->SelectOnlyItem(item);
    tree_->scrollToItem(item);
}

// Where a new or pasted node goes: the solution's root filter for the root item or none, a
// document's parent filter for a document, the filter itself otherwise.
CQFilter* CSolutionView::TargetFilterOf(QTreeWidgetItem* item) const {
    if (!solution_) return nullptr;
    if (!item || GetItemKind(item) == SOLUTION_NODE_ROOT) return &solution_->GetRoot();
    if (CQDocFile* doc = GetItemDoc(item)) return doc->GetParent();
    return GetItemFilter(item);
}

void CSolutionView::DoOpen() {
    std::vector<QTreeWidgetItem*> items = CollectCommandItems();
    if (items.size() == 1)
        if (CQDocFile* doc = GetItemDoc(items[0])) host_->OpenDocument(doc);
}

void CSolutionView::DoOpenFolder() {
    if (CQDocFile* doc = GetItemDoc(CollectCommandItems()[0])) host_->OpenContainingFolder(doc->GetPath());
}

void CSolutionView::DoSetActiveProject() {
    // The cast relies on IsCommandEnabled having required a project.
    auto* project = static_cast<CQProject*>(GetItemFilter(CollectCommandItems()[0]));
    if (!solution_->SetActiveProject(project)) return;
    solution_->SetModified(true);
    RefreshTree();
    host_->RefreshPropertiesPane();
}

void CSolutionView::DoNewFile() {
    CQFilter* filter = GetItemFilter(CollectCommandItems()[0]);
    if (CQDocFile* doc = host_->RunNewDocFileDialog(filter)) {
        // The tree is rebuilt before selecting, since the new node has no item yet.
        RefreshTree();
        SelectNode(nullptr, doc);
    }
}

void CSolutionView::DoNewProject() {
    CQFilter* target = TargetFilterOf(CollectCommandItems()[0]);
    if (CQProject* project = host_->RunNewProjectDialog(target)) {
        RefreshTree();
        SelectNode(project, nullptr);
    }
}

void CSolutionView::DoNewFilter() {
    CQFilter* target = TargetFilterOf(CollectCommandItems()[0]);
    if (!target) return;
    // The new filter gets a unique name from the prefix, its parent is expanded so it shows, and a
    // label edit starts on it at once.
    CQFilter* child = target->AddChildFilter(target->MakeUniqueChildName(kNewFilterPrefix));
    if (!child) return;
    target->SetCollapsed(false);
    solution_->SetModified(true);
    RefreshTree();
    SelectNode(child, nullptr);
    BeginLabelEdit(FindItemOfFilter(child));
}

void CSolutionView::DoExistingFile() {
    CQFilter* target = GetItemFilter(CollectCommandItems()[0]);
    if (!target) return;
    CQDHistorySetting* history = host_->GetHistorySetting();
    std::u16string start = history ? history->last_doc_file_open_dir.GetText() : u"";
    std::vector<std::u16string> paths;
    // The dialog may ask to start again in the project plug-in's data folder.
    bool picked = false;
    // At most two rounds: when the picker returns without a pick but asks for the data folder, it
    // opens once more in the project plug-in's folder; an empty folder ends it.
    for (int round = 0; round < 2 && !picked; ++round) {
        bool data_folder = false;
        picked = gGetPickerService()->PickDocumentsOrGroups(this, u"加入文档或文档组:", host_->GetDocumentFileFilter(),
                                                            start, paths, &data_folder);
        if (picked || !data_folder) break;
        start = host_->GetProjectPluginFolder(target->GetProject());
        if (start.empty()) break;
    }
    if (!picked || paths.empty()) return;
    // Remembers the folder of the last picked file.
    if (history) history->last_doc_file_open_dir.SetText(gFolderOfPath(paths.back()).c_str());
    CMemBuffer error;
    CQDocFile* last = nullptr;
    bool added = false;
    // Each path is added on its own: a failure adds a line to error and the rest still go in. The
    // last document found is selected afterwards, otherwise the target.
    for (const std::u16string& path : paths) {
        if (!target->AddExistingFile(path, error)) continue;
        added = true;
        if (CQDocFile* doc = target->FindDocFileByPath(gMakeAbsoluteSolutionPath(path.c_str()))) last = doc;
    }
    if (!error.IsTextEmpty()) gShowErrorText(error.GetText());
    if (!added) return;
    solution_->SetModified(true);
    RefreshTree();
    if (last)
        SelectNode(nullptr, last);
    else
        SelectNode(target, nullptr);
}

void CSolutionView::DoExistingProject() {
    CQFilter* target = TargetFilterOf(CollectCommandItems()[0]);
    if (!target) return;
    CQDHistorySetting* history = host_->GetHistorySetting();
    std::u16string start = history ? history->last_sln_prj_file_open_dir.GetText() : u"";
    std::vector<std::u16string> paths;
    if (!gGetPickerService()->PickOpenFiles(this, u"", u"项目 (*.qprj)|*.qprj||", start, false, paths) || paths.empty())
        return;
    // Uses gMakeAbsoluteSolutionPath's form when it gives one, else the path as picked.
    std::u16string path = gMakeAbsoluteSolutionPath(paths[0].c_str());
    if (path.empty()) path = paths[0];
    if (history) history->last_sln_prj_file_open_dir.SetText(gFolderOfPath(path).c_str());

    // Checks run in order: the extension (qprj in any letter case), no project already using this
    // file, a readable project name, then a name free among the solution's projects and the
    // target's children.
    if (!EqualIgnoringAsciiCase(ExtensionAfterLastDot(gFileNameOfPath(path)), u"qprj")) {
        gShowErrorMessage(176, path.c_str());
        return;
    }
    if (solution_->GetRoot().FindProjectByFile(path)) {
        gShowErrorMessage(137, path.c_str());
        return;
    }
    std::u16string name = CQProject::ReadProjectNameFromFile(path);
    if (name.empty()) {
        gShowErrorMessage(177, path.c_str());
        return;
    }
    bool taken = solution_->FindProjectByName(name) != nullptr;
    for (int64_t i = 0; i < target->GetChildCount() && !taken; ++i) taken = target->GetChild(i)->GetName() == name;
    if (taken) {
        gShowErrorMessage(178, path.c_str(), name.c_str());
        return;
    }
    // The project is built with target and read, then detached with SetParent(nullptr) so
    // AdoptChildFilter attaches it; on either failure it is destroyed and one error shown.
    auto* project = new CQProject(target, solution_);
    CMemBuffer error;
    if (!project->ReadProjectFile(path, u"", error)) {
        project->Destroy();
        gShowErrorMessage(132, path.c_str());
        return;
    }
    project->SetParent(nullptr);
    if (!target->AdoptChildFilter(project)) {
        project->Destroy();
        gShowErrorMessage(132, path.c_str());
        return;
    }
    solution_->SetModified(true);
    RefreshTree();
    SelectNode(project, nullptr);
}

// A project opens its own properties dialog through the host; the root and a document go to the
// properties pane with the second argument true, where a selection change passes false.
void CSolutionView::DoProperties() {
    QTreeWidgetItem* item = CollectCommandItems()[0];
    CQFilter* filter = GetItemFilter(item);
    if (filter && filter->GetType() == CQFilter::TYPE_PROJECT) {
        host_->ShowProjectProperties(static_cast<CQProject*>(filter));
        return;
    }
    CPropGridWndData* data = MakePropertyData(item);
    host_->ShowInPropertiesPane(data, true);
    data->Release();
}

// ---------------------------------------------------------------------------
// Delete

void CSolutionView::DoDelete() {
    // A project, a plain filter and a multiple selection each get their own question; a single
    // document is removed without asking.
    std::vector<QTreeWidgetItem*> all = CollectCommandItems();
    if (all.size() == 1) {
        CQFilter* filter = GetItemFilter(all[0]);
        if (filter && filter->GetType() == CQFilter::TYPE_PROJECT) {
            if (!gAskYesNo(64, filter->GetName().c_str())) return;
        } else if (filter) {
            if (!gAskYesNo(63, filter->GetName().c_str())) return;
        }
    } else if (!gAskYesNo(65)) {
        return;
    }
    // The topmost selected nodes (a node inside a deleted filter goes with it).
    std::vector<QTreeWidgetItem*> top;
    // true asks for the topmost selected items only, so a node inside a selected filter is not
    // handled twice.
    tree_->GetSelectedItems(top, true);
    std::vector<BufferedNode> nodes;
    for (QTreeWidgetItem* item : top)
        if (GetItemKind(item) != SOLUTION_NODE_ROOT) nodes.push_back({GetItemFilter(item), GetItemDoc(item)});

    bool removed = false;
    for (const BufferedNode& node : nodes) {
        if (CQDocFile* doc = node.doc) {
            // A document's open views must close first; if one stays open, that document is kept
            // and the loop goes on.
            if (host_->IsDocumentOpenInView(doc) && !host_->CloseDocumentViews(doc)) continue;
            if (!doc->GetParent() || !doc->GetParent()->DetachDocFile(doc)) continue;
            ForgetSubtree(nullptr, doc);
            doc->Destroy();
            removed = true;
        } else if (CQFilter* filter = node.filter) {
            if (!filter->GetParent()) continue;
            // No document window may stay with a project or file that goes;
            // Cancel stops the deletion here.
            if (!host_->CloseFilterViews(filter)) break;
            std::vector<CQProject*> projects;
            filter->CollectProjects(projects);
            // The filter itself comes first when it is a project, then the projects below it; each
            // leaves the build queue and the solution before the filter is detached.
            if (filter->GetType() == CQFilter::TYPE_PROJECT) projects.insert(projects.begin(), static_cast<CQProject*>(filter));
            for (CQProject* project : projects) {
                host_->RemoveProjectFromBuildQueue(project);
                solution_->RemoveProject(project);
            }
            if (!filter->GetParent()->DetachChildFilter(filter)) continue;
            // Nodes are dropped from the paste buffer before Destroy, so no buffered pointer
            // outlives them.
            ForgetSubtree(filter, nullptr);
            filter->Destroy();
            removed = true;
        }
    }
    if (!removed) return;
    solution_->SetModified(true);
    RefreshTree();
    host_->RefreshPropertiesPane();
}

// ---------------------------------------------------------------------------
// Paste buffer

void CSolutionView::FillPasteBuffer(PasteMode mode) {
    // Keeps the topmost selected filters and documents, skipping the root; an empty result leaves
    // PASTE_EMPTY, which disables Paste.
    paste_nodes_.clear();
    paste_mode_ = PASTE_EMPTY;
    std::vector<QTreeWidgetItem*> top;
    tree_->GetSelectedItems(top, true);
    for (QTreeWidgetItem* item : top) {
        int kind = GetItemKind(item);
        if (kind == SOLUTION_NODE_FILTER || kind == SOLUTION_NODE_DOC)
            paste_nodes_.push_back({GetItemFilter(item), GetItemDoc(item)});
    }
    if (!paste_nodes_.empty()) paste_mode_ = mode;
}

// Searches the whole open solution on every call, matching by pointer.
bool CSolutionView::IsNodeInTree(const CQFilter* filter, const CQDocFile* doc) const {
    if (!solution_ || !solution_->IsOpen()) return false;
    if (doc) {
        std::vector<CQDocFile*> docs;
        solution_->GetRoot().CollectDocFiles(docs);
        return std::find(docs.begin(), docs.end(), doc) != docs.end();
    }
    std::vector<CQFilter*> filters;
    solution_->GetRoot().CollectFilters(filters);
    return std::find(filters.begin(), filters.end(), filter) != filters.end();
}

// Drops buffered nodes no longer in the open solution; an emptied buffer resets the mode.
void CSolutionView::PruneBuffer() {
    auto gone = [this](const BufferedNode& n) { return !IsNodeInTree(n.filter, n.doc); };
    paste_nodes_.erase(std::remove_if(paste_nodes_.begin(), paste_nodes_.end(), gone), paste_nodes_.end());
    if (paste_nodes_.empty()) paste_mode_ = PASTE_EMPTY;
}

// Works before the nodes are destroyed: it gathers the node and everything below it by pointer and
// drops those found in the buffer.
void CSolutionView::ForgetSubtree(CQFilter* filter, CQDocFile* doc) {
    std::set<const void*> going;
    if (doc) going.insert(doc);
    if (filter) {
        going.insert(filter);
        std::vector<CQFilter*> filters;
        filter->CollectFilters(filters);
        going.insert(filters.begin(), filters.end());
        std::vector<CQDocFile*> docs;
        filter->CollectDocFiles(docs);
        going.insert(docs.begin(), docs.end());
    }
    auto is_going = [&](const BufferedNode& n) {
        return going.count(n.doc ? static_cast<const void*>(n.doc) : static_cast<const void*>(n.filter)) != 0;
    };
    paste_nodes_.erase(std::remove_if(paste_nodes_.begin(), paste_nodes_.end(), is_going), paste_nodes_.end());
    if (paste_nodes_.empty()) paste_mode_ = PASTE_EMPTY;
}

// Each buffered node is checked on its own and every refusal adds a line to one error text; the
// first node that arrives is selected afterwards. A document is refused in its own filter, moved
// on cut if CheckDocMove allows, and on copy added again for the same path with its settings
// copied.
void CSolutionView::PasteOnto(QTreeWidgetItem* target_item) {
    if (!MayRunNow(ID_SLN_PASTE)) return;
    PruneBuffer();
    if (paste_nodes_.empty() || !solution_ || !solution_->IsOpen()) return;
    CQFilter* target = TargetFilterOf(target_item);
    if (!target) return;
    bool cut = paste_mode_ == PASTE_CUT;
    CMemBuffer error;
    BufferedNode first{nullptr, nullptr};
    bool arrived = false;
    auto arrive = [&](CQFilter* f, CQDocFile* d) {
        if (!arrived) first = {f, d};
        arrived = true;
    };
    for (const BufferedNode& node : paste_nodes_) {
        if (CQDocFile* doc = node.doc) {
            std::u16string name = gFileNameOfPath(doc->GetPath());
            if (doc->GetParent() == target) {
                gAppendErrorLine(error, gFormatIdeMessage(185, name.c_str()));
            } else if (cut) {
                if (CheckDocMove(target, doc, error) && target->AdoptDocFile(doc)) arrive(nullptr, doc);
            } else if (target->CheckDocFileName(doc->GetPath(), error)) {
                if (CQDocFile* copy = target->AddDocFile(doc->GetPath())) {
                    copy->GetSettings().CopyFrom(doc->GetSettings());
                    arrive(nullptr, copy);
                }
            }
            continue;
        }
        // Filter checks in order: already in the target, target inside the filter, a sibling of
        // the same name, then filters holding projects, which are only moved and never into a
        // project; other filters move on cut or are cloned on copy.
        CQFilter* filter = node.filter;
        const char16_t* name = filter->GetName().c_str();
        bool taken = false;
        for (int64_t i = 0; i < target->GetChildCount() && !taken; ++i)
            taken = target->GetChild(i) != filter && target->GetChild(i)->GetName() == filter->GetName();
        if (filter->GetParent() == target) {
            gAppendErrorLine(error, gFormatIdeMessage(185, name));
        } else if (IsSameOrBelow(target, filter)) {
            gAppendErrorLine(error, gFormatIdeMessage(182, name));
        } else if (taken) {
            gAppendErrorLine(error, gFormatIdeMessage(184, name));
        } else if (filter->GetType() == CQFilter::TYPE_PROJECT || ContainsProject(filter)) {
            if (!cut)
                gAppendErrorLine(error, gFormatIdeMessage(181, name));
            else if (target->GetProject())
                gAppendErrorLine(error, gFormatIdeMessage(183, name));
            else if (target->AdoptChildFilter(filter))
                arrive(filter, nullptr);
        } else if (cut) {
            if (target->AdoptChildFilter(filter)) arrive(filter, nullptr);
        } else {
            // The clone is detached and adopted like a read project; if adoption fails it is
            // destroyed and the failure reported.
            CQFilter* copy = filter->Clone(target);
            if (copy) {
                copy->SetParent(nullptr);
                if (!target->AdoptChildFilter(copy)) {
                    copy->Destroy();
                    copy = nullptr;
                }
            }
            if (copy)
                arrive(copy, nullptr);
            else
                gAppendErrorLine(error, gFormatIdeMessage(180, name));
        }
    }
    // A cut buffer is used once and emptied even when some nodes failed; a copy buffer stays for
    // further pastes.
    if (cut) {
        paste_nodes_.clear();
        paste_mode_ = PASTE_EMPTY;
    }
    if (!error.IsTextEmpty()) gShowErrorText(error.GetText());
    if (!arrived) return;
    solution_->SetModified(true);
    // The target is expanded so the pasted nodes show.
    target->SetCollapsed(false);
    RefreshTree();
    SelectNode(first.filter, first.doc);
}

// ---------------------------------------------------------------------------
// Rename

bool CSolutionView::MayRunNow(uint32_t command) {
    // While a wait is on, the command is refused with a status-bar message instead of running.
    if (gIsCommandAllowedNow(command)) return true;
    host_->ShowStatusText(gGetIdeMessage(kMsgRefusedWhileBusy));
    return false;
}

bool CSolutionView::BeginLabelEdit(QTreeWidgetItem* item) {
    if (!item || !solution_ || !solution_->IsOpen() || !MayRunNow(ID_SLN_RENAME)) return false;
    // Items are made editable just before the edit starts.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    tree_->editItem(item, 0);
    return true;
}

void CSolutionView::DoRename() { BeginLabelEdit(CollectCommandItems()[0]); }

// Called from the delegate after the editor closes. An unchanged name returns true without
// touching anything; false keeps the old label; a successful rename marks the solution modified
// and rebuilds the tree.
bool CSolutionView::RenameItem(QTreeWidgetItem* item, const std::u16string& new_name) {
    if (!item || !solution_ || !solution_->IsOpen()) return false;
    // A name typed into an edit that began before a wait is refused as the
    // command would be; the label keeps the old name.
    if (!MayRunNow(ID_SLN_RENAME)) return false;
    int kind = GetItemKind(item);
    bool changed = false;
    if (kind == SOLUTION_NODE_ROOT) {
        if (new_name == solution_->GetName()) return true;
        if (!gIsValidName(new_name.c_str())) {
            gShowErrorText(gInvalidNameMessage(new_name).c_str());
            return false;
        }
        solution_->SetName(new_name);
        host_->UpdateFrameTitle();
        changed = true;
    } else if (CQFilter* filter = GetItemFilter(item)) {
        if (new_name == filter->GetName()) return true;
        if (!RenameFilter(filter, new_name)) return false;
        changed = true;
    } else if (CQDocFile* doc = GetItemDoc(item)) {
        if (new_name == gFileNameOfPath(doc->GetPath())) return true;
        if (!RenameDocument(doc, new_name)) return false;
        changed = true;
    }
    if (!changed) return false;
    solution_->SetModified(true);
    RefreshTree();
    host_->RefreshPropertiesPane();  // its caption names the item
    return true;
}

// A filter's name must be valid and unique among its siblings; a project's must also be unique in
// the solution, which renames the project before the filter's name changes.
bool CSolutionView::RenameFilter(CQFilter* filter, const std::u16string& new_name) {
    if (!gIsValidName(new_name.c_str())) {
        gShowErrorText(gInvalidNameMessage(new_name).c_str());
        return false;
    }
    if (CQFilter* parent = filter->GetParent()) {
        for (int64_t i = 0; i < parent->GetChildCount(); ++i) {
            CQFilter* sibling = parent->GetChild(i);
            if (sibling != filter && sibling->GetName() == new_name) {
                gShowErrorMessage(170, new_name.c_str());
                return false;
            }
        }
    }
    if (filter->GetType() == CQFilter::TYPE_PROJECT) {
        CQProject* other = solution_->FindProjectByName(new_name);
        if (other && other != filter) {
            gShowErrorMessage(171, new_name.c_str());
            return false;
        }
        solution_->RenameProject(static_cast<CQProject*>(filter), new_name);
        filter->SetName(new_name);
    } else {
        filter->SetName(new_name);
    }
    return true;
}

// The extension must stay the same (in any letter case) and the name may not hold a separator; the
// file is renamed on disk first, then the document, then the project file is written.
bool CSolutionView::RenameDocument(CQDocFile* doc, const std::u16string& new_name) {
    const std::u16string old_path = doc->GetPath();
    std::u16string old_name = gFileNameOfPath(old_path);
    if (!EqualIgnoringAsciiCase(ExtensionAfterLastDot(old_name), ExtensionAfterLastDot(new_name))) {
        gShowErrorMessage(172);
        return false;
    }
    // '/' is the separator here as much as '\'.
    if (new_name.find(u'\\') != std::u16string::npos || new_name.find(u'/') != std::u16string::npos) {
        gShowErrorMessage(175);
        return false;
    }
    // The new path keeps the old folder, with gFolderOfPath's result joined to the name as is.
    std::u16string new_path = gFolderOfPath(old_path) + new_name;
    CMemBuffer error;
    CQFilter* parent = doc->GetParent();
    if (parent && !parent->ValidateDocFileName(new_path, error)) {
        gShowErrorText(error.GetText());
        return false;
    }
    if (doc->IsReadOnlyLink()) {
        gShowErrorMessage(174, old_path.c_str(), new_path.c_str());
        return false;
    }
    // errno is cleared so a failure that sets none is shown without a system reason.
    errno = 0;
    if (!RenameFileNoReplace(old_path, new_path)) {
        // Why: the name exists, the folder is read-only...
        const int reason = errno;
        std::u16string text = gFormatIdeMessage(174, old_path.c_str(), new_path.c_str());
        if (reason) text += u": " + gSystemErrorText(reason);
        gShowErrorText(text.c_str());
        return false;
    }
    doc->SetFileName(new_path);
    // The project file follows the disk at once, so that closing without
    // saving never leaves it naming a file that is gone; when it cannot be
    // written, the file gets its old name back.
    CQProject* project = parent ? parent->GetProject() : nullptr;
    if (project && !project->WriteProjectFile(error)) {
        // The file goes back under its old name and the document back to its old path.
        RenameFileNoReplace(new_path, old_path);
        doc->SetFileName(old_path);
        if (solution_->TakeWriteCancelled()) return false;  // the user's answer: nothing to report
        gAppendErrorLine(error, gFormatIdeMessage(133, project->GetProjectFile().c_str()));
        gShowErrorText(error.GetText());
        return false;
    }
    // The host is told only once both the disk and the project file carry the new name.
    host_->OnDocumentRenamed(old_path, new_path);
    return true;
}
