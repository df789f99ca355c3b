// Numbered plug-in messages as the designer model formats and reports them.
// Every message of the layout model passes through these two functions.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"

class CPrgElement;
class IMessageOuter;

// Formats message `number` with its arguments into `out` (replacing it).
const char16_t* gFormatDesignerMessage(CMemBuffer& out, int32_t number, ...);
// Formats message `number` into `error` only while `error` is still empty,
// so that the first failure of a check is the one kept. Answers false.
bool gSetDesignerError(CMemBuffer& error, int32_t number, ...);
// Reports message `number` at `element` through the sink (nothing without
// one), with the kind the number has (warning or error).
void gReportDesignerMessage(IMessageOuter* sink, CPrgElement* element, int32_t number, ...);
