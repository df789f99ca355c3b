// The Java methods a program class inherits, as the output-name checks read
// them: inline Java's declarations and calls, Android's table, and whether
// a method's parameters meet one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/precompile/javamethods.h"
#include "progbuilder.h"

namespace {

std::string Text(const JAVA_METHOD_SIGNATURE& s) {
    std::string out = gUtf16ToUtf8(s.name) + "(";
    for (size_t i = 0; i < s.parameters.size(); ++i) out += (i ? "," : "") + gUtf16ToUtf8(s.parameters[i]);
    return out + ")";
}

std::vector<std::string> Texts(const std::vector<JAVA_METHOD_SIGNATURE>& list) {
    std::vector<std::string> out;
    for (const JAVA_METHOD_SIGNATURE& s : list) out.push_back(Text(s));
    return out;
}

TEST(JavaMethodsTest, InlineJavaDeclaresAndCalls) {
    struct Case {
        const char16_t* java;
        std::vector<std::string> declared, called;
    };
    const Case cases[] = {
        // modifiers, a type, a name: declared; a constructor and a private one are not
        {u"public AndroidView (android.view.View view)  { m_view = view; }\n"
         u"public android.view.View GetNativeView ()  { return m_view; }\n"
         u"private void hidden (int a) { }\n"
         u"protected static final String[] list (int[] a, final java.util.List<String> b, Object... c) { return null; }",
         {"GetNativeView()", "list(int[],List,Object[])"},
         {}},
        // calls without an object, their arguments counted; none after a dot, "new" or "super"
        {u"@Override\nprotected void onStart ()  {\n    super.onStart ();\n"
         u"    String[] p = flag ? null : GetPermissions ();\n    if (p == null) return;\n"
         u"    for (String x : p) if (checkSelfPermission (x) != 0) count++;\n"
         u"    requestPermissions (java.util.Arrays.copyOf (p, count), 1);\n    return helper ();\n"
         u"    new Thread (() -> {});\n}",
         {"onStart()"},
         {"GetPermissions()", "checkSelfPermission(*)", "requestPermissions(*,*)", "helper()"}},
        // a method of an anonymous class is no member; texts and comments are no code
        {u"public AndroidButton (View v) {\n  v.setOnClickListener (new OnClickListener () {\n"
         u"    public void onClick (View w) { fire (); }\n  });\n}\n// void commented () {}\n"
         u"/* void blocked () {} */ String s = \"void quoted () {}\";",
         {},
         {"fire()"}},
    };
    for (const Case& c : cases) {
        std::vector<JAVA_METHOD_SIGNATURE> declared, called;
        gScanJavaMethods(c.java, declared, called);
        EXPECT_EQ(Texts(declared), c.declared) << gUtf16ToUtf8(c.java);
        EXPECT_EQ(Texts(called), c.called) << gUtf16ToUtf8(c.java);
    }
}

TEST(JavaMethodsTest, AndroidClassesFollowTheirSuperclasses) {
    std::vector<JAVA_METHOD_SIGNATURE> methods;
    ASSERT_TRUE(gAndroidApiMethods(u"android.app.Activity", methods));
    auto has = [&methods](const char* text) {
        for (const JAVA_METHOD_SIGNATURE& s : methods)
            if (Text(s) == text) return true;
        return false;
    };
    // Activity's own, ContextWrapper's, Context's, Object's
    for (const char* text : {"onStart()", "onKeyDown(int,KeyEvent)", "attachBaseContext(Context)",
                             "checkSelfPermission(String)", "toString()", "wait(long,int)"})
        EXPECT_TRUE(has(text)) << text;
    methods.clear();
    ASSERT_TRUE(gAndroidApiMethods(u"Button", methods));
    EXPECT_TRUE(has("setText(int)"));
    EXPECT_TRUE(has("setVisibility(int)"));
    EXPECT_FALSE(has("onStart()"));
    EXPECT_FALSE(gAndroidApiMethods(u"android.app.Unknown", methods));
}

TEST(JavaMethodsTest, ParametersMeetOnlyWhereJavaCouldNotTellThemApart) {
    const JAVA_METHOD_SIGNATURE key_down{u"onKeyDown", {u"int", u"KeyEvent"}};
    const JAVA_METHOD_SIGNATURE call{u"requestPermissions", {u"*", u"*"}};
    const JAVA_METHOD_SIGNATURE named{u"dispatch", {}, true};
    EXPECT_TRUE(gJavaSignatureMeets(key_down, u"onKeyDown", {u"int", u"KeyEvent"}));
    EXPECT_TRUE(gJavaSignatureMeets(key_down, u"onKeyDown", {u"int", u"*"}));
    EXPECT_FALSE(gJavaSignatureMeets(key_down, u"onKeyDown", {u"int", u"int"}));
    EXPECT_FALSE(gJavaSignatureMeets(key_down, u"onKeyDown", {u"int"}));
    EXPECT_FALSE(gJavaSignatureMeets(key_down, u"OnKeyDown", {u"int", u"KeyEvent"}));
    EXPECT_TRUE(gJavaSignatureMeets(call, u"requestPermissions", {u"String", u"long"}));
    EXPECT_FALSE(gJavaSignatureMeets(call, u"requestPermissions", {u"String"}));
    EXPECT_TRUE(gJavaSignatureMeets(named, u"dispatch", {u"int", u"int", u"int"}));
}

// A class's inline Java that calls a method of the program (of its class or
// above) by the output name given to it calls that method, as it means to:
// the name is taken. A method it declares is another matter, and so is a
// method below it that would take over what it calls.
TEST(JavaMethodsTest, InlineJavaCallingAProgramMethodLeavesItsNameFree) {
    TestProgram program;
    program.Add(
        u"package a.b\nclass public 甲\n  line @public void helper ()  { own (); other (); }\n"
        u"  method public 整数 自己()\n    attr @输出名 = own\n    返回(1)\n"
        u"class public 乙 : 甲\n  method public 整数 帮()\n    attr @输出名 = helper\n    返回(1)\n"
        u"  method public 整数 别()\n    attr @输出名 = other\n    返回(1)\n");
    program.Run();
    EXPECT_EQ(program.Reports(),
              (std::vector<std::string>{Report(u"帮", 163, u"helper"), Report(u"别", 163, u"other")}));
}

}  // namespace
