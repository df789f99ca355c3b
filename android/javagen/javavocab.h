// The Java words the code generator prints for the language's built-in words.
//
// One entry per built-in keyword (indexed like the keyword table, 0..50):
// the Java text that stands for it and, for operators, their Java
// precedence. A smaller precedence binds tighter (1 member access and array
// element, 2 unary operators and casts, ... 12 "||", 14 assignment); -1 marks
// a word that is no operator and so never causes parentheses. An empty Java
// text means the construct has no single Java word and is printed by a rule
// of its own (array element, negation, cast, counted loop, "else if", the
// assertion and the compile-time commands).
#pragma once

#include <cstdint>

struct JAVA_VOCABULARY_ENTRY {
    const char16_t* java_text;
    int32_t precedence;
};

inline constexpr int32_t kJavaVocabularyCount = 51;
// A precedence above this marks an assignment.
inline constexpr int32_t kJavaLoosestNonAssignment = 13;

// The entry of a built-in index; null outside 0..50.
const JAVA_VOCABULARY_ENTRY* gGetJavaVocabulary(int32_t builtin_index);
// Its Java text; "" outside 0..50.
const char16_t* gGetJavaText(int32_t builtin_index);
// Its Java precedence; -1 outside 0..50.
int32_t gGetJavaPrecedence(int32_t builtin_index);
