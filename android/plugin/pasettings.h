// The Android plug-in's settings groups: "global" (machine-wide options),
// "history" (remembered choices and window sizes) and "project" (the rows
// every Android project carries, read under "project.<key>").
//
// Every group object holds its own values, so that fresh groups (the
// defaults) and the settings dialog's editing copies stay apart from the
// values in use. Only the plug-in's own "global" group tells the plug-in when
// a tool folder changed. None of the groups holds a secret: everything here
// is stored in the clear in the plug-in's settings file or the project file;
// the keystore password rows show a mask and keep the passwords in a file
// that only the user can read.
#pragma once

#include <cstdint>

#include "android/plugin/previewsize.h"
#include "foundation/membuffer.h"
#include "foundation/settinggroup.h"

// Editor kinds of the plug-in's rows, as the host's settings grid reads them.
enum : int32_t {
    PA_SETTING_EDIT_PLAIN = 0,
    PA_SETTING_EDIT_CHOICE = 6,          // a text chosen from the row's list (or typed)
    PA_SETTING_EDIT_FILE = 8,            // a file chosen with the row's filter
    // A folder: the grid's folder kind. In the options dialog the grid has
    // no base folder and keeps the path whole; on a project's page its base
    // folder is the project file's, so the path is stored relative to it.
    PA_SETTING_EDIT_FOLDER = 10,
    PA_SETTING_EDIT_PROJECT_FOLDER = 10,
};

// The Java levels the "jdk_ver_while_compile" list offers: those of 1.6,
// 1.7 and 1.8 that the installed JDK compiles for (javac of JDK 12 and later
// refuses 1.6, of JDK 20 and later 1.7; a JDK takes no level above its own).
// The plug-in names its JDK here whenever it finds its tools.
void gSetJavaLevelJdkRoot(const char16_t* jdk_root);
// The JDK's feature version (8 for "1.8.0_151", 17 for "17.0.9") from the
// "release" file in its root; 0 when unknown.
int32_t gReadJdkFeatureVersion(const char16_t* jdk_root);
// The levels a JDK of that feature version accepts, in order; every level
// for 0 (unknown).
int64_t gFillJavaLevelChoices(int32_t jdk_feature, CMemBlockArray& list);

class CPAGlobalSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CPAGlobalSetting, CEditingPropTable)

public:
    CPAGlobalSetting();
    CEditingPropTable* Clone() const override { return new CPAGlobalSetting; }
    void GetItemTable(CMemBuffer& tables) const override;

    // Called after "java_sdk_path" or "android_sdk_path" took a new value.
    using ToolPathListener = void (*)(void* user);
    void SetToolPathListener(ToolPathListener listener, void* user) {
        tool_path_listener_ = listener;
        tool_path_user_ = user;
    }

    const char16_t* GetJavaSdkPath() const { return java_sdk_path_.GetText(); }
    const char16_t* GetAndroidSdkPath() const { return android_sdk_path_.GetText(); }
    // Store the text when it differs; a change tells the listener.
    void SetJavaSdkPath(const char16_t* path);
    void SetAndroidSdkPath(const char16_t* path);

    bool out_compiling_detail_msg = false;
    bool translate_java_error = true;
    int32_t install_apk_wait_seconds = 0;  // 0: the tool's own waiting time
    bool auto_choose_last_device = false;
    bool install_to_sdcard = false;
    bool grant_all_permissions = false;
    CPreviewSizeList user_layout_preview_sizes;
    bool clip_child_control = false;
    // Signing: keystores (relative to the plug-in's folder, or absolute),
    // key aliases and the signature algorithms. The passwords are rows of
    // this group too, but live in the user's own password file
    // (keypasswords.h), never here.
    CMemBuffer debug_keystore;
    CMemBuffer debug_key_alias;
    CMemBuffer release_keystore;
    CMemBuffer release_key_alias;
    CMemBuffer sign_digest_algorithm;
    CMemBuffer sign_signature_algorithm;

private:
    void SetPath(CMemBuffer& member, const char16_t* path);

    CMemBuffer java_sdk_path_;
    CMemBuffer android_sdk_path_;
    ToolPathListener tool_path_listener_ = nullptr;
    void* tool_path_user_ = nullptr;
};

class CPAHistorySetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CPAHistorySetting, CEditingPropTable)

public:
    // The designer's default size follows the primary screen at this moment.
    CPAHistorySetting();
    CEditingPropTable* Clone() const override { return new CPAHistorySetting; }
    void GetItemTable(CMemBuffer& tables) const override;

    CMemBuffer last_choose_device;
    int32_t ui_designer_width;   // 0: the designer window is maximised
    int32_t ui_designer_height;
    int32_t ui_designer_left_plane_width = 200;
    int32_t ui_designer_right_plane_width = 250;
    int32_t ui_designer_bottom_plane_height = 100;
    int32_t ui_designer_grid_left_col_width_scale = 50;  // percent
    int32_t ui_designer_last_layout_preview_size = 0;    // 0: the default size
    CMemBuffer ui_designer_last_layout_qualifier;
    bool layout_preview_device_auto_choose = true;
    CMemBuffer layout_preview_qualifier;
    bool layout_preview_preview_dynamic_attribute = true;
};

class CPAProjectTemplateSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CPAProjectTemplateSetting, CEditingPropTable)

public:
    CPAProjectTemplateSetting();
    CEditingPropTable* Clone() const override { return new CPAProjectTemplateSetting; }
    void GetItemTable(CMemBuffer& tables) const override;

    CMemBuffer app_caption;
    int32_t app_ver_number = 1;  // never negative
    CMemBuffer app_ver_name;
    CMemBuffer icon_file_name;
    CMemBuffer res_dir;
    CMemBuffer assets_dir;
    CMemBuffer extern_libs_dir;
    CMemBuffer jdk_ver_while_compile;
    CMemBuffer adk_ver_while_compile;
    int32_t target_sdk_version = 24;  // never below 23 (kLowestTargetApiLevel)
    CMemBuffer out_apk_file_pure_name;
};
