#include <dlfcn.h>

#include <QBuffer>
#include <QImageReader>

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

// The first image read loads every image format plug-in to ask it about
// the format; the main window's first icon waited for that. Asked here on a
// thread with an empty buffer, while the IDE loads its own plug-ins.
std::thread StartImageFormatLoad() {
    return std::thread([] {
        QBuffer nothing;
        QImageReader(&nothing, "png").canRead();
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::thread font_config = StartFontConfigRead();
    CTessorQtApp app(argc, argv);
    // Done before anything asks for a font, so that nothing reads it twice.
    if (font_config.joinable()) font_config.join();
    std::thread image_formats = StartImageFormatLoad();
    CQtUiServices ui_services;
    IUiServices* previous = gSetUiServices(&ui_services);
    int code = app.Run();
    image_formats.join();
    gSetUiServices(previous);
    return code;
}
