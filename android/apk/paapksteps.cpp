/*
 * Carries out the APK step of a build. gBuildApkStep checks the JDK and SDK roots, derives and
 * checks the output path, picks a platform android.jar, makes sure the toolchain check matches its
 * current inputs, runs BuildApk and reports the outcome. Each helper reports its own failure
 * before returning false, and the step stops at the first one. On success the result record gets
 * the APK path, the launch component and the package. The log is passed to gMapJavaErrors, which
 * groups javac's lines by the program element that their "file.java:line:" prefix points at and
 * rewrites Java identifiers through TranslateJavaIdentifiers. Because the toolchain check can take
 * long, gRunShowingJdkWait runs it under the host's busy wait and writes a progress line every
 * three seconds.
 */
#include "android/apk/paapksteps.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "android/apk/keypasswords.h"
#include "android/messages/pamessages.h"
#include "android/plugin/pasettings.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/messageouter.h"
#include "ide/core/hostinterfaces.h"
#include "ide/core/targetlanguage.h"
#include "foundation/consolerunner.h"
#include "foundation/namecheck.h"
#include "foundation/numutil.h"
#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"
#include "foundation/textutil.h"

namespace {

enum : int32_t {
    kMsgBuildingApk = 6,
    kMsgApkBuilt = 7,
    kMsgLaunchTooLong = 68,
    kMsgNoJdk = 122,
    kMsgNoSdk = 123,
    kMsgBadJdk = 124,
    kMsgBadSdk = 125,
    kMsgBadApkName = 126,
    kMsgApkFailed = 127,
    kMsgBadPlatformLevel = 128,
    kMsgPlatformMissing = 129,
    kMsgNoPlatform = 130,
    kMsgPlatformBelowMinimum = 131,
};
constexpr int64_t kMaxApkNameLength = 64;
// One character of the result field is left for the terminating zero.
constexpr int64_t kMaxApkPathLength = kCompileResultPathSize - 1;
constexpr int64_t kMaxLaunchLength = kCompileResultNameSize - 2;
constexpr int32_t kBuildProgressInterval = 4000;
constexpr int32_t kJdkWaitReportMs = 3000;

bool IsEmpty(const char16_t* t) { return !t || !t[0]; }

// Negative levels become 0, which APK_BUILD_PARAMS reads as "not given", and levels beyond the
// int32 range become INT32_MAX.
int32_t ClampLevel(int64_t level) { return int32_t(std::clamp<int64_t>(level, 0, INT32_MAX)); }

const char16_t* ProjectSetting(const APK_STEP_CONTEXT& c, const char16_t* key) {
    // A missing request or settings table reads like an empty setting.
    if (!c.request || !c.request->settings) return u"";
    return c.request->settings->GetText(key, u"");
}

void Flush(const APK_STEP_CONTEXT& c) {
    if (c.helper) c.helper->FlushMessages();
}

void ReportBuildProgress(const char16_t* text, intptr_t user, intptr_t) {
    // user carries the APK_STEP_CONTEXT that gBuildApkStep and gEnsureApkToolchain pass as the
    // progress value.
    const auto& c = *reinterpret_cast<const APK_STEP_CONTEXT*>(user);
    if (c.sink && *c.sink) (*c.sink)->OutputMessage(nullptr, MESSAGE_KIND_INFORMATION, text);
    Flush(c);
}

void CopyInto(char16_t* field, size_t size, const std::u16string& text) {
    // The text is cut to size - 1 characters and always terminated. Callers check the lengths
    // first where a cut would change the meaning.
    size_t n = std::min(text.size(), size - 1);
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), field);
    field[n] = 0;
}


// Looks the name up by exact, case-sensitive comparison, one entry at a time.
bool InBuiltinClassList(const PROJECT_DATA_TABLES* data, const std::u16string& name) {
    if (!data || !data->builtin_classes) return false;
    for (int64_t i = 0; i < data->builtin_class_count; ++i)
        if (data->builtin_classes[i].name && name == data->builtin_classes[i].name) return true;
    return false;
}

}  // namespace

APK_SIGNING_SETTINGS gDefaultSigningSettings() {
    return APK_SIGNING_SETTINGS{kDefaultDebugKeystore, kDefaultDebugKeyAlias, kDefaultReleaseKeystore,
                                kDefaultReleaseKeyAlias, kDefaultKeyPassword,  kDefaultKeyPassword,
                                kDefaultDigestAlgorithm, kDefaultSignatureAlgorithm};
}

APK_SIGNING_SETTINGS gSigningSettingsOf(const CPAGlobalSetting& g, bool release, std::u16string& password) {
    // The returned settings point into `password`, which must outlive them. The same password
    // serves as both the store password and the key password.
    password = gGetKeyPassword(release ? KEY_PASSWORD_RELEASE : KEY_PASSWORD_DEBUG);
    return APK_SIGNING_SETTINGS{g.debug_keystore.GetText(),        g.debug_key_alias.GetText(),
                                g.release_keystore.GetText(),      g.release_key_alias.GetText(),
                                password.c_str(),                  password.c_str(),
                                g.sign_digest_algorithm.GetText(), g.sign_signature_algorithm.GetText()};
}

bool gCheckSdkPaths(const APK_STEP_CONTEXT& c) {
    const bool jdk = !IsEmpty(c.jdk_root), sdk = !IsEmpty(c.sdk_root);
    // A root that was set but is unusable reports the setting's text; a root that was never set
    // reports that it is missing.
    if (!jdk) {
        if (!IsEmpty(c.java_sdk_setting)) gReportBuildMessage(c.sink, nullptr, kMsgBadJdk, c.java_sdk_setting);
        else gReportBuildMessage(c.sink, nullptr, kMsgNoJdk);
    }
    if (!sdk) {
        if (!IsEmpty(c.android_sdk_setting)) gReportBuildMessage(c.sink, nullptr, kMsgBadSdk, c.android_sdk_setting);
        else gReportBuildMessage(c.sink, nullptr, kMsgNoSdk);
    }
    // Both roots are checked before returning, so both problems are reported in one build.
    return jdk && sdk;
}

bool gSelectAndroidJar(const APK_STEP_CONTEXT& c, CMemBuffer& path) {
    path.Free();
    const std::u16string platforms = gWithPathSeparator(c.sdk_root) + u"platforms/";
    const char16_t* wanted_text = ProjectSetting(c, u"project.adk_ver_while_compile");
    if (wanted_text[0]) {
        int64_t wanted = 0;
        const char16_t* after = gParseDecimalDigits(wanted_text, &wanted);
        // The level may have at most nine digits, so it fits an int32. The digits may be followed
        // only by the end of the text, a space or control character, or "(". For example, "28" and
        // "28 (Android 9)" pass, while "28a" is refused.
        const bool fits = after && (after - wanted_text) <= 9 && (*after == 0 || *after <= 32 || *after == u'(');
        if (!fits || wanted < 1) {
            gReportBuildMessage(c.sink, nullptr, kMsgBadPlatformLevel, wanted_text);
            return false;
        }
        // An explicitly chosen platform below the manifest's minimum level is refused.
        if (wanted < c.min_api_level) {
            gReportBuildMessage(c.sink, nullptr, kMsgPlatformBelowMinimum, wanted_text, int32_t(c.min_api_level));
            return false;
        }
        // For example, "28" gives "<sdk>/platforms/android-28/android.jar", and the build uses it
        // only when that file exists.
        path.Format(u"%sandroid-%d/android.jar", platforms.c_str(), int32_t(wanted));
        if (gPathExists(path.GetText())) return true;
        path.Free();
        gReportBuildMessage(c.sink, nullptr, kMsgPlatformMissing, c.sdk_root, int32_t(wanted));
        return false;
    }
    // The highest installed level by number: in text order android-10 ..
    // android-20 come before android-21, and their tools take no Java 7.
    CMemBuffer names;
    gListDirectoryEntries(platforms.c_str(), u"*.*", true, names);
    int64_t best = -1;
    std::u16string best_jar;
    // Keeps the highest level that is at least the minimum and whose folder holds android.jar.
    // With android-28 and android-33 installed and a minimum of 21, android-33 is picked. Names
    // whose suffix is not all digits are skipped.
    for (int64_t i = 0; i < names.GetItemCount(); ++i) {
        const std::u16string name = names.GetTextAt(i);
        if (name.rfind(u"android-", 0) != 0) continue;
        std::u16string digits = name.substr(8);
        if (!gIsDecimalDigits(digits.c_str()) || digits.size() > 9) continue;
        int64_t level = 0;
        gParseDecimalDigits(digits.c_str(), &level);
        if (level < c.min_api_level || level <= best) continue;
        std::u16string jar = platforms + name + u"/android.jar";
        if (!gPathExists(jar.c_str())) continue;
        best = level;
        best_jar = jar;
    }
    // The listed names are freed here, once the loop no longer reads them.
    names.FreeTextArray();
    if (best >= 0) {
        path.SetText(best_jar.c_str());
        return true;
    }
    gReportBuildMessage(c.sink, nullptr, kMsgNoPlatform, c.sdk_root, int32_t(c.min_api_level));
    return false;
}

bool gApkOutputPath(const APK_STEP_CONTEXT& c, std::u16string& apk) {
    apk.clear();
    if (!c.request) return false;
    const char16_t* name = ProjectSetting(c, u"project.out_apk_file_pure_name");
    // When the setting is empty, the project name is used instead.
    if (!name[0]) name = c.request->project_name ? c.request->project_name : u"";
    const int64_t name_length = int64_t(gTextLen(name));
    // The name must pass gIsValidNameText within 64 characters and must not start with '_';
    // otherwise it is reported together with the offending name.
    if (!gIsValidNameText(name, name_length, kMaxApkNameLength) || name[0] == u'_') {
        gReportBuildMessage(c.sink, nullptr, kMsgBadApkName, name);
        return false;
    }
    apk = gWithPathSeparator(c.request->output_folder) + name + u".apk";
    if (int64_t(apk.size()) > kMaxApkPathLength) {
        // the result record cannot hold it, and a cut path would name another file
        gReportBuildMessage(c.sink, nullptr, kMsgApkFailed, apk.c_str());
        Flush(c);
        apk.clear();
        return false;
    }
    return true;
}

std::u16string gApkKeystorePath(const APK_STEP_CONTEXT& c) {
    if (!c.request) return u"";
    const char16_t* store = c.request->release == 0 ? c.signing.debug_keystore : c.signing.release_keystore;
    std::u16string keystore = store ? store : u"";
    // A relative keystore path is taken as relative to the plug-in data folder; absolute paths and
    // empty text stay as they are.
    if (!keystore.empty() && !gIsPathSeparator(keystore[0]))
        keystore = gWithPathSeparator(c.request->plugin_data_folder) + keystore;
    return keystore;
}

std::u16string gApkWorkFolder(const APK_STEP_CONTEXT& c) {
    return gWithPathSeparator(c.request ? c.request->output_folder : u"") + u"temp";
}

TOOLCHAIN_INPUT gApkToolchainInput(const APK_STEP_CONTEXT& c, const char16_t* android_jar, const std::u16string& work) {
    return TOOLCHAIN_INPUT{c.jdk_root, ProjectSetting(c, u"project.jdk_ver_while_compile"), android_jar, u"",
                           work.c_str()};
}

bool gApkToolchainHolds(const APK_STEP_CONTEXT& c, const TOOLCHAIN_INPUT& input) {
    // The earlier check is reused only when the toolchain is valid, inputs were recorded, and they
    // equal the current ones. Any change of JDK folder, JDK version setting, android.jar or work
    // folder leads to a new check.
    return c.toolchain && c.toolchain_inputs && c.toolchain->valid && c.toolchain_inputs->IsSet() &&
           ToolchainInputsEqual(c.toolchain_inputs->Get(), input);
}

void gRunWhileWindowsAnswer(IComBusyWait* wait, void (*work)(void* data), void* data) {
    // Without a busy wait, or when RunBusy answers false, the work runs on the caller's thread.
    if (!wait || !wait->RunBusy(work, data)) work(data);
}

namespace {

// A wait on the JDK's tools that shows itself (gRunShowingJdkWait).
struct JDK_WAIT {
    // Held by reference: a JDK_WAIT lives only within the gRunShowingJdkWait call that made it.
    const JDK_WAIT_SHOW& show;
    void (*work)(void* data);
    void* data;
    // Set by RunJdkWait before each call of WriteJdkWait.
    int32_t seconds = 0;  // of the progress line being written
    std::mutex lock{};
    std::condition_variable ended{};
    bool done = false;
};

void WriteJdkWait(void* data) {
    auto* w = static_cast<JDK_WAIT*>(data);
    std::u16string jdk = w->show.jdk_dir ? w->show.jdk_dir : u"";
    while (jdk.size() > 1 && (jdk.back() == u'/' || jdk.back() == u'\\')) jdk.pop_back();
    CMemBuffer line;
    line.Format(u"正在检查JDK(\"%s\")的版本,已等待%d秒(最多允许等待%d秒),请稍候...", jdk.c_str(), w->seconds,
                int32_t(std::max<int32_t>(1, std::min(kJdkProbeTimeLimitMs, gConsoleToolTimeLimitMs()) / 1000)));
    w->show.write(line.GetText(), w->show.user);
}

// On the busy wait's thread: the work runs on one more thread, and this
// one writes the progress lines (on the user-interface thread) until the
// work has ended.
void RunJdkWait(void* data) {
    auto* w = static_cast<JDK_WAIT*>(data);
    std::thread worker;
    try {
        worker = std::thread([w] {
            w->work(w->data);
            // done is set under the lock and then notified, so the waiting loop's predicate cannot
            // miss the end of the work.
            std::lock_guard<std::mutex> held(w->lock);
            w->done = true;
            w->ended.notify_all();
        });
    } catch (const std::system_error&) {
        w->work(w->data);  // no thread to be had: no progress lines
        return;
    }
    std::unique_lock<std::mutex> held(w->lock);
    for (int32_t waited = 0;;) {
        // wait_for returns true once the work is done; after each three-second time-out another
        // line is written. After two time-outs, for example, the line says 6 seconds.
        if (w->ended.wait_for(held, std::chrono::milliseconds(kJdkWaitReportMs), [w] { return w->done; })) break;
        waited += kJdkWaitReportMs / 1000;
        w->seconds = waited;
        // The lock is released during the user-interface call, so the worker can set done without
        // waiting for it.
        held.unlock();
        w->show.busy_wait->CallOnUiThread(&WriteJdkWait, w);
        held.lock();
    }
    held.unlock();
    // Joined only after done was seen, so the worker has already finished its work.
    worker.join();
}

}  // namespace

void gRunShowingJdkWait(const JDK_WAIT_SHOW& show, void (*work)(void* data), void* data) {
    CMemBuffer shown;
    if (show.state_bar) {
        // The current status text is saved and put back after the check; an empty saved text is
        // restored as "".
        show.state_bar->GetStatusText(&shown);
        show.state_bar->SetStatusText(u"正在检查JDK的版本,请稍候...");
    }
    JDK_WAIT wait{show, work, data};
    // Without the busy wait the work runs here, and nothing can show its
    // progress meanwhile.
    if (!show.busy_wait || !show.write || !show.busy_wait->RunBusy(&RunJdkWait, &wait)) work(data);
    if (show.state_bar) show.state_bar->SetStatusText(shown.IsTextEmpty() ? u"" : shown.GetText());
}

bool gEnsureApkToolchain(const APK_STEP_CONTEXT& c, const TOOLCHAIN_INPUT& input, CMemBuffer* log) {
    if (!c.toolchain || !c.toolchain_inputs) return false;
    if (gApkToolchainHolds(c, input)) return true;
    // The recorded inputs are cleared before the check, so a failed check leaves nothing that
    // gApkToolchainHolds could match.
    c.toolchain_inputs->Clear();
    // the check waits on the JDK's tools (for their time limit at the most)
    struct CHECK {
        const APK_STEP_CONTEXT& c;
        const TOOLCHAIN_INPUT& input;
        CMemBuffer* log;
        int result;
    } check{c, input, log, 0};
    const JDK_WAIT_SHOW show{c.busy_wait, c.state_bar, input.jdk_dir,
                             [](const char16_t* line, void* user) {
                                 ReportBuildProgress(line, reinterpret_cast<intptr_t>(user), 0);
                             },
                             const_cast<APK_STEP_CONTEXT*>(&c)};
    gRunShowingJdkWait(
        show,
        [](void* data) {
            auto* k = static_cast<CHECK*>(data);
            k->result = CheckToolchain(*k->c.toolchain, k->input, k->log, k->c.jdk_probe);
        },
        &check);
    if (check.result != 1) return false;
    // Inputs are recorded only after a result of 1, which lets later builds skip the check.
    c.toolchain_inputs->Assign(input);
    return true;
}

void gFillApkResult(const APK_STEP_CONTEXT& c, const std::u16string& apk) {
    if (!c.result) return;
    if (c.debug_info) {
        // The result record holds its own reference to the debug information.
        c.debug_info->AddRef();
        c.result->held_object = c.debug_info;
    }
    CopyInto(c.result->result_path, kCompileResultPathSize, apk);
    const std::u16string package = c.package_name ? c.package_name : u"";
    if (c.start_class_name) {
        // The launch component has the form "package/package.Class". For example, "com.x.app" and
        // "Main" give "com.x.app/com.x.app.Main". A component that is too long is reported, and
        // the field is left unset.
        std::u16string launch = package + u"/" + package + u"." + c.start_class_name;
        if (int64_t(launch.size()) > kMaxLaunchLength) gReportBuildMessage(c.sink, nullptr, kMsgLaunchTooLong, launch.c_str());
        else CopyInto(c.result->launch_component, kCompileResultNameSize, launch);
    }
    CopyInto(c.result->main_package, kCompileResultNameSize, package);
}

void gReportApkBuilt(const APK_STEP_CONTEXT& c, const std::u16string& apk) {
    gReportBuildMessage(c.sink, nullptr, kMsgApkBuilt, apk.c_str());
    Flush(c);
}

bool gBuildApkStep(const APK_STEP_CONTEXT& c) {
    // Without a request or toolchain, the step fails without any message.
    if (!c.request || !c.toolchain || !c.toolchain_inputs) return false;
    if (!gCheckSdkPaths(c)) return false;

    std::u16string apk;
    if (!gApkOutputPath(c, apk)) return false;
    gReportBuildMessage(c.sink, nullptr, kMsgBuildingApk, apk.c_str());
    Flush(c);

    CMemBuffer android_jar;
    if (!gSelectAndroidJar(c, android_jar)) return false;
    const std::u16string work = gApkWorkFolder(c);
    // The result is not checked here; a folder that cannot be made surfaces later as a failing
    // tool step.
    gCreateDirectoryPath(work.c_str());

    CMemBuffer log;
    int64_t javac_offset = -1;
    bool built = false;
    const TOOLCHAIN_INPUT input = gApkToolchainInput(c, android_jar.GetText(), work);
    // When the toolchain check fails, BuildApk is skipped, but whatever the check wrote into the
    // log is still shown below.
    if (gEnsureApkToolchain(c, input, &log)) {
        const bool debug = c.request->release == 0;
        const std::u16string keystore = gApkKeystorePath(c);
        const std::u16string root = c.request->target_project_folder ? c.request->target_project_folder : u"";
        // the tools' own folder lies beside the configurations, where no link
        // planted below them leads
        const std::u16string tools_parent =
            IsEmpty(c.request->solution_folder) ? u"" : gWithPathSeparator(c.request->solution_folder) + u"_int";
        APK_BUILD_PARAMS params{root.c_str(),
                                u"src",
                                u"res",
                                u"assets",
                                u"libs",
                                keystore.c_str(),
                                debug ? c.signing.debug_alias : c.signing.release_alias,
                                c.signing.store_password,
                                c.signing.key_password,
                                debug ? 1 : 0,
                                apk.c_str(),
                                c.signing.digest_algorithm,
                                c.signing.signature_algorithm,
                                ClampLevel(c.min_api_level),
                                ClampLevel(c.target_api_level),
                                tools_parent.empty() ? nullptr : tools_parent.c_str()};
        APK_BUILD_PROGRESS report{ReportBuildProgress, kBuildProgressInterval, reinterpret_cast<intptr_t>(&c), 0};
        // Success needs both BuildApk's 1 and the APK file actually existing. A progress reporter
        // supplied in the context replaces the default one.
        built = BuildApk(*c.toolchain, params, &log, &javac_offset, c.detail, c.progress ? c.progress : &report) == 1 &&
                gPathExists(apk.c_str());
    }
    if (!log.IsTextEmpty())
        gMapJavaErrors(c, built ? MESSAGE_KIND_INFORMATION : MESSAGE_KIND_ERROR, log.GetText(), javac_offset);
    if (built) {
        gReportApkBuilt(c, apk);
    } else {
        gReportBuildMessage(c.sink, nullptr, kMsgApkFailed, apk.c_str());
        Flush(c);
    }
    // The result record is filled only for a built APK.
    if (built) gFillApkResult(c, apk);
    return built;
}

void gOutputJavaErrorBlock(const APK_STEP_CONTEXT& c, const CDebugDocIndex* index, CPrgElement* element, int32_t kind,
                           const char16_t* text) {
    CMemBuffer translated;
    TranslateJavaIdentifiers(index, c.project_data, text, translated);
    if (c.sink && *c.sink) (*c.sink)->OutputMessage(element, kind, translated.GetText());
}

void gMapJavaErrors(const APK_STEP_CONTEXT& c, int32_t kind, const char16_t* text, int64_t start) {
    const int64_t n = int64_t(gTextLen(text));
    // Placing lines needs a non-empty log, translation switched on, a javac start inside the text,
    // and debug information. Otherwise the whole log is printed unchanged.
    const bool placed = n > 0 && c.translate_java_error && start >= 0 && start < n && c.debug_info;
    const CPrgDocList* documents = c.documents;
    // Documents are loaded on demand, and only when lines can actually be placed.
    if (placed && !documents && c.load_documents) documents = c.load_documents(c.load_documents_user);
    if (!placed || !documents) {
        if (c.sink && *c.sink) (*c.sink)->OutputMessage(nullptr, kind, text ? text : u"");
        return;
    }
    CDebugDocIndex index(documents, c.debug_info);
    index.Rebuild();
    const std::u16string prefix = gWithPathSeparator(c.request ? c.request->target_project_folder : u"") + u"src/";

    CPrgElement* block_element = nullptr;
    // Text before javac's output belongs to the first block, which has no element.
    std::u16string block(text, size_t(start));
    const std::u16string rest(text + start, size_t(n - start));
    size_t from = 0;
    while (from < rest.size()) {
        size_t lf = rest.find(u'\n', from);
        size_t end = lf == std::u16string::npos ? rest.size() : lf;
        std::u16string line = rest.substr(from, end - from);
        from = lf == std::u16string::npos ? rest.size() : lf + 1;
        if (!line.empty() && line.back() == u'\r') line.pop_back();

        CPrgElement* element = nullptr;
        size_t message = 0;
        size_t java = line.find(u".java:");
        if (java != std::u16string::npos) {
            // For "src/com/x/Main.java:12: error: ..." colon is the ':' right after ".java",
            // number is "12", and message points at "error". A non-numeric or over-long number
            // leaves the line unplaced.
            size_t colon = java + 5, next = line.find(u':', colon + 1);
            std::u16string number = next == std::u16string::npos ? u"" : line.substr(colon + 1, next - colon - 1);
            if (gIsDecimalDigits(number.c_str()) && number.size() <= 9) {
                message = next + 1;
                while (message < line.size() && (line[message] == u' ' || line[message] == u'\t')) ++message;
                std::u16string file = line.substr(0, colon);
                size_t lead = file.find_first_not_of(u" \t");
                file = lead == std::u16string::npos ? u"" : file.substr(lead);
                bool inside = false;
                // Accepts a path relative to the project ("src/...") or an absolute path below the
                // project's src folder, ignoring case.
                if (gTextNICmp(file.c_str(), u"src/", 4) == 0) {
                    file = file.substr(4);
                    inside = true;
                } else if (file.size() > prefix.size() && gTextNICmp(file.c_str(), prefix.c_str(), prefix.size()) == 0) {
                    file = file.substr(prefix.size());
                    inside = true;
                }
                if (inside) {
                    size_t slash = file.rfind(u'/');
                    std::u16string package = slash == std::u16string::npos ? u"" : file.substr(0, slash);
                    std::replace(package.begin(), package.end(), u'/', u'.');
                    std::u16string name = slash == std::u16string::npos ? file : file.substr(slash + 1);
                    int64_t line_number = 0;
                    gParseDecimalDigits(number.c_str(), &line_number);
                    element = index.FindElementAtLine(package.c_str(), name.c_str(), line_number - 1);
                }
            }
        }
        if (element) {
            // Consecutive lines for the same element form one block, and a different element
            // flushes the block collected so far. Lines without a position, such as echoed source
            // and caret lines, join the current block whole.
            if (element != block_element) {
                if (!block.empty()) gOutputJavaErrorBlock(c, &index, block_element, kind, block.c_str());
                block.clear();
                block_element = element;
            }
            // The "file:line:" prefix is dropped, since the element carries the location.
            block += line.substr(message);
        } else {
            block += line;
        }
        // Lines are joined again with CR LF, whichever line ends javac wrote.
        block += u"\r\n";
    }
    if (!block.empty()) gOutputJavaErrorBlock(c, &index, block_element, kind, block.c_str());
}

void TranslateJavaIdentifiers(const CDebugDocIndex* index, const PROJECT_DATA_TABLES* project_data,
                              const char16_t* text, CMemBuffer& out) {
    // Index k of this table is passed to gGetBuiltinKeyword, so the order here decides which
    // keyword each Java type becomes.
    static const char16_t* const kJavaTypes[] = {u"byte", u"short", u"char",    u"int",
                                                 u"long", u"double", u"boolean", u"String"};
    out.SetText(u"");
    if (!text) return;
    const std::u16string t = text;
    std::u16string result;
    size_t i = 0;
    while (i < t.size()) {
        // A word starts at an ASCII letter not preceded by a name character, so text in the middle
        // of a name such as "a1b" is never taken as a new word.
        const bool starts = gIsAsciiLetter(t[i]) && (i == 0 || !gIsAsciiNameChar(t[i - 1]));
        if (!starts) {
            result += t[i++];
            continue;
        }
        size_t end = i;
        while (end < t.size() && gIsAsciiNameChar(t[end])) ++end;
        const std::u16string word = t.substr(i, end - i);
        bool done = false;
        for (int32_t k = 0; k < 8 && !done; ++k) {
            if (word != kJavaTypes[k]) continue;
            const BUILTIN_KEYWORD* keyword = gGetBuiltinKeyword(k);
            result += keyword ? keyword->name : word.c_str();
            done = true;
        }
        // Only words with the reserved prefix or words in the built-in class list are looked up
        // among the output names.
        if (!done && index && (gHasReservedNamePrefix(word.c_str()) || InBuiltinClassList(project_data, word))) {
            CPrgElement* element = index->FindElementByOutputName(word.c_str());
            size_t used = end;
            // a dotted name may be recorded as a whole
            if (!element && (i == 0 || t[i - 1] != u'.')) {
                size_t e = end;
                while (!element && e < t.size() && t[e] == u'.' && e + 1 < t.size() && gIsAsciiNameChar(t[e + 1])) {
                    size_t seg = e + 1;
                    while (seg < t.size() && gIsAsciiNameChar(t[seg])) ++seg;
                    element = index->FindElementByOutputName(t.substr(i, seg - i).c_str());
                    e = seg;
                    if (element) used = seg;
                }
            }
            if (element) {
                const char16_t* name = element->GetText();
                if (name[0]) {
                    result += name;
                } else if (used < t.size() && t[used] == u'.') {
                    ++used;  // an unnamed element takes its '.' along
                }
                i = used;
                continue;
            }
        }
        // Words with no match are kept as they are.
        if (!done) result += word;
        i = end;
    }
    out.SetTextN(result.data(), int64_t(result.size()));
}
