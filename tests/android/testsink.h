// A message sink that records what it is given and counts warnings and
// errors, the way the compiler's sink does.
#pragma once

#include <string>
#include <vector>

#include "android/precompile/messageouter.h"
#include "progdoc/prgelement.h"

class CRecordingSink : public ICompileHelper {
public:
    struct Message {
        CPrgElement* element;
        int32_t kind;
        std::u16string text;
        std::u16string element_text;  // the element's name when it was reported
    };

    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override {
        if (kind == MESSAGE_KIND_ERROR) ++errors;
        if (kind == MESSAGE_KIND_WARNING) ++warnings;
        messages.push_back({element, kind, text ? text : u"", element ? element->GetText() : u""});
        return 0;
    }
    void FlushMessages() override {}
    // Marks every name so that tests see where the helper was asked.
    const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) override {
        out.SetText(u"A");
        out.AppendText(name);
        return out.GetText();
    }

    std::vector<Message> messages;
    int64_t warnings = 0;
    int64_t errors = 0;
};
