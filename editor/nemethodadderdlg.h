// The method adder dialog: the candidate methods as a tree of classes and
// methods, the chosen one's description, and "添加(&A)" (or "跳转(&G)" for a
// method the class already has) and "关闭(&C)".
#pragma once

#include <QDialog>

#include <vector>

#include "editor/core/nemethodadder.h"

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CMethodAdderDialog : public QDialog {
public:
    CMethodAdderDialog(const NE_ADDER_REQUEST& request, std::vector<NE_ADDER_CLASS> classes, QWidget* parent);

    // The chosen method and the class it was listed under (after OK).
    const CPrgElement* GetChosenMethod() const { return chosen_method_; }
    const CPrgElement* GetChosenClass() const { return chosen_class_; }

    QTreeWidget* GetTree() const { return tree_; }
    QPushButton* GetOkButton() const { return ok_; }
    QPlainTextEdit* GetDescription() const { return description_; }
    // OK (the button, or a double click): the selected item must be a
    // method; otherwise a message says so and the dialog stays.
    void OnOk();

private:
    void OnSelectionChanged();
    const NE_ADDER_METHOD* MethodOf(QTreeWidgetItem* item) const;

    NE_ADDER_REQUEST request_;
    std::vector<NE_ADDER_CLASS> classes_;
    QTreeWidget* tree_;
    QPlainTextEdit* description_;
    QPushButton* ok_;
    const CPrgElement* chosen_method_ = nullptr;
    const CPrgElement* chosen_class_ = nullptr;
};

// Runs the dialog and answers whether it ended with OK; modal unless a
// test installs its own runner (null restores the modal one).
using NEMethodAdderRunner = bool (*)(CMethodAdderDialog& dialog);
void gSetNEMethodAdderRunner(NEMethodAdderRunner runner);
bool gRunNEMethodAdder(CMethodAdderDialog& dialog);
