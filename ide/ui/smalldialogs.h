// The IDE's smaller dialogs: project dependencies and build order, and the
// about box.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

#include "ide/ui/basedialog.h"

class CQProject;
class CQSolution;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

// The build-order list: the projects in build order, moved up and down.
class CProjectBuildOrderListBox : public QWidget {
public:
    explicit CProjectBuildOrderListBox(QWidget* parent = nullptr);
    void AddProject(CQProject* project);
    int GetCount() const;
    CQProject* GetProject(int row) const;
    // Moves the current entry one place (-1 up, +1 down); false at an end.
    bool MoveCurrent(int step);
    QListWidget* GetList() const { return list_; }
    bool IsOrderChanged() const { return changed_; }

private:
    QListWidget* list_;
    bool changed_ = false;
};

class CProjectDependenceDialog : public CMBaseDialog {
public:
    CProjectDependenceDialog(CQSolution& solution, QWidget* parent = nullptr);

    QTabWidget* GetTabs() const { return tabs_; }
    QComboBox* GetProjectBox() const { return projects_box_; }
    QListWidget* GetCheckList() const { return checks_; }
    CProjectBuildOrderListBox* GetOrderList() const { return order_; }
    // Shows the dependencies of the project at an index of the list (the
    // checks of the project shown so far are kept first).
    void ShowProject(int index);
    // OK: keeps the checks and the build order; answers whether any build
    // order changed. The caller then refreshes the panes.
    bool Apply();
    // After a changed build order.
    std::function<void()> on_order_changed;

private:
    void StoreChecks();

    CQSolution& solution_;
    std::vector<CQProject*> projects_;
    int shown_ = -1;
    QTabWidget* tabs_;
    QComboBox* projects_box_;
    QListWidget* checks_;
    CProjectBuildOrderListBox* order_;
};

class CAboutDialog : public CMBaseDialog {
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};
