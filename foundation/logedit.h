// A log written line by line into a text control, with one 16-byte tag
// record per line (what the line refers to) and a line limit.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "platform/uiservices.h"

struct LOG_LINE_TAG {
    uint8_t bytes[16];
};

class CLogEdit : public CCommonBase {
public:
    explicit CLogEdit(ILogEditControl* control = nullptr) : control_(control) {}
    void SetControl(ILogEditControl* control) { control_ = control; }
    // 0: no limit. When the line count reaches the limit, the oldest lines go
    // in one block of max(10, limit / 10 + 1) lines.
    void SetLineLimit(int64_t limit) { limit_ = limit < 0 ? 0 : limit; }
    // A unit that becomes a blank where it starts a line (0: none).
    void SetLineStartMarker(char16_t marker) { marker_ = marker; }
    // Appends the text and "\r\n"; every line of it gets a copy of the tag
    // (zeros for a null tag).
    void AppendLogLine(const LOG_LINE_TAG* tag, const char16_t* text);
    int64_t GetLineCount() const { return tags_.GetLength() / int64_t(sizeof(LOG_LINE_TAG)); }
    // The tag of a line; null outside the lines.
    const LOG_LINE_TAG* GetLineTag(int64_t line) const;

private:
    ILogEditControl* control_;
    int64_t limit_ = 0;
    char16_t marker_ = 0;
    CMemBuffer tags_;
};
