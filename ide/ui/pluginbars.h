// Tool bars and docking panes that plug-ins supply to the main frame.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QToolBar>

#include <string>

// A tool bar of one plug-in function set; its buttons carry the plug-in
// command ids of the set's entries.
class CPluginToolBar : public QToolBar {
public:
    CPluginToolBar(const std::u16string& caption, int id, QWidget* parent);
    int GetId() const { return id_; }

private:
    int id_;
};

// A docking pane around a window that a plug-in made. The window becomes the
// pane's content, gets the application font and fills the pane; it goes
// with the pane.
class CPluginUIWnd : public QDockWidget {
public:
    CPluginUIWnd(QWidget* window, const std::u16string& caption, int id, QWidget* parent);
    int GetId() const { return id_; }
    QWidget* GetPluginWindow() const { return window_; }

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> window_;
    int id_;
};
