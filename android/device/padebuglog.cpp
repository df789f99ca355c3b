// The debugger's log side: reading the device log's lines of the watched
// process, and showing kept error lines with their program positions.
#include <chrono>

#include "android/apk/paapksteps.h"
#include "android/device/padebuger.h"
#include "android/messages/pamessages.h"
#include "android/names/panames.h"
#include "android/messages/paoutput.h"
#include "android/plugin/paplugin.h"
#include "android/precompile/debuginfo.h"
#include "ide/core/targetlanguage.h"
#include "ide/core/hostinterfaces.h"
#include "ide/core/projectinfocontract.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "foundation/textutil.h"

// From foundation/textutil.h, whose name-character helpers clash with the
// program document's.
bool gVersionedNameSatisfies(const char16_t* offered, const char16_t* wanted);

namespace {

// True when `text` begins with `prefix`, case ignored; a prefix longer than the text never
// matches, so the compare never reads past its end.
bool StartsWithNoCase(const std::u16string& text, const char16_t* prefix) {
    const size_t n = gTextLen(prefix);
    return text.size() >= n && gTextNICmp(text.c_str(), prefix, n) == 0;
}

// The same test for the end: only the last `n` characters of `text` are compared with the suffix.
bool EndsWithNoCase(const std::u16string& text, const char16_t* suffix) {
    const size_t n = gTextLen(suffix);
    return text.size() >= n && gTextNICmp(text.c_str() + text.size() - n, suffix, n) == 0;
}

// Only ASCII letters and the underscore start an identifier here; digits and other characters do
// not.
bool IsIdentifierStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }

// Steady-clock milliseconds are used only to space the flushes, so a change of the wall clock can
// neither stall nor hurry them.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A Java stack frame "... pkg.Cls$Inner.method(Cls.java:12)": its package,
// file name and line number.
struct STACK_FRAME {
    std::u16string package;
    std::u16string file;
    int64_t line;
    size_t open;  // the '(' before the file name
};

bool ParseStackFrame(const std::u16string& text, STACK_FRAME& frame) {
    if (text.empty() || text.back() != u')') return false;
    const size_t java = text.rfind(u".java:");
    if (java == std::u16string::npos) return false;
    const size_t digits = java + 6;
    // At least one character must lie between ".java:" and the closing ')'.
    if (digits >= text.size() - 1) return false;
    int64_t line = 0;
    for (size_t i = digits; i < text.size() - 1; ++i) {
        // Only digits, and at most 9 of them, are accepted, so `line` cannot overflow.
        if (text[i] < u'0' || text[i] > u'9' || i - digits >= 9) return false;
        line = line * 10 + (text[i] - u'0');
    }
    const size_t open = text.rfind(u'(', java);
    if (open == std::u16string::npos || open == 0) return false;
    const std::u16string base = text.substr(open + 1, java - open - 1);
    const size_t method_dot = text.rfind(u'.', open - 1);
    if (method_dot == std::u16string::npos || method_dot == 0) return false;
    const size_t class_dot = text.rfind(u'.', method_dot - 1);
    if (class_dot == std::u16string::npos || class_dot == 0) return false;
    std::u16string simple = text.substr(class_dot + 1, method_dot - class_dot - 1);
    // Inner and anonymous classes ("Main$1") count as their outer class, which is the one named
    // after the file.
    simple = simple.substr(0, simple.find(u'$'));
    if (base.empty() || simple != base) return false;
    size_t start = class_dot;
    while (start > 0 && (gIsAsciiNameChar(text[start - 1]) || text[start - 1] == u'.')) --start;
    // `start` walks back over name characters and dots. When nothing precedes `class_dot`, the
    // class has no package and the frame is refused.
    if (start == class_dot) return false;
    frame = STACK_FRAME{text.substr(start, class_dot - start), base + u".java", line, open};
    return true;
}

}  // namespace

// Each complete line is parsed, and a trailing partial line stays in `buffer` for the next call.
// Without a listener the whole buffer is dropped, so it cannot grow while nobody reads it.
void CPADebuger::ConsumeLogLines(CMemBuffer& buffer, int64_t process_id) {
    if (!listener_.load()) {
        buffer.Free();
        return;
    }
    const std::u16string text(buffer.GetText(), size_t(buffer.GetTextLength()));
    size_t from = 0;
    for (;;) {
        const size_t lf = text.find(u'\n', from);
        if (lf == std::u16string::npos) break;
        // Trims blanks and control characters at both ends, including a '\r' before the '\n'.
        size_t a = from, b = lf;
        while (a < b && text[a] <= 32) ++a;
        while (b > a && text[b - 1] <= 32) --b;
        ParseLogcatLine(text.substr(a, b - a), process_id);
        from = lf + 1;
    }
    // The buffer is rewritten only when a line was consumed. With no '\n' yet (`from` is 0) it is
    // left as it is.
    if (from > 0) buffer.SetTextN(text.data() + from, int64_t(text.size() - from));
}

// Expects the brief format "E/Tag( 1234): text". Anything that breaks this shape at any step is
// dropped silently.
void CPADebuger::ParseLogcatLine(const std::u16string& line, int64_t process_id) {
    IDebugListener* listener = listener_.load();
    if (line.empty() || !listener) return;
    const char16_t priority = line[0];
    // Lines of other priorities are checked only for the two messages the log tool prints when it
    // cannot read the log; these are reported with build messages 73 and 74.
    if (priority != u'D' && priority != u'E' && priority != u'F') {
        if (StartsWithNoCase(line, u"int logctl_get():") && EndsWithNoCase(line, u"Permission denied"))
            listener->OnDebugOutput(2, gGetBuildMessageText(73));
        else if (StartsWithNoCase(line, u"Unable to open log device"))
            listener->OnDebugOutput(2, gGetBuildMessageText(74));
        return;
    }
    if (line.size() < 2 || line[1] != u'/') return;
    size_t i = 2;
    while (i < line.size() && line[i] > 32 && line[i] != u'(') ++i;
    const std::u16string tag = line.substr(2, i - 2);
    while (i < line.size() && line[i] <= 32) ++i;
    if (i >= line.size() || line[i] != u'(') return;
    // Debug lines pass only with the kDeviceLogTag tag; error and fatal lines of any tag pass.
    if (priority == u'D' && tag != kDeviceLogTag) return;
    ++i;
    while (i < line.size() && line[i] <= 32) ++i;
    int64_t pid = 0;
    const size_t digits = i;
    while (i < line.size() && line[i] >= u'0' && line[i] <= u'9' && i - digits < 12) pid = pid * 10 + (line[i++] - u'0');
    if (i == digits || pid != process_id) return;
    while (i < line.size() && line[i] <= 32) ++i;
    // The number must be followed by "):", blanks allowed before it.
    if (i + 1 >= line.size() || line[i] != u')' || line[i + 1] != u':') return;
    i += 2;
    while (i < line.size() && line[i] <= 32) ++i;
    const std::u16string message = line.substr(i);
    if (message.empty()) return;
    if (priority == u'D') {
        listener->OnDebugOutput(1, message.c_str());
        return;
    }
    std::u16string text = message;
    // Replaces a first word of exactly "at" (case ignored), as in Java stack frames, with the
    // literal above and keeps the rest. "attempt" stays unchanged because its word is longer than
    // two characters.
    if (IsIdentifierStart(message[0])) {
        size_t end = 0;
        while (end < message.size() && gIsAsciiNameChar(message[end])) ++end;
        if (end == 2 && gTextNICmp(message.c_str(), u"at", 2) == 0) text = u"位于" + message.substr(end);
    }
    // With translation off, error lines go straight to the listener from the log reader's thread.
    if (!translate_java_error_) {
        listener->OnDebugOutput(3, text.c_str());
        return;
    }
    // `kept_lines_` is shared with the host thread's flush. Only the last kMaxKeptLogLines (100)
    // lines are kept, and the oldest are dropped first.
    std::lock_guard<std::mutex> hold(lock_);
    kept_lines_.push_back(std::move(text));
    while (kept_lines_.size() > kMaxKeptLogLines) kept_lines_.pop_front();
}

// AddRef comes before Release, so passing the object already held does not free it in between.
// Passing null only releases the held one.
void CPADebuger::SetMappingSource(const char16_t* project_name, CPrgGroupDebugInfoObject* debug_info) {
    if (debug_info) debug_info->AddRef();
    if (debug_info_) debug_info_->Release();
    debug_info_ = debug_info;
    project_name_.SetText(project_name ? project_name : u"");
}

// Used when no project can be mapped. The lines are cleared either way, even when there is no
// owner to show them.
void CPADebuger::OutputUnmapped(std::deque<std::u16string>& lines) {
    if (IComPluginOwner* owner = plugin_->GetOwner())
        for (const std::u16string& line : lines) owner->OutputMessage(nullptr, u"", 1, 3, line.c_str(), -1, 0);
    lines.clear();
}

// The lock is held only for the swap, which takes every kept line at once and leaves the reader an
// empty deque. With a 500 ms interval, a call at 1000 ms flushes and sets the next time to 1500;
// earlier calls return at once.
void CPADebuger::MapExceptionPosition() {
    if (flush_interval_ == 0) return;
    const int64_t now = NowMs();
    if (now < next_flush_ms_) return;
    next_flush_ms_ = now + flush_interval_;
    std::deque<std::u16string> lines;
    {
        std::lock_guard<std::mutex> hold(lock_);
        lines.swap(kept_lines_);
    }
    if (lines.empty()) return;

    IComPluginOwner* owner = plugin_->GetOwner();
    CComObject* info = nullptr;
    IComProjectInstanceInfo* project = nullptr;
    // Mapping needs translation on, a project name, debug information, an owner, and a project
    // whose type has a document source and a data format satisfying kProjectDataFormatId.
    // Otherwise the lines are shown unmapped.
    if (translate_java_error_ && project_name_.GetTextLength() > 1 && debug_info_ && owner &&
        owner->CreateProjectInstanceInfo(project_name_.GetText(), &info) && info) {
        project = gQueryInterface<IComProjectInstanceInfo>(info);
        const PROJECT_TYPE* type = project ? project->GetProjectType() : nullptr;
        if (!type || !project->GetDocumentSource() || !type->project_data.data_format ||
            !gVersionedNameSatisfies(type->project_data.data_format, kProjectDataFormatId))
            project = nullptr;
    }
    if (!project) {
        OutputUnmapped(lines);
        if (info) info->Release();
        return;
    }

    // The index is rebuilt on every flush from the program documents open at that moment, so lines
    // map against the documents as they are now.
    CPrgDocList documents;
    gCollectOpenProgramDocuments(*project->GetDocumentSource(), documents);
    CDebugDocIndex index(&documents, debug_info_);
    index.Rebuild();
    const PROJECT_DATA_TABLES* project_data = &gGetAndroidProjectData();
    for (const std::u16string& line : lines) {
        // Crash-report headers and native frames are left out of the output.
        if (StartsWithNoCase(line, u"EXCEPTION:") || StartsWithNoCase(line, u"FATAL EXCEPTION:") ||
            StartsWithNoCase(line, u"Process:") || EndsWithNoCase(line, u"(Native Method)"))
            continue;
        STACK_FRAME frame;
        CPrgElement* element = nullptr;
        std::u16string text = line;
        if (ParseStackFrame(line, frame)) {
            // Frames from files the build's debug information does not know, such as library or
            // system classes, are dropped.
            if (!debug_info_->FindResultFileDebugInfo(frame.package.c_str(), frame.file.c_str())) continue;
            element = index.FindElementAtLine(frame.package.c_str(), frame.file.c_str(), frame.line - 1);
            // When an element is found, the "(File.java:n)" part is cut off, because the message
            // is shown at that element instead.
            if (element) text = line.substr(0, frame.open);
        }
        // Shows the text, Java names turned back into program names, at the
        // element when it belongs to one of the project's documents.
        CMemBuffer translated;
        TranslateJavaIdentifiers(&index, project_data, text.c_str(), translated);
        // The element's document must be among the open documents; otherwise the message is output
        // without a position.
        const int64_t at = element ? documents.IndexOf(element->GetDocument()) : -1;
        if (at >= 0)
            gOutputElementMessage(owner, documents.GetAt(at)->GetPath(), 1, 3, translated.GetText(), element);
        else
            owner->OutputMessage(nullptr, u"", 1, 3, translated.GetText(), -1, 0);
    }
    // `info` is non-null here, because `project` was taken from it.
    info->Release();
}
