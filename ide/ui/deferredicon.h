// Icons made when they are first drawn or measured. Reading a style's
// standard icon reads every size of its images (and, on a desktop, looks
// the icon theme up first); made at start-up for icons that show only in a
// later paint, on a tab or when a pane floats, it held up the first
// appearance of the main window.
#pragma once

#include <QIcon>
#include <QSize>
#include <QStyle>

#include <functional>

// An icon that `make` builds on its first use; copies share what it made.
// With a nominal size (the size of every pixmap `make` gives, square and at
// least that large in pixels) the icon's actual size for a request within
// it is answered without making it, as a view's item sizes ask for it.
QIcon gDeferredIcon(std::function<QIcon()> make, QSize nominal = QSize());

// The application's style's standard icon, read when first used.
QIcon gDeferredStandardIcon(QStyle::StandardPixmap which);
