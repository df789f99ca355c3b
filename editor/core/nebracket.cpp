// Bracket matching over one line: one pass from the start marks what lies
// in quotes and pairs the brackets on a stack.
#include "editor/core/nebracket.h"

#include <vector>

namespace {

char16_t OpenerOf(char16_t c) {
    switch (c) {
    case u')': return u'(';
    case u']': return u'[';
    case u'}': return u'{';
    default: return 0;
    }
}

bool IsOpener(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }

// partner[i]: the index paired with a bracket at i; -1 for no partner, -2
// for a character that is no bracket outside quotes.
std::vector<int64_t> PairBrackets(const std::u16string& text) {
    const int64_t n = int64_t(text.size());
    std::vector<int64_t> partner(size_t(n), -2);
    std::vector<int64_t> open;
    char16_t quote = 0;
    for (int64_t i = 0; i < n; ++i) {
        const char16_t c = text[size_t(i)];
        if (quote) {
            if (c == u'\\') ++i;
            else if (c == quote) quote = 0;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (IsOpener(c)) {
            partner[size_t(i)] = -1;
            open.push_back(i);
        } else if (char16_t o = OpenerOf(c)) {
            partner[size_t(i)] = -1;
            if (open.empty()) continue;
            const int64_t j = open.back();
            // A closer of the wrong kind pairs with nothing and leaves the
            // open bracket waiting.
            if (text[size_t(j)] != o) continue;
            open.pop_back();
            partner[size_t(i)] = j;
            partner[size_t(j)] = i;
        }
    }
    return partner;
}

}  // namespace

int64_t gFindBracketAtCaret(const std::u16string& text, int64_t caret) {
    const std::vector<int64_t> partner = PairBrackets(text);
    const int64_t n = int64_t(text.size());
    if (caret >= 0 && caret < n && partner[size_t(caret)] != -2) return caret;
    if (caret > 0 && caret <= n && partner[size_t(caret - 1)] != -2) return caret - 1;
    return -1;
}

int64_t gFindMatchingBracket(const std::u16string& text, int64_t at) {
    if (at < 0 || at >= int64_t(text.size())) return -1;
    const int64_t p = PairBrackets(text)[size_t(at)];
    return p >= 0 ? p : -1;
}
