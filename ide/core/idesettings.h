// The IDE's own settings groups: "global" (colours, the input method, the
// compile option) and "history" (remembered state: look, find texts, last
// folders, the settings window's size). Both live in the application and are
// stored in the IDE configuration file with what differs from the defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/membuffer.h"
#include "foundation/settinggroup.h"
#include "ide/core/plugincontract.h"

// The settings grid's drop-down list editor for text items.
inline constexpr int32_t kSettingEditorDropDownList = 5;

class CQDGlobalSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CQDGlobalSetting, CEditingPropTable)

public:
    CQDGlobalSetting();
    CEditingPropTable* Clone() const override;
    void GetItemTable(CMemBuffer& tables) const override;

    // Colours, 0x00BBGGRR.
    uint32_t GetTextColor() const { return uint32_t(text_color_); }
    uint32_t GetBackColor() const { return uint32_t(back_color_); }
    uint32_t GetTipBackColor() const { return uint32_t(tip_back_); }
    uint32_t GetTipBorderColor() const { return uint32_t(tip_border_); }
    uint32_t GetTipTextColor() const { return uint32_t(tip_text_); }
    uint32_t GetTipHighLightColor() const { return uint32_t(tip_high_light_); }
    uint32_t GetTipLowLightColor() const { return uint32_t(tip_low_light_); }
    // The stored input method choice ("<display name> <version>"), "" for the first.
    const char16_t* GetInputMethodName() const { return input_method_.GetText(); }
    bool GetNameConfuse() const { return name_confuse_; }

    // The loaded input methods, in load order (the plug-in host's list; it
    // outlives the group). Also handed to clones for their choice lists.
    void SetInputMethods(const std::vector<IComInputMethod*>* input_methods) { input_methods_ = input_methods; }
    // Called after a change of the text or the background colour (true for
    // the background, whose brush is then made again).
    void SetColorsChangedHandler(std::function<void(bool background)> handler) { colors_changed_ = std::move(handler); }

    // The input method whose choice text equals the stored name; null when
    // none does (the first loaded one is used then).
    IComInputMethod* GetResolvedInputMethod() const { return resolved_; }
    void ResolveInputMethod();
    // One text per loaded input method: its display name, a blank and its
    // version text. Answers the count.
    int64_t FillInputMethodChoices(CMemBlockArray& list) const;
    // The choice text of one input method.
    static void GetInputMethodChoiceText(IComInputMethod* input_method, CMemBuffer& text);

    // Item callbacks (also used by tests).
    void SetInputMethodName(const char16_t* name);
    void SetColor(int index, int32_t value);

private:
    friend struct GlobalItems;
    int32_t text_color_ = 0x000000;
    int32_t back_color_ = 0xFFFFFF;
    int32_t tip_back_ = 0xE1FFFF;
    int32_t tip_border_ = 0xB4B4B4;
    int32_t tip_text_ = 0x000000;
    int32_t tip_high_light_ = 0x008000;
    int32_t tip_low_light_ = 0x606060;
    CMemBuffer input_method_;
    bool name_confuse_ = false;
    const std::vector<IComInputMethod*>* input_methods_ = nullptr;
    IComInputMethod* resolved_ = nullptr;
    std::function<void(bool)> colors_changed_;
};

// Remembered state; every item is read and written by the part of the IDE
// that the key names.
class CQDHistorySetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CQDHistorySetting, CEditingPropTable)

public:
    CQDHistorySetting();
    CEditingPropTable* Clone() const override;
    void GetItemTable(CMemBuffer& tables) const override;

    int32_t app_look = 215;  // command id of the visual style, 205-219
    CMemBuffer find_history_finding;
    CMemBuffer find_history_replacing;
    CMemBuffer find_history_dirs;
    bool find_case_match = true;
    bool find_word_match = true;
    bool find_output_result_wnd2 = false;
    CMemBuffer last_new_project_dir;
    CMemBuffer last_new_doc_file_dir;
    CMemBuffer last_doc_file_open_dir;
    CMemBuffer last_sln_prj_file_open_dir;
    CMemBuffer last_doc_file_save_as_dir;
    int32_t setting_window_width = 900;  // 0: maximised
    int32_t setting_window_height = 640;
    int32_t setting_window_prop_grid_left_col_width = 40;  // percent
};
