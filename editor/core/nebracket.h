// Bracket matching in one line of program text: "(" "[" "{" and their
// closers, with quoted texts ("..." and '...', backslash escapes) skipped.
// Free of Qt.
#pragma once

#include <cstdint>
#include <string>

// The bracket the caret stands at: the character at `caret`, else the one
// just before it; -1 when neither is a bracket outside quotes.
int64_t gFindBracketAtCaret(const std::u16string& text, int64_t caret);
// The partner of the bracket at `at`: forward from an opener, backward
// from a closer, nested pairs counted and quoted texts skipped; -1 when
// `at` holds no bracket outside quotes or the pair does not match.
int64_t gFindMatchingBracket(const std::u16string& text, int64_t at);
