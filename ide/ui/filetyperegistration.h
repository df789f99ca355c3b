// Registers the IDE's file types with the desktop at start-up: solutions,
// projects and the document types of the loaded document plug-ins, written
// under the user's own data folder with their icons (filetypes.h).
#pragma once

#include <string>

#include "ide/core/filetypes.h"

class CPluginHost;

// A type's icon: the PNG of the Qt resource ":/<icon file's base name>/<id>.png"
// (the naming of plug-in resources), scaled to 32 x 32.
bool gLoadFileTypeIcon(const FILE_TYPE_ENTRY& type, std::string& png, int& size);

// The file types to register, collected from the loaded plug-ins on the
// main thread. Writing them needs nothing else (the icons come from Qt
// resources), so it may run on another thread after the window is up.
struct DESKTOP_FILE_TYPES {
    bool usable = false;  // false when no data folder is known
    FILE_TYPE_REGISTRATION reg;
    std::vector<FILE_TYPE_ENTRY> types;
};
DESKTOP_FILE_TYPES gCollectDesktopFileTypes(const std::u16string& exe_path, const CPluginHost& host);

// Writes collected types and, when a file changed, lets the desktop read
// them again. Best effort: false when nothing could be written. With
// refresh_data_home the desktop's refresh is left to the caller: it
// receives the data folder to refresh, or stays empty when no file changed.
bool gWriteDesktopFileTypes(const DESKTOP_FILE_TYPES& collected, std::string* refresh_data_home = nullptr);

// Both at once.
bool gRegisterDesktopFileTypes(const std::u16string& exe_path, const CPluginHost& host,
                               std::string* refresh_data_home = nullptr);
