// Settings files: the IDE's "tessor.cfg_w" and one ".cfg_w" file per plug-in.
//
// A settings file is a text property table with unique keys. Every group of
// the owner's list writes the items that differ from its defaults under
// "<group id>.<key>" and reads them back from there. A file that would hold
// no row is removed, so a user who never changed a setting has none.
#pragma once

#include <string>

#include "ide/core/plugincontract.h"

// Reads the file into the groups of the list (in list order). A missing or
// unreadable file leaves every group as it is and answers false. A file
// that cannot be read whole gives what its readable rows hold, read row by
// row (a damaged row ends at its line's end; the rows after it, in its
// block too, are read; a file in UTF-8 is read as such), and `damage`
// (when given) then gets a line that names the file and its first damaged
// line (or that it is not in the file's form); else it is emptied.
bool gLoadSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups, std::u16string* damage = nullptr);
// Writes the groups' changed items to the file (atomically), or removes the
// file when there is nothing to write. False when the write or the removal
// failed; the old file then stays whole. A file there that cannot be read
// whole (whatever its form, also through a symbolic link) keeps its bytes
// under a second name beside it ("<name>.damaged", numbered when taken)
// before it is replaced or removed; when that cannot be done, nothing is
// written.
bool gSaveSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups);
// Both in one, as the plug-in host calls it.
bool gLoadOrSaveSettingsFile(bool load, const char16_t* path, const SETTING_GROUP_ENTRY* groups,
                             std::u16string* damage = nullptr);
