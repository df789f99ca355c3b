// The find/replace bar: the docking pane "查找/替换" hosting the find
// dialog (its find and replace boxes, the replace switch and the content
// type list).
#pragma once

#include <QDockWidget>
#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;

class CMFindDialog : public QWidget {
public:
    explicit CMFindDialog(QWidget* parent = nullptr);

    QComboBox* GetFindBox() const { return find_; }
    QComboBox* GetReplaceBox() const { return replace_; }
    bool IsReplaceMode() const;
    void SetReplaceMode(bool replace);
    // Re-reads the content types of the active document.
    void FillContentTypes();
    // Enables the buttons for the current state.
    void UpdatePass();
    void ApplyDialogFont();

private:
    QComboBox* find_;
    QComboBox* replace_;
    QCheckBox* replace_mode_;
};

class CMDialogBar : public QDockWidget {
public:
    static constexpr int kPaneId = 149;

    explicit CMDialogBar(QWidget* parent = nullptr);
    CMFindDialog* GetDialog() const { return dialog_; }

private:
    CMFindDialog* dialog_;
};
