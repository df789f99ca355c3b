// The settings reader on damaged settings files (cut, flipped, inserted and
// erased bytes of what the settings writer writes). Besides not crashing,
// no row that reads whole is lost: a bytes' text that reads whole gives the
// table the text form gives, and otherwise every row on a line of its own
// as the writer writes rows ("key = value", "key = \"text\"" or "key"),
// inside blocks whose "{" follows such a row, is read with its value. What
// is read survives the next write: written and read again, it reads whole
// to the same rows.
//
// A row whose key is not ASCII text is damaged: the text reads whole only
// where every key is ASCII text.
//
// A file whose lines the reader took in more than one form (UTF-8 rows
// among UTF-16 ones, or bytes lost or added inside UTF-16 text that the
// reader followed) has no one text to expect rows from; its rows are not
// checked, only that what was read survives the write.
//
// Where the text leaves a row's meaning open, the row is not checked: lines
// between a line with an odd number of quotes and the next such line (a
// value over several lines may run through them), everything after such a
// span holds a brace line, rows of a block whose row is not of that form,
// and texts with references or function calls outside those rows (their
// values may grow past the reader's bounds).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/settingsfile.h"
#include "platform/wtext.h"

namespace {

bool IsBlank(char16_t c) { return c <= 32; }

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ASCII name segments joined by '.', each beginning with a letter.
bool IsPlainKey(std::u16string_view k) {
    bool segment_start = true;
    for (char16_t c : k) {
        if (c == u'.') {
            if (segment_start) return false;
            segment_start = true;
        } else if (segment_start ? IsAsciiLetter(c) : (IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_')) {
            segment_start = false;
        } else {
            return false;
        }
    }
    return !k.empty() && !segment_start;
}

// A value as the writer writes it: a name, a whole number, or quoted text
// without quotes, backslashes or 0 units inside. `value` gets its text.
bool IsPlainValue(std::u16string_view v, std::u16string& value) {
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') {
        const std::u16string_view inner = v.substr(1, v.size() - 2);
        for (char16_t c : inner)
            if (c == u'"' || c == u'\\' || c == 0) return false;
        value = inner;
        return true;
    }
    if (v.empty()) return false;
    if (IsAsciiLetter(v.front())) {
        for (char16_t c : v)
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'_') return false;
    } else {
        const size_t digits = v.front() == u'-' ? 1 : 0;
        if (digits == v.size()) return false;
        for (size_t i = digits; i < v.size(); ++i)
            if (!IsAsciiDigit(v[i])) return false;
    }
    value = v;
    return true;
}

struct LINE {
    enum Kind { kBlank, kOpen, kClose, kRow, kOther } kind = kOther;
    std::u16string key, value;  // of a row
    bool odd_quotes = false;
    bool grows = false;  // a reference or a call
};

LINE Classify(std::u16string_view raw) {
    LINE line;
    int quotes = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\\' && i + 1 < raw.size() && (raw[i + 1] == u'"' || raw[i + 1] == u'\\')) ++i;
        else if (raw[i] == u'"') ++quotes;
    }
    line.odd_quotes = quotes % 2 != 0;
    const std::u16string_view t = Trim(raw);
    if (t.empty() || t.front() == u';') {
        line.kind = LINE::kBlank;
        return line;
    }
    if (t.find(u'\0') != std::u16string_view::npos) return line;  // a 0 unit inside: a damaged row
    if (t == u"{" || t == u"}") {
        line.kind = t == u"{" ? LINE::kOpen : LINE::kClose;
        return line;
    }
    const size_t eq = t.find(u'=');
    const std::u16string_view key = Trim(t.substr(0, eq));
    if (IsPlainKey(key) && (eq == std::u16string_view::npos || IsPlainValue(Trim(t.substr(eq + 1)), line.value))) {
        line.kind = LINE::kRow;
        line.key = key;
        return line;
    }
    line.grows = t.find(u'#') != std::u16string_view::npos || t.find(u'(') != std::u16string_view::npos;
    return line;
}

// The text as the reader takes it, as the file form and its fallbacks
// define it; false for bytes that give no text, or UTF-8 with lines of
// bytes that are no UTF-8 (those lines are damaged rows, and not checked).
bool Decode(const uint8_t* data, size_t size, std::u16string& text) {
    const bool bom = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    const bool little = bom || (!raw.starts_with("\xEF\xBB\xBF") && gSettingsBytesLookLikeUtf16(data, size));
    // UTF-16 the other way round: FE FF first, or the first units' zero byte first
    size_t zero_first = 0;
    const size_t looked = std::min<size_t>(size / 2, 64);
    for (size_t i = 0; i < looked; ++i) zero_first += data[2 * i] == 0 && data[2 * i + 1] != 0;
    const bool big_endian = (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) ||
                            (!little && !raw.starts_with("\xEF\xBB\xBF") && looked > 0 && zero_first * 2 >= looked);
    const size_t from = bom || (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) ? 2 : 0;
    const bool utf16 = little || big_endian;
    if (utf16) {
        text.resize((size - from) / 2);
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t first = data[from + 2 * i], second = data[from + 2 * i + 1];
            text[i] = big_endian ? char16_t(first << 8 | second) : char16_t(first | second << 8);
        }
        return true;
    }
    std::string_view body = raw;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    text = gUtf8ToUtf16(body);
    return gUtf16ToUtf8(text) == body;
}

// The lines of a text, split where a CR, an LF or a CR and an LF stand.
std::vector<std::u16string_view> Lines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    for (;;) {
        const size_t end = text.find_first_of(u"\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::u16string_view::npos) return lines;
        const bool crlf = text[end] == u'\r' && text.substr(end + 1).starts_with(u'\n');
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
}

[[noreturn]] void Fail(const char* what, const std::u16string& key, const std::u16string& value) {
    std::fprintf(stderr, "settings reader: %s: %s = \"%s\"\n", what, gUtf16ToUtf8(key).c_str(),
                 gUtf16ToUtf8(value).c_str());
    std::abort();
}

std::map<std::u16string, std::u16string> RowsOf(const CTextPropertyTable& table) {
    std::map<std::u16string, std::u16string> rows;
    for (int64_t i = 0; i < table.GetCount(); ++i) rows[table.GetKeyAt(i)] = table.GetValueAt(i);
    return rows;
}

// The rows every reading of the text must give, with the last segments of
// keys that lines not checked could also give a value.
void ExpectedRows(const std::u16string& text, std::map<std::u16string, std::u16string>& expected,
                  std::map<std::u16string, bool>& open_values) {
    const std::vector<std::u16string_view> raw = Lines(text);
    std::vector<LINE> lines;
    lines.reserve(raw.size());
    for (std::u16string_view r : raw) lines.push_back(Classify(r));
    for (const LINE& line : lines)
        if (line.grows) return;
    std::vector<bool> checked(lines.size(), true);
    size_t stop = lines.size();
    for (size_t i = 0; i < lines.size() && i < stop; ++i) {
        if (!lines[i].odd_quotes) continue;
        size_t j = i + 1;
        while (j < lines.size() && !lines[j].odd_quotes) ++j;
        if (j == lines.size()) continue;
        for (size_t k = i + 1; k < j; ++k) {
            checked[k] = false;
            if (lines[k].kind == LINE::kOpen || lines[k].kind == LINE::kClose) stop = std::min(stop, i);
        }
    }
    std::vector<std::optional<std::u16string>> blocks;  // key prefixes; none: a block not followed
    std::optional<std::u16string> last_row;
    std::map<std::u16string, std::u16string> rows;
    std::vector<bool> asserted(lines.size(), false);
    for (size_t i = 0; i < stop; ++i) {
        const LINE& line = lines[i];
        switch (line.kind) {
            case LINE::kBlank: break;
            case LINE::kOpen:
                blocks.push_back(last_row ? std::optional<std::u16string>(*last_row + u".") : std::nullopt);
                last_row.reset();
                break;
            case LINE::kClose:
                if (!blocks.empty()) blocks.pop_back();
                last_row.reset();
                break;
            case LINE::kRow:
                last_row.reset();
                if (!blocks.empty() && !blocks.back()) break;
                last_row = (blocks.empty() ? std::u16string() : *blocks.back()) + line.key;
                if (checked[i]) {
                    rows[*last_row] = line.value;
                    asserted[i] = true;
                }
                break;
            case LINE::kOther: last_row.reset(); break;
        }
    }
    // A key's last segment as a name on a line not checked: that line may
    // give the key another value. A name begins where a run of name units
    // begins, or where a number ends inside one ("12ab" is 12, then ab).
    const auto segment = [](const std::u16string& key) {
        const size_t dot = key.rfind(u'.');
        return std::u16string_view(key).substr(dot == std::u16string::npos ? 0 : dot + 1);
    };
    size_t longest = 0;
    for (const auto& [key, value] : rows) longest = std::max(longest, segment(key).size());
    std::set<std::u16string_view> names;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (asserted[i]) continue;
        const std::u16string_view r = raw[i];
        for (size_t at = 0; at < r.size();) {
            size_t end = at;
            while (end < r.size() && gIsNameCharW(r[end])) ++end;
            for (size_t k = at; k < end; ++k)
                if ((k == at || (IsAsciiDigit(r[k - 1]) && !IsAsciiDigit(r[k]))) && end - k <= longest)
                    names.insert(r.substr(k, end - k));
            at = end + 1;
        }
    }
    for (const auto& [key, value] : rows) {
        expected[key] = value;
        open_values[key] = names.count(segment(key)) != 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    CUniqueTextPropertyTable table;
    const SETTINGS_READING reading = gReadSettingsBytes(data, size, table);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE && size % 2 != 0 && reading.IsIntact())
        Fail("a file of odd length taken as intact", u"", u"");

    std::u16string text;
    if (!reading.mixed_forms && Decode(data, size, text)) {
        CUniqueTextPropertyTable whole;
        const std::map<std::u16string, std::u16string> read = RowsOf(table);
        // a 0 unit inside a row makes its line damaged, however the text reads
        bool zero_in_a_row = false;
        for (std::u16string_view line : Lines(text)) {
            line = Trim(line);
            if (!line.empty() && line.front() != u';' && line.find(u'\0') != std::u16string_view::npos)
                zero_in_a_row = true;
        }
        // so does a key that is not ASCII text (the keys of settings are)
        const auto ascii_keys = [](const CTextPropertyTable& rows) {
            for (int64_t i = 0; i < rows.GetCount(); ++i)
                for (const char16_t* k = rows.GetKeyAt(i); *k; ++k)
                    if (*k <= 0x20 || *k > 0x7E) return false;
            return true;
        };
        if (!zero_in_a_row && CTextPropertyTable::ParseText(&whole, text.data(), text.data() + text.size()) &&
            ascii_keys(whole)) {
            if (RowsOf(whole) != read) Fail("a text that reads whole read otherwise", u"", u"");
        } else {
            std::map<std::u16string, std::u16string> expected;
            std::map<std::u16string, bool> open_values;
            ExpectedRows(text, expected, open_values);
            for (const auto& [key, value] : expected) {
                const auto found = read.find(key);
                if (found == read.end()) Fail("a row that reads whole was lost", key, value);
                if (!open_values[key] && found->second != value) Fail("a row read with another value", key, value);
            }
        }
    }

    // What was read is what the next write keeps (a block of rows without
    // a row of its own reads back as an empty one).
    CMemBuffer bytes;
    table.GetFileBytes(bytes);
    CUniqueTextPropertyTable again;
    if (!gReadSettingsBytes(bytes.GetData(), size_t(bytes.GetLength()), again).IsIntact())
        Fail("the rows read are not written whole", u"", u"");
    const std::map<std::u16string, std::u16string> kept = RowsOf(again);
    for (const auto& [key, value] : RowsOf(table)) {
        const auto found = kept.find(key);
        if (found == kept.end() || found->second != value) Fail("a row read is not kept by a write", key, value);
    }
    for (const auto& [key, value] : kept) {
        if (table.FindKey(key.c_str()) >= 0) continue;
        const auto below = kept.upper_bound(key + u".");
        if (!value.empty() || below == kept.end() || !below->first.starts_with(key + u"."))
            Fail("a write adds a row", key, value);
    }
    return 0;
}
