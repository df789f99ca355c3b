// The anchor of the start-up benchmark: an empty Qt Widgets window and
// nothing else. With TESSOR_SHOWN_STAMP naming a file, the moment the window
// is first exposed (steady clock, nanoseconds) is written there, as the IDE
// does for its main window.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CEmptyWindowStamp : public QObject {
public:
    CEmptyWindowStamp(QWidget* window, const char* path) : window_(window), path_(path) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || done_ || watched != window_->windowHandle() ||
            !window_->windowHandle()->isExposed())
            return false;
        done_ = true;
        long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        if (FILE* file = std::fopen(path_.c_str(), "w")) {
            std::fprintf(file, "%lld\n", now);
            std::fclose(file);
        }
        return false;
    }

private:
    QWidget* window_;
    std::string path_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    const char* path = std::getenv("TESSOR_SHOWN_STAMP");
    CEmptyWindowStamp stamp(&window, path ? path : "");
    if (path && *path) app.installEventFilter(&stamp);
    window.show();
    return app.exec();
}
