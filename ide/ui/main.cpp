#include <dlfcn.h>

#include <thread>

#include "ide/ui/tessorqtapp.h"
#include "platform/qt/qtuiservices.h"

namespace {

// Reading the font configuration takes several milliseconds, and the first
// text the IDE measures waits for it: it is read on a thread while the
// application connects to the display. FcInit comes from the fontconfig
// that Qt loaded (a Qt without fontconfig has none, and nothing is read).
std::thread StartFontConfigRead() {
    using FontConfigInit = int (*)();
    auto init = reinterpret_cast<FontConfigInit>(dlsym(RTLD_DEFAULT, "FcInit"));
    return init ? std::thread(init) : std::thread();
}

}  // namespace

int main(int argc, char** argv) {
    std::thread font_config = StartFontConfigRead();
    CTessorQtApp app(argc, argv);
    // Done before anything asks for a font, so that nothing reads it twice.
    if (font_config.joinable()) font_config.join();
    CQtUiServices ui_services;
    IUiServices* previous = gSetUiServices(&ui_services);
    int code = app.Run();
    gSetUiServices(previous);
    return code;
}
