// Waiting in a Qt test for what the event loop brings about: the loop runs
// until a condition holds or a bound passes.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs the event loop until the condition holds, at most `bound_ms`; the
// condition's last answer.
inline bool gRunEventsUntil(const std::function<bool()>& condition, int bound_ms) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    check.start(10);
    QTimer::singleShot(bound_ms, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}
