/*
 * Builds and runs the IDE's main window. The constructor only wires helpers; Create then applies
 * the look's style and lays out, in a fixed order, the tabbed document area, standard tool bar,
 * status bar, panes, plug-in tool bars, menus, plug-in panes and docking. The frame tracks the
 * active and previous document windows and keeps the caption in step with the solution and the
 * active document. It also recolours tool bars and panes when the look changes and handles close,
 * drop and output-line activation. CFrameSolutionHost turns the solution pane's requests into
 * calls on the frame, its document opener and the plug-in host.
 */
#include "ide/ui/mainframe.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <string_view>

#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/plugincommandids.h"
#include "ide/core/pluginhost.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/tessorapp.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/busywait.h"
#include "ide/ui/childframe.h"
#include "ide/ui/deferredicon.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/newdocdialog.h"
#include "ide/ui/newprojectdialog.h"
#include "ide/ui/settingdialog.h"
#include "ide/ui/tipwnd.h"
#include "ide/ui/framemenu.h"
#include "ide/ui/lookcolors.h"
#include "ide/ui/instancewatcher.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/pluginbars.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"

namespace {

// Width of each icon cut from a plug-in's horizontal bitmap strip; each icon keeps the strip's
// full height.
constexpr int kPluginIconSize = 16;

// The application's style and palette for a look.
void SetApplicationLookStyle(const LOOK_ENTRY& entry) {
    // Fusion is set first so that the standard palette read next is Fusion's. If the style cannot
    // be created, the current style stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QColor window = gColorFromRef(entry.window);
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    if (entry.dark) gApplyDarkColors(palette, window);
    QApplication::setPalette(palette);
}

}  // namespace

// What the solution pane asks of the rest of the IDE.
class CFrameSolutionHost : public ISolutionPaneHost {
public:
    // The frame is not owned here. The frame owns this host, and its destructor detaches it from
    // the solution pane first.
    explicit CFrameSolutionHost(CMainFrame* frame) : frame_(frame) {}

    void OpenDocument(CQDocFile* doc) override;
    bool IsDocumentOpenInView(CQDocFile* doc) override;
    bool CloseDocumentViews(CQDocFile* doc) override;
    void OnDocumentRenamed(const std::u16string& old_path, const std::u16string& new_path) override;
    bool CloseFilterViews(CQFilter* filter) override;
    CQProject* RunNewProjectDialog(CQFilter* filter) override;
    CQDocFile* RunNewDocFileDialog(CQFilter* filter) override;
    // Matches the project's type by pointer against the plug-in host's supporters. An empty folder
    // results when there is no project, the project has no type, or no supporter matches.
    std::u16string GetProjectPluginFolder(CQProject* project) override {
        const PROJECT_TYPE* type = project ? project->GetProjectType() : nullptr;
        for (const PROJECT_TYPE_SUPPORTER& supporter : frame_->Core().GetPluginHost().GetProjectTypes())
            if (type && supporter.type == type) return frame_->Core().GetPluginHost().GetPluginModuleFolder(supporter.plugin);
        return u"";
    }
    void ShowProjectProperties(CQProject* project) override {
        gRunProjectSettingsDialog(frame_->Core(), project, frame_);
    }
    void ShowInPropertiesPane(CPropGridWndData* data, bool raise) override;
    void RefreshPropertiesPane() override { frame_->GetPropertiesPane()->SetRefreshNeeded(); }
    void UpdateFrameTitle() override { frame_->UpdateFrameTitle(true); }
    std::u16string GetDocumentFileFilter() override { return frame_->Opener().BuildDocumentFilter(); }
    void OpenContainingFolder(const std::u16string& path) override;
    CQDHistorySetting* GetHistorySetting() override { return &frame_->Core().GetHistorySetting(); }
    void ShowStatusText(const char16_t* text) override { frame_->Core().SetStatusText(text); }
    // Forwarded only when the frame's project_removed callback is set; otherwise the request is
    // dropped.
    void RemoveProjectFromBuildQueue(CQProject* project) override {
        if (frame_->project_removed) frame_->project_removed(project);
    }

private:
    CMainFrame* frame_;
};

// Only helpers are made here; no widget exists until Create runs. The instance watcher starts at
// once, so other instances can be answered about this solution.
CMainFrame::CMainFrame(CTessorApp& core, CQSolution& solution, CQinComDocTable& open_docs)
    : core_(core), solution_(solution), open_docs_(open_docs) {
    setObjectName(QStringLiteral("TessorMainFrame"));
    template_ = std::make_unique<CMyMultiDocTemplate>(this);
    opener_ = std::make_unique<CDocumentOpener>(this);
    solution_host_ = std::make_unique<CFrameSolutionHost>(this);
    // One IDE per solution: ask the others before opening one, answer them.
    opener_->open_elsewhere = gSwitchToInstanceWithSolution;
    instance_watcher_ = std::make_unique<CSolutionInstanceWatcher>();
    instance_watcher_->StartForWindow(this, &solution_);
    setWindowTitle(ApplicationTitle());
}

CMainFrame::~CMainFrame() {
    // Teardown order matters: the watcher, idle hook and event filter go first, so no callback
    // reaches a half-destroyed frame. The output sink and message-box owner are cleared only if
    // they still point at this frame.
    instance_watcher_.reset();
    if (idle_connection_) QObject::disconnect(idle_connection_);
    qApp->removeEventFilter(this);
    if (core_.GetOutput().GetSink() == static_cast<IOutputSink*>(output_)) core_.GetOutput().SetSink(nullptr);
    if (gGetMessageBoxOwner() == this) gSetMessageBoxOwner(nullptr);
    if (solution_pane_) solution_pane_->SetHost(nullptr);
    // The documents close (and their viewers go) before the panes and the
    // plug-in windows.
    template_->CloseAllDocuments();
    template_.reset();
    // Plug-in bars and panes are deleted here, after the documents, rather than left to the base
    // class's child deletion.
    for (QWidget* bar : plugin_bars_) delete bar;
    plugin_bars_.clear();
}

QString CMainFrame::ApplicationTitle() { return QStringLiteral("青岚平台"); }

// --- creation ---

bool CMainFrame::Create() {
    // The look's style and palette first: the widgets made below start in
    // them (set after them, every widget was styled again).
    const uint32_t look = uint32_t(core_.GetHistorySetting().app_look);
    // The stored look is read from the history setting; ApplyLook below repeats only the parts
    // that need widgets.
    SetApplicationLookStyle(gFindLook(look));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    // Tabbed, closable, non-movable document tabs; each sub-window is kept maximised by
    // OnSubWindowActivated.
    mdi_->setViewMode(QMdiArea::TabbedView);
    mdi_->setDocumentMode(true);
    mdi_->setTabsClosable(true);
    mdi_->setTabsMovable(false);
    setCentralWidget(mdi_);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    setAcceptDrops(true);

    // The menu bar now, its menus once the plug-ins' bars have given their
    // commands' icons (filled before, every menu was made twice).
    menuBar();
    if (!CreateStandardToolBar()) return false;

    status_ = new CMStateBar(this);
    setStatusBar(status_);
    std::vector<std::u16string> input_methods;
    // The status bar reserves room for the longest input-method name. Plug-ins without library
    // info or a display name add nothing.
    for (IComInputMethod* method : core_.GetPluginHost().GetInputMethods()) {
        IComLibInfo* info = gQueryInterface<IComLibInfo>(method->GetPluginObject());
        const LIB_INFO* lib = info ? info->GetLibInfo() : nullptr;
        if (lib && lib->display_name) input_methods.push_back(lib->display_name);
    }
    status_->MeasurePanes(input_methods);

    CreatePanes();
    // The tool bars take ids from ID_PLUGIN_BAR_FIRST on. The plug-in panes continue from the
    // returned id, so both draw on the same range up to ID_PLUGIN_BAR_LAST.
    int next_id = CreatePluginToolBars();
    BuildMenus();
    CreatePluginWindows(next_id);
    // Docking comes last because it names and places every bar and pane made above.
    DockPanes();

    // style_set is true because SetApplicationLookStyle already ran at the top of Create.
    ApplyLook(look, true);

    QObject::connect(mdi_, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow* window) { OnSubWindowActivated(window); });
    // The tab bar is the one the area made for its tabbed view; the tab context menu only works if
    // it is found.
    if (QTabBar* tabs = mdi_->findChild<QTabBar*>()) {
        tabs->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(tabs, &QWidget::customContextMenuRequested, this,
                         [this](const QPoint& point) { ShowTabMenu(point); });
    }
    tip_wnd_ = new CTipWnd(&core_.GetGlobalSetting());
    tip_wnd_->CreateTipWindow(false, this);
    tip_wnd_->SetHoverRoot(this);
    qApp->installEventFilter(this);
    // Runs OnIdleUpdate each time the event loop is about to wait. The connection is kept so the
    // destructor can break it.
    idle_connection_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                        this, [this] { OnIdleUpdate(); });
    gSetMessageBoxOwner(this);
    // Hands the solution (or null when closed) to the pane and forces the caption.
    MarkSolutionChanged();
    UpdateFrameTitle(true);
    return true;
}

bool CMainFrame::CreateStandardToolBar() {
    standard_bar_ = new QToolBar(gToQString(gGetIdeMessage(4)), this);
    // The object name derived from the command id lets a stored layout find this bar again.
    standard_bar_->setObjectName(QStringLiteral("toolbar%1").arg(ID_VIEW_TOOLBAR));
    standard_bar_->setAllowedAreas(Qt::AllToolBarAreas);
    for (const TOOL_BUTTON& button : gStandardToolBarButtons()) {
        // A zero command marks a separator.
        if (button.command == 0) {
            standard_bar_->addSeparator();
            continue;
        }
        QAction* action = MakeCommandAction(standard_bar_, button.text, button.command);
        // read when the bar is first drawn, after the window is up
        if (button.icon >= 0) action->setIcon(gDeferredStandardIcon(QStyle::StandardPixmap(button.icon)));
        standard_bar_->addAction(action);
    }
    return true;
}

void CMainFrame::CreatePanes() {
    solution_pane_ = new CSolutionView(this);
    solution_pane_->SetHost(solution_host_.get());
    find_bar_ = new CMDialogBar(this);
    properties_ = new CPropertiesWnd(this);
    output_ = new COutputWnd(&core_, this);
    output_->SetLineListener([this](int page, const OUTPUT_LINE_RECORD& record, const std::u16string& text) {
        OnOutputLineActivated(page, record, text);
    });
    // The setting is read on every call, so a change takes effect without reconnecting.
    output_->SetResultWindowChoice([this] { return core_.GetHistorySetting().find_output_result_wnd2; });
    solution_pane_->setWindowIcon(gDeferredStandardIcon(QStyle::SP_DirIcon));
    find_bar_->setWindowIcon(gDeferredStandardIcon(QStyle::SP_FileDialogContentsView));
    properties_->setWindowIcon(gDeferredStandardIcon(QStyle::SP_FileDialogDetailedView));
    output_->setWindowIcon(gDeferredStandardIcon(QStyle::SP_FileDialogListView));
    // Object names are given later in DockPanes, once the plug-in bars exist too.
    for (QDockWidget* pane : std::initializer_list<QDockWidget*>{solution_pane_, find_bar_, properties_, output_})
        pane->setAllowedAreas(Qt::AllDockWidgetAreas);
}

void CMainFrame::DockPanes() {
    // Names by which a stored layout finds its panes and bars again.
    solution_pane_->setObjectName(QStringLiteral("pane%1").arg(ID_VIEW_SOLUTION));
    find_bar_->setObjectName(QStringLiteral("pane%1").arg(ID_VIEW_FIND_REPLACE));
    properties_->setObjectName(QStringLiteral("pane%1").arg(ID_VIEW_PROPERTIES));
    output_->setObjectName(QStringLiteral("pane%1").arg(ID_VIEW_OUTPUT));
    // Plug-in bars and panes are named by their window titles.
    for (QWidget* bar : plugin_bars_) bar->setObjectName(QStringLiteral("plugin:") + bar->windowTitle());
    addToolBar(Qt::TopToolBarArea, standard_bar_);
    addDockWidget(Qt::BottomDockWidgetArea, output_);
    addDockWidget(Qt::LeftDockWidgetArea, properties_);
    addDockWidget(Qt::LeftDockWidgetArea, find_bar_);
    addDockWidget(Qt::LeftDockWidgetArea, solution_pane_);
    // plugin_bars_ holds tool bars and panes alike; each is placed by its actual type.
    for (size_t i = 0; i < plugin_bars_.size(); ++i) {
        if (auto* bar = dynamic_cast<QToolBar*>(plugin_bars_[i])) addToolBar(Qt::TopToolBarArea, bar);
        else if (auto* pane = dynamic_cast<QDockWidget*>(plugin_bars_[i])) addDockWidget(Qt::LeftDockWidgetArea, pane);
    }
    // One tab group on the left: the solution in front, then properties,
    // find/replace and every plug-in pane.
    tabifyDockWidget(solution_pane_, properties_);
    tabifyDockWidget(solution_pane_, find_bar_);
    // Tool bars come first in plugin_bars_ and panes from first_plugin_pane_ on, so starting there
    // tabs only the panes. The start is clamped at zero.
    for (size_t i = size_t(std::max(first_plugin_pane_, 0)); i < plugin_bars_.size(); ++i)
        if (auto* pane = dynamic_cast<QDockWidget*>(plugin_bars_[i])) tabifyDockWidget(solution_pane_, pane);
    solution_pane_->raise();
    // Initial widths and heights only; a restored layout may change them.
    resizeDocks({solution_pane_}, {300}, Qt::Horizontal);
    resizeDocks({output_}, {200}, Qt::Vertical);
}

// Any other id, including plug-in bar ids, yields null.
QWidget* CMainFrame::GetPane(uint32_t id) const {
    switch (id) {
        case ID_VIEW_SOLUTION: return solution_pane_;
        case ID_VIEW_FIND_REPLACE: return find_bar_;
        case ID_VIEW_PROPERTIES: return properties_;
        case ID_VIEW_OUTPUT: return output_;
        case ID_VIEW_TOOLBAR: return standard_bar_;
        case ID_VIEW_STATUS_BAR: return status_;
        default: return nullptr;
    }
}

// --- plug-in tool bars and panes ---

int CMainFrame::CreatePluginToolBars() {
    // The first free id for a plug-in tool bar. Ids used here are counted past, and the final
    // value is returned for the panes.
    int next = ID_PLUGIN_BAR_FIRST;
    CPluginHost& host = core_.GetPluginHost();
    const std::vector<IComFunctionProcessor*>& processors = host.GetFunctionProcessors();
    for (size_t k = 0; k < processors.size(); ++k) {
        IComFunctionProcessor* processor = processors[k];
        const FUNCTION_SET* set = processor->GetFunctionSet();
        // Processors without a function set, strip bitmap or entries, or whose plug-in record is
        // unknown, add nothing.
        if (!set || set->bitmap_id == 0 || !set->entries) continue;
        const CComFileLoader* module = host.FindPluginRecord(processor->GetPluginObject());
        if (!module) continue;
        std::u16string caption = set->toolbar_caption ? set->toolbar_caption : u"";
        std::vector<QIcon> icons;
        bool icons_loaded = false;
        CPluginToolBar* bar = nullptr;
        bool bar_refused = false;
        for (int i = 0; i < int(MAX_FUNCTIONS_PER_PROCESSOR); ++i) {
            const FUNCTION_ENTRY& entry = set->entries[i];
            // The entry list ends at the first empty caption or an id below 1, and at most
            // MAX_FUNCTIONS_PER_PROCESSOR entries are read.
            if (!entry.caption || !*entry.caption || entry.id < 1) break;
            // Entries with icon index -1 get neither a button nor a remembered icon.
            if (entry.icon_index == -1) continue;
            // The strip is loaded at most once per processor, and only when some entry wants an
            // icon.
            if (!icons_loaded) {
                icons_loaded = true;
                QPixmap strip(QString::fromStdString(gPluginResourcePath(*module, set->bitmap_id)));
                // A trailing partial column is dropped; e.g. a 40 px strip gives icons at x 0 and
                // 16, and the last 8 px are ignored.
                for (int x = 0; x + kPluginIconSize <= strip.width(); x += kPluginIconSize)
                    icons.push_back(QIcon(strip.copy(x, 0, kPluginIconSize, strip.height())));
            }
            // An index beyond the icons cut from the strip gives a null icon.
            QIcon icon = entry.icon_index >= 0 && size_t(entry.icon_index) < icons.size()
                             ? icons[size_t(entry.icon_index)]
                             : QIcon();
            uint32_t command = gMakePluginCommandId(int(k), i);
            std::u16string text = entry.caption;
            // Only the text before the first tab is kept for the button.
            text = text.substr(0, text.find(u'\t'));
            // A button needs a tool-bar caption, the button flag and non-empty text.
            bool button = !caption.empty() && (entry.flags & kFunctionToolBarButton) && !text.empty();
            // The bar is made lazily for the first button. Once ids run out, bar_refused stops
            // further attempts for this processor, and its buttons' icons go to command_icons_
            // instead.
            if (button && !bar && !bar_refused) {
                if (next > int(ID_PLUGIN_BAR_LAST)) {
                    bar_refused = true;
                } else {
                    bar = new CPluginToolBar(caption, next, this);
                    plugin_bars_.push_back(bar);
                    ++next;
                }
            }
            if (button && bar) {
                if (entry.flags & kFunctionSeparatorBefore) bar->addSeparator();
                QAction* action = MakeCommandAction(bar, text, command);
                action->setIcon(icon);
                bar->addAction(action);
            } else if (!icon.isNull()) {
                // Icons not shown on a bar are remembered by command id.
                command_icons_.emplace_back(command, icon);
            }
        }
    }
    // If the menus already exist, they are rebuilt so they can pick up the new icons.
    if (menus_built_) ShowMenuBar(document_menu_shown_);
    return next;
}

void CMainFrame::CreatePluginWindows(int first_id) {
    // Records where the panes start in plugin_bars_; DockPanes and ApplyColorSettings rely on this
    // index.
    first_plugin_pane_ = int(plugin_bars_.size());
    int id = first_id;
    CPluginHost& host = core_.GetPluginHost();
    for (int64_t p = 0; p < host.GetPluginCount(); ++p) {
        const CComFileLoader* module = host.GetPluginRecord(p);
        if (!module || module->IsEmpty()) continue;
        IComLibInfo* info = gQueryInterface<IComLibInfo>(module->GetObject());
        if (!info) continue;
        // Zeroed so slots the plug-in leaves unfilled have null windows.
        PLUGIN_PANE_ENTRY entries[kMaxPluginPanes] = {};
        int32_t count = info->CreatePluginPanes(this, entries);
        std::vector<QWidget*> rejected;
        // Each refused window is listed once, even if the plug-in returned it in several entries.
        auto reject = [&rejected](QWidget* window) {
            if (window && std::find(rejected.begin(), rejected.end(), window) == rejected.end())
                rejected.push_back(window);
        };
        if (count > kMaxPluginPanes) {
            // Too many: none is taken, and only the host's own array is read.
            for (const PLUGIN_PANE_ENTRY& entry : entries) reject(static_cast<QWidget*>(entry.window));
            count = 0;
        }
        for (int32_t j = 0; j < count; ++j) {
            const PLUGIN_PANE_ENTRY& entry = entries[j];
            auto* window = static_cast<QWidget*>(entry.window);
            if (!window) continue;
            std::u16string caption = entry.caption ? entry.caption : u"";
            bool taken = false;
            // Kind 0 becomes a dock pane only with a caption, a free id, an icon resource and a
            // loadable icon. Kind 1 with a caption is offered to the output pane as a page.
            if (!caption.empty() && entry.kind == 0 && id <= int(ID_PLUGIN_BAR_LAST) && entry.icon_id != 0) {
                QPixmap icon(QString::fromStdString(gPluginResourcePath(*module, entry.icon_id)));
                if (!icon.isNull()) {
                    auto* pane = new CPluginUIWnd(window, caption, id, this);
                    pane->setWindowIcon(QIcon(icon));
                    plugin_bars_.push_back(pane);
                    ++id;
                    taken = true;
                }
            } else if (!caption.empty() && entry.kind == 1) {
                taken = output_->AddOutputPage(window, caption);
            }
            if (!taken) reject(window);
        }
        // A refused window is deleted unless a pane took the same window from another entry.
        for (QWidget* window : rejected) {
            bool kept = false;
            for (QWidget* bar : plugin_bars_)
                if (auto* pane = dynamic_cast<CPluginUIWnd*>(bar); pane && pane->GetPluginWindow() == window) kept = true;
            if (!kept) delete window;
        }
    }
}

std::u16string CMainFrame::PluginBarMenuText(int i, const std::u16string& caption) {
    // Indexes 0..8 get mnemonic digits 1..9, e.g. i = 2 gives "caption(&3)". Index 9 gives "(1&0)"
    // with 0 as the mnemonic; later ones get none.
    if (i <= 8) return caption + u"(&" + char16_t(u'1' + i) + u")";
    if (i == 9) return caption + u"(1&0)";
    return caption;
}

// --- documents ---

CChildFrame* CMainFrame::GetActiveChild() const {
    if (!mdi_) return nullptr;
    if (QMdiSubWindow* active = mdi_->activeSubWindow()) return dynamic_cast<CChildFrame*>(active);
    // Windows opened before the frame was first shown (the command line's
    // document, the workspace's) are never activated by the area: the one
    // shown on top is the active document.
    const QList<QMdiSubWindow*> stacked = mdi_->subWindowList(QMdiArea::StackingOrder);
    // Walks from the top of the stacking order down and takes the first visible window.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if ((*it)->isVisible()) return dynamic_cast<CChildFrame*>(*it);
    return nullptr;
}

CTessorDoc* CMainFrame::GetActiveDocument() const {
    CChildFrame* child = GetActiveChild();
    return child ? child->GetDoc() : nullptr;
}

CTessorView* CMainFrame::GetActiveView() const {
    CChildFrame* child = GetActiveChild();
    return child ? child->GetView() : nullptr;
}

CComQDocViewer* CMainFrame::GetActiveViewer() const {
    CTessorView* view = GetActiveView();
    return view ? view->GetViewer() : nullptr;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    // Null arrives when the area loses its active window; the history is left as it is.
    if (!window) return;
    // Document windows fill the area; one that comes to the front after the
    // window before it closed does so too.
    if (!window->isMaximized()) window->showMaximized();
    // Re-activating the same window does not overwrite previous_child_, so
    // ActivatePreviousDocumentWindow still has somewhere to go.
    if (window != current_child_) {
        previous_child_ = current_child_;
        current_child_ = window;
    }
    if (auto* child = dynamic_cast<CChildFrame*>(window)) {
        CTessorView* view = child->GetView();
        QWidget* focus = QApplication::focusWidget();
        // Focus moves to the view only when it is not already in or on the view, so a click into
        // an embedded viewer widget keeps its focus.
        if (view && !(focus && view->isAncestorOf(focus)) && focus != view) view->setFocus(Qt::OtherFocusReason);
    }
}

bool CMainFrame::ActivatePreviousDocumentWindow() {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    // Fails when there is no previous window, it is already active, or it has left the area.
    if (!previous_child_ || previous_child_ == active || !mdi_->subWindowList().contains(previous_child_.data()))
        return false;
    mdi_->setActiveSubWindow(previous_child_);
    return true;
}

void CMainFrame::ActivateNextDocumentWindow() { mdi_->activateNextSubWindow(); }

void CMainFrame::PostRecalcLayout() {
    // Coalesces calls: however many arrive before the event loop runs, only one relayout is
    // queued.
    if (relayout_posted_) return;
    relayout_posted_ = true;
    QTimer::singleShot(0, this, [this] { OnRecalcLayout(); });
}

void CMainFrame::OnRecalcLayout() {
    relayout_posted_ = false;
    if (QMdiSubWindow* active = mdi_->activeSubWindow()) active->showMaximized();
    if (QLayout* l = layout()) l->activate();
}

void CMainFrame::MarkSolutionChanged() {
    solution_just_changed_ = true;
    if (solution_pane_) {
        solution_pane_->SetSolution(solution_.IsOpen() ? &solution_ : nullptr);
        solution_pane_->SetRefreshNeeded();
    }
    UpdateFrameTitle(true);
}

void* CMainFrame::GetSharedMemoryDC(int32_t width, int32_t height) { return shared_dc_.EnsureSize(width, height); }

// --- caption ---

void CMainFrame::UpdateFrameTitle(bool force) {
    std::u16string name = solution_.IsOpen() ? solution_.GetName() : std::u16string();
    bool modified = solution_.IsOpen() && solution_.IsModified();
    CTessorDoc* doc = GetActiveDocument();
    CComQDocViewer* viewer = doc ? doc->GetViewer() : nullptr;
    // The document's title changes with its file (save as, rename) and its
    // marks.
    std::u16string doc_title = doc ? doc->BuildTitle() : std::u16string();
    // Unless forced, nothing is rebuilt while the solution name, modified mark, active document,
    // viewer and document title all match the last call.
    if (!force && caption_set_ && name == last_solution_name_ && modified == last_modified_ && doc == last_doc_ &&
        viewer == last_viewer_ && doc_title == last_doc_title_)
        return;
    caption_set_ = true;
    last_solution_name_ = name;
    last_modified_ = modified;
    last_doc_ = doc;
    last_viewer_ = viewer;
    last_doc_title_ = doc_title;
    QString caption;
    if (name.empty()) {
        caption = ApplicationTitle();
    } else {
        std::u16string text = u"[" + name;
        if (modified) text += u"*";
        if (doc) {
            text += u"/";
            if (!doc->GetProject()) text += gGetIdeMessage(13);
            else text += doc->GetProject()->GetName();
            if (!doc_title.empty()) text += u"/" + doc_title;
        }
        text += u"] - ";
        caption = gToQString(text) + ApplicationTitle();
    }
    // The title is set only when it changes.
    if (windowTitle() != caption) setWindowTitle(caption);
}

// --- panes ---

bool CMainFrame::IsPaneVisible(QWidget* pane) const { return pane && !pane->isHidden(); }

void CMainFrame::TogglePane(QWidget* pane) {
    if (!pane) return;
    if (IsPaneVisible(pane)) {
        pane->hide();
    } else {
        pane->show();
        pane->raise();
    }
}

void CMainFrame::ShowOutputPane() {
    output_->show();
    output_->raise();
}

void CMainFrame::ShowFindReplaceBar(bool replace, const char16_t* text) {
    find_bar_->show();
    find_bar_->raise();
    CMFindDialog* dialog = find_bar_->GetDialog();
    // The mode is switched only when it differs; the find text and focus are set in either case.
    if (dialog->IsReplaceMode() != replace) dialog->SetReplaceMode(replace);
    dialog->SetFindText(text);
    dialog->GetFindBox()->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::ApplyColorSettings() {
    CQDGlobalSetting& global = core_.GetGlobalSetting();
    uint32_t text = global.GetTextColor();
    uint32_t back = global.GetBackColor();
    solution_pane_->ApplyColors(text, back);
    properties_->ApplyColors(text, back);
    if (find_bar_->HasDialog()) find_bar_->GetDialog()->ApplyColors();
    output_->Repaint();
    // Only the plug-in panes are repainted; the plug-in tool bars before first_plugin_pane_ are
    // skipped.
    for (size_t i = size_t(std::max(first_plugin_pane_, 0)); i < plugin_bars_.size(); ++i) plugin_bars_[i]->update();
    // The open documents' viewers paint with the host's colours too.
    for (CTessorDoc* doc : template_->GetDocuments())
        if (CTessorView* view = doc->GetView()) {
            view->update();
            if (QWidget* window = view->GetViewerWindow()) window->update();
        }
}

// Tool-bar icons are redrawn for a dark look (the style's own are dark and
// its disabled ones fade into a dark background); the icon each action was
// made with is kept, so that a light look gets it back.
void CMainFrame::ApplyLookToToolBars(const QColor& window, bool dark) {
    // Action property that holds the icon each action had before any look was applied.
    static constexpr char kBaseIcon[] = "tessorBaseIcon";
    std::vector<QToolBar*> bars = {standard_bar_};
    for (QWidget* bar : plugin_bars_)
        if (auto* tool_bar = qobject_cast<QToolBar*>(bar)) bars.push_back(tool_bar);
    for (QToolBar* bar : bars) {
        if (!bar) continue;
        for (QAction* action : bar->actions()) {
            QVariant base = action->property(kBaseIcon);
            if (!base.isValid()) {
                // Actions that have no icon the first time they are seen are skipped, and nothing
                // is recorded for them.
                if (action->icon().isNull()) continue;
                action->setProperty(kBaseIcon, QVariant::fromValue(action->icon()));
                base = action->property(kBaseIcon);
            }
            // Always derived from the stored original, so applying a dark look twice does not
            // lighten icons twice.
            action->setIcon(gIconForLook(base.value<QIcon>(), window, dark));
        }
    }
}

void CMainFrame::ApplyLook(uint32_t look, bool style_set) {
    // An id outside the look range falls back to the fixed default look 215.
    if (look < ID_VIEW_LOOK_FIRST || look > ID_VIEW_LOOK_LAST) look = 215;
    // The wait cursor is restored at the end; no step in between returns early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LOOK_ENTRY& entry = gFindLook(look);
    if (!style_set) SetApplicationLookStyle(entry);
    QColor window = gColorFromRef(entry.window);
    ApplyLookToToolBars(window, entry.dark);
    look_ = look;
    core_.GetHistorySetting().app_look = int32_t(look);
    // Guarded because the panes may not exist yet.
    if (output_) output_->ApplyFont();
    if (find_bar_ && find_bar_->HasDialog()) find_bar_->GetDialog()->ApplyDialogFont();
    if (output_) ApplyColorSettings();
    QApplication::restoreOverrideCursor();
    update();
}

void CMainFrame::OnOutputLineActivated(int page, const OUTPUT_LINE_RECORD& record, const std::u16string& text) {
    // Position 0 means the line points nowhere.
    if (record.position == 0) return;
    if (CTessorDoc* doc = opener_->FindDocumentByComDoc(record.document)) {
        doc->Activate();
        if (!doc->GoToPosition(record.position))
            core_.SetStatusText(gFormatIdeMessage(188, doc->GetPath().c_str()).c_str());
        return;
    }
    // Otherwise the line must start with "<path>": "<a.txt>(3)" gives "a.txt", while "<>" is
    // rejected because its closing bracket comes too early.
    if (text.empty() || text[0] != u'<') return;
    size_t end = text.find(u'>');
    if (end == std::u16string::npos || end < 2) return;
    std::u16string path = text.substr(1, end - 1);
    CTessorDoc* doc = opener_->OpenDocumentWithPlugin(nullptr, path.c_str(), true, nullptr, true, false);
    if (!doc) {
        core_.SetStatusText(gFormatIdeMessage(189, path.c_str()).c_str());
        return;
    }
    if (!doc->GoToPosition(record.position)) core_.SetStatusText(gFormatIdeMessage(188, path.c_str()).c_str());
}

// --- window events ---

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Not under work that is waited for: the window closes once it ended.
    if (gIsBusyWaiting()) {
        event->ignore();
        // close_held_ keeps repeated close attempts during busy work from queueing more than one
        // deferred close.
        if (!close_held_) {
            close_held_ = true;
            core_.SetStatusText(gGetIdeMessage(kMsgHeldWhileBusy));
            gCallWhenNotBusy(this, [this] {
                close_held_ = false;
                EndHeldNote();
                close();
            });
        }
        return;
    }
    // A false result from CloseSolution keeps the window open.
    if (!opener_->CloseSolution()) {
        event->ignore();
        return;
    }
    // The before_close hook runs only once closing is certain.
    if (before_close) before_close();
    QMainWindow::closeEvent(event);
}

void CMainFrame::EndHeldNote() { EndStatusNote(kMsgHeldWhileBusy); }

void CMainFrame::EndRefusedNote() { EndStatusNote(kMsgRefusedWhileBusy); }

void CMainFrame::EndStatusNote(int message) {
    CMemBuffer shown;
    const char16_t* text = core_.GetStatusText(&shown);
    // The status is reset only if it still shows this message, so a newer message is not
    // overwritten.
    if (text && std::u16string_view(text) == gGetIdeMessage(message)) core_.SetStatusText(u"就绪");
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying URLs are accepted; whether they are local files is checked on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (gIsBusyWaiting()) {
        core_.SetStatusText(gGetIdeMessage(kMsgRefusedWhileBusy));
        return;
    }
    std::vector<std::u16string> paths;
    // Non-local URLs are ignored. If none is local, the drop is not accepted.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(gFromQString(url.toLocalFile()));
    if (paths.empty()) return;
    event->acceptProposedAction();
    opener_->OpenDroppedFiles(paths);
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event) { ShowPaneMenu(event->globalPos()); }

// --- CFrameSolutionHost ---

void CFrameSolutionHost::OpenDocument(CQDocFile* doc) {
    if (!doc) return;
    // The project is taken from the file's parent filter, or none when the file has no parent.
    CQProject* project = doc->GetParent() ? doc->GetParent()->GetProject() : nullptr;
    frame_->Opener().OpenDocumentWithPlugin(project, doc->GetPath().c_str(), false, nullptr, true, false);
}

bool CFrameSolutionHost::IsDocumentOpenInView(CQDocFile* doc) {
    return doc && frame_->Opener().FindOpenDocument(doc->GetPath()) != nullptr;
}

bool CFrameSolutionHost::CloseDocumentViews(CQDocFile* doc) {
    CTessorDoc* open = doc ? frame_->Opener().FindOpenDocument(doc->GetPath()) : nullptr;
    // True when nothing is open for the file; otherwise the outcome of closing it with a save
    // prompt.
    return !open || open->CloseWithSavePrompt(false);
}

void CFrameSolutionHost::OnDocumentRenamed(const std::u16string& old_path, const std::u16string& new_path) {
    // An open window for the old path moves to the new one before other renamed files are
    // followed.
    if (CTessorDoc* open = frame_->Opener().FindOpenDocument(old_path)) open->MoveToPath(new_path, true);
    // (the project file written may be a merge with another program's
    // version, after 否, whose renames open windows follow)
    frame_->Opener().FollowRenamedFiles();
}

CQDocFile* CFrameSolutionHost::RunNewDocFileDialog(CQFilter* filter) {
    CNewDocFileDialog dialog(frame_, filter, frame_);
    if (gRunModalDialog(dialog) != QDialog::Accepted) return nullptr;
    return dialog.GetCreatedFile();
}

CQProject* CFrameSolutionHost::RunNewProjectDialog(CQFilter* filter) {
    CNewProjectDialog dialog(frame_, filter, frame_);
    if (gRunModalDialog(dialog) != QDialog::Accepted) return nullptr;
    CQProject* project = dialog.GetCreatedProject();
    // As with 文件 > 新建项目: the solution is written with its new project
    // at once; a failed save has told the user, and the project stays in
    // the tree with the solution marked changed.
    if (project) frame_->Opener().SaveWorkspaceState(false);
    return project;
}

bool CFrameSolutionHost::CloseFilterViews(CQFilter* filter) {
    if (!filter) return true;
    std::vector<CQProject*> projects;
    filter->CollectProjects(projects);
    if (filter->GetType() == CQFilter::TYPE_PROJECT) projects.push_back(static_cast<CQProject*>(filter));
    std::vector<CQDocFile*> files;
    filter->CollectDocFiles(files);
    // Iterates over a copy of the open documents, so closing documents in the loop does not
    // disturb the iteration.
    std::vector<CTessorDoc*> open = frame_->Documents().GetDocuments();
    for (CTessorDoc* doc : open) {
        bool inside = std::find(projects.begin(), projects.end(), doc->GetProject()) != projects.end();
        for (size_t i = 0; !inside && i < files.size(); ++i) inside = files[i]->GetPath() == doc->GetPath();
        // Stops at the first document that refuses to close and returns false; documents closed
        // before it stay closed.
        if (inside && !doc->CloseWithSavePrompt(false)) return false;
    }
    return true;
}

void CFrameSolutionHost::ShowInPropertiesPane(CPropGridWndData* data, bool raise) {
    CPropertiesWnd* pane = frame_->GetPropertiesPane();
    pane->ShowData(data);
    if (raise) {
        pane->show();
        pane->raise();
    }
}

void CFrameSolutionHost::OpenContainingFolder(const std::u16string& path) {
    std::u16string folder = gFolderOfPath(path);
    // Nothing is opened when the path yields no folder.
    if (!folder.empty()) gGetDesktopServices()->OpenUrl(gFileUrl(folder));
}
