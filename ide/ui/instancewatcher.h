// The one-instance service of a running IDE on Qt's event loop: the
// process's socket is watched, and each question of another IDE process is
// answered on the user-interface thread, where the open solution lives.
#pragma once

#include <QObject>

#include <string>

#include "ide/core/solutioninstance.h"

class CQSolution;
class QSocketNotifier;
class QWidget;

class CSolutionInstanceWatcher : public QObject {
public:
    explicit CSolutionInstanceWatcher(QObject* parent = nullptr);
    ~CSolutionInstanceWatcher() override;

    // Listens in the user's socket folder (or the given one). `is_open`
    // answers whether this process has an absolute solution path open (on
    // Linux two names that differ in letter case are two files);
    // `activate` brings the main window to the front.
    bool Start(CSolutionInstanceServer::SolutionQuery is_open, CSolutionInstanceServer::ActivateRequest activate,
               const std::string& folder = std::string());
    // The same for a main window and the solution it shows, found by its
    // path or by the file's identity (gIsSameSolutionFile).
    bool StartForWindow(QWidget* window, const CQSolution* solution);
    void Stop();
    bool IsListening() const { return server_.IsListening(); }
    const std::string& GetFolder() const { return folder_; }

private:
    CSolutionInstanceServer server_;
    QSocketNotifier* notifier_ = nullptr;
    std::string folder_;
};

// Another IDE process that has the solution open; false when none answers
// yes (or the socket folder is unusable).
bool gFindOtherInstanceWithSolution(const std::u16string& path, SOLUTION_INSTANCE* found);
// Before this process opens a solution: when another IDE process has it
// open, question 43 offers to switch there. Yes brings that process's
// window forward and Cancel does nothing; both answer true (the open is
// done). No, or no other process, answers false: open it here.
bool gSwitchToInstanceWithSolution(const std::u16string& path);
// Shows, raises and activates a main window (the answer to an activation
// request).
void gBringWindowToFront(QWidget* window);
