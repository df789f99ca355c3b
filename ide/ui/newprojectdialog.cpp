/*
 * Builds the new project dialog and its creation steps. FillTree turns each plug-in project type's
 * template path, and each of its wizards' titles, into a tree of folders; every tree item stores
 * its index into nodes_, the per-node list of templates. FillList shows the templates of the
 * selected node and all its descendants, each list entry packing its type and wizard indices into
 * one value that ShowDescription and CreateProject unpack again. On OK, CreateProject checks the
 * name, template, location and solution choice in that order, may replace the open solution with a
 * new one, then creates the project, adds the type's initial files and runs the chosen wizard
 * through a CProjectWizardCallBack.
 */
#include "ide/ui/newprojectdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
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
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/tessorapp.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/imagelistbox.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/solutionview.h"
#include "platform/fileio.h"
#include "platform/wformat.h"

namespace {

// Item data role under which each tree item keeps its index into nodes_.
constexpr int kRoleNode = Qt::UserRole + 1;

// Text after the last '/', or the whole string when there is none; "Lang/Console" gives "Console",
// and "Lang/" gives "".
std::u16string AfterLastSlash(const std::u16string& path) {
    size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::u16string& path) { return QFileInfo::exists(gToQString(path)); }
// False both for a missing path and for a path that names a file.
bool IsFolder(const std::u16string& path) { return QFileInfo(gToQString(path)).isDir(); }

// A location as an absolute native path without a trailing '/' (a relative
// one is taken against the current directory); "" when it cannot be.
std::u16string AbsoluteLocation(const std::u16string& location) {
    // Trailing slashes are stripped but a lone "/" is kept, so "/home/w//" becomes "/home/w"; a
    // result not starting with '/' is rejected as "".
    std::u16string full = gMakeAbsoluteSolutionPath(location.c_str());
    while (full.size() > 1 && full.back() == u'/') full.pop_back();
    return !full.empty() && full[0] == u'/' ? full : std::u16string();
}

}  // namespace

// A null list counts as an empty, complete list.
bool gReadInitialFileList(const char16_t* list, std::vector<std::u16string>& names) {
    names.clear();
    if (!list) return true;
    const char16_t* entry = list;
    // Each pass reads one name; running out of passes before the empty name falls through to the
    // false return.
    for (size_t count = 0; count < kMaxInitialFiles; ++count) {
        size_t length = 0;
        while (length < kMaxInitialFileName && entry[length]) ++length;
        // A run of kMaxInitialFileName units without a zero fails: with the bound 260, a 259-unit
        // name is read but a 260-unit run is not.
        if (length == kMaxInitialFileName) return false;  // no end within a name's bound
        // The empty name closes the list, which is the only true result for a non-null list.
        if (length == 0) return true;
        names.emplace_back(entry, length);
        // Steps over the name and the zero that ends it.
        entry += length + 1;
    }
    return false;
}

// --- the wizard callback ---

CProjectWizardCallBack::CProjectWizardCallBack(CQProject* project) : project_(project) {
    // Binding the temporary to a const reference keeps it alive for the constructor body.
    const std::u16string& file = project ? project->GetProjectFile() : std::u16string();
    size_t slash = file.rfind(u'/');
    // folder_ keeps its trailing slash ("/w/P/P.qprj" gives "/w/P/"); a file name without any
    // slash leaves it empty.
    if (slash != std::u16string::npos) folder_ = file.substr(0, slash + 1);
}

const PROJECT_TYPE* CProjectWizardCallBack::GetProjectType() { return project_ ? project_->GetProjectType() : nullptr; }

CTextPropertyTable* CProjectWizardCallBack::GetProjectSettings() { return project_ ? &project_->GetSettings() : nullptr; }

bool CProjectWizardCallBack::AddFileToProject(const char16_t* filter_path, const char16_t* file_name) {
    if (!project_) return false;
    std::u16string path = filter_path ? filter_path : u"";
    std::u16string name = file_name ? file_name : u"";
    // With no file name the call only ensures the filter path exists, so it is true just when that
    // path is non-empty and was found or added.
    if (name.empty()) return !path.empty() && project_->FindOrAddFilterPath(path) != nullptr;
    // A relative file name is taken against the project's folder.
    if (name[0] != u'/' && !folder_.empty()) name = folder_ + name;
    // An empty filter path puts the file straight into the project; any error text is dropped and
    // only the result is reported.
    CQFilter* filter = path.empty() ? project_ : project_->FindOrAddFilterPath(path);
    CMemBuffer error;
    return filter && filter->AddDocFileByName(name, error) != nullptr;
}

// --- the dialog ---

CNewProjectDialog::CNewProjectDialog(CMainFrame* frame, CQFilter* target, QWidget* parent)
    : CMBaseDialog(0, parent), frame_(frame), target_(target) {
    setWindowTitle(gToQString(u"新建项目:"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("templateTree"));
    tree_->setHeaderHidden(true);
    list_ = new CImageListBox(this);
    list_->setObjectName(QStringLiteral("templateList"));
    // The tree and the template list share the top row with stretch 1 to 2.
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
    solution_choice_ = new QComboBox(this);
    solution_name_ = new QLineEdit(this);
    form->addRow(gToQString(u"项目名称: "), name_);
    form->addRow(gToQString(u"所处位置:"), location_row);
    form->addRow(gToQString(u"所处解决方案: "), solution_choice_);
    form->addRow(gToQString(u"解决方案名称: "), solution_name_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(gToQString(u"确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(gToQString(u"取消(&C)"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The dialog closes only when CreateProject succeeds; otherwise it stays open with the message
    // already shown.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (CreateProject()) accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QObject::connect(browse, &QPushButton::clicked, this, [this] {
        // Browsing starts from the current location text; an empty chosen path leaves the field
        // untouched.
        CViewDirDialog dialog(u"", gFromQString(location_->text()));
        if (dialog.DoModal(this) && !dialog.GetPath().empty()) location_->setText(gToQString(dialog.GetPath()));
    });
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { FillList(); });
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (CreateProject()) accept();
    });
    // activated fires only on user choices, so the initial state is applied by the explicit
    // OnSolutionChoice call below.
    QObject::connect(solution_choice_, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { OnSolutionChoice(); });

    // The tree must exist before the list; setting the root current inside FillTree already
    // triggers one FillList through the connection above.
    FillTree();
    CQSolution& solution = frame_->Solution();
    // With a target only this entry can appear and the box is disabled; with no target and no open
    // solution only the new-solution entry exists.
    if (solution.IsOpen())
        solution_choice_->addItem(gToQString(gFormatIdeMessage(30, solution.GetName().c_str())),
                                  int(kChoiceCurrentSolution));
    if (!target_) solution_choice_->addItem(gToQString(gGetIdeMessage(29)), int(kChoiceNewSolution));
    solution_choice_->setEnabled(!target_);
    if (solution_choice_->count() > 0) solution_choice_->setCurrentIndex(0);
    // The location starts at the folder remembered from the last created project.
    location_->setText(gToQString(frame_->Core().GetHistorySetting().last_new_project_dir.GetText()));
    FillList();
    OnSolutionChoice();
    name_->setFocus(Qt::OtherFocusReason);
    resize(640, 520);
}

void CNewProjectDialog::FillTree() {
    tree_->clear();
    // nodes_[0] belongs to the root item created next.
    nodes_.assign(1, {});
    auto* root = new QTreeWidgetItem(tree_, QStringList(gToQString(u"已安装项目模板")));
    root->setData(0, kRoleNode, 0);
    // Walks a '/'-separated path from the root, reusing a child with the same text or creating it
    // with a new nodes_ slot; empty parts from leading or doubled slashes are skipped, and the
    // last item's node index is returned.
    auto node_of = [&](const std::u16string& path) {
        QTreeWidgetItem* item = root;
        size_t begin = 0;
        while (begin < path.size()) {
            size_t end = path.find(u'/', begin);
            if (end == std::u16string::npos) end = path.size();
            QString part = gToQString(path.substr(begin, end - begin));
            begin = end + 1;
            if (part.isEmpty()) continue;
            QTreeWidgetItem* child = nullptr;
            for (int i = 0; i < item->childCount() && !child; ++i)
                if (item->child(i)->text(0) == part) child = item->child(i);
            if (!child) {
                child = new QTreeWidgetItem(item, QStringList(part));
                child->setData(0, kRoleNode, int(nodes_.size()));
                nodes_.emplace_back();
            }
            item = child;
        }
        return item->data(0, kRoleNode).toInt();
    };
    const std::vector<PROJECT_TYPE_SUPPORTER>& types = frame_->Core().GetPluginHost().GetProjectTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        std::u16string path = types[i].type->template_path ? types[i].type->template_path : u"";
        // The type registers on the node of its full template path, so "Lang/Console" becomes tree
        // items Lang and Console; a type without a path lands on the root.
        nodes_[size_t(node_of(path))].push_back({int(i), -1});
        size_t slash = path.rfind(u'/');
        // Wizards go beside their type: title "Wizard" under "Lang/Console" gives "Lang/Wizard".
        std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
        for (int64_t j = 0; j < types[i].wizard_count; ++j) {
            const PROJECT_WIZARD_INFO* info = types[i].wizards[j] ? types[i].wizards[j]->GetWizardInfo() : nullptr;
            // A null wizard, null info or null title leaves that wizard out.
            if (info && info->title) nodes_[size_t(node_of(folder + info->title))].push_back({int(i), int(j)});
        }
    }
    tree_->expandAll();
    tree_->setCurrentItem(root);
}

void CNewProjectDialog::FillList() {
    list_->clear();
    QTreeWidgetItem* selected = tree_->currentItem();
    // Falls back to the first top-level item when nothing is current.
    if (!selected && tree_->topLevelItemCount() > 0) selected = tree_->topLevelItem(0);
    std::vector<TEMPLATE> templates;
    std::vector<QTreeWidgetItem*> stack;
    if (selected) stack.push_back(selected);
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        int node = item->data(0, kRoleNode).toInt();
        if (node >= 0 && size_t(node) < nodes_.size())
            templates.insert(templates.end(), nodes_[size_t(node)].begin(), nodes_[size_t(node)].end());
        // Children are pushed in reverse so they pop in their tree order, giving a depth-first
        // walk.
        for (int i = item->childCount(); i-- > 0;) stack.push_back(item->child(i));
    }
    CTessorApp& core = frame_->Core();
    const std::vector<PROJECT_TYPE_SUPPORTER>& types = core.GetPluginHost().GetProjectTypes();
    std::vector<QPixmap> images;
    std::vector<int> image_of;
    std::vector<std::u16string> names;
    for (const TEMPLATE& t : templates) {
        const PROJECT_TYPE_SUPPORTER& supporter = types[size_t(t.type)];
        std::u16string name;
        // The entry name is the last part of the template path or of the wizard title; an empty
        // name hides the entry below.
        if (t.wizard < 0) name = AfterLastSlash(supporter.type->template_path ? supporter.type->template_path : u"");
        else if (const PROJECT_WIZARD_INFO* info = supporter.wizards[t.wizard]->GetWizardInfo())
            name = AfterLastSlash(info->title ? info->title : u"");
        names.push_back(name);
        int image = -1;
        const CComFileLoader* module = core.GetPluginHost().FindPluginRecord(supporter.plugin);
        // Only plain project types get a picture; wizard entries keep image -1.
        if (t.wizard < 0 && module) {
            QPixmap bitmap(QString::fromStdString(gPluginResourcePath(*module, supporter.type->bitmap_id)));
            // Only a bitmap of the list's image size is shown; magenta is transparent.
            if (!bitmap.isNull() && bitmap.width() == kImageSize && bitmap.height() == kImageSize) {
                bitmap.setMask(bitmap.createMaskFromColor(QColor(255, 0, 255)));
                image = int(images.size());
                images.push_back(bitmap);
            }
        }
        image_of.push_back(image);
    }
    QPixmap strip;
    if (!images.empty()) {
        // All pictures go side by side in one strip: three pictures give a 96 by 32 strip with
        // picture k at x = 32k, matching the indices in image_of.
        strip = QPixmap(kImageSize * int(images.size()), kImageSize);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        for (size_t i = 0; i < images.size(); ++i) painter.drawPixmap(int(i) * kImageSize, 0, images[i]);
    }
    list_->SetImageList(strip, kImageSize);
    for (size_t i = 0; i < templates.size(); ++i) {
        if (names[i].empty()) continue;
        // The wizard index goes above bit 16 and the type index into the low 16 bits: type 3 with
        // wizard 2 gives 0x20003, decoded with & 0xFFFF and >> 16.
        int64_t value = (int64_t(templates[i].wizard) << 16) | (templates[i].type & 0xFFFF);
        list_->AddItem(names[i], image_of[i], value);
    }
    // Selecting the first row shows its description; the call after it also clears the description
    // when the list is empty.
    if (list_->count() > 0) list_->setCurrentRow(0);
    ShowDescription();
}

void CNewProjectDialog::ShowDescription() {
    int row = list_->currentRow();
    if (row < 0) {
        description_->clear();
        return;
    }
    int64_t value = list_->GetItemValue(row);
    int type_index = int(value & 0xFFFF);
    int wizard = int(value >> 16);
    CTessorApp& core = frame_->Core();
    const PROJECT_TYPE_SUPPORTER& supporter = core.GetPluginHost().GetProjectTypes()[size_t(type_index)];
    // The type's own description is shown for its wizard entries too, followed by the plug-in
    // name, type id and document extension.
    std::u16string description = supporter.type->description ? supporter.type->description : u"";
    (void)wizard;
    const CComFileLoader* module = core.GetPluginHost().FindPluginRecord(supporter.plugin);
    const LIB_INFO* info = module ? module->GetLibInfo() : nullptr;
    std::u16string text = description + u"\n\n";
    text += gFormatWideText(u"支持插件名称: \"%s\"\n", info && info->display_name ? info->display_name : u"");
    text += gFormatWideText(u"项目标识符: \"%s\"\n", supporter.type->id);
    text += gFormatWideText(u"所支持文件类型: \"%s\"\n", supporter.type->doc_extension);
    description_->setPlainText(gToQString(text));
}

void CNewProjectDialog::OnSolutionChoice() {
    // The solution name can be typed only without a target and with the new-solution entry chosen.
    bool enable = !target_ && solution_choice_->currentData().toInt() == kChoiceNewSolution;
    solution_name_->setEnabled(enable);
    if (enable) {
        solution_name_->selectAll();
        solution_name_->setFocus(Qt::OtherFocusReason);
    }
}

// Shows the numbered message, returns focus to the name field and returns false so the dialog
// stays open.
bool CNewProjectDialog::Refuse(int message, const char16_t* text) {
    gShowErrorMessage(message, text);
    name_->setFocus(Qt::OtherFocusReason);
    return false;
}

bool CNewProjectDialog::CreateProject() {
    CTessorApp& core = frame_->Core();
    CQSolution& solution = frame_->Solution();
    std::u16string name = gFromQString(name_->text());
    if (name.empty()) return Refuse(136);
    if (!gIsValidName(name.c_str())) {
        gShowErrorText(gInvalidNameMessage(name).c_str());
        name_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The name must be free in the receiving filter and, below, among all projects of the
    // solution.
    CQFilter* filter = target_ ? target_ : &solution.GetRoot();
    if (filter->IsNameTaken(name)) return Refuse(170, name.c_str());
    if (solution.FindProjectByName(name)) return Refuse(171, name.c_str());
    int row = list_->currentRow();
    if (row < 0) return Refuse(135);
    int64_t value = list_->GetItemValue(row);
    const std::vector<PROJECT_TYPE_SUPPORTER>& types = core.GetPluginHost().GetProjectTypes();
    size_t type_index = size_t(value & 0xFFFF);
    int wizard = int(value >> 16);
    // Guards against a list value whose type index no longer exists.
    if (type_index >= types.size()) return Refuse(135);
    const PROJECT_TYPE_SUPPORTER& supporter = types[type_index];

    std::u16string location = gFromQString(location_->text());
    if (location.empty()) return Refuse(138);
    std::u16string folder = AbsoluteLocation(location);
    if (folder.empty()) return Refuse(139, location.c_str());
    // The folder is remembered without its trailing '/', which is added only afterwards.
    core.GetHistorySetting().last_new_project_dir.SetText(folder.c_str());
    if (folder != u"/") folder += u'/';

    // -1 when the combo box is empty, which the checks below refuse.
    int choice = solution_choice_->currentIndex() >= 0 ? solution_choice_->currentData().toInt() : -1;
    // A target in an open solution always means the current solution; a target without an open
    // solution leaves the box empty and is refused.
    if (target_ && solution.IsOpen()) choice = kChoiceCurrentSolution;
    std::u16string solution_name = gFromQString(solution_name_->text());
    if (choice != kChoiceCurrentSolution && choice != kChoiceNewSolution) return Refuse(140);
    if (choice == kChoiceCurrentSolution && !solution.IsOpen()) return Refuse(140);
    if (choice == kChoiceNewSolution) {
        if (solution_name.empty()) return Refuse(141);
        if (!gIsValidName(solution_name.c_str())) {
            gShowErrorText(gInvalidNameMessage(solution_name).c_str());
            name_->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    if (!IsFolder(folder)) {
        // Answering no to creating the folder returns false without a further message.
        if (!gAskYesNo(38, folder.c_str())) return false;
        if (!gCreateDirectoryPath(folder.c_str())) return Refuse(145, folder.c_str());
    }

    std::u16string solution_file;
    if (choice == kChoiceNewSolution) {
        // A new solution file sits in the location and the project gets a subfolder: location /w,
        // solution S and project P give /w/S.qsln and /w/P/P.qprj.
        solution_file = folder + solution_name + u".qsln";
        if (!gConfirmOverwrite(solution_file.c_str())) return false;
        folder += name + u"/";
        if (!IsFolder(folder) && !gCreateDirectoryPath(folder.c_str())) return Refuse(145, folder.c_str());
        // The open solution goes first; the user may keep it.
        if (solution.IsOpen() && !frame_->Opener().CloseSolution()) return false;
        frame_->GetSolutionPane()->SetRefreshNeeded();
        CMemBuffer error;
        if (!solution.CreateNew(solution_name, solution_file, error)) {
            // The message used depends on whether the solution gave an error text.
            if (error.IsTextEmpty()) gShowErrorMessage(142, solution_name.c_str(), solution_file.c_str());
            else gShowErrorMessage(143, solution_name.c_str(), solution_file.c_str(), error.GetText());
            return false;
        }
        // A new solution always receives the project at its root.
        filter = &solution.GetRoot();
        frame_->MarkSolutionChanged();
    }

    // Without a new solution the project file sits directly in the location, such as /w/P.qprj.
    std::u16string project_file = folder + name + u".qprj";
    std::vector<CQProject*> projects;
    solution.CollectProjects(projects);
    // No two projects of the solution may share one project file.
    for (CQProject* project : projects)
        if (project->GetProjectFile() == project_file) return Refuse(137, project_file.c_str());
    if (FileExists(project_file) && !gConfirmOverwrite(project_file.c_str())) return false;

    CMemBuffer error;
    CQProject* project = filter->CreateProject(&solution, supporter.type, name, project_file, error);
    if (!project) {
        gShowErrorMessage(144, name.c_str(), project_file.c_str());
        name_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Initial files go in before the wizard runs, so the wizard already sees them.
    AddInitialFiles(project, supporter);
    if (wizard >= 0 && wizard < supporter.wizard_count && supporter.wizards[wizard]) {
        CProjectWizardCallBack callback(project);
        // A failing wizard only gets a message; the project stays created and the call still
        // succeeds.
        if (!supporter.wizards[wizard]->RunWizard(this, &callback)) gShowErrorMessage(112, name.c_str());
    }
    solution.SetModified(true);
    frame_->GetSolutionPane()->SetRefreshNeeded();
    frame_->GetPropertiesPane()->SetRefreshNeeded();
    // Only a new solution is passed to the recent-file hook, and only when that hook is set.
    if (choice == kChoiceNewSolution && frame_->Opener().add_recent) frame_->Opener().add_recent(solution_file);
    // Read afterwards through GetCreatedProject.
    created_ = project;
    return true;
}

void CNewProjectDialog::AddInitialFiles(CQProject* project, const PROJECT_TYPE_SUPPORTER& supporter) {
    std::vector<std::u16string> names;
    bool whole = gReadInitialFileList(supporter.type->default_group_file, names);
    // An empty list that ended properly needs nothing; an incomplete list still leads to a warning
    // even when it held no names.
    if (names.empty() && whole) return;
    std::u16string errors;
    if (!whole)
        errors = gFormatWideText(u"项目类型\"%s\"的初始文件列表没有以空名称结束,其余部分已被忽略.",
                                 supporter.type->id ? supporter.type->id : u"");
    if (!names.empty()) {
        // Names go into the "系统" filter of the project; when it cannot be had, the files and the
        // incomplete-list note are both dropped after the message.
        CQFilter* system = project->FindOrAddFilterPath(u"系统", nullptr, true);
        if (!system) {
            gShowErrorMessage(204, u"系统");
            return;
        }
        std::u16string module_folder = frame_->Core().GetPluginHost().GetPluginModuleFolder(supporter.plugin);
        for (std::u16string path : names) {
            // Names are never empty here, since the reader stops at the empty name; relative ones
            // are taken against the plug-in's module folder.
            if (path[0] != u'/') path = module_folder + path;
            // A listed document group comes in as a group, as the solution pane adds one.
            CMemBuffer error;
            if (!system->AddExistingFile(path, error)) {
                if (!errors.empty()) errors += u"\n";
                // Each failure adds a line, using the file path when no error text came back.
                errors += error.IsTextEmpty() ? path : std::u16string(error.GetText());
            }
        }
    }
    // All problems are reported together in one warning.
    if (!errors.empty()) gShowWarningText(errors.c_str());
}
