#include "android/designer/dsgmessages.h"

#include <cstdarg>

#include "android/precompile/messageouter.h"

namespace {

// Argument shapes of the messages this library uses, until the plug-in's
// message table is linked in.
struct MESSAGE_SHAPE {
    int32_t number;
    const char16_t* format;
};

const MESSAGE_SHAPE kShapes[] = {
    {69, u"[69] %s: %s"},         {112, u"[112] %s: %s"},       {113, u"[113] %s"},
    {116, u"[116] %s: %d"},       {117, u"[117] %s: %d"},       {118, u"[118] %s: %d"},
    {119, u"[119] %s: %d %s"},    {120, u"[120] %s: %d %s"},    {145, u"[145] %s: %s"},
    {152, u"[152]"},              {153, u"[153] %s"},           {154, u"[154] %s"},
    {155, u"[155] %s"},           {156, u"[156] %s"},           {157, u"[157] %s: %d %d"},
    {158, u"[158] %s"},           {159, u"[159] %s"},           {160, u"[160] %s: %s"},
    {161, u"[161]"},              {162, u"[162] %s"},           {163, u"[163] %s: %s"},
    {164, u"[164] %s"},           {165, u"[165] %s: %s"},       {166, u"[166] %s: %s"},
    {167, u"[167] %s: %s %s"},    {168, u"[168] %s: %s"},       {169, u"[169] %s: %s"},
    {170, u"[170] %s: %s"},       {171, u"[171] %s: %s"},       {172, u"[172] %s: %s"},
    {173, u"[173] %s: %s"},       {175, u"[175]"},              {176, u"[176]"},
    {177, u"[177]"},              {178, u"[178]"},              {179, u"[179] %s: %s"},
    {180, u"[180] %s: %s %s"},    {181, u"[181] %s: %s"},       {191, u"[191]"},
    {199, u"[199] %s: %s %s"},
};

const char16_t* ShapeOf(int32_t number) {
    for (const MESSAGE_SHAPE& s : kShapes)
        if (s.number == number) return s.format;
    return u"";
}

int32_t KindOf(int32_t number) {
    if (number >= 65 && number <= 74) return MESSAGE_KIND_WARNING;
    if (number >= 75 && number <= 209) return MESSAGE_KIND_ERROR;
    return MESSAGE_KIND_PLAIN;
}

}  // namespace

const char16_t* gFormatDesignerMessage(CMemBuffer& out, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    if (!out.FormatV(ShapeOf(number), args)) out.SetText(u"");
    va_end(args);
    return out.GetText();
}

bool gSetDesignerError(CMemBuffer& error, int32_t number, ...) {
    if (!error.IsTextEmpty()) return false;
    va_list args;
    va_start(args, number);
    if (!error.FormatV(ShapeOf(number), args)) error.SetText(u"");
    va_end(args);
    return false;
}

void gReportDesignerMessage(IMessageOuter* sink, CPrgElement* element, int32_t number, ...) {
    if (!sink) return;
    CMemBuffer text;
    va_list args;
    va_start(args, number);
    if (!text.FormatV(ShapeOf(number), args)) text.SetText(u"");
    va_end(args);
    sink->OutputMessage(element, KindOf(number), text.GetText());
}
