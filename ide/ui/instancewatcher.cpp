/*
 * Connects the single-instance server to Qt's event loop. Start opens the server in a socket
 * folder and creates a socket notifier that calls ProcessPending whenever the listening socket
 * becomes readable, so queries are answered on this object's thread. The free functions let a
 * process that is about to open a solution ask the other processes and switch to one of them.
 */
#include "ide/ui/instancewatcher.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include "ide/core/messagebox.h"
#include "ide/core/solution/qsolution.h"

CSolutionInstanceWatcher::CSolutionInstanceWatcher(QObject* parent) : QObject(parent) {}

CSolutionInstanceWatcher::~CSolutionInstanceWatcher() { Stop(); }

bool CSolutionInstanceWatcher::Start(CSolutionInstanceServer::SolutionQuery is_open,
                                     CSolutionInstanceServer::ActivateRequest activate, const std::string& folder) {
    // Restarting first deletes the old notifier and stops the server, so a second Start never
    // leaves a notifier watching an old socket.
    Stop();
    folder_ = folder;
    if (folder_.empty() && !gGetInstanceFolder(folder_)) return false;
    if (!server_.Start(folder_, std::move(is_open), std::move(activate))) return false;
    // The notifier belongs to this object and is deleted in Stop before the server stops, so its
    // lambda never runs on a stopped server.
    notifier_ = new QSocketNotifier(server_.GetListenFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { server_.ProcessPending(); });
    return true;
}

bool CSolutionInstanceWatcher::StartForWindow(QWidget* window, const CQSolution* solution) {
    // QPointer becomes null if the window is destroyed, and gBringWindowToFront then returns
    // without doing anything.
    QPointer<QWidget> target = window;
    return Start([solution](const std::u16string& path) { return solution && solution->IsOpen() && gIsSameSolutionFile(solution->GetPath(), path); },
                 [target] { gBringWindowToFront(target); });
}

void CSolutionInstanceWatcher::Stop() {
    delete notifier_;
    notifier_ = nullptr;
    server_.Stop();
}

bool gFindOtherInstanceWithSolution(const std::u16string& path, SOLUTION_INSTANCE* found) {
    std::string folder;
    if (!gGetInstanceFolder(folder)) return false;
    return gFindInstanceWithSolution(folder, path, found);
}

bool gSwitchToInstanceWithSolution(const std::u16string& path) {
    SOLUTION_INSTANCE other;
    if (!gFindOtherInstanceWithSolution(path, &other)) return false;
    int answer = gAskYesNoCancel(43, path.c_str());
    if (answer == MESSAGE_BOX_YES) gActivateInstance(other);
    return answer != MESSAGE_BOX_NO;
}

void gBringWindowToFront(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
