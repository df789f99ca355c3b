/*
 * Wraps plug-in tool bars and plug-in windows in main-frame tool bars and dock panes, each
 * carrying its plug-in id. The pane keeps its window in the application font and forwards focus to
 * it.
 */
#include "ide/ui/pluginbars.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>

#include "ide/ui/qtext.h"

CPluginToolBar::CPluginToolBar(const std::u16string& caption, int id, QWidget* parent)
    : QToolBar(gToQString(caption), parent), id_(id) {
    // The id goes into the object name, so each plug-in bar and pane has a distinct name.
    setObjectName(QStringLiteral("pluginbar%1").arg(id));
    setAllowedAreas(Qt::AllToolBarAreas);
}

CPluginUIWnd::CPluginUIWnd(QWidget* window, const std::u16string& caption, int id, QWidget* parent)
    : QDockWidget(gToQString(caption), parent), window_(window), id_(id) {
    setObjectName(QStringLiteral("pluginpane%1").arg(id));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFocusPolicy(Qt::StrongFocus);
    window->setFont(QApplication::font());
    setWidget(window);
    window->show();
}

void CPluginUIWnd::changeEvent(QEvent* event) {
    QDockWidget::changeEvent(event);
    // window_ is a QPointer, so a plug-in window that was already destroyed is skipped.
    if (event->type() == QEvent::ApplicationFontChange && window_) window_->setFont(QApplication::font());
}

void CPluginUIWnd::focusInEvent(QFocusEvent* event) {
    QDockWidget::focusInEvent(event);
    // Passes focus on to the plug-in's window with the same focus reason.
    if (window_) window_->setFocus(event->reason());
}
