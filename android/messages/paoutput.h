// Writing the build's messages to the host's output pane.
//
// A message about a program element carries the path of the element's
// document and a row, so that double-clicking the line opens the document
// there. Rows in the output pane are 1-based (the document's first display
// row is row 1); 0 and -1 mean "no position", as the host reads them.
#pragma once

#include <cstdint>

class CPrgElement;
class IComPluginOwner;

// The element whose row a message about `element` is shown at, and that row.
// A message's row is the element's serial number, the line number the
// program editor shows beside it and goes to when the message is
// double-clicked. An argument of a statement (an element of the first child
// group of a statement) stands for the statement that holds it, climbing
// through nested arguments; from there the first element up the parent
// chain with a serial number gives the row. Answers 0 and sets *shown to
// null when no element has one.
int64_t gGetElementMessageRow(const CPrgElement* element, const CPrgElement** shown = nullptr);

// Writes the text through the host's output call with the document path and
// the element's row; without a row the line carries the path only. Nothing
// happens without a host.
void gOutputElementMessage(IComPluginOwner* owner, const char16_t* path, int32_t pane, int32_t kind,
                           const char16_t* text, const CPrgElement* element);

// Formats a printf-style UTF-16 text ("%s" a UTF-16 text, "%d" a 32-bit
// integer) and writes it through the host's output call without a position.
// A format that fails writes the empty text.
void gOutputMessageFormat(IComPluginOwner* owner, int32_t pane, int32_t kind, const char16_t* format, ...);
