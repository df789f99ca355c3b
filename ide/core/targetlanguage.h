// What a project type tells the compiler about its target language and its
// project data: the name lists that the pre-processor reserves and the code
// generator writes, and the project-specific attribute descriptors and
// built-in class names.
#pragma once

#include <cstdint>

#include "progdoc/vocabulary.h"

// The target language of a project type. The keyword list ends with an
// entry whose text is empty; the others have fixed lengths.
struct TARGET_LANGUAGE_DESC {
    const BUILTIN_NAME* keywords;     // reserved output names
    const BUILTIN_NAME* basic_types;  // target names of the eight basic types, by basic type id
    const BUILTIN_NAME* literals;     // "true", "false", then the null word
    int64_t builtin_class_count;
    const BUILTIN_NAME* builtin_classes;
    intptr_t reserved;
};

// Index of the null word in the literal list.
inline constexpr int kTargetLiteralNull = 2;

// The tables behind a project type's project-data record
// ("zerin.qproject.ne.data.1").
struct PROJECT_DATA_TABLES {
    intptr_t reserved;
    const ATTR_DESCRIPTOR* attributes;  // ended by a descriptor with id 0
    int64_t builtin_class_count;
    const BUILTIN_NAME* builtin_classes;
};

inline constexpr const char16_t* kProjectDataFormatId = u"zerin.qproject.ne.data.1";
