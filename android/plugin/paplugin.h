// The Android plug-in's main object: the one object the module hands to the
// host. It announces the plug-in, contributes the Android project type with
// its compiler and debugger, offers four functions, keeps the plug-in's
// settings groups, finds the JDK and the Android SDK, and binds the editor
// and pinyin plug-ins when all plug-ins are loaded (both are optional).
#pragma once

#include <cstdint>

#include "android/device/padebuger.h"
#include "android/plugin/pasettings.h"
#include "android/apk/toolchain.h"
#include "android/compiler/docrelease.h"
#include "android/designer/designerentry.h"
#include "android/designer/helperregistry.h"
#include "android/designer/widgethelpers.h"
#include "editor/nepluginpublic.h"
#include "foundation/membuffer.h"
#include "ide/core/hostinterfaces.h"
#include "ide/core/plugincontract.h"
#include "pinyin/pyhelper.h"

// Function ids of the plug-in.
enum : int64_t {
    PA_FUNCTION_QUALIFIER_BUILDER = 1,
    PA_FUNCTION_LAYOUT_DESIGNER = 2,
    PA_FUNCTION_LAYOUT_PREVIEW = 3,
    PA_FUNCTION_DEVICE_MONITOR = 4,
};

inline constexpr const char16_t* kAndroidPluginId = u"zerin.plugin.mobile.android.1";
inline constexpr const char16_t* kEditorPluginId = u"zerin.plugin.ne.1";
inline constexpr const char16_t* kPinyinPluginId = u"zerin.plugin.im.cn.pinyin.1";
inline constexpr const char16_t* kAndroidProjectTypeId = u"zerin.qproject.mobile.android.1";

class CPACompiler;

class CPAComLibPlugin : public CComObject,
                        public IComLibLoadAndUnLoad,
                        public IComVersion,
                        public IComLibInfo,
                        public IComProjectManager,
                        public IComProjectCompiler,
                        public IComFunctionProcessor,
                        public IComWinControlHelperGroup {
    DECLARE_CLASS_INFO(CPAComLibPlugin, CComObject)

public:
    CPAComLibPlugin();
    ~CPAComLibPlugin() override;
    CPAComLibPlugin(const CPAComLibPlugin&) = delete;
    CPAComLibPlugin& operator=(const CPAComLibPlugin&) = delete;

    void* QueryInterface(const HASHED_NAME& name) override;

    // IComLibLoadAndUnLoad: LoadLib installs the host's user-interface
    // services into this module.
    bool LoadLib(IInterfaceQuerier* host) override;
    void UnloadLib() override;
    void BeforeFreeLib() override {}

    // IComVersion: host version up to 2, language 2052, kind 1.
    bool CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) override;

    // IComLibInfo
    const SETTING_GROUP_ENTRY* GetSettingGroups() override { return setting_groups_; }
    void OnBeforeSaveSettings() override {}
    bool Initialize(const char16_t* folder, IComPluginOwner* owner) override;
    void OnAllPluginsLoaded() override;
    int32_t CreatePluginPanes(void* frame_window, PLUGIN_PANE_ENTRY* entries) override { return 0; }
    void OnIdle() override;
    const LIB_INFO* GetLibInfo() override;
    void Reserved() override {}

    // IComProjectManager and IComFunctionProcessor
    CComObject* GetPluginObject() override { return this; }
    const PROJECT_TYPE* GetProjectTypes() override { return project_types_; }

    // IComProjectCompiler
    bool CompileProject(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) override;
    // Called with each build's compiler just before it runs (tests make
    // their builds check-only there).
    using CompilerHook = void (*)(CPACompiler& compiler, void* user);
    void SetCompilerHook(CompilerHook hook, void* user) {
        compiler_hook_ = hook;
        compiler_hook_user_ = user;
    }

    // IComFunctionProcessor
    const FUNCTION_SET* GetFunctionSet() override;
    bool ProcessFunction(int64_t id, FUNCTION_STATE* state) override;

    // IComWinControlHelperGroup: the five widget helpers of this plug-in
    // (View, ViewGroup, TextView, LinearLayout, FrameLayout).
    int64_t GetHelperCount() override { return helpers_.GetHelperCount(); }
    IComWinControlHelper* GetHelper(int64_t index) override { return helpers_.GetHelper(index); }

    // The control-helper registry, filled when all plug-ins are loaded.
    void RegisterControlHelper(IComWinControlHelper* helper) { registry_.RegisterControlHelper(helper); }
    void RegisterControlHelperGroup(IComWinControlHelperGroup* group) { registry_.RegisterControlHelperGroup(group); }
    const CControlHelperRegistry& GetControlHelperRegistry() const { return registry_; }
    // The helpers control definitions are read against, by the designer and
    // the build alike: the registry's (every plug-in's), or the plug-in's
    // own before the registry is filled.
    IComWinControlHelper* const* GetControlHelpers(int64_t& count) {
        if (registry_.GetCount() > 0) {
            count = registry_.GetCount();
            return registry_.GetHelpers();
        }
        count = helpers_.GetHelperCount();
        return helpers_.GetHelpers();
    }
    CWidgetHelperSet& GetWidgetHelpers() { return helpers_; }

    // The ASCII form of a name for generated code: characters below 128
    // stay, others become their pinyin (capitalised; the first piece only in
    // names longer than 19 characters) or are dropped, except characters up
    // to 255 that have no reading. Without the pinyin plug-in the name stays
    // as it is; an empty result is "UnknownName".
    const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) const;

    // Finds the JDK and SDK roots and the SDK tools (nothing before all
    // plug-ins are loaded).
    void FindToolPaths();

    IComPluginOwner* GetOwner() const { return owner_; }
    // The host's interfaces (null before LoadLib).
    IInterfaceQuerier* GetHost() const { return host_; }
    const char16_t* GetPluginFolder() const { return folder_.GetText(); }
    const char16_t* GetJdkRoot() const { return jdk_root_.GetText(); }
    const char16_t* GetAndroidSdkRoot() const { return sdk_root_.GetText(); }
    const char16_t* GetAdbPath() const { return adb_path_.GetText(); }
    const char16_t* GetDeviceMonitorPath() const { return monitor_path_.GetText(); }
    IComNEPluginPublic* GetEditorPublic() const { return editor_; }
    IComPYHelper* GetPinyinHelper() const { return pinyin_; }
    CPAGlobalSetting& GetGlobalSetting() { return global_; }
    CPAHistorySetting& GetHistorySetting() { return history_; }
    CPAProjectTemplateSetting& GetProjectSetting() { return project_; }
    CPADebuger& GetDebuger() { return debuger_; }
    // The toolchain of the APK builds and the inputs it was last checked
    // with; both outlive builds, so that an unchanged toolchain is not
    // checked again.
    TOOLCHAIN& GetToolchain() { return toolchain_; }
    CToolchainInputCopy& GetToolchainInputs() { return toolchain_inputs_; }

    // Writes an error line to the host's output pane (nothing without a host).
    void ReportError(const char16_t* text) const;

    // The designer functions on the window class under the caret of the
    // active program viewer (mode 0 design, 1 run a preview). With a state
    // record only the availability and the menu caption; without one the
    // designer runs. False when the function is not available there.
    bool EditWindowLayout(FUNCTION_STATE* state, int32_t mode);

    // The layout preview run in progress: its class name is set only while
    // the preview function has the host build and run the project; the
    // build starts that class and the debugger reads no log for it.
    const LAYOUT_PREVIEW_REQUEST& GetLayoutPreviewRequest() const { return preview_request_; }
    bool IsLayoutPreviewPending() const { return !preview_request_.class_name.empty(); }
    void SetLayoutPreviewRequest(const LAYOUT_PREVIEW_REQUEST& request) { preview_request_ = request; }

    // Frees the documents of finished builds beside the IDE.
    CDocumentReleaser& GetDocumentReleaser() { return releaser_; }

private:
    static void OnToolPathChanged(void* self);
    // Registers the helpers of this plug-in and of every other loaded one.
    void CollectControlHelpers();
    void RunDeviceMonitor();
    // The host's guard of changes: the designer, which writes into the
    // document, does not open while the host waits for work (the status bar
    // says why).
    bool MayChangeNow() const;
    // Function 3 after its checks: the chooser, then the host's build and
    // run with the preview request filled; the request's class name is
    // empty again afterwards, whatever happened.
    void RunLayoutPreview(IComIDEMisc* misc, QWidget* parent, CPrgElement* window_class);

    // The settings groups come first: they are made before everything else
    // and go last.
    CPAGlobalSetting global_;
    CPAHistorySetting history_;
    CPAProjectTemplateSetting project_;
    SETTING_GROUP_ENTRY setting_groups_[3];
    PROJECT_TYPE project_types_[2];

    IComPluginOwner* owner_ = nullptr;
    IInterfaceQuerier* host_ = nullptr;  // the host's interfaces (LoadLib)
    bool started_ = false;
    CMemBuffer folder_;
    CMemBuffer jdk_root_;
    CMemBuffer sdk_root_;
    CMemBuffer adb_path_;
    CMemBuffer monitor_path_;
    IComNEPluginPublic* editor_ = nullptr;
    IComPYHelper* pinyin_ = nullptr;
    TOOLCHAIN toolchain_;
    CToolchainInputCopy toolchain_inputs_;
    LAYOUT_PREVIEW_REQUEST preview_request_;
    CPADebuger debuger_{this};
    CWidgetHelperSet helpers_;
    CControlHelperRegistry registry_;
    CompilerHook compiler_hook_ = nullptr;
    void* compiler_hook_user_ = nullptr;
    // Last, so that it waits for its work before anything else goes.
    CDocumentReleaser releaser_;
};
