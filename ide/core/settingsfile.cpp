#include "ide/core/settingsfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "foundation/membuffer.h"
#include "foundation/settinggroup.h"
#include "foundation/textproptable.h"
#include "ide/core/solution/qfilter.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

// The longest settings file read (as long as any table file).
constexpr int64_t kMaxSettingsFileBytes = int64_t(64) << 20;
// How many names beside a damaged file are tried for its copy.
constexpr int kDamagedCopyNames = 100;

// How many damaged lines of one file are left out before the rest of it
// is given up (each costs a reading of the whole text).
constexpr int kMaxDamagedLines = 32;

// Reads every row of a damaged file's text that can be read: the text is
// read again and again, each time with the line of the entry that failed
// emptied, until it reads whole; the rows before a failure that is not
// mended so (a text too large, or too many damaged lines) are kept. One
// reading at a time, within the reader's own bounds. The table's load
// error tells the first damaged line.
void ReadReadableRows(const char16_t* path, CUniqueTextPropertyTable& table) {
    CMemBuffer bytes;
    if (bytes.LoadFile(path, kMaxSettingsFileBytes) < 0) return;
    const char16_t* begin = reinterpret_cast<const char16_t*>(bytes.GetData());
    const char16_t* const end = begin + bytes.GetLength() / 2;
    if (begin < end && *begin == 0xFEFF) ++begin;
    std::u16string text(begin, end);
    CTextPropertyTable::LoadError first = CTextPropertyTable::LOAD_OK;
    int64_t first_line = 0;
    for (int attempt = 0;; ++attempt) {
        table.RemoveAll();
        if (CTextPropertyTable::ParseText(&table, text.data(), text.data() + text.size())) break;
        const CTextPropertyTable::LoadError error = table.GetLoadError();
        const int64_t line = table.GetLoadErrorLine();
        if (first == CTextPropertyTable::LOAD_OK) {
            first = error;
            first_line = line;
        }
        if (error != CTextPropertyTable::LOAD_SYNTAX || attempt == kMaxDamagedLines) break;
        // empties that line, keeping its line break so that the others keep their numbers
        size_t at = 0;
        for (int64_t n = 1; n < line && at != std::u16string::npos; ++n) {
            at = text.find(u'\n', at);
            if (at != std::u16string::npos) ++at;
        }
        if (at == std::u16string::npos || at >= text.size()) break;
        const size_t line_end = text.find(u'\n', at);
        if (line_end == at) break;  // an empty line cannot fail: nothing more to mend
        text.erase(at, line_end == std::u16string::npos ? std::u16string::npos : line_end - at);
    }
    table.SetLoadError(first, first_line);
}

// The name beside a damaged settings file that its copy takes.
std::string DamagedCopyName(const std::string& native, int n) {
    return native + ".damaged" + (n == 0 ? std::string() : std::to_string(n + 1));
}

// A file at the path that is there but cannot be read whole gets a second
// name beside itself ("<name>.damaged", or with a number when that is
// taken), so that writing the settings loses none of its rows; `copy` gets
// that name ("" when none was needed). False when it could not be kept so.
bool KeepDamagedFile(const char16_t* path, std::string& copy) {
    copy.clear();
    const std::string native = gNativePath(path);
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    CUniqueTextPropertyTable table;
    if (table.LoadFromFile(path)) return true;
    CMemBuffer bytes;  // for a file system without second names
    for (int n = 0; n < kDamagedCopyNames; ++n) {
        const std::string name = DamagedCopyName(native, n);
        bool kept = link(native.c_str(), name.c_str()) == 0;
        if (!kept && errno != EEXIST) {
            if (bytes.GetLength() == 0 && bytes.LoadFile(path, kMaxSettingsFileBytes) < 0) return false;
            kept = gWriteFileAtomic(name, bytes.GetData(), size_t(bytes.GetLength()), AtomicWriteMode::kWriteNewOnly);
        }
        if (kept) {
            copy = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

bool gLoadSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups, std::u16string* damage) {
    if (damage) damage->clear();
    if (!path || !path[0]) return false;
    CUniqueTextPropertyTable table;
    if (!table.LoadFromFile(path)) {
        // a missing or unreadable file leaves every group as it is
        if (table.GetLoadError() == CTextPropertyTable::LOAD_UNREADABLE) return false;
        ReadReadableRows(path, table);
        if (damage) {
            // the name its copy will take, as things stand
            const std::string native = gNativePath(path);
            std::string copy = DamagedCopyName(native, 0);
            struct stat st;
            for (int n = 1; n < kDamagedCopyNames && lstat(copy.c_str(), &st) == 0; ++n)
                copy = DamagedCopyName(native, n);
            *damage = gTableFileErrorMessage(table, path) + u" 能读出的设置已经读入; 保存设置之前原文件将另存为\"" +
                      gUtf8ToUtf16(copy) + u"\".";
        }
    }
    for (const SETTING_GROUP_ENTRY* g = groups; g && g->group; ++g) g->group->LoadFromTable(u"", table);
    return true;
}

bool gSaveSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups) {
    if (!path || !path[0]) return false;
    CUniqueTextPropertyTable table;
    for (const SETTING_GROUP_ENTRY* g = groups; g && g->group; ++g) g->group->SaveToTable(u"", table, true);
    std::string copy;
    if (!KeepDamagedFile(path, copy)) return false;
    std::string native = gNativePath(path);
    const bool ok =
        table.GetCount() > 0 ? table.SaveToFile(path) : (std::remove(native.c_str()) == 0 || errno == ENOENT);
    if (!ok && !copy.empty()) {
        const int error = errno;
        unlink(copy.c_str());  // the file stays whole under its own name
        errno = error;
    }
    return ok;
}

bool gLoadOrSaveSettingsFile(bool load, const char16_t* path, const SETTING_GROUP_ENTRY* groups,
                             std::u16string* damage) {
    return load ? gLoadSettingsFile(path, groups, damage) : gSaveSettingsFile(path, groups);
}
