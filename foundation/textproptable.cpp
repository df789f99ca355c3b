#include "foundation/textproptable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/numutil.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"

static_assert(std::endian::native == std::endian::little, "the file form is UTF-16 little-endian");

namespace {
// Blocks and function calls nested deeper than this are refused as a syntax
// error, so that no text can exhaust the stack.
constexpr int kMaxNesting = 100;
// References copy values, so a few short rows can ask for a value that grows
// fourfold per row; a value longer than this, or a text whose rows hold more
// units than the second bound, is refused.
constexpr int64_t kMaxValueUnits = int64_t(1) << 22;
constexpr int64_t kMaxReadUnits = int64_t(1) << 25;
// The longest file LoadFromFile reads.
constexpr int64_t kMaxTableFileBytes = int64_t(64) << 20;


// A comment runs to its line's end: a CR, an LF or both.
bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Blanks (every unit <= 32) and ';' comments up to their line's end.
const char16_t* SkipGap(const char16_t* p, const char16_t* end) {
    while (p < end) {
        if (*p <= 32) {
            ++p;
        } else if (*p == u';') {
            while (p < end && !IsLineBreak(*p)) ++p;
        } else {
            break;
        }
    }
    return p;
}

// After an opening quote: just after the closing one, or null when the text
// ends first. With `out`, appends the text with its two escapes resolved.
const char16_t* SkipQuoted(const char16_t* p, const char16_t* end, CMemBuffer* out) {
    const char16_t* run = p;
    while (p < end) {
        if (*p == u'"') {
            if (out) out->AppendTextN(run, p - run);
            return p + 1;
        }
        if (*p == u'\\' && p + 1 < end && (p[1] == u'"' || p[1] == u'\\')) {
            if (out) out->AppendTextN(run, p - run);
            run = p + 1;  // the escaped unit starts the next run
            p += 2;
            continue;
        }
        ++p;
    }
    return nullptr;
}

// The first unit of each line of [begin, end) (lines end at CR, LF or CRLF).
std::vector<const char16_t*> LineStarts(const char16_t* begin, const char16_t* end) {
    std::vector<const char16_t*> starts{begin};
    for (const char16_t* q = begin; q < end; ++q) {
        if (!IsLineBreak(*q)) continue;
        if (*q == u'\r' && q + 1 < end && q[1] == u'\n') ++q;
        if (q + 1 < end) starts.push_back(q + 1);
    }
    return starts;
}

// Whether [p, end) leaves a quote open: an odd number of quotes that are
// not escaped, up to a ';' outside quotes.
bool LeavesQuoteOpen(const char16_t* p, const char16_t* end) {
    bool quoted = false;
    for (; p < end; ++p) {
        if (quoted && *p == u'\\' && p + 1 < end && (p[1] == u'"' || p[1] == u'\\')) ++p;
        else if (*p == u'"') quoted = !quoted;
        else if (!quoted && *p == u';') break;
    }
    return quoted;
}

// Where the damage shows in a block that opens at `brace` (in the text that
// begins at `text`) and does not close before `end`:
// - where a quote opens that no later quote closes: lines that leave a
//   quote open pair up (a value of several lines runs from one to the
//   next), and the first one left without a partner opens it;
// - else where a block begins that cannot close: a "}" less indented than
//   the line that opened the innermost open block closes an outer block,
//   so the inner one never closes;
// - else, the blocks being open at the text's end, the last line that holds
//   anything: the text was cut short.
const char16_t* FindUnclosedBlockDamage(const char16_t* text, const char16_t* brace, const char16_t* end) {
    const std::vector<const char16_t*> starts = LineStarts(text, end);
    const auto line_of = [&starts](const char16_t* at) {
        return size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    };
    const auto line_end = [&](size_t i) { return i + 1 < starts.size() ? starts[i + 1] : end; };
    const size_t first = line_of(brace);
    // A quote left open at the end.
    for (const char16_t* q = brace + 1; q < end;) {
        if (*q == u';') {
            while (q < end && !IsLineBreak(*q)) ++q;
        } else if (*q != u'"') {
            ++q;
        } else if (!(q = SkipQuoted(q + 1, end, nullptr))) {
            const char16_t* open = nullptr;
            for (size_t i = first; i < starts.size(); ++i)
                if (LeavesQuoteOpen(i == first ? brace + 1 : starts[i], line_end(i))) open = open ? nullptr : starts[i];
            if (open) return std::max(open, brace);
            break;
        }
    }
    // The open blocks, each with the indentation of the line that opened it.
    const auto indent_of = [&](size_t line) {
        int64_t n = 0;
        for (const char16_t* q = starts[line]; q < end && (*q == u' ' || *q == u'\t'); ++q) ++n;
        return n;
    };
    std::vector<std::pair<const char16_t*, int64_t>> open{{brace, indent_of(first)}};
    for (const char16_t* q = brace + 1; q < end && !open.empty();) {
        const char16_t c = *q;
        if (c == u'"') {
            q = SkipQuoted(q + 1, end, nullptr);
            if (!q) break;
            continue;
        }
        if (c == u';') {
            while (q < end && !IsLineBreak(*q)) ++q;
            continue;
        }
        if (c == u'{') {
            open.emplace_back(q, indent_of(line_of(q)));
        } else if (c == u'}') {
            const int64_t indent = indent_of(line_of(q));
            if (open.back().second > indent) {
                // closes an outer block: the innermost cannot close
                return open.back().first;
            }
            open.pop_back();
        }
        ++q;
    }
    for (size_t i = starts.size(); i-- > first;)
        for (const char16_t* q = starts[i]; q < line_end(i); ++q)
            if (*q > 32) return std::max(starts[i], brace);
    return brace;
}

// Where the damage shows when the text reaches a "}" (at `close`) that
// closes no block: a block lost its "{". Blocks are written indented below
// the row that opens them, with "{" on the row's line or on a line of its
// own after it; so a line more indented than the row before it, where
// neither that row nor the line holds a "{", is inside a block whose "{"
// is gone, and the line after that row is where the brace stood (or the
// block's first line, when the brace's line went too); a line more
// indented than a "}" before it names that "}", which closed its block too
// early. Lines inside a quoted value of several lines belong to their row.
// Null when no such line comes before `close`: the "}" itself is the
// damage.
const char16_t* FindLostOpeningBrace(const char16_t* text, const char16_t* close) {
    const std::vector<const char16_t*> starts = LineStarts(text, close);
    bool quoted = false;
    size_t row = starts.size();  // the last line that began outside quotes and held anything
    int64_t row_indent = 0;
    bool row_opens = false, row_closes = false;
    for (size_t i = 0; i < starts.size(); ++i) {
        const char16_t* const stop = i + 1 < starts.size() ? starts[i + 1] : close;
        const bool continued = quoted;
        const char16_t* q = starts[i];
        int64_t indent = 0;
        for (; q < stop && (*q == u' ' || *q == u'\t'); ++q) ++indent;
        const char16_t* const first = q;
        bool opens = false, content = false;
        for (; q < stop; ++q) {
            if (quoted) {
                if (*q == u'\\' && q + 1 < stop && (q[1] == u'"' || q[1] == u'\\')) ++q;
                else if (*q == u'"') quoted = false;
                continue;
            }
            if (*q == u';') {
                while (q < stop && !IsLineBreak(*q)) ++q;
                break;
            }
            if (*q == u'"') quoted = true;
            opens = opens || *q == u'{';
            content = content || *q > 32;
        }
        if (continued) {
            row_opens = row_opens || opens;
            continue;
        }
        if (!content) continue;
        const bool brace_only = *first == u'{' && SkipGap(first + 1, stop) == stop;
        if (row < starts.size() && indent > row_indent && !row_opens && !brace_only)
            return row_closes ? starts[row] : starts[row + 1];
        row = i;
        row_indent = indent;
        row_opens = opens;
        row_closes = *first == u'}';
    }
    return nullptr;
}

bool IsText(const char16_t* begin, const char16_t* end, const char16_t* text) {
    size_t n = gTextLen(text);
    return size_t(end - begin) == n && std::memcmp(begin, text, n * 2) == 0;
}

class CTextFormReader {
public:
    CTextFormReader(CTextPropertyTable* table, char16_t prefix_char) : table_(table), prefix_char_(prefix_char) {}
    // Keeps the line (from 1, counted from `begin`) of each row's entry.
    void KeepRowLines(const char16_t* begin, std::unordered_map<std::u16string, int64_t>* lines) {
        line_cursor_ = begin;
        row_lines_ = lines;
    }

    // The start of the whole text, for where damage shows.
    void SetText(const char16_t* begin) { text_ = begin; }
    bool ParseBlock(const char16_t* p, const char16_t* end, const CMemBuffer& prefix, int depth);
    // Where the innermost entry that failed begins (null before a failure),
    // and whether it failed for growing past the bounds.
    const char16_t* GetFailedEntry() const { return failed_entry_; }
    bool IsTooLarge() const { return too_large_; }

private:
    int ParseKeyValue(const char16_t*& p, const char16_t* end, const CMemBuffer& prefix, int depth);
    bool ParseValue(const char16_t*& p, const char16_t* end, const CMemBuffer& prefix, CMemBuffer& out, int depth);
    bool ParseTerm(const char16_t*& p, const char16_t* end, const CMemBuffer& prefix, CMemBuffer& out, int depth);
    bool CallFunction(const char16_t* name, int64_t length, const CMemBlockArray& args, CMemBuffer& out);
    const char16_t* LookupReference(const char16_t* name, int64_t length, const CMemBuffer& prefix);
    // A name with an optional prefix character in front; null when none.
    const char16_t* SkipPrefixedName(const char16_t* p, const char16_t* end) const {
        if (prefix_char_ && p < end && *p == prefix_char_) ++p;
        return gSkipDottedName(p, end);
    }

    bool Grown(const CMemBuffer& out) {
        if (out.GetTextLength() <= kMaxValueUnits) return false;
        too_large_ = true;
        return true;
    }

    // The line of a row's entry; the entries come in text order.
    void NoteRowLine(const char16_t* key, const char16_t* at) {
        if (!row_lines_) return;
        for (; line_cursor_ < at; ++line_cursor_)
            if (*line_cursor_ == u'\n') ++line_;
        (*row_lines_)[key] = line_;
    }

    CTextPropertyTable* table_;
    char16_t prefix_char_;
    std::unordered_map<std::u16string, int64_t>* row_lines_ = nullptr;
    const char16_t* line_cursor_ = nullptr;
    const char16_t* text_ = nullptr;
    int64_t line_ = 1;
    int64_t read_units_ = 0;
    const char16_t* failed_entry_ = nullptr;
    bool too_large_ = false;
};

bool CTextFormReader::ParseBlock(const char16_t* p, const char16_t* end, const CMemBuffer& prefix, int depth) {
    if (depth > kMaxNesting) return false;
    for (;;) {
        p = SkipGap(p, end);
        if (p >= end) return true;
        if (*p == u',') {
            ++p;
            continue;
        }
        const char16_t* entry = p;
        int r = ParseKeyValue(p, end, prefix, depth);
        if (r < 0) {
            // a "}" that closes no block: named where its block lost the "{"
            if (!failed_entry_) {
                const char16_t* lost = text_ && *entry == u'}' ? FindLostOpeningBrace(text_, entry) : nullptr;
                failed_entry_ = lost ? lost : entry;
            }
            return false;
        }
        if (r == 0) return true;
    }
}

// 1 = an entry was read, 0 = the text ended, -1 = syntax error.
int CTextFormReader::ParseKeyValue(const char16_t*& p, const char16_t* end, const CMemBuffer& prefix, int depth) {
    p = SkipGap(p, end);
    if (p >= end) return 0;
    CMemBuffer value;
    if (*p == u'=') {
        // an entry without a key: its value is read and dropped
        ++p;
        return ParseValue(p, end, prefix, value, depth) ? 1 : -1;
    }
    const char16_t* key = p;
    bool leading_dot = *p == u'.';
    const char16_t* key_end = SkipPrefixedName(leading_dot ? p + 1 : p, end);
    if (!key_end) return -1;
    if (leading_dot && !IsText(key, key_end, u".Condition")) return -1;
    p = SkipGap(key_end, end);
    if (p < end && *p == u'=') {
        ++p;
        if (!ParseValue(p, end, prefix, value, depth)) return -1;
    }

    const char16_t* brace = SkipGap(p, end);
    bool has_block = brace < end && *brace == u'{';
    const char16_t* block_end = brace + 1;
    if (has_block && !gFindBlockEnd(block_end, end)) {
        // named where the damage shows, not where the block's entry begins
        if (!failed_entry_ && text_) failed_entry_ = FindUnclosedBlockDamage(text_, brace, end);
        return -1;
    }

    if (leading_dot) {
        // ".Condition": the block is read with the same prefix when the value is true
        if (!has_block) return -1;
        bool yes = false;
        gParseBoolText(value.GetText(), yes);
        if (yes && !ParseBlock(brace + 1, block_end, prefix, depth + 1)) return -1;
        p = block_end + 1;
        return 1;
    }

    CMemBuffer full_key(prefix);
    full_key.AppendTextN(key, key_end - key);
    read_units_ += full_key.GetTextLength() + value.GetTextLength();
    if (read_units_ > kMaxReadUnits) {
        too_large_ = true;
        return -1;
    }
    table_->Add(full_key.GetText(), value.GetText());
    NoteRowLine(full_key.GetText(), key);
    if (has_block) {
        full_key.AppendChar(u'.');
        if (!ParseBlock(brace + 1, block_end, full_key, depth + 1)) return -1;
        p = block_end + 1;
    }
    return 1;
}

// Terms joined by '+'.
bool CTextFormReader::ParseValue(const char16_t*& p, const char16_t* end, const CMemBuffer& prefix, CMemBuffer& out,
                                 int depth) {
    if (depth > kMaxNesting) return false;
    out.Free();
    for (;;) {
        p = SkipGap(p, end);
        if (p >= end) return false;
        if (!ParseTerm(p, end, prefix, out, depth) || Grown(out)) return false;
        const char16_t* next = SkipGap(p, end);
        if (next >= end || *next != u'+') return true;
        p = next + 1;
    }
}

bool CTextFormReader::ParseTerm(const char16_t*& p, const char16_t* end, const CMemBuffer& prefix, CMemBuffer& out,
                                int depth) {
    char16_t c = *p;
    if (c == u'"') {
        const char16_t* after = SkipQuoted(p + 1, end, &out);
        if (!after) return false;
        p = after;
        return true;
    }
    if (c == u'+' || c == u'-' || c == u'.' || gIsAsciiDigit(c)) {
        // a number, taken as written: sign, digits, and '.' with digits behind
        const char16_t* q = p;
        if (*q == u'+' || *q == u'-') ++q;
        if (q >= end || !gIsAsciiDigit(*q)) return false;
        while (q < end && gIsAsciiDigit(*q)) ++q;
        if (q < end && *q == u'.') {
            ++q;
            if (q >= end || !gIsAsciiDigit(*q)) return false;
            while (q < end && gIsAsciiDigit(*q)) ++q;
        }
        out.AppendTextN(p, q - p);
        p = q;
        return true;
    }
    if (c == u'#') {
        const char16_t* name = p + 1;
        const char16_t* name_end = SkipPrefixedName(name, end);
        if (!name_end) return false;
        const char16_t* found = LookupReference(name, name_end - name, prefix);
        if (!found) return false;
        if (out.GetTextLength() + int64_t(gTextLen(found)) > kMaxValueUnits) {
            too_large_ = true;
            return false;
        }
        out.AppendText(found);
        p = name_end;
        return true;
    }
    const char16_t* name_end = SkipPrefixedName(p, end);
    if (!name_end) return false;
    const char16_t* open = SkipGap(name_end, end);
    if (open >= end || *open != u'(') {
        // a bare word
        out.AppendTextN(p, name_end - p);
        p = name_end;
        return true;
    }
    // a function call
    CMemBlockArray args;
    const char16_t* q = SkipGap(open + 1, end);
    if (q < end && *q == u')') {
        ++q;
    } else {
        CMemBuffer arg;
        for (;;) {
            if (!ParseValue(q, end, prefix, arg, depth + 1)) return false;
            read_units_ += arg.GetTextLength();  // the arguments are held until the call
            if (read_units_ > kMaxReadUnits) {
                too_large_ = true;
                return false;
            }
            args.AppendTextCopy(arg.GetText());
            q = SkipGap(q, end);
            if (q >= end) return false;
            if (*q == u')') {
                ++q;
                break;
            }
            if (*q != u',') return false;
            ++q;
        }
    }
    if (!CallFunction(p, name_end - p, args, out)) return false;
    p = q;
    return true;
}

bool CTextFormReader::CallFunction(const char16_t* name, int64_t length, const CMemBlockArray& args, CMemBuffer& out) {
    uint32_t hash = gNameHash(name, length);
    int64_t argc = args.GetCount();
    const PROPTABLE_FUNCTION* tables[2] = {table_->GetFunctionTable(), gGetBuiltinPropTableFunctions()};
    for (const PROPTABLE_FUNCTION* f : tables) {
        for (; f && f->callback; ++f) {
            if (f->name_hash != hash || f->name_length != length ||
                std::memcmp(f->name, name, size_t(length) * 2) != 0)
                continue;
            bool fits = f->arg_count >= 0 ? argc == f->arg_count : argc >= -int64_t(f->arg_count);
            if (!fits) continue;
            CMemBuffer result;
            f->callback(table_, args, result);
            out.AppendText(result.GetText());
            return true;
        }
    }
    return false;
}

// A name without '.' inside a block is looked for under the block's prefix
// first, from the innermost block outward, then as it is, then along the
// parent chain.
const char16_t* CTextFormReader::LookupReference(const char16_t* name, int64_t length, const CMemBuffer& prefix) {
    CMemBuffer key;
    key.SetTextN(name, length);
    CTableStore* store = table_->GetStore();
    bool dotted = false;
    for (int64_t i = 0; i < length; ++i)
        if (name[i] == u'.') dotted = true;
    int64_t prefix_len = prefix.GetTextLength();
    if (prefix_len > 0 && !dotted) {
        const char16_t* pre = prefix.GetText();
        CMemBuffer candidate;
        for (int64_t cut = prefix_len; cut > 0; --cut) {
            if (pre[cut - 1] != u'.') continue;
            candidate.SetTextN(pre, cut);
            candidate.AppendText(key.GetText());
            int64_t i = store->FindLastKey(candidate.GetText());
            if (i >= 0) return store->GetValueAt(i);
        }
    }
    int64_t i = store->FindLastKey(key.GetText());
    if (i >= 0) return store->GetValueAt(i);
    return gLookupInTableChain(table_->GetParent(), key.GetText());
}
}  // namespace

// ---------------------------------------------------------------------------

int gFindBlockEnd(const char16_t*& p, const char16_t* end) {
    int64_t open = 1;
    for (const char16_t* q = p; q < end;) {
        char16_t c = *q;
        if (c == u'"') {
            q = SkipQuoted(q + 1, end, nullptr);
            if (!q) return 0;
            continue;
        }
        if (c == u';') {
            while (q < end && !IsLineBreak(*q)) ++q;
            continue;
        }
        if (c == u'{') {
            ++open;
        } else if (c == u'}' && --open == 0) {
            p = q;
            return 1;
        }
        ++q;
    }
    return 0;
}

int gParseBoolText(const char16_t* text, bool& out) {
    if (!text || !*text || gTextCmp(text, u"1") == 0 || gTextCmp(text, u"true") == 0 || gTextCmp(text, u"真") == 0) {
        out = true;
        return 1;
    }
    out = false;
    return gTextCmp(text, u"0") == 0 || gTextCmp(text, u"false") == 0 || gTextCmp(text, u"假") == 0 ? 1 : 0;
}

const char16_t* gLookupInTableChain(const CTextPropertyTable* table, const char16_t* key) {
    if (!key || !*key) return nullptr;
    for (; table; table = table->GetParent()) {
        int64_t i = table->GetStore()->FindLastKey(key);
        if (i >= 0) return table->GetStore()->GetValueAt(i);
    }
    return nullptr;
}

const char16_t* CTextPropertyTable::GetText(const char16_t* key, const char16_t* default_value) const {
    const char16_t* v = gLookupInTableChain(this, key);
    return v ? v : default_value;
}

int32_t CTextPropertyTable::GetInt(const char16_t* key, int32_t default_value) const {
    const char16_t* v = gLookupInTableChain(this, key);
    return v ? gTextToInt32(v) : default_value;
}

bool CTextPropertyTable::GetBool(const char16_t* key) const {
    const char16_t* v = gLookupInTableChain(this, key);
    bool yes = false;
    if (v) gParseBoolText(v, yes);
    return yes;
}

void CTextPropertyTable::SetInt64(const char16_t* key, int64_t value) {
    char16_t digits[kInt64TextUnits];
    store_->Add(key, gInt64ToText(value, digits));
}

int CTextPropertyTable::ParseText(CTextPropertyTable* table, const char16_t* begin, const char16_t* end,
                                  const char16_t* prefix, char16_t prefix_char) {
    if (!table) return 0;
    if (!begin || end <= begin) return 1;
    CMemBuffer pre;
    pre.SetText(prefix);
    CTextFormReader reader(table, prefix_char);
    reader.SetText(begin);
    if (table->row_lines_) {
        table->row_lines_->clear();
        reader.KeepRowLines(begin, table->row_lines_.get());
        table->text_lines_ = 1;
        for (const char16_t* q = begin; q < end; ++q)
            if (*q == u'\n' && q + 1 < end) ++table->text_lines_;
    }
    if (reader.ParseBlock(begin, end, pre, 0)) {
        table->SetLoadError(LOAD_OK, 0);
        return 1;
    }
    const char16_t* at = reader.GetFailedEntry() ? reader.GetFailedEntry() : begin;
    // lines end at CR, LF or CRLF
    int64_t line = 1;
    for (const char16_t* q = begin; q < at; ++q)
        if (*q == u'\n' || (*q == u'\r' && (q + 1 == end || q[1] != u'\n'))) ++line;
    table->SetLoadError(reader.IsTooLarge() ? LOAD_TOO_LARGE : LOAD_SYNTAX, line);
    return 0;
}

int CTextPropertyTable::LoadFromText(const char16_t* begin, const char16_t* end, char16_t prefix_char) {
    // read into a fresh store of the same kind; keep the old one until the read succeeded
    CTableStore* old = store_;
    store_ = gNewTableStore(old->GetStoreKind());
    if (!store_) {
        store_ = old;
        SetLoadError(LOAD_TOO_LARGE, 0);
        return 0;
    }
    int r = ParseText(this, begin, end, u"", prefix_char);
    if (r) {
        delete old;
    } else {
        delete store_;
        store_ = old;
    }
    return r;
}

void CTextPropertyTable::KeepRowLines(bool keep) {
    if (!keep) row_lines_.reset();
    else if (!row_lines_) row_lines_ = std::make_unique<std::unordered_map<std::u16string, int64_t>>();
    text_lines_ = 0;
}

int64_t CTextPropertyTable::GetRowLine(const char16_t* key) const {
    if (!row_lines_ || !key) return 0;
    auto at = row_lines_->find(key);
    if (at != row_lines_->end()) return at->second;
    // No row of the key: the one row whose key a changed byte made of it
    // (one unit other, not a digit for a digit, as numbered rows differ).
    const std::u16string_view wanted(key);
    int64_t line = 0;
    int near = 0;
    for (const auto& [other, other_line] : *row_lines_) {
        if (other.size() != wanted.size()) continue;
        size_t differ = 0, where = 0;
        for (size_t i = 0; i < other.size() && differ < 2; ++i)
            if (other[i] != wanted[i]) {
                ++differ;
                where = i;
            }
        if (differ != 1 || (gIsAsciiDigit(other[where]) && gIsAsciiDigit(wanted[where]))) continue;
        line = other_line;
        ++near;
    }
    return near == 1 ? line : 0;
}

int CTextPropertyTable::LoadFromFile(const char16_t* path, char16_t prefix_char) {
    if (row_lines_) row_source_ = path ? path : u"";
    CMemBuffer bytes;
    if (bytes.LoadFile(path, kMaxTableFileBytes) < 0) {
        SetLoadError(LOAD_UNREADABLE, 0);
        return 0;
    }
    int64_t units = bytes.GetLength() / 2;
    const char16_t* begin = reinterpret_cast<const char16_t*>(bytes.GetData());
    const char16_t* end = begin + units;
    if (begin < end && *begin == 0xFEFF) ++begin;
    return LoadFromText(begin, end, prefix_char);
}

namespace {
// The bytes of a table's file: FF FE and the text, or nothing for no text.
void BuildTableFileBytes(const CTableStore& store, CMemBuffer& bytes) {
    CMemBuffer text;
    store.WriteText(text, 0, store.GetCount(), u"", 0);
    int64_t units = text.GetTextLength();
    if (units == 0) return;
    const uint8_t bom[2] = {0xFF, 0xFE};
    bytes.Append(bom, 2);
    bytes.Append(text.GetText(), units * 2);
}
}  // namespace

bool CTextPropertyTable::SaveToFile(const char16_t* path) const {
    CMemBuffer bytes;
    BuildTableFileBytes(*store_, bytes);
    return gWriteWholeFile(path, bytes.GetLength() ? bytes.GetData() : nullptr, bytes.GetLength());
}

void CTextPropertyTable::GetFileBytes(CMemBuffer& bytes) const {
    bytes.Free();
    BuildTableFileBytes(*store_, bytes);
}

bool CTextPropertyTable::FileMatches(const char16_t* path) const {
    CMemBuffer wanted, held;
    BuildTableFileBytes(*store_, wanted);
    if (held.LoadFile(path, wanted.GetLength() + 1) < 0 || held.GetLength() != wanted.GetLength()) return false;
    return wanted.GetLength() == 0 || std::memcmp(held.GetData(), wanted.GetData(), size_t(wanted.GetLength())) == 0;
}

// ---------------------------------------------------------------------------
// Kinds

bool CUniqueTextPropertyTable::RemoveKey(const char16_t* key) {
    int64_t i = GetStore()->FindKey(key);
    if (i < 0) return false;
    GetStore()->RemoveAt(i);
    return true;
}

namespace {
bool RemoveEveryRow(CTableStore* store, const char16_t* key) {
    bool removed = false;
    for (int64_t i = store->FindLastKey(key); i >= 0; i = store->FindLastKey(key)) {
        store->RemoveAt(i);
        removed = true;
    }
    return removed;
}
}  // namespace

bool CNotSortedTextPropertyTable::RemoveKey(const char16_t* key) { return RemoveEveryRow(GetStore(), key); }

bool CSortedTextPropertyTable::RemoveKey(const char16_t* key) { return RemoveEveryRow(GetStore(), key); }
