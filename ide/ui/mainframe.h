// The IDE's main window: an MDI frame with tabbed document windows, the
// menu bar, the standard tool bar "标准", the status bar, the four built-in
// docking panes (solution 133, find/replace 149, properties 150, output
// 132), one docking pane per window a plug-in supplies and one tool bar per
// plug-in function set with a tool-bar caption.
//
// Every command (menu, tool bar, hot key, pop-up menu) goes through
// RouteCommand: the frame's own table, then the active view, the active
// document, the frame's other commands and finally the application's
// routing (plug-in functions, then the IDE's command table). Keys pressed
// while the frame is the active window are filtered before any widget sees
// them: the active view's hot keys, the frame's pane keys, the application's
// hot keys; F10 never reaches the menu bar.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QIcon>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ide/ui/sharedsurface.h"
#include "ide/core/hotkeys.h"
#include "ide/core/menutree.h"
#include "ide/core/plugincontract.h"

class CChildFrame;
class CFrameSolutionHost;
class CComQDocViewer;
class CDocumentOpener;
class CMDialogBar;
class CMStateBar;
class CMyMultiDocTemplate;
class COutputWnd;
class CPropertiesWnd;
class CQinComDocTable;
class CRecentSolutionList;
class CQProject;
class CQSolution;
class CSolutionInstanceWatcher;
class CSolutionView;
class CTessorApp;
class CTessorDoc;
class CTessorView;
class CTipWnd;
class QAction;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
struct OUTPUT_LINE_RECORD;

// Ids of the frame.
enum : uint32_t {
    ID_WINDOW_MANAGER = 131,
    ID_VIEW_SOLUTION = 133,
    ID_VIEW_FIND_REPLACE = 149,
    ID_VIEW_PROPERTIES = 150,
    ID_VIEW_LOOK_FIRST = 205,
    ID_VIEW_LOOK_LAST = 219,
    ID_PLUGIN_BAR_FIRST = 1059,
    ID_PLUGIN_BAR_LAST = 2100,
    ID_WINDOW_CLOSE_ALL = 32808,
    ID_WINDOW_CLOSE_OTHERS = 32810,
    ID_INDICATOR_LINE = 32811,
    ID_INDICATOR_COLUMN = 32812,
    ID_INDICATOR_INPUT_METHOD = 32813,
    // The recent-solution entries of the File menu, the most recent first.
    ID_FILE_MRU_FIRST = 57616,
    ID_FILE_MRU_LAST = 57621,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// A docking pane around a window that a plug-in made; the window is the
// pane's from then on and goes with it.
class CPluginUIWnd;
// A tool bar of one plug-in function set.
class CPluginToolBar;

class CMainFrame : public QMainWindow {
public:
    static constexpr int kMaxPluginPanes = 10;

    CMainFrame(CTessorApp& core, CQSolution& solution, CQinComDocTable& open_docs);
    ~CMainFrame() override;

    // The creation sequence; false when a step failed (the IDE then ends).
    bool Create();

    // --- parts ---
    CTessorApp& Core() const { return core_; }
    CQSolution& Solution() const { return solution_; }
    CQinComDocTable& OpenDocs() const { return open_docs_; }
    CMyMultiDocTemplate& Documents() const { return *template_; }
    CDocumentOpener& Opener() const { return *opener_; }
    QMdiArea* GetMdiArea() const { return mdi_; }
    CMStateBar* GetStatusBar() const { return status_; }
    COutputWnd* GetOutputPane() const { return output_; }
    CSolutionView* GetSolutionPane() const { return solution_pane_; }
    CPropertiesWnd* GetPropertiesPane() const { return properties_; }
    CMDialogBar* GetFindBar() const { return find_bar_; }
    // The hover tip window.
    CTipWnd* GetTipWindow() const { return tip_wnd_; }
    QToolBar* GetStandardToolBar() const { return standard_bar_; }
    // Called when the window is about to close (the solution closed), while
    // it is still shown: the place to take its state for the next start.
    std::function<void()> before_close;
    // The recent-solution list the File menu shows (null: none).
    void SetRecentSolutions(CRecentSolutionList* recent) { recent_ = recent; }
    CRecentSolutionList* GetRecentSolutions() const { return recent_; }
    // A project leaves the solution (the solution pane removes it): its
    // debugging session, if any, stops.
    std::function<void(CQProject* project)> project_removed;
    // The plug-in tool bars first, then the plug-in panes.
    const std::vector<QWidget*>& GetPluginBars() const { return plugin_bars_; }
    int GetFirstPluginPaneIndex() const { return first_plugin_pane_; }
    // The dock of a built-in pane id (133, 149, 150, 132), or null.
    QWidget* GetPane(uint32_t id) const;

    // --- documents ---
    CChildFrame* GetActiveChild() const;
    CTessorDoc* GetActiveDocument() const;
    CTessorView* GetActiveView() const;
    CComQDocViewer* GetActiveViewer() const;
    // Ctrl+Tab: the window active before the current one (false when there
    // is none or it is the current one), or the next one.
    bool ActivatePreviousDocumentWindow();
    void ActivateNextDocumentWindow();
    // Re-lays out the document windows soon (after documents were placed).
    void PostRecalcLayout();
    // A solution was just opened or closed.
    void MarkSolutionChanged();

    // --- commands ---
    // With a state record: the command's state, true when someone knows it.
    // Without: runs it, true when someone handled it.
    // During a busy wait (ide/ui/busywait.h) only the commands that show
    // or hide panes and bars or change the look run; the others are
    // disabled, and refused with a word in the status bar. The key filter,
    // the application's RunCommand and the window's close ask the same
    // (退出 runs: its close is held until the wait has ended).
    bool RouteCommand(uint32_t command, FUNCTION_STATE* state);
    static bool IsCommandFreeWhileBusy(uint32_t command);
    // A close, Quit or session end held for a busy wait now goes ahead: the
    // status text that told it was held goes (also when it is then cancelled).
    void EndHeldNote();
    // A busy wait has ended: the status text that told of a command or an
    // edit refused during it goes.
    void EndRefusedNote();
    // The solution tree's command for one of its keyed commands (the
    // standard edit commands cut, copy, paste and delete, and open, rename
    // and properties) while the tree has the focus (not while a label is
    // edited); 0 otherwise.
    uint32_t SolutionTreeCommandOf(uint32_t command) const;
    // The main window's accelerator table: the plug-ins' keys, the IDE's hot
    // keys, then the solution pane's keys.
    const CAcceleratorList& GetAccelerators() const { return accelerators_; }
    // Runs a command unless it reports disabled; true when it was handled.
    bool ExecuteCommand(uint32_t command);
    // The frame's key filter (hot-key code of a key press); true: consumed.
    bool FilterKey(uint32_t code, QWidget* focus);
    // The idle update: panes to refresh, the caption, the status panes, the
    // titles and the tool-bar buttons.
    void OnIdleUpdate();
    // Shows a pop-up menu at a screen point; its commands go to RouteCommand.
    void ShowPopupMenu(const std::vector<MENU_NODE>& items, const QPoint& screen_point);
    // The frame's pop-up menu of bars and panes (328).
    void ShowPaneMenu(const QPoint& screen_point);

    // --- caption ---
    // Composes the caption; without force only when something changed.
    void UpdateFrameTitle(bool force);
    static QString ApplicationTitle();

    // --- panes ---
    void ShowFindReplaceBar(bool replace, const char16_t* text);
    void ApplyColorSettings();
    void ShowOutputPane();
    // Jumps to the source position of a double-clicked output line.
    void OnOutputLineActivated(int page, const OUTPUT_LINE_RECORD& record, const std::u16string& text);
    // Application look (205-219); stored as the setting app_look. With
    // style_set the look's style and palette are in place already.
    void ApplyLook(uint32_t look, bool style_set = false);
    void ApplyLookToToolBars(const QColor& window, bool dark);
    uint32_t GetLook() const { return look_; }
    // The text of the plug-in bar submenu item i (0-based).
    static std::u16string PluginBarMenuText(int i, const std::u16string& caption);

    // --- plug-in windows ---
    // Answers the id after the last tool bar made.
    int CreatePluginToolBars();
    void CreatePluginWindows(int first_id);

    // The paint surface shared by all viewers (a QPaintDevice*).
    void* GetSharedMemoryDC(int32_t width, int32_t height);

    // The menus (MENU_NODE form) the frame shows: with or without a document.
    const std::vector<MENU_NODE>& GetMenu(bool document_mode) const {
        return document_mode ? document_menu_ : frame_menu_;
    }
    bool IsDocumentMenuShown() const { return document_menu_shown_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The idle text in the status bar in place of the IDE's message
    // `message`, when that is what it shows.
    void EndStatusNote(int message);
    bool RouteFrameTable(uint32_t command, FUNCTION_STATE* state);
    bool RouteFrameCommands(uint32_t command, FUNCTION_STATE* state);
    void BuildMenus();
    void ShowMenuBar(bool document_mode);
    void FillMenu(QMenu* menu, const std::vector<MENU_NODE>& items);
    QAction* MakeCommandAction(QObject* parent, const std::u16string& text, uint32_t command);
    void UpdateMenuStates(QMenu* menu);
    void UpdateActionState(QAction* action);
    void FillPluginBarMenu(QMenu* menu);
    static bool HoldsPluginBarList(QMenu* menu);
    // The recent-solution pop-up: one entry per solution, "&<n> <path>".
    void FillRecentMenu(QMenu* menu);
    bool CreateStandardToolBar();
    void CreatePanes();
    void DockPanes();
    void TogglePane(QWidget* pane);
    bool IsPaneVisible(QWidget* pane) const;
    void UpdateStatusPanes();
    void OnSubWindowActivated(QMdiSubWindow* window);
    void OnRecalcLayout();
    void RunWindowManager();
    void ShowTabMenu(const QPoint& tab_bar_point);
    QString CommandPrompt(uint32_t command) const;

    CTessorApp& core_;
    CQSolution& solution_;
    CQinComDocTable& open_docs_;
    std::unique_ptr<CMyMultiDocTemplate> template_;
    std::unique_ptr<CDocumentOpener> opener_;
    CRecentSolutionList* recent_ = nullptr;
    std::unique_ptr<CFrameSolutionHost> solution_host_;
    // Answers other IDE processes whether this one has their solution open.
    std::unique_ptr<CSolutionInstanceWatcher> instance_watcher_;
    QMdiArea* mdi_ = nullptr;
    QToolBar* standard_bar_ = nullptr;
    CMStateBar* status_ = nullptr;
    CMDialogBar* find_bar_ = nullptr;
    CTipWnd* tip_wnd_ = nullptr;
    CSolutionView* solution_pane_ = nullptr;
    CPropertiesWnd* properties_ = nullptr;
    COutputWnd* output_ = nullptr;
    std::vector<QWidget*> plugin_bars_;
    int first_plugin_pane_ = -1;
    std::vector<MENU_NODE> frame_menu_;
    std::vector<MENU_NODE> document_menu_;
    bool document_menu_shown_ = false;
    bool menus_built_ = false;
    CAcceleratorList accelerators_;
    uint32_t look_ = 0;
    // caption cache
    std::u16string last_solution_name_;
    bool last_modified_ = false;
    CTessorDoc* last_doc_ = nullptr;
    CComQDocViewer* last_viewer_ = nullptr;
    std::u16string last_doc_title_;  // the active document's title in the caption
    bool caption_set_ = false;
    // idle
    void* last_active_object_ = nullptr;
    bool solution_just_changed_ = false;
    bool relayout_posted_ = false;
    bool in_idle_ = false;
    // A close asked for during a busy wait, carried out when it ends.
    bool close_held_ = false;
    // document windows for Ctrl+Tab
    QPointer<QMdiSubWindow> previous_child_;
    QPointer<QMdiSubWindow> current_child_;
    CSharedSurface shared_dc_;
    std::vector<std::pair<uint32_t, QIcon>> command_icons_;
    QMetaObject::Connection idle_connection_;
};
