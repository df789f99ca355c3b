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
// again. Best effort: false when nothing could be written.
bool gRegisterDesktopFileTypes(const std::u16string& exe_path, const CPluginHost& host);
