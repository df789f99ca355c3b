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
// that can be told (UTF-16 with FE FF before it or without its first two
// bytes, either way round; UTF-8, as another editor saves it). Where forms
// change inside a file (rows another editor added in its own form), each
// line is read in the form it is written in. A UTF-8 line whose bytes are
// no UTF-8 (a byte of another code page) gives what can be told of it and
// is marked, the other lines are read. UTF-16 at the file's end of odd
// length gives the text of its whole units: the byte after them belongs to
// no unit.
struct SETTINGS_TEXT {
    bool in_form = false;     // in the file form (its length aside)
    bool odd = false;         // UTF-16 of odd length: the last byte left out
    bool big_endian = false;  // UTF-16 the other way round (FE FF first), all of it
    bool mixed = false;       // lines of more than one form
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

// UTF-16 the other way round, without FE FF: the mirror of the test above.
bool LooksLikeBigEndianUtf16(const unsigned char* data, size_t n) {
    const size_t units = std::min<size_t>(n / 2, kFormUnitsLooked);
    size_t ascii_like = 0;
    for (size_t i = 0; i < units; ++i)
        if (data[2 * i] == 0 && data[2 * i + 1] != 0) ++ascii_like;
    return units > 0 && ascii_like * 2 >= units;
}

enum class TextForm { kLittleEndian, kBigEndian, kUtf8 };

// One line of the bytes read in one form: its text (without its break),
// the break's units, and where the next line begins.
struct FORM_LINE {
    std::u16string text;
    std::u16string line_break;
    size_t next = 0;  // where the next line begins
    bool bad = false;       // bytes that are no text of the form
    bool odd_tail = false;  // UTF-16 whose last byte at the file's end is no unit
};

// Reads the line that begins at `at` in a form; a line break is a CR, an
// LF or both, as units of that form. A UTF-8 line after UTF-16LE lines
// (`after_little`) also ends at such units of UTF-16LE, so that the line
// after it begins where a unit does.
FORM_LINE ReadLineIn(TextForm form, const unsigned char* data, size_t n, size_t at, bool after_little) {
    FORM_LINE line;
    if (form == TextForm::kUtf8) {
        size_t stop = at;
        while (stop < n && !IsLineBreakByte(data[stop])) ++stop;
        const std::string_view bytes(reinterpret_cast<const char*>(data) + at, stop - at);
        line.text = gUtf8ToUtf16(bytes);
        line.bad = gUtf16ToUtf8(line.text) != bytes;
        line.next = stop;
        if (stop < n) {
            const size_t step = after_little && stop + 1 < n && data[stop + 1] == 0 ? 2 : 1;
            const bool crlf = data[stop] == '\r' && stop + step < n && data[stop + step] == '\n' &&
                              (step == 1 || (stop + 3 < n && data[stop + 3] == 0));
            line.line_break = crlf ? u"\r\n" : std::u16string(1, char16_t(data[stop]));
            line.next = stop + (crlf ? 2 * step : step);
        }
        return line;
    }
    const bool big = form == TextForm::kBigEndian;
    const auto unit = [&](size_t i) {
        return big ? char16_t(data[i] << 8 | data[i + 1]) : char16_t(data[i + 1] << 8 | data[i]);
    };
    size_t i = at;
    for (; i + 1 < n; i += 2) {
        const char16_t c = unit(i);
        if (c == u'\r' || c == u'\n') break;
        line.text += c;
    }
    line.next = i;
    if (i + 1 >= n) {
        line.odd_tail = i < n;  // one byte after the last whole unit
        line.next = n;
        return line;
    }
    const bool crlf = unit(i) == u'\r' && i + 3 < n && unit(i + 2) == u'\n';
    line.line_break = crlf ? u"\r\n" : std::u16string(1, unit(i));
    line.next = i + (crlf ? 4 : 2);
    return line;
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

// Whether a line read in a form is a line of a settings file: blank, a
// comment, a brace, or a row with a key of ASCII text that reads as a row
// (or whose quoted value runs on to a later line). Bytes read in another
// form than their own give no such line: UTF-8 read as UTF-16 gives units
// outside ASCII, UTF-16 read as UTF-8 gives 0 units.
bool IsSettingsLine(const FORM_LINE& line) {
    if (line.bad || line.text.find(u'\0') != std::u16string::npos) return false;
    std::u16string_view row = line.text;
    while (!row.empty() && row.front() <= 32) row.remove_prefix(1);
    while (!row.empty() && row.back() <= 32) row.remove_suffix(1);
    if (row.empty() || row.front() == u';' || row == u"{" || row == u"}") return true;
    for (char16_t c : row) {
        if (c == u'=' || c == u'{') break;
        if (c > 0x7E) return false;
    }
    if (CountQuotes(row) % 2 != 0) return true;
    CNotSortedTextPropertyTable table;
    return CTextPropertyTable::ParseText(&table, row.data(), row.data() + row.size()) != 0;
}

// Whether the line that begins at `at` could be a settings line in a form,
// from its first units alone: something other than blanks before its end,
// no 0 unit, and no unit outside ASCII before its key ends. Spares reading
// a whole line in a form it is plainly not in; a blank line tells no form.
bool BeginsAsSettingsLine(TextForm form, const unsigned char* data, size_t n, size_t at) {
    const bool utf8 = form == TextForm::kUtf8;
    const size_t step = utf8 ? 1 : 2;
    bool blank = true;
    for (size_t looked = 0; looked < kFormUnitsLooked && at + step <= n; ++looked, at += step) {
        const char16_t c = utf8 ? char16_t(data[at])
                                : form == TextForm::kBigEndian ? char16_t(data[at] << 8 | data[at + 1])
                                                               : char16_t(data[at + 1] << 8 | data[at]);
        if (c == 0 || c > 0x7E) return false;
        if (c == u'\r' || c == u'\n') return !blank;
        if (c == u'=' || c == u'{' || c == u';') return true;
        blank = blank && (c == u' ' || c == u'\t');
    }
    return !blank;
}

SETTINGS_TEXT DecodeSettingsBytes(const unsigned char* data, size_t n) {
    SETTINGS_TEXT out;
    if (n == 0) {
        out.in_form = true;
        return out;
    }
    const std::string_view raw(reinterpret_cast<const char*>(data), n);
    // The form the file begins in: its mark, else what its first units look like.
    TextForm form = TextForm::kUtf8;
    if (gSettingsBytesLookLikeUtf16(data, n) && !raw.starts_with("\xFE\xFF") && !raw.starts_with("\xEF\xBB\xBF"))
        form = TextForm::kLittleEndian;
    else if (raw.starts_with("\xFE\xFF") || (!raw.starts_with("\xEF\xBB\xBF") && LooksLikeBigEndianUtf16(data, n)))
        form = TextForm::kBigEndian;
    // The form of the last UTF-16 line (or mark) read.
    std::optional<TextForm> wide;
    const bool marked = raw.starts_with("\xFF\xFE");
    bool marks_inside = false;
    unsigned forms = 0;  // a bit per form read
    // Lines read in another form than the one before them are tried only
    // while the tries have read no more than a few times the file's bytes.
    size_t tries_left = 4 * n + 4096;
    size_t line_number = 0;
    // The lines of a quoted value that runs on from a row (up to the line
    // that closes its quote) are read in the row's form, whatever they hold.
    size_t value_runs_to = 0;
    for (size_t at = 0; at < n;) {
        const bool in_value = at < value_runs_to;
        // A byte-order mark at the file's start, or at a line's start where
        // another form begins, tells the form of what follows (one of the
        // form read is a unit of its text).
        std::optional<TextForm> marked_form;
        size_t mark_size = 2;
        if (n - at >= 2 && raw.substr(at, 2) == "\xFF\xFE") marked_form = TextForm::kLittleEndian;
        if (n - at >= 2 && raw.substr(at, 2) == "\xFE\xFF") marked_form = TextForm::kBigEndian;
        if (raw.substr(at).starts_with("\xEF\xBB\xBF")) {
            marked_form = TextForm::kUtf8;
            mark_size = 3;
        }
        if (marked_form && !in_value && (at == 0 || *marked_form != form)) {
            form = *marked_form;
            if (form != TextForm::kUtf8) wide = form;
            forms |= 1u << int(form);
            marks_inside = marks_inside || at > 0;
            at += mark_size;
            continue;
        }
        const bool after_little = wide == TextForm::kLittleEndian;
        FORM_LINE line = ReadLineIn(form, data, n, at, after_little);
        if (tries_left > 0 && !in_value && !IsSettingsLine(line)) {
            // Another form that reads it as a settings line; else, for a
            // damaged line, one whose key at least begins as a key does, and
            // not so in this form (a UTF-8 row with a byte of another code
            // page in its value, among UTF-16 rows).
            const TextForm before = form;
            bool begins_as_line = BeginsAsSettingsLine(before, data, n, at);
            for (TextForm other : {TextForm::kLittleEndian, TextForm::kBigEndian, TextForm::kUtf8}) {
                if (other == before || !BeginsAsSettingsLine(other, data, n, at)) continue;
                FORM_LINE there = ReadLineIn(other, data, n, at, after_little);
                const size_t read = there.next - at;
                tries_left = read < tries_left ? tries_left - read : 0;
                const bool settings_line = IsSettingsLine(there);
                if (settings_line || !begins_as_line) {
                    forms |= 1u << int(form);  // bytes that looked like the form before
                    form = other;
                    line = std::move(there);
                    begins_as_line = true;
                }
                if (settings_line || tries_left == 0) break;
            }
        }
        if (form != TextForm::kUtf8) wide = form;
        forms |= 1u << int(form);
        if (!in_value && !TrimmedLine(line.text).empty() && CountQuotes(line.text) % 2 != 0) {
            // a row whose quoted value runs on: up to the next line with an
            // odd number of quotes, where there is one
            const bool little = wide == TextForm::kLittleEndian;
            size_t looked = 0;
            for (size_t from = line.next; from < n && looked < tries_left;) {
                const FORM_LINE next = ReadLineIn(form, data, n, from, little);
                looked += next.next - from;
                from = next.next;
                if (CountQuotes(next.text) % 2 != 0) {
                    value_runs_to = from;
                    looked = 0;
                    break;
                }
            }
            tries_left = looked < tries_left ? tries_left - looked : 0;
        }
        out.odd = out.odd || line.odd_tail;
        // A CR that ended the line before and an LF that alone makes this
        // one (a change of form between them) are one line break.
        if (line.text.empty() && line.line_break == u"\n" && !out.text.empty() && out.text.back() == u'\r') {
            out.text += u'\n';
            at = line.next;
            continue;
        }
        if (line.bad) out.undecodable.push_back(line_number);
        out.text += line.text;
        out.text += line.line_break;
        if (!line.line_break.empty()) ++line_number;
        at = line.next;
    }
    out.mixed = (forms & (forms - 1)) != 0;
    out.in_form = marked && !marks_inside && forms == 1u << int(TextForm::kLittleEndian);
    out.big_endian = forms == 1u << int(TextForm::kBigEndian);
    return out;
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

// Whether every key of the rows read is ASCII text, as the keys of
// settings are: a key with other units is bytes read in another form than
// they were written in, or damaged.
bool HasOnlyAsciiKeys(const CTextPropertyTable& rows) {
    for (int64_t r = 0; r < rows.GetCount(); ++r)
        for (const char16_t* k = rows.GetKeyAt(r); k && *k; ++k)
            if (*k <= 0x20 || *k > 0x7E) return false;
    return true;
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
        if (!read || !HasOnlyAsciiKeys(row)) {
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
    reading.mixed_forms = file.mixed;
    const std::vector<std::u16string_view> lines = SplitSettingsLines(file.text);
    const std::vector<bool> unreadable = UnreadableLines(file, lines);
    const char16_t* begin = file.text.data();
    reading.whole = std::find(unreadable.begin(), unreadable.end(), true) == unreadable.end() &&
                    CTextPropertyTable::ParseText(&table, begin, begin + file.text.size()) != 0 &&
                    HasOnlyAsciiKeys(table);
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
        if (reading.mixed_forms)
            before(u"文件" + quoted + u"中各行的编码格式不一致(混有UTF-8与UTF-16的行),不是设置文件的格式.");
        else if (reading.big_endian)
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
