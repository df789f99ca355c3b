/*
 * Sends build messages to the host's output pane. gOutputElementMessage places a message at a row:
 * gGetElementMessageRow finds the element, or its nearest ancestor with a serial number, and that
 * row. gOutputMessageFormat formats a text and sends it with no position.
 */
#include "android/messages/paoutput.h"

#include <cstdarg>
#include <string>

#include "ide/core/hostinterfaces.h"
#include "platform/wformat.h"
#include "progdoc/prgelement.h"

int64_t gGetElementMessageRow(const CPrgElement* element, const CPrgElement** shown) {
    if (shown) *shown = nullptr;
    while (element && element->IsStatementArgument()) element = element->GetParentElement();
    for (; element; element = element->GetParentElement()) {
        if (element->GetSerialNumber() > 0) {
            if (shown) *shown = element;
            return element->GetSerialNumber();
        }
    }
    return 0;
}

void gOutputElementMessage(IComPluginOwner* owner, const char16_t* path, int32_t pane, int32_t kind,
                           const char16_t* text, const CPrgElement* element) {
    if (!owner) return;
    const CPrgElement* shown = nullptr;
    const int64_t row = gGetElementMessageRow(element, &shown);
    // The last argument names the element the row belongs to, by its text;
    // the host only passes it on.
    owner->OutputMessage(nullptr, path ? path : u"", pane, kind, text ? text : u"", row > 0 ? row : -1,
                         shown ? reinterpret_cast<intptr_t>(shown->GetText()) : 0);
}

void gOutputMessageFormat(IComPluginOwner* owner, int32_t pane, int32_t kind, const char16_t* format, ...) {
    if (!owner) return;
    std::u16string text;
    va_list args;
    va_start(args, format);
    const int length = format ? gFormatWideV(text, format, args) : -1;
    va_end(args);
    // A failed or empty format sends "", so the host still receives a line with this kind.
    if (length <= 0) text.clear();
    owner->OutputMessage(nullptr, u"", pane, kind, text.c_str(), -1, 0);
}
