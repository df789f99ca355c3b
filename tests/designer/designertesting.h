// Shared pieces of the designer tests: free program elements, a recording
// message sink, a fixed-width canvas and settings built from definitions.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "android/designer/dsgmessages.h"
#include "android/designer/widgethelpers.h"
#include "android/designer/wincontrolsetting.h"
#include "android/precompile/messageouter.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "platform/wtext.h"

// Program elements in one free group, released with it.
class ElementPool {
public:
    ElementPool() : group_(new CPrgElementGroup(nullptr, nullptr)) {}
    ~ElementPool() { group_->Release(); }
    ElementPool(const ElementPool&) = delete;
    ElementPool& operator=(const ElementPool&) = delete;

    CPrgElement* Add(int32_t type, const char16_t* name,
                     std::initializer_list<std::pair<const char16_t*, const char16_t*>> attrs = {}) {
        CPrgElement* e = group_->InsertNewElement(type, group_->GetCount());
        e->SetText(name);
        for (const auto& [key, value] : attrs) {
            PRG_ELEMENT_ATTR* a = e->InsertAttribute(e->GetAttributeCount());
            e->SetAttributeName(a, key);
            e->SetAttributeValue(a, value);
        }
        return e;
    }

private:
    CPrgElementGroup* group_;
};

struct RecordedMessage {
    CPrgElement* element;
    int32_t kind;
    std::u16string text;
};

class RecordingSink : public IMessageOuter {
public:
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override {
        messages.push_back({element, kind, text ? text : u""});
        return 0;
    }
    // Whether a message with exactly this text (formatted from the table)
    // was reported at the element.
    bool Has(CPrgElement* element, const std::u16string& text) const {
        for (const RecordedMessage& m : messages)
            if (m.element == element && m.text == text) return true;
        return false;
    }
    std::vector<RecordedMessage> messages;
};

// The text of a numbered message with its arguments.
template <typename... Args>
std::u16string Message(int32_t number, Args... args) {
    CMemBuffer out;
    return gFormatDesignerMessage(out, number, args...);
}

// Every character 7 pixels wide and 13 high; drawing is recorded.
class FixedCanvas : public IDesignCanvas {
public:
    void GetTextExtent(const char16_t*, int64_t length, int32_t& cx, int32_t& cy) override {
        cx = int32_t(length * 7);
        cy = 13;
    }
    void DrawText(const char16_t* text, const UI_RECT& rect, uint32_t format) override {
        drawn.push_back({text, rect, format});
    }
    struct Drawn {
        std::u16string text;
        UI_RECT rect;
        uint32_t format;
    };
    std::vector<Drawn> drawn;
};

// Parses a definition into a new heap setting; fails the test on an error.
inline CWinControlSetting* MakeSetting(CPrgElement* cls, const char16_t* text, bool container,
                                       CWidgetHelperSet& helpers) {
    CWinControlSetting parsed;
    CMemBuffer error;
    const bool ok = CWinControlSetting::ParseDefinition(parsed, u"", text, cls, container, helpers.GetHelpers(), 5, error);
    EXPECT_TRUE(ok) << gUtf16ToUtf8(error.GetText());
    auto* setting = new CWinControlSetting;
    setting->SwapWith(parsed);
    return setting;
}
