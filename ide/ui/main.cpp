#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The main frame arrives with the user interface; until then start and leave cleanly.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
