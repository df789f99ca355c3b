// Composition of the messages that the IDE and its plug-ins write to the
// output pane.
//
// A message is cut to a bounded length, loses a leading bell character (which
// beeps instead), gets its kind's prefix, and is split into output lines; the
// first line carries the document position, the others are indented
// continuation lines. Composed lines go to an IOutputSink, a message's lines
// in one call: the output pane in the running IDE, a recorder in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/core/debugoutputqueue.h"

// Output pages as callers name them.
enum : int {
    OUTPUT_PAGE_GENERAL = 0,
    OUTPUT_PAGE_DEBUG = 1,
    OUTPUT_PAGE_FIND_RESULTS = 2,
};

// Message kinds.
enum : int {
    OUTPUT_KIND_PLAIN = 0,
    OUTPUT_KIND_INFO = 1,
    OUTPUT_KIND_WARNING = 2,
    OUTPUT_KIND_ERROR = 3,
};

// One composed output line as a sink receives it.
struct OUTPUT_SINK_LINE {
    const char16_t* text;
    void* document;
    int64_t position;
};

class IOutputSink {
public:
    // One composed line for a page. `document` is an open plug-in document
    // or null; `position` is the line's document position (-1 for none).
    virtual void AppendOutputLine(int page, const char16_t* text, void* document, int64_t position,
                                  intptr_t extra) = 0;
    // The lines of one message, in order: by default each to AppendOutputLine.
    virtual void AppendOutputLines(int page, const OUTPUT_SINK_LINE* lines, size_t count, intptr_t extra) {
        for (size_t i = 0; i < count; ++i)
            AppendOutputLine(page, lines[i].text, lines[i].document, lines[i].position, extra);
    }
    // The information beep.
    virtual void Beep() = 0;
    // Repaints a page at once.
    virtual void UpdateOutputPage(int page) {}

protected:
    ~IOutputSink() = default;
};

// Tells which objects are open plug-in documents. Plug-ins hand the output
// call whatever they hold (some pass their own plug-in object), so the first
// argument only counts as a document when this lookup knows it.
class IOutputDocumentLookup {
public:
    // The file path of an open plug-in document, or null when `object` is none.
    virtual const char16_t* GetOpenDocumentPath(void* object) = 0;

protected:
    ~IOutputDocumentLookup() = default;
};

class CHostOutput {
public:
    static constexpr int64_t kMaxTextLength = 4096;

    void SetSink(IOutputSink* sink) { sink_ = sink; }
    IOutputSink* GetSink() const { return sink_; }
    void SetDocumentLookup(IOutputDocumentLookup* lookup) { lookup_ = lookup; }

    // Writes a message after draining the queued debugger texts.
    void OutputMessage(void* document, const char16_t* location, int page, int kind, const char16_t* text,
                       int64_t position, intptr_t extra);
    // Writes a message without touching the debugger queue.
    void WriteMessage(void* document, const char16_t* location, int page, int kind, const char16_t* text,
                      int64_t position, intptr_t extra);

    // Takes the queued debugger texts out (the lock is held only for that)
    // and writes each to the debug page with its kind, in order.
    void DrainDebugQueue();
    CDebugOutputQueue& GetDebugQueue() { return queue_; }

    // Warnings and errors written to the general page since the last reset.
    int GetWarningCount() const { return warnings_; }
    int GetErrorCount() const { return errors_; }
    void ResetCounters() { warnings_ = errors_ = 0; }

    // One output line: "<location>, position: " before the text, four spaces
    // for a continuation line, control characters shown as spaces.
    static std::u16string ComposeLine(const char16_t* location, int64_t position, bool continuation,
                                      const char16_t* text, size_t length);

private:
    IOutputSink* sink_ = nullptr;
    IOutputDocumentLookup* lookup_ = nullptr;
    CDebugOutputQueue queue_;
    int warnings_ = 0;
    int errors_ = 0;
};
