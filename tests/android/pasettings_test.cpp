/*
 * Tests the Android plug-in's settings groups (global, history and project template) through their
 * item tables rather than their fields: each row is found by key, read through its getter as text
 * and written through its setter. FindItem and CountItems walk the null-key-terminated item tables
 * a group returns, and GetText, SetText and SetInt wrap one PROPERTY_VALUE round trip around a
 * single row. Further tests cover the tool-folder listener, designer sizes taken from a fake
 * screen, the preview-size text form, signing rows whose passwords live in a separate per-user
 * file, and the Java levels offered for a given JDK.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "android/apk/keypasswords.h"
#include "android/apk/paapksteps.h"
#include "android/plugin/pasettings.h"
#include "android/plugin/previewsize.h"
#include "foundation/propvalue.h"
#include "platform/fakeuiservices.h"
#include "platform/wtext.h"

namespace {

// Searches the group's item tables in the order GetItemTable lists them and returns the first row
// whose key matches exactly. Each table ends at its first item with a null key, and a null table
// pointer is passed over. Returns nullptr when no table holds the key, so GetText, SetText and
// SetInt need a key that exists.
const SETTING_ITEM* FindItem(const CEditingPropTable& group, const char16_t* key) {
    CMemBuffer tables;
    group.GetItemTable(tables);
    for (int64_t t = 0; t < tables.GetItemCount(); ++t) {
        auto* items = static_cast<const SETTING_ITEM*>(tables.GetPointerAt(t));
        for (; items && items->key; ++items)
            if (std::u16string(items->key) == key) return items;
    }
    return nullptr;
}

// Counts rows across all of the group's tables. On the way it checks that each row's stored
// key_hash equals gNameHash of its key, so a row whose hash does not match its key fails here.
int64_t CountItems(const CEditingPropTable& group) {
    CMemBuffer tables;
    group.GetItemTable(tables);
    int64_t n = 0;
    for (int64_t t = 0; t < tables.GetItemCount(); ++t)
        for (auto* items = static_cast<const SETTING_ITEM*>(tables.GetPointerAt(t)); items && items->key; ++items) {
            EXPECT_EQ(items->key_hash, gNameHash(items->key));
            ++n;
        }
    return n;
}

// Reads one row through its getter into an empty PROPERTY_VALUE and renders it as text, using a
// stack buffer of kPropertyTextUnits units. The std::u16string is built before value.Free releases
// whatever the getter put into the value.
std::u16string GetText(CEditingPropTable& group, const char16_t* key) {
    const SETTING_ITEM* item = FindItem(group, key);
    PROPERTY_VALUE value = gEmptyPropertyValue();
    item->getter(&group, value);
    char16_t buf[kPropertyTextUnits];
    std::u16string text = gPropertyValueToText(value, buf);
    value.Free();
    return text;
}

// Writes text to a row. The value holds its own copy of the text and frees it once the setter
// returns, so a setter cannot keep a pointer into it.
void SetText(CEditingPropTable& group, const char16_t* key, const char16_t* text) {
    PROPERTY_VALUE value = gEmptyPropertyValue();
    gPropertyValueSetTextCopy(value, text);
    FindItem(group, key)->setter(&group, value);
    value.Free();
}

// Passes an integer value to the row's setter, which converts or clamps it as the Setters test
// checks.
void SetInt(CEditingPropTable& group, const char16_t* key, int32_t n) {
    PROPERTY_VALUE value = gEmptyPropertyValue();
    value.SetInt(n);
    FindItem(group, key)->setter(&group, value);
}

// Checks each group's id, display name, row count and class hierarchy, then checks a sample of
// rows for kind, editor, category and default text.
TEST(PaSettingsTest, GroupsAndTheirRows) {
    CPAGlobalSetting global;
    CPAHistorySetting history;
    CPAProjectTemplateSetting project;
    EXPECT_EQ(std::u16string(global.GetGroupId()), u"global");
    EXPECT_EQ(std::u16string(global.GetDisplayName()), u"全局");
    EXPECT_EQ(std::u16string(history.GetGroupId()), u"history");
    EXPECT_EQ(std::u16string(history.GetDisplayName()), u"历史");
    EXPECT_EQ(std::u16string(project.GetGroupId()), u"project");
    EXPECT_EQ(std::u16string(project.GetDisplayName()), u"项目");
    // Row totals over all tables of each group, so adding or removing a row changes these counts.
    EXPECT_EQ(CountItems(global), 18);
    EXPECT_EQ(CountItems(history), 12);
    EXPECT_EQ(CountItems(project), 11);
    EXPECT_TRUE(global.IsKindOf(gMakeHashedName("CPAGlobalSetting")));
    EXPECT_TRUE(history.IsKindOf(gMakeHashedName("CEditingPropTable")));
    EXPECT_FALSE(project.IsKindOf(gMakeHashedName("CPAGlobalSetting")));

    // One expected row. kind and editor are compared with value_kind and editor_kind, category
    // with the item's category, and value with the default as GetText renders it.
    struct Row {
        CEditingPropTable* group;
        const char16_t* key;
        int32_t kind;
        int32_t editor;
        const char16_t* category;
        std::u16string value;
    } rows[] = {
        {&global, u"java_sdk_path", SETTING_KIND_TEXT, 10, u"编译", u""},
        {&global, u"android_sdk_path", SETTING_KIND_TEXT, 10, u"", u""},
        {&global, u"out_compiling_detail_msg", SETTING_KIND_BOOL, 0, u"", u"0"},
        {&global, u"translate_java_error", SETTING_KIND_BOOL, 0, u"", u"1"},
        {&global, u"install_apk_wait_seconds", SETTING_KIND_INT, 0, u"调试", u"0"},
        {&global, u"user_layout_preview_sizes", SETTING_KIND_TEXT, 0, u"其它", u""},
        {&global, u"clip_child_control", SETTING_KIND_BOOL, 0, u"", u"0"},
        {&history, u"last_choose_device", SETTING_KIND_TEXT, 0, u"通常", u""},
        {&history, u"ui_designer.left_plane_width", SETTING_KIND_INT, 0, u"", u"200"},
        {&history, u"ui_designer.grid_left_col_width_scale", SETTING_KIND_INT, 0, u"", u"50"},
        {&history, u"layout_preview.device_auto_choose", SETTING_KIND_BOOL, 0, u"", u"1"},
        {&history, u"layout_preview.preview_dynamic_attribute", SETTING_KIND_BOOL, 0, u"", u"1"},
        {&project, u"app_caption", SETTING_KIND_TEXT, 0, u"程序", u""},
        {&project, u"app_ver_number", SETTING_KIND_INT, 0, u"", u"1"},
        {&project, u"icon_file_name", SETTING_KIND_TEXT, 8, u"", u""},
        {&project, u"res_dir", SETTING_KIND_TEXT, 10, u"", u""},
        {&project, u"jdk_ver_while_compile", SETTING_KIND_TEXT, 6, u"编译", u""},
        {&project, u"target_sdk_version", SETTING_KIND_INT, 0, u"", u"24"},
        {&project, u"out_apk_file_pure_name", SETTING_KIND_TEXT, 0, u"", u""},
    };
    for (const Row& row : rows) {
        const SETTING_ITEM* item = FindItem(*row.group, row.key);
        ASSERT_NE(item, nullptr) << gUtf16ToUtf8(row.key);
        EXPECT_EQ(item->value_kind, row.kind) << gUtf16ToUtf8(row.key);
        EXPECT_EQ(item->editor_kind, row.editor) << gUtf16ToUtf8(row.key);
        // A null category is read as empty, so a row with no category and a row with an empty one
        // both match u"".
        EXPECT_EQ(std::u16string(item->category ? item->category : u""), row.category) << gUtf16ToUtf8(row.key);
        // Bools render as 0 or 1, and unset texts render as empty, as the value column shows.
        EXPECT_EQ(GetText(*row.group, row.key), row.value) << gUtf16ToUtf8(row.key);
    }
    EXPECT_EQ(std::u16string(FindItem(project, u"icon_file_name")->list_text), u"PNG文件(*.png)|*.png|");
    const char16_t* list = FindItem(project, u"adk_ver_while_compile")->list_text;
    int count = 0;
    // Counts the entries of a list made of null-terminated strings placed one after another and
    // ended by an empty string.
    for (const char16_t* p = list; *p; p += gTextLen(p) + 1) ++count;
    EXPECT_EQ(count, 9);
    EXPECT_EQ(std::u16string(list), u"17 (4.2.2版)");
}

// Checks how setters convert and clamp values before storing them in the group's fields.
TEST(PaSettingsTest, Setters) {
    CPAProjectTemplateSetting project;
    // A negative version number is stored as 0.
    SetInt(project, u"app_ver_number", -5);
    EXPECT_EQ(project.app_ver_number, 0);
    SetInt(project, u"app_ver_number", 12);
    EXPECT_EQ(project.app_ver_number, 12);
    // the target level never goes below 23, which Android still installs
    const std::pair<int, int> targets[] = {{22, 23}, {0, 23}, {-1, 23}, {23, 23}, {30, 30}};
    // Each pair is the value written and the value read back: 22, 0 and -1 are raised to 23, while
    // 23 and 30 pass through unchanged.
    for (const auto& [value, stored] : targets) {
        SetInt(project, u"target_sdk_version", value);
        EXPECT_EQ(project.target_sdk_version, stored) << value;
    }
    EXPECT_EQ(FindItem(project, u"target_sdk_version")->caption, std::u16string(u"目标安卓SDK API级别"));
    SetInt(project, u"out_apk_file_pure_name", 42);  // a number stored as text
    EXPECT_EQ(std::u16string(project.out_apk_file_pure_name.GetText()), u"42");
    // Builds a value of block type by hand, a type that is neither text nor a number, to reach the
    // text setter's remaining branch.
    PROPERTY_VALUE block = gEmptyPropertyValue();
    block.type = PROPERTY_TYPE_BLOCK;
    block.block = nullptr;
    FindItem(project, u"out_apk_file_pure_name")->setter(&project, block);  // no text form: empty
    EXPECT_TRUE(project.out_apk_file_pure_name.IsTextEmpty());

    CPAGlobalSetting global;
    // Text setters parse their input: "0" turns the bool off and "30" sets the integer.
    SetText(global, u"translate_java_error", u"0");
    EXPECT_FALSE(global.translate_java_error);
    SetText(global, u"install_apk_wait_seconds", u"30");
    EXPECT_EQ(global.install_apk_wait_seconds, 30);

    // A clone holds the defaults.
    CEditingPropTable* clone = global.Clone();
    // translate_java_error was turned off on the source just above, yet the clone reads true,
    // which is the default.
    EXPECT_TRUE(static_cast<CPAGlobalSetting*>(clone)->translate_java_error);
    EXPECT_TRUE(clone->IsKindOf(CPAGlobalSetting::ClassName()));
    // Clones are released with Destroy rather than delete.
    clone->Destroy();
}

// Counts calls made to the tool-path listener.
int g_tool_path_changes = 0;
void CountChange(void*) { ++g_tool_path_changes; }

TEST(PaSettingsTest, ToolFolderChangesTellTheListenerOnlyWhenTheyChange) {
    CPAGlobalSetting global;
    global.SetToolPathListener(CountChange, nullptr);
    // Reset after the listener is set, so only the setter calls below are counted.
    g_tool_path_changes = 0;
    // Going from empty to empty is no change, so the count stays 0.
    SetText(global, u"java_sdk_path", u"");
    EXPECT_EQ(g_tool_path_changes, 0);
    SetText(global, u"java_sdk_path", u"/opt/jdk");
    EXPECT_EQ(g_tool_path_changes, 1);
    // Setting the same folder a second time does not count.
    SetText(global, u"java_sdk_path", u"/opt/jdk");
    EXPECT_EQ(g_tool_path_changes, 1);
    // The count of 3 comes from /opt/jdk, then the Android folder, then the return to empty, so
    // both tool folders report their changes.
    SetText(global, u"android_sdk_path", u"/opt/sdk");
    SetText(global, u"java_sdk_path", u"");  // back to searching is a change too
    EXPECT_EQ(g_tool_path_changes, 3);
    EXPECT_EQ(GetText(global, u"java_sdk_path"), u"");
    EXPECT_EQ(GetText(global, u"android_sdk_path"), u"/opt/sdk");

    CEditingPropTable* clone = global.Clone();  // the dialog's copies tell nobody
    SetText(*clone, u"java_sdk_path", u"/elsewhere");
    EXPECT_EQ(g_tool_path_changes, 3);
    clone->Destroy();
}

// The history group computes its designer size in its constructor from the primary screen of the
// installed UI services, so each object is built after the fake screen is set. The cases agree
// with taking 20 off each side and capping at 1280 by 800. For example, 1366x768 gives
// min(1346,1280)=1280 by min(748,800)=748, and 1000x700 gives 980 by 680.
TEST(PaSettingsTest, DesignerSizeFollowsTheScreen) {
    CFakeUiServices fake;
    // gSetUiServices returns the services it replaces; they are put back at the end.
    IUiServices* before = gSetUiServices(&fake);
    fake.primary = UI_RECT{0, 0, 1366, 768};
    CPAHistorySetting small;
    EXPECT_EQ(small.ui_designer_width, 1280);
    EXPECT_EQ(small.ui_designer_height, 748);
    fake.primary = UI_RECT{0, 0, 1000, 700};
    CPAHistorySetting smaller;
    EXPECT_EQ(smaller.ui_designer_width, 980);
    EXPECT_EQ(smaller.ui_designer_height, 680);
    fake.primary = UI_RECT{};  // no screen known: the largest default
    CPAHistorySetting unknown;
    EXPECT_EQ(unknown.ui_designer_width, 1280);
    EXPECT_EQ(unknown.ui_designer_height, 800);
    gSetUiServices(before);
}

// --- preview sizes ---

std::u16string RoundTrip(const char16_t* text) {
    // Parses preview-size text into a list and formats the list back, so each case shows what
    // parsing keeps.
    CPreviewSizeList list;
    gPreviewSizesFromText(text, list);
    CMemBuffer out;
    return gPreviewSizesToText(list, out);
}

TEST(PreviewSizeTest, TextForm) {
    // The text form is a run of name|width|height triples. Fields are trimmed and a 0x prefix
    // reads as hexadecimal. A triple with a non-numeric size or one outside 32..20000 is dropped,
    // as is a trailing incomplete triple, and empty fields are passed over.
    struct Case {
        const char16_t* text;
        std::u16string expected;
    } cases[] = {
        {u"Pad|801|1280|Tiny|241|320", u"Pad|801|1280|Tiny|241|320"},
        {u"A|100|100|B|32|20001|C|x|50", u"A|100|100"},
        {u"A||100|100", u"A|100|100"},
        {u" A | 100 | 0x64 |B|100", u"A|100|100"},          // trimmed, hexadecimal, incomplete triple
        {u"P|801|1280|Q|801|1280", u"Q|801|1280"},          // the later of equal sizes stays
        {u"Phone|480|800|Mine|800|480", u"Mine|800|480"},   // a built-in size never stays
        {u"Min|32|32|Max|20000|20000|Low|31|100", u"Min|32|32|Max|20000|20000"},
        {u"", u""},
        {u"|||", u""},
    };
    // Among equal sizes only the later record stays, and a size equal to a built-in one is
    // dropped. For example, 480x800 matches built-in entry 1, while 800x480 does not and stays.
    for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.text), c.expected) << gUtf16ToUtf8(c.text);
}

// A name of 70 units keeps its first 64, and the size is still accepted.
TEST(PreviewSizeTest, NamesAreCutTo64Characters) {
    std::u16string name(70, u'名');
    CPreviewSizeList list;
    gPreviewSizesFromText((name + u"|300|400").c_str(), list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::u16string(list.GetAt(0).name), name.substr(0, 64));
}

// The preview-size row's setter parses the text form, and its getter formats the list back into
// it.
TEST(PreviewSizeTest, TheSettingRowUsesTheTextForm) {
    CPAGlobalSetting global;
    // The triple bad|1|1 is below the 32 minimum, so only Pad remains.
    SetText(global, u"user_layout_preview_sizes", u"Pad|801|1280|bad|1|1");
    ASSERT_EQ(global.user_layout_preview_sizes.GetCount(), 1);
    EXPECT_EQ(global.user_layout_preview_sizes.GetAt(0).width, 801);
    // Invalid records already in the list are left out of the text.
    global.user_layout_preview_sizes.Append(gMakePreviewSize(u"a|b", 300, 300));
    // A name holding the separator and an empty name are both invalid, so the getter writes only
    // the Pad record.
    global.user_layout_preview_sizes.Append(gMakePreviewSize(u"", 300, 300));
    EXPECT_EQ(GetText(global, u"user_layout_preview_sizes"), u"Pad|801|1280");
    // Removing redundant sizes also drops the two invalid records, leaving one of three.
    gRemoveRedundantPreviewSizes(global.user_layout_preview_sizes);
    EXPECT_EQ(global.user_layout_preview_sizes.GetCount(), 1);
}

// The built-in table holds kBuiltinPreviewSizeCount entries, and each one must itself pass
// gIsValidPreviewSize.
TEST(PreviewSizeTest, BuiltinSizes) {
    const LAYOUT_PREVIEW_SIZE* sizes = gGetBuiltinPreviewSizes();
    EXPECT_EQ(std::u16string(sizes[0].name), u"手机1");
    EXPECT_EQ(sizes[1].width, 480);
    EXPECT_EQ(sizes[1].height, 800);
    EXPECT_EQ(std::u16string(sizes[8].name), u"10英寸平板");
    for (int i = 0; i < kBuiltinPreviewSizeCount; ++i) EXPECT_TRUE(gIsValidPreviewSize(sizes[i]));
}

}  // namespace

namespace {

// The signing rows: defaults, and passwords that stay out of the settings
// and live in a file only the user can read.
TEST(PASettingsTest, SigningRowsAndUserOnlyPasswords) {
    // mkdtemp fills in the XXXXXX in place. XDG_CONFIG_HOME is pointed at the new folder so the
    // password file is made there, and its earlier value is kept so it can be restored.
    char tmpl[] = "/tmp/tessor-keys-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string config = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    CPAGlobalSetting global;
    // Default keystores and aliases for debug and release signing, followed by the default digest
    // and signature algorithms.
    EXPECT_EQ(GetText(global, u"debug_keystore"), u"keys/qdebug.keystore");
    EXPECT_EQ(GetText(global, u"debug_key_alias"), u"qandroiddebugkey");
    EXPECT_EQ(GetText(global, u"release_keystore"), u"keys/qrelease.keystore");
    EXPECT_EQ(GetText(global, u"release_key_alias"), u"qandroidreleasekey");
    EXPECT_EQ(GetText(global, u"sign_digest_algorithm"), u"SHA1");
    EXPECT_EQ(GetText(global, u"sign_signature_algorithm"), u"SHA1withRSA");
    // With no password file yet, the debug password is the built-in default, while the row shows
    // only kMaskedPassword.
    EXPECT_EQ(gGetKeyPassword(KEY_PASSWORD_DEBUG), u"quarnel");
    EXPECT_EQ(GetText(global, u"debug_key_password"), kMaskedPassword);

    // Setting the release row stores that password alone; the debug password keeps its default.
    SetText(global, u"release_key_password", u"n3w-secret");
    EXPECT_EQ(GetText(global, u"release_key_password"), kMaskedPassword);  // never shown
    EXPECT_EQ(gGetKeyPassword(KEY_PASSWORD_RELEASE), u"n3w-secret");
    EXPECT_EQ(gGetKeyPassword(KEY_PASSWORD_DEBUG), u"quarnel");
    // The file is owner read/write only (0600) and its folder under the config home is owner-only
    // (0700); masking with 0777 keeps the file type bits out of the compare.
    struct stat st;
    ASSERT_EQ(stat(gKeyPasswordFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((config + "/tessor").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // the mask read back from a settings file changes nothing
    SetText(global, u"release_key_password", kMaskedPassword);
    EXPECT_EQ(gGetKeyPassword(KEY_PASSWORD_RELEASE), u"n3w-secret");
    // gSetKeyPassword refuses a password containing a newline and returns false.
    EXPECT_FALSE(gSetKeyPassword(KEY_PASSWORD_DEBUG, u"two\nlines"));
    // an empty text returns to the default
    SetText(global, u"release_key_password", u"");
    EXPECT_EQ(gGetKeyPassword(KEY_PASSWORD_RELEASE), u"quarnel");

    std::u16string password;
    SetText(global, u"debug_key_password", u"d3bug");
    // With false the debug key's settings come back, carrying the password set just above for both
    // store and key. With true the release key's settings come back, and its password went back to
    // the default earlier.
    APK_SIGNING_SETTINGS s = gSigningSettingsOf(global, false, password);
    EXPECT_EQ(std::u16string(s.store_password), u"d3bug");
    EXPECT_EQ(std::u16string(s.key_password), u"d3bug");
    EXPECT_EQ(std::u16string(s.debug_alias), u"qandroiddebugkey");
    s = gSigningSettingsOf(global, true, password);
    EXPECT_EQ(std::u16string(s.store_password), u"quarnel");

    // Restores the environment and removes the temporary folder through the shell, with the path
    // in single quotes.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::string cmd = "rm -rf '" + config + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// The Java levels offered are those the installed JDK compiles for: its
// javac refuses 1.6 from JDK 12 and 1.7 from JDK 20 on, and no JDK takes a
// level above its own. The JDK's version comes from its "release" file.
TEST(PaSettingsTest, JavaLevelsOfferedAreThoseTheInstalledJdkTakes) {
    // Collects the choices gFillJavaLevelChoices offers for a JDK feature version into plain
    // strings, then frees the list's texts.
    auto levels = [](int32_t feature) {
        CMemBlockArray list;
        std::vector<std::u16string> out;
        for (int64_t i = 0, n = gFillJavaLevelChoices(feature, list); i < n; ++i) out.push_back(list.GetTextAt(i));
        list.FreeTextArray();
        return out;
    };
    using L = std::vector<std::u16string>;
    // Feature 0 means an unknown JDK and gets all three levels. Feature 7 offers nothing above its
    // own level, 17 has lost 1.6, and 21 has lost 1.7 as well.
    EXPECT_EQ(levels(0), (L{u"1.6", u"1.7", u"1.8"}));  // unknown JDK
    EXPECT_EQ(levels(7), (L{u"1.6", u"1.7"}));
    EXPECT_EQ(levels(8), (L{u"1.6", u"1.7", u"1.8"}));
    EXPECT_EQ(levels(11), (L{u"1.6", u"1.7", u"1.8"}));
    EXPECT_EQ(levels(17), (L{u"1.7", u"1.8"}));
    EXPECT_EQ(levels(21), (L{u"1.8"}));

    // gReadJdkFeatureVersion reads JAVA_VERSION from the folder's release file. For example,
    // 1.8.0_151 gives 8 and 17.0.9 gives 17, while a missing file or a non-numeric text gives 0.
    char pattern[] = "/tmp/tessor-jdk-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::u16string root16 = gUtf8ToUtf16(root);
    EXPECT_EQ(gReadJdkFeatureVersion(root16.c_str()), 0);  // no release file
    const struct {
        const char* release;
        int32_t feature;
    } cases[] = {{"IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"17.0.9\"\n", 17},
                 {"JAVA_VERSION=\"1.8.0_151\"\nOS_NAME=\"Linux\"\n", 8},
                 {"JAVA_VERSION=\"21\"\n", 21},
                 {"JAVA_VERSION=\"abc\"\n", 0}};
    for (const auto& c : cases) {
        // Mode "w" rewrites the same release file for each case, replacing the previous case's
        // text.
        FILE* file = fopen((root + "/release").c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(c.release, file);
        fclose(file);
        EXPECT_EQ(gReadJdkFeatureVersion(root16.c_str()), c.feature) << c.release;
    }

    // the project row's list follows the JDK the plug-in found
    FILE* file = fopen((root + "/release").c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs("JAVA_VERSION=\"17.0.9\"\n", file);
    fclose(file);
    // The project row's choice_list reads the root set by gSetJavaLevelJdkRoot when called, so its
    // answer changes without rebuilding the group.
    CPAProjectTemplateSetting project;
    const SETTING_ITEM* row = FindItem(project, u"jdk_ver_while_compile");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->choice_list, nullptr);
    gSetJavaLevelJdkRoot(root16.c_str());
    CMemBlockArray list;
    // JDK 17 gives two choices, 1.7 and 1.8.
    ASSERT_EQ(row->choice_list(&project, list), 2);
    EXPECT_EQ(std::u16string(list.GetTextAt(0)), u"1.7");
    EXPECT_EQ(std::u16string(list.GetTextAt(1)), u"1.8");
    list.FreeTextArray();
    // An empty root means no JDK is known, which gives the three choices of feature 0.
    gSetJavaLevelJdkRoot(u"");
    EXPECT_EQ(row->choice_list(&project, list), 3);
    list.FreeTextArray();
    std::string cmd = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
