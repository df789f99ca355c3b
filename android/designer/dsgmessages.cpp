/*
 * Formats numbered build messages for the designer from variadic arguments. Each public function
 * opens its va_list and hands it to one shared formatter that writes into a CMemBuffer. The
 * callers then return the text, keep only a first error, or pass the text to a sink.
 */
#include "android/designer/dsgmessages.h"

#include <cstdarg>

#include "android/messages/pamessages.h"
#include "android/precompile/messageouter.h"

namespace {

void FormatInto(CMemBuffer& out, int32_t number, va_list args) {
    // A failed FormatV leaves the buffer empty rather than partly written.
    if (!out.FormatV(gGetBuildMessageText(number), args)) out.SetText(u"");
}

}  // namespace

const char16_t* gFormatDesignerMessage(CMemBuffer& out, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    FormatInto(out, number, args);
    va_end(args);
    return out.GetText();
}

bool gSetDesignerError(CMemBuffer& error, int32_t number, ...) {
    if (!error.IsTextEmpty()) return false;
    va_list args;
    va_start(args, number);
    FormatInto(error, number, args);
    va_end(args);
    // The answer is false on both paths, so the call can stand as a failing check's return value.
    return false;
}

void gReportDesignerMessage(IMessageOuter* sink, CPrgElement* element, int32_t number, ...) {
    if (!sink) return;
    CMemBuffer text;
    va_list args;
    va_start(args, number);
    FormatInto(text, number, args);
    va_end(args);
    sink->OutputMessage(element, gGetBuildMessageKind(number), text.GetText());
}
