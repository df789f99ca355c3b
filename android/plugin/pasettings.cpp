/*
 * Defines the plug-in's three settings groups (global, history and project) as property tables.
 * Each group's rows are built once into a static array and bind a setting key to a getter and a
 * setter callback. Most rows use generic member-pointer templates. The rest clamp numbers, send
 * SDK paths through setters that notify a listener, keep key passwords outside the group behind a
 * mask, or convert the preview-size list to and from text. The project's Java level choices are
 * read from the release file of the JDK root last recorded by gSetJavaLevelJdkRoot, which the
 * plug-in calls each time it finds its tool roots.
 */
#include "android/plugin/pasettings.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "android/apk/apkbuilder.h"
#include "android/apk/keypasswords.h"
#include "android/apk/paapksteps.h"
#include "android/output/paoutputgen.h"
#include "foundation/propvalue.h"
#include "platform/fileio.h"
#include "platform/uiservices.h"
#include "platform/wtext.h"

namespace {

// --- value callbacks, one instantiation per member ---

const char16_t* ValueText(const PROPERTY_VALUE& value, char16_t (&buf)[kPropertyTextUnits]) {
    // Only value types from PROPERTY_TYPE_INT through PROPERTY_TYPE_TEXT become text; any other
    // type reads as the empty string. The text may live in buf, so it is usable only while buf
    // exists.
    if (value.type < PROPERTY_TYPE_INT || value.type > PROPERTY_TYPE_TEXT) return u"";
    return gPropertyValueToText(value, buf);
}

void StoreText(CMemBuffer& member, const PROPERTY_VALUE& value) {
    char16_t buf[kPropertyTextUnits];
    const char16_t* text = ValueText(value, buf);
    // The member is rewritten only when the text differs, so storing an unchanged value leaves the
    // buffer as it is.
    if (gTextCmp(text, member.GetText()) != 0) member.SetText(text);
}

// Because the member pointer is a template argument, each row gets its own plain function with the
// setter signature the table needs.
template <typename Group, CMemBuffer Group::*Member>
void SetText(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    StoreText(static_cast<Group*>(group)->*Member, value);
}

// Rows with a behaviour of their own.
void GetJavaSdkPath(CEditingPropTable* group, PROPERTY_VALUE& value) {
    // Goes through the accessor because the path is private; its setter notifies the tool-path
    // listener.
    gPropertyValueSetTextCopy(value, static_cast<CPAGlobalSetting*>(group)->GetJavaSdkPath());
}
void SetJavaSdkPath(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    char16_t buf[kPropertyTextUnits];
    // Goes through SetPath, so a changed path fires the listener and an unchanged one does
    // nothing.
    static_cast<CPAGlobalSetting*>(group)->SetJavaSdkPath(ValueText(value, buf));
}
void GetAndroidSdkPath(CEditingPropTable* group, PROPERTY_VALUE& value) {
    gPropertyValueSetTextCopy(value, static_cast<CPAGlobalSetting*>(group)->GetAndroidSdkPath());
}
void SetAndroidSdkPath(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    char16_t buf[kPropertyTextUnits];
    // Works like the Java path: only a real change makes the plug-in search its tool roots again.
    static_cast<CPAGlobalSetting*>(group)->SetAndroidSdkPath(ValueText(value, buf));
}
void GetPreviewSizes(CEditingPropTable* group, PROPERTY_VALUE& value) {
    // The preview-size list is shown as a single text; the local buffer holds the converted text
    // until it is copied into value.
    CMemBuffer text;
    gPropertyValueSetTextCopy(
        value, gPreviewSizesToText(static_cast<CPAGlobalSetting*>(group)->user_layout_preview_sizes, text));
}
void SetPreviewSizes(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    char16_t buf[kPropertyTextUnits];
    // Replaces the list with whatever gPreviewSizesFromText parses from the edited text.
    gPreviewSizesFromText(ValueText(value, buf), static_cast<CPAGlobalSetting*>(group)->user_layout_preview_sizes);
}
void SetAppVerNumber(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    int32_t& member = static_cast<CPAProjectTemplateSetting*>(group)->app_ver_number;
    // A negative number becomes 0 (entering -5 stores 0), and the member is written only when the
    // value changes.
    int32_t n = std::max(gPropertyValueToInt(value), 0);
    if (member != n) member = n;
}

void SetTargetSdkVersion(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    int32_t& member = static_cast<CPAProjectTemplateSetting*>(group)->target_sdk_version;
    // A value below kLowestTargetApiLevel is raised to it, so the stored level never falls below
    // that floor.
    member = std::max(gPropertyValueToInt(value), kLowestTargetApiLevel);
}

template <int Which>
void GetKeyPassword(CEditingPropTable*, PROPERTY_VALUE& value) {
    // The getter never returns the stored password: the grid always shows kMaskedPassword. The
    // group argument goes unused because the passwords are not members of the group.
    gPropertyValueSetTextCopy(value, kMaskedPassword);
}
template <int Which>
void SetKeyPassword(CEditingPropTable*, const PROPERTY_VALUE& value) {
    char16_t buf[kPropertyTextUnits];
    // Which selects the debug or the release key; the text goes to gSetKeyPassword and not into
    // any setting member.
    gSetKeyPassword(Which, ValueText(value, buf));
}

SETTING_ITEM Row(const char16_t* key, const char16_t* caption, int32_t kind, int32_t editor, SettingGetter getter,
                 SettingSetter setter, const char16_t* category, const char16_t* description,
                 const char16_t* list_text = nullptr) {
    // Passes the description before the kind, in the order gMakeSettingItem takes them, along with
    // list_text, which is null unless the row has a fixed choice list.
    return gMakeSettingItem(key, caption, description, kind, editor, getter, setter, category, nullptr, list_text);
}

std::u16string& JavaLevelJdkRoot() {
    // A function-local static, so it exists before any row callback first uses it; it stays empty
    // until gSetJavaLevelJdkRoot is called.
    static std::u16string root;
    return root;
}

int64_t JavaLevelChoices(CEditingPropTable*, CMemBlockArray& list) {
    // Recomputed on each call, so the JDK's release file is read every time the choice list is
    // requested and a new JDK root shows at once.
    return gFillJavaLevelChoices(gReadJdkFeatureVersion(JavaLevelJdkRoot().c_str()), list);
}

SETTING_ITEM WithChoiceList(SETTING_ITEM item, SettingChoiceListProvider choices) {
    // Takes the row by value and returns a copy with the choice-list provider set, for rows that
    // Row alone cannot express.
    item.choice_list = choices;
    return item;
}

constexpr int32_t kText = SETTING_KIND_TEXT;
constexpr int32_t kBool = SETTING_KIND_BOOL;
constexpr int32_t kInt = SETTING_KIND_INT;
constexpr int32_t kPlain = PA_SETTING_EDIT_PLAIN;

using G = CPAGlobalSetting;
using H = CPAHistorySetting;
using P = CPAProjectTemplateSetting;

// Built once on the first call, with the all-default SETTING_ITEM ending the table. A category
// text is given on the first row of each run and left empty on the rows after it.
const SETTING_ITEM* GlobalItems() {
    static const SETTING_ITEM items[] = {
        Row(u"java_sdk_path", u"Java SDK安装根目录", kText, PA_SETTING_EDIT_FOLDER, GetJavaSdkPath, SetJavaSdkPath,
            u"编译", u"本属性提供Java SDK所安装到的根目录位置,JDK版本号不能低于1.6,为空文本表示自行搜寻."),
        Row(u"android_sdk_path", u"安卓SDK安装根目录", kText, PA_SETTING_EDIT_FOLDER, GetAndroidSdkPath,
            SetAndroidSdkPath, u"", u"本属性提供安卓SDK所安装到的根目录位置,为空文本表示自行搜寻."),
        Row(u"out_compiling_detail_msg", u"编译时输出详细信息", kBool, kPlain,
            gGetSettingBool<G, &G::out_compiling_detail_msg>, gSetSettingBool<G, &G::out_compiling_detail_msg>, u"",
            u"本属性指定在编译程序时是否输出详细信息"),
        Row(u"translate_java_error", u"翻译JAVA编译错误信息", kBool, kPlain, gGetSettingBool<G, &G::translate_java_error>,
            gSetSettingBool<G, &G::translate_java_error>, u"", u"本属性指定在编译和运行程序时是否翻译来自JAVA的错误信息"),
        Row(u"install_apk_wait_seconds", u"安装等待时间", kInt, kPlain, gGetSettingInt<G, &G::install_apk_wait_seconds>,
            gSetSettingInt<G, &G::install_apk_wait_seconds>, u"调试",
            u"本属性指定在执行ADB工具安装或启动APK时,等待其执行完毕时最多等待多少秒,为0则等待系统默认的时间."),
        Row(u"auto_choose_last_device", u"自动选择最近设备", kBool, kPlain, gGetSettingBool<G, &G::auto_choose_last_device>,
            gSetSettingBool<G, &G::auto_choose_last_device>, u"", u"本属性指定是否自动选择最近使用的设备而不再询问"),
        Row(u"install_to_sdcard", u"安装到SD卡", kBool, kPlain, gGetSettingBool<G, &G::install_to_sdcard>,
            gSetSettingBool<G, &G::install_to_sdcard>, u"", u"本属性指定是否将被调试程序安装到SD卡上"),
        Row(u"grant_all_permissions", u"授予所有权限", kBool, kPlain, gGetSettingBool<G, &G::grant_all_permissions>,
            gSetSettingBool<G, &G::grant_all_permissions>, u"", u"本属性指定安装被调试程序时是否自动赋予所有运行时权限"),
        Row(u"user_layout_preview_sizes", u"自定义布局预览尺寸表", kText, kPlain, GetPreviewSizes, SetPreviewSizes,
            u"其它",
            u"记录所有用户自定义的布局预览尺寸信息,每项信息具有三个字段,分别为名称/宽度/高度,各字段之间使用'|'"
            u"字符分隔."),
        Row(u"clip_child_control", u"剪切预览子组件", kBool, kPlain, gGetSettingBool<G, &G::clip_child_control>,
            gSetSettingBool<G, &G::clip_child_control>, u"", u"在布局设计器中预览被设计布局时是否将子组件剪切在其父组件内显示"),
        Row(u"debug_keystore", u"调试版签名证书文件", kText, PA_SETTING_EDIT_FILE, gGetSettingText<G, &G::debug_keystore>,
            SetText<G, &G::debug_keystore>, u"签名",
            u"本属性指定签名调试版APK所用的证书文件,相对路径相对于插件所在目录."),
        Row(u"debug_key_alias", u"调试版签名证书别名", kText, kPlain, gGetSettingText<G, &G::debug_key_alias>,
            SetText<G, &G::debug_key_alias>, u"", u"本属性指定调试版签名证书中密钥的别名."),
        Row(u"debug_key_password", u"调试版签名证书密码", kText, kPlain, GetKeyPassword<KEY_PASSWORD_DEBUG>,
            SetKeyPassword<KEY_PASSWORD_DEBUG>, u"",
            u"本属性指定调试版签名证书及其密钥的访问密码,该密码仅保存在当前用户可读的文件中."),
        Row(u"release_keystore", u"发布版签名证书文件", kText, PA_SETTING_EDIT_FILE,
            gGetSettingText<G, &G::release_keystore>, SetText<G, &G::release_keystore>, u"",
            u"本属性指定签名发布版APK所用的证书文件,相对路径相对于插件所在目录."),
        Row(u"release_key_alias", u"发布版签名证书别名", kText, kPlain, gGetSettingText<G, &G::release_key_alias>,
            SetText<G, &G::release_key_alias>, u"", u"本属性指定发布版签名证书中密钥的别名."),
        Row(u"release_key_password", u"发布版签名证书密码", kText, kPlain, GetKeyPassword<KEY_PASSWORD_RELEASE>,
            SetKeyPassword<KEY_PASSWORD_RELEASE>, u"",
            u"本属性指定发布版签名证书及其密钥的访问密码,该密码仅保存在当前用户可读的文件中."),
        Row(u"sign_digest_algorithm", u"签名摘要算法", kText, kPlain, gGetSettingText<G, &G::sign_digest_algorithm>,
            SetText<G, &G::sign_digest_algorithm>, u"",
            u"本属性指定以jarsigner签名APK时所用的摘要算法(最低API级别不低于19且目标API级别低于30的程序),"
            u"其余程序由apksigner签名,其算法按最低API级别选择."),
        Row(u"sign_signature_algorithm", u"签名算法", kText, kPlain, gGetSettingText<G, &G::sign_signature_algorithm>,
            SetText<G, &G::sign_signature_algorithm>, u"",
            u"本属性指定以jarsigner签名APK时所用的签名算法(最低API级别不低于19且目标API级别低于30的程序),"
            u"其余程序由apksigner签名,其算法按最低API级别选择."),
        SETTING_ITEM{},
    };
    return items;
}

const SETTING_ITEM* HistoryItems() {
    // Holds the designer's window and pane sizes and the last preview choice. The plug-in's
    // RunLayoutPreview writes the three layout_preview members after each accepted choice.
    static const SETTING_ITEM items[] = {
        Row(u"last_choose_device", u"最近被选择设备", kText, kPlain, gGetSettingText<H, &H::last_choose_device>,
            SetText<H, &H::last_choose_device>, u"通常", u"记录最近被用户选择的安卓设备的序列号"),
        Row(u"ui_designer.width", u"布局设计器宽度", kInt, kPlain, gGetSettingInt<H, &H::ui_designer_width>,
            gSetSettingInt<H, &H::ui_designer_width>, u"",
            u"界面布局设计器窗口的宽度,单位像素. 为0表示该窗口处于最大化状态."),
        Row(u"ui_designer.height", u"布局设计器高度", kInt, kPlain, gGetSettingInt<H, &H::ui_designer_height>,
            gSetSettingInt<H, &H::ui_designer_height>, u"", u"界面布局设计器窗口的高度,单位像素. 当宽度为0时本属性被忽略."),
        Row(u"ui_designer.left_plane_width", u"左面板宽度", kInt, kPlain,
            gGetSettingInt<H, &H::ui_designer_left_plane_width>, gSetSettingInt<H, &H::ui_designer_left_plane_width>, u"",
            u"记录界面布局设计器左面板的宽度"),
        Row(u"ui_designer.right_plane_width", u"右面板宽度", kInt, kPlain,
            gGetSettingInt<H, &H::ui_designer_right_plane_width>, gSetSettingInt<H, &H::ui_designer_right_plane_width>, u"",
            u"记录界面布局设计器右面板的宽度"),
        Row(u"ui_designer.bottom_plane_height", u"底面板高度", kInt, kPlain,
            gGetSettingInt<H, &H::ui_designer_bottom_plane_height>, gSetSettingInt<H, &H::ui_designer_bottom_plane_height>, u"",
            u"记录界面布局设计器底部面板的高度"),
        Row(u"ui_designer.grid_left_col_width_scale", u"属性表左列宽度比例", kInt, kPlain,
            gGetSettingInt<H, &H::ui_designer_grid_left_col_width_scale>,
            gSetSettingInt<H, &H::ui_designer_grid_left_col_width_scale>, u"",
            u"记录界面布局设计器中属性表格左列占整个表格的宽度百分比"),
        Row(u"ui_designer.last_layout_preview_size", u"布局预览尺寸", kInt, kPlain,
            gGetSettingInt<H, &H::ui_designer_last_layout_preview_size>,
            gSetSettingInt<H, &H::ui_designer_last_layout_preview_size>, u"",
            u"记录最近所使用的布局预览尺寸,为0表示使用默认尺寸."),
        Row(u"ui_designer.last_layout_qualifier", u"最近设计布局", kText, kPlain,
            gGetSettingText<H, &H::ui_designer_last_layout_qualifier>, SetText<H, &H::ui_designer_last_layout_qualifier>,
            u"", u"记录最近所设计布局的修饰符文本,为空表示为默认布局."),
        Row(u"layout_preview.device_auto_choose", u"设备自动选择预览布局", kBool, kPlain,
            gGetSettingBool<H, &H::layout_preview_device_auto_choose>, gSetSettingBool<H, &H::layout_preview_device_auto_choose>,
            u"", u"指定是否由设备自身来选择所欲预览的布局"),
        Row(u"layout_preview.qualifier", u"欲预览布局的修饰符", kText, kPlain,
            gGetSettingText<H, &H::layout_preview_qualifier>, SetText<H, &H::layout_preview_qualifier>, u"",
            u"如果指定不由设备自身来选择所欲预览的布局,则本属性提供具体欲预览布局的修饰符文本,为空文本表示预览默认布局."),
        Row(u"layout_preview.preview_dynamic_attribute", u"预览动态属性", kBool, kPlain,
            gGetSettingBool<H, &H::layout_preview_preview_dynamic_attribute>,
            gSetSettingBool<H, &H::layout_preview_preview_dynamic_attribute>, u"",
            u"指定预览时是否支持在窗口类中为组件成员设置的动态属性值"),
        SETTING_ITEM{},
    };
    return items;
}

const SETTING_ITEM* ProjectItems() {
    // The adk_ver_while_compile row's fixed list is a string of NUL-separated entries, with the
    // literal's own terminator closing the last one. The JDK row gets its list from
    // JavaLevelChoices instead.
    static const SETTING_ITEM items[] = {
        Row(u"app_caption", u"程序标题", kText, kPlain, gGetSettingText<P, &P::app_caption>, SetText<P, &P::app_caption>,
            u"程序", u"本属性提供项目所编译出来程序的标题文本"),
        Row(u"app_ver_number", u"程序版本号", kInt, kPlain, gGetSettingInt<P, &P::app_ver_number>, SetAppVerNumber, u"",
            u"本属性提供程序的版本编号,必须为大于等于0的整数值. 此属性将用来表达程序版本的新旧程度."),
        Row(u"app_ver_name", u"程序版本名称", kText, kPlain, gGetSettingText<P, &P::app_ver_name>,
            SetText<P, &P::app_ver_name>, u"",
            u"本属性提供程序显示到用户的版本名称. 注意此名称仅仅用作显示用,具体的版本号对比将使用\"程序版本号\"属性."),
        Row(u"icon_file_name", u"程序图标", kText, PA_SETTING_EDIT_FILE, gGetSettingText<P, &P::icon_file_name>,
            SetText<P, &P::icon_file_name>, u"",
            u"本属性提供项目所编译出来程序的图标文件名,编译器会自动一并处理同一目录内具有不同安卓修饰符的同名图标文件.",
            u"PNG文件(*.png)|*.png|"),
        Row(u"res_dir", u"程序资源根目录", kText, PA_SETTING_EDIT_PROJECT_FOLDER, gGetSettingText<P, &P::res_dir>,
            SetText<P, &P::res_dir>, u"",
            u"本属性提供欲加入到项目中的安卓资源目录,应该为相对于项目定义文件所处目录的相对路径.该目录及其子目录内的所有"
            u"文件和目录结构将均被原样复制到安卓项目的\"res\"目录内,用户必须确保其中的文件和目录格式符合安卓系统的要求,"
            u"不然将导致资源编译失败. 为空文本表示无."),
        Row(u"assets_dir", u"程序资产根目录", kText, PA_SETTING_EDIT_PROJECT_FOLDER, gGetSettingText<P, &P::assets_dir>,
            SetText<P, &P::assets_dir>, u"",
            u"本属性提供欲加入到项目中的安卓资产目录,应该为相对于项目定义文件所处目录的相对路径.该目录及其子目录内的所有"
            u"文件和目录结构将均被原样复制到安卓项目的\"assets\"目录内. 为空文本表示无."),
        Row(u"extern_libs_dir", u"程序外部库根目录", kText, PA_SETTING_EDIT_PROJECT_FOLDER,
            gGetSettingText<P, &P::extern_libs_dir>, SetText<P, &P::extern_libs_dir>, u"",
            u"本属性提供欲加入到项目中的安卓外部库根目录,该根目录内可以包含jar文件,其以下名称的子目录内可以包含so库文件的"
            u"不同CPU架构版本:\r\n    \"arm64-v8a\", \"armeabi\", \"armeabi-v7a\", \"mips\", \"mips64\", \"x86\", "
            u"\"x86_64\"\r\n所指定目录应该为相对于项目定义文件所处目录的相对路径,该目录及其子目录内的所有文件和目录结构将"
            u"均被原样复制到安卓项目的\"libs\"目录内. 为空文本表示无."),
        WithChoiceList(Row(u"jdk_ver_while_compile", u"编译用JDK版本", kText, PA_SETTING_EDIT_CHOICE,
                           gGetSettingText<P, &P::jdk_ver_while_compile>, SetText<P, &P::jdk_ver_while_compile>,
                           u"编译", u"本属性指定在编译程序时所使用的特定JDK版本,为空文本则默认使用JDK1.7版;当前所配置的JDK或者所使用的"
                           u"安卓SDK API级别不能接受1.7版时,使用二者都能接受的最低版本."),
                       JavaLevelChoices),
        Row(u"adk_ver_while_compile", u"编译用安卓SDK API级别", kText, PA_SETTING_EDIT_CHOICE,
            gGetSettingText<P, &P::adk_ver_while_compile>, SetText<P, &P::adk_ver_while_compile>, u"",
            u"本属性指定在编译程序时所使用的安卓SDK API级别,为空文本则自动使用所安装的最高安卓SDK API级别.",
            u"17 (4.2.2版)\0" u"18 (4.3.1版)\0" u"19 (4.4.2版)\0" u"20 (4.4W2版)\0" u"21 (5.0.1版)\0"
            u"22 (5.1.1版)\0" u"23 (6.0版)\0" u"24 (7.0版)\0" u"25 (7.1.1版)\0"),
        Row(u"target_sdk_version", u"目标安卓SDK API级别", kInt, kPlain, gGetSettingInt<P, &P::target_sdk_version>,
            SetTargetSdkVersion, u"",
            u"本属性指定程序所面向的安卓SDK API级别(即清单中的targetSdkVersion),不能低于23,默认为24. 如果程序所需的最低"
            u"API级别高于本属性,则以该最低API级别作为目标API级别. 当目标API级别不低于23时,程序启动窗口首次显示时将向用户"
            u"请求清单中所声明的运行时权限."),
        Row(u"out_apk_file_pure_name", u"所输出APK文件纯名称", kText, kPlain, gGetSettingText<P, &P::out_apk_file_pure_name>,
            SetText<P, &P::out_apk_file_pure_name>, u"",
            u"本属性指定编译完毕后所输出APK文件的纯名称(即不包含路径和后缀),如果为空文本,则基于项目文件名建立."),
        SETTING_ITEM{},
    };
    return items;
}

// The designer's default: the screen less 20 pixels, at most `cap`; the cap
// alone when the screen size is not known.
int32_t DesignerDefault(int32_t screen, int32_t cap) { return screen > 20 ? std::min(screen - 20, cap) : cap; }

}  // namespace

// --- global ---

CPAGlobalSetting::CPAGlobalSetting() : CEditingPropTable(u"global", u"全局") {
    // Only the signing fields get defaults here, from the named constants.
    debug_keystore.SetText(kDefaultDebugKeystore);
    debug_key_alias.SetText(kDefaultDebugKeyAlias);
    release_keystore.SetText(kDefaultReleaseKeystore);
    release_key_alias.SetText(kDefaultReleaseKeyAlias);
    sign_digest_algorithm.SetText(kDefaultDigestAlgorithm);
    sign_signature_algorithm.SetText(kDefaultSignatureAlgorithm);
}

void CPAGlobalSetting::GetItemTable(CMemBuffer& tables) const {
    // This group's rows are appended before the base class adds its own tables.
    tables.AppendPointer(GlobalItems());
    CEditingPropTable::GetItemTable(tables);
}

void CPAGlobalSetting::SetJavaSdkPath(const char16_t* path) { SetPath(java_sdk_path_, path); }

void CPAGlobalSetting::SetAndroidSdkPath(const char16_t* path) { SetPath(android_sdk_path_, path); }

void CPAGlobalSetting::SetPath(CMemBuffer& member, const char16_t* path) {
    // An unchanged path returns early, so the listener (the plug-in's tool-root search) runs only
    // on a real change.
    if (gTextCmp(path, member.GetText()) == 0) return;
    member.SetText(path);
    if (tool_path_listener_) tool_path_listener_(tool_path_user_);
}

// --- history ---

CPAHistorySetting::CPAHistorySetting() : CEditingPropTable(u"history", u"历史") {
    // The default designer size comes from the primary screen: a 1366x768 screen gives a width of
    // 1280 and a height of 748.
    UI_RECT screen = gGetUiServices()->GetPrimaryScreenRect();
    ui_designer_width = DesignerDefault(screen.Width(), 1280);
    ui_designer_height = DesignerDefault(screen.Height(), 800);
}

void CPAHistorySetting::GetItemTable(CMemBuffer& tables) const {
    tables.AppendPointer(HistoryItems());
    CEditingPropTable::GetItemTable(tables);
}

// --- Java levels of the installed JDK ---

void gSetJavaLevelJdkRoot(const char16_t* jdk_root) { JavaLevelJdkRoot() = jdk_root ? jdk_root : u""; }

// Returns the number from the first JAVA_VERSION= line of the JDK's release file. It returns 0
// when there is no root, no readable file, no such line, or no digits.
int32_t gReadJdkFeatureVersion(const char16_t* jdk_root) {
    if (!jdk_root || !jdk_root[0]) return 0;
    std::string path = gNativePath(jdk_root);
    // Ensures a single slash separates the root from the file name.
    if (path.back() != '/') path += '/';
    std::ifstream in(path + "release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("JAVA_VERSION=", 0) != 0) continue;
        // Skips quotes or anything else before the first digit. When there is no digit, at is
        // npos, first stays 0, and 0 is returned.
        size_t at = line.find_first_of("0123456789");
        int32_t first = 0, second = 0;
        // Digits stop accumulating once the number reaches 1000, which keeps a long digit run from
        // overflowing.
        for (; at < line.size() && line[at] >= '0' && line[at] <= '9' && first < 1000; ++at)
            first = first * 10 + (line[at] - '0');
        // A first number other than 1 is the feature version itself; for example,
        // JAVA_VERSION="17.0.2" gives 17.
        if (first != 1) return first;
        // "1.8.0_151": the number after "1."
        if (at >= line.size() || line[at] != '.') return 0;
        // For "1.8.0_151" the loop reads 8 and stops at the next dot, returning 8; a lone "1" with
        // no dot has already returned 0.
        for (++at; at < line.size() && line[at] >= '0' && line[at] <= '9' && second < 1000; ++at)
            second = second * 10 + (line[at] - '0');
        return second;
    }
    return 0;
}

int64_t gFillJavaLevelChoices(int32_t jdk_feature, CMemBlockArray& list) {
    // The list is emptied first, so it holds only this call's choices.
    list.FreeTextArray();
    static const struct {
        const char16_t* text;
        int32_t level;
    } kLevels[] = {{u"1.6", 6}, {u"1.7", 7}, {u"1.8", 8}};
    const int32_t lowest = gLowestJavaLevelOfJdk(jdk_feature);
    for (const auto& level : kLevels) {
        // With an unknown JDK (0), all three levels are offered. Otherwise only levels from
        // gLowestJavaLevelOfJdk up to the feature version are kept: for feature 8 with a lowest
        // level of 7, that is 1.7 and 1.8.
        if (jdk_feature > 0 && (level.level < lowest || level.level > jdk_feature)) continue;
        list.AppendTextCopy(level.text);
    }
    // Returns how many entries were appended, which can be 0 when every level falls outside the
    // JDK's range.
    return list.GetCount();
}

// --- project ---

CPAProjectTemplateSetting::CPAProjectTemplateSetting() : CEditingPropTable(u"project", u"项目") {}

void CPAProjectTemplateSetting::GetItemTable(CMemBuffer& tables) const {
    // The project rows come before the base class's tables, as in the other two groups.
    tables.AppendPointer(ProjectItems());
    CEditingPropTable::GetItemTable(tables);
}
