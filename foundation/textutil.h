// Text utilities over UTF-16 texts: names, quotes and brackets in source
// text, searching, escapes, UTF-8 and splitting.
//
// Ranges are [p, end); functions without an end read up to the 0 unit.
// Positions are answered as pointers into the given text, null for "none".
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/namecheck.h"

// --- character classes ---
// A name starts with an ASCII letter or a unit >= 0x80 and goes on with
// those, digits and '_'.
inline bool gIsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool gIsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The value of a hexadecimal digit, -1 for any other character.
inline int gHexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
// Whether `text` begins with `prefix`.
inline bool gTextStartsWith(const char16_t* text, const char16_t* prefix) {
    while (*prefix)
        if (*text++ != *prefix++) return false;
    return true;
}
// The first unit of a name: an ASCII letter or any unit >= 0x80 (never a
// digit or '_'). The one definition for every library and plug-in.
inline bool gIsLetterOrHighUnit(char16_t c) { return gIsAsciiLetter(c) || c >= 0x80; }
inline bool gIsNameCharW(char16_t c) { return gIsLetterOrHighUnit(c) || gIsAsciiDigit(c) || c == u'_'; }
// The 8-bit-clean form: every byte >= 128 is a name character.
inline bool gIsNameChar(char c) { return gIsNameCharW(char16_t(static_cast<unsigned char>(c))); }
inline bool gIsAsciiNameChar(char16_t c) { return gIsAsciiLetter(c) || gIsAsciiDigit(c) || c == u'_'; }

// Classes for word-wise moves: 0 blank or control (<= 32), 1 ASCII
// punctuation, 2 ASCII letter, digit, '_' or 128..255, 3 units >= 256.
int gCharClass(char16_t c);

// --- names ---
// gIsEmptyText, gIsValidName, gIsDottedName, gIsFullDottedName,
// gIsAsciiDottedName and gHasReservedNamePrefix: namecheck.h.
// End of the name that starts at the text; null when none starts there.
const char16_t* gSkipName(const char16_t* t);
const char16_t* gSkipNameIn(const char16_t* p, const char16_t* end);
// End of a dotted name; null when a segment is missing or it ends with '.'.
const char16_t* gSkipDottedName(const char16_t* p, const char16_t* end);
const char16_t* gSkipDottedNameInText(const char16_t* t);
const char16_t* gSkipAsciiName(const char16_t* t);
const char16_t* gSkipAsciiDottedNameIn(const char16_t* p, const char16_t* end);
// Backward scans from the last unit of a name (`last`, not before `low`).
// They answer the position just before the name's first unit (low - 1 when
// the name starts at low), or null when no name ends at `last`, the name
// does not begin with a letter (or a unit >= 0x80 for gSkipNameBackward) or
// it is glued to a name character before it.
const char16_t* gSkipAsciiNameBackward(const char16_t* last, const char16_t* low);
const char16_t* gSkipAsciiDottedNameBackward(const char16_t* last, const char16_t* low);
const char16_t* gSkipNameBackward(const char16_t* last, const char16_t* low);
// A dotted name whose last segment is all digits ("IComLibLoadAndUnLoad.1").
bool gIsVersionedName(const char16_t* t);
// The parts before the last '.' are equal (case-sensitive) and the offered
// version (the number after the last '.', 1 when there is none) is at least
// the wanted one.
bool gVersionedNameSatisfies(const char16_t* offered, const char16_t* wanted);

// --- quotes and brackets ---
// From an opening quote (either kind) to just after the same closing quote;
// '\' escapes the next unit. Null when unterminated.
const char16_t* gSkipQuotedText(const char16_t* p);
// The first "//" outside '"' or '\'' quotes; null when none.
const char16_t* gFindLineComment(const char16_t* p, const char16_t* end);
// The first '@' outside quotes that begins the text or follows a unit that
// is not a name character; null when none.
const char16_t* gFindAttributeMark(const char16_t* p, const char16_t* end);
// From '(', '[' or '{' at p to just after its matching closer (quotes are
// skipped); null on a mismatch or when the range ends first.
const char16_t* gSkipBracketGroup(const char16_t* p, const char16_t* end);
// From a closer at p back to its opener (not before `begin`); null when none.
const char16_t* gFindOpeningBracket(const char16_t* p, const char16_t* begin);
// A text that ends with a braced block: the blank-trimmed text before the
// matching '{' goes to head and the text between the braces to block; true
// then. Otherwise head is the trimmed text, block is emptied, and the answer
// is false (also for unbalanced braces).
bool gSplitTrailingBraceBlock(const char16_t* t, CMemBuffer& head, CMemBuffer& block);

// --- character-class runs and searching ---
// Past the run of units of the first unit's class.
const char16_t* gSkipCharClassRun(const char16_t* t);
const char16_t* gSkipCharClassRunIn(const char16_t* p, const char16_t* end);
// p is the end of a run (exclusive): answers the first unit of that run.
const char16_t* gSkipCharClassRunBackward(const char16_t* p, const char16_t* begin);
// Finds a word in t (n units, -1 up to the 0 unit; m the same for the word).
// ignore_case folds ASCII letters only; whole_word refuses a match glued to a
// name character at an end where the word itself has one. Searches forwards
// from the start or backwards from the end; null when absent or the word is
// empty.
const char16_t* gFindText(const char16_t* t, int64_t n, const char16_t* word, int64_t m, bool ignore_case,
                          bool whole_word, bool backward);
// Case-insensitive search that tries only positions where a class run begins.
const char16_t* gFindWordStartNoCase(const char16_t* p, const char16_t* end, const char16_t* word);

// --- escapes and encodings ---
// Decodes one unit of C-style escaped text at p (\" \' \b \f \n \r \t \\,
// \x with 1-3 hex digits, \u with 1-4, '\' with 1-3 octal digits). \x or \u
// without a digit gives the letter alone; a '\' before any other unit, or as
// the last unit, gives the '\' and the unit is read next as itself. Answers
// the position after what was read.
const char16_t* gDecodeEscapedChar(const char16_t* p, const char16_t* end, char16_t* out);
// C-style escaping of [first, last) into buf (replacing it): \0 \b \t \n \f
// \r \" \' \\, other control units as \0oo octal. Answers buf's text.
const char16_t* gEscapeText(const char16_t* first, const char16_t* last, CMemBuffer& buf);
// UTF-16 to 0-terminated UTF-8 in buf; unpaired surrogates are skipped and
// reported through *bad. *out_n receives the byte count without the 0.
const char* gTextToUtf8(const char16_t* t, CMemBuffer& buf, bool* bad, int64_t* out_n);
// UTF-8 (n bytes, -1 up to the 0 byte) to a UTF-16 text buffer. Bad bytes,
// and sequences longer than 4 bytes, become U+FFFD.
const char16_t* gUtf8ToText(const char* s, int64_t n, CMemBuffer& buf);
// The user's multibyte encoding, which on Linux is UTF-8. "" for a null text.
const char* gWideToMultiByte(const char16_t* t, CMemBuffer& buf);
const char16_t* gMultiByteToWide(const char* s, CMemBuffer& buf);

// --- splitting and lines ---
// Splits at any unit of `delimiters` into a text array (freed first); items
// are trimmed of blanks; an empty item is kept as a null entry unless
// skip_empty. An empty text has no items. Answers the item count.
int64_t gSplitText(const char16_t* t, const char16_t* delimiters, CMemBuffer& arr, bool skip_empty);
// A '|'-separated list holds an item equal to t (items trimmed, exact case).
bool gBarListContains(const char16_t* list, const char16_t* t);
// Number of LF units + 1.
int64_t gCountLines(const char16_t* t);
// The position after the n-th LF; null when there are fewer.
const char16_t* gSkipLines(const char16_t* t, int64_t n);
// Sets buf to n units of p: a tab becomes a blank, units >= 32 stay, LF stays
// when keep_lf, other control units are dropped.
void gSetTextFiltered(CMemBuffer& buf, const char16_t* p, int64_t n, bool keep_lf);
// "<@br@>" followed by b; the unit c followed by b.
CMemBuffer gBrJoin(const char16_t* b);
CMemBuffer gCharJoin(char16_t c, const char16_t* b);
