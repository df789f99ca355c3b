// The main frame's command routing, menus, key filter and idle update.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

#include "foundation/pathutil.h"
#include "foundation/uiutil.h"
#include "ide/core/hotkeys.h"
#include "ide/core/idecommandids.h"
#include "ide/core/messagetable.h"
#include "ide/core/plugincommandids.h"
#include "ide/core/plugincommands.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/tessorapp.h"
#include "ide/core/viewercontract.h"
#include "ide/core/workspacestate.h"
#include "ide/ui/busywait.h"
#include "ide/ui/childframe.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/framemenu.h"
#include "ide/ui/tipwnd.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/qt/qtkeymap.h"
#include "platform/wformat.h"

namespace {

constexpr char kCommandProperty[] = "tessorCommand";
// Marks the pop-up that lists the plug-ins' bars and panes.
constexpr char kPluginBarListProperty[] = "tessorPluginBarList";
constexpr uint32_t kVkF10 = 0x79;
constexpr uint32_t kVkF3 = 0x72;

uint32_t CommandOf(const QAction* action) {
    QVariant v = action->property(kCommandProperty);
    return v.isValid() ? v.toUInt() : 0;
}

// The hot-key code of a key press: the pad's digits and signs count as the
// main keys; 0 for a key without a name.
uint32_t HotkeyOfEvent(const QKeyEvent* event) {
    uint32_t code = gKeyCodeFromKeyEvent(event);
    uint32_t vk = code & kHotKeyKeyMask;
    if (vk >= 0x60 && vk <= 0x69) vk = '0' + (vk - 0x60);
    else if (vk == 0x6D) vk = 0xBD;
    else if (vk == 0x6E) vk = 0xBE;
    else if (vk == 0x6F) vk = 0xBF;
    const char16_t* name = gGetKeyName(int32_t(vk));
    if (!name || !*name) return 0;
    return (code & ~kHotKeyKeyMask) | vk;
}

bool IsStandardEditCommand(uint32_t command) {
    for (const STANDARD_EDIT_COMMAND& c : kStandardEditCommands)
        if (uint32_t(c.command_id) == command) return true;
    return false;
}

CTessorView* ViewOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* view = dynamic_cast<CTessorView*>(w)) return view;
    return nullptr;
}

// A modal window of the application was hidden: once it has gone, and when
// no window is active (there is no window manager to pass the activation
// on), the window under it becomes active again: the next modal one, or
// the frame, so that keys reach it.
void ActivateWindowUnderClosedDialog(QWidget* frame, QObject* hidden) {
    auto* window = qobject_cast<QWidget*>(hidden);
    if (!window || !window->isWindow() || !window->isModal() || window == frame) return;
    QTimer::singleShot(0, frame, [frame] {
        if (QApplication::activeWindow() || QApplication::activePopupWidget()) return;
        QWidget* next = QApplication::activeModalWidget();
        if (!next) next = frame;
        if (next->isVisible()) next->activateWindow();
    });
}

}  // namespace

// --- routing ---

bool CMainFrame::RouteFrameTable(uint32_t command, FUNCTION_STATE* state) {
    if (gIsPluginCommandRange(command)) return false;
    QWidget* pane = nullptr;
    switch (command) {
        case ID_VIEW_SOLUTION:
        case ID_VIEW_FIND_REPLACE:
        case ID_VIEW_PROPERTIES:
        case ID_VIEW_OUTPUT: pane = GetPane(command); break;
        default: return false;
    }
    if (state) state->flags |= IsPaneVisible(pane) ? kFunctionStateChecked : kFunctionStateUnchecked;
    else TogglePane(pane);
    return true;
}

bool CMainFrame::RouteFrameCommands(uint32_t command, FUNCTION_STATE* state) {
    if (command >= ID_VIEW_LOOK_FIRST && command <= ID_VIEW_LOOK_LAST) {
        if (state) state->flags |= command == look_ ? kFunctionStateChecked : kFunctionStateUnchecked;
        else ApplyLook(command);
        return true;
    }
    if (command >= ID_PLUGIN_BAR_FIRST && command <= ID_PLUGIN_BAR_LAST) {
        size_t index = command - ID_PLUGIN_BAR_FIRST;
        QWidget* bar = index < plugin_bars_.size() ? plugin_bars_[index] : nullptr;
        if (state) {
            if (!bar) state->flags |= kFunctionStateDisabled;
            else state->flags |= IsPaneVisible(bar) ? kFunctionStateChecked : kFunctionStateUnchecked;
        } else if (bar) {
            TogglePane(bar);
        }
        return true;
    }
    if (command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST) {
        size_t index = command - ID_FILE_MRU_FIRST;
        const bool known = recent_ && index < recent_->GetEntries().size();
        if (state) {
            if (!known) state->flags |= kFunctionStateDisabled;
        } else if (known) {
            const std::u16string path = recent_->GetEntries()[index];
            // A solution that is gone leaves the list.
            if (!opener_->OpenSolutionOrProject(path.c_str(), true) && !gPathExists(path.c_str()))
                recent_->Remove(path);
        }
        return true;
    }
    switch (command) {
        case ID_VIEW_TOOLBAR:
        case ID_VIEW_STATUS_BAR: {
            QWidget* bar = GetPane(command);
            if (state) state->flags |= IsPaneVisible(bar) ? kFunctionStateChecked : kFunctionStateUnchecked;
            else TogglePane(bar);
            return true;
        }
        case ID_WINDOW_CLOSE_ALL:
        case ID_WINDOW_CLOSE_OTHERS:
            if (state) {
                if (template_->GetDocumentCount() == 0) state->flags |= kFunctionStateDisabled;
            } else {
                opener_->CloseDocumentsExcept(command == ID_WINDOW_CLOSE_OTHERS ? GetActiveDocument() : nullptr,
                                              false);
            }
            return true;
        case ID_WINDOW_MANAGER:
            if (!state) RunWindowManager();
            return true;
        case ID_APP_EXIT:
            if (!state) close();
            return true;
        default: return false;
    }
}

// The pane's keyed commands (and the tool bar's cut, copy and paste, whose
// ids they share) act on the solution tree while it has the focus, with the
// tree's own enabling.
uint32_t CMainFrame::SolutionTreeCommandOf(uint32_t command) const {
    if (!solution_pane_ || !CSolutionView::HasKeyedCommand(command)) return 0;
    CSolutionTreeCtrl* tree = solution_pane_->GetTree();
    QWidget* focus = QApplication::focusWidget();
    if (!tree || !focus || focus != tree || tree->IsEditingLabel() || tree->IsDragging()) return 0;
    return command;
}

// During a busy wait only what shows or hides windows and bars, or changes
// the look, runs: everything else could start a build or run, open or close
// a solution or end the IDE under the work that is waited for. 退出 runs as
// the window's close: the close is held until the wait has ended.
bool CMainFrame::IsCommandFreeWhileBusy(uint32_t command) {
    switch (command) {
        case ID_APP_EXIT:
        case ID_VIEW_SOLUTION:
        case ID_VIEW_FIND_REPLACE:
        case ID_VIEW_PROPERTIES:
        case ID_VIEW_OUTPUT:
        case ID_VIEW_TOOLBAR:
        case ID_VIEW_STATUS_BAR: return true;
        default:
            return (command >= ID_VIEW_LOOK_FIRST && command <= ID_VIEW_LOOK_LAST) ||
                   (command >= ID_PLUGIN_BAR_FIRST && command <= ID_PLUGIN_BAR_LAST);
    }
}

bool CMainFrame::RouteCommand(uint32_t command, FUNCTION_STATE* state) {
    if (command == 0) return false;
    if (!gIsCommandAllowedNow(command)) {
        if (state) state->flags |= kFunctionStateDisabled;
        else core_.SetStatusText(gGetIdeMessage(kMsgRefusedWhileBusy));
        return true;
    }
    // What a busy wait holds back runs only after the command.
    std::optional<CCommandRunScope> running;
    if (!state) running.emplace();
    if (uint32_t tree_command = SolutionTreeCommandOf(command)) {
        if (state) {
            if (!solution_pane_->IsCommandEnabled(tree_command)) state->flags |= kFunctionStateDisabled;
        } else {
            solution_pane_->RunCommand(tree_command);
        }
        return true;
    }
    if (RouteFrameTable(command, state)) return true;
    if (CTessorView* view = GetActiveView())
        if (view->RouteCommand(command, state)) return true;
    if (CTessorDoc* doc = GetActiveDocument())
        if (doc->RouteCommand(command, state)) return true;
    if (RouteFrameCommands(command, state)) return true;
    if (state) {
        FUNCTION_STATE core_state{};
        if (!core_.QueryCommandState(command, core_state)) return false;
        state->flags |= core_state.flags;
        if (core_state.text[0]) std::copy(std::begin(core_state.text), std::end(core_state.text), state->text);
        return true;
    }
    return core_.RunCommand(command);
}

bool CMainFrame::ExecuteCommand(uint32_t command) {
    FUNCTION_STATE state{};
    if (!RouteCommand(command, &state)) return false;
    if (state.flags & kFunctionStateDisabled) return true;
    RouteCommand(command, nullptr);
    return true;
}

// --- keys ---

bool CMainFrame::FilterKey(uint32_t code, QWidget* focus) {
    uint32_t key = code & kHotKeyKeyMask;
    // Every key route (a document's view, the application's hot keys, the
    // accelerators) asks here first: during a busy wait a key whose command
    // may not run is used up and refused.
    uint32_t keyed = core_.FindCommandIdByHotkey(code);
    if (keyed == 0) keyed = SolutionTreeCommandOf(accelerators_.FindCommand(code));
    if (keyed != 0 && !gIsCommandAllowedNow(keyed)) {
        core_.SetStatusText(gGetIdeMessage(kMsgRefusedWhileBusy));
        return true;
    }
    const CCommandRunScope running;
    // The notification step: Ctrl alone, Ctrl+Tab, ESC.
    if (code == VKEY_CONTROL || code == kHotkeyCtrlTab || code == VKEY_ESCAPE) {
        if (core_.OnHotkey(code)) return true;
        if (code != VKEY_ESCAPE) return code != VKEY_CONTROL;
    }
    // F3, Shift+F3 and ESC inside the find bar are the bar's.
    if (find_bar_ && focus && find_bar_->isAncestorOf(focus)) {
        CMFindDialog* dialog = find_bar_->GetDialog();
        uint32_t modifiers = code & ~kHotKeyKeyMask;
        if (key == kVkF3 && (modifiers == 0 || modifiers == kHotKeyShift)) {
            dialog->Search(modifiers == 0 ? CMFindDialog::MODE_NEXT : CMFindDialog::MODE_PREVIOUS, true);
            return true;
        }
        if (code == VKEY_ESCAPE) {
            dialog->CancelFind();
            return true;
        }
    }
    if (CTessorView* view = ViewOf(focus))
        if (view->TranslateKey(code)) return true;
    uint32_t command = core_.FindCommandIdByHotkey(code);
    if (command != 0 && RouteFrameTable(command, nullptr)) return true;
    // The edit keys (Ctrl+C, Del, ...) belong to the focused control outside
    // the document views: a tree or an edit handles them itself.
    if (command != 0 && !(IsStandardEditCommand(command) && focus && focus != this && !ViewOf(focus)))
        if (ExecuteCommand(command)) return true;
    // The accelerator table: the solution pane's keys run on the tree while
    // it has the focus; elsewhere Enter, Del and F2 stay the focused
    // control's (the find bar's field, an editor, a label being edited).
    const uint32_t accelerated = accelerators_.FindCommand(code);
    if (accelerated != 0 && SolutionTreeCommandOf(accelerated) != 0) return ExecuteCommand(accelerated);
    // F10 never opens the menu.
    return key == kVkF10;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (tip_wnd_) tip_wnd_->FilterInputMessage(event, watched);
    QEvent::Type type = event->type();
    if (type == QEvent::Hide) ActivateWindowUnderClosedDialog(this, watched);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = widget ? widget->window() : nullptr;
    // The frame's panes are its own also while they float (the solution
    // tree's keys are in the frame's table).
    const bool own_window = window == this || (qobject_cast<QDockWidget*>(window) && window->parentWidget() == this);
    // A key that reaches the frame's widgets is a hot key also while no
    // window is active (no window manager after a dialog); never under a
    // modal window.
    if (!own_window || QApplication::activeModalWidget()) return false;
    QWidget* focus = window->isActiveWindow() ? QApplication::focusWidget() : window->focusWidget();
    if (focus ? widget != focus : widget != this) return false;  // each key once, at its target
    auto* key_event = static_cast<QKeyEvent*>(event);
    uint32_t raw = gKeyCodeFromKeyEvent(key_event);
    if (type == QEvent::KeyRelease) return (raw & kHotKeyKeyMask) == kVkF10;
    uint32_t code = HotkeyOfEvent(key_event);
    if (code == 0) return (raw & kHotKeyKeyMask) == kVkF10;
    return FilterKey(code, focus);
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        if (status_) {
            QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            // A prompt's end (a menu closed) during a busy wait gives back
            // what the wait shows; else the idle text.
            if (!tip.isEmpty()) status_->SetPromptText(gFromQString(tip));
            else if (gIsBusyWaiting()) status_->ShowStatusTextAgain();
            else status_->SetPromptText(u"就绪");
        }
        return true;
    }
    return QMainWindow::event(event);
}

// --- menus ---

QString CMainFrame::CommandPrompt(uint32_t command) const {
    if (command == ID_WINDOW_MANAGER) return gToQString(gGetIdeMessage(40));
    if (command >= ID_PLUGIN_BAR_FIRST && command <= ID_PLUGIN_BAR_LAST) return gToQString(gGetIdeMessage(41));
    if (gIsPluginCommandRange(command))
        if (const FUNCTION_ENTRY* entry = core_.GetPluginCommands().FindEntry(command))
            if (entry->description && *entry->description) return gToQString(entry->description);
    return QString();
}

QAction* CMainFrame::MakeCommandAction(QObject* parent, const std::u16string& text, uint32_t command) {
    auto* action = new QAction(gToQString(text), parent);
    action->setProperty(kCommandProperty, command);
    action->setStatusTip(CommandPrompt(command));
    for (const auto& [id, icon] : command_icons_)
        if (id == command) action->setIcon(icon);
    QObject::connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
    return action;
}

void CMainFrame::BuildMenus() {
    CAcceleratorList frame_keys;
    CAcceleratorList document_keys;
    frame_menu_ = gIdeMenuBar();
    document_menu_ = gIdeMenuBar();
    core_.GetPluginCommands().MergePluginMenus(frame_menu_, false, frame_keys);
    core_.GetPluginCommands().MergePluginMenus(document_menu_, true, document_keys);
    accelerators_ = document_keys;
    CSolutionView::AddKeysTo(accelerators_);
    menus_built_ = true;
    ShowMenuBar(false);
}

void CMainFrame::FillMenu(QMenu* menu, const std::vector<MENU_NODE>& items) {
    for (const MENU_NODE& node : items) {
        if (node.IsSeparator()) {
            menu->addSeparator();
        } else if (node.IsPopup()) {
            QMenu* sub = menu->addMenu(gToQString(node.text));
            FillMenu(sub, node.items);
            QObject::connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateMenuStates(sub); });
        } else {
            menu->addAction(MakeCommandAction(menu, node.text, node.command));
        }
    }
}

void CMainFrame::ShowMenuBar(bool document_mode) {
    document_menu_shown_ = document_mode;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (const MENU_NODE& top : GetMenu(document_mode)) {
        QMenu* menu = bar->addMenu(gToQString(top.text));
        FillMenu(menu, top.items);
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuStates(menu); });
    }
}

void CMainFrame::UpdateActionState(QAction* action) {
    uint32_t command = CommandOf(action);
    if (command == 0) return;
    FUNCTION_STATE state{};
    bool known = RouteCommand(command, &state);
    bool enabled = known && !(state.flags & kFunctionStateDisabled);
    if (action->isEnabled() != enabled) action->setEnabled(enabled);
    if (state.flags & (kFunctionStateChecked | kFunctionStateUnchecked)) {
        action->setCheckable(true);
        bool checked = (state.flags & kFunctionStateChecked) != 0;
        if (action->isChecked() != checked) action->setChecked(checked);
    }
    if (state.text[0]) action->setText(gToQString(state.text));
}

void CMainFrame::FillRecentMenu(QMenu* menu) {
    menu->clear();
    const size_t count = recent_ ? recent_->GetEntries().size() : 0;
    for (size_t i = 0; i < count; ++i) {
        std::u16string text = u"&" + gFromQString(QString::number(i + 1)) + u" " + recent_->GetEntries()[i];
        menu->addAction(MakeCommandAction(menu, text, ID_FILE_MRU_FIRST + uint32_t(i)));
    }
    // An empty list keeps one disabled entry, so the pop-up still opens.
    if (count == 0) menu->addAction(MakeCommandAction(menu, u"(空)", ID_FILE_MRU_FIRST));
}

void CMainFrame::UpdateMenuStates(QMenu* menu) {
    bool has_bar_list = false;
    bool has_recent_list = false;
    for (QAction* action : menu->actions()) {
        uint32_t command = CommandOf(action);
        if (command >= ID_PLUGIN_BAR_FIRST && command <= ID_PLUGIN_BAR_LAST) has_bar_list = true;
        if (command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST) has_recent_list = true;
    }
    if (has_bar_list) FillPluginBarMenu(menu);
    if (has_recent_list) FillRecentMenu(menu);
    for (QAction* action : menu->actions()) {
        if (!action->menu()) {
            UpdateActionState(action);
        } else if (action->menu()->property(kPluginBarListProperty).toBool() || HoldsPluginBarList(action->menu())) {
            // the plug-ins' bars and panes: listed when the pop-up opens,
            // the pop-up itself disabled when there are none
            FillPluginBarMenu(action->menu());
            action->setEnabled(!plugin_bars_.empty());
        }
    }
}

bool CMainFrame::HoldsPluginBarList(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        uint32_t command = CommandOf(action);
        if (command >= ID_PLUGIN_BAR_FIRST && command <= ID_PLUGIN_BAR_LAST) return true;
    }
    return false;
}

void CMainFrame::FillPluginBarMenu(QMenu* menu) {
    menu->setProperty(kPluginBarListProperty, true);
    QAction* at = nullptr;
    for (QAction* action : menu->actions()) {
        uint32_t command = CommandOf(action);
        if (command < ID_PLUGIN_BAR_FIRST || command > ID_PLUGIN_BAR_LAST) continue;
        if (!at) {
            QList<QAction*> all = menu->actions();
            qsizetype i = all.indexOf(action);
            at = i + 1 < all.size() ? all[i + 1] : nullptr;
            // the item after the old list stays as the insertion point
            while (at && CommandOf(at) >= ID_PLUGIN_BAR_FIRST && CommandOf(at) <= ID_PLUGIN_BAR_LAST) {
                qsizetype j = all.indexOf(at);
                at = j + 1 < all.size() ? all[j + 1] : nullptr;
            }
        }
        menu->removeAction(action);
        action->deleteLater();
    }
    for (size_t i = 0; i < plugin_bars_.size(); ++i) {
        std::u16string caption = gFromQString(plugin_bars_[i]->windowTitle());
        QAction* action = MakeCommandAction(menu, PluginBarMenuText(int(i), caption), ID_PLUGIN_BAR_FIRST + i);
        menu->insertAction(at, action);
    }
}

void CMainFrame::ShowPopupMenu(const std::vector<MENU_NODE>& items, const QPoint& screen_point) {
    QMenu menu(this);
    FillMenu(&menu, items);
    UpdateMenuStates(&menu);
    menu.exec(screen_point);
}

void CMainFrame::ShowPaneMenu(const QPoint& screen_point) {
    std::vector<MENU_NODE> items = {
        MENU_NODE::Command(u"工具条(&T)", ID_VIEW_TOOLBAR),
        MENU_NODE::Command(u"状态栏(&B)", ID_VIEW_STATUS_BAR),
        MENU_NODE::Separator(),
        MENU_NODE::Command(gGetIdeMessage(5), ID_VIEW_SOLUTION),
        MENU_NODE::Command(gGetIdeMessage(7), ID_VIEW_FIND_REPLACE),
        MENU_NODE::Command(gGetIdeMessage(8), ID_VIEW_PROPERTIES),
        MENU_NODE::Command(gGetIdeMessage(6), ID_VIEW_OUTPUT),
    };
    if (!plugin_bars_.empty()) {
        items.push_back(MENU_NODE::Separator());
        items.push_back(MENU_NODE::Command(u"", ID_PLUGIN_BAR_FIRST));
    }
    ShowPopupMenu(items, screen_point);
}

void CMainFrame::ShowTabMenu(const QPoint& tab_bar_point) {
    auto* tabs = qobject_cast<QTabBar*>(sender());
    if (!tabs) tabs = mdi_->findChild<QTabBar*>();
    if (!tabs) return;
    int index = tabs->tabAt(tab_bar_point);
    if (index < 0) return;
    QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (index < windows.size()) mdi_->setActiveSubWindow(windows[index]);
    ShowPopupMenu(gDocumentTabMenu(), tabs->mapToGlobal(tab_bar_point));
}

// The window manager: the open document windows, to activate or close.
void CMainFrame::RunWindowManager() {
    QDialog dialog(this);
    dialog.setWindowTitle(gToQString(gGetIdeMessage(40)));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    layout->addWidget(list);
    const std::vector<CTessorDoc*>& docs = template_->GetDocuments();
    for (CTessorDoc* doc : docs) list->addItem(gToQString(doc->BuildTitle()));
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* activate = buttons->addButton(QStringLiteral("激活(&A)"), QDialogButtonBox::AcceptRole);
    QPushButton* close_window = buttons->addButton(QStringLiteral("关闭窗口(&C)"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(activate, &QAbstractButton::clicked, &dialog, [&] {
        int row = list->currentRow();
        if (row >= 0 && size_t(row) < docs.size()) docs[size_t(row)]->Activate();
        dialog.accept();
    });
    QObject::connect(close_window, &QAbstractButton::clicked, &dialog, [&] {
        int row = list->currentRow();
        if (row < 0 || size_t(row) >= docs.size()) return;
        if (docs[size_t(row)]->CloseWithSavePrompt(false)) delete list->takeItem(row);
    });
    dialog.exec();
}

// --- idle ---

void CMainFrame::UpdateStatusPanes() {
    // The document window the panes speak of: the one that holds the
    // keyboard focus, else the active one, else the current one while the
    // frame is not the active window (a floating pane was clicked, as for a
    // message's double-click there, or another program has the focus).
    CTessorView* active_view = ViewOf(QApplication::focusWidget());
    if (active_view && active_view->window() != this) active_view = nullptr;
    if (!active_view) {
        CChildFrame* child = GetActiveChild();
        active_view = child ? child->GetView() : nullptr;
    }
    CComQDocViewer* viewer = active_view ? active_view->GetViewer() : nullptr;
    int64_t line = viewer ? viewer->GetStatusLine() : 0;
    int64_t column = viewer ? viewer->GetCurrentColumn() : 0;
    std::u16string text;
    if (line >= 1) gFormatWide(text, gGetIdeMessage(14), int32_t(line));
    else text = gGetIdeMessage(16);
    status_->SetPaneText(CMStateBar::kPaneLine, text);
    if (column >= 1) gFormatWide(text, gGetIdeMessage(15), int32_t(column));
    else text = gGetIdeMessage(17);
    status_->SetPaneText(CMStateBar::kPaneColumn, text);

    IComInputMethod* method = core_.GetGlobalSetting().GetResolvedInputMethod();
    const std::vector<IComInputMethod*>& methods = core_.GetPluginHost().GetInputMethods();
    if (!method && !methods.empty()) method = methods.front();
    std::u16string name = gGetIdeMessage(80);
    if (method) {
        IComLibInfo* info = gQueryInterface<IComLibInfo>(method->GetPluginObject());
        const LIB_INFO* lib = info ? info->GetLibInfo() : nullptr;
        if (lib && lib->display_name) name = lib->display_name;
    }
    status_->SetPaneText(CMStateBar::kPaneInputMethod, name);
}

void CMainFrame::OnIdleUpdate() {
    if (in_idle_ || !status_) return;
    in_idle_ = true;
    template_->FreeRemovedDocuments();
    // A project read again from its disk's file shows its tree anew.
    const bool reloaded = solution_.GetFileRecords().TakeTreeReloaded();
    if (reloaded) properties_->SetRefreshNeeded();
    if (solution_pane_->TakeRefreshNeeded() || solution_just_changed_ || reloaded) {
        solution_just_changed_ = false;
        solution_pane_->RefreshTree();
    }
    if (properties_->TakeRefreshNeeded()) properties_->Refresh();
    CTessorDoc* doc = GetActiveDocument();
    void* active_object = doc ? static_cast<void*>(doc->GetDocument()) : nullptr;
    if (active_object != last_active_object_) {
        find_bar_->GetDialog()->FillContentTypes();
        find_bar_->GetDialog()->UpdatePass();
        last_active_object_ = active_object;
    }
    for (CTessorDoc* open : template_->GetDocuments()) open->UpdateTitle();
    UpdateFrameTitle(false);
    properties_->ValidateShownData();

    bool document_mode = template_->GetDocumentCount() > 0;
    if (document_mode != document_menu_shown_) ShowMenuBar(document_mode);
    UpdateStatusPanes();
    for (QAction* action : standard_bar_->actions()) UpdateActionState(action);
    for (QWidget* bar : plugin_bars_)
        if (auto* tool_bar = dynamic_cast<QToolBar*>(bar))
            for (QAction* action : tool_bar->actions()) UpdateActionState(action);
    in_idle_ = false;
}
