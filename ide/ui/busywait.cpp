#include "ide/ui/busywait.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <system_error>
#include <thread>

namespace {

int g_busy_depth = 0;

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
        return true;
    }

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
