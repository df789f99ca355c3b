// Dialogs of the IDE's own: the system font of a chosen kind, and the folder
// chooser.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class CMBaseDialog : public QDialog {
public:
    // Font modes: below 2 leaves the dialog's font alone; 2 the caption
    // font, 3 the small caption font, 5 the status font, 6 the message font,
    // any other the menu font. Height and weight come from that font, the
    // rest from the application's font.
    explicit CMBaseDialog(int font_mode = 0, QWidget* parent = nullptr);
    void SetFontMode(int mode) { font_mode_ = mode; }
    int GetFontMode() const { return font_mode_; }
    void ApplySystemFont();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int font_mode_;
    bool applying_ = false;
};

// Picks a folder; the path is empty unless the choice is a folder of the
// file system.
class CViewDirDialog {
public:
    CViewDirDialog(const std::u16string& caption, const std::u16string& initial_path)
        : caption_(caption), path_(initial_path) {}
    // True on OK.
    bool DoModal(QWidget* parent);
    const std::u16string& GetPath() const { return path_; }

private:
    std::u16string caption_;
    std::u16string path_;
};

// Runs a dialog modally through the installed runner (the dialog's own
// event loop unless a test installed a runner that answers it at once).
// Answers the dialog's result (QDialog::Accepted or Rejected).
using ModalDialogRunner = std::function<int(QDialog& dialog)>;
int gRunModalDialog(QDialog& dialog);
// Installs a runner (empty: the dialog's exec); answers the one before.
ModalDialogRunner gSetModalDialogRunner(ModalDialogRunner runner);
