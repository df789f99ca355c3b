// The program editor plug-in's main object and its document manager. The
// plug-in declares the program document type "q", keeps the editor's
// settings groups, publishes the editor's commands (all run by the active
// program viewer) and the context menu of program viewers, to which other
// plug-ins add their functions through IComNEPluginPublic.
#pragma once

#include <cstdint>
#include <string>

#include "editor/core/nedocdata.h"
#include "editor/core/nesettings.h"
#include "editor/nepluginpublic.h"
#include "foundation/membuffer.h"
#include "ide/core/busywait.h"
#include "ide/core/hostinterfaces.h"
#include "ide/core/plugincontract.h"
#include "ide/ui/pickerservice.h"

inline constexpr const char16_t* kNEPluginId = u"zerin.plugin.ne.1";
inline constexpr const char16_t* kNEDocTypeId = u"zerin.doc.ne.1";
// Entries of the default context menu, the end entry included.
inline constexpr int kNEDefaultViewerCommands = 19;

class CNEComLibPlugin;

class CComNEDocManager : public CComObject, public IComQDocManager {
    DECLARE_CLASS_INFO(CComNEDocManager, CComObject)

public:
    explicit CComNEDocManager(CNEComLibPlugin* plugin) : plugin_(plugin) {}
    // No interface: every query answers null.
    void* QueryInterface(const HASHED_NAME& name) override { return nullptr; }

    CComObject* GetPluginObject() override;
    const DOC_TYPE* GetDocumentTypes() override;
    int32_t CreateDocument(const char16_t* extension, CComObject** document) override;

    CNEComLibPlugin* GetPlugin() const { return plugin_; }

private:
    CNEComLibPlugin* plugin_;
};

class CNEComLibPlugin : public CComObject,
                        public IComLibLoadAndUnLoad,
                        public IComVersion,
                        public IComLibInfo,
                        public IComFunctionProcessor,
                        public IComNEPluginPublic,
                        public INEElementReporter {
    DECLARE_CLASS_INFO(CNEComLibPlugin, CComObject)

public:
    CNEComLibPlugin();
    ~CNEComLibPlugin() override;
    CNEComLibPlugin(const CNEComLibPlugin&) = delete;
    CNEComLibPlugin& operator=(const CNEComLibPlugin&) = delete;

    void* QueryInterface(const HASHED_NAME& name) override;

    // IComLibLoadAndUnLoad: LoadLib installs the host's user-interface
    // services and keeps its pickers and document navigator.
    bool LoadLib(IInterfaceQuerier* host) override;
    void UnloadLib() override { ResetViewerCommands(); }
    void BeforeFreeLib() override {}

    // IComVersion: host version up to 2, language 2052, kind 1.
    bool CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) override;

    // IComLibInfo
    const SETTING_GROUP_ENTRY* GetSettingGroups() override { return setting_groups_; }
    void OnBeforeSaveSettings() override {}
    bool Initialize(const char16_t* folder, IComPluginOwner* owner) override;
    void OnAllPluginsLoaded() override { all_loaded_ = true; }
    int32_t CreatePluginPanes(void* frame_window, PLUGIN_PANE_ENTRY* entries) override { return 0; }
    void OnIdle() override {}
    const LIB_INFO* GetLibInfo() override;
    void Reserved() override {}

    // IComFunctionProcessor: every command runs in the active viewer.
    CComObject* GetPluginObject() override { return this; }
    const FUNCTION_SET* GetFunctionSet() override;
    bool ProcessFunction(int64_t id, FUNCTION_STATE* state) override;

    // IComNEPluginPublic
    void AddViewerCommands(const NE_VIEWER_COMMAND* commands, IComFunctionProcessor* default_owner) override;
    void ResetViewerCommands() override;
    INEDocViewer* GetActiveDocViewer() override;

    // Writes a message naming an element to the host's output: the outermost
    // statement of an argument, then the nearest element (itself or an
    // ancestor) with a serial number gives the position.
    void ReportElement(int32_t kind, const char16_t* text, const CPrgElement* element) override;
    // The same on the find results page, as a plain line.
    void ReportFindResult(const char16_t* text, const CPrgElement* element) override;

    IComPluginOwner* GetOwner() const { return owner_; }
    bool AreAllPluginsLoaded() const { return all_loaded_; }
    uint32_t GetTipWindowMessage() const { return tip_message_; }
    // The host's pickers (colour, file, font dialogs); null when it has none.
    IComPickerService* GetPickerService() const { return pickers_; }
    // The host's document navigator (opens a project document at a viewer
    // position); null when the host has none.
    IComDocumentNavigator* GetDocumentNavigator() const { return navigator_; }
    // The host's status bar; null when the host has none.
    IStateBar* GetStateBar() const { return state_bar_; }
    // The host's guard of every change of a document: false (and the
    // status bar says why) while the host waits for work; true for a host
    // without one.
    bool MayChangeNow() const { return !busy_wait_ || busy_wait_->MayChangeNow(); }
    // A refused key's reason in the status bar, with a beep; like a
    // temporary status message it stays only until EndRefusal.
    void ShowRefusal(const void* viewer, const char16_t* reason);
    // The viewer's refusal leaves the status bar (the next accepted key, the
    // caret on another row, another document): the text shown before it
    // comes back, unless something else was shown since. Null: any viewer's.
    void EndRefusal(const void* viewer);
    // Whether a refusal of that viewer (null: of any) is showing.
    bool IsRefusalShown(const void* viewer) const {
        return refusal_viewer_ && (!viewer || viewer == refusal_viewer_);
    }
    CComNEDocManager& GetDocManager() { return manager_; }
    CNEGlobalSetting& GetGlobalSetting() { return global_; }
    CNEHistorySetting& GetHistorySetting() { return history_; }
    CNEDocSetting& GetDocSetting() { return doc_setting_; }
    // The context menu of program viewers, ended by an entry with command 0.
    const NE_VIEWER_COMMAND* GetViewerCommands() const {
        return reinterpret_cast<const NE_VIEWER_COMMAND*>(viewer_commands_.GetData());
    }
    int64_t GetViewerCommandCount() const {
        return viewer_commands_.GetLength() / int64_t(sizeof(NE_VIEWER_COMMAND));
    }

private:
    void ReportElementOnPage(int32_t page, int32_t kind, const char16_t* text, const CPrgElement* element);

    CNEGlobalSetting global_;
    CNEDocSetting doc_setting_;
    CNEHistorySetting history_;
    SETTING_GROUP_ENTRY setting_groups_[4];

    IComPluginOwner* owner_ = nullptr;
    uint32_t tip_message_ = 0;
    IComPickerService* pickers_ = nullptr;
    IComDocumentNavigator* navigator_ = nullptr;
    IStateBar* state_bar_ = nullptr;
    IComBusyWait* busy_wait_ = nullptr;
    // The viewer whose refusal shows, its text and the text shown before.
    const void* refusal_viewer_ = nullptr;
    std::u16string refusal_text_;
    std::u16string before_refusal_;
    bool all_loaded_ = false;
    CComNEDocManager manager_{this};
    CMemBuffer viewer_commands_;  // NE_VIEWER_COMMAND entries
};

// The editor's command table (22 commands and the end entry).
const FUNCTION_ENTRY* gGetNEFunctions();
