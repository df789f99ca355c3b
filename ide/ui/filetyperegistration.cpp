/*
 * Registers the IDE's file types with the desktop in two steps. gCollectDesktopFileTypes gathers
 * the XDG data folders, the executable path and the plug-ins' types on the calling thread, and
 * gWriteDesktopFileTypes writes them out later. The icon loader is stored in the registration as a
 * plain function pointer, so the writer can fetch icons from Qt resources without the plug-in
 * host. The desktop databases are refreshed only when a file actually changed, and the caller can
 * take over that refresh.
 */
#include "ide/ui/filetyperegistration.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "ide/core/solution/solutionpaths.h"
#include "platform/wtext.h"

// Only types with a negative icon index and a named icon file are handled here; the resource
// number is the index negated. For example, index -3 with an icon file whose base name is B gives
// ":/B/3.png".
bool gLoadFileTypeIcon(const FILE_TYPE_ENTRY& type, std::string& png, int& size) {
    if (type.icon_index >= 0 || type.icon_file.empty()) return false;
    QString base = QString::fromStdU16String(gBaseNameOfPath(type.icon_file));
    QString resource = QStringLiteral(":/%1/%2.png").arg(base).arg(-type.icon_index);
    if (!QFile::exists(resource)) return false;
    QImage image(resource);
    if (image.isNull()) return false;
    constexpr int kIconSize = 32;
    // KeepAspectRatio fits the image inside 32 x 32, so a non-square image ends up smaller on one
    // side; `size` still reports 32.
    image = image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    png.assign(bytes.constData(), size_t(bytes.size()));
    size = kIconSize;
    return true;
}

DESKTOP_FILE_TYPES gCollectDesktopFileTypes(const std::u16string& exe_path, const CPluginHost& host) {
    DESKTOP_FILE_TYPES collected;
    FILE_TYPE_REGISTRATION& reg = collected.reg;
    // With no known data folder the result stays unusable, and gWriteDesktopFileTypes then returns
    // false without writing.
    if (!gGetXdgDataFolders(reg.data_home, reg.data_dirs)) return collected;
    reg.exe_path = gUtf16ToUtf8(exe_path);
    reg.app_name = u"青岚平台";
    reg.icons = gLoadFileTypeIcon;
    gCollectFileTypes(exe_path, host, collected.types);
    collected.usable = true;
    return collected;
}

bool gWriteDesktopFileTypes(const DESKTOP_FILE_TYPES& collected, std::string* refresh_data_home) {
    if (refresh_data_home) refresh_data_home->clear();
    if (!collected.usable) return false;
    bool changed = false;
    bool ok = gWriteXdgFileTypes(collected.reg, collected.types, &changed);
    // A write that changed nothing never triggers a refresh; `ok` is returned whatever happened.
    if (!changed) return ok;
    // A caller that passes `refresh_data_home` gets the folder and runs the refresh itself;
    // otherwise it runs here, on the writing thread.
    if (refresh_data_home) *refresh_data_home = collected.reg.data_home;
    else gRefreshXdgDatabases(collected.reg.data_home);
    return ok;
}

bool gRegisterDesktopFileTypes(const std::u16string& exe_path, const CPluginHost& host,
                               std::string* refresh_data_home) {
    return gWriteDesktopFileTypes(gCollectDesktopFileTypes(exe_path, host), refresh_data_home);
}
