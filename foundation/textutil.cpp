/*
 * Scanning and conversion helpers for UTF-16 texts: names (forward and backward, ASCII or wide,
 * dotted or versioned), quoted parts and bracket groups, unit-class runs, searches, escape
 * decoding and encoding, UTF-8 conversion, and splitting into items or lines. Most functions take
 * a range [p, end) or a zero-terminated text and answer a pointer just past what they read, or
 * null when the expected shape is not there. Functions that build text write into a caller's
 * CMemBuffer and answer a pointer into it. The private SkipQuotedIn is shared by the comment,
 * attribute and bracket scanners so that markers inside quotes are passed over.
 */
#include "foundation/textutil.h"

#include <string>
#include <vector>

#include "platform/wtext.h"

namespace {
// Gives a pointer to the terminating zero, so the zero-terminated wrappers can call the range
// versions.
const char16_t* EndOf(const char16_t* t) { return t + gTextLen(t); }

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

// Past the quoted part that opens at p (inside [p, end)); null when it is
// not closed before end.
const char16_t* SkipQuotedIn(const char16_t* p, const char16_t* end) {
    // The quote that opens must also close, so in 'a"b' the double quote is plain text; a
    // backslash skips the unit after it, so \" does not close.
    char16_t q = *p++;
    while (p < end) {
        if (*p == u'\\') {
            p += 2;
            continue;
        }
        if (*p == q) return p + 1;
        ++p;
    }
    return nullptr;
}

// A unit at p is escaped when an odd number of backslashes stands before it.
bool IsEscaped(const char16_t* p, const char16_t* begin) {
    // Counts the backslashes directly in front: in a\" the quote is escaped (one), in a\\" it is
    // not (two).
    size_t n = 0;
    while (p > begin && p[-1] == u'\\') --p, ++n;
    return n % 2 == 1;
}

// Answers 0 for any unit that is not a closer, so the result also serves as a test for closers.
char16_t OpenerOf(char16_t closer) {
    switch (closer) {
    case u')': return u'(';
    case u']': return u'[';
    case u'}': return u'{';
    }
    return 0;
}

bool IsOpener(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }

// Null when p is null, at end, or its first unit fails Start; otherwise past the run of Rest units
// after it.
template <bool (*Start)(char16_t), bool (*Rest)(char16_t)>
const char16_t* SkipNameWith(const char16_t* p, const char16_t* end) {
    if (!p || p >= end || !Start(*p)) return nullptr;
    ++p;
    while (p < end && Rest(*p)) ++p;
    return p;
}

// Every dot must be followed by a name, so "a.b" passes while "a." and "a..b" give null instead of
// stopping at the dot.
template <bool (*Start)(char16_t), bool (*Rest)(char16_t)>
const char16_t* SkipDottedWith(const char16_t* p, const char16_t* end) {
    const char16_t* e = SkipNameWith<Start, Rest>(p, end);
    if (!e) return nullptr;
    while (e < end && *e == u'.') {
        e = SkipNameWith<Start, Rest>(e + 1, end);
        if (!e) return nullptr;
    }
    return e;
}

// Backward name scan: `Rest` units back from last; the first must satisfy
// Start and the unit before must not be any name character.
template <bool (*Start)(char16_t), bool (*Rest)(char16_t)>
const char16_t* SkipNameBackwardWith(const char16_t* last, const char16_t* low) {
    // The answer is the unit in front of the name, which is low - 1 when the name starts at low;
    // for "x ab" scanned from 'b' it is the blank.
    if (!last || !low || last < low || !Rest(*last)) return nullptr;
    const char16_t* p = last;
    while (p >= low && Rest(*p)) --p;
    if (!Start(p[1])) return nullptr;
    // A name character that Rest refuses (a wide letter in front of an ASCII name) means the run
    // is only the tail of a longer name, so null.
    if (p >= low && gIsNameCharW(*p)) return nullptr;
    return p;
}

bool AsciiLetter(char16_t c) { return gIsAsciiLetter(c); }
bool AsciiNameChar(char16_t c) { return gIsAsciiNameChar(c); }
bool NameStart(char16_t c) { return gIsLetterOrHighUnit(c); }
bool NameChar(char16_t c) { return gIsNameCharW(c); }

// Case folding goes through gAsciiLower, so ignore_case folds only what that function lowers.
bool SameUnit(char16_t a, char16_t b, bool ignore_case) {
    return ignore_case ? gAsciiLower(a) == gAsciiLower(b) : a == b;
}

bool MatchesAt(const char16_t* p, const char16_t* word, int64_t m, bool ignore_case) {
    for (int64_t i = 0; i < m; ++i)
        if (!SameUnit(p[i], word[i], ignore_case)) return false;
    return true;
}

// Every unit up to 32 counts as blank, control units included.
void Trim(const char16_t*& b, const char16_t*& e) {
    while (b < e && *b <= 32) ++b;
    while (e > b && e[-1] <= 32) --e;
}
}  // namespace

// Classes: 0 blanks and controls, 1 other ASCII punctuation, 2 ASCII name units and units 128 to
// 255, 3 every unit from 256 up; the order of the tests puts wide letters in class 3, not 2.
int gCharClass(char16_t c) {
    if (c <= 32) return 0;
    if (c >= 256) return 3;
    if (gIsAsciiNameChar(c) || c >= 128) return 2;
    return 1;
}

bool gIsEmptyText(const char16_t* t) { return !t || !*t; }

// The whole text must be one name of at most 64 units; "ab.c" fails because the scan stops at the
// dot.
bool gIsValidName(const char16_t* t) {
    if (gIsEmptyText(t)) return false;
    const char16_t* e = gSkipName(t);
    return e && !*e && e - t <= 64;
}

bool gIsAsciiDottedName(const char16_t* t) {
    if (gIsEmptyText(t)) return false;
    const char16_t* end = EndOf(t);
    return gSkipAsciiDottedNameIn(t, end) == end;
}

const char16_t* gSkipName(const char16_t* t) { return t ? SkipNameWith<NameStart, NameChar>(t, EndOf(t)) : nullptr; }

const char16_t* gSkipNameIn(const char16_t* p, const char16_t* end) { return SkipNameWith<NameStart, NameChar>(p, end); }

const char16_t* gSkipDottedName(const char16_t* p, const char16_t* end) {
    return SkipDottedWith<NameStart, NameChar>(p, end);
}

const char16_t* gSkipDottedNameInText(const char16_t* t) { return t ? gSkipDottedName(t, EndOf(t)) : nullptr; }

bool gIsDottedName(const char16_t* t) {
    if (gIsEmptyText(t)) return false;
    const char16_t* end = EndOf(t);
    return gSkipDottedName(t, end) == end;
}

// Requires at least one dot: "a.b" is true, "a" is false.
bool gIsFullDottedName(const char16_t* t) {
    if (!gIsDottedName(t)) return false;
    for (const char16_t* p = t; *p; ++p)
        if (*p == u'.') return true;
    return false;
}

// t[1] is tested before t[2] is read, so a one-unit "r" stops at its terminator; any second unit
// matches, e.g. "rx_name".
bool gHasReservedNamePrefix(const char16_t* t) { return t && t[0] == u'r' && t[1] && t[2] == u'_'; }

const char16_t* gSkipAsciiName(const char16_t* t) {
    return t ? SkipNameWith<AsciiLetter, AsciiNameChar>(t, EndOf(t)) : nullptr;
}

const char16_t* gSkipAsciiDottedNameIn(const char16_t* p, const char16_t* end) {
    return SkipDottedWith<AsciiLetter, AsciiNameChar>(p, end);
}

const char16_t* gSkipAsciiNameBackward(const char16_t* last, const char16_t* low) {
    return SkipNameBackwardWith<AsciiLetter, AsciiNameChar>(last, low);
}

// Each time the unit in front of a segment is a dot, the scan goes on with the segment before it;
// "a.b" scanned from 'b' answers the unit in front of 'a', and a dot with no name before it gives
// null.
const char16_t* gSkipAsciiDottedNameBackward(const char16_t* last, const char16_t* low) {
    const char16_t* p = gSkipAsciiNameBackward(last, low);
    while (p && p >= low && *p == u'.') p = gSkipAsciiNameBackward(p - 1, low);
    return p;
}

const char16_t* gSkipNameBackward(const char16_t* last, const char16_t* low) {
    return SkipNameBackwardWith<NameStart, NameChar>(last, low);
}

namespace {
// Splits "base.123" into its base length and version; a text whose last
// segment is not all digits is all base, version 1.
size_t SplitVersion(const char16_t* t, uint64_t& version) {
    // "lib.12" gives base length 3 and version 12; "lib", "lib." and "12" have no digit segment
    // after a dot, so they are all base with version 1.
    size_t n = gTextLen(t);
    size_t dot = n;
    while (dot > 0 && t[dot - 1] != u'.') --dot;
    version = 1;
    if (dot == 0 || dot == n) return n;
    uint64_t v = 0;
    for (size_t i = dot; i < n; ++i) {
        if (!gIsAsciiDigit(t[i])) return n;
        // Once v is past (UINT64_MAX - 9) / 10 the next step could wrap, so the value is pinned at
        // UINT64_MAX and stays there.
        v = v > (UINT64_MAX - 9) / 10 ? UINT64_MAX : v * 10 + uint64_t(t[i] - u'0');
    }
    version = v;
    return dot - 1;
}
}  // namespace

// The last segment must be digits and the rest a dotted name: "a.b.3" is true, "a.b" and "3" are
// false.
bool gIsVersionedName(const char16_t* t) {
    if (gIsEmptyText(t)) return false;
    uint64_t version;
    size_t base = SplitVersion(t, version);
    if (base == gTextLen(t)) return false;
    return gSkipDottedName(t, t + base) == t + base;
}

// The bases must match unit for unit and the offered version be at least the wanted one; "x.5"
// satisfies "x.3", and "x" (version 1) satisfies "x.1".
bool gVersionedNameSatisfies(const char16_t* offered, const char16_t* wanted) {
    if (!offered || !wanted) return false;
    uint64_t have, want;
    size_t a = SplitVersion(offered, have);
    size_t b = SplitVersion(wanted, want);
    return a == b && gTextNCmp(offered, wanted, a) == 0 && have >= want;
}

// ---------------------------------------------------------------------------
// Quotes and brackets

const char16_t* gSkipQuotedText(const char16_t* p) {
    // A backslash directly before the terminator leaves the part unclosed, so null.
    if (!p || !IsQuote(*p)) return nullptr;
    char16_t q = *p++;
    for (; *p; ++p) {
        if (*p == u'\\') {
            if (!*++p) return nullptr;
        } else if (*p == q) {
            return p + 1;
        }
    }
    return nullptr;
}

// A "//" inside quotes is passed over; an unclosed quote gives null even when a "//" follows it.
const char16_t* gFindLineComment(const char16_t* p, const char16_t* end) {
    if (!p) return nullptr;
    while (p < end) {
        if (IsQuote(*p)) {
            p = SkipQuotedIn(p, end);
            if (!p) return nullptr;
            continue;
        }
        if (*p == u'/' && p + 1 < end && p[1] == u'/') return p;
        ++p;
    }
    return nullptr;
}

// '@' counts only at the start of the range or after a unit that is not a name character, so "a@b"
// is passed over and " @b" is found.
const char16_t* gFindAttributeMark(const char16_t* p, const char16_t* end) {
    if (!p) return nullptr;
    const char16_t* begin = p;
    while (p < end) {
        if (IsQuote(*p)) {
            p = SkipQuotedIn(p, end);
            if (!p) return nullptr;
            continue;
        }
        if (*p == u'@' && (p == begin || !gIsNameCharW(p[-1]))) return p;
        ++p;
    }
    return nullptr;
}

// Keeps a stack of openers; each closer must match the innermost one, so "(a[b)]" gives null, and
// the answer is past the closer that empties the stack.
const char16_t* gSkipBracketGroup(const char16_t* p, const char16_t* end) {
    if (!p || p >= end || !IsOpener(*p)) return nullptr;
    std::vector<char16_t> open;
    open.reserve(256);
    while (p < end) {
        char16_t c = *p;
        if (IsQuote(c)) {
            p = SkipQuotedIn(p, end);
            if (!p) return nullptr;
            continue;
        }
        if (IsOpener(c)) {
            open.push_back(c);
        } else if (char16_t o = OpenerOf(c)) {
            if (open.back() != o) return nullptr;
            open.pop_back();
            if (open.empty()) return p + 1;
        }
        ++p;
    }
    return nullptr;
}

// Walks backward from the closer at p, never before begin, stacking closers and popping them at
// their openers; the answer is the opener that balances the first closer.
const char16_t* gFindOpeningBracket(const char16_t* p, const char16_t* begin) {
    if (!p || !begin || p < begin || !OpenerOf(*p)) return nullptr;
    std::vector<char16_t> closed;
    for (;;) {
        char16_t c = *p;
        // An unescaped quote, met from its closing side, is jumped back to the unescaped quote of
        // the same kind, so brackets inside quotes are not counted.
        if (IsQuote(c) && !IsEscaped(p, begin)) {
            // back to the unescaped opening quote of the same kind
            const char16_t* q = p;
            do {
                if (q == begin) return nullptr;
                --q;
            } while (*q != c || IsEscaped(q, begin));
            p = q;
        } else if (OpenerOf(c)) {
            closed.push_back(c);
        } else if (IsOpener(c)) {
            if (OpenerOf(closed.back()) != c) return nullptr;
            closed.pop_back();
            if (closed.empty()) return p;
        }
        if (p == begin) return nullptr;
        --p;
    }
}

// For "name = 1 { a = 2 }" head becomes "name = 1" and block " a = 2 " (the inner text is not
// trimmed), answering true; otherwise head is the whole trimmed text, block is empty and the
// answer is false.
bool gSplitTrailingBraceBlock(const char16_t* t, CMemBuffer& head, CMemBuffer& block) {
    const char16_t* b = t ? t : u"";
    const char16_t* e = EndOf(b);
    Trim(b, e);
    block.Free();
    // The '}' must be the last non-blank unit; a '}' is only balanced by a '{', so a found opener
    // is always a brace.
    const char16_t* open = (e > b && e[-1] == u'}') ? gFindOpeningBracket(e - 1, b) : nullptr;
    if (!open || *open != u'{') {
        head.SetTextN(b, e - b);
        return false;
    }
    const char16_t* he = open;
    const char16_t* hb = b;
    Trim(hb, he);
    head.SetTextN(hb, he - hb);
    block.SetTextN(open + 1, e - 1 - (open + 1));
    return true;
}

// ---------------------------------------------------------------------------
// Runs and searching

const char16_t* gSkipCharClassRun(const char16_t* t) { return t ? gSkipCharClassRunIn(t, EndOf(t)) : nullptr; }

// Stops at the first unit of another class: in "ab12+-" a run from 'a' ends at '+'; an empty range
// answers p unchanged.
const char16_t* gSkipCharClassRunIn(const char16_t* p, const char16_t* end) {
    if (!p || p >= end) return p;
    int cls = gCharClass(*p);
    while (p < end && gCharClass(*p) == cls) ++p;
    return p;
}

// Answers the start of the run of one class that ends just before p.
const char16_t* gSkipCharClassRunBackward(const char16_t* p, const char16_t* begin) {
    if (!p || p <= begin) return p;
    int cls = gCharClass(p[-1]);
    while (p > begin && gCharClass(p[-1]) == cls) --p;
    return p;
}

// A negative n or m means the length up to the terminator. whole_word checks a side only when the
// word's own edge unit is a name character, so "+x" found whole-word needs a boundary after 'x'
// but not before '+'.
const char16_t* gFindText(const char16_t* t, int64_t n, const char16_t* word, int64_t m, bool ignore_case,
                          bool whole_word, bool backward) {
    if (!t || !word) return nullptr;
    if (n < 0) n = int64_t(gTextLen(t));
    if (m < 0) m = int64_t(gTextLen(word));
    if (m == 0 || m > n) return nullptr;
    bool check_front = whole_word && gIsNameCharW(word[0]);
    bool check_back = whole_word && gIsNameCharW(word[m - 1]);
    auto fits = [&](int64_t i) {
        if (!MatchesAt(t + i, word, m, ignore_case)) return false;
        if (check_front && i > 0 && gIsNameCharW(t[i - 1])) return false;
        if (check_back && i + m < n && gIsNameCharW(t[i + m])) return false;
        return true;
    };
    // Backward scans from the last place the word fits, so it answers the last match.
    if (backward) {
        for (int64_t i = n - m; i >= 0; --i)
            if (fits(i)) return t + i;
    } else {
        for (int64_t i = 0; i + m <= n; ++i)
            if (fits(i)) return t + i;
    }
    return nullptr;
}

// Matches only where the unit class changes (or at p), and nothing is checked after the match; in
// "FooBar" a search for "bar" fails because 'B' follows 'o' in the same class.
const char16_t* gFindWordStartNoCase(const char16_t* p, const char16_t* end, const char16_t* word) {
    if (!p || !word || !*word) return nullptr;
    int64_t m = int64_t(gTextLen(word));
    for (const char16_t* q = p; end - q >= m; ++q) {
        if (q > p && gCharClass(q[-1]) == gCharClass(*q)) continue;
        if (MatchesAt(q, word, m, true)) return q;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Escapes and encodings

const char16_t* gDecodeEscapedChar(const char16_t* p, const char16_t* end, char16_t* out) {
    char16_t dummy;
    if (!out) out = &dummy;
    if (!p || p >= end) {
        *out = 0;
        return p;
    }
    if (*p != u'\\' || p + 1 >= end) {
        *out = *p;
        return p + 1;
    }
    char16_t c = p[1];
    switch (c) {
    case u'"': *out = u'"'; return p + 2;
    case u'\'': *out = u'\''; return p + 2;
    case u'b': *out = u'\b'; return p + 2;
    case u'f': *out = u'\f'; return p + 2;
    case u'n': *out = u'\n'; return p + 2;
    case u'r': *out = u'\r'; return p + 2;
    case u't': *out = u'\t'; return p + 2;
    case u'\\': *out = u'\\'; return p + 2;
    case u'x':
    case u'u': {
        int max = c == u'x' ? 3 : 4;
        const char16_t* q = p + 2;
        unsigned v = 0;
        int k = 0;
        for (int d; k < max && q < end && (d = gHexDigitValue(*q)) >= 0; ++k, ++q) v = v << 4 | unsigned(d);
        *out = k ? char16_t(v) : c;
        return q;
    }
    }
    // Up to three octal digits starting right after the backslash: "\101" gives 65 and "\0" gives
    // 0.
    if (c >= u'0' && c <= u'7') {
        const char16_t* q = p + 1;
        unsigned v = 0;
        for (int k = 0; k < 3 && q < end && *q >= u'0' && *q <= u'7'; ++k, ++q) v = v * 8 + unsigned(*q - u'0');
        *out = char16_t(v);
        return q;
    }
    *out = u'\\';
    return p + 1;
}

// Control units without a letter escape become \0 and two octal digits, e.g. 27 becomes "\033",
// which gDecodeEscapedChar reads back as 27.
const char16_t* gEscapeText(const char16_t* first, const char16_t* last, CMemBuffer& buf) {
    std::u16string out;
    for (const char16_t* p = first; p && p < last; ++p) {
        char16_t c = *p;
        switch (c) {
        case 0:
            // "\0" before an octal digit would read back as one larger number
            out += (p + 1 < last && p[1] >= u'0' && p[1] <= u'7') ? u"\\000" : u"\\0";
            continue;
        case u'\b': out += u"\\b"; continue;
        case u'\t': out += u"\\t"; continue;
        case u'\n': out += u"\\n"; continue;
        case u'\f': out += u"\\f"; continue;
        case u'\r': out += u"\\r"; continue;
        case u'"': out += u"\\\""; continue;
        case u'\'': out += u"\\'"; continue;
        case u'\\': out += u"\\\\"; continue;
        }
        if (c < 32) {
            out += u"\\0";
            out += char16_t(u'0' + (c >> 3));
            out += char16_t(u'0' + (c & 7));
        } else {
            out += c;
        }
    }
    buf.SetTextN(out.data(), int64_t(out.size()));
    return buf.GetText();
}

const char* gTextToUtf8(const char16_t* t, CMemBuffer& buf, bool* bad, int64_t* out_n) {
    // In one pass: the pairs stay, unpaired surrogates go.
    const size_t n = gTextLen(t);
    buf.Free();
    // Three bytes per UTF-16 unit plus the terminator covers every case: a surrogate pair takes
    // four bytes for two units.
    auto* out = buf.Resize(int64_t(3 * n + 1));
    size_t o = 0;
    bool skipped = false;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = t[i];
        if (c < 0x80) {
            out[o++] = uint8_t(c);
        } else if (c < 0x800) {
            out[o++] = uint8_t(0xC0 | (c >> 6));
            out[o++] = uint8_t(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(t[++i]) - 0xDC00);
            out[o++] = uint8_t(0xF0 | (cp >> 18));
            out[o++] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
            out[o++] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
            out[o++] = uint8_t(0x80 | (cp & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            skipped = true;
        } else {
            out[o++] = uint8_t(0xE0 | (c >> 12));
            out[o++] = uint8_t(0x80 | ((c >> 6) & 0x3F));
            out[o++] = uint8_t(0x80 | (c & 0x3F));
        }
    }
    out[o] = 0;
    // Shrinks the buffer to the bytes written plus the terminator; *out_n counts without it.
    buf.Resize(int64_t(o + 1));
    if (bad) *bad = skipped;
    if (out_n) *out_n = int64_t(o);
    return reinterpret_cast<const char*>(buf.GetData());
}

const char16_t* gUtf8ToText(const char* s, int64_t n, CMemBuffer& buf) {
    // A null s reads as empty; a negative n measures s up to its zero.
    if (!s) n = 0;
    else if (n < 0) n = int64_t(std::char_traits<char>::length(s));
    std::u16string w = gUtf8ToUtf16(std::string_view(s ? s : "", size_t(n)));
    buf.SetTextN(w.data(), int64_t(w.size()));
    return buf.GetText();
}

const char* gWideToMultiByte(const char16_t* t, CMemBuffer& buf) { return gTextToUtf8(t, buf, nullptr, nullptr); }

const char16_t* gMultiByteToWide(const char* s, CMemBuffer& buf) { return gUtf8ToText(s, -1, buf); }

// ---------------------------------------------------------------------------
// Splitting and lines

int64_t gSplitText(const char16_t* t, const char16_t* delimiters, CMemBuffer& arr, bool skip_empty) {
    // Each piece is trimmed; an empty piece becomes a null item unless skip_empty, so "a, ,b"
    // split at "," gives "a", null, "b". A null delimiter list keeps the whole text as one item; a
    // null or empty text gives 0.
    arr.FreeTextArray();
    if (gIsEmptyText(t)) return 0;
    const char16_t* d = delimiters ? delimiters : u"";
    const char16_t* p = t;
    for (;;) {
        const char16_t* e = p;
        while (*e) {
            bool hit = false;
            for (const char16_t* k = d; *k; ++k)
                if (*e == *k) hit = true;
            if (hit) break;
            ++e;
        }
        const char16_t* b = p;
        const char16_t* te = e;
        Trim(b, te);
        if (te > b) {
            std::u16string item(b, size_t(te - b));
            arr.AppendTextCopy(item.c_str());
        } else if (!skip_empty) {
            arr.AppendPointer(nullptr);
        }
        if (!*e) break;
        p = e + 1;
    }
    return arr.GetItemCount();
}

// Items between '|' are trimmed and compared exactly, case included, but t is not trimmed: "x | y"
// contains "y" and not " y".
bool gBarListContains(const char16_t* list, const char16_t* t) {
    if (!list || !t) return false;
    const char16_t* tb = t;
    const char16_t* te = EndOf(t);
    const char16_t* p = list;
    for (;;) {
        const char16_t* e = p;
        while (*e && *e != u'|') ++e;
        const char16_t* b = p;
        const char16_t* ie = e;
        Trim(b, ie);
        if (ie - b == te - tb && gTextNCmp(b, tb, size_t(te - tb)) == 0) return true;
        if (!*e) return false;
        p = e + 1;
    }
}

// The count is the '\n' units plus one, so an empty or null text has one line.
int64_t gCountLines(const char16_t* t) {
    int64_t n = 1;
    for (const char16_t* p = t; p && *p; ++p)
        if (*p == u'\n') ++n;
    return n;
}

// Answers the start of line n counted from 0, or null when the text has fewer newlines: for
// "a\nb", n = 1 gives "b" and n = 2 gives null.
const char16_t* gSkipLines(const char16_t* t, int64_t n) {
    if (!t) return nullptr;
    const char16_t* p = t;
    for (; n > 0; --n) {
        while (*p && *p != u'\n') ++p;
        if (!*p) return nullptr;
        ++p;
    }
    return p;
}

// Tabs become spaces; every other unit below 32, '\r' included, is dropped, and '\n' is kept only
// with keep_lf.
void gSetTextFiltered(CMemBuffer& buf, const char16_t* p, int64_t n, bool keep_lf) {
    std::u16string out;
    for (int64_t i = 0; p && i < n; ++i) {
        char16_t c = p[i];
        if (c == u'\t') out += u' ';
        else if (c >= 32 || (c == u'\n' && keep_lf)) out += c;
    }
    buf.SetTextN(out.data(), int64_t(out.size()));
}

// Answers a new buffer holding the fixed marker "<@br@>" followed by b.
CMemBuffer gBrJoin(const char16_t* b) {
    CMemBuffer r;
    r.SetText(u"<@br@>");
    r.AppendText(b);
    return r;
}

// Answers a new buffer holding c followed by b.
CMemBuffer gCharJoin(char16_t c, const char16_t* b) {
    CMemBuffer r;
    r.InitWithChar(c);
    r.AppendText(b);
    return r;
}
