// A pane whose content is made when it first comes into view or is asked
// for it: behind another pane's tab at start it costs nothing until then.
#pragma once

#include <QDockWidget>
#include <QObject>
#include <QWidget>

#include <utility>

// Runs `make` whenever the pane comes into view (its tab brought to the
// front, floating or alone shown), before it paints; `make` returns at once
// once the content exists.
template <class Make>
void gMakePaneContentWhenShown(QDockWidget* pane, Make make) {
    QObject::connect(pane, &QDockWidget::visibilityChanged, pane, [make = std::move(make)](bool visible) {
        if (visible) make();
    });
}

// Puts content made late into its pane. Added to a pane in view, it would
// only be shown by a queued call: shown at once.
inline void gSetLatePaneContent(QDockWidget* pane, QWidget* content) {
    pane->setWidget(content);
    if (pane->isVisible()) content->show();
}
