// For the start-up benchmark (bench/bench_idestart.cpp): with
// TESSOR_SHOWN_STAMP naming a file, the moment a top-level window is first
// exposed (steady clock, nanoseconds) is written there. Without the variable
// nothing is watched. Header only: the benchmark's empty window uses it too.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

class CShownStampWriter : public QObject {
public:
    // Call before the window is shown: its first exposure may come at once.
    static void InstallIfAsked(QWidget* window) {
        const char* path = std::getenv("TESSOR_SHOWN_STAMP");
        if (!path || !*path) return;
        QCoreApplication::instance()->installEventFilter(new CShownStampWriter(window, path));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || watched != window_->windowHandle() || !window_->windowHandle()->isExposed())
            return false;
        long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        if (FILE* file = std::fopen(path_.c_str(), "w")) {
            std::fprintf(file, "%lld\n", now);
            std::fclose(file);
        }
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    CShownStampWriter(QWidget* window, const char* path) : QObject(window), window_(window), path_(path) {}

    QWidget* window_;
    std::string path_;
};
