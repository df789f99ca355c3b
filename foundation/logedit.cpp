/*
 * Splits appended text into lines at CR, LF or CR LF and sends them to the control as one block,
 * each line ended with "\r\n". tags_ gets one 16-byte tag per line, so its length is the line
 * count. When the count reaches the limit, the oldest block of lines is dropped from both.
 */
#include "foundation/logedit.h"

#include <algorithm>
#include <string>

void CLogEdit::AppendLogLine(const LOG_LINE_TAG* tag, const char16_t* text) {
    LOG_LINE_TAG zero{};
    if (!tag) tag = &zero;
    std::u16string out;
    int64_t lines = 0;
    const char16_t* p = text ? text : u"";
    // the lines of the text, each ended with "\r\n" (CR, LF and CR LF end a line)
    for (;;) {
        const char16_t* e = p;
        while (*e && *e != u'\r' && *e != u'\n') ++e;
        size_t start = out.size();
        out.append(p, size_t(e - p));
        if (marker_ && out.size() > start && out[start] == marker_) out[start] = u' ';
        out += u"\r\n";
        ++lines;
        // Text that ends with a line break still yields an empty last line: "a\n" appends
        // "a\r\n\r\n" and two tags.
        if (!*e) break;
        if (*e == u'\r' && e[1] == u'\n') ++e;
        p = e + 1;
    }
    if (control_) control_->AppendAtEnd(out);
    for (int64_t i = 0; i < lines; ++i) tags_.Append(tag, sizeof *tag);
    if (limit_ > 0 && GetLineCount() >= limit_) {
        // Limit 50: cut = max(10, 6) = 10. With no control set, only the tags are cut.
        int64_t cut = std::min(std::max<int64_t>(10, limit_ / 10 + 1), GetLineCount());
        if (control_) control_->RemoveLeadingLines(cut);
        tags_.Remove(0, cut * int64_t(sizeof(LOG_LINE_TAG)));
    }
}

const LOG_LINE_TAG* CLogEdit::GetLineTag(int64_t line) const {
    if (line < 0 || line >= GetLineCount()) return nullptr;
    return reinterpret_cast<const LOG_LINE_TAG*>(tags_.GetData()) + line;
}
