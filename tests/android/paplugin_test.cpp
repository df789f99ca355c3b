/*
 * Tests the Android project plug-in object and its tool search. Stub pinyin and editor plug-ins
 * are handed over through a fake owner, files go into a scratch folder under /tmp, and a guard
 * clears four environment variables. The plug-in tests check the interfaces it answers, its fixed
 * info records, the host-version check, the built-in name lists, the ASCII names it builds,
 * binding the editor in OnAllPluginsLoaded and undoing that in UnloadLib, and which functions are
 * enabled. The tool tests run the JDK search over a configured folder, environment variables, the
 * plug-in's folder and a system place, then read the roots and tool paths the plug-in derives.
 * Helpers and tool paths appear only after Initialize followed by OnAllPluginsLoaded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "android/names/panames.h"
#include "android/plugin/paplugin.h"
#include "android/apk/toolpaths.h"
#include "fakeowner.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"

namespace {

// --- stand-ins for the other plug-ins ---

// Readings of two characters; every other character has none.
class CStubPinyin : public CComObject, public IComPYHelper {
public:
    // The lookup is handed to gAnswerInterface typed for IComPYHelper, the one interface this stub
    // offers.
    void* QueryInterface(const HASHED_NAME& name) override { return gAnswerInterface<IComPYHelper>(this, name); }
    // Each requested mode is recorded so a test can see what the plug-in asked for. Mode 2
    // capitalises the reading ("zhong" to "Zhong") and mode 3 keeps its first letter ("z"). A
    // character without a reading returns 0 and appends nothing.
    int32_t GetCharPinyin(char16_t ch, CMemBuffer* text, int32_t mode) override {
        modes.push_back(mode);
        const char16_t* reading = ch == u'中' ? u"zhong" : ch == u'文' ? u"wen" : nullptr;
        if (!reading) return 0;
        std::u16string syllable = reading;
        // Subtracting 32 turns an ASCII lower-case letter into upper case, as 'z' (122) becomes
        // 'Z' (90).
        if (mode == 2) syllable[0] = char16_t(syllable[0] - 32);
        if (mode == 3) syllable = syllable.substr(0, 1);
        text->AppendText(syllable.c_str());
        return 1;
    }
    std::vector<int32_t> modes;
};

// Records the viewer commands it receives, their default owner and how many resets were asked for,
// so tests can see what the plug-in registers and later undoes.
class CPluginStubEditor : public CComObject, public IComNEPluginPublic {
public:
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComNEPluginPublic>(this, name);
    }
    void AddViewerCommands(const NE_VIEWER_COMMAND* commands, IComFunctionProcessor* default_owner) override {
        // The array ends at an entry whose command is 0, and that terminator is not copied.
        for (; commands->command; ++commands) added.push_back(*commands);
        owner = default_owner;
    }
    void ResetViewerCommands() override { ++resets; }
    INEDocViewer* GetActiveDocViewer() override { return nullptr; }
    std::vector<NE_VIEWER_COMMAND> added;
    IComFunctionProcessor* owner = nullptr;
    int resets = 0;
};

// --- temporary folders and the environment ---

class ScratchFolder {
public:
    // mkdtemp creates the folder and rewrites the XXXXXX in place, so the pattern must be a
    // writable array, not a literal.
    ScratchFolder() {
        char pattern[] = "/tmp/tessor-droid-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    // The whole tree is deleted when the object goes out of scope.
    ~ScratchFolder() { gDeleteDirectoryTree(gUtf8ToUtf16(path_).c_str(), 0); }
    // Path() ends in '/', so expected roots are written with a trailing slash, as
    // Path16("home-jdk/").
    std::string Path(const std::string& rel = "") const { return path_ + "/" + rel; }
    std::u16string Path16(const std::string& rel = "") const { return gUtf8ToUtf16(Path(rel)); }
    // Creates an empty file and its folders.
    void Touch(const std::string& rel) const {
        std::string full = Path(rel);
        // The folder part is everything before the last '/'; "sdk/tools/monitor" creates
        // ".../sdk/tools" before the file.
        gCreateDirectoryPath(gUtf8ToUtf16(full.substr(0, full.rfind('/'))).c_str());
        // One newline character is written into the file.
        std::ofstream(full).put('\n');
    }

private:
    std::string path_;
};

// Clears the four variables on construction so every test starts with none of them, and restores
// each saved value, or its absence, on destruction.
class EnvironmentGuard {
public:
    EnvironmentGuard() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // nullopt marks a variable that was unset, as opposed to set but empty, so the
            // destructor unsets it instead of setting "".
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~EnvironmentGuard() {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
    }
    // Only names listed in kNames are restored afterwards; any other name set here stays changed.
    void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

private:
    // saved_ is filled in this order, so its indices match these names.
    static constexpr const char* kNames[] = {"JAVA_SDK_HOME", "JAVA_HOME", "ANDROID_SDK_HOME", "ANDROID_HOME"};
    std::vector<std::optional<std::string>> saved_;
};

// --- the plug-in object ---

TEST(PaPluginTest, InterfacesAndRecords) {
    CPAComLibPlugin plugin;
    CComObject* object = &plugin;
    // Each result is compared with the static_cast subobject, so the pointer adjustment for each
    // base class is checked too.
    EXPECT_EQ(gQueryInterface<IComLibLoadAndUnLoad>(object), static_cast<IComLibLoadAndUnLoad*>(&plugin));
    EXPECT_EQ(gQueryInterface<IComVersion>(object), static_cast<IComVersion*>(&plugin));
    EXPECT_EQ(gQueryInterface<IComLibInfo>(object), static_cast<IComLibInfo*>(&plugin));
    EXPECT_EQ(gQueryInterface<IComProjectCompiler>(object), static_cast<IComProjectCompiler*>(&plugin));
    EXPECT_EQ(gQueryInterface<IComProjectManager>(object), static_cast<IComProjectManager*>(&plugin));
    EXPECT_EQ(gQueryInterface<IComFunctionProcessor>(object), static_cast<IComFunctionProcessor*>(&plugin));
    // The debugger is a member of its own, not a part of the plug-in object.
    EXPECT_EQ(gQueryInterface<IComProjectDebuger>(object), static_cast<IComProjectDebuger*>(&plugin.GetDebuger()));
    // Names the plug-in does not offer yield null.
    EXPECT_EQ(object->QueryInterface(gMakeHashedName("IComWinControlHelper.1")), nullptr);
    EXPECT_EQ(object->QueryInterface(gMakeHashedName("IComInputMethod.1")), nullptr);
    // The project manager answers the compiler and the debugger too.
    IComProjectManager* manager = gQueryInterface<IComProjectManager>(object);
    // Queries made through the manager interface reach the same object.
    EXPECT_EQ(gQueryInterface<IComProjectCompiler>(manager), static_cast<IComProjectCompiler*>(&plugin));
    EXPECT_EQ(manager->GetPluginObject(), object);
    EXPECT_TRUE(plugin.IsKindOf(gMakeHashedName("CPAComLibPlugin")));
    EXPECT_TRUE(plugin.IsKindOf(gMakeHashedName("CComObject")));
    EXPECT_EQ(plugin.ReservedSlot(), 2);

    const LIB_INFO* info = plugin.GetLibInfo();
    EXPECT_EQ(std::u16string(info->id), u"zerin.plugin.mobile.android.1");
    EXPECT_EQ(std::u16string(info->display_name), u"安卓项目管理器");
    EXPECT_EQ(std::u16string(info->required_plugins), u"zerin.plugin.im.cn.pinyin.1");
    // 0x804 is 2052, the same language number HostVersion accepts.
    EXPECT_EQ(info->language_id, 0x804);

    // The group list ends at an entry with a null group, here the third.
    const SETTING_GROUP_ENTRY* groups = plugin.GetSettingGroups();
    EXPECT_EQ(groups[0].kind, 0);
    EXPECT_EQ(groups[0].group, &plugin.GetGlobalSetting());
    EXPECT_EQ(groups[1].kind, 1);
    EXPECT_EQ(groups[1].group, &plugin.GetHistorySetting());
    EXPECT_EQ(groups[2].group, nullptr);

    // The type list ends at an entry with an empty id.
    const PROJECT_TYPE* types = plugin.GetProjectTypes();
    EXPECT_EQ(std::u16string(types[0].id), u"zerin.qproject.mobile.android.1");
    EXPECT_EQ(std::u16string(types[0].template_path), u"移动平台/安卓平台/空白安卓项目");
    EXPECT_EQ(std::u16string(types[0].doc_extension), u"q");
    EXPECT_EQ(types[0].bitmap_id, 2002);
    EXPECT_EQ(types[0].settings_template, &plugin.GetProjectSetting());
    EXPECT_EQ(std::u16string(types[0].default_group_file), u"安卓基本类.qgrp");
    // A list of names: the one name is followed by the empty name that ends it.
    EXPECT_EQ(types[0].default_group_file[std::u16string(types[0].default_group_file).size() + 1], u'\0');
    EXPECT_EQ(std::u16string(types[0].project_data.data_format), u"zerin.qproject.ne.data.1");
    EXPECT_EQ(types[0].target_language->builtin_class_count, 26);
    EXPECT_EQ(std::u16string(types[1].id), u"");

    const FUNCTION_SET* set = plugin.GetFunctionSet();
    // The ids are not in numeric order, and the fifth entry's id 0 ends the list.
    const int64_t ids[] = {1, 4, 2, 3};
    const int64_t flags[] = {5, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(set->entries[i].id, ids[i]);
        EXPECT_EQ(set->entries[i].flags, flags[i]);
        EXPECT_EQ(set->entries[i].icon_index, -1);
    }
    EXPECT_EQ(std::u16string(set->entries[0].caption), u"安卓修饰符建立器(&Q)");
    EXPECT_EQ(set->entries[4].id, 0);
}

TEST(PaPluginTest, HostVersion) {
    CPAComLibPlugin plugin;
    // Versions 1 and 2 pass with 2052 and 1; version 3, language 1033 or a last argument of 2 is
    // refused.
    EXPECT_TRUE(plugin.CheckHostVersion(2, 2052, 1));
    EXPECT_TRUE(plugin.CheckHostVersion(1, 2052, 1));
    EXPECT_FALSE(plugin.CheckHostVersion(3, 2052, 1));
    EXPECT_FALSE(plugin.CheckHostVersion(2, 1033, 1));
    EXPECT_FALSE(plugin.CheckHostVersion(2, 2052, 2));
}

TEST(PaPluginTest, NameLists) {
    const BUILTIN_NAME* builtin = gGetAndroidBuiltinNames();
    EXPECT_EQ(std::u16string(builtin[PA_CLASS_VIEW].name), u"AndroidView");
    EXPECT_EQ(std::u16string(builtin[PA_CLASS_VIEW_GROUP].name), u"AndroidViewGroup");
    EXPECT_EQ(std::u16string(builtin[PA_CLASS_ACTIVITY].name), u"AndroidActivity");
    EXPECT_EQ(std::u16string(builtin[25].name), u"ms_blMainActivityLoaded");
    // Each name carries its own hash and length; "AndroidResBase" has 14 characters.
    EXPECT_EQ(builtin[0].hash, gNameHash(u"AndroidResBase"));
    EXPECT_EQ(builtin[0].length, 14);
    int keywords = 0;
    // The keyword list ends at an entry with an empty name, after 53 entries.
    for (const BUILTIN_NAME* k = gGetJavaKeywords(); k->name[0]; ++k) ++keywords;
    EXPECT_EQ(keywords, 53);
    EXPECT_EQ(std::u16string(gGetJavaBasicTypes()[7].name), u"String");
    EXPECT_EQ(std::u16string(gGetJavaLiterals()[kTargetLiteralNull].name), u"null");
    EXPECT_EQ(std::u16string(gGetAndroidAbiNames()[6].name), u"x86_64");

    // Attribute descriptors: nine, applying as their rows say.
    const ATTR_DESCRIPTOR* d = gGetAndroidAttributeDescriptors();
    int count = 0;
    // The list ends at id 0, and every row's stored hash must equal gNameHash of its name.
    for (; d[count].id; ++count) EXPECT_EQ(d[count].name.hash, gNameHash(d[count].name.name));
    EXPECT_EQ(count, 9);
    EXPECT_EQ(std::u16string(d[3].name.name), u"@安卓.外部库");
    EXPECT_EQ(d[3].edit_hint, 2);
    EXPECT_EQ(std::u16string(d[3].file_filter), u"外部库文件(*.jar;*.so)|*.jar;*.so|");
    EXPECT_TRUE(gMatchBuiltinAttributeName(d[4], u"@安卓.窗口.布局.land", gNameHash(u"@安卓.窗口.布局.land")));
    // Ids do not follow row order: row 7 has id 9 and row 8 has id 8.
    EXPECT_EQ(d[7].id, 9u);
    EXPECT_EQ(d[7].name_list_index, PA_CLASS_MANIFEST_ELEMENT);
    EXPECT_EQ(d[8].id, 8u);
    EXPECT_EQ(d[8].name_list_index, PA_CLASS_VIEW);
    // The project data points at this same table.
    EXPECT_EQ(gGetAndroidProjectData().attributes, d);
}

TEST(PaPluginTest, MakeAsciiName) {
    CStubPinyin pinyin;
    CFakeOwner owner;
    CPAComLibPlugin plugin;
    CMemBuffer out;
    // Without the pinyin plug-in names stay as they are.
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"中文a", out)), u"中文a");
    // Without the helper, Latin-1 letters are still mapped, and empty input becomes "UnknownName".
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"Äx", out)), u"Ax");
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"", out)), u"UnknownName");

    owner.plugins = {{u"zerin.plugin.im.cn.pinyin.1", &pinyin}};
    // The helper is bound under the required plug-in id only in OnAllPluginsLoaded, not in
    // Initialize.
    ASSERT_TRUE(plugin.Initialize(u"/nowhere/", &owner));
    plugin.OnAllPluginsLoaded();
    ASSERT_EQ(plugin.GetPinyinHelper(), static_cast<IComPYHelper*>(&pinyin));
    // Each reading is asked for in mode 2, so "中文" becomes "Zhong" + "Wen".
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"中文", out)), u"ZhongWen");
    // ASCII letters, digits and '_' are kept between the readings.
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"x中_1文", out)), u"xZhong_1Wen");
    // No reading: a Latin-1 letter is written in ASCII (aapt takes only
    // ASCII file names and ids), any other character goes.
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"é中字", out)), u"eZhong");
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"Äx", out)), u"Ax");
    // Æ becomes "AE", ß becomes "ss" and Þ becomes "TH", while × is dropped.
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"Æß×Þ", out)), u"AEssTH");
    // When nothing is left the result is "UnknownName"; "字" has no reading in the stub.
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"×÷", out)), u"UnknownName");
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(u"字字", out)), u"UnknownName");
    pinyin.modes.clear();
    std::u16string long_name = u"中" + std::u16string(19, u'a');  // 20 characters: first pieces only
    // For this 20-character name the helper is called once, in mode 3, so "中" gives "z" instead of
    // "Zhong".
    EXPECT_EQ(std::u16string(plugin.MakeAsciiName(long_name.c_str(), out)), u"z" + std::u16string(19, u'a'));
    EXPECT_EQ(pinyin.modes, std::vector<int32_t>{3});
    // UnloadLib drops the helper binding.
    plugin.UnloadLib();
    EXPECT_EQ(plugin.GetPinyinHelper(), nullptr);
}

// The editor is found under its id in OnAllPluginsLoaded, not in Initialize.
TEST(PaPluginTest, BindsTheEditorWhenAllPluginsAreLoaded) {
    CPluginStubEditor editor;
    CFakeOwner owner;
    owner.plugins = {{u"zerin.plugin.ne.1", &editor}};
    CPAComLibPlugin plugin;
    plugin.Initialize(u"/nowhere/", &owner);
    EXPECT_EQ(plugin.GetEditorPublic(), nullptr);
    plugin.OnAllPluginsLoaded();
    ASSERT_EQ(plugin.GetEditorPublic(), static_cast<IComNEPluginPublic*>(&editor));
    // Commands 2 and 3 are registered with no owner of their own, and the plug-in is passed as
    // their default owner.
    ASSERT_EQ(editor.added.size(), 2u);
    EXPECT_EQ(editor.added[0].command, 2);
    EXPECT_EQ(editor.added[1].command, 3);
    EXPECT_EQ(editor.added[0].owner, nullptr);
    EXPECT_EQ(editor.owner, static_cast<IComFunctionProcessor*>(&plugin));
    // A missing pinyin plug-in does not stop the editor binding.
    EXPECT_EQ(plugin.GetPinyinHelper(), nullptr);  // absent: no error
    plugin.UnloadLib();
    EXPECT_EQ(editor.resets, 1);
    EXPECT_EQ(plugin.GetEditorPublic(), nullptr);
    // A second UnloadLib asks for no further reset, as the editor binding is already cleared.
    plugin.UnloadLib();
    EXPECT_EQ(editor.resets, 1);
}

TEST(PaPluginTest, NoRequestBuildsNothingAndTheDebuggerReportsThatItIsNotReady) {
    CFakeOwner owner;
    CPAComLibPlugin plugin;
    plugin.Initialize(u"/nowhere/", &owner);
    // A null request builds nothing and writes no line, while StartDebug with nulls writes one
    // kind-3 line and the state stays idle.
    EXPECT_FALSE(plugin.CompileProject(nullptr, nullptr));
    EXPECT_TRUE(owner.lines.empty());
    EXPECT_FALSE(plugin.GetDebuger().StartDebug(nullptr, nullptr));
    ASSERT_EQ(owner.lines.size(), 1u);
    EXPECT_EQ(owner.lines[0].kind, 3);
    EXPECT_EQ(plugin.GetDebuger().GetDebugState(), PA_DEBUG_IDLE);
    int listener_stand_in = 0;
    // The listener pointer is only stored and read back, never called, so an int's address cast to
    // the type is enough.
    auto* listener = reinterpret_cast<IDebugListener*>(&listener_stand_in);
    plugin.GetDebuger().SetDebugListener(listener);
    EXPECT_EQ(plugin.GetDebuger().GetDebugListener(), listener);
    // OnIdle is called with no build or debug running.
    plugin.OnIdle();
}

TEST(PaPluginTest, Functions) {
    ScratchFolder folder;
    EnvironmentGuard environment;
    CFakeOwner owner;
    CPAComLibPlugin plugin;
    plugin.Initialize(folder.Path16().c_str(), &owner);
    plugin.OnAllPluginsLoaded();

    FUNCTION_STATE state{};
    // Numbers outside the function set, -1 and 5, are refused; in this setup 1 is enabled and 2
    // disabled.
    EXPECT_FALSE(plugin.ProcessFunction(-1, &state));
    EXPECT_FALSE(plugin.ProcessFunction(5, &state));
    EXPECT_TRUE(plugin.ProcessFunction(1, &state));
    EXPECT_EQ(state.flags, 0u);
    EXPECT_TRUE(plugin.ProcessFunction(2, &state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);

    // The device monitor needs "tools/monitor" under the SDK.
    plugin.GetGlobalSetting().SetAndroidSdkPath(folder.Path16("sdk").c_str());
    // state is reset so flags from the previous call do not carry over.
    state = FUNCTION_STATE{};
    // The configured sdk folder does not exist yet, so the monitor stays disabled.
    EXPECT_TRUE(plugin.ProcessFunction(4, &state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);

    folder.Touch("sdk/platform-tools/adb");
    folder.Touch("sdk/tools/monitor");
    // A trailing slash in the setting yields the same monitor path as one without it, with no
    // doubled '/'.
    plugin.GetGlobalSetting().SetAndroidSdkPath(folder.Path16("sdk/").c_str());
    state = FUNCTION_STATE{};
    EXPECT_TRUE(plugin.ProcessFunction(4, &state));
    EXPECT_EQ(state.flags, 0u);
    EXPECT_EQ(std::u16string(plugin.GetDeviceMonitorPath()), folder.Path16("sdk/tools/monitor"));
}

// --- tool discovery ---

class ToolDiscoveryTest : public ::testing::Test {
protected:
    // Builds three JDK folders with bin/javac, two SDK folders with platform-tools/adb, one folder
    // holding neither, and a plug-in folder; every test gets a fresh folder and environment.
    ToolDiscoveryTest() {
        folder.Touch("plugin/droidkit.qmx");
        folder.Touch("configured-jdk/bin/javac");
        folder.Touch("env-jdk/bin/javac");
        folder.Touch("home-jdk/bin/javac");
        folder.Touch("configured-sdk/platform-tools/adb");
        folder.Touch("env-sdk/platform-tools/adb");
        folder.Touch("empty/readme");
    }

    // An empty configured name means no setting. The locals keep the texts alive while
    // gFindToolRoot runs, because the query holds raw pointers to them.
    std::u16string FindJdk(const std::string& configured, const char16_t* system_place = nullptr) {
        TOOL_ROOT_QUERY query = gJdkRootQuery();
        std::u16string setting = configured.empty() ? u"" : folder.Path16(configured);
        std::u16string plugin = folder.Path16("plugin");
        query.configured = setting.c_str();
        query.plugin_folder = plugin.c_str();
        query.system_place = system_place;
        CMemBuffer root;
        gFindToolRoot(query, root);
        return root.GetText();
    }

    ScratchFolder folder;
    EnvironmentGuard environment;
};

// The order seen is the configured folder, then the plug-in's sdk/java, then JAVA_SDK_HOME, then
// JAVA_HOME; a candidate without bin/javac is passed over, and nothing found gives an empty root.
TEST_F(ToolDiscoveryTest, CandidatesInOrder) {
    EXPECT_EQ(FindJdk(""), u"");
    environment.Set("JAVA_HOME", folder.Path("home-jdk"));
    EXPECT_EQ(FindJdk(""), folder.Path16("home-jdk/"));
    environment.Set("JAVA_SDK_HOME", folder.Path("env-jdk"));
    EXPECT_EQ(FindJdk(""), folder.Path16("env-jdk/"));
    environment.Set("JAVA_SDK_HOME", folder.Path("empty"));  // no javac there: the next one
    EXPECT_EQ(FindJdk(""), folder.Path16("home-jdk/"));
    folder.Touch("plugin/sdk/java/bin/javac");
    EXPECT_EQ(FindJdk(""), folder.Path16("plugin/sdk/java/"));
    EXPECT_EQ(FindJdk("configured-jdk"), folder.Path16("configured-jdk/"));
}

TEST_F(ToolDiscoveryTest, AWrongConfiguredFolderIsNeverReplaced) {
    environment.Set("JAVA_SDK_HOME", folder.Path("env-jdk"));
    environment.Set("JAVA_HOME", folder.Path("home-jdk"));
    folder.Touch("system/bin/javac");
    std::u16string system_place = folder.Path16("system/");
    // A configured folder without javac, or one that does not exist, gives an empty root instead
    // of falling back to the environment.
    EXPECT_EQ(FindJdk("empty", system_place.c_str()), u"");
    EXPECT_EQ(FindJdk("missing", system_place.c_str()), u"");
    // Variables set to an empty value are passed over like unset ones.
    environment.Set("JAVA_SDK_HOME", "");
    environment.Set("JAVA_HOME", "");
    EXPECT_EQ(FindJdk("", system_place.c_str()), system_place);  // the system's place comes last
}

TEST_F(ToolDiscoveryTest, ThePluginFindsBothRootsAndTheTools) {
    environment.Set("ANDROID_HOME", folder.Path("env-sdk"));
    environment.Set("JAVA_HOME", folder.Path("home-jdk"));
    CFakeOwner owner;
    CPAComLibPlugin plugin;
    plugin.Initialize(folder.Path16("plugin/").c_str(), &owner);
    // A search before OnAllPluginsLoaded leaves the roots empty.
    plugin.FindToolPaths();  // nothing before all plug-ins are loaded
    EXPECT_EQ(std::u16string(plugin.GetJdkRoot()), u"");

    plugin.OnAllPluginsLoaded();
    // JAVA_HOME is chosen because the plug-in folder has no sdk/java.
    EXPECT_EQ(std::u16string(plugin.GetJdkRoot()), folder.Path16("home-jdk/"));
    EXPECT_EQ(std::u16string(plugin.GetAndroidSdkRoot()), folder.Path16("env-sdk/"));
    EXPECT_EQ(std::u16string(plugin.GetAdbPath()), folder.Path16("env-sdk/platform-tools/adb"));
    // env-sdk has no tools/monitor, so the monitor path is empty.
    EXPECT_EQ(std::u16string(plugin.GetDeviceMonitorPath()), u"");  // no tools/monitor

    // A wrong configured JDK folder leaves the root empty although JAVA_HOME is valid.
    plugin.GetGlobalSetting().SetJavaSdkPath(folder.Path16("empty").c_str());
    // The roots follow a settings change on the next read, with no new FindToolPaths call.
    EXPECT_EQ(std::u16string(plugin.GetJdkRoot()), u"");
    plugin.GetGlobalSetting().SetJavaSdkPath(folder.Path16("configured-jdk").c_str());
    EXPECT_EQ(std::u16string(plugin.GetJdkRoot()), folder.Path16("configured-jdk/"));
    plugin.GetGlobalSetting().SetAndroidSdkPath(folder.Path16("configured-sdk").c_str());
    EXPECT_EQ(std::u16string(plugin.GetAndroidSdkRoot()), folder.Path16("configured-sdk/"));
    EXPECT_EQ(std::u16string(plugin.GetAdbPath()), folder.Path16("configured-sdk/platform-tools/adb"));
    // An empty setting goes back to searching the environment.
    plugin.GetGlobalSetting().SetJavaSdkPath(u"");  // back to searching
    EXPECT_EQ(std::u16string(plugin.GetJdkRoot()), folder.Path16("home-jdk/"));
}

}  // namespace
