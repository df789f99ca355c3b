/*
 * Installs a built package on a chosen Android device, launches it, finds its process and reads
 * its log. StartDebug checks the compile result, picks the device, prepares the launch, lookup,
 * log and install command lines and starts the install executor. Each time a command ends, the
 * executor calls NextCommandHook, and NextCommand hands over the launch and then the process
 * lookup, telling the step by which prepared command is still non-empty. After the lookup the
 * process id is stored and a second executor runs logcat, whose text LogcatProgress passes on with
 * that id. State, process id and kept lines are read and written under lock_; StopDebug ends both
 * executors and resets everything.
 */
#include "android/device/padebuger.h"

#include "android/device/adbdevices.h"
#include "android/messages/pamessages.h"
#include "android/messages/paoutput.h"
#include "android/plugin/paplugin.h"
#include "android/precompile/debuginfo.h"
#include "foundation/pathutil.h"
#include "ide/core/hostinterfaces.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

#include <initializer_list>

namespace {

void Argument(CMemBuffer& list, const char16_t* text) { gAppendQuotedArgument(list, text); }

// Whether a line of a tool's answer (blanks before it ignored) begins with
// one of the markers, ASCII letters in any case.
bool AnyLineBeginsWith(const char16_t* output, std::initializer_list<const char16_t*> markers) {
    // Null output has no markers. Lines end at '\n'; leading spaces, tabs and '\r' are skipped,
    // and the compare is case-insensitive over the marker's length, so "  failure [X]" matches
    // "Failure".
    if (!output) return false;
    const std::u16string text = output;
    size_t from = 0;
    while (from < text.size()) {
        size_t lf = text.find(u'\n', from);
        if (lf == std::u16string::npos) lf = text.size();
        size_t begin = from;
        while (begin < lf && (text[begin] == u' ' || text[begin] == u'\t' || text[begin] == u'\r')) ++begin;
        for (const char16_t* marker : markers) {
            const size_t length = gTextLen(marker);
            // The length check keeps the compare inside the current line.
            if (lf - begin >= length && gTextNICmp(text.c_str() + begin, marker, length) == 0) return true;
        }
        from = lf + 1;
    }
    return false;
}

}  // namespace

// NextCommand tests the install output with this besides the exit code, so a line such as "Failure
// [...]" fails the step even with exit code 0.
bool CPADebuger::InstallOutputFails(const char16_t* output) {
    return AnyLineBeginsWith(output, {u"Failure", u"Error", u"adb: failed", u"adb: error"});
}

// Any line starting with "java.lang." counts too, as a thrown Java exception's class name does.
bool CPADebuger::LaunchOutputFails(const char16_t* output) {
    return AnyLineBeginsWith(output, {u"Error", u"Exception", u"Security exception", u"java.lang."});
}

CPADebuger::CPADebuger(CPAComLibPlugin* plugin) : plugin_(plugin) {}

CPADebuger::~CPADebuger() { StopDebug(); }

// Zero or negative settings give 12 s, anything over 180 is held at 180 s; 30 gives 30000.
uint32_t CPADebuger::InstallTimeOutMs(int32_t seconds) {
    if (seconds <= 0) return 12000;
    if (seconds > 180) return 180000;
    return uint32_t(seconds) * 1000;
}

// A line counts when it has at least three fields and the last equals the package exactly; its
// second field is the id. "u0_a97 4321 300 ... com.example.app" gives 4321. An empty, non-digit,
// over-12-digit or zero id skips the line and the search goes on; 0 means no match.
int64_t CPADebuger::FindProcessId(const char16_t* listing, const char16_t* package) {
    if (!listing || !package || !*package) return 0;
    const std::u16string text = listing;
    size_t from = 0;
    while (from < text.size()) {
        size_t lf = text.find(u'\n', from);
        if (lf == std::u16string::npos) lf = text.size();
        std::vector<std::u16string> fields = gSplitAdbFields(text.substr(from, lf - from));
        from = lf + 1;
        if (fields.size() < 3 || fields.back() != package) continue;
        const std::u16string& number = fields[1];
        int64_t pid = 0;
        // at most 12 digits, so the value cannot overflow
        bool digits = !number.empty() && number.size() <= 12;
        for (size_t i = 0; digits && i < number.size(); ++i) {
            const char16_t c = number[i];
            if (c < u'0' || c > u'9') digits = false;
            else pid = pid * 10 + (c - u'0');
        }
        if (digits && pid > 0) return pid;
    }
    return 0;
}

int32_t CPADebuger::GetDebugState() {
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

int64_t CPADebuger::GetProcessId() {
    std::lock_guard<std::mutex> hold(lock_);
    return process_id_;
}

size_t CPADebuger::GetKeptLineCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return kept_lines_.size();
}

// SetState takes lock_, and std::mutex is not recursive, so it must not be called while lock_ is
// held.
void CPADebuger::SetState(int32_t state) {
    std::lock_guard<std::mutex> hold(lock_);
    state_ = state;
}

// Checks run in order (package file, component, package name, adb path, device); each refusal
// outputs its message and answers false with the state left idle by StopDebug. True only means the
// install started; the rest runs from NextCommand.
bool CPADebuger::StartDebug(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) {
    // A new run ends the previous one (its log reader too), also when the
    // new one is refused.
    StopDebug();
    IComPluginOwner* owner = plugin_->GetOwner();
    const COMPILE_RESULT empty{};
    const COMPILE_RESULT& r = result ? result->result : empty;
    const char16_t* apk = r.result_path;
    if (!apk[0] || !gPathExists(apk)) {
        gOutputMessageFormat(owner, 1, 3, gGetBuildMessageText(136), apk);
        return false;
    }
    // Empty or not a plain activity name: nothing of it may reach the device.
    if (!gIsSafeComponentName(r.launch_component)) {
        gOutputMessageFormat(owner, 1, 3, gGetBuildMessageText(137), apk);
        return false;
    }
    if (!gIsSafePackageName(r.main_package)) {
        gOutputMessageFormat(owner, 1, 3, gGetBuildMessageText(138), apk);
        return false;
    }
    if (!plugin_->GetAdbPath()[0]) {
        gOutputMessageFormat(owner, 1, 3, gGetBuildMessageText(132));
        return false;
    }
    CMemBuffer serial;
    // ChooseDevice has already reported the reason, or the user cancelled, so nothing more is
    // output.
    if (!ChooseDevice(plugin_, serial)[0]) return false;

    if (IDebugListener* listener = listener_.load())
        listener->OnDebugOutput(1, gFormatWideText(gGetBuildMessageText(13), apk, serial.GetText()).c_str());

    CMemBuffer args;
    // "am start -S" stops the app before starting it; the component passed the check above, so it
    // reaches the device shell as one plain name.
    for (const char16_t* a : {u"-s", serial.GetText(), u"shell", u"-n", u"am", u"start", u"-S", u"-a",
                              u"android.intent.action.MAIN", u"-c", u"android.intent.category.LAUNCHER", u"-n",
                              static_cast<const char16_t*>(r.launch_component)})
        Argument(args, a);
    // launch_command_ being non-empty is what later tells NextCommand that the install is the step
    // that finished.
    gBuildCommandLine(plugin_->GetAdbPath(), args.GetText(), launch_command_);

    // "ps -A": a plain "ps" lists only the shell's own processes on newer
    // systems. The listing is searched here, not on the device.
    args.Free();
    for (const char16_t* a : {u"-s", serial.GetText(), u"shell", u"-n", u"ps", u"-A"}) Argument(args, a);
    gBuildCommandLine(plugin_->GetAdbPath(), args.GetText(), lookup_command_);
    package_ = r.main_package;

    // The log is filtered by process here, line by line. A layout preview
    // run reads no log: its window runs none of the program's code.
    args.Free();
    log_command_.Free();
    if (!plugin_->IsLayoutPreviewPending()) {
        // Logcat filter specs: the tag Tessor at debug level and above, every other tag at error
        // level only.
        for (const char16_t* a : {u"-s", serial.GetText(), u"logcat", u"-v", u"brief", u"Tessor:D", u"*:E"})
            Argument(args, a);
        gBuildCommandLine(plugin_->GetAdbPath(), args.GetText(), log_command_);
    }

    CMemBuffer directory;
    const std::u16string path = apk;
    // Split at the last '/': install runs in the package's folder with only the file name as
    // argument; without a slash the folder is empty and the name is the whole path.
    const size_t slash = path.rfind(u'/');
    const std::u16string folder = slash == std::u16string::npos ? u"" : path.substr(0, slash);
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);

    const CPAGlobalSetting& global = plugin_->GetGlobalSetting();
    args.Free();
    for (const char16_t* a : {u"-s", serial.GetText(), u"install", u"-r", u"-d"}) Argument(args, a);
    // After "install", a second "-s" is the install option, not the serial flag.
    if (global.install_to_sdcard) Argument(args, u"-s");
    if (global.grant_all_permissions) Argument(args, u"-g");
    Argument(args, name.c_str());
    CMemBuffer install;
    gBuildCommandLine(plugin_->GetAdbPath(), args.GetText(), install);

    // The debug info object gets a reference here and keeps it until StopDebug releases it.
    if (auto* held = dynamic_cast<CPrgGroupDebugInfoObject*>(r.held_object)) {
        held->AddRef();
        debug_info_ = held;
    }
    translate_java_error_ = global.translate_java_error;
    project_name_.SetText(info && info->request.project_name ? info->request.project_name : u"");
    // STARTING is set before the executor starts, so a Start that fails leaves FAILED.
    SetState(PA_DEBUG_STARTING);

    const EXECUTER_NEXT_COMMAND_HOOK next{&CPADebuger::NextCommandHook, reinterpret_cast<intptr_t>(this), 0};
    if (!install_.Start(install.GetText(), folder.c_str(), true, InstallTimeOutMs(global.install_apk_wait_seconds),
                        &next, nullptr)) {
        SetState(PA_DEBUG_FAILED);
        return false;
    }
    return true;
}

// user holds the debugger's address, given in StartDebug's next-command hook.
int CPADebuger::NextCommandHook(CMemBuffer& command_line, intptr_t user, intptr_t) {
    return reinterpret_cast<CPADebuger*>(user)->NextCommand(command_line);
}

// With more than one unit of output the detail message quotes it; else the plain message is used.
// The listener gets DebugReserved(0) before the text, and the state becomes FAILED even without a
// listener.
void CPADebuger::Fail(int32_t plain_message, int32_t detail_message, const CMemBuffer& output) {
    if (IDebugListener* listener = listener_.load()) {
        const std::u16string text = output.GetTextLength() > 1
                                        ? gFormatWideText(gGetBuildMessageText(detail_message), output.GetText())
                                        : std::u16string(gGetBuildMessageText(plain_message));
        listener->DebugReserved(0);
        listener->OnDebugOutput(3, text.c_str());
    }
    SetState(PA_DEBUG_FAILED);
}

int CPADebuger::NextCommand(CMemBuffer& command_line) {
    // After the install both launch and lookup remain (step 0), after the launch only lookup (1),
    // after the lookup none (2). The message tables follow the same index: 139/140, 141/142,
    // 71/72.
    const int step = !launch_command_.IsTextEmpty() ? 0 : !lookup_command_.IsTextEmpty() ? 1 : 2;
    CMemBuffer output;
    int32_t code = -1;
    const int32_t state = install_.GetResult(&output, &code);
    static const int32_t kPlain[] = {139, 141, 71}, kDetail[] = {140, 142, 72};
    const bool failed = (step == 0 && InstallOutputFails(output.GetText())) ||
                        (step == 1 && LaunchOutputFails(output.GetText()));
    // An unfinished run, a non-zero exit code or a marker line each fail the step; the lookup's
    // output is not checked for markers.
    if (state != EXECUTER_FINISHED || code != 0 || failed) {
        Fail(kPlain[step], kDetail[step], output);
        return 0;
    }
    IDebugListener* listener = listener_.load();
    if (step == 0) {
        if (listener) listener->OnDebugOutput(1, gGetBuildMessageText(14));
        // Swap gives the executor the launch text; freeing launch_command_ then drops the
        // executor's old text and leaves it empty for the next step test.
        command_line.Swap(launch_command_);
        launch_command_.Free();
        // 1 asks the executor to run command_line next; 0 ends the chain.
        return 1;
    }
    if (step == 1) {
        if (listener) listener->OnDebugOutput(1, gGetBuildMessageText(15));
        command_line.Swap(lookup_command_);
        lookup_command_.Free();
        return 1;
    }
    const int64_t pid = FindProcessId(output.GetText(), package_.c_str());
    if (pid == 0) {
        // No matching process: empty output makes Fail show the plain message 71.
        Fail(71, 71, CMemBuffer());
        return 0;
    }
    {
        // Id and state change under one lock, so a reader never sees WATCHING with id 0.
        std::lock_guard<std::mutex> hold(lock_);
        process_id_ = pid;
        state_ = PA_DEBUG_WATCHING;
    }
    if (!log_command_.IsTextEmpty()) {
        // The process id travels as extra to LogcatProgress; the log executor gets no working
        // folder, a time-out of 0 and no next-command hook.
        const EXECUTER_PROGRESS_HOOK progress{&CPADebuger::LogcatProgress, reinterpret_cast<intptr_t>(this),
                                              intptr_t(pid)};
        log_.Start(log_command_.GetText(), nullptr, false, 0, nullptr, &progress);
    }
    return 0;
}

// When the executor passes one buffer for both streams it is consumed once; 1 keeps the reader
// going.
int CPADebuger::LogcatProgress(CMemBuffer& out_text, CMemBuffer& err_text, intptr_t user, intptr_t extra) {
    auto* self = reinterpret_cast<CPADebuger*>(user);
    self->ConsumeLogLines(out_text, int64_t(extra));
    if (&err_text != &out_text) self->ConsumeLogLines(err_text, int64_t(extra));
    return 1;
}

// Also called by the destructor and at the start of StartDebug, so it must cope with nothing
// running. The executors stop first, then the command texts and package their hooks read are
// cleared.
void CPADebuger::StopDebug() {
    install_.Stop();
    log_.Stop();
    if (debug_info_) debug_info_->Release();
    debug_info_ = nullptr;
    launch_command_.Free();
    lookup_command_.Free();
    log_command_.Free();
    package_.clear();
    project_name_.Free();
    std::lock_guard<std::mutex> hold(lock_);
    process_id_ = 0;
    state_ = PA_DEBUG_IDLE;
    kept_lines_.clear();
}
