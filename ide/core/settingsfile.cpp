#include "ide/core/settingsfile.h"

#include <cerrno>
#include <cstdio>

#include "foundation/settinggroup.h"
#include "foundation/textproptable.h"
#include "platform/fileio.h"

bool gLoadSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups) {
    if (!path || !path[0]) return false;
    CUniqueTextPropertyTable table;
    if (!table.LoadFromFile(path)) return false;
    for (const SETTING_GROUP_ENTRY* g = groups; g && g->group; ++g) g->group->LoadFromTable(u"", table);
    return true;
}

bool gSaveSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups) {
    if (!path || !path[0]) return false;
    CUniqueTextPropertyTable table;
    for (const SETTING_GROUP_ENTRY* g = groups; g && g->group; ++g) g->group->SaveToTable(u"", table, true);
    if (table.GetCount() > 0) return table.SaveToFile(path);
    std::string native = gNativePath(path);
    return std::remove(native.c_str()) == 0 || errno == ENOENT;
}

bool gLoadOrSaveSettingsFile(bool load, const char16_t* path, const SETTING_GROUP_ENTRY* groups) {
    return load ? gLoadSettingsFile(path, groups) : gSaveSettingsFile(path, groups);
}
