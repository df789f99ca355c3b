#include "ide/core/settingsfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The most text units the rows of a damaged file may hold (as a whole
// reading allows).
constexpr int64_t kMaxRowUnits = int64_t(1) << 25;

// A settings file's text. The file form is FF FE and UTF-16 text (or no
// byte at all); a file in another form gives what it holds as text where
// that can be told (UTF-8, as another editor saves it, or UTF-16 without
// its two first bytes), else no text.
struct SETTINGS_TEXT {
    bool read = false;     // the file is there and could be read
    bool in_form = false;  // in the file form
    std::u16string text;
};

SETTINGS_TEXT ReadSettingsText(const char16_t* path) {
    SETTINGS_TEXT out;
    CMemBuffer bytes;
    if (bytes.LoadFile(path, kMaxSettingsFileBytes) < 0) return out;
    out.read = true;
    const auto* data = static_cast<const unsigned char*>(bytes.GetData());
    const size_t n = size_t(bytes.GetLength());
    const auto utf16 = [&](size_t from) {
        out.text.resize((n - from) / 2);
        if (!out.text.empty()) std::memcpy(out.text.data(), data + from, out.text.size() * 2);
    };
    if (n == 0) {
        out.in_form = true;
    } else if (n % 2 == 0 && data[0] == 0xFF && data[1] == 0xFE) {
        out.in_form = true;
        utf16(2);
    } else {
        const std::string_view raw(reinterpret_cast<const char*>(data), n);
        if (n % 2 == 0 && raw.find('\0') != std::string_view::npos) {
            utf16(0);
        } else {
            const std::string_view body = raw.substr(raw.starts_with("\xEF\xBB\xBF") ? 3 : 0);
            std::u16string text = gUtf8ToUtf16(body);
            if (gUtf16ToUtf8(text) == body) out.text = std::move(text);
        }
    }
    return out;
}

// Whether the file's text reads whole into the table.
bool ReadWhole(const SETTINGS_TEXT& file, CUniqueTextPropertyTable& table) {
    table.RemoveAll();
    return file.read && file.in_form &&
           CTextPropertyTable::ParseText(&table, file.text.data(), file.text.data() + file.text.size());
}

bool IsBlankUnit(char16_t c) { return c <= 32; }

// A line's text without the blanks around it; empty for a comment line.
std::u16string_view TrimmedLine(std::u16string_view line) {
    while (!line.empty() && IsBlankUnit(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlankUnit(line.back())) line.remove_suffix(1);
    if (!line.empty() && line.front() == u';') return {};
    return line;
}

// How many quotes of the line are not escaped.
int CountQuotes(std::u16string_view line) {
    int quotes = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size() && (line[i + 1] == u'"' || line[i + 1] == u'\\')) ++i;
        else if (line[i] == u'"') ++quotes;
    }
    return quotes;
}

// Reads the rows of a text that does not read whole, row by row: a row
// ends at its line's end (a quoted value with line breaks runs on while the
// lines up to its closing quote read as that one row), "{" on a line of its
// own opens the block of the row before it and "}" closes it. A damaged
// row loses only its own line; every other row is read, in its block.
// Answers the first damaged line (from 1; 0 when every line was read).
int64_t ReadRowByRow(const std::u16string& text, CUniqueTextPropertyTable& table) {
    table.RemoveAll();
    std::vector<std::u16string_view> lines;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find(u'\n', at);
        if (end == std::u16string::npos) end = text.size();
        lines.push_back(std::u16string_view(text).substr(at, end - at));
        at = end + 1;
    }
    int64_t first_damaged = 0;
    const auto damaged = [&first_damaged](size_t i) {
        if (first_damaged == 0) first_damaged = int64_t(i) + 1;
    };
    // The key prefixes of the open blocks; a block whose row was damaged
    // has none, and its rows cannot be named.
    std::vector<std::optional<std::u16string>> blocks;
    std::optional<std::u16string> last_row;  // the row before, for a block that follows
    int64_t units = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string_view line = TrimmedLine(lines[i]);
        if (line.empty()) continue;
        if (line == u"{") {
            blocks.push_back(last_row ? std::optional<std::u16string>(*last_row + u".") : std::nullopt);
            last_row.reset();
            continue;
        }
        if (line == u"}") {
            if (blocks.empty()) damaged(i);
            else blocks.pop_back();
            last_row.reset();
            continue;
        }
        last_row.reset();
        if (!blocks.empty() && !blocks.back()) {
            damaged(i);  // inside a block whose row was damaged
            continue;
        }
        const std::u16string prefix = blocks.empty() ? std::u16string() : *blocks.back();
        // The row's lines: its own, or up to the line that closes its quote.
        size_t last = i;
        if (CountQuotes(line) % 2 != 0)
            for (size_t j = i + 1; j < lines.size(); ++j)
                if (CountQuotes(lines[j]) % 2 != 0) {
                    last = j;
                    break;
                }
        CUniqueTextPropertyTable row;
        row.SetParent(&table);
        bool read = false;
        for (size_t through : {last, i}) {
            row.RemoveAll();
            const char16_t* begin = lines[i].data();
            const char16_t* end = lines[through].data() + lines[through].size();
            // a row of several lines counts only when it reads as one row
            read = CTextPropertyTable::ParseText(&row, begin, end, prefix.c_str()) &&
                   (through == i || row.GetCount() == 1);
            if (read) {
                i = through;
                break;
            }
            if (last == i) break;
        }
        if (!read) {
            damaged(i);
            continue;
        }
        for (int64_t r = 0; r < row.GetCount(); ++r) {
            units += int64_t(gTextLen(row.GetKeyAt(r))) + int64_t(gTextLen(row.GetValueAt(r)));
            if (units > kMaxRowUnits) {
                damaged(i);
                return first_damaged;
            }
            table.Add(row.GetKeyAt(r), row.GetValueAt(r));
        }
        // the row's key, for a "{" on the next line
        size_t key_end = 0;
        while (key_end < line.size() && !IsBlankUnit(line[key_end]) && line[key_end] != u'=' && line[key_end] != u'{')
            ++key_end;
        last_row = prefix + std::u16string(line.substr(0, key_end));
    }
    if (!blocks.empty()) damaged(lines.size() - 1);  // a block left open
    return first_damaged;
}

// The name beside a damaged settings file that its copy takes.
std::string DamagedCopyName(const std::string& native, int n) {
    return native + ".damaged" + (n == 0 ? std::string() : std::to_string(n + 1));
}

// A file at the path that is there but cannot be read whole (damaged rows,
// another form than the file's) gets a second name beside itself
// ("<name>.damaged", or with a number when that is taken), so that writing
// the settings loses none of its bytes; `copy` gets that name ("" when none
// was needed). A file reached through a symbolic link is copied beside the
// link. False when it could not be kept so.
bool KeepDamagedFile(const char16_t* path, std::string& copy) {
    copy.clear();
    const std::string native = gNativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const SETTINGS_TEXT file = ReadSettingsText(path);
    CUniqueTextPropertyTable table;
    if (ReadWhole(file, table)) return true;
    struct stat link_st;
    const bool through_link = lstat(native.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode);
    CMemBuffer bytes;  // for a link, or a file system without second names
    for (int n = 0; n < kDamagedCopyNames; ++n) {
        const std::string name = DamagedCopyName(native, n);
        bool kept = !through_link && link(native.c_str(), name.c_str()) == 0;
        if (!kept && (through_link || errno != EEXIST)) {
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
    const SETTINGS_TEXT file = ReadSettingsText(path);
    // a missing or unreadable file leaves every group as it is
    if (!file.read) return false;
    CUniqueTextPropertyTable table;
    if (!ReadWhole(file, table)) {
        const int64_t line = ReadRowByRow(file.text, table);
        if (damage) {
            // the name its copy will take, as things stand
            const std::string native = gNativePath(path);
            std::string copy = DamagedCopyName(native, 0);
            struct stat st;
            for (int n = 1; n < kDamagedCopyNames && lstat(copy.c_str(), &st) == 0; ++n)
                copy = DamagedCopyName(native, n);
            std::u16string what;
            if (line > 0 || file.in_form) {
                table.SetLoadError(CTextPropertyTable::LOAD_SYNTAX, std::max<int64_t>(line, 1));
                what = gTableFileErrorMessage(table, path);
            }
            if (!file.in_form)
                what = u"文件\"" + std::u16string(path) + u"\"不是UTF-16格式的设置文件,文件可能已损坏." +
                       (line > 0 ? u" " + what : std::u16string());
            *damage = what + u" 能读出的设置已经读入; 保存设置之前原文件将另存为\"" + gUtf8ToUtf16(copy) + u"\".";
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
