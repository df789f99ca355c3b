#include "ide/ui/tessorqtapp.h"
#include "platform/qt/qtuiservices.h"

int main(int argc, char** argv) {
    CTessorQtApp app(argc, argv);
    CQtUiServices ui_services;
    IUiServices* previous = gSetUiServices(&ui_services);
    int code = app.Run();
    gSetUiServices(previous);
    return code;
}
