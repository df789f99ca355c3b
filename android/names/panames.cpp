/*
 * Supplies the Android plug-in's name tables: ABIs, class attributes, built-in names, Java
 * keywords, basic types and literals. Each entry keeps its text, length and hash. Lists() builds
 * all of them together on the first call and afterwards returns the same object. The attribute
 * descriptors, the target language description and the project data tables are static locals built
 * from those lists, so whichever getter is called first fills them. gGetProjectDataTables hands a
 * project type's tables out only after checking its data format.
 */
#include "android/names/panames.h"

#include "foundation/object.h"
#include "foundation/textutil.h"
#include "ide/core/plugincontract.h"
#include "platform/wtext.h"

namespace {

// The entry keeps the text pointer, not a copy, so the text must outlive the list. Every text
// given here is a literal or a static array.
BUILTIN_NAME Name(const char16_t* text) {
    int32_t length = int32_t(gTextLen(text));
    return BUILTIN_NAME{text, length, gNameHash(text, length)};
}

// Every list is hashed on first use and stays for the module's life.
struct NAME_LISTS {
    BUILTIN_NAME abis[kAndroidAbiCount];
    BUILTIN_NAME class_attributes[kAndroidClassAttributeCount];
    BUILTIN_NAME builtin[PA_BUILTIN_NAME_COUNT];
    // The 53 Java words and a final empty text fill exactly these 54 slots.
    BUILTIN_NAME java_keywords[54];
    BUILTIN_NAME java_basic_types[kJavaBasicTypeCount];
    BUILTIN_NAME java_literals[kJavaLiteralCount];
};

// The array references must have the same N, so a source list with one entry too many or too few
// does not compile.
template <size_t N>
void Fill(BUILTIN_NAME (&list)[N], const char16_t* const (&texts)[N]) {
    for (size_t i = 0; i < N; ++i) list[i] = Name(texts[i]);
}

const NAME_LISTS& Lists() {
    // The lambda runs once, when the function-local static is first initialised, and every later
    // call returns the same lists.
    static const NAME_LISTS lists = [] {
        NAME_LISTS l;
        static const char16_t* const abis[] = {u"arm64-v8a", u"armeabi", u"armeabi-v7a", u"mips",
                                               u"mips64",    u"x86",     u"x86_64"};
        // The position in this list is the index that Descriptor selects by; index 4, for example,
        // is "@安卓.窗口.布局".
        static const char16_t* const attributes[] = {
            u"@安卓.导入", u"@安卓.权限需求", u"@安卓.系统需求", u"@安卓.外部库",           u"@安卓.窗口.布局",
            u"@安卓.同步", u"@安卓.后缀文本", u"@安卓.附加清单", u"@安卓.窗口组件.布局配置",
        };
        static const char16_t* const builtin[] = {
            u"AndroidResBase",        u"AndroidResFile",         u"AndroidResValue",
            u"AndroidResAnimator",    u"AndroidResAnim",         u"AndroidResColorList",
            u"AndroidResDrawable",    u"AndroidResMenu",         u"AndroidResRaw",
            u"AndroidResXML",         u"AndroidResString",       u"AndroidResBool",
            u"AndroidResColorValue",  u"AndroidResDimension",    u"AndroidResID",
            u"AndroidResInteger",     u"AndroidResArray",        u"AndroidView",
            u"AndroidViewGroup",      u"AndroidManifestElement", u"AndroidActivity",
            u"AndroidService",        u"AndroidBroadcastReceiver", u"onInitAndroidActivity",
            u"GetAndroidActivityContainer", u"ms_blMainActivityLoaded",
        };
        static const char16_t* const keywords[] = {
            u"abstract",  u"assert",     u"boolean", u"break",     u"byte",         u"case",
            u"catch",     u"char",       u"class",   u"const",     u"continue",     u"default",
            u"do",        u"double",     u"else",    u"enum",      u"extends",      u"final",
            u"finally",   u"float",      u"for",     u"goto",      u"if",           u"implements",
            u"import",    u"instanceof", u"int",     u"interface", u"long",         u"native",
            u"new",       u"package",    u"private", u"protected", u"public",       u"return",
            u"strictfp",  u"short",      u"static",  u"super",     u"switch",       u"synchronized",
            u"this",      u"throw",      u"throws",  u"transient", u"try",          u"void",
            u"volatile",  u"while",      u"null",    u"true",      u"false",        u"",
        };
        static const char16_t* const basic_types[] = {u"byte", u"short",  u"char",    u"int",
                                                      u"long", u"double", u"boolean", u"String"};
        static const char16_t* const literals[] = {u"true", u"false", u"null"};
        Fill(l.abis, abis);
        Fill(l.class_attributes, attributes);
        Fill(l.builtin, builtin);
        Fill(l.java_keywords, keywords);
        Fill(l.java_basic_types, basic_types);
        Fill(l.java_literals, literals);
        return l;
    }();
    return lists;
}

// The name is looked up in the class attribute list by index. Class type name and choice list are
// left empty, and required_class is stored as name_list_index, -1 when not given. Because Lists()
// is called here, building the descriptors also builds every list.
ATTR_DESCRIPTOR Descriptor(uint32_t id, int index, uint32_t flags, const char16_t* description, int32_t value_kind,
                           AttrValidator validator, int32_t element_type, int32_t required_class = -1,
                           intptr_t edit_hint = 0, const char16_t* file_filter = u"") {
    ATTR_DESCRIPTOR d{};
    d.id = id;
    d.name = Lists().class_attributes[index];
    d.flags = flags;
    d.description = description;
    d.value_kind = value_kind;
    d.class_type_name = u"";
    d.edit_hint = edit_hint;
    d.choice_list = u"";
    d.file_filter = file_filter;
    d.validator = validator;
    d.element_type = element_type;
    d.name_list_index = required_class;
    return d;
}

// Literal classes of the values.
constexpr int32_t kValueInteger = 1;
constexpr int32_t kValueBoolean = 3;
constexpr int32_t kValueText = 4;

}  // namespace

// Each getter returns the start of its list; how many entries it has is fixed by the matching
// count constant.
const BUILTIN_NAME* gGetAndroidAbiNames() { return Lists().abis; }
const BUILTIN_NAME* gGetAndroidClassAttributeNames() { return Lists().class_attributes; }
const BUILTIN_NAME* gGetAndroidBuiltinNames() { return Lists().builtin; }
const BUILTIN_NAME* gGetJavaKeywords() { return Lists().java_keywords; }
const BUILTIN_NAME* gGetJavaBasicTypes() { return Lists().java_basic_types; }
const BUILTIN_NAME* gGetJavaLiterals() { return Lists().java_literals; }

const ATTR_DESCRIPTOR* gGetAndroidAttributeDescriptors() {
    // Ids 1 to 7 follow indices 0 to 6, but indices 7 and 8 carry ids 9 and 8, so an attribute's
    // id and its position differ. Only the external library entry passes an edit hint and a
    // .jar/.so file filter. A zeroed descriptor ends the table.
    static const ATTR_DESCRIPTOR descriptors[] = {
        Descriptor(1, 0, 0,
                   u"本属性用作在所编译生成的目的源程序首加入相关的java命名空间import导入语句,多个导入名称之间使用逗号或者"
                   u"换行符分隔.\r\n本属性可以应用于包或类定义成员.当用作包时,对当前包所处源文件中定义的所有类均起作用.",
                   kValueText, gValidatePackageOrClass, -1),
        Descriptor(2, 1, 0,
                   u"本属性用作声明所处类正常执行所需求的安卓权限.\r\n本属性可以应用于包或类定义成员.当用作包时,对当前包所处"
                   u"源文件中定义的所有类均起作用.多个权限名称之间使用逗号或者换行符分隔.",
                   kValueText, gValidatePackageOrClass, -1),
        Descriptor(3, 2, 0,
                   u"本属性用作声明所处类正常执行所需求的最小安卓系统API级别.\r\n本属性可以应用于包或类定义成员.当用作包时,"
                   u"对当前包所处源文件中定义的所有类均起作用.",
                   kValueInteger, gValidatePackageOrClass, -1),
        Descriptor(4, 3, 0,
                   u"本属性用作声明所处类正常执行所需求的外部jar或so库文件.jar库文件最好使用JDK1.6版编译(源和目标版本均为"
                   u"\"1.6\"),因为打包工具可能无法读取更高版本的类文件;jar文件将被复制到项目的外部库目录内.对于so文件,将按"
                   u"以下方式加入其它处理器版本:(1)文件名在后缀前带有以'-'分隔的修饰符(如test-armeabi-v7a.so),且修饰符为"
                   u"\"arm64-v8a\",\"armeabi\",\"armeabi-v7a\",\"mips\",\"mips64\",\"x86\",\"x86_64\"之一时,同一目录内"
                   u"具有其它修饰符的同名文件将被一并加入;(2)文件位于以上述修饰符命名的目录内时,以其它修饰符命名的兄弟目录内"
                   u"的同名文件将被一并加入;(3)否则该文件被放入项目外部库目录的\"armeabi-v7a\"子目录内.\r\n本属性可以应用于"
                   u"包或类定义成员.当用作包时,对当前包所处源文件中定义的所有类均起作用.多个文件名之间使用逗号或者换行符分隔.",
                   kValueText, gValidatePackageOrClass, -1, -1, 2, u"外部库文件(*.jar;*.so)|*.jar;*.so|"),
        Descriptor(5, 4, 3,
                   u"本属性可以应用在直接/间接基础类为\"窗口\"的类定义成员或者窗口类中类型为\"窗口组件\"的成员变量上,用作记录"
                   u"相关的布局参数.",
                   kValueText, gValidateClassOrMemberVariable, -1),
        Descriptor(6, 5, 0, u"本属性可以应用在方法定义成员上,用作指定该方法支持在多线程中同步.", kValueBoolean, nullptr, 6),
        Descriptor(7, 6, 0,
                   u"本属性可以应用在类或方法定义成员上,用作在转换到Java代码后在成员名后添加一段指定文本,譬如可以为类定义成员"
                   u"添加类似\"implements my_interface\"文本以实现指定Java接口,为方法定义成员添加类似\"throws\"文本指定异常"
                   u"抛出列表等.",
                   kValueText, gValidateClassOrMethod, -1),
        Descriptor(9, 7, 0,
                   u"本属性只能在直接/间接基础类为\"清单成员\"的类定义成员上使用,用作提供一个或多个附加的安卓清单字段,每个字段"
                   u"独占一行,格式为: 名称=值.字段名称可以是使用'.'或':'连接的复合名称,没有指定命名空间时将自动加入默认的"
                   u"\"android:\"命名空间,没有使用双引号括住的值将被自动加上双引号.基础类中的字段对其所有继承类均起作用,继承类"
                   u"中的同名字段将取代基础类中的对应字段.",
                   kValueText, nullptr, 3, PA_CLASS_MANIFEST_ELEMENT),
        Descriptor(8, 8, 2,
                   u"本属性只能在直接/间接基础类为\"窗口组件\"的类定义成员上使用,用作提供其在安卓布局文件中的相关配置信息.",
                   kValueText, nullptr, 3, PA_CLASS_VIEW),
        ATTR_DESCRIPTOR{},
    };
    return descriptors;
}

const TARGET_LANGUAGE_DESC& gGetAndroidTargetLanguage() {
    // Built on the first call from the keyword, basic type, literal and built-in lists.
    static const TARGET_LANGUAGE_DESC desc = {gGetJavaKeywords(), gGetJavaBasicTypes(), gGetJavaLiterals(),
                                              PA_BUILTIN_NAME_COUNT, gGetAndroidBuiltinNames(), 0};
    return desc;
}

const PROJECT_DATA_TABLES& gGetAndroidProjectData() {
    // The descriptors and built-in names point into tables that are filled once and kept, so these
    // pointers stay valid while the module is loaded.
    static const PROJECT_DATA_TABLES tables = {0, gGetAndroidAttributeDescriptors(), PA_BUILTIN_NAME_COUNT,
                                               gGetAndroidBuiltinNames()};
    return tables;
}

const PROJECT_DATA_TABLES* gGetProjectDataTables(const PROJECT_TYPE* type) {
    // A null type or a type with no data format gives null before any version check is made.
    if (!type || !type->project_data.data_format) return nullptr;
    // A format that does not satisfy kProjectDataFormatId, as gVersionedNameSatisfies judges it,
    // also gives null, so tables of another format are never handed out.
    if (!gVersionedNameSatisfies(type->project_data.data_format, kProjectDataFormatId)) return nullptr;
    return type->project_data.tables;
}
