// The message sink of a build and the compiler services the compile
// pre-processor asks for. The compiler of a build implements both; every
// numbered diagnostic of the pre-processor and of the code generator passes
// through OutputMessage, which counts warnings and errors.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"

class CPrgElement;

// Kinds of a message.
enum : int32_t {
    MESSAGE_KIND_PLAIN = 0,
    MESSAGE_KIND_INFORMATION = 1,
    MESSAGE_KIND_WARNING = 2,
    MESSAGE_KIND_ERROR = 3,
};

class IMessageOuter {
public:
    // Shows the text at the element's position (a null element: without
    // one). Kind 2 counts as a warning, kind 3 as an error.
    virtual intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) = 0;

protected:
    ~IMessageOuter() = default;
};

class ICompileHelper : public IMessageOuter {
public:
    // Shows what was written so far at once.
    virtual void FlushMessages() = 0;
    // The ASCII form of a name (Chinese characters by their pinyin) into
    // `out`; answers its text.
    virtual const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) = 0;

protected:
    ~ICompileHelper() = default;
};
