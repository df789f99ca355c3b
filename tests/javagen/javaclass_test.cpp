// Golden texts of generated classes: constructor, members, methods, blocks,
// events and their listeners, window controls, and the line tags.
#include <gtest/gtest.h>

#include <map>

#include "android/messages/pamessages.h"
#include "javagen_support.h"

namespace {

// Formats message text number with the given arguments into wide text, then joins the element's
// text, ": " and that text in UTF-8, the form in which Reports() entries are compared; for
// example, BuildReport(u"接收事件", 121, u"Quiet") gives "接收事件: " followed by message 121 with Quiet
// filled in.
template <typename... Args>
std::string BuildReport(const char16_t* element, int32_t number, Args... args) {
    std::u16string text;
    gFormatWide(text, gGetBuildMessageText(number), args...);
    return gUtf16ToUtf8(element) + ": " + gUtf16ToUtf8(text);
}

// Takes its argument by value and erases every "rg_A", searching again from the start after each
// erase, so golden texts can use plain names: "rg_Ax = 1" becomes "x = 1".
std::string WithoutNamePrefix(std::string java) {
    for (size_t at; (at = java.find("rg_A")) != std::string::npos;) java.erase(at, 4);
    return java;
}

// A public member and method come after the empty default constructor, and 整数 becomes int.
TEST(JavaClassTest, MemberConstructorAndSum) {
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public A\n  var public 整数 x\n  method public 整数 sum(整数 p, 整数 q)\n"
        u"    返回(p + q)\n");
    program.Generate();
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"A")),
              "\npackage a.b;\n\npublic class A  {\n    public A ()  { }\n    public int x;\n"
              "    public int sum (int p, int q)  {\n        return (p + q);\n    }\n}\n");
    // Comparing with an empty vector also makes any unexpected message show up in the failure
    // output.
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{});
}

// A method without public is protected, an 另如 without a condition becomes else, and an empty 如果
// still gets its braces. The counted loop 循环(10, 0, i, -2) runs on a long temporary rp_1, numbered
// 1 because the counter starts there. It compares with >= because the step is negative and steps
// by (long) i - 2, so changes to i in the body carry over.
TEST(JavaClassTest, Blocks) {
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public A\n  method 整数 pick(整数 p)\n    var 整数 i\n    如果(p > 10)\n      返回(1)\n"
        u"    另如(p > 5)\n      返回(2)\n    另如\n      p = 0\n    判断循环(p < 3)\n      p = p + 1\n"
        u"    循环(10, 0, i, -2)\n      p = p + i\n    如果(p == 0)\n    返回(p)\n");
    program.Generate();
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"A")),
              "\npackage a.b;\n\npublic class A  {\n    public A ()  { }\n    protected int pick (int p)  {\n"
              "        int i;\n        if (p > 10)\n        {\n            return (1);\n        }\n"
              "        else if (p > 5)\n        {\n            return (2);\n        }\n        else\n        {\n"
              "            p = 0;\n        }\n        while (p < 3)\n        {\n            p = p + 1;\n        }\n"
              "        for (long rp_1 = 10; (i = (int) rp_1) == rp_1 && rp_1 >= 0; rp_1 = (long) i - 2)\n"
              "        {\n            p = p + i;\n        }\n"
              "        if (p == 0)\n        {\n        }\n        return (p);\n    }\n}\n");
}

// Btn's event becomes a listener interface, a listener field, a registration method and a method
// that dispatches to the listener or answers 0 when there is none. Each 接收事件 on make() stores the
// call in its own temporary, so make() runs once per registration. Because make() is typed Btn,
// the Btn receiver is chosen for it; ok is declared Sub, so it gets Sub_clicked.
TEST(JavaClassTest, EventsAndListeners) {
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public Btn\n  method public event 整数 clicked(整数 n)\n"
        u"class public Sub : Btn\n"
        u"class public Win\n  var Sub ok\n  method receiver 整数 Sub_clicked(Sub src, 整数 n)\n    返回(n)\n"
        u"  method receiver 整数 Btn_clicked(Btn src, 整数 n)\n    返回(0 - n)\n  method Btn make()\n    返回(ok)\n  "
        u"method start\n    接收事件(make())\n    接收事件(make())\n    接收事件(ok)\n"
        u"class public Quiet\n  method start(Btn b)\n    接收事件(b)\n");
    // Generate runs the checks before emitting, so reports from both stages appear in Reports().
    program.Generate();
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"Btn")),
              "\npackage a.b;\n\npublic class Btn  {\n    public Btn ()  { }\n"
              "    public static interface re_clicked  {\n        int dispatch (Btn objSource, int n);\n"
              "    }\n    protected re_clicked rd_Aclicked;\n"
              "    public void rl_Btn_clicked (re_clicked objListener)  {\n"
              "        rd_Aclicked = objListener;\n    }\n    public int clicked (int n)  {\n"
              "        if (rd_Aclicked != null)\n            return rd_Aclicked.dispatch (this, n);\n"
              "        else\n            return 0;\n    }\n}\n");
    // the member's listener goes to the initialiser block; a source parameter
    // of a derived class gets a cast; temporaries are numbered on
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"Win")),
              "\npackage a.b;\n\npublic class Win  {\n    public Win ()  { }\n"
              "    protected Sub ok = new Sub ();\n    {\n"
              "        ok.rl_Btn_clicked (new Btn.re_clicked ()  {\n"
              "            public int dispatch (Btn objSource, int n)  {\n"
              "                return Sub_clicked ((Sub)objSource, n);\n            }\n        });\n    }\n"
              "    protected int Sub_clicked (Sub src, int n1)  {\n        return (n1);\n    }\n"
              "    protected int Btn_clicked (Btn src1, int n2)  {\n        return (0 - n2);\n    }\n"
              "    protected Btn make ()  {\n        return (ok);\n    }\n"
              "    protected void start ()  {\n        Btn rp_1 = make ();\n"
              "        rp_1.rl_Btn_clicked (new Btn.re_clicked ()  {\n"
              "            public int dispatch (Btn objSource, int n)  {\n"
              "                return Btn_clicked (objSource, n);\n            }\n        });\n"
              "        Btn rp_2 = make ();\n        rp_2.rl_Btn_clicked (new Btn.re_clicked ()  {\n"
              "            public int dispatch (Btn objSource, int n)  {\n"
              "                return Btn_clicked (objSource, n);\n            }\n        });\n"
              "        ok.rl_Btn_clicked (new Btn.re_clicked ()  {\n"
              "            public int dispatch (Btn objSource, int n)  {\n"
              "                return Sub_clicked ((Sub)objSource, n);\n            }\n        });\n    }\n"
              "}\n");
    // Quiet declares no receiver method, and its 接收事件 yields message 121 naming Quiet as the only
    // report.
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{BuildReport(u"接收事件", 121, u"Quiet")});
}

}  // namespace

namespace {

// A line starting with @ is copied as Java without the @, and a const becomes static final. A 文本型
// member starts as "" or as its quoted value, a long literal gets L, and an array member is made
// with its dimensions. A ref member stays null while a plain object member gets new A (). The
// static local calls becomes a private static field set to 0.
TEST(JavaClassTest, MembersAndInitialisation) {
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public A\n  line @public static int hits;\n  const 整数 LIMIT = 10\n"
        u"  var public static 整数 count\n  var 逻辑型 on = 真\n  var 逻辑型 off = 假\n  var 文本型 name\n"
        u"  var 文本型 word = abc\n  var 长整数 big = 5000000000\n  var 整数[3][4] grid\n  var ref A other\n"
        u"  var A mine\n  method 类初始化\n    count = 1\n  method 类清理\n  method f\n    var static 整数 calls\n"
        u"    calls = calls + 1\n    @hits++;\n");
    program.Generate();
    // the class initialiser is called by the constructor; the clean-up is
    // refused; a static local becomes a private static field
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"A")),
              "\npackage a.b;\n\npublic class A  {\n    public A ()  {\n        A_类初始化 ();\n    }\n"
              "    public static int hits;\n    protected static final int LIMIT = 10;\n"
              "    public static int count;\n    protected boolean on = true;\n"
              "    protected boolean off = false;\n    protected String name = \"\";\n"
              "    protected String word = \"abc\";\n    protected long big = 5000000000L;\n"
              "    protected int [][] grid = new int[3][4];\n    protected A other;\n"
              "    protected A mine = new A ();\n    private static int calls = 0;\n"
              "    protected void A_类初始化 ()  {\n        count = 1;\n    }\n    protected void f ()  {\n"
              "        calls = calls + 1;\n        hits++;\n    }\n}\n");
    // The 类清理 method is left out of the text and yields message 208 on A_类清理.
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{BuildReport(u"A_类清理", 208)});
}

// A window gets its context only in onCreate, so its controls are declared
// as fields but made, set up and connected to the window's handlers in its
// onCreateAndroidViews (which the base window calls from onCreate before the
// layout is bound); its class initialiser runs after that, from the base
// window's hook onAndroidActivityCreated (which its onCreate calls).
// Plain values and other objects stay field initialisers. A reference member
// is null until the program assigns it: it gets no listener at construction.
TEST(JavaClassTest, WindowControls) {
    // View and Act set output names and outside base classes through attributes. Label's size is a
    // property variable, so "attr size = 3" under title turns into an assignment.
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public View\n  attr @输出名 = @AndroidView\n  attr @外部基础类 = android.view.View\n"
        u"class public Label : View\n  var public 整数 size\n    attr @属性变量 = 真\n"
        u"  method public event 整数 tapped()\n"
        u"class public Act\n  attr @输出名 = @AndroidActivity\n  attr @外部基础类 = android.app.Activity\n"
        u"class public Win : Act\n  var Label title\n    attr size = 3\n  var Box box\n  var 整数 hits = 2\n"
        u"  var Count count\n  var ref Label spare\n  method 类初始化\n    hits = 5\n"
        u"  method receiver 整数 Label_tapped(Label src)\n    返回(hits)\n"
        u"class public Box : View\nclass public Count\n"
        u"class public Plain\n  var Label stray\n  method 类初始化\n");
    // Answers the TextView class only for an element whose text is Label and null for every other
    // one. Box therefore gets no native view: box stays a bare field and reports 149 and 150
    // follow.
    program.services.native_view_class = [](void*, const CPrgElement* control) -> const char16_t* {
        return gTextCmp(control->GetText(), u"Label") == 0 ? u"android.widget.TextView" : nullptr;
    };
    // The callback has to be set before generation, which reads it through services.
    program.Generate();
    // Win gets imports for the Android classes and extends the output name given to Act. title is
    // made in onCreateAndroidViews, where its property is set and its listener connected. count
    // keeps its field initialiser, and the ref member spare gets neither an object nor a listener.
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"Win")),
              "\npackage a.b;\n\nimport android.app.Activity;\nimport android.view.View;\n"
              "import android.view.ViewGroup;\nimport android.widget.*;\n\n"
              "public class Win extends AndroidActivity  {\n    public Win ()  { }\n"
              "    protected Label title;\n    protected Box box;\n    protected int hits = 2;\n"
              "    protected Count count = new Count ();\n    protected Label spare;\n"
              "    @Override\n    protected void onCreateAndroidViews ()  {\n"
              "        super.onCreateAndroidViews ();\n"
              "        title = new Label (new android.widget.TextView (this));\n        title.size = 3;\n"
              "        title.rl_Label_tapped (new Label.re_tapped ()  {\n"
              "            public int dispatch (Label objSource)  {\n"
              "                return Label_tapped (objSource);\n            }\n        });\n    }\n"
              "    @Override\n    protected void onAndroidActivityCreated ()  {\n"
              "        super.onAndroidActivityCreated ();\n        Win_类初始化 ();\n    }\n"
              "    protected void Win_类初始化 ()  {\n        hits = 5;\n    }\n"
              "    protected int Label_tapped (Label src)  {\n        return (hits);\n    }\n}\n");
    // a class that is no window keeps its class initialiser in the constructor
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"Plain")),
              "\npackage a.b;\n\npublic class Plain  {\n    public Plain ()  {\n        Plain_类初始化 ();\n"
              "    }\n    protected Label stray;\n    protected void Plain_类初始化 ()  {\n    }\n}\n");
    // Order matters here: box (149, naming Box), then Box (150), then stray (143), the Label
    // member of Plain, which is no window.
    EXPECT_EQ(program.program.Reports(),
              (std::vector<std::string>{BuildReport(u"box", 149, u"Box"), BuildReport(u"Box", 150),
                                        BuildReport(u"stray", 143)}));
    // the moved lines keep the tags of the elements that produced them
    const CJavaText& text = *program.texts[u"Win"];
    // Maps each line's text, with the prefix removed, to its tag. Identical lines overwrite each
    // other, so only distinct lines are looked up below.
    std::map<std::string, uint64_t> tags;
    const std::string all = gUtf16ToUtf8(text.GetText());
    int64_t line = 0;
    // Only lines ending in "\r\n" are counted, so line keeps the same index that GetLineTag uses.
    for (size_t start = 0, at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2, ++line)
        tags[WithoutNamePrefix(all.substr(start, at - start))] = text.GetLineTag(line);
    // Element ids are found by slash-separated paths from the class down.
    auto id = [&](const char16_t* path) { return program.program.Find(path)->GetId(); };
    EXPECT_EQ(tags["        title = new Label (new android.widget.TextView (this));"], id(u"Win/title"));
    EXPECT_EQ(tags["        title.size = 3;"], id(u"Win/title"));
    EXPECT_EQ(tags["    protected void onCreateAndroidViews ()  {"], id(u"Win"));
    EXPECT_EQ(tags["        Win_类初始化 ();"], id(u"Win/Win_类初始化"));
}

}  // namespace

namespace {

// Every generated line carries the element that produced it.
TEST(JavaClassTest, LineTags) {
    // Statement paths use #n for the nth statement in a body and nest for bodies within bodies, so
    // A/f/#0/#0 is the return inside the if.
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public A\n  var static 整数 x\n  method 整数 f(整数 p)\n    如果(p > 1)\n      返回(1)\n"
        u"    返回(p)\n");
    program.Generate();
    const CJavaText& text = *program.texts[u"A"];
    std::vector<std::string> lines;
    {
        std::string all = gUtf16ToUtf8(text.GetText());
        size_t start = 0;
        for (size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(WithoutNamePrefix(all.substr(start, at - start)));
    }
    // Holds only if every line, the last one included, ends with "\r\n".
    ASSERT_EQ(int64_t(lines.size()), text.GetLineCount());
    auto id = [&](const char16_t* path) { return program.program.Find(path)->GetId(); };
    // The opening lines, the constructor and the closing brace carry the class's tag. An if's
    // condition line and both of its braces carry the if statement's tag.
    const std::vector<std::pair<std::string, uint64_t>> expected = {
        {"", id(u"A")},
        {"package a.b;", id(u"A")},
        {"", id(u"A")},
        {"public class A  {", id(u"A")},
        {"    public A ()  { }", id(u"A")},
        {"    protected static int x;", id(u"A/x")},
        {"    protected int f (int p)  {", id(u"A/f")},
        {"        if (p > 1)", id(u"A/f/#0")},
        {"        {", id(u"A/f/#0")},
        {"            return (1);", id(u"A/f/#0/#0")},
        {"        }", id(u"A/f/#0")},
        {"        return (p);", id(u"A/f/#1")},
        {"    }", id(u"A/f")},
        {"}", id(u"A")},
    };
    ASSERT_EQ(lines.size(), expected.size());
    // Streaming i into each failure names the line that differs.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i].first) << i;
        EXPECT_EQ(text.GetLineTag(int64_t(i)), expected[i].second) << i;
    }
}

}  // namespace

namespace {

// Attributes that set properties of a variable's class become assignments:
// of members in the initialiser blocks, of locals after their declaration.
TEST(JavaClassTest, PropertyAssignments) {
    // K's width is a property variable, so each "attr width = n" below a K variable becomes an
    // assignment.
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public K\n  var public 整数 width\n    attr @属性变量 = 真\n"
        u"class public A\n  var K k\n    attr width = 5\n  var static K shared\n    attr width = 6\n"
        u"  method public 整数 f\n    var K local\n      attr width = 7\n    返回(local.width)\n");
    program.Generate();
    // The static block that sets shared comes before the instance block that sets k. The local is
    // made at its declaration and set on the next line.
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"A")),
              "\npackage a.b;\n\npublic class A  {\n    public A ()  { }\n    protected K k = new K ();\n"
              "    protected static K shared = new K ();\n    static {\n        shared.width = 6;\n    }\n"
              "    {\n        k.width = 5;\n    }\n    public int f ()  {\n        K local = new K ();\n"
              "        local.width = 7;\n        return (local.width);\n    }\n}\n");
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{});
}

}  // namespace

namespace {

// A counted loop whose step is no non-zero numeric constant (the checks
// refuse such loops first) is an internal error here, and its body is not
// written without the loop head.
TEST(JavaClassTest, LoopWithoutAConstantStep) {
    // 循环's operands are start, end, variable and step, here 0, 9, i and 2.
    GeneratedProgram program;
    program.Add(
        u"package a.b\nclass public A\n  method 整数 f(整数 p)\n    var 整数 i\n    循环(0, 9, i, 2)\n"
        u"      p = p + i\n    返回(p)\n");
    // Run alone performs the checks; Emit later generates without running them again, so the flag
    // change below is not checked.
    program.program.Run();
    // %3 is the fourth operand of the second statement of f, which is the step 2.
    CPrgElement* step = program.program.Find(u"A/f/#1/%3");
    ASSERT_TRUE(step && step->GetCompilingData());
    // Clearing only the constant flag leaves the step otherwise as the checks resolved it.
    step->GetCompilingData()->flags &= ~uint32_t(PRG_CDATA_CONSTANT);
    program.Emit();
    // Both the loop and its body are missing, while the declaration of i and the return are still
    // written.
    EXPECT_EQ(WithoutNamePrefix(program.Java(u"A")),
              "\npackage a.b;\n\npublic class A  {\n    public A ()  { }\n    protected int f (int p)  {\n"
              "        int i;\n        return (p);\n    }\n}\n");
    // The single report is message 75 on 循环 with the argument 4.
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{BuildReport(u"循环", 75, 4)});
}

}  // namespace

namespace {

// Comment lines among the members: "// " and the text; an empty one is an
// empty line.
TEST(JavaClassTest, MemberComments) {
    GeneratedProgram program;
    program.Add(u"package a.b\nclass public A\n  var 整数 x\n");
    // the checks drop plain comments, so they are added after them
    program.program.Run();
    // Group 1 of the class holds its members, as the expected text shows.
    CPrgElementGroup* members = program.program.Find(u"A")->GetChildGroup(1);
    // Position 0 puts this comment before x and is written as "// counters".
    members->InsertNewElement(PRG_COMMENT, 0)->SetCommentText(u"counters");
    // Position -1 appends a comment after x; it has no text and comes out as an empty line.
    members->InsertNewElement(PRG_COMMENT, -1);
    program.Emit();
    EXPECT_EQ(
        WithoutNamePrefix(program.Java(u"A")),
        "\npackage a.b;\n\npublic class A  {\n    public A ()  { }\n    // counters\n    protected int x;\n\n}\n");
    EXPECT_EQ(program.program.Reports(), std::vector<std::string>{});
}

}  // namespace
