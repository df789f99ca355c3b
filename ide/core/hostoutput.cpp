/*
 * Composes the output pane's lines from a message and hands them to the sink. OutputMessage first
 * empties the debugger queue, so debugger texts queued by other threads come out before the new
 * message. Both paths end in WriteMessage, which cuts, prefixes and splits the text and builds
 * each line with ComposeLine. Warning and error counts for the general page are kept even when no
 * sink is set.
 */
#include "ide/core/hostoutput.h"

#include <vector>

#include "ide/core/messagetable.h"
#include "platform/wtext.h"

namespace {

bool StartsWith(const std::u16string& text, const char16_t* prefix) {
    size_t n = gTextLen(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

}  // namespace

// For example, location "a.txt", position 12 and text "x" give "<a.txt>, 12: x". Without a
// location or position the line is just "x", and a continuation line is "    x". Characters below
// 0x20, tabs included, become spaces.
std::u16string CHostOutput::ComposeLine(const char16_t* location, int64_t position, bool continuation,
                                        const char16_t* text, size_t length) {
    std::u16string line;
    if (location && location[0]) {
        line += u'<';
        line += location;
        line += u'>';
        if (position > 0) {
            line += u", ";
            for (char c : std::to_string(position)) line += char16_t(c);
        }
    } else if (position > 0) {
        for (char c : std::to_string(position)) line += char16_t(c);
    }
    if (!line.empty()) line += u": ";
    if (continuation) line += u"    ";
    for (size_t i = 0; i < length; ++i) line += text[i] < 0x20 ? u' ' : text[i];
    return line;
}

void CHostOutput::OutputMessage(void* document, const char16_t* location, int page, int kind,
                                const char16_t* text, int64_t position, intptr_t extra) {
    DrainDebugQueue();
    WriteMessage(document, location, page, kind, text, position, extra);
}

void CHostOutput::WriteMessage(void* document, const char16_t* location, int page, int kind,
                               const char16_t* text, int64_t position, intptr_t extra) {
    std::u16string body(text ? text : u"", gTextLen(text));
    if (int64_t(body.size()) > kMaxTextLength) {
        // Never leave half of a surrogate pair at the cut.
        size_t cut = size_t(kMaxTextLength);
        // If index 4095 holds a high surrogate, the cut moves back by one, so 4095 units stay
        // before " ...".
        if (body[cut - 1] >= 0xD800 && body[cut - 1] <= 0xDBFF) --cut;
        body.resize(cut);
        body += u" ...";
    }
    if (!body.empty() && body[0] == 7) {
        if (sink_) sink_->Beep();
        // The bell character is removed whether or not a sink is there to beep.
        body.erase(0, 1);
    }
    if (kind == OUTPUT_KIND_WARNING || kind == OUTPUT_KIND_ERROR) {
        const char16_t* prefix = gGetIdeMessage(kind == OUTPUT_KIND_WARNING ? kMsgCaptionWarning : kMsgCaptionError);
        if (!StartsWith(body, prefix)) {
            size_t lf = body.find(u'\n');
            // A line feed inside the text puts the prefix on its own first line. A single trailing
            // line feed does not count.
            bool inner_line_feed = lf != std::u16string::npos && lf + 1 < body.size();
            body.insert(0, std::u16string(prefix) + (inner_line_feed ? u"\r\n" : u""));
        }
    }
    // This is counted before the sink check, so the counts hold without a sink.
    if (page == OUTPUT_PAGE_GENERAL) {
        if (kind == OUTPUT_KIND_WARNING) ++warnings_;
        if (kind == OUTPUT_KIND_ERROR) ++errors_;
    }
    if (!sink_) return;

    // Only an object the lookup knows is a document; its path names the place.
    void* known_document = nullptr;
    if (document && lookup_) {
        if (const char16_t* path = lookup_->GetOpenDocumentPath(document)) {
            known_document = document;
            location = path;
        }
    }

    std::vector<std::u16string> texts;
    size_t begin = 0;
    for (;;) {
        size_t lf = body.find(u'\n', begin);
        size_t end = lf == std::u16string::npos ? body.size() : lf;
        size_t length = end - begin;
        // A "\r\n" ending loses its carriage return. For example, the warning "a\r\nb" becomes
        // prefix + "\r\na\r\nb" and splits into the prefix line, "    a" and "    b".
        if (lf != std::u16string::npos && length > 0 && body[end - 1] == u'\r') --length;
        texts.push_back(texts.empty() ? ComposeLine(location, position, false, body.data() + begin, length)
                                      : ComposeLine(nullptr, -1, true, body.data() + begin, length));
        // A final line feed ends the message without an empty extra line. An empty body still
        // gives one line, so lines[0] below exists.
        if (lf == std::u16string::npos || lf + 1 == body.size()) break;
        begin = lf + 1;
    }
    std::vector<OUTPUT_SINK_LINE> lines;
    lines.reserve(texts.size());
    // These pointers refer into texts, which is not changed afterwards and lives until the sink
    // call returns.
    for (const std::u16string& text : texts) lines.push_back(OUTPUT_SINK_LINE{text.c_str(), nullptr, -1});
    lines[0].document = known_document;
    lines[0].position = position;
    sink_->AppendOutputLines(page, lines.data(), lines.size(), extra);
}

void CHostOutput::DrainDebugQueue() {
    std::vector<DEBUG_OUTPUT_ENTRY> entries;
    queue_.TakeAll(entries);
    for (const DEBUG_OUTPUT_ENTRY& e : entries)
        WriteMessage(nullptr, u"", OUTPUT_PAGE_DEBUG, e.kind, e.text.c_str(), -1, 0);
}
