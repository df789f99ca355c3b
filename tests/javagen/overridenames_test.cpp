// Output names of methods against the Java methods their classes inherit:
// a name that would make a generated class override or hide a method of the
// base class library's Java, of the generated code or of the Android class
// it extends (with parameters it could meet) is refused with message 163; a
// near miss (another case, another name, other parameters) is taken, and
// the classes that carry them, derived from the library's window and
// control classes, compile with the library's Java and run on the JVM (one
// javac and one JVM call for all of them).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "android/output/paoutputgen.h"
#include "android/precompile/javamethods.h"
#include "android/precompile/methodchecks.h"
#include "foundation/stream.h"
#include "javagen_support.h"

namespace {

namespace fs = std::filesystem;


// The library and one program document.
bool LibraryAndProgram(GeneratedProgram& program, const std::u16string& outline) {
    CPrgDocData* library = gLoadProgramDocument(ANDROID_LIBRARY_DOCUMENT);
    if (!library) return false;
    program.program.documents.Append(library, 0, u"/plugins/安卓基本类.q");
    library->Release();
    program.Add(outline);
    return true;
}

// A method the library's Java declares, read from the outline's Java lines
// apart from the pass's own reading: a line at the class's member level
// with modifiers, a type and a name before "(".
struct Declaration {
    std::u16string cls;
    std::string name;
    std::vector<std::string> parameters;  // the types as written
};

std::vector<std::string> OutlineLines() {
    std::ifstream in(ANDROID_LIBRARY_OUTLINE, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<Declaration> LibraryDeclarations(std::map<std::string, std::u16string>& class_of_output) {
    static const std::regex kClass("^class public (\\S+)");
    static const std::regex kOutputName("^  attr @输出名 = \"?@?([A-Za-z_.]+)\"?$");
    static const std::regex kMethod(
        "^  line @(?:(?:public|protected|static|final|synchronized) +)+([A-Za-z_][\\w.<>\\[\\]]*) +(\\w+) *\\(([^)]*)\\)");
    std::vector<Declaration> declarations;
    std::u16string cls;
    for (const std::string& line : OutlineLines()) {
        std::smatch m;
        if (std::regex_search(line, m, kClass)) {
            cls = gUtf8ToUtf16(m[1].str());
        } else if (!cls.empty() && std::regex_search(line, m, kOutputName)) {
            class_of_output[m[1].str()] = cls;
        } else if (!cls.empty() && std::regex_search(line, m, kMethod)) {
            Declaration d{cls, m[2].str(), {}};
            std::stringstream parameters(m[3].str());
            for (std::string p; std::getline(parameters, p, ',');) {
                p = p.substr(p.find_first_not_of(' '));
                p = p.substr(0, p.rfind(' '));  // the parameter's name goes
                d.parameters.push_back(p);
            }
            declarations.push_back(d);
        }
    }
    return declarations;
}

// The language's type for a Java parameter type: a basic type, a library
// class by its output name, else a program class given the type's simple
// name as its output name (declared into `helpers`).
std::u16string LanguageType(std::string java, const std::map<std::string, std::u16string>& class_of_output,
                            std::set<std::string>& helpers) {
    static const std::map<std::string, std::u16string> kBasic = {
        {"byte", u"字节"}, {"short", u"短整数"}, {"char", u"字符"},   {"int", u"整数"},
        {"long", u"长整数"}, {"double", u"小数"}, {"boolean", u"逻辑型"}, {"String", u"文本型"}};
    java = java.substr(java.rfind('.') + 1);
    if (kBasic.count(java)) return kBasic.at(java);
    if (class_of_output.count(java)) return class_of_output.at(java);
    helpers.insert(java);
    return u"型" + gUtf8ToUtf16(java);
}

// Every method the library's Java declares is refused as the output name of
// a method that meets it in a class derived from the class declaring it.
TEST(OverrideNamesTest, EveryMethodTheLibrarysJavaDeclaresIsRefused) {
    std::map<std::string, std::u16string> class_of_output;
    const std::vector<Declaration> declarations = LibraryDeclarations(class_of_output);
    std::set<std::string> names;
    for (const Declaration& d : declarations) names.insert(d.name);
    for (const char* known : {"GetNativeView", "GetAndroidActivityLayout", "onStart", "onCreate",
                              "onInitAndroidActivity", "GetAndroidActivityContainer"})
        EXPECT_TRUE(names.count(known)) << known << " was not read from the library";

    std::u16string classes, helpers_text;
    std::set<std::string> helpers;
    std::vector<std::u16string> names_given;
    for (size_t i = 0; i < declarations.size(); ++i) {
        const Declaration& d = declarations[i];
        const std::u16string n = gUtf8ToUtf16(std::to_string(i)), name = gUtf8ToUtf16(d.name);
        std::u16string parameters;
        for (size_t p = 0; p < d.parameters.size(); ++p)
            parameters += (p ? u", " : u"") + LanguageType(d.parameters[p], class_of_output, helpers) + u" 参" +
                          gUtf8ToUtf16(std::to_string(p));
        classes += u"class public 派" + n + u" : " + d.cls + u"\n  method public 整数 方" + n + u"(" + parameters +
                   u")\n    attr @输出名 = " + name + u"\n    返回(1)\n";
        names_given.push_back(name);
    }
    for (const std::string& helper : helpers)
        helpers_text += u"class public 型" + gUtf8ToUtf16(helper) + u"\n  attr @输出名 = " + gUtf8ToUtf16(helper) + u"\n";
    GeneratedProgram program;
    ASSERT_TRUE(LibraryAndProgram(program, u"package t.every\n" + helpers_text + classes));
    // (a conventional name is refused before, as no name to give directly)
    std::vector<std::string> expected;
    for (size_t i = 0; i < names_given.size(); ++i)
        expected.push_back(Report((u"方" + gUtf8ToUtf16(std::to_string(i))).c_str(),
                                  gFindConventionalName(program.program.context, names_given[i].c_str()) ? 158 : 163,
                                  names_given[i].c_str()));
    program.program.Run();
    std::vector<std::string> reports = program.program.Reports();
    std::sort(reports.begin(), reports.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reports, expected);
}

// Every method the generated code declares on a window class (the hooks of
// the library window it overrides: its controls made, its class initialiser
// run, the start-up window's permissions listed) is one a program method of
// a class derived from it may not take, whatever its parameters; the
// program's own methods are not among them.
TEST(OverrideNamesTest, EveryMethodTheGeneratedCodeDeclaresIsRefused) {
    GeneratedProgram program;
    ASSERT_TRUE(LibraryAndProgram(
        program,
        u"package app.main\n  attr @安卓.权限需求 = android.permission.CAMERA\n"
        u"class public 主窗口 : 窗口\n  var 按钮 确定\n  var 整数 次数\n  method 类初始化\n    次数 = 1\n"
        u"  method receiver 整数 按钮_被单击(按钮 来源)\n    次数 = 次数 + 1\n    返回(0)\n"));
    program.program.Run();
    PA_OUTPUT_INPUT input;
    input.documents = &program.program.documents;
    input.start_class = program.program.Find(u"主窗口");
    CPAOutputGenerator generator(input);
    generator.CheckAndroidAttributes();
    program.services.user = &generator;
    // (the window's one control is a button)
    program.services.native_view_class = [](void*, const CPrgElement*) { return u"android.widget.Button"; };
    program.services.layout_binding = [](void* user, JAVA_CLASS_GEN_CONTEXT& context) {
        static_cast<CPAOutputGenerator*>(user)->GenerateRuntimePermissionCode(
            context.class_element, context.sections[JAVA_SECTION_LAYOUT_BINDING]);
    };
    program.Emit();
    ASSERT_EQ(program.program.Reports(), std::vector<std::string>{});
    // the class body of the window's Java
    const std::string java = program.Java(u"主窗口");
    const size_t open = java.find('{', java.find("class "));
    ASSERT_NE(open, std::string::npos) << java;
    std::vector<JAVA_METHOD_SIGNATURE> declared, called;
    gScanJavaMethods(gUtf8ToUtf16(java.substr(open + 1, java.rfind('}') - open - 1)), declared, called);
    std::vector<JAVA_METHOD_SIGNATURE> inherited;
    gInheritedJavaMethods(program.program.Find(u"主窗口"), inherited);
    std::set<std::u16string> generated;
    for (const JAVA_METHOD_SIGNATURE& method : declared) {
        if (method.name.rfind(u"rg_", 0) == 0) continue;  // the program's own
        generated.insert(method.name);
        bool refused = false;
        for (const JAVA_METHOD_SIGNATURE& s : inherited)
            refused = refused || (s.any_parameters && s.name == method.name);
        EXPECT_TRUE(refused) << gUtf16ToUtf8(method.name) << " is free\n" << java;
    }
    EXPECT_EQ(generated, (std::set<std::u16string>{kJavaViewCreationMethod, kJavaWindowStartMethod,
                                                    kJavaRuntimePermissionsMethod}))
        << java;
}

// A method of a class derived from a library class (or of no base class) and
// the output name it is given: refused, or taken and run (then `arguments`
// are what the run passes it, and it answers 100 + its row).
struct NameCase {
    const char16_t* base;  // "" for a class of no base class
    const char16_t* parameters;
    const char16_t* name;
    bool refused;
    const char* arguments;
};

const NameCase kNameCases[] = {
    // the library control's own Java (javac: return type int is not compatible with View)
    {u"按钮", u"", u"GetNativeView", true, ""},
    {u"窗口", u"", u"GetAndroidActivityLayout", true, ""},
    // the library window's onStart, which calls Android's and asks for the
    // run-time permissions, and the rest of what Android calls on an Activity
    {u"窗口", u"", u"onStart", true, ""},
    {u"窗口", u"", u"onResume", true, ""},
    {u"窗口", u"", u"onPause", true, ""},
    {u"窗口", u"", u"onStop", true, ""},
    {u"窗口", u"", u"onDestroy", true, ""},
    {u"窗口", u"", u"onRestart", true, ""},
    {u"窗口", u"", u"onBackPressed", true, ""},
    {u"窗口", u"", u"finish", true, ""},
    {u"窗口", u"整数 a", u"onTrimMemory", true, ""},
    {u"窗口", u"逻辑型 a", u"onWindowFocusChanged", true, ""},
    {u"窗口", u"整数 a", u"getString", true, ""},
    // what the library window calls on itself, and what the generated code declares
    {u"窗口", u"文本型 a", u"checkSelfPermission", true, ""},
    {u"窗口", u"", u"onCreateAndroidViews", true, ""},
    {u"窗口", u"整数 a", u"setContentView", true, ""},
    // the native views the control settings name, and View
    {u"文本框", u"整数 a", u"setText", true, ""},
    {u"线性布局", u"整数 a", u"setOrientation", true, ""},
    {u"编辑框", u"", u"onAttachedToWindow", true, ""},
    // Object's
    {u"", u"", u"toString", true, ""},
    {u"", u"", u"hashCode", true, ""},
    // near misses: other parameters, another case, another name
    {u"窗口", u"整数 a", u"onStart", false, "5"},
    {u"窗口", u"", u"OnStart", false, ""},
    {u"窗口", u"", u"onstart", false, ""},
    {u"窗口", u"", u"onStart2", false, ""},
    {u"窗口", u"文本型 a", u"finish", false, "\"x\""},
    {u"窗口", u"整数 a, 整数 b", u"onResume", false, "1, 2"},
    {u"窗口", u"", u"GetAndroidActivityLayouts", false, ""},
    {u"按钮", u"整数 a", u"GetNativeView", false, "3"},
    {u"按钮", u"", u"getNativeView", false, ""},
    {u"文本框", u"逻辑型 a", u"setText", false, "true"},
    {u"线性布局", u"文本型 a", u"setOrientation", false, "\"v\""},
    {u"", u"整数 a", u"toString", false, "4"},
    {u"", u"长整数 a", u"hashCode", false, "4L"},
    {u"", u"", u"onPause", false, ""},
};

std::u16string CaseClass(size_t k) {
    const NameCase& c = kNameCases[k];
    const std::u16string n = gUtf8ToUtf16(std::to_string(k));
    std::u16string o = u"class public 类" + n + (c.base[0] ? u" : " + std::u16string(c.base) : u"") + u"\n";
    o += u"  method public 整数 法" + n + u"(" + c.parameters + u")\n    attr @输出名 = " + c.name + u"\n";
    return o + u"    返回(" + gUtf8ToUtf16(std::to_string(100 + k)) + u")\n";
}

TEST(OverrideNamesTest, NamesThatMeetAnInheritedMethodAreRefusedNearMissesRun) {
    std::u16string refused_outline = u"package t.refused\n", taken_outline = u"package t.taken\n";
    std::vector<std::string> expected_reports;
    for (size_t k = 0; k < std::size(kNameCases); ++k) {
        if (kNameCases[k].refused) {
            refused_outline += CaseClass(k);
            expected_reports.push_back(
                Report((u"法" + gUtf8ToUtf16(std::to_string(k))).c_str(), 163, kNameCases[k].name));
        } else {
            taken_outline += CaseClass(k);
        }
    }
    GeneratedProgram refused;
    ASSERT_TRUE(LibraryAndProgram(refused, refused_outline));
    refused.program.Run();
    EXPECT_EQ(refused.program.Reports(), expected_reports);

    GeneratedProgram taken;
    ASSERT_TRUE(LibraryAndProgram(taken, taken_outline));
    taken.Generate();
    ASSERT_EQ(taken.program.Reports(), std::vector<std::string>{});

    const fs::path folder = fs::path(testing::TempDir()) / ("tessor-javagen-names-" + std::to_string(getpid()));
    fs::remove_all(folder);
    std::vector<std::string> sources;
    for (const auto& [name, text] : taken.files) {
        CPrgElement* cls = taken.program.Find(name);
        ASSERT_NE(cls, nullptr);
        const fs::path file = gJavaSourceFile(folder / "src", cls);
        std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
        sources.push_back(file.string());
    }
    for (const auto& entry : fs::recursive_directory_iterator(LAUNCH_STUB_SOURCES "/android"))
        if (entry.path().extension() == ".java") sources.push_back(entry.path().string());
    // each class made (a window started as Android starts it) and its method called
    std::string driver = "public class NamesDriver {\n    public static void main (String[] args) {\n";
    std::vector<std::string> expected_output;
    for (size_t k = 0; k < std::size(kNameCases); ++k) {
        const NameCase& c = kNameCases[k];
        if (c.refused) continue;
        const std::string n = std::to_string(k);
        CMemBuffer java_class;
        gGetJavaClassName(nullptr, taken.program.Find(u"类" + gUtf8ToUtf16(n)), java_class);
        const std::string type = gUtf16ToUtf8(java_class.GetText());
        driver += "        { " + type + " o = new " + type + " ();";
        if (std::u16string(c.base) == u"窗口") driver += " o.launch ();";
        driver += " System.out.println (\"" + n + "=\" + o." + gUtf16ToUtf8(c.name) + " (" + c.arguments + ")); }\n";
        expected_output.push_back(n + "=" + std::to_string(100 + k));
    }
    driver += "    }\n}\n";
    std::ofstream(folder / "NamesDriver.java", std::ios::binary) << driver;
    sources.push_back((folder / "NamesDriver.java").string());
    int32_t exit_code = -1;
    const std::string log = gCompileJava(sources, (folder / "classes").string(), &exit_code);
    ASSERT_EQ(exit_code, 0) << log << driver;
    const std::string output = gRunJavaMain((folder / "classes").string(), u"NamesDriver", &exit_code);
    EXPECT_EQ(exit_code, 0) << output;
    std::vector<std::string> lines;
    gForEachTextLine(output, [&](const std::string& line) {
        if (!line.empty()) lines.push_back(line);
    });
    EXPECT_EQ(lines, expected_output) << output;
    fs::remove_all(folder);
}

}  // namespace
