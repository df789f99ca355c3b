// The numbered diagnostics of the compile pre-processor and the one routine
// that reports them.
//
// Every finding is reported by its number: the number selects a printf
// format of the table below and decides the kind (0-4 plain words that no
// check reports, 5-12 warnings, 13-188 errors). Texts that begin with
// "  --> " are follow-up lines that a check reports right after its main
// message, on the related element.
#pragma once

#include <cstdint>

class CCompilePreprocessor;
class CPrgElement;

inline constexpr int32_t kPreprocessMessageCount = 189;
inline constexpr int32_t kPreprocessFirstWarning = 5;
inline constexpr int32_t kPreprocessFirstError = 13;

// Document flag value of a document that produced a warning or an error in
// this run.
inline constexpr uint32_t PRG_DOC_HAS_MESSAGES = 0x2;

struct PREPROCESS_MESSAGE {
    const char16_t* text;
    int64_t length;  // characters
};

// The entry of a number; null outside 0..188.
const PREPROCESS_MESSAGE* gGetPreprocessMessage(int32_t number);
// The sink kind of a number: 2 warning, 3 error, 0 otherwise.
int32_t gGetPreprocessMessageKind(int32_t number);

// Formats the text of `number` with the arguments ("%s" a UTF-16 text, "%d"
// a 32-bit integer), hands it to the run's sink with its kind and element and,
// for a warning or an error on an element, marks the element's document
// (flag value 2, through the document's FilterFlags). A format that fails
// gives the empty text; the message is delivered all the same.
void gReportPreprocessMessage(CCompilePreprocessor* context, CPrgElement* element, int32_t number, ...);
