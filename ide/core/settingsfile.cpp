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

// How many units at a file's start tell UTF-16 without its first two bytes
// from UTF-8.
constexpr size_t kFormUnitsLooked = 64;

// A settings file's text. The file form is FF FE and UTF-16 text (or no
// byte at all); a file in another form gives what it holds as text where
// that can be told (UTF-16 with FE FF before it, UTF-8, as another editor
// saves it, or UTF-16 without its two first bytes). UTF-8 is decoded line
// by line: a line whose bytes are no UTF-8 (a byte of another code page)
// gives what can be told of it and is marked, the other lines are read. A
// UTF-16 file of odd length gives the text of its whole units: the byte
// after them belongs to no unit.
struct SETTINGS_TEXT {
    bool in_form = false;     // in the file form (its length aside)
    bool odd = false;         // UTF-16 of odd length: the last byte left out
    bool big_endian = false;  // UTF-16 with FE FF before it
    std::u16string text;
    // The lines (as SplitSettingsLines counts them) whose bytes are no UTF-8.
    std::vector<size_t> undecodable;
};

}  // namespace

bool gSettingsBytesLookLikeUtf16(const void* bytes, size_t n) {
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (!data || n < 2) return false;
    if (data[0] == 0xFF && data[1] == 0xFE) return true;
    // A settings file's rows begin with ASCII keys, so the first units of
    // UTF-16 text mostly have a zero second byte and a first byte that is
    // not zero. A zero byte here and there (a damaged line of a UTF-8 file)
    // does not make that pattern.
    const size_t units = std::min<size_t>(n / 2, kFormUnitsLooked);
    size_t ascii_like = 0;
    for (size_t i = 0; i < units; ++i)
        if (data[2 * i] != 0 && data[2 * i + 1] == 0) ++ascii_like;
    return ascii_like * 2 >= units;
}

namespace {

bool IsLineBreakByte(unsigned char b) { return b == '\r' || b == '\n'; }

SETTINGS_TEXT DecodeSettingsBytes(const unsigned char* data, size_t n) {
    SETTINGS_TEXT out;
    const auto utf16 = [&](size_t from, bool big_endian) {
        out.odd = (n - from) % 2 != 0;
        out.big_endian = big_endian;
        out.text.resize((n - from) / 2);
        for (size_t i = 0; i < out.text.size(); ++i) {
            const unsigned char first = data[from + 2 * i], second = data[from + 2 * i + 1];
            out.text[i] = big_endian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
        }
    };
    const std::string_view raw(reinterpret_cast<const char*>(data), n);
    if (n == 0) {
        out.in_form = true;
    } else if (n >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        out.in_form = true;
        utf16(2, false);
    } else if (n >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        utf16(2, true);
    } else if (!raw.starts_with("\xEF\xBB\xBF") && gSettingsBytesLookLikeUtf16(data, n)) {
        utf16(0, false);  // UTF-16 that lost its first two bytes
    } else {
        // UTF-8, line by line (a CR, an LF or both end a line, as in the text)
        const std::string_view body = raw.substr(raw.starts_with("\xEF\xBB\xBF") ? 3 : 0);
        size_t line = 0;
        for (size_t at = 0;;) {
            size_t stop = at;
            while (stop < body.size() && !IsLineBreakByte(static_cast<unsigned char>(body[stop]))) ++stop;
            const std::string_view bytes = body.substr(at, stop - at);
            const std::u16string text = gUtf8ToUtf16(bytes);
            if (gUtf16ToUtf8(text) != bytes) out.undecodable.push_back(line);
            out.text += text;
            if (stop == body.size()) break;
            const size_t breaks = body[stop] == '\r' && stop + 1 < body.size() && body[stop + 1] == '\n' ? 2 : 1;
            for (size_t k = stop; k < stop + breaks; ++k) out.text += char16_t(body[k]);
            at = stop + breaks;
            ++line;
        }
    }
    return out;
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

// The lines of a text: each ends at a CR, an LF or both (as an editor of
// any system saves it), or at the text's end.
std::vector<std::u16string_view> SplitSettingsLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t at = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.push_back(text.substr(at, i - at));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        at = i + 1;
    }
    lines.push_back(text.substr(at));
    return lines;
}

// The lines of a file's text that hold a row but cannot be read as it was
// written: bytes that are no UTF-8, or a 0 unit inside the row (which the
// text form takes for a blank, so that the row would read as another one).
// Blank and comment lines lose nothing and are not named.
std::vector<bool> UnreadableLines(const SETTINGS_TEXT& file, const std::vector<std::u16string_view>& lines) {
    std::vector<bool> unreadable(lines.size(), false);
    for (size_t i : file.undecodable)
        if (i < lines.size()) unreadable[i] = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string_view row = TrimmedLine(lines[i]);
        unreadable[i] = !row.empty() && (unreadable[i] || row.find(u'\0') != std::u16string_view::npos);
    }
    return unreadable;
}

// Reads the rows of a text that does not read whole, row by row: a row
// ends at its line's end (a quoted value with line breaks runs on while the
// lines up to its closing quote read as that one row), "{" on a line of its
// own opens the block of the row before it and "}" closes it. A damaged
// row loses only its own line; every other row is read, in its block. A
// row on an unreadable line is damaged. Answers the first damaged line
// (from 1; 0 when every line was read).
int64_t ReadRowByRow(const std::vector<std::u16string_view>& lines, const std::vector<bool>& unreadable,
                     CUniqueTextPropertyTable& table) {
    table.RemoveAll();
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
        if (unreadable[i] || (!blocks.empty() && !blocks.back())) {
            damaged(i);  // unreadable, or inside a block whose row was damaged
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
        CNotSortedTextPropertyTable row;  // its entries in the order read
        row.SetParent(&table);
        bool read = false;
        for (size_t through : {last, i}) {
            // a row of several lines holds no unreadable line
            if (std::find(unreadable.begin() + i, unreadable.begin() + through + 1, true) !=
                unreadable.begin() + through + 1)
                continue;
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
        // the key of the line's last entry, as read: a "{" on the next line
        // opens its block
        if (row.GetCount() > 0) last_row = std::u16string(row.GetKeyAt(row.GetCount() - 1));
    }
    if (!blocks.empty()) damaged(lines.size() - 1);  // a block left open
    return first_damaged;
}

// Whether a row read names a setting of the groups (rows that bytes of
// another form give by chance name none).
bool ReadsASetting(const CUniqueTextPropertyTable& table, const SETTING_GROUP_ENTRY* groups) {
    if (table.GetCount() == 0) return false;
    CUniqueTextPropertyTable known;
    for (const SETTING_GROUP_ENTRY* g = groups; g && g->group; ++g) g->group->SaveToTable(u"", known, false);
    for (int64_t i = 0; i < table.GetCount(); ++i)
        if (known.FindKey(table.GetKeyAt(i)) >= 0) return true;
    return false;
}

// The name beside a damaged settings file that its copy takes.
std::string DamagedCopyName(const std::string& native, int n) {
    return native + ".damaged" + (n == 0 ? std::string() : std::to_string(n + 1));
}

// The bytes of a settings file; false when it is not there or cannot be read.
bool LoadSettingsBytes(const char16_t* path, CMemBuffer& bytes) {
    return bytes.LoadFile(path, kMaxSettingsFileBytes) >= 0;
}

SETTINGS_READING ReadSettingsBuffer(const CMemBuffer& bytes, CUniqueTextPropertyTable& table) {
    return gReadSettingsBytes(bytes.GetData(), size_t(bytes.GetLength()), table);
}

// A file at the path that is there but is not as the writer writes it
// (damaged rows, an odd length, another form than the file's) gets a
// second name beside itself ("<name>.damaged", or with a number when that
// is taken), so that writing the settings loses none of its bytes; `copy`
// gets that name ("" when none was needed). A file reached through a
// symbolic link is copied beside the link. False with errno when it could
// not be kept so.
bool KeepDamagedFile(const char16_t* path, std::string& copy) {
    copy.clear();
    const std::string native = gNativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    CMemBuffer bytes;
    if (!LoadSettingsBytes(path, bytes)) return false;
    CUniqueTextPropertyTable table;
    if (ReadSettingsBuffer(bytes, table).IsIntact()) return true;
    struct stat link_st;
    const bool through_link = lstat(native.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode);
    for (int n = 0; n < kDamagedCopyNames; ++n) {
        const std::string name = DamagedCopyName(native, n);
        bool kept = !through_link && link(native.c_str(), name.c_str()) == 0;
        // a link, or a file system without second names: the bytes are copied
        if (!kept && (through_link || errno != EEXIST))
            kept = gWriteFileAtomic(name, bytes.GetData(), size_t(bytes.GetLength()), AtomicWriteMode::kWriteNewOnly);
        if (kept) {
            copy = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// The line that says why the settings file at the path was not written:
// the copy of a damaged file could not be made, or the write failed.
std::u16string SaveFailureLine(const std::u16string& path, int error, const std::string& copy_wanted) {
    std::u16string line = u"保存设置文件\"" + path + u"\"失败";
    if (!copy_wanted.empty())
        line += u"(无法将原文件另存为\"" + gUtf8ToUtf16(copy_wanted) + u"\",原文件未被改写)";
    return line + u": " + gSystemErrorText(error != 0 ? error : EIO);
}

}  // namespace

SETTINGS_READING gReadSettingsBytes(const void* data, size_t n, CUniqueTextPropertyTable& table) {
    SETTINGS_READING reading;
    table.RemoveAll();
    const SETTINGS_TEXT file = DecodeSettingsBytes(static_cast<const unsigned char*>(data), data ? n : 0);
    reading.in_form = file.in_form;
    reading.odd_length = file.odd;
    reading.big_endian = file.big_endian;
    const std::vector<std::u16string_view> lines = SplitSettingsLines(file.text);
    const std::vector<bool> unreadable = UnreadableLines(file, lines);
    const char16_t* begin = file.text.data();
    reading.whole = std::find(unreadable.begin(), unreadable.end(), true) == unreadable.end() &&
                    CTextPropertyTable::ParseText(&table, begin, begin + file.text.size()) != 0;
    if (!reading.whole) reading.first_damaged_line = ReadRowByRow(lines, unreadable, table);
    return reading;
}

bool gLoadSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups, std::u16string* damage) {
    if (damage) damage->clear();
    if (!path || !path[0]) return false;
    CMemBuffer bytes;
    // a missing or unreadable file leaves every group as it is
    if (!LoadSettingsBytes(path, bytes)) return false;
    CUniqueTextPropertyTable table;
    const SETTINGS_READING reading = ReadSettingsBuffer(bytes, table);
    for (const SETTING_GROUP_ENTRY* g = groups; g && g->group; ++g) g->group->LoadFromTable(u"", table);
    if (!reading.IsIntact() && damage) {
        // the name its copy will take, as things stand
        const std::string native = gNativePath(path);
        std::string copy = DamagedCopyName(native, 0);
        struct stat st;
        for (int n = 1; n < kDamagedCopyNames && lstat(copy.c_str(), &st) == 0; ++n)
            copy = DamagedCopyName(native, n);
        const std::u16string quoted = u"\"" + std::u16string(path) + u"\"";
        std::u16string what;
        const int64_t line = reading.first_damaged_line;
        if (line > 0 || (reading.in_form && !reading.odd_length)) {
            CUniqueTextPropertyTable lines;
            lines.SetLoadError(CTextPropertyTable::LOAD_SYNTAX, std::max<int64_t>(line, 1));
            what = gTableFileErrorMessage(lines, path);
        }
        const auto before = [&what](const std::u16string& first) {
            what = first + (what.empty() ? std::u16string() : u" " + what);
        };
        if (reading.odd_length) before(u"文件" + quoted + u"的长度不是偶数(末尾多出一个字节),文件可能已损坏.");
        if (reading.big_endian)
            before(u"文件" + quoted + u"是高位字节在前的UTF-16文本,不是设置文件的格式(低位字节在前).");
        else if (!reading.in_form)
            before(u"文件" + quoted + u"不是UTF-16格式的设置文件,文件可能已损坏.");
        *damage = what + (ReadsASetting(table, groups) ? u" 能读出的设置已经读入" : u" 文件中没有能读出的设置") +
                  u"; 保存设置之前原文件将另存为\"" + gUtf8ToUtf16(copy) + u"\".";
    }
    return true;
}

bool gSaveSettingsFile(const char16_t* path, const SETTING_GROUP_ENTRY* groups, std::u16string* failure) {
    if (failure) failure->clear();
    if (!path || !path[0]) return false;
    CUniqueTextPropertyTable table;
    for (const SETTING_GROUP_ENTRY* g = groups; g && g->group; ++g) g->group->SaveToTable(u"", table, true);
    std::string copy;
    const std::string native = gNativePath(path);
    if (!KeepDamagedFile(path, copy)) {
        const int error = errno;
        if (failure) *failure = SaveFailureLine(path, error, DamagedCopyName(native, 0));
        errno = error;
        return false;
    }
    gClearLastSaveError();
    // Nothing to write where no file is: nothing is removed (which a
    // read-only file system would refuse).
    struct stat st;
    const bool none_there = table.GetCount() == 0 && lstat(native.c_str(), &st) != 0 && errno == ENOENT;
    const bool ok = none_there || (table.GetCount() > 0 ? table.SaveToFile(path)
                                                        : (std::remove(native.c_str()) == 0 || errno == ENOENT));
    if (!ok) {
        const int error = table.GetCount() > 0 && gLastSaveError() != 0 ? gLastSaveError() : errno;
        if (!copy.empty()) unlink(copy.c_str());  // the file stays whole under its own name
        if (failure) *failure = SaveFailureLine(path, error, std::string());
        errno = error;
    }
    return ok;
}

bool gLoadOrSaveSettingsFile(bool load, const char16_t* path, const SETTING_GROUP_ENTRY* groups,
                             std::u16string* note) {
    return load ? gLoadSettingsFile(path, groups, note) : gSaveSettingsFile(path, groups, note);
}

std::u16string gSettingsSaveFailureLine(const std::u16string& path, int error) {
    return SaveFailureLine(path, error, std::string());
}

std::u16string gSettingsSaveFailureReport(const std::vector<std::u16string>& lines) {
    std::u16string text = u"以下设置文件保存失败,其中的设置修改没有保存:";
    for (const std::u16string& line : lines) text += u"\r\n" + line;
    return text;
}
