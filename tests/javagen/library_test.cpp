// The base class library built beside the plug-in: its documents load, pass
// the pre-processor without a diagnostic, and their Java, with a window of a
// user program that holds widgets and answers a button's click (the
// program's start-up window, declaring a permission granted at run time),
// compiles against the Android stubs; started on the JVM the way Android
// starts an Activity, such a window makes its widgets only once it has its
// context, and asks once for the permissions not granted yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "android/output/paoutputgen.h"
#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "foundation/stream.h"
#include "javagen_support.h"

namespace {

namespace fs = std::filesystem;


TEST(BaseLibraryTest, GroupListsTheDocument) {
    std::ifstream in(ANDROID_LIBRARY_GROUP, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_EQ(text[0], u'\uFEFF');
    EXPECT_NE(text.find(u"doc_format_version = 1\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"file.name = \"安卓基本类.q\"\r\n"), std::u16string::npos);
}

// The native view class of a library control class, from its layout
// configuration ("native_class = NAME").
const char16_t* LibraryNativeViewClass(void*, const CPrgElement* control) {
    const PRG_ELEMENT_ATTR* config = nullptr;
    for (const CPrgElement* c = control; c && !config; c = c->GetCompilingData()->base_class)
        config = c->FindAttribute(u"@安卓.窗口组件.布局配置");
    if (!config) return nullptr;
    static std::u16string native;
    std::u16string value = config->GetValue();
    size_t at = value.find(u"native_class = ");
    if (at == std::u16string::npos) return nullptr;
    at += 15;
    native = u"android.widget." + value.substr(at, value.find(u'\\', at) - at);
    return native.c_str();
}

// The library with one program document.
void AddLibraryAndProgram(GeneratedProgram& program, const char16_t* outline) {
    CPrgDocData* library = gLoadProgramDocument(ANDROID_LIBRARY_DOCUMENT);
    ASSERT_TRUE(library);
    program.program.documents.Append(library, 0, u"/plugins/安卓基本类.q");
    library->Release();
    program.Add(outline);
    program.services.native_view_class = LibraryNativeViewClass;
}

// Writes every generated class under FOLDER/src and compiles them with the
// Java sources under `stubs` (and `extra`) into FOLDER/classes by one javac
// call; answers javac's exit code and output.
int32_t CompileProgram(const GeneratedProgram& program, const fs::path& folder, const char* stubs,
                       const std::vector<fs::path>& extra, std::string& output) {
    fs::remove_all(folder);
    CMemBuffer args, line, out;
    gAppendQuotedArgument(args, u"-encoding");
    gAppendQuotedArgument(args, u"UTF-8");
    gAppendQuotedArgument(args, u"-nowarn");
    gAppendQuotedArgument(args, u"-d");
    gAppendQuotedArgument(args, gUtf8ToUtf16((folder / "classes").string()).c_str());
    for (const auto& [name, text] : program.files) {
        CPrgElement* cls = program.program.Find(name);
        if (!cls) return -1;
        fs::path dir = folder / "src" /
                       gUtf16ToUtf8(cls->GetDocument()->GetPackageElement()->GetCompilingData()->output_name.GetText());
        fs::create_directories(dir);
        fs::path file = dir / (gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()) + ".java");
        std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
        gAppendQuotedArgument(args, gUtf8ToUtf16(file.string()).c_str());
    }
    for (const auto& entry : fs::recursive_directory_iterator(stubs))
        if (entry.path().extension() == ".java")
            gAppendQuotedArgument(args, gUtf8ToUtf16(entry.path().string()).c_str());
    for (const fs::path& file : extra) gAppendQuotedArgument(args, gUtf8ToUtf16(file.string()).c_str());
    int32_t exit_code = -1;
    gRunConsoleCommand(gBuildCommandLine(u"/usr/lib/jvm/default-java/bin/javac", args.GetText(), line), nullptr,
                       kConsoleUtf8, &out, &out, false, &exit_code, nullptr);
    output = gUtf16ToUtf8(out.GetText());
    return exit_code;
}

// The output generator over the program with its start-up window, after its
// attribute checks (which collect the permissions).
std::unique_ptr<CPAOutputGenerator> CheckedGenerator(GeneratedProgram& program, const char16_t* start_class) {
    PA_OUTPUT_INPUT input;
    input.documents = &program.program.documents;
    input.start_class = program.program.Find(start_class);
    auto generator = std::make_unique<CPAOutputGenerator>(input);
    generator->CheckAndroidAttributes();
    return generator;
}

// The start-up window's list of the permissions it asks for, as the output
// generator's layout binding step writes it.
void ListRuntimePermissions(void* generator, JAVA_CLASS_GEN_CONTEXT& context) {
    static_cast<CPAOutputGenerator*>(generator)->GenerateRuntimePermissionCode(
        context.class_element, context.sections[JAVA_SECTION_LAYOUT_BINDING]);
}

std::string OutputNameOf(const GeneratedProgram& program, const char16_t* path) {
    return gUtf16ToUtf8(program.program.Find(path)->GetCompilingData()->output_name.GetText());
}

TEST(BaseLibraryTest, PassesThePreprocessorAndCompiles) {
    GeneratedProgram program;
    // a window of a user program with widgets, answering the button's click;
    // it is the start-up window of a program that declares the camera
    // permission, which Android grants only at run time
    AddLibraryAndProgram(
        program,
        u"package app.main\n  attr @安卓.权限需求 = android.permission.CAMERA, INTERNET\n"
        u"class public 主窗口 : 窗口\n  var 按钮 确定\n  var 文本框 标签\n  var 线性布局 面板\n"
        u"  var 整数 次数\n  method receiver 整数 按钮_被单击(按钮 来源)\n    次数 = 次数 + 1\n    "
        u"标签.置文本(\"点击\")\n"
        u"    返回(0)\n");
    program.program.Run();
    const std::unique_ptr<CPAOutputGenerator> generator = CheckedGenerator(program, u"主窗口");
    EXPECT_EQ(generator->GetPermissions(),
              (std::vector<std::u16string>{u"android.permission.CAMERA", u"android.permission.INTERNET"}));
    program.services.user = generator.get();
    program.services.layout_binding = ListRuntimePermissions;
    program.Emit();
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{});

    std::string output;
    EXPECT_EQ(CompileProgram(program, fs::path(testing::TempDir()) / "tessor-javagen-library", ANDROID_STUB_SOURCES,
                             {}, output),
              0)
        << output;
    // the window declares its widgets and makes them around native views in
    // its view creation method, where it also connects the click
    const std::string window = program.Java(u"主窗口");
    const std::string button = OutputNameOf(program, u"主窗口/确定");
    EXPECT_NE(window.find("    protected tessor.android.AndroidButton " + button + ";\n"), std::string::npos)
        << window;
    const size_t creation = window.find("    protected void onCreateAndroidViews ()  {\n");
    ASSERT_NE(creation, std::string::npos) << window;
    const size_t made =
        window.find(button + " = new tessor.android.AndroidButton (new android.widget.Button (this));", creation);
    EXPECT_NE(made, std::string::npos) << window;
    EXPECT_NE(window.find(button + ".rl_AndroidButton_Clicked (new tessor.android.AndroidButton.re_Clicked ()  {",
                          made),
              std::string::npos)
        << window;
    // no native view is made before it: not by a field initialiser
    EXPECT_GT(window.find(" (this))"), creation) << window;
    // it overrides the library window's list of permissions to ask for when
    // first shown: the camera, not the internet (granted at installation)
    EXPECT_NE(window.find("    @Override\n    protected String[] GetAndroidRuntimePermissions () {\n"
                          "        return new String[] {\"android.permission.CAMERA\"};\n    }\n"),
              std::string::npos)
        << window;
    // the library window asks in one request
    const std::string library_window = program.Java(u"窗口");
    EXPECT_NE(library_window.find("protected void onStart ()"), std::string::npos) << library_window;
    size_t requests = 0;
    for (size_t at = library_window.find("requestPermissions ("); at != std::string::npos;
         at = library_window.find("requestPermissions (", at + 1))
        ++requests;
    EXPECT_EQ(requests, 1u) << library_window;
}

// The bound controls of a window's layout, as the layout binding writes them:
// onInitAndroidActivity loads the layout after the base window's, and binds
// the button 确定 to the layout's button (id 2 of the runnable stubs).
void BindLayout(void*, JAVA_CLASS_GEN_CONTEXT& context) {
    if (gTextCmp(context.class_element->GetText(), u"主窗口") != 0) return;
    CPrgElementGroup* members = context.class_element->GetChildGroup(1);
    CPrgElement* button = nullptr;
    for (int64_t i = 0; members && i < members->GetCount(); ++i)
        if (gTextCmp(members->GetElementAt(i)->GetText(), u"确定") == 0) button = members->GetElementAt(i);
    if (!button) return;
    const char16_t* name = button->GetCompilingData()->output_name.GetText();
    std::u16string code =
        u"@Override\r\nprotected boolean onInitAndroidActivity () {\r\n"
        u"    if (super.onInitAndroidActivity () == false)\r\n        return false;\r\n"
        u"    setContentView (1);\r\n    ";
    code += name;
    code += u" = new tessor.android.AndroidButton ((Button)findViewById (2));\r\n";
    CMemBuffer listeners;
    if (gGenerateListenerInstallation(context, button->GetCompilingData()->class_type, name, listeners)) {
        std::u16string text = listeners.GetText();
        for (size_t begin = 0; begin < text.size();) {
            size_t end = text.find(u"\r\n", begin);
            if (end == std::u16string::npos) end = text.size();
            code += u"    " + text.substr(begin, end - begin) + u"\r\n";
            begin = end + 2;
        }
    }
    code += u"    return true;\r\n}";
    context.sections[JAVA_SECTION_LAYOUT_BINDING].AddLines(code.c_str(), context.class_element, 0);
}

// Started as Android starts an Activity (constructed without a context, the
// context attached, then onCreate, then onStart when shown), a window makes
// its controls only once it has its context, before its layout is bound (so
// the bound button is the layout's), and runs its class initialiser after
// both; the click reaches the window's handler. The runnable stubs fail a
// view made too early, as a phone does. Shown twice, the start-up window asks
// once, for the run-time permissions the device has not granted (of the
// camera and the microphone, the stubs grant the microphone). A window whose
// inline Java has an onCreate of its own still compiles (the class
// initialiser runs from the base window's hook, not from a generated
// onCreate) and runs both.
struct LaunchCase {
    const char* name;
    const char16_t* own_code;  // the window's inline Java lines, or none
    const char* expected;      // what the launch prints
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class WindowLaunchTest : public testing::TestWithParam<LaunchCase> {};

TEST_P(WindowLaunchTest, AWindowStartsAsAndroidStartsIt) {
    const LaunchCase& c = GetParam();
    std::u16string code =
        u"package app.main\n  attr @安卓.权限需求 = RECORD_AUDIO, INTERNET, CAMERA\n"
        u"class public 主窗口 : 窗口\n  var 按钮 确定\n  var 文本框 标签\n  var 整数 次数\n";
    code += c.own_code;
    code +=
        u"  method 类初始化\n    标签.置文本(\"就绪\")\n"
        u"  method receiver 整数 按钮_被单击(按钮 来源)\n    次数 = 次数 + 1\n    标签.置文本(\"点击\")\n"
        u"    返回(0)\n";
    GeneratedProgram program;
    AddLibraryAndProgram(program, code.c_str());
    program.program.Run();
    const std::unique_ptr<CPAOutputGenerator> generator = CheckedGenerator(program, u"主窗口");
    program.services.user = generator.get();
    program.services.layout_binding = [](void* user, JAVA_CLASS_GEN_CONTEXT& context) {
        BindLayout(nullptr, context);
        ListRuntimePermissions(user, context);
    };
    program.Emit();
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{});

    const fs::path folder = fs::path(testing::TempDir()) / (std::string("tessor-javagen-launch-") + c.name);
    std::string output;
    ASSERT_EQ(CompileProgram(program, folder, LAUNCH_STUB_SOURCES "/android",
                             {fs::path(LAUNCH_STUB_SOURCES) / "LaunchDriver.java"}, output),
              0)
        << output << program.Java(u"主窗口");
    CMemBuffer args, line, out;
    gAppendQuotedArgument(args, u"-Dfile.encoding=UTF-8");
    gAppendQuotedArgument(args, u"-Dstdout.encoding=UTF-8");
    gAppendQuotedArgument(args, u"-cp");
    gAppendQuotedArgument(args, gUtf8ToUtf16((folder / "classes").string()).c_str());
    gAppendQuotedArgument(args, u"LaunchDriver");
    CMemBuffer window;
    gGetJavaClassName(nullptr, program.program.Find(u"主窗口"), window);
    gAppendQuotedArgument(args, window.GetText());
    gAppendQuotedArgument(args, gUtf8ToUtf16(OutputNameOf(program, u"主窗口/确定")).c_str());
    gAppendQuotedArgument(args, gUtf8ToUtf16(OutputNameOf(program, u"主窗口/标签")).c_str());
    int32_t exit_code = -1;
    gRunConsoleCommand(gBuildCommandLine(u"/usr/lib/jvm/default-java/bin/java", args.GetText(), line), nullptr,
                       kConsoleUtf8, &out, &out, false, &exit_code, nullptr);
    std::string run;
    for (char ch : gUtf16ToUtf8(out.GetText()))
        if (ch != '\r') run += ch;
    EXPECT_EQ(exit_code, 0) << run;
    EXPECT_EQ(run, c.expected) << program.Java(u"主窗口");
}

INSTANTIATE_TEST_SUITE_P(
    BaseLibraryTest, WindowLaunchTest,
    testing::Values(
        LaunchCase{"generated", u"",
                   "constructed\nrequested: android.permission.CAMERA\ncreated\nlabel: 就绪\n"
                   "button is the layout's: true\nlabel: 点击\n"},
        // its own onCreate runs the base window's (and with it the class
        // initialiser) first
        LaunchCase{"own_on_create",
                   u"  line @@@Override\n"
                   u"  line @protected void onCreate (android.os.Bundle state)  {\n"
                   u"  line @    super.onCreate (state);\n"
                   u"  line @    System.out.println (\"own onCreate, label: \" + (@标签).GetText ());\n"
                   u"  line @}\n",
                   "constructed\nown onCreate, label: 就绪\nrequested: android.permission.CAMERA\ncreated\n"
                   "label: 就绪\nbutton is the layout's: true\nlabel: 点击\n"}),
    [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

}  // namespace
