/*
 * Applies a system font of a chosen kind to a dialog when it is shown and whenever the
 * application's font changes, lets the user pick a folder through the picker service, and runs
 * dialogs modally through a replaceable runner. The runner lives in one function-local static, so
 * gSetModalDialogRunner and gRunModalDialog always see the same one.
 */
#include "ide/ui/basedialog.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>

#include "ide/ui/pickerservice.h"
#include "ide/ui/qtext.h"

CMBaseDialog::CMBaseDialog(int font_mode, QWidget* parent) : QDialog(parent), font_mode_(font_mode) {}

void CMBaseDialog::ApplySystemFont() {
    // Modes 0 and 1 leave the font alone; applying_ keeps the call from re-entering itself while
    // its own setFont runs.
    if (font_mode_ < 2 || applying_) return;
    QFont source;
    // Modes 2 and 3 both take the title font and 5 and 6 the general font; 4 and anything above 6
    // take the menu font.
    switch (font_mode_) {
        case 2:
        case 3: source = QFontDatabase::systemFont(QFontDatabase::TitleFont); break;
        case 5:
        case 6: source = QFontDatabase::systemFont(QFontDatabase::GeneralFont); break;
        default: source = QApplication::font("QMenu"); break;
    }
    QFont font = QApplication::font();
    // A point size wins; a font sized in pixels reports no point size and gives its pixel size
    // instead; with neither, the application's size stays.
    if (source.pointSizeF() > 0) font.setPointSizeF(source.pointSizeF());
    else if (source.pixelSize() > 0) font.setPixelSize(source.pixelSize());
    font.setWeight(source.weight());
    applying_ = true;
    setFont(font);
    applying_ = false;
}

void CMBaseDialog::showEvent(QShowEvent* event) {
    ApplySystemFont();
    QDialog::showEvent(event);
}

void CMBaseDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ApplicationFontChange) ApplySystemFont();
}

bool CViewDirDialog::DoModal(QWidget* parent) {
    std::u16string folder = path_;
    if (!gGetPickerService()->PickFolder(parent, path_, folder)) return false;
    // A chosen path that is not an existing folder is emptied, yet the call still answers true.
    path_ = QFileInfo(gToQString(folder)).isDir() ? folder : std::u16string();
    return true;
}

namespace {

ModalDialogRunner& Runner() {
    static ModalDialogRunner runner;
    return runner;
}

}  // namespace

int gRunModalDialog(QDialog& dialog) {
    if (Runner()) return Runner()(dialog);
    return dialog.exec();
}

ModalDialogRunner gSetModalDialogRunner(ModalDialogRunner runner) {
    // The old runner is handed back so a caller can put it back afterwards.
    ModalDialogRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}
