// The styled runs of comment and statement lines.
#include <cstring>

#include "editor/core/rowlayout.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "platform/wtext.h"
#include "progdoc/vocabulary.h"

namespace {

bool IsWordStart(char16_t c) { return gIsLetterOrHighUnit(c); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Zero or negative lengths add nothing, so callers can pass empty spans. Start and length are
// narrowed to 32 bits.
void Add(std::vector<NE_TEXT_RUN>& runs, int64_t start, int64_t length, int32_t style) {
    if (length > 0) runs.push_back(NE_TEXT_RUN{int32_t(start), int32_t(length), style});
}

// Compares hash, then length, then the UTF-16 units, so equal hashes alone never match. The list
// is searched linearly.
bool IsKnownName(const std::vector<BUILTIN_NAME>& names, const char16_t* word, int64_t length) {
    uint32_t hash = gPrgTextHash(word, length);
    for (const BUILTIN_NAME& name : names)
        if (name.hash == hash && name.length == length &&
            std::memcmp(name.name, word, size_t(length) * sizeof(char16_t)) == 0)
            return true;
    return false;
}

// The order of tests decides the style: a declared name beats a keyword of the same spelling, and
// keyword ids are tested as ranges. For example, an id at or above kBuiltinWhile gets 32 before
// the operator range is tried.
int32_t WordStyle(const char16_t* text, int64_t n, int64_t start, int64_t end,
                  const std::vector<BUILTIN_NAME>* names) {
    const char16_t* word = text + start;
    const int64_t length = end - start;
    if (names && IsKnownName(*names, word, length)) return 32;
    if (const BUILTIN_KEYWORD* k = gLookupBuiltinKeyword(word, length, 0, kBuiltinKeywordCount - 1)) {
        int32_t id = k->id;
        if (id == kBuiltinTrue || id == kBuiltinFalse) return 50;
        if (id <= kBuiltinLastBasicType) return 33;
        if (id == kBuiltinCompileError) return 31;
        if (id >= kBuiltinWhile) return 32;
        if (id >= kBuiltinFirstOperator) return 49;
        return 32;
    }
    // A word that is neither name nor keyword is styled by the first non-blank unit after it. In
    // "f (x)" the blank is skipped and "(" gives 34, "[" gives 35, anything else 30.
    int64_t next = end;
    while (next < n && text[next] <= 32) ++next;
    if (next < n && text[next] == u'(') return 34;
    if (next < n && text[next] == u'[') return 35;
    return 30;
}

// The vocabulary word from entry 13 on that the text at `at` begins with
// (the first in table order); its length, or 0.
int64_t LeadingVocabularyWord(const char16_t* text, int64_t n, int64_t at) {
    // The first entry that matches in table order wins, not the longest one. Entries with empty
    // names, or that would run past n, are skipped.
    for (int32_t id = kBuiltinFirstOperator; id < kBuiltinKeywordCount; ++id) {
        const BUILTIN_KEYWORD* k = gGetBuiltinKeyword(id);
        int64_t length = int64_t(gTextLen(k->name));
        if (length <= 0 || at + length > n) continue;
        if (std::memcmp(text + at, k->name, size_t(length) * sizeof(char16_t)) == 0) return length;
    }
    return 0;
}

// Word runs of a comment in one style.
void AddWords(std::vector<NE_TEXT_RUN>& runs, const char16_t* text, int64_t from, int64_t n, int32_t style) {
    // Splits on units at or below 32. A trailing blank yields an empty span, which Add drops.
    int64_t i = from;
    while (i < n) {
        while (i < n && text[i] <= 32) ++i;
        int64_t start = i;
        while (i < n && text[i] > 32) ++i;
        Add(runs, start, i - start, style);
    }
}

// Depth-first: constants and variables with text are collected, and statements are searched
// through their child group 1 for more.
void CollectDeclaredNames(const CPrgElementGroup* group, std::vector<BUILTIN_NAME>& out) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        const int32_t type = e->GetType();
        if ((type == PRG_CONSTANT || type == PRG_VARIABLE) && e->GetTextLength() > 0)
            out.push_back(BUILTIN_NAME{e->GetText(), int32_t(e->GetTextLength()),
                                       gPrgTextHash(e->GetText(), e->GetTextLength())});
        if (type == PRG_STATEMENT) CollectDeclaredNames(e->GetChildGroup(1), out);
    }
}

}  // namespace

// `out` is cleared first, so a null or non-method element leaves it empty. Names from group 0 come
// before those from group 1.
void gCollectNEMethodNames(const CPrgElement* method, std::vector<BUILTIN_NAME>& out) {
    out.clear();
    if (!method || method->GetType() != PRG_METHOD) return;
    CollectDeclaredNames(method->GetChildGroup(0), out);
    CollectDeclaredNames(method->GetChildGroup(1), out);
}

// Scans left to right, taking the first rule that fits at each unit. Blanks get no run, so runs
// can leave gaps; "//" and a bare "@" end the scan.
void gColouriseLineText(const char16_t* text, int64_t n, const std::vector<BUILTIN_NAME>* names,
                        std::vector<NE_TEXT_RUN>& runs) {
    runs.clear();
    int64_t i = 0;
    while (i < n) {
        const char16_t c = text[i];
        if (c <= 32) {
            ++i;
            continue;
        }
        // Everything from "//" on becomes comment words in style 53, quotes and brackets included.
        if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
            AddWords(runs, text, i, n, 53);
            return;
        }
        // With no names list, "@" and the rest of the line are one run in style 54. With a list,
        // only the "@" is styled, as 49.
        if (c == u'@') {
            if (!names) {
                Add(runs, i, n - i, 54);
                return;
            }
            Add(runs, i, 1, 49);
            ++i;
            continue;
        }
        // A backslash skips the next unit. An unclosed quote runs to the end of the line, and end
        // is capped at n even when an escape steps past it.
        if (c == u'"' || c == u'\'') {
            int64_t j = i + 1;
            while (j < n && text[j] != c) j += text[j] == u'\\' ? 2 : 1;
            int64_t end = j < n ? j + 1 : n;
            Add(runs, i, end - i, c == u'"' ? 51 : 52);
            i = end;
            continue;
        }
        if (IsWordStart(c)) {
            int64_t j = i + 1;
            while (j < n && gIsNameChar(text[j])) ++j;
            Add(runs, i, j - i, WordStyle(text, n, i, j, names));
            i = j;
            continue;
        }
        // Name units and dots stay in the number, so "1.5e3" is one run in style 52, the same
        // style as single-quoted text.
        if (IsDigit(c)) {
            int64_t j = i + 1;
            while (j < n && (gIsNameChar(text[j]) || text[j] == u'.')) ++j;
            Add(runs, i, j - i, 52);
            i = j;
            continue;
        }
        int32_t style = -1;
        switch (c) {
        case u'(': case u')': style = 55; break;
        case u',': style = 48; break;
        case u'.': style = 47; break;
        case u'[': case u']': style = 56; break;
        case u'{': case u'}': style = 57; break;
        default: break;
        }
        if (style >= 0) {
            Add(runs, i, 1, style);
            ++i;
            continue;
        }
        // Operators from the vocabulary come next. Anything else runs to the next blank in style
        // 30.
        if (int64_t length = LeadingVocabularyWord(text, n, i)) {
            Add(runs, i, length, 49);
            i += length;
            continue;
        }
        int64_t j = i + 1;
        while (j < n && text[j] > 32) ++j;
        Add(runs, i, j - i, 30);
        i = j;
    }
}
