/*
 * A dialog that makes a new document from one of the document types the plug-ins' document
 * managers offer. FillTree turns each type's '/'-separated category into a tree path and stores
 * (manager, type) pairs in nodes_, indexed by each tree item's kRoleTemplateNode data. FillList
 * lists every pair under the selected tree item, packing both indices into each list item's value,
 * which TypeOf unpacks. On OK, CreateDocument checks the name and location, has the manager create
 * and save the document, adds it to the target filter or chosen project, writes the project file
 * and opens the document. start_location_ remembers the location this dialog set, so a project
 * change replaces only a location the user has not edited.
 */
#include "ide/ui/newdocdialog.h"

#include <cerrno>
#include <cstdio>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/pluginhost.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/tessorapp.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/imagelistbox.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/qtext.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tessordoc.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {

// Answers the text after the last '/', or the whole string when it has none; "Code/Script" gives
// "Script", "Code/" gives an empty string.
std::u16string AfterLastSlashOf(const std::u16string& path) {
    size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The role under which each tree item keeps its index into nodes_; the root keeps 0.
constexpr int kRoleTemplateNode = Qt::UserRole + 1;

// A manager's type table ends at the first entry whose category is null or empty.
bool IsEnd(const DOC_TYPE& type) { return !type.category || !type.category[0]; }

}  // namespace

CNewDocFileDialog::CNewDocFileDialog(CMainFrame* frame, CQFilter* target, QWidget* parent)
    : CMBaseDialog(0, parent), frame_(frame), target_(target) {
    setWindowTitle(gToQString(u"新建文档:"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    list_ = new CImageListBox(this);
    list_->setObjectName(QStringLiteral("templateList"));
    top->addWidget(tree_, 1);
    top->addWidget(list_, 2);
    layout->addLayout(top, 1);
    description_ = new QPlainTextEdit(this);
    description_->setReadOnly(true);
    description_->setMaximumHeight(90);
    layout->addWidget(description_);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    location_ = new QLineEdit(this);
    auto* location_row = new QHBoxLayout;
    location_row->addWidget(location_, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    location_row->addWidget(browse);
    project_choice_ = new QComboBox(this);
    form->addRow(gToQString(u"文档名称(注意不包括后缀): "), name_);
    form->addRow(gToQString(u"所处位置:"), location_row);
    form->addRow(gToQString(u"所处项目:"), project_choice_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(gToQString(u"确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(gToQString(u"取消(&C)"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The dialog closes only when CreateDocument succeeded; on a refusal it stays open with the
    // focus back on the name.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (CreateDocument()) accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QObject::connect(browse, &QPushButton::clicked, this, [this] {
        // The folder dialog starts at the current location text; an empty pick leaves the location
        // unchanged.
        CViewDirDialog dialog(u"", gFromQString(location_->text()));
        if (dialog.DoModal(this) && !dialog.GetPath().empty()) location_->setText(gToQString(dialog.GetPath()));
    });
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { FillList(); });
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (CreateDocument()) accept();
    });
    // A project change re-checks which templates that project accepts and moves an unedited
    // location to the project's folder.
    QObject::connect(project_choice_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        UpdateEnabledStates();
        UpdateStartLocation();
    });

    FillTree();
    CQSolution& solution = frame_->Solution();
    if (solution.IsOpen()) {
        // A given target fixes the project to the target's own, shown as the only entry and
        // disabled; a target without a project is dropped, leaving the choice empty and the
        // document in no project.
        if (target_) {
            CQProject* project = target_->GetProject();
            if (project) {
                project_choice_->addItem(gToQString(gFormatWideText(u"所指定项目\"%s\"", project->GetName().c_str())),
                                         QVariant::fromValue(static_cast<void*>(project)));
                project_choice_->setEnabled(false);
            } else {
                target_ = nullptr;
            }
        } else {
            std::vector<CQProject*> projects;
            solution.CollectProjects(projects);
            // The first addItem makes entry 0 current, and the active project replaces it when it
            // is among the solution's projects.
            CQProject* preferred = frame_->Opener().GetActiveProject();
            for (CQProject* project : projects)
                project_choice_->addItem(gToQString(project->GetName()), QVariant::fromValue(static_cast<void*>(project)));
            for (size_t i = 0; i < projects.size(); ++i)
                if (projects[i] == preferred) project_choice_->setCurrentIndex(int(i));
        }
    } else {
        // Without an open solution no project is offered: the document is only saved and opened.
        target_ = nullptr;
    }
    // Called here as well because the index-change signal fires only when entries were added; it
    // runs after the choice is filled so that a project folder counts.
    UpdateStartLocation();
    FillList();
    name_->setFocus(Qt::OtherFocusReason);
    resize(640, 520);
}

void CNewDocFileDialog::FillTree() {
    tree_->clear();
    // Slot 0 belongs to the root, and each new category item appends an empty slot and stores that
    // slot's index.
    nodes_.assign(1, {});
    auto* root = new QTreeWidgetItem(tree_, QStringList(gToQString(u"已安装文档模板")));
    root->setData(0, kRoleTemplateNode, 0);
    const std::vector<IComQDocManager*>& managers = frame_->Core().GetPluginHost().GetDocManagers();
    for (size_t i = 0; i < managers.size(); ++i) {
        const DOC_TYPE* types = managers[i]->GetDocumentTypes();
        for (int j = 0; types && !IsEnd(types[j]); ++j) {
            QTreeWidgetItem* item = root;
            // Each non-empty part of the category is one level below the root; "Code/Script" finds
            // or makes "Code", then "Script", and the pair goes into Script's slot. A category
            // made only of slashes leaves the pair on the root.
            std::u16string path = types[j].category;
            size_t begin = 0;
            while (begin < path.size()) {
                size_t end = path.find(u'/', begin);
                if (end == std::u16string::npos) end = path.size();
                QString part = gToQString(path.substr(begin, end - begin));
                begin = end + 1;
                if (part.isEmpty()) continue;
                QTreeWidgetItem* child = nullptr;
                // Children are matched by text, so types of several managers with the same
                // category share one node.
                for (int k = 0; k < item->childCount() && !child; ++k)
                    if (item->child(k)->text(0) == part) child = item->child(k);
                if (!child) {
                    child = new QTreeWidgetItem(item, QStringList(part));
                    child->setData(0, kRoleTemplateNode, int(nodes_.size()));
                    nodes_.emplace_back();
                }
                item = child;
            }
            nodes_[size_t(item->data(0, kRoleTemplateNode).toInt())].push_back({int(i), j});
        }
    }
    tree_->expandAll();
    tree_->setCurrentItem(root);
}

// The list value holds the type index from bit 16 up and the manager index in the low 16 bits;
// manager 2, type 5 is (5 << 16) | 2 = 327682. Null for a row outside the list or a manager index
// outside the managers.
const DOC_TYPE* CNewDocFileDialog::TypeOf(int row, int* manager) const {
    if (row < 0 || row >= list_->count()) return nullptr;
    int64_t value = list_->GetItemValue(row);
    int m = int(value & 0xFFFF), t = int(value >> 16);
    const std::vector<IComQDocManager*>& managers = frame_->Core().GetPluginHost().GetDocManagers();
    if (m < 0 || size_t(m) >= managers.size()) return nullptr;
    if (manager) *manager = m;
    return &managers[size_t(m)]->GetDocumentTypes()[t];
}

// Collects the selected node and all nodes below it depth first; children are pushed in reverse so
// the first child is taken first and the list keeps the tree's order.
void CNewDocFileDialog::FillList() {
    list_->clear();
    QTreeWidgetItem* selected = tree_->currentItem();
    if (!selected && tree_->topLevelItemCount() > 0) selected = tree_->topLevelItem(0);
    std::vector<TEMPLATE> templates;
    std::vector<QTreeWidgetItem*> stack;
    if (selected) stack.push_back(selected);
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        int node = item->data(0, kRoleTemplateNode).toInt();
        if (node >= 0 && size_t(node) < nodes_.size())
            templates.insert(templates.end(), nodes_[size_t(node)].begin(), nodes_[size_t(node)].end());
        for (int i = item->childCount(); i-- > 0;) stack.push_back(item->child(i));
    }
    CPluginHost& host = frame_->Core().GetPluginHost();
    const std::vector<IComQDocManager*>& managers = host.GetDocManagers();
    std::vector<QPixmap> images;
    QPixmap strip;
    std::vector<int> image_of;
    // Only icon ids of 2 or more are looked up in the plug-in's resources; a loaded icon is scaled
    // to kImageSize square and takes the next strip index, any other template gets image -1.
    for (const TEMPLATE& t : templates) {
        const DOC_TYPE& type = managers[size_t(t.manager)]->GetDocumentTypes()[t.type];
        int image = -1;
        const CComFileLoader* module = host.FindPluginRecord(managers[size_t(t.manager)]->GetPluginObject());
        if (module && type.icon_id >= 2) {
            QPixmap icon(QString::fromStdString(gPluginResourcePath(*module, type.icon_id)));
            if (!icon.isNull()) {
                image = int(images.size());
                images.push_back(icon.scaled(kImageSize, kImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
        }
        image_of.push_back(image);
    }
    // The icons sit side by side in one strip, icon n at x = n * kImageSize; with no icons an
    // empty pixmap is set.
    if (!images.empty()) {
        strip = QPixmap(kImageSize * int(images.size()), kImageSize);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        for (size_t i = 0; i < images.size(); ++i) painter.drawPixmap(int(i) * kImageSize, 0, images[i]);
    }
    list_->SetImageList(strip, kImageSize);
    for (size_t i = 0; i < templates.size(); ++i) {
        const DOC_TYPE& type = managers[size_t(templates[i].manager)]->GetDocumentTypes()[templates[i].type];
        // The item's text is the last category part; a category ending in '/' gives no text and
        // the template is not listed, while image_of stays indexed by template.
        std::u16string name = AfterLastSlashOf(type.category);
        if (name.empty()) continue;
        list_->AddItem(name, image_of[i], (int64_t(templates[i].type) << 16) | (templates[i].manager & 0xFFFF));
    }
    // Enabled states are set before row 0 is made current, so that row may be a disabled one.
    UpdateEnabledStates();
    if (list_->count() > 0) list_->setCurrentRow(0);
    ShowDescription();
}

CQProject* CNewDocFileDialog::ChosenProject() const {
    if (project_choice_->currentIndex() < 0) return nullptr;
    return static_cast<CQProject*>(project_choice_->currentData().value<void*>());
}

// The remembered folder of the last new document wins when it equals the project folder or lies
// below it; otherwise the project folder without its trailing '/', and without a project folder
// the remembered one. With folder "/w/p/" and remembered "/w/p", "/w/p" is answered.
std::u16string CNewDocFileDialog::StartLocation() const {
    std::u16string remembered = frame_->Core().GetHistorySetting().last_new_doc_file_dir.GetText();
    CQProject* project = ChosenProject();
    std::u16string folder = project ? project->GetProjectFolder() : std::u16string();
    if (folder.empty()) return remembered;
    if (!remembered.empty() && (remembered + u"/" == folder || gIsPathBelowFolder(remembered, folder)))
        return remembered;
    if (folder.size() > 1) folder.pop_back();  // the trailing '/'
    return folder;
}

void CNewDocFileDialog::UpdateStartLocation() {
    // A location that no longer equals the one last set here was typed or browsed, and is kept.
    if (location_->text() != start_location_) return;  // the user's own
    start_location_ = gToQString(StartLocation());
    location_->setText(start_location_);
}

void CNewDocFileDialog::UpdateEnabledStates() {
    CQProject* project = ChosenProject();
    const PROJECT_TYPE* type = project ? project->GetProjectType() : nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        const DOC_TYPE* doc_type = TypeOf(row, nullptr);
        // Without a project every template is enabled. With one, only a template with an extension
        // whose sample name "x.<extension>" the project type's doc_extension pattern accepts;
        // templates without extension and projects without type stay disabled.
        bool enabled = !project;
        if (project && doc_type && doc_type->extension && doc_type->extension[0])
            enabled = type && gExtensionPatternAccepts(type->doc_extension, std::u16string(u"x.") + doc_type->extension);
        list_->SetItemEnabled(row, enabled, true);
    }
}

void CNewDocFileDialog::ShowDescription() {
    int manager = 0;
    const DOC_TYPE* type = TypeOf(list_->currentRow(), &manager);
    if (!type) {
        description_->clear();
        return;
    }
    CPluginHost& host = frame_->Core().GetPluginHost();
    const CComFileLoader* module = host.FindPluginRecord(host.GetDocManagers()[size_t(manager)]->GetPluginObject());
    const LIB_INFO* info = module ? module->GetLibInfo() : nullptr;
    // The text falls back from the description to the display name, then to empty.
    std::u16string text = type->description && type->description[0] ? type->description
                                                                      : (type->display_name ? type->display_name : u"");
    text += u"\n\n";
    if (type->extension && type->extension[0]) text += gFormatWideText(u"文档文件名后缀: \"%s\"\n", type->extension);
    text += gFormatWideText(u"文档类型标志符: %s\n", type->id ? type->id : u"");
    text += gFormatWideText(u"文档版本: %s\n", type->version ? type->version : u"");
    text += gFormatWideText(u"文档支持所处插件: %s\n", info && info->display_name ? info->display_name : u"");
    description_->setPlainText(gToQString(text));
}

bool CNewDocFileDialog::SelectTemplate(const char16_t* extension) {
    for (int row = 0; row < list_->count(); ++row) {
        const DOC_TYPE* type = TypeOf(row, nullptr);
        // The first row whose extension matches, ignoring case, becomes current; false when none
        // does.
        if (type && type->extension && gTextICmp(type->extension, extension) == 0) {
            list_->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// Shows the IDE message with its text, puts the focus on the name and answers false, so that
// checks can return it directly.
bool CNewDocFileDialog::Refuse(int message, const char16_t* text) {
    gShowErrorMessage(message, text);
    name_->setFocus(Qt::OtherFocusReason);
    return false;
}

bool CNewDocFileDialog::CreateDocument() {
    CTessorApp& core = frame_->Core();
    std::u16string name = gFromQString(name_->text());
    if (name.empty()) return Refuse(157);
    if (!gIsValidName(name.c_str())) {
        gShowErrorText(gInvalidNameMessage(name).c_str());
        name_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    int manager_index = 0;
    int row = list_->currentRow();
    const DOC_TYPE* type = TypeOf(row, &manager_index);
    // A disabled row, a template the chosen project does not accept, is refused like having no
    // template.
    if (!type || !list_->IsItemEnabled(row)) return Refuse(158);
    std::u16string file_name = name + u"." + (type->extension ? type->extension : u"");
    std::u16string location = gFromQString(location_->text());
    if (location.empty()) return Refuse(159);
    // A relative location is taken against the solution; trailing slashes go except for a lone
    // "/", and the result must start with '/'. "/home/a//" gives "/home/a"; "/" gives paths like
    // "/name.ext".
    std::u16string folder = gMakeAbsoluteSolutionPath(location.c_str());
    while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
    if (folder.empty() || folder[0] != u'/') return Refuse(160, location.c_str());
    // The folder is remembered even when a later check or step fails.
    core.GetHistorySetting().last_new_doc_file_dir.SetText(folder.c_str());
    std::u16string path = (folder == u"/" ? folder : folder + u"/") + file_name;
    // Nothing is written over a document that is open.
    if (frame_->Opener().FindOpenDocument(path)) return Refuse(164, path.c_str());

    CQProject* project = ChosenProject();
    // A given target wins over the project chosen; with neither, no name check and no project
    // entry follow.
    CQFilter* target = target_ ? target_ : project;
    if (target) {
        CMemBuffer error;
        if (!target->ValidateDocFileName(path, error)) {
            gShowErrorText(error.GetText());
            name_->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A missing folder is made with all its parents, only after the user agreed.
    if (!QFileInfo(gToQString(folder)).isDir()) {
        if (!gAskYesNo(38, folder.c_str())) return false;
        if (!gCreateDirectoryPath(folder.c_str())) return Refuse(145, folder.c_str());
    }
    if (!gConfirmOverwrite(path.c_str())) return false;

    IComQDocManager* manager = core.GetPluginHost().GetDocManagers()[size_t(manager_index)];
    CComObject* created = nullptr;
    // The manager must answer 0 and give an object of the document class; any other object it gave
    // is released.
    if (manager->CreateDocument(type->extension, &created) != 0 || !created ||
        !created->IsKindOf(CComQDocument::ClassName())) {
        if (created) created->Release();
        return Refuse(163, path.c_str());
    }
    auto* document = static_cast<CComQDocument*>(created);
    // Taken before the save so that a failed project write removes only a file this dialog made.
    const bool existed = QFileInfo::exists(gToQString(path));
    // Cleared so that a reason left by an earlier call is not reported for this save.
    errno = 0;
    bool saved = document->SaveDocument(path.c_str());
    const int reason = saved ? 0 : errno;  // the plug-in's save leaves the system's reason there
    document->Release();
    if (!saved) {
        std::u16string text = gFormatIdeMessage(152, path.c_str());
        if (reason) text += u": " + gSystemErrorText(reason);
        gShowErrorText(text.c_str());
        name_->setFocus(Qt::OtherFocusReason);
        return false;
    }

    // The solution is marked modified before the project file is written, also when that write
    // then fails.
    if (target) {
        CMemBuffer error;
        created_ = target->AddDocFileByName(path, error);
        if (!created_) return Refuse(153, path.c_str());
        frame_->Solution().SetModified(true);
        // The project file lists the new file at once, so that no answer at
        // closing leaves a file the IDE made outside its project. When the
        // project file cannot be written, the file is not added (and a file
        // made here goes again).
        CQProject* project = target->GetProject();
        if (project && !project->WriteProjectFile(error)) {
            const bool cancelled = frame_->Solution().TakeWriteCancelled();
            if (created_->GetParent()) created_->GetParent()->DetachDocFile(created_);
            created_->Destroy();
            created_ = nullptr;
            // A file that existed before the save stays, now holding the new document's content.
            if (!existed) std::remove(gNativePath(path).c_str());
            frame_->GetSolutionPane()->RefreshTree();
            // A write the user cancelled ends without a message; otherwise the error lists the
            // project file and the document not added.
            if (cancelled) return false;
            gAppendErrorLine(error, gFormatIdeMessage(133, project->GetProjectFile().c_str()));
            gAppendErrorLine(error, gFormatIdeMessage(153, path.c_str()));
            gShowErrorText(error.GetText());
            return false;
        }
        // The tree shows the new file at once; the project file written may
        // be a merge with another program's version (after 否), whose
        // renames open windows follow.
        frame_->GetSolutionPane()->RefreshTree();
        frame_->Opener().FollowRenamedFiles();
    }
    // The document opens in its target's project, or in none when there was no target.
    frame_->Opener().OpenDocumentWithPlugin(target ? target->GetProject() : nullptr, path.c_str(), false, nullptr,
                                            true, false);
    return true;
}
