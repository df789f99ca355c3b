// File types of the IDE made known to the desktop the XDG way.
//
// Solutions (".qsln"), projects (".qprj") and every document type that a
// document plug-in declares get a MIME type "application/x-tessor-<ProgID>"
// in a shared-mime-info package, "mime/packages/tessor.xml", and are listed
// in the IDE's desktop entry, "applications/tessor.desktop", both below the
// user's own data folder ($XDG_DATA_HOME, else ~/.local/share). Nothing is
// written anywhere else. An extension that another program's MIME type
// already claims (a glob of any installed MIME database) keeps that
// association and is left out. Files of those names that this IDE did not
// write are never replaced. A file is only rewritten when its content
// changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/core/plugincontract.h"

class CPluginHost;

struct FILE_TYPE_ENTRY {
    std::u16string extension;    // with its dot, ".qsln"
    std::u16string prog_id;      // "qslnfile"
    std::u16string icon_file;    // the executable or the plug-in module
    int64_t icon_index = -1;     // minus the icon's resource id
    std::u16string description;  // "青岚平台解决方案"
};

// The IDE's own two types with the executable as their icon file.
void gAppendIdeFileTypes(const std::u16string& exe_path, std::vector<FILE_TYPE_ENTRY>& types);
// The entries of one document manager's type table: every entry whose icon
// id is above 1 becomes "." + extension with ProgID "qin_<plug-in display
// name>_doc<d>" (d its 1-based position in the table, which counts every
// entry) and icon index minus its icon id.
void gAppendDocumentFileTypes(const std::u16string& plugin_name, const std::u16string& module_path,
                              const DOC_TYPE* table, std::vector<FILE_TYPE_ENTRY>& types);
// All of them: the IDE's types, then each document manager's in load order.
void gCollectFileTypes(const std::u16string& exe_path, const CPluginHost& host, std::vector<FILE_TYPE_ENTRY>& types);

// The MIME type of a ProgID: "application/x-tessor-" + the ProgID in lower
// case, where a unit other than an ASCII letter, digit, '-', '_', '.' or '+'
// is written "x" and four hex digits.
std::string gFileTypeMimeName(const std::u16string& prog_id);

// A PNG image of a type's icon and its (square) size in pixels; false when
// there is none.
using FileTypeIconSource = std::function<bool(const FILE_TYPE_ENTRY& type, std::string& png, int& size)>;

struct FILE_TYPE_REGISTRATION {
    std::string data_home;        // the XDG data folder written into
    std::vector<std::string> data_dirs;  // the installed MIME databases looked at for other claims
    std::string exe_path;         // the command of the desktop entry
    std::u16string app_name;      // Name= of the desktop entry
    FileTypeIconSource icons;     // may be empty
};

// $XDG_DATA_HOME (absolute) or $HOME/.local/share, and $XDG_DATA_DIRS or
// /usr/local/share:/usr/share. False when neither XDG_DATA_HOME nor HOME
// gives an absolute folder.
bool gGetXdgDataFolders(std::string& data_home, std::vector<std::string>& data_dirs);

// Writes the MIME package, the icons and the desktop entry for the types
// (entries with an empty extension, ProgID or icon file, or icon index -1,
// are skipped). *changed tells whether a file was written. Best effort:
// false when something could not be written.
bool gWriteXdgFileTypes(const FILE_TYPE_REGISTRATION& reg, const std::vector<FILE_TYPE_ENTRY>& types, bool* changed);

// Lets the desktop read the changed files again (update-mime-database and
// update-desktop-database when installed).
void gRefreshXdgDatabases(const std::string& data_home);
