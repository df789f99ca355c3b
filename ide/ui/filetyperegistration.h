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

// Collects, writes and, when a file changed, lets the desktop read them
// again. Best effort: false when nothing could be written. With
// refresh_data_home the desktop's refresh is left to the caller (to run
// once the window is up): it receives the data folder to refresh, or stays
// empty when no file changed.
bool gRegisterDesktopFileTypes(const std::u16string& exe_path, const CPluginHost& host,
                               std::string* refresh_data_home = nullptr);
