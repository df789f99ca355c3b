// The base class library built beside the plug-in: its documents load, pass
// the pre-processor without a diagnostic, and their Java, with a window of a
// user program that holds widgets and answers a button's click (the
// program's start-up window, declaring a permission granted at run time),
// compiles against the Android stubs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "foundation/stream.h"
#include "android/build/paoutputgen.h"
#include "javagen_support.h"

namespace {

namespace fs = std::filesystem;

CPrgDocData* LoadDocument(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return nullptr;
    auto* doc = new CPrgDocData;
    CMemoryInputStream stream(bytes.data(), int64_t(bytes.size()));
    if (!doc->Load(stream, nullptr)) {
        doc->Release();
        return nullptr;
    }
    return doc;
}

TEST(BaseLibraryTest, GroupListsTheDocument) {
    std::ifstream in(ANDROID_LIBRARY_GROUP, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_EQ(text[0], u'\uFEFF');
    EXPECT_NE(text.find(u"doc_format_version = 1\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"file.name = \"安卓基本类.q\"\r\n"), std::u16string::npos);
}

TEST(BaseLibraryTest, PassesThePreprocessorAndCompiles) {
    CPrgDocData* library = LoadDocument(ANDROID_LIBRARY_DOCUMENT);
    ASSERT_TRUE(library);
    GeneratedProgram program;
    program.program.documents.Append(library, 0, u"/plugins/安卓基本类.q");
    library->Release();
    // a window of a user program with widgets, answering the button's click
    // It is the start-up window of a program that declares the camera
    // permission, which Android grants only at run time.
    program.Add(
        u"package app.main\n  attr @安卓.权限需求 = android.permission.CAMERA, INTERNET\n"
        u"class public 主窗口 : 窗口\n  var 按钮 确定\n  var 文本框 标签\n  var 线性布局 面板\n"
        u"  var 整数 次数\n  method receiver 整数 按钮_被单击(按钮 来源)\n    次数 = 次数 + 1\n    "
        u"标签.置文本(\"点击\")\n"
        u"    返回(0)\n");
    program.services.native_view_class = [](void*, const CPrgElement* control) -> const char16_t* {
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
    };
    program.program.Run();
    // the output generator's attribute checks collect the permissions; its
    // layout binding step writes the start-up window's list of them
    PA_OUTPUT_INPUT input;
    input.documents = &program.program.documents;
    input.start_class = program.program.Find(u"主窗口");
    CPAOutputGenerator generator(input);
    generator.CheckAndroidAttributes();
    EXPECT_EQ(generator.GetPermissions(),
              (std::vector<std::u16string>{u"android.permission.CAMERA", u"android.permission.INTERNET"}));
    program.services.user = &generator;
    program.services.layout_binding = [](void* user, JAVA_CLASS_GEN_CONTEXT& context) {
        static_cast<CPAOutputGenerator*>(user)->GenerateRuntimePermissionCode(
            context.class_element, context.sections[JAVA_SECTION_LAYOUT_BINDING]);
    };
    program.Emit();
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{});

    const fs::path folder = fs::path(testing::TempDir()) / "tessor-javagen-library";
    fs::remove_all(folder);
    CMemBuffer args, line, out;
    gAppendQuotedArgument(args, u"-encoding");
    gAppendQuotedArgument(args, u"UTF-8");
    gAppendQuotedArgument(args, u"-nowarn");
    gAppendQuotedArgument(args, u"-d");
    gAppendQuotedArgument(args, gUtf8ToUtf16((folder / "classes").string()).c_str());
    for (const auto& [name, text] : program.files) {
        CPrgElement* cls = program.program.Find(name);
        ASSERT_TRUE(cls);
        fs::path dir = folder / "src" /
                       gUtf16ToUtf8(cls->GetDocument()->GetPackageElement()->GetCompilingData()->output_name.GetText());
        fs::create_directories(dir);
        fs::path file = dir / (gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()) + ".java");
        std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
        gAppendQuotedArgument(args, gUtf8ToUtf16(file.string()).c_str());
    }
    for (const auto& entry : fs::recursive_directory_iterator(ANDROID_STUB_SOURCES))
        if (entry.path().extension() == ".java")
            gAppendQuotedArgument(args, gUtf8ToUtf16(entry.path().string()).c_str());
    int32_t exit_code = -1;
    gRunConsoleCommand(gBuildCommandLine(u"/usr/lib/jvm/default-java/bin/javac", args.GetText(), line), nullptr,
                       kConsoleUtf8, &out, &out, false, &exit_code, nullptr);
    EXPECT_EQ(exit_code, 0) << gUtf16ToUtf8(out.GetText());
    // the window creates its widgets around native views and connects the click
    const std::string window = program.Java(u"主窗口");
    EXPECT_NE(window.find("new tessor.android.AndroidButton (new android.widget.Button (this))"), std::string::npos)
        << window;
    EXPECT_NE(window.find(".rl_AndroidButton_Clicked (new tessor.android.AndroidButton.re_Clicked ()  {"),
              std::string::npos)
        << window;
    // it overrides the library window's list of permissions to ask for when
    // first shown: the camera, not the internet (granted at installation)
    EXPECT_NE(window.find("    @Override\n    protected String[] GetAndroidRuntimePermissions () {\n"
                          "        return new String[] {\"android.permission.CAMERA\"};\n    }\n"),
              std::string::npos)
        << window;
    // the library window asks once, for what is not granted yet, in one request
    const std::string library_window = program.Java(u"窗口");
    EXPECT_NE(library_window.find("protected void onStart ()"), std::string::npos) << library_window;
    size_t requests = 0;
    for (size_t at = library_window.find("requestPermissions ("); at != std::string::npos;
         at = library_window.find("requestPermissions (", at + 1))
        ++requests;
    EXPECT_EQ(requests, 1u) << library_window;
}

}  // namespace
