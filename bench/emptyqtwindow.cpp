// The anchor of the start-up benchmark: an empty Qt Widgets window and
// nothing else. With TESSOR_SHOWN_STAMP naming a file, the moment the window
// is first exposed is written there, as the IDE does for its main window.
#include <QApplication>
#include <QWidget>

#include "ide/ui/shownstamp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    CShownStampWriter::InstallIfAsked(&window);
    window.show();
    return app.exec();
}
