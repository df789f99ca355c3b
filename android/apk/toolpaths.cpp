/*
 * Finds a tool's root folder by trying candidate folders in a fixed order and keeping the first
 * whose probe file exists. gFindToolRoot supplies the candidates and TryCandidate tests each one,
 * writing the root only on success. The two query builders leave the configured and plug-in
 * folders null for the caller to fill.
 */
#include "android/apk/toolpaths.h"

#include <cstdlib>

#include "foundation/pathutil.h"
#include "platform/wtext.h"

namespace {

// A non-empty candidate with a trailing separator, when its probe exists.
bool TryCandidate(const char16_t* folder, const char16_t* probe, CMemBuffer& root) {
    if (!folder || !folder[0]) return false;
    CMemBuffer candidate;
    candidate.SetText(folder);
    const char16_t* text = candidate.GetText();
    // The guard above keeps the length at least 1 here; "/opt/jdk" becomes "/opt/jdk/", and probe
    // "bin/javac" then tests "/opt/jdk/bin/javac".
    if (!gIsPathSeparator(text[candidate.GetTextLength() - 1])) candidate.AppendChar(u'/');
    CMemBuffer probe_path;
    probe_path.SetText(candidate.GetText());
    probe_path.AppendText(probe);
    if (!gPathExists(probe_path.GetText())) return false;
    // A failing candidate leaves `root` as gFindToolRoot freed it.
    root.SetText(candidate.GetText());
    return true;
}

}  // namespace

bool gFindToolRoot(const TOOL_ROOT_QUERY& query, CMemBuffer& root) {
    root.Free();
    // Its result, failure included, is final.
    if (query.configured && query.configured[0]) return TryCandidate(query.configured, query.probe, root);
    if (query.plugin_folder && query.plugin_folder[0]) {
        CMemBuffer beside;
        beside.SetText(query.plugin_folder);
        if (!gIsPathSeparator(beside.GetText()[beside.GetTextLength() - 1])) beside.AppendChar(u'/');
        beside.AppendText(query.beside_plugin);
        if (TryCandidate(beside.GetText(), query.probe, root)) return true;
    }
    for (const char* name : query.environment) {
        // A null name or an empty value is skipped.
        const char* value = name ? std::getenv(name) : nullptr;
        if (value && value[0] && TryCandidate(gUtf8ToUtf16(value).c_str(), query.probe, root)) return true;
    }
    // A null system_place fails in TryCandidate.
    return TryCandidate(query.system_place, query.probe, root);
}

TOOL_ROOT_QUERY gJdkRootQuery() {
    return TOOL_ROOT_QUERY{nullptr, nullptr, u"sdk/java/", {"JAVA_SDK_HOME", "JAVA_HOME"},
                           u"/usr/lib/jvm/default-java/", u"bin/javac"};
}

TOOL_ROOT_QUERY gAndroidSdkRootQuery() {
    return TOOL_ROOT_QUERY{nullptr, nullptr, u"sdk/android/", {"ANDROID_SDK_HOME", "ANDROID_HOME"},
                           u"/usr/lib/android-sdk/", u"platform-tools/adb"};
}
