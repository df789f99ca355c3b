/*
 * Shows the IDE's message-box requests as modal Qt message boxes. The request's kind picks the
 * icon, and its button set becomes standard buttons, each paired with an IDE answer code. The
 * button whose answer equals the request's default answer is made the default, and the clicked
 * button is turned back into its answer.
 */
#include "ide/ui/qtmessagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString Q(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

QMessageBox::Icon IconOf(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::Question: return QMessageBox::Question;
        case MessageBoxKind::Error: return QMessageBox::Critical;
        case MessageBoxKind::Warning: return QMessageBox::Warning;
        case MessageBoxKind::Information: return QMessageBox::Information;
    }
    // A kind outside the four cases gets no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

int CQtMessageBoxService::ShowMessageBox(const MESSAGE_BOX_REQUEST& request) {
    QMessageBox box(IconOf(request.kind), Q(request.caption), Q(request.text), QMessageBox::NoButton,
                    static_cast<QWidget*>(request.owner));
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Button> buttons;
    // Each entry pairs a Qt standard button with the answer code returned when it is clicked, in
    // the order the buttons are added.
    switch (request.buttons) {
        case MessageBoxButtons::Ok: buttons = {{QMessageBox::Ok, MESSAGE_BOX_OK}}; break;
        case MessageBoxButtons::YesNo: buttons = {{QMessageBox::Yes, MESSAGE_BOX_YES}, {QMessageBox::No, MESSAGE_BOX_NO}}; break;
        case MessageBoxButtons::YesNoCancel:
            buttons = {{QMessageBox::Yes, MESSAGE_BOX_YES},
                       {QMessageBox::No, MESSAGE_BOX_NO},
                       {QMessageBox::Cancel, MESSAGE_BOX_CANCEL}};
            break;
    }
    for (const Button& b : buttons) {
        box.addButton(b.button);
        if (b.answer == request.default_answer) box.setDefaultButton(b.button);
    }
    int chosen = box.exec();
    // exec returns the clicked standard button, which is matched back to its pair.
    for (const Button& b : buttons)
        if (chosen == b.button) return b.answer;
    // Closed without a button: the last one (Cancel, No or OK) answers.
    return buttons.back().answer;
}

void CQtMessageBoxService::Beep(MessageBoxKind) { QApplication::beep(); }
