/*
 * Supplies the item tables for the two settings groups declared in idesettings.h. Each table row
 * binds a key, caption, description, value kind and editor to getter and setter callbacks that
 * reach the group's members through the CEditingPropTable pointer. Most history rows use the
 * shared templates. The global group's colour and input-method rows go through its own methods, so
 * a colour change can reach the colours-changed handler and a name change can re-resolve the input
 * method against the list the host set with SetInputMethods.
 */
#include "ide/core/idesettings.h"

#include "platform/wtext.h"

namespace {

// The cast is only valid because each table is handed out by its own group's GetItemTable, so the
// pointer the callbacks receive is of that group's type.
template <class G>
G* As(CEditingPropTable* g) {
    return static_cast<G*>(g);
}

// M is a pointer to a CMemBuffer member, so one instantiation serves one field, as in SetText<H,
// &H::last_new_project_dir>.
template <class G, CMemBuffer G::*M>
void SetText(CEditingPropTable* g, const PROPERTY_VALUE& v) {
    char16_t buf[kPropertyTextUnits];
    // The value is turned into text in a stack buffer of kPropertyTextUnits units.
    const char16_t* text = gPropertyValueToText(v, buf);
    // An empty text frees the buffer instead of storing an empty string.
    if (text[0]) (As<G>(g)->*M).SetText(text);
    else (As<G>(g)->*M).Free();
}

// Forwards to gMakeSettingItem. The defaulted choices argument means only rows that pass a
// provider, here the input method row, get a choice list.
SETTING_ITEM Item(const char16_t* key, const char16_t* caption, const char16_t* description, int32_t kind,
                  int32_t editor, SettingGetter getter, SettingSetter setter, const char16_t* category,
                  SettingChoiceListProvider choices = nullptr) {
    return gMakeSettingItem(key, caption, description, kind, editor, getter, setter, category, choices);
}

// A value-initialised item, placed last in each table below to mark its end.
SETTING_ITEM EndItem() { return SETTING_ITEM{}; }

// Category names used by the global rows and by app_look; the other history rows pass an empty
// category.
const char16_t kDisplay[] = u"显示";
const char16_t kGeneral[] = u"通常";
const char16_t kCompile[] = u"编译";

}  // namespace

// --- global ---

struct GlobalItems {
    using G = CQDGlobalSetting;
    // Maps a colour index to its member in the order of the table rows: 0 is the text colour, 1
    // the background, and 2 to 6 the tip colours. The array has seven entries and the index is not
    // checked, so callers must pass 0 to 6.
    static int32_t G::*Color(int index) {
        static int32_t G::*const members[] = {&G::text_color_,     &G::back_color_,     &G::tip_back_,
                                              &G::tip_border_,     &G::tip_text_,       &G::tip_high_light_,
                                              &G::tip_low_light_};
        return members[index];
    }
    template <int I>
    static void GetColor(CEditingPropTable* g, PROPERTY_VALUE& v) {
        // Reads the member directly. Writing goes through CQDGlobalSetting::SetColor so that a
        // change of colour 0 or 1 reaches the handler.
        v.SetInt(As<G>(g)->*Color(I));
    }
    template <int I>
    static void SetColor(CEditingPropTable* g, const PROPERTY_VALUE& v) {
        As<G>(g)->SetColor(I, gPropertyValueToInt(v));
    }
    static void GetInputMethod(CEditingPropTable* g, PROPERTY_VALUE& v) {
        gPropertyValueSetTextCopy(v, As<G>(g)->input_method_.GetText());
    }
    static void SetInputMethod(CEditingPropTable* g, const PROPERTY_VALUE& v) {
        char16_t buf[kPropertyTextUnits];
        // The setter goes through SetInputMethodName so an actual change re-resolves the input
        // method.
        As<G>(g)->SetInputMethodName(gPropertyValueToText(v, buf));
    }
    static int64_t InputMethodChoices(CEditingPropTable* g, CMemBlockArray& list) {
        return As<G>(g)->FillInputMethodChoices(list);
    }
    static const SETTING_ITEM* Table() {
        // A function-local static, built once on first use, so the pointer handed to GetItemTable
        // stays valid for the program's life.
        static const SETTING_ITEM table[] = {
            Item(u"color.text", u"文本颜色", u"开发环境所使用的文本颜色", SETTING_KIND_INT, SETTING_EDITOR_COLOUR,
                 GetColor<0>, SetColor<0>, kDisplay),
            Item(u"color.back", u"背景颜色", u"开发环境所使用的背景颜色", SETTING_KIND_INT, SETTING_EDITOR_COLOUR,
                 GetColor<1>, SetColor<1>, kDisplay),
            Item(u"color.tip_back", u"提示窗口背景颜色", u"开发环境所提供提示窗口使用的背景颜色", SETTING_KIND_INT,
                 SETTING_EDITOR_COLOUR, GetColor<2>, SetColor<2>, kDisplay),
            Item(u"color.tip_border", u"提示窗口边框颜色", u"开发环境所提供提示窗口使用的边框颜色", SETTING_KIND_INT,
                 SETTING_EDITOR_COLOUR, GetColor<3>, SetColor<3>, kDisplay),
            Item(u"color.tip_text", u"提示窗口文本颜色", u"开发环境所提供提示窗口使用的文本颜色", SETTING_KIND_INT,
                 SETTING_EDITOR_COLOUR, GetColor<4>, SetColor<4>, kDisplay),
            Item(u"color.tip_high_light", u"提示窗口高亮颜色", u"开发环境所提供提示窗口使用的高亮颜色",
                 SETTING_KIND_INT, SETTING_EDITOR_COLOUR, GetColor<5>, SetColor<5>, kDisplay),
            Item(u"color.tip_low_light", u"提示窗口低亮颜色", u"开发环境所提供提示窗口使用的低亮颜色",
                 SETTING_KIND_INT, SETTING_EDITOR_COLOUR, GetColor<6>, SetColor<6>, kDisplay),
            Item(u"normal.input_method", u"当前程序输入法",
                 u"系统开发环境所使用的当前程序输入法名称,为空表示使用系统所载入的第一个输入法.", SETTING_KIND_TEXT,
                 kSettingEditorDropDownList, GetInputMethod, SetInputMethod, kGeneral, InputMethodChoices),
            Item(u"compile.name_confuse", u"名称混淆", u"指定编译项目时是否进行名称混淆", SETTING_KIND_BOOL,
                 SETTING_EDITOR_PLAIN, gGetSettingBool<G, &G::name_confuse_>, gSetSettingBool<G, &G::name_confuse_>, kCompile),
            EndItem(),
        };
        return table;
    }
};

// Registers the group under the key "global" with its caption.
CQDGlobalSetting::CQDGlobalSetting() : CEditingPropTable(u"global", u"全局") {}

CEditingPropTable* CQDGlobalSetting::Clone() const {
    // The clone receives the host's input method list so its drop-down list can be filled by
    // FillInputMethodChoices.
    auto* clone = new CQDGlobalSetting;
    clone->input_methods_ = input_methods_;
    return clone;
}

void CQDGlobalSetting::GetItemTable(CMemBuffer& tables) const {
    // This group's own table is appended before the base class adds its tables.
    tables.AppendPointer(GlobalItems::Table());
    CEditingPropTable::GetItemTable(tables);
}

void CQDGlobalSetting::SetColor(int index, int32_t value) {
    int32_t& member = this->*GlobalItems::Color(index);
    // An unchanged value returns at once, so the handler fires only on a real change.
    if (member == value) return;
    member = value;
    // Only the text colour (0) and the background (1) notify, and only the background passes true.
    // For example, SetColor(1, 0) on the default white background stores 0 and calls the handler
    // with true. Tip colours 2 to 6 never notify.
    if (index <= 1 && colors_changed_) colors_changed_(index == 1);
}

void CQDGlobalSetting::SetInputMethodName(const char16_t* name) {
    // An unchanged name returns without resolving again. After SetInputMethods changes the list
    // alone, ResolveInputMethod must be called explicitly.
    if (gTextCmp(name, input_method_.GetText()) == 0) return;
    // A null or empty name frees the buffer, which stands for the first loaded input method.
    if (name && name[0]) input_method_.SetText(name);
    else input_method_.Free();
    ResolveInputMethod();
}

void CQDGlobalSetting::GetInputMethodChoiceText(IComInputMethod* input_method, CMemBuffer& text) {
    // The text is cleared first, so an input method with no plug-in object, no IComLibInfo or no
    // LIB_INFO yields an empty text.
    text.Free();
    CComObject* plugin = input_method ? input_method->GetPluginObject() : nullptr;
    IComLibInfo* info = gQueryInterface<IComLibInfo>(plugin);
    const LIB_INFO* lib = info ? info->GetLibInfo() : nullptr;
    if (!lib) return;
    // Display name, one blank, then the version. A display name "ABC" and version "1.2" give "ABC
    // 1.2".
    text.SetText(lib->display_name);
    text.AppendChar(u' ');
    text.AppendText(lib->version);
}

void CQDGlobalSetting::ResolveInputMethod() {
    resolved_ = nullptr;
    // A stored name shorter than two units, including the empty one meaning "the first", leaves
    // resolved_ null. So does a missing list.
    if (input_method_.GetTextLength() < 2 || !input_methods_) return;
    CMemBuffer choice;
    for (IComInputMethod* im : *input_methods_) {
        GetInputMethodChoiceText(im, choice);
        // The first input method in list order whose choice text equals the stored name wins, even
        // if a later one has the same text.
        if (gTextCmp(choice.GetText(), input_method_.GetText()) == 0) {
            resolved_ = im;
            return;
        }
    }
}

int64_t CQDGlobalSetting::FillInputMethodChoices(CMemBlockArray& list) const {
    // The list is emptied even when there is no input method list, which then answers 0.
    list.FreeTextArray();
    if (!input_methods_) return 0;
    CMemBuffer choice;
    for (IComInputMethod* im : *input_methods_) {
        GetInputMethodChoiceText(im, choice);
        // Every input method adds one entry, even one with an empty choice text, so entry
        // positions match the list order.
        list.AppendTextCopy(choice.GetText());
    }
    return list.GetCount();
}

// --- history ---

namespace {

using H = CQDHistorySetting;

const SETTING_ITEM* HistoryTable() {
    // Static like the global table. Text rows use the local SetText so that empty input frees the
    // field, and the other rows use the shared int and bool templates.
    static const SETTING_ITEM table[] = {
        Item(u"app_look", u"程序外观", u"", SETTING_KIND_INT, SETTING_EDITOR_PLAIN, gGetSettingInt<H, &H::app_look>,
             gSetSettingInt<H, &H::app_look>, kGeneral),
        Item(u"find.history.finding", u"历史查找文本列表", u"", SETTING_KIND_TEXT, SETTING_EDITOR_PLAIN,
             gGetSettingText<H, &H::find_history_finding>, SetText<H, &H::find_history_finding>, u""),
        Item(u"find.history.replacing", u"历史替换文本列表", u"", SETTING_KIND_TEXT, SETTING_EDITOR_PLAIN,
             gGetSettingText<H, &H::find_history_replacing>, SetText<H, &H::find_history_replacing>, u""),
        Item(u"find.history.dirs", u"历史目录列表", u"", SETTING_KIND_TEXT, SETTING_EDITOR_PLAIN,
             gGetSettingText<H, &H::find_history_dirs>, SetText<H, &H::find_history_dirs>, u""),
        Item(u"find.case_match", u"大小写匹配", u"", SETTING_KIND_BOOL, SETTING_EDITOR_PLAIN,
             gGetSettingBool<H, &H::find_case_match>, gSetSettingBool<H, &H::find_case_match>, u""),
        Item(u"find.word_match", u"全字匹配", u"", SETTING_KIND_BOOL, SETTING_EDITOR_PLAIN,
             gGetSettingBool<H, &H::find_word_match>, gSetSettingBool<H, &H::find_word_match>, u""),
        Item(u"find.output_result_wnd2", u"输出到结果窗口2", u"", SETTING_KIND_BOOL, SETTING_EDITOR_PLAIN,
             gGetSettingBool<H, &H::find_output_result_wnd2>, gSetSettingBool<H, &H::find_output_result_wnd2>, u""),
        Item(u"last_new_project_dir", u"新建项目所处位置", u"", SETTING_KIND_TEXT, SETTING_EDITOR_PLAIN,
             gGetSettingText<H, &H::last_new_project_dir>, SetText<H, &H::last_new_project_dir>, u""),
        Item(u"last_new_doc_file_dir", u"新建文档所处位置", u"", SETTING_KIND_TEXT, SETTING_EDITOR_PLAIN,
             gGetSettingText<H, &H::last_new_doc_file_dir>, SetText<H, &H::last_new_doc_file_dir>, u""),
        Item(u"last_doc_file_open_dir", u"最近打开文档所处位置", u"", SETTING_KIND_TEXT, SETTING_EDITOR_PLAIN,
             gGetSettingText<H, &H::last_doc_file_open_dir>, SetText<H, &H::last_doc_file_open_dir>, u""),
        Item(u"last_sln_prj_file_open_dir", u"最近打开项目或解决方案所处位置", u"", SETTING_KIND_TEXT,
             SETTING_EDITOR_PLAIN, gGetSettingText<H, &H::last_sln_prj_file_open_dir>,
             SetText<H, &H::last_sln_prj_file_open_dir>, u""),
        Item(u"last_doc_file_save_as_dir", u"最近保存到文档所处位置", u"", SETTING_KIND_TEXT, SETTING_EDITOR_PLAIN,
             gGetSettingText<H, &H::last_doc_file_save_as_dir>, SetText<H, &H::last_doc_file_save_as_dir>, u""),
        Item(u"setting_window.width", u"属性设置窗口宽度", u"属性设置窗口的宽度,单位像素. 为0表示该窗口处于最大化状态.",
             SETTING_KIND_INT, SETTING_EDITOR_PLAIN, gGetSettingInt<H, &H::setting_window_width>,
             gSetSettingInt<H, &H::setting_window_width>, u""),
        Item(u"setting_window.height", u"属性设置窗口高度", u"属性设置窗口的高度,单位像素. 当宽度为0时本属性被忽略.",
             SETTING_KIND_INT, SETTING_EDITOR_PLAIN, gGetSettingInt<H, &H::setting_window_height>,
             gSetSettingInt<H, &H::setting_window_height>, u""),
        Item(u"setting_window.prop_grid_left_col_width", u"属性表格左列宽度百分比",
             u"属性设置窗口中属性设置表格的左列占整个表格宽度的百分比", SETTING_KIND_INT, SETTING_EDITOR_PLAIN,
             gGetSettingInt<H, &H::setting_window_prop_grid_left_col_width>,
             gSetSettingInt<H, &H::setting_window_prop_grid_left_col_width>, u""),
        EndItem(),
    };
    return table;
}

}  // namespace

// Registers the group under the key "history" with its caption.
CQDHistorySetting::CQDHistorySetting() : CEditingPropTable(u"history", u"历史") {}

CEditingPropTable* CQDHistorySetting::Clone() const { return new CQDHistorySetting; }

void CQDHistorySetting::GetItemTable(CMemBuffer& tables) const {
    // As in the global group, this table comes before the base class tables.
    tables.AppendPointer(HistoryTable());
    CEditingPropTable::GetItemTable(tables);
}
