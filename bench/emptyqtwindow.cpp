// The anchor of the start-up benchmark: an empty Qt Widgets window and
// nothing else. With TESSOR_SHOWN_STAMP naming a file, the moment the window
// is first exposed is written there, as the IDE does for its main window.
// With the argument --activate the window asks for the focus once shown
// (the idle benchmark puts the IDE in the background with it); with
// --own-clipboard it also puts a text on the clipboard and so owns it, as
// the program last copied from does on a desktop.
#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include "ide/ui/shownstamp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    CShownStampWriter::InstallIfAsked(&window);
    window.show();
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--activate") window.activateWindow();
        if (QByteArray(argv[i]) == "--own-clipboard") QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    }
    return app.exec();
}
