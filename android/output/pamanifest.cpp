// The Android manifest of the generated project, the start-up window's list
// of permissions to ask for at run time, and the writers the manifest shares
// with the layout files and the Java files: resource-text escaping and the
// UTF-8 file writer.
#include <algorithm>
#include <ctime>

#include "android/output/paoutputgen.h"
#include "android/messages/pamessages.h"
#include "android/javagen/javanames.h"
#include "android/names/panames.h"
#include "android/precompile/messageouter.h"
#include "foundation/membuffer.h"
#include "foundation/numutil.h"
#include "foundation/textproptable.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "progdoc/prgelement.h"

namespace {

// Index into the built-in class table that AddComponent tests, with DerivesFromAndroidClass, to
// file a class as a service component.
constexpr int32_t kServiceClass = 21;  // "AndroidService"

// Current time as 100-nanosecond ticks since 1601-01-01 UTC, the unit PA_OUTPUT_INPUT::clock and
// gDebugVersionCode use. For example, tv_sec 0 and tv_nsec 0 give 11644473600 * 10000000 ticks.
int64_t SystemTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    // Nanoseconds are divided down to whole ticks, so 150 ns counts as 1 tick.
    return (int64_t(now.tv_sec) + kSecondsFrom1601To1970) * 10000000LL + int64_t(now.tv_nsec) / 100;
}

// Every manifest line ends in CR LF, and so do the lines the component loop splits out again.
void Line(std::u16string& out, const std::u16string& line) {
    out += line;
    out += u"\r\n";
}

// The platform's permissions of protection level "dangerous" in the groups
// camera, location, contacts, storage, microphone, phone, SMS, calendar and
// body sensors (later levels added some; an older device refuses those
// quietly).
constexpr const char16_t* kRuntimePermissions[] = {
    u"android.permission.CAMERA",
    u"android.permission.ACCESS_FINE_LOCATION",
    u"android.permission.ACCESS_COARSE_LOCATION",
    u"android.permission.ACCESS_BACKGROUND_LOCATION",
    u"android.permission.ACCESS_MEDIA_LOCATION",
    u"android.permission.READ_CONTACTS",
    u"android.permission.WRITE_CONTACTS",
    u"android.permission.GET_ACCOUNTS",
    u"android.permission.READ_EXTERNAL_STORAGE",
    u"android.permission.WRITE_EXTERNAL_STORAGE",
    u"android.permission.READ_MEDIA_IMAGES",
    u"android.permission.READ_MEDIA_VIDEO",
    u"android.permission.READ_MEDIA_AUDIO",
    u"android.permission.RECORD_AUDIO",
    u"android.permission.READ_PHONE_STATE",
    u"android.permission.READ_PHONE_NUMBERS",
    u"android.permission.CALL_PHONE",
    u"android.permission.ANSWER_PHONE_CALLS",
    u"android.permission.READ_CALL_LOG",
    u"android.permission.WRITE_CALL_LOG",
    u"android.permission.PROCESS_OUTGOING_CALLS",
    u"android.permission.USE_SIP",
    u"android.permission.ACCEPT_HANDOVER",
    u"com.android.voicemail.permission.ADD_VOICEMAIL",
    u"android.permission.SEND_SMS",
    u"android.permission.RECEIVE_SMS",
    u"android.permission.READ_SMS",
    u"android.permission.RECEIVE_WAP_PUSH",
    u"android.permission.RECEIVE_MMS",
    u"android.permission.READ_CALENDAR",
    u"android.permission.WRITE_CALENDAR",
    u"android.permission.BODY_SENSORS",
    u"android.permission.BODY_SENSORS_BACKGROUND",
};

}  // namespace

// Exact, case-sensitive comparison against each listed name in turn. Any other name, the empty one
// included, gives false.
bool gIsRuntimePermission(const std::u16string& name) {
    for (const char16_t* permission : kRuntimePermissions)
        if (name == permission) return true;
    return false;
}

int64_t CPAOutputGenerator::GetConfiguredTargetApiLevel() const {
    const char16_t* text = Setting(u"project.target_sdk_version");
    int64_t configured = 0;
    // An empty setting is not parsed at all; the null end then selects the default.
    const char16_t* end = text[0] ? gParseDecimalDigits(text, &configured) : nullptr;
    // Refuses trailing characters (for example "30a") and more than 9 digits, so the level later
    // written with %d as int32 stays in range. For example, "" or "abc" gives 24.
    if (!end || *end || end - text > 9) return kDefaultTargetApiLevel;
    // For example, "21" becomes 23 and "30" stays 30.
    return std::max<int64_t>(configured, kLowestTargetApiLevel);
}

// For example, a program minimum of 26 with the setting at 24 gives 26.
int64_t CPAOutputGenerator::GetTargetApiLevel() const {
    return std::max(GetConfiguredTargetApiLevel(), min_api_level_);
}

bool CPAOutputGenerator::GenerateRuntimePermissionCode(CPrgElement* cls, CLineTaggedText& section) {
    // Only the start class gets the method, and only when it is an Activity.
    if (!cls || cls != input_.start_class || !DerivesFromAndroidClass(cls, PA_CLASS_ACTIVITY)) return false;
    std::u16string list;
    // Keeps the declaration order of permissions_ and drops the ones granted at install time.
    for (const std::u16string& permission : permissions_) {
        if (!gIsRuntimePermission(permission)) continue;
        if (!list.empty()) list += u", ";
        list += u"\"" + permission + u"\"";
    }
    // With no run-time permission declared, the override is left out and the base library's
    // version stays in effect.
    if (list.empty()) return false;
    // For CAMERA and RECORD_AUDIO this gives a method body of `return new String[]
    // {"android.permission.CAMERA", "android.permission.RECORD_AUDIO"};`.
    const std::u16string code = std::u16string(u"@Override\r\nprotected String[] ") + kJavaRuntimePermissionsMethod +
                                u" () {\r\n    return new String[] {" + list + u"};\r\n}";
    // Each appended line is tagged with the class's 8-byte element id, so the debug information
    // maps the method back to that class.
    const uint64_t tag = cls->GetId();
    section.AppendLines(8, code.c_str(), 0, &tag);
    return true;
}

int32_t CPAOutputGenerator::GetVersionCode() const {
    // A debug build derives its code from the time, so later builds get higher codes. An injected
    // clock takes the place of the system clock.
    if (!input_.release) return gDebugVersionCode(input_.clock ? input_.clock() : SystemTicks());
    int64_t code = 1;
    // A release build takes the configured number, or 1 when the setting is empty.
    const char16_t* text = Setting(u"project.app_ver_number");
    if (text[0]) code = gTextToInt32(text);
    return int32_t(code);
}

void CPAOutputGenerator::AddComponent(CPrgElement* cls) {
    const CPrgElementCompilingData* data = cls->GetCompilingData();
    // Classes without compiling data or flagged PRG_CDATA_NO_VALUE_VARS get no manifest entry. The
    // kind numbers 2, 1 and 0 index the tag table in WriteManifest.
    if (!data || (data->flags & PRG_CDATA_NO_VALUE_VARS)) return;
    if (DerivesFromAndroidClass(cls, PA_CLASS_ACTIVITY)) components_.push_back({2, cls});
    else if (DerivesFromAndroidClass(cls, PA_CLASS_BROADCAST_RECEIVER)) components_.push_back({1, cls});
    else if (DerivesFromAndroidClass(cls, kServiceClass)) components_.push_back({0, cls});
}

// The whole manifest is assembled in memory and written once, after the components are known.
void CPAOutputGenerator::WriteManifest() {
    const int32_t code = GetVersionCode();
    std::u16string version_name = Setting(u"project.app_ver_name");
    // The version name falls back to the version-number setting, not to GetVersionCode, so debug
    // builds still get a short name. For example, "5" gives "5.0" and an empty setting gives
    // "1.0".
    if (version_name.empty()) {
        std::u16string configured;
        const char16_t* text = Setting(u"project.app_ver_number");
        gFormatWide(configured, u"%d.0", int32_t(text[0] ? gTextToInt32(text) : 1));
        version_name = configured;
    }
    std::u16string caption = Setting(u"project.app_caption");
    // A fixed default caption is used when none is configured.
    if (caption.empty()) caption = u"青岚程序";
    // The escaped caption serves both the application label and the start window's label.
    const std::u16string label = gEscapeResourceText(gEscapeCText(caption.c_str()).c_str());
    const std::u16string version = gEscapeResourceText(gEscapeCText(version_name.c_str()).c_str());

    std::u16string out;
    std::u16string line;
    Line(out, u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    Line(out, kGeneratedCommentLine);
    Line(out, u"");
    Line(out, std::u16string(u"<manifest xmlns:android=\"") + kAndroidXmlNamespace + u"\"");
    gFormatWide(line, u"        android:versionCode=\"%d\"", code);
    Line(out, line);
    Line(out, u"        android:versionName=\"" + version + u"\"");
    Line(out, u"        package=\"" + gEscapeXmlAttribute(app_package_.c_str()) + u"\">");
    // The target level is always written: without it Android takes the
    // minimum as the target, and current versions refuse to install an app
    // that targets a level below 23.
    const int64_t target = GetTargetApiLevel();
    // The warning appears only when the program's minimum raised the target. For example, minimum
    // 26 with the setting at 24 warns with 26, 24 and 26.
    const int64_t configured = GetConfiguredTargetApiLevel();
    if (target > configured && input_.sink && *input_.sink) {
        std::u16string warning;
        gFormatWide(warning, kTargetApiRaisedWarning, int32_t(min_api_level_), int32_t(configured), int32_t(target));
        (*input_.sink)->OutputMessage(nullptr, MESSAGE_KIND_WARNING, warning.c_str());
    }
    // A minimum of 1 means no minimum was declared, so minSdkVersion is left out.
    if (min_api_level_ > 1)
        gFormatWide(line, u"    <uses-sdk android:minSdkVersion=\"%d\" android:targetSdkVersion=\"%d\" />",
                    int32_t(min_api_level_), int32_t(target));
    else
        gFormatWide(line, u"    <uses-sdk android:targetSdkVersion=\"%d\" />", int32_t(target));
    Line(out, line);
    // Every declared permission is listed here, including those GenerateRuntimePermissionCode
    // skips.
    for (const std::u16string& permission : permissions_)
        Line(out, u"    <uses-permission android:name=\"" + gEscapeXmlAttribute(permission.c_str()) + u"\" />");
    line = u"    <application";
    // The icon attribute is written only when the icon's @-form is longer than one character.
    if (icon_at_form_.size() > 1) line += u" android:icon=\"" + gEscapeXmlAttribute(icon_at_form_.c_str()) + u"\"";
    line += u" android:label=\"" + label + u"\">";
    Line(out, line);

    // Services come first, then receivers, then activities; within each kind, the order of
    // components_ is kept.
    static const char16_t* const kinds[] = {u"service", u"receiver", u"activity"};
    for (int32_t kind = 0; kind < 3; ++kind) {
        for (const PA_COMPONENT& component : components_) {
            if (component.kind != kind) continue;
            // Only the start class, in the activity pass, becomes the launcher with its intent
            // filter.
            const bool main = kind == 2 && component.cls == input_.start_class;
            std::u16string name = GetJavaClassName(component.cls);
            // A name without a package is made relative to the manifest package. For example,
            // "MainWin" becomes ".MainWin", while "com.b.Win" stays as it is.
            if (name.find(u'.') == std::u16string::npos) name = u"." + name;
            std::u16string block = std::u16string(u"<") + kinds[kind] + u" android:name=\"" + name + u"\"";
            std::vector<std::u16string> extra;
            // For the start window, its own android:launchMode is dropped, because singleTask is
            // added below and an attribute may appear only once.
            CollectExtraManifestEntries(component.cls, main ? u"android:launchMode" : nullptr, extra);
            for (const std::u16string& entry : extra) block += u"\r\n        " + entry;
            if (main) block += u"\r\n        android:label=\"" + label + u"\"\r\n        android:launchMode=\"singleTask\"";
            block += u">\r\n";
            if (main)
                block += u"    <intent-filter>\r\n        <action android:name=\"android.intent.action.MAIN\" />\r\n"
                         u"        <category android:name=\"android.intent.category.LAUNCHER\" />\r\n"
                         u"    </intent-filter>\r\n";
            block += std::u16string(u"</") + kinds[kind] + u">";
            // Splits the block at CR LF and indents each non-empty piece 8 more spaces inside
            // <application>. The loop ends after the last piece, which has no CR LF.
            size_t start = 0;
            while (start <= block.size()) {
                size_t end = block.find(u"\r\n", start);
                // npos as the length takes the rest of the block.
                const std::u16string part = block.substr(start, end == std::u16string::npos ? end : end - start);
                Line(out, part.empty() ? part : u"        " + part);
                if (end == std::u16string::npos) break;
                start = end + 2;
            }
        }
    }
    Line(out, u"    </application>");
    Line(out, u"</manifest>");
    // android_ already ends with a separator (see the constructor).
    const std::u16string path = android_ + u"AndroidManifest.xml";
    // The messages go through input_.sink, which during Run is the file writer's holder, so they
    // stay in order with the other messages.
    gWriteUtf8File(out.c_str(), path.c_str(), input_.sink, nullptr);
}
