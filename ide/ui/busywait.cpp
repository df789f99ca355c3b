#include "ide/ui/busywait.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "ide/core/messagetable.h"
#include "ide/core/tessorapp.h"
#include "ide/ui/mainframe.h"

namespace {

int g_busy_depth = 0;
int g_command_depth = 0;

// Calls held until no busy wait and no command that could have waited runs.
struct HELD_CALL {
    QPointer<QObject> context;
    std::function<void()> call;
};
std::vector<HELD_CALL>& HeldCalls() {
    static std::vector<HELD_CALL> calls;
    return calls;
}

// Hands the held calls to the event loop once nothing holds them: the code
// that waited returns first.
void ReleaseHeldCalls() {
    if (g_busy_depth > 0 || g_command_depth > 0 || HeldCalls().empty()) return;
    std::vector<HELD_CALL> calls = std::move(HeldCalls());
    HeldCalls().clear();
    for (HELD_CALL& held : calls) {
        if (!held.context) continue;
        QObject* context = held.context.data();
        QTimer::singleShot(0, context, [context, call = std::move(held.call)]() mutable {
            // held again when a wait or a command began meanwhile
            if (g_busy_depth > 0 || g_command_depth > 0) HeldCalls().push_back({context, std::move(call)});
            else call();
        });
    }
}

// Each main window of the IDE.
template <typename Call>
void ForEachFrame(Call call) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<CMainFrame*>(window)) call(*frame);
}

class CQtBusyWait final : public IComBusyWait {
public:
    bool RunBusy(void (*work)(void* data), void* data) override {
        if (!work) return false;
        QObject waiter;  // where the work's end is posted (dropped with it)
        QEventLoop loop;
        std::atomic<bool> done{false};
        std::thread worker;
        try {
            worker = std::thread([&] {
                work(data);
                done.store(true);
                QMetaObject::invokeMethod(&waiter, [&loop] { loop.quit(); }, Qt::QueuedConnection);
            });
        } catch (const std::system_error&) {
            return false;
        }
        ++g_busy_depth;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        while (!done.load()) {
            loop.exec();
            // While the IDE is being ended its loops return at once: the
            // events are then handled here until the work has ended.
            if (!done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        worker.join();
        QApplication::restoreOverrideCursor();
        --g_busy_depth;
        // What was refused meanwhile may run now: the status bar no longer
        // says it may not.
        if (g_busy_depth == 0) ForEachFrame([](CMainFrame& frame) { frame.EndRefusedNote(); });
        ReleaseHeldCalls();
        return true;
    }

    bool MayChangeNow() override { return gMayChangeNow(); }

    void CallOnUiThread(void (*call)(void* data), void* data) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread()) {
            call(data);
            return;
        }
        QMetaObject::invokeMethod(app, [call, data] { call(data); }, Qt::BlockingQueuedConnection);
    }
};

}  // namespace

IComBusyWait* gGetBusyWait() {
    static CQtBusyWait wait;
    return &wait;
}

bool gIsBusyWaiting() { return g_busy_depth > 0; }

bool gIsCommandAllowedNow(uint32_t command) { return !gIsBusyWaiting() || CMainFrame::IsCommandFreeWhileBusy(command); }

bool gMayChangeNow() {
    if (!gIsBusyWaiting()) return true;
    ForEachFrame([](CMainFrame& frame) { frame.Core().SetStatusText(gGetIdeMessage(kMsgRefusedWhileBusy)); });
    return false;
}

void gCallWhenNotBusy(QObject* context, std::function<void()> call) {
    if (!call) return;
    if (!gIsBusyWaiting()) {
        call();
        return;
    }
    HeldCalls().push_back({context, std::move(call)});
}

CCommandRunScope::CCommandRunScope() { ++g_command_depth; }

CCommandRunScope::~CCommandRunScope() {
    --g_command_depth;
    ReleaseHeldCalls();
}
