#include <dlfcn.h>
#include <stdlib.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>

#include <memory>
#include <system_error>
#include <thread>

#include "ide/core/pluginhost.h"
#include "ide/ui/tessorqtapp.h"
#include "platform/qt/qtuiservices.h"
#include "platform/sessionbus.h"
#include "platform/wtext.h"

namespace {

// Reading the font configuration takes several milliseconds, and the first
// text the IDE measures waits for it: it is read on a thread while the
// application connects to the display. FcInit comes from the fontconfig
// that Qt loaded (a Qt without fontconfig has none, and nothing is read).
std::thread StartFontConfigRead() {
    using FontConfigInit = int (*)();
    auto init = reinterpret_cast<FontConfigInit>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return std::thread();
    try {
        return std::thread(init);
    } catch (const std::system_error&) {
        return std::thread();  // no thread to be had: read when first asked
    }
}

std::thread g_font_config_read;
std::thread g_font_list_read;

// Reading the system's list of fonts (the font database) takes a few
// milliseconds more and needs the display platform. The application
// object's start routines run once the platform exists, while the object is
// still being made: the list is read from there, on a thread that first
// waits for the font configuration. Both are joined once the application
// object is made, before anything asks for a font.
void StartFontListRead() {
    if (QGuiApplication::platformName().isEmpty()) return;  // no platform yet: read when first asked
    try {
        g_font_list_read = std::thread([] {
            if (g_font_config_read.joinable()) g_font_config_read.join();
            QFontDatabase::families();
        });
    } catch (const std::system_error&) {
    }
}

// The first image read loads every image format plug-in to ask it about
// the format; the main window's first icon waited for that. Asked here on a
// thread with an empty buffer, while the IDE loads its own plug-ins.
std::thread StartImageFormatLoad() {
    try {
        return std::thread([] {
            QBuffer nothing;
            QImageReader(&nothing, "png").canRead();
        });
    } catch (const std::system_error&) {
        return std::thread();  // loaded with the first image instead
    }
}

// The plug-ins are checked and opened on a thread while the application
// object is made; the host starts them later on this thread. The folder is
// the one the application finds from the program's own path (the
// resolved /proc/self/exe); should the two differ, the host closes these
// modules and opens its folder itself.
std::unique_ptr<CPluginFolderOpening> StartPluginFolderOpening() {
    auto opening = std::make_unique<CPluginFolderOpening>();
    if (char* program = realpath("/proc/self/exe", nullptr)) {
        std::u16string path = gUtf8ToUtf16(program);
        free(program);
        size_t slash = path.rfind(u'/');
        if (slash != std::u16string::npos)
            opening->Start(CTessorApp::PluginsFolderOf(path.substr(0, slash + 1)));
    }
    return opening;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a D-Bus session bus to be had, the accessibility bridge's
    // attempt to connect fails at once instead of forking the IDE for a
    // dbus-launch that is not there (about 10 ms of the start). Before any
    // thread starts, as it changes the environment.
    gDisableUnreachableSessionBus();
    std::unique_ptr<CPluginFolderOpening> plugin_opening = StartPluginFolderOpening();
    g_font_config_read = StartFontConfigRead();
    qAddPreRoutine(StartFontListRead);
    CTessorQtApp app(argc, argv);
    app.Core().GetPluginHost().SetFolderOpening(std::move(plugin_opening));
    // Done before anything asks for a font, so that nothing reads them twice.
    if (g_font_list_read.joinable()) g_font_list_read.join();
    if (g_font_config_read.joinable()) g_font_config_read.join();
    std::thread image_formats = StartImageFormatLoad();
    CQtUiServices ui_services;
    IUiServices* previous = gSetUiServices(&ui_services);
    int code = app.Run();
    if (image_formats.joinable()) image_formats.join();
    gSetUiServices(previous);
    return code;
}
