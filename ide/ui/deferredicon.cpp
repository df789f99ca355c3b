/*
 * Makes icons whose real icon is built only on first use. A QIconEngine holds a shared MADE record
 * with the making function and, once it has run, the icon it made. The first paint, pixmap, size
 * list or large size request runs the function and keeps the result. Clones share the record, so
 * all copies of the icon make it at most once.
 */
#include "ide/ui/deferredicon.h"

#include <QApplication>
#include <QIconEngine>

#include <memory>
#include <utility>

namespace {

class CDeferredIconEngine : public QIconEngine {
public:
    // `make` is dropped once it has made the icon.
    struct MADE {
        std::function<QIcon()> make;
        QIcon icon;
    };

    // Copies made by clone share made_, so an icon made through one copy serves them all.
    CDeferredIconEngine(std::shared_ptr<MADE> made, QSize nominal) : made_(std::move(made)), nominal_(nominal) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The scale is passed on as the device pixel ratio of the requested pixmap.
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // A pixmap at least as large as the request is scaled down to it.
        if (made_->make && nominal_.isValid() && size.width() <= nominal_.width() &&
            size.height() <= nominal_.height())
            return nominal_.scaled(size, Qt::KeepAspectRatio);
        // Reached after the icon is made, without a valid nominal size, or for a request larger
        // than it (nominal 16x16 asked for 32x32), and this makes the icon.
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // Asking whether there is an icon must not make it: there is one.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new CDeferredIconEngine(*this); }

private:
    const QIcon& Icon() {
        if (made_->make) {
            // The function is cleared before it runs, so a request made while it runs does not run
            // it again.
            const std::function<QIcon()> make = std::move(made_->make);
            made_->make = nullptr;
            made_->icon = make();
        }
        return made_->icon;
    }

    std::shared_ptr<MADE> made_;
    QSize nominal_;
};

}  // namespace

QIcon gDeferredIcon(std::function<QIcon()> make, QSize nominal) {
    auto made = std::make_shared<CDeferredIconEngine::MADE>();
    made->make = std::move(make);
    return QIcon(new CDeferredIconEngine(std::move(made), nominal));
}

QIcon gDeferredStandardIcon(QStyle::StandardPixmap which) {
    // The style is consulted when the icon is first needed, not when it is created.
    return gDeferredIcon([which] { return QApplication::style()->standardIcon(which); });
}
