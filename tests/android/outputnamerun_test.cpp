// Output names, the start-up class and library pruning in whole runs of the
// pass order over programs from the program builder. (The test sink turns a
// name into ASCII by putting "A" in front of it.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/precompile/prepasses.h"
#include "progbuilder.h"

namespace {

std::u16string OutputNameAt(const TestProgram& program, std::u16string_view path) {
    const CPrgElementCompilingData* data = program.Data(path);
    return data ? data->output_name.GetText() : u"<none>";
}

// Adds a document under another folder than the project's.
CPrgDocData* AddAt(TestProgram& program, const char16_t* path, std::u16string_view outline) {
    CPrgDocData* doc = progbuilder::BuildDocument(outline);
    program.documents.Append(doc, program.documents.GetCount(), path);
    doc->Release();
    return doc;
}

TEST(OutputNameRunTest, GeneratedNames) {
    TestProgram program;
    program.Add(u"package a.b\nclass public 中文\n  var 整数 宽度");
    program.Add(u"package c.d\nclass public 中文\n  method public 整数 取值(整数 参数)\n    返回(参数)");
    EXPECT_EQ(program.Run(), 1);
    EXPECT_EQ(program.Reports(), std::vector<std::string>{});
    ASSERT_EQ(program.documents.GetCount(), 2);
    const CPrgElement* first = program.documents.GetAt(0)->doc->GetRootGroup().GetElementAt(1);
    const CPrgElement* second = program.documents.GetAt(1)->doc->GetRootGroup().GetElementAt(1);
    EXPECT_EQ(std::u16string(first->GetCompilingData()->output_name.GetText()), u"rg_A中文");
    EXPECT_EQ(std::u16string(second->GetCompilingData()->output_name.GetText()), u"rg_A中文1");
    EXPECT_EQ(OutputNameAt(program, u"中文/宽度"), u"rg_A宽度");
    EXPECT_EQ(OutputNameAt(program, u"中文/取值/参数"), u"rg_A参数");

    // The debug information names them by document.
    uint64_t id = 0;
    const CPrgDebugInfo* info = program.holder.debug_info->FindOutputName(u"rg_A中文1", &id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::u16string(info->GetDocumentName().GetText()), u"*doc1.q");
    EXPECT_EQ(id, second->GetId());
}

// A class's output name asked for in a statement is written out in the
// run, in its own document, also when no other document has such a text.
TEST(OutputNameRunTest, ClassOutputNamesAreWrittenOut) {
    TestProgram program;
    program.Add(u"package e.f\nclass public C\n  var 整数 x");
    program.Add(u"package a.b\nclass public A\n  var 文本型 s\n  method g\n    s = 取类输出名(c.d.B)");
    program.Add(u"package c.d\nclass public B");
    EXPECT_EQ(program.Run(), 1);
    EXPECT_EQ(program.Reports(), std::vector<std::string>{});
    EXPECT_EQ(program.Tree(u"A/g/#0"), "=[s \"rg_Ac.d.rg_AB\"]");
}

TEST(OutputNameRunTest, UserNames) {
    {
        SCOPED_TRACE("one name on classes of two documents");
        TestProgram program;
        program.Add(u"package a.b\nclass public 甲\n  attr @输出名 = Same");
        program.Add(u"package c.d\nclass public 乙\n  attr @输出名 = Same");
        EXPECT_EQ(program.Run(), 0);
        EXPECT_EQ(program.Reports(),
                  (std::vector<std::string>{Report(u"乙", 161, u"Same"), Report(u"甲", 162, u"甲")}));
        EXPECT_EQ(OutputNameAt(program, u"甲"), u"Same");
        EXPECT_EQ(OutputNameAt(program, u"乙"), u"rg_A乙");
    }
    for (const char16_t* value : {u"int", u"com.int.app"}) {
        SCOPED_TRACE(gUtf16ToUtf8(value));
        TestProgram program;
        program.Add(u"package a.b\nclass public 甲\n  attr @输出名 = " + std::u16string(value));
        EXPECT_EQ(program.Run(), 0);
        EXPECT_EQ(program.Reports(), std::vector<std::string>{Report(u"甲", 163, value)});
        EXPECT_EQ(OutputNameAt(program, u"甲"), u"rg_A甲");
    }
}

// A name the generated Java refers to without a package is refused where
// it would hide what the Java means: a class named String (文本型), Override
// (every redefined method) or AssertionError (调试检查), the window's
// imports, the native view a control setting names (the window code casts
// to it under android.widget.*); a method the window calls on itself or
// the listener's dispatch, a final method of every Java class (wait); a
// variable named as a parameter beside the generated ones. The same
// names stay free where they hide nothing, and near names stay free.
TEST(OutputNameRunTest, NamesTheGeneratedJavaUsesAreRefused) {
    struct Case {
        const char16_t* where;  // the element given the name
        const char16_t* value;
        bool refused;
    } cases[] = {
        {u"甲", u"String", true},          {u"甲", u"Override", true},      {u"甲", u"AssertionError", true},
        {u"甲", u"Activity", true},        {u"甲", u"View", true},          {u"甲", u"ViewGroup", true},
        {u"甲", u"android", true},         {u"甲", u"MyWidget", true},      {u"甲", u"Strings", false},
        {u"甲", u"Button1", false},        {u"甲", u"Object", false},       {u"甲/处理", u"dispatch", true},
        {u"甲/处理", u"findViewById", true}, {u"甲/处理", u"setContentView", true},
        {u"甲/处理", u"onCreateAndroidViews", true}, {u"甲/处理", u"onAndroidActivityCreated", true},
        {u"甲/处理", u"GetAndroidRuntimePermissions", true}, {u"甲/处理", u"onCreate", true},
        {u"甲/处理", u"wait", true},       {u"甲/处理", u"getClass", true}, {u"甲/处理", u"notifyAll", true},
        {u"甲/处理", u"toString", false},  {u"甲/处理", u"hashCode", false},
        {u"甲/处理", u"String", false},    {u"甲/处理/局部", u"objSource", true}, {u"甲/值", u"objListener", true},
        {u"甲/值", u"savedInstanceState", true}, {u"甲/值", u"View", false}, {u"甲/处理", u"dispatch2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(std::u16string(c.where) + u" " + c.value));
        std::u16string outline = u"package a.b\nclass public 甲\n";
        std::u16string named = u"    attr @输出名 = " + std::u16string(c.value) + u"\n";
        const std::u16string where = c.where;
        if (where == u"甲") outline += named;
        outline += u"  var 整数 值\n";
        if (where == u"甲/值") outline += named;
        outline += u"  method 处理(整数 参数)\n";
        if (where == u"甲/处理") outline += named;
        outline += u"    var 整数 局部\n";
        if (where == u"甲/处理/局部") outline += u"  " + named;
        // a control class of the window library's kind, whose setting names its native view
        outline += u"class public 视图\n    attr @输出名 = @AndroidView\nclass public 控件 : 视图\n"
                   u"    attr @安卓.窗口组件.布局配置 = \"native_class = MyWidget\\nhidden = 真\"\n";
        TestProgram program;
        program.Add(outline);
        program.Run();
        const CPrgElement* element = program.Find(where);
        ASSERT_NE(element, nullptr);
        std::vector<std::string> refusals;
        for (const std::string& report : program.Reports())
            if (report.find(gUtf16ToUtf8(c.value)) != std::string::npos) refusals.push_back(report);
        if (c.refused) {
            EXPECT_EQ(refusals, std::vector<std::string>{Report(element->GetText(), 163, c.value)});
            EXPECT_NE(OutputNameAt(program, where), c.value);
        } else {
            EXPECT_EQ(refusals, std::vector<std::string>{});
            EXPECT_EQ(OutputNameAt(program, where), c.value);
        }
    }
}

TEST(OutputNameRunTest, StartUpClassAndMethod) {
    {
        SCOPED_TRACE("two start-up classes");
        TestProgram program;
        program.Add(u"package a.b\nclass public 启动类");
        program.Add(u"package c.d\nclass public 启动类");
        EXPECT_EQ(program.Run(), 0);
        EXPECT_EQ(program.Reports(), (std::vector<std::string>{Report(u"启动类", 151), Report(u"启动类", 152)}));
        EXPECT_EQ(program.holder.start_class, program.documents.GetAt(1)->doc->GetRootGroup().GetElementAt(1));
    }
    {
        SCOPED_TRACE("start-up methods");
        TestProgram program;
        program.Add(
            u"package a.b\n"
            u"class 启动类\n"
            u"  method public 整数 启动方法(整数 参数)\n"
            u"    返回(参数)\n"
            u"  method public 文本型 启动方法\n"
            u"    返回(\"\")\n");
        EXPECT_EQ(program.Run(), 0);
        // Two members of one name are reported by the class check first.
        EXPECT_EQ(program.Reports(),
                  (std::vector<std::string>{Report(u"启动方法", 61, u"启动方法"), Report(u"启动方法", 62, u"启动方法"),
                                            Report(u"启动类", 9), Report(u"启动方法", 155), Report(u"启动方法", 155)}));
        EXPECT_EQ(program.holder.start_method, nullptr);
        EXPECT_TRUE(program.Find(u"启动类")->GetDeclFlags() & PRG_DECL_PUBLIC);
    }
    {
        SCOPED_TRACE("a private start-up method");
        TestProgram program;
        program.Add(u"package a.b\nclass public 启动类\n  method 整数 启动方法\n    返回(0)\n");
        EXPECT_EQ(program.Run(), 1);
        EXPECT_EQ(program.Reports(), std::vector<std::string>{Report(u"启动方法", 9)});
        EXPECT_EQ(program.holder.start_method, program.Find(u"启动类/启动方法"));
        EXPECT_TRUE(program.Find(u"启动类/启动方法")->GetDeclFlags() & PRG_DECL_PUBLIC);
    }
}

TEST(OutputNameRunTest, UnusedLibraryClassesGo) {
    TestProgram program;
    program.context.request.plugin_data_folder = u"/lib/";
    program.Add(u"package a.b\nclass public 应用\n  var 有用 对象");
    AddAt(program, u"/lib/base.q",
          u"package lib.base\n"
          u"class public 有用\n"
          u"  var 有用的成员类 成员\n"
          u"class public 有用的成员类\n"
          u"class public 无用\n"
          u"  var 被无用者用 成员\n"
          u"class public 被无用者用\n");
    CPrgDocData* unused_document = AddAt(program, u"/lib/unused.q", u"package lib.unused\nclass public 全无用");
    EXPECT_EQ(program.Run(), 1);
    EXPECT_EQ(program.Reports(), std::vector<std::string>{});
    EXPECT_NE(program.Find(u"有用"), nullptr);
    EXPECT_NE(program.Find(u"有用的成员类"), nullptr);
    EXPECT_EQ(program.Find(u"无用"), nullptr);
    EXPECT_EQ(program.Find(u"被无用者用"), nullptr);
    // A library document left without classes is dropped at the end.
    EXPECT_FALSE(program.Listed(unused_document));
    EXPECT_EQ(program.documents.GetCount(), 2);
}

}  // namespace
