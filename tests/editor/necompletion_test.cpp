// Completion candidates, call arguments and tip texts of the program editor,
// on documents built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/core/necompletion.h"
#include "editor/core/nedocdata.h"
#include "editor/core/nesettings.h"
#include "editor/core/netiprecord.h"
#include "editor/core/rowlayout.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Plain prefix matching ignoring ASCII case, as the host's own matcher.
class PrefixComparator : public CInputMethodComparator {
public:
    // Stores the pattern for later IsMatch calls and counts each call in patterns, so a test can
    // see how often the completion code sets a pattern. It always returns true.
    bool SetPattern(const char16_t* text) override {
        pattern_ = text;
        ++patterns;
        return true;
    }
    // Matches only when the name is at least as long as the pattern and each pattern character
    // equals the name's character after both are folded. With prefix set, any longer name passes;
    // otherwise the lengths must be equal. Example: pattern "ab" against "ABc" folds to equal on
    // both characters, so it is true with prefix and false without it (3 ≠ 2).
    bool IsMatch(const char16_t* name, bool prefix) override {
        std::u16string n = name;
        if (n.size() < pattern_.size()) return false;
        for (size_t i = 0; i < pattern_.size(); ++i)
            if (Fold(n[i]) != Fold(pattern_[i])) return false;
        return prefix || n.size() == pattern_.size();
    }
    // Ignores its argument and always reports 1.
    int Release(intptr_t) override { return 1; }
    int patterns = 0;

private:
    // Lowers only 'A' to 'Z', by adding 32, so 'Q' becomes 'q'. Every other character, including
    // the CJK names used here, must match exactly.
    static char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
    std::u16string pattern_;
};

// Appends into child group 1 of cls, the member group in these tests, at position -1, as every
// insertion here does. A null data_type leaves the type text unset, while an empty string is still
// passed to SetTypeText. The flags are written even when they are 0.
CPrgElement* AddMember(CPrgElement* cls, int32_t type, const char16_t* name, const char16_t* data_type, int32_t flags) {
    CPrgElement* e = cls->GetOrCreateChildGroup(1)->InsertNewElement(type, -1);
    e->SetText(name);
    if (data_type) e->SetTypeText(data_type);
    e->SetDeclFlags(flags);
    return e;
}

// Package com.example; class 主窗口 (its method 计算 with a body) and class
// 工具 with static, public and private members; a second document of the
// package com.other with a public class 外部 and a private class 内部.
class CompletionTest : public ::testing::Test {
protected:
    // Reads root elements 0 and 1 without inserting them, so a fresh CNEPrgDocData must already
    // hold a package line and a first class. The body order matters: local_before comes before
    // outer, and local_after comes after it.
    void SetUp() override {
        doc = new CNEPrgDocData(nullptr, nullptr, 0);
        CPrgElementGroup& root = doc->GetRootGroup();
        root.GetElementAt(0)->SetText(u"com.example");
        window = root.GetElementAt(1);
        window->SetText(u"主窗口");
        field = AddMember(window, PRG_VARIABLE, u"计数", u"整数", 0);
        static_field = AddMember(window, PRG_VARIABLE, u"计数总", u"整数", PRG_DECL_STATIC);
        constant = AddMember(window, PRG_CONSTANT, u"计常", u"整数", 0);
        constant->SetValueText(u"3");
        method = AddMember(window, PRG_METHOD, u"计算", u"整数", 0);
        // Child group 0 of a method holds its parameters and group 1 its body, as the tests below
        // rely on.
        CPrgElementGroup* params = method->GetOrCreateChildGroup(0);
        param = params->InsertNewElement(PRG_VARIABLE, -1);
        param->SetText(u"计参");
        param->SetTypeText(u"整数");
        body = method->GetOrCreateChildGroup(1);
        local_before = body->InsertNewElement(PRG_VARIABLE, -1);
        local_before->SetText(u"计前");
        local_before->SetTypeText(u"工具");
        outer = body->InsertNewElement(PRG_STATEMENT, -1);
        outer->SetText(u"如果(真)");
        // inner sits in the child group of outer, not directly in the body, so a lookup from inner
        // has to climb through outer to reach the body's locals.
        inner = outer->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        // Inserted after outer, and so after inner in order; the first test expects this local not
        // to be offered.
        local_after = body->InsertNewElement(PRG_VARIABLE, -1);
        local_after->SetText(u"计后");
        local_after->SetTypeText(u"整数");

        // 私变 and 常量私 get flags 0, which the dot-completion and attribute tests use as the
        // non-public members.
        tool = root.InsertNewElement(PRG_CLASS, -1);
        tool->SetText(u"工具");
        AddMember(tool, PRG_METHOD, u"静方", u"", PRG_DECL_STATIC | PRG_DECL_PUBLIC);
        AddMember(tool, PRG_METHOD, u"实方", u"", PRG_DECL_PUBLIC);
        AddMember(tool, PRG_VARIABLE, u"私变", u"整数", 0);
        AddMember(tool, PRG_CONSTANT, u"常量甲", u"整数", PRG_DECL_PUBLIC)->SetValueText(u"1");
        AddMember(tool, PRG_CONSTANT, u"常量私", u"整数", 0)->SetValueText(u"2");

        // The second package name has three dotted parts for the package-chain test. Only 外部 is
        // given PRG_DECL_PUBLIC; 内部 keeps its default flags.
        other = new CNEPrgDocData(nullptr, nullptr, 0);
        other->GetRootGroup().GetElementAt(0)->SetText(u"com.other.deep");
        CPrgElement* pub = other->GetRootGroup().GetElementAt(1);
        pub->SetText(u"外部");
        pub->SetDeclFlags(PRG_DECL_PUBLIC);
        other->GetRootGroup().InsertNewElement(PRG_CLASS, -1)->SetText(u"内部");

        // Each request points at docs, so lookups of classes and packages outside doc go through
        // this list.
        docs.Append(doc, 0, u"/p/主窗口.q");
        docs.Append(other, 1, u"/p/外部.q");
    }
    // The list is released before the two documents it holds.
    void TearDown() override {
        docs.ReleaseAll();
        doc->Release();
        other->Release();
    }

    // Candidates for a statement line holding `text` with the caret at its end.
    std::vector<std::u16string> InStatement(CPrgElement* statement, const std::u16string& text,
                                            int64_t caret = -1) {
        // The element text is set to the same string as the request text, so code that reads
        // either one sees the same line.
        statement->SetText(text.c_str());
        NE_COMPLETION_REQUEST r = Request(statement, NE_ROW_STATEMENT, NE_CELL_TEXT, text, caret);
        return Gather(r);
    }
    NE_COMPLETION_REQUEST Request(CPrgElement* e, int32_t row_kind, int32_t cell_kind, const std::u16string& text,
                                  int64_t caret = -1) {
        NE_COMPLETION_REQUEST r;
        r.element = e;
        r.row_kind = row_kind;
        r.cell_kind = cell_kind;
        r.text = text;
        // A negative caret means the end of the text. For example, u"a = (整" has length 6, so the
        // caret becomes 6.
        r.caret = caret < 0 ? int64_t(text.size()) : caret;
        r.comparator = &matcher;
        r.documents = &docs;
        return r;
    }
    std::vector<std::u16string> Gather(const NE_COMPLETION_REQUEST& r) {
        CNECandidateList list;
        // The returned flag must agree with the list having entries. kinds is cleared and refilled
        // in step with names, so kinds[i] belongs to names[i] of the latest gather only.
        const bool shown = gGatherCompletion(r, list);
        EXPECT_EQ(shown, list.GetCount() > 0);
        std::vector<std::u16string> names;
        kinds.clear();
        for (int64_t i = 0; i < list.GetCount(); ++i) {
            names.push_back(list.GetAt(i).text);
            kinds.push_back(list.GetAt(i).kind);
        }
        return names;
    }
    static bool Has(const std::vector<std::u16string>& names, const std::u16string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    PrefixComparator matcher;
    CNEPrgDocData* doc = nullptr;
    CNEPrgDocData* other = nullptr;
    CPrgDocList docs;
    CPrgElement *window, *field, *static_field, *constant, *method, *param, *local_before, *local_after, *outer,
        *inner, *tool;
    CPrgElementGroup* body;
    std::vector<int64_t> kinds;
};

TEST_F(CompletionTest, MembersLocalsAndParametersOfTheMethodInTheirKinds) {
    const auto names = InStatement(inner, u"计");
    // Local before the statement (in the enclosing body), the parameter, then
    // the class's members; the local declared after it is not offered.
    EXPECT_TRUE(Has(names, u"计前"));
    EXPECT_TRUE(Has(names, u"计参"));
    EXPECT_TRUE(Has(names, u"计数"));
    EXPECT_TRUE(Has(names, u"计数总"));
    EXPECT_TRUE(Has(names, u"计常"));
    EXPECT_TRUE(Has(names, u"计算"));
    EXPECT_FALSE(Has(names, u"计后"));
    // Maps a candidate name to the kind stored at the same index by Gather.
    const auto kind_of = [&](const std::u16string& name) {
        return kinds[size_t(std::find(names.begin(), names.end(), name) - names.begin())];
    };
    EXPECT_EQ(kind_of(u"计前"), 4);
    EXPECT_EQ(kind_of(u"计参"), 5);
    EXPECT_EQ(kind_of(u"计数"), 3);
    EXPECT_EQ(kind_of(u"计常"), 7);
    EXPECT_EQ(kind_of(u"计算"), 1);
    // Local names come before the class's members.
    EXPECT_LT(std::find(names.begin(), names.end(), u"计前"), std::find(names.begin(), names.end(), u"计数"));
}

TEST_F(CompletionTest, BuiltinWordsAndClassesInAStatement) {
    auto names = InStatement(inner, u"本");
    EXPECT_TRUE(Has(names, u"本对象"));
    // kinds[0] is the first candidate's kind, so this also checks that a matching built-in word is
    // listed first.
    EXPECT_EQ(kinds[0], NE_CAND_BUILTIN);
    names = InStatement(inner, u"工");
    ASSERT_TRUE(Has(names, u"工具"));
    EXPECT_EQ(kinds[0], NE_CAND_CLASS);
    // The other package's public class, not its private one.
    EXPECT_TRUE(Has(InStatement(inner, u"外"), u"外部"));
    EXPECT_FALSE(Has(InStatement(inner, u"内"), u"内部"));
    // Basic types only after an open bracket.
    EXPECT_FALSE(Has(InStatement(inner, u"整"), u"整数"));
    EXPECT_TRUE(Has(InStatement(inner, u"a = (整"), u"整数"));
}

TEST_F(CompletionTest, StaticMethodsOfferNeitherThisNorSuperNorInstanceMembers) {
    // The flags are replaced, not added to. The same static flag makes 计算 itself static, so it
    // stays offered.
    method->SetDeclFlags(PRG_DECL_STATIC);
    auto names = InStatement(inner, u"本");
    EXPECT_FALSE(Has(names, u"本对象"));
    EXPECT_FALSE(Has(InStatement(inner, u"父"), u"父对象"));
    names = InStatement(inner, u"计");
    EXPECT_FALSE(Has(names, u"计数"));
    EXPECT_TRUE(Has(names, u"计数总"));
    EXPECT_TRUE(Has(names, u"计算"));  // itself static now
    EXPECT_TRUE(Has(names, u"计常"));
}

TEST_F(CompletionTest, AClassNameAndDotOfferOnlyItsStaticMembersACastAllVisibleOnes) {
    // After a class name and a dot, only 静方 (static and public) and the public constant 常量甲
    // remain, in declaration order. The cast below also adds the public instance method 实方, while
    // 私变 and 常量私 never appear.
    auto names = InStatement(inner, u"工具.");
    EXPECT_EQ(names, (std::vector<std::u16string>{u"静方", u"常量甲"}));
    names = InStatement(inner, u"((工具)计前).");
    EXPECT_EQ(names, (std::vector<std::u16string>{u"静方", u"实方", u"常量甲"}));
    // Through a local variable of that class: its visible members.
    names = InStatement(inner, u"计前.实");
    EXPECT_EQ(names, (std::vector<std::u16string>{u"实方"}));
    // The enclosing class through 本对象: private ones too.
    names = InStatement(inner, u"本对象.计数");
    EXPECT_TRUE(Has(names, u"计数"));
}

TEST_F(CompletionTest, PackageComponentsFollowTheChain) {
    // Each dotted part is completed against the package names of the documents in docs.
    EXPECT_TRUE(Has(InStatement(inner, u"co"), u"com"));
    auto names = InStatement(inner, u"com.o");
    EXPECT_EQ(names, (std::vector<std::u16string>{u"other"}));
    names = InStatement(inner, u"com.other.deep.外");
    EXPECT_EQ(names, (std::vector<std::u16string>{u"外部"}));
}

TEST_F(CompletionTest, PlacesThatOfferNothing) {
    // Each caret points where completion must stay silent. For example, caret 1 in u"计数" falls
    // between two identifier characters, and caret 5 lies past a one-character text.
    struct Case {
        std::u16string text;
        int64_t caret;
    } cases[] = {
        {u"计数", 1},             // before an identifier character
        {u"a = \"计", -1},        // inside an unclosed quote
        {u"a = '计", -1},
        {u"f(", -1},              // after a bracket
        {u"  ", 1},               // inside the leading blanks
        {u"计", 5},               // beyond the text
    };
    // Streams the caret into the failure message to show which case failed.
    for (const Case& c : cases) EXPECT_TRUE(InStatement(inner, c.text, c.caret).empty()) << int(c.caret);
    // A closed quote before the word is skipped.
    EXPECT_TRUE(Has(InStatement(inner, u"a = \"x\" + 计"), u"计数"));

    // The request is reused, and each block changes one field and restores it, so each empty
    // result comes from that single field.
    NE_COMPLETION_REQUEST r = Request(inner, NE_ROW_STATEMENT, NE_CELL_TEXT, u"计");
    inner->SetText(u"计");
    r.read_only = true;
    EXPECT_TRUE(Gather(r).empty());
    r.read_only = false;
    r.row_kind = NE_ROW_COMMENT;
    EXPECT_TRUE(Gather(r).empty());
    r.row_kind = NE_ROW_STATEMENT;
    r.cell_kind = NE_CELL_REMARK;
    EXPECT_TRUE(Gather(r).empty());
}

TEST_F(CompletionTest, AtAloneInAnAttributeNameCellListsTheAdmissibleNamesWithoutAt) {
    // On a class row, a lone "@" lists the attribute names allowed for classes, written without
    // the "@".
    auto names = Gather(Request(window, NE_ROW_CLASS, NE_CELL_ATTR_NAME, u"@"));
    ASSERT_FALSE(names.empty());
    for (const auto& n : names) EXPECT_NE(n[0], u'@');
    EXPECT_TRUE(Has(names, u"禁止静态"));
    EXPECT_TRUE(Has(names, u"常量类"));
    EXPECT_FALSE(Has(names, u"属性变量"));  // variables only
    EXPECT_FALSE(Has(names, u"虚拟方法"));  // methods only
    for (int64_t k : kinds) EXPECT_EQ(k, NE_CAND_ATTRIBUTE);
    names = Gather(Request(field, NE_ROW_MEMBER_VARIABLE, NE_CELL_ATTR_NAME, u"@属"));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"属性变量"}));
    // A project table's entries need a ".".
    static ATTR_DESCRIPTOR project[3] = {};
    project[0].id = 1;
    project[0].name = BUILTIN_NAME{u"@安卓.标题", 6, 0};
    project[0].value_kind = 4;
    project[0].class_type_name = u"";
    project[0].element_type = -1;
    project[1] = project[0];
    project[1].name = BUILTIN_NAME{u"@安卓标题", 5, 0};
    NE_COMPLETION_REQUEST r = Request(window, NE_ROW_CLASS, NE_CELL_ATTR_NAME, u"@安");
    r.project_attributes = project;
    EXPECT_EQ(Gather(r), (std::vector<std::u16string>{u"安卓.标题"}));
}

// Builds 200 names, each 名 plus an uppercase letter for i/26 and a lowercase one for i%26; i=0
// gives 名Aa and i=27 gives 名Bb. All of them match 名, so only the cap of 128 ends the list, and the
// list keeps the history order.
TEST_F(CompletionTest, RememberedNamesStopAt128) {
    CNEHistorySetting history;
    std::u16string all;
    for (int i = 0; i < 200; ++i) {
        if (i) all += u",";
        all += u"名" + std::u16string(1, char16_t(u'A' + i / 26)) + std::u16string(1, char16_t(u'a' + i % 26));
    }
    history.SetNamesText(all.c_str());
    ASSERT_EQ(history.GetNameCount(), 200);
    NE_COMPLETION_REQUEST r = Request(field, NE_ROW_MEMBER_VARIABLE, NE_CELL_NAME, u"名");
    r.history = &history;
    const auto names = Gather(r);
    ASSERT_EQ(names.size(), 128u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], history.GetName(int64_t(i)));
    EXPECT_EQ(kinds[0], NE_CAND_HISTORY);
    // Only when the word is the whole name.
    r.text = u"名 x";
    r.caret = 1;
    EXPECT_TRUE(Gather(r).empty());
}

TEST_F(CompletionTest, TypeCellsValueCellsAndChoices) {
    // A type cell offers classes and basic types that match the prefix, here one each.
    auto names = Gather(Request(field, NE_ROW_MEMBER_VARIABLE, NE_CELL_TYPE, u"工"));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"工具"}));
    names = Gather(Request(field, NE_ROW_MEMBER_VARIABLE, NE_CELL_TYPE, u"整"));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"整数"}));
    EXPECT_EQ(kinds[0], NE_CAND_BASIC_TYPE);
    names = Gather(Request(field, NE_ROW_MEMBER_VARIABLE, NE_CELL_INITIAL_VALUE, u"真"));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"真"}));
    // The choices are newline-separated lines. 红 matches 红色 and 红黄 but not 绿色, in the order the
    // value lists them.
    field->InsertAttribute(0);
    field->SetAttributeName(field->GetAttributeAt(0), u"@列表选择项");
    field->SetAttributeValue(field->GetAttributeAt(0), u"红色\n绿色\n红黄");
    names = Gather(Request(field, NE_ROW_MEMBER_VARIABLE, NE_CELL_INITIAL_VALUE, u"红"));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"红色", u"红黄"}));
    EXPECT_EQ(kinds[0], NE_CAND_CHOICE);
    // A logical attribute value offers the value words.
    field->InsertAttribute(1);
    field->SetAttributeName(field->GetAttributeAt(1), u"@属性变量");
    NE_COMPLETION_REQUEST r = Request(field, NE_ROW_MEMBER_VARIABLE, NE_CELL_ATTR_VALUE, u"假");
    // line selects attribute index 1, whose name decides which value words fit.
    r.line = 1;
    EXPECT_EQ(Gather(r), (std::vector<std::u16string>{u"假"}));
    // A numeric one offers numeric constants, and no variables or methods.
    field->SetAttributeName(field->GetAttributeAt(1), u"@值细节类型");
    r.text = u"计";
    r.caret = 1;
    EXPECT_EQ(Gather(r), (std::vector<std::u16string>{u"计常"}));
}

// open is the index of the innermost unclosed bracket, and argument is the number of top-level
// commas after it. In u"x = f(a, 'x,', [1, 2], " the open bracket is at 5, and the commas after a,
// after the quote and after [1, 2] count (3). The commas inside the quote and the brackets do not.
// u"f(g(a, b" stops at g's bracket, index 3, with one comma.
TEST(CallArgumentTest, CommasInQuotesAndInnerCallsDoNotCount) {
    struct Case {
        std::u16string text;
        bool inside;
        int64_t open;
        int64_t argument;
    } cases[] = {
        {u"f(a, \"x,y\", g(b, c),", true, 1, 3},
        {u"f(", true, 1, 0},
        {u"x = f(a, 'x,', [1, 2], ", true, 5, 3},
        {u"f(a)", false, 0, 0},
        {u"a, b", false, 0, 0},
        {u"f(g(a, b", true, 3, 1},
    };
    for (const Case& c : cases) {
        // The -1 starting values are only checked when the text is reported as inside a call.
        int64_t open = -1, argument = -1;
        EXPECT_EQ(gFindCallArgument(c.text, int64_t(c.text.size()), &open, &argument), c.inside);
        if (c.inside) {
            EXPECT_EQ(open, c.open);
            EXPECT_EQ(argument, c.argument);
        }
    }
}

TEST_F(CompletionTest, NamesResolveExactlyForTips) {
    NE_RESOLVED_NAME r;
    const std::u16string text = u"计算(1, 2)";
    // A name must resolve to one element or keyword in full. The lone u"计" below starts several
    // names and resolves to none.
    ASSERT_TRUE(gResolveNameAt(inner, text, 2, 2, &docs, r));
    EXPECT_EQ(r.element, method);
    ASSERT_TRUE(gResolveNameAt(inner, u"如果(", 2, 2, &docs, r));
    ASSERT_NE(r.keyword, nullptr);
    EXPECT_EQ(std::u16string(r.keyword->name), u"如果");
    // A prefix is no match.
    EXPECT_FALSE(gResolveNameAt(inner, u"计", 1, 1, &docs, r));
    ASSERT_TRUE(gResolveNameAt(inner, u"工具.静方(", 5, 4, &docs, r));
    ASSERT_NE(r.element, nullptr);
    EXPECT_EQ(std::u16string(r.element->GetText()), u"静方");
}

TEST_F(CompletionTest, TipTexts) {
    // A class without base class.
    std::u16string tip = gBuildElementTip(*tool, -1);
    EXPECT_NE(tip.find(u"<@p@>[类]  <@b@>工具<@/b@>\n<@b@>基础类: <@/b@>无; <@b@>所处包: <@/b@>com.example"),
              std::u16string::npos)
        << std::string(tip.begin(), tip.end());
    // A method whose parameter group holds a "//" line numbers only the real
    // parameters; the highlighted one is marked in the signature and its line.
    CPrgElementGroup* params = method->GetChildGroup(0);
    params->InsertNewElement(PRG_VARIABLE, -1)->SetText(u"// 说明");
    CPrgElement* second = params->InsertNewElement(PRG_VARIABLE, -1);
    second->SetText(u"次参");
    tip = gBuildElementTip(*method, 1);
    EXPECT_NE(tip.find(u"<@b@>参数1: <@/b@>计参"), std::u16string::npos);
    EXPECT_NE(tip.find(u"<@b@>参数2: <@/b@>次参"), std::u16string::npos);
    EXPECT_EQ(tip.find(u"<@b@>参数3: <@/b@>"), std::u16string::npos);
    EXPECT_NE(tip.find(u" (<@i@>整数<@/i@> <@b@>计参<@/b@>, <@c=highlight@><@b@>次参<@/b@><@/c@>)"),
              std::u16string::npos);
    EXPECT_NE(tip.find(u"<@b@>所处类: <@/b@>主窗口"), std::u16string::npos);
    // An element with neither class nor package leaves the location out.
    CNEPrgDocData* bare = new CNEPrgDocData(nullptr, nullptr, 0);
    CPrgElement* bare_class = bare->GetRootGroup().GetElementAt(1);
    bare_class->SetText(u"乙");
    bare_class->SetRemarkText(u"甲");
    EXPECT_EQ(gBuildElementTip(*bare_class, -1), u"<@p@>[类]  <@b@>乙<@/b@>\n<@b@>基础类: <@/b@>甲<@/p@>");
    bare->Release();

    // An attribute with three choices.
    NE_ATTR_DESC desc;
    desc.name = u"@颜色";
    desc.value_type = 1;
    desc.detail_kind = 1;
    desc.choices = u"红\n绿\n蓝";
    desc.flags = 1;
    EXPECT_EQ(gBuildAttributeTip(desc),
              u"<@p@>[颜色] <@i@>整数<@/i@> <@b@>@颜色<@/b@> [可附加后缀]<@/p@><@b@>备选文本: <@/b@>"
              u"<@br@><@b@>0<@/b@>. 红<@br@><@b@>1<@/b@>. 绿<@br@><@b@>2<@/b@>. 蓝<@br@>");
    // With an empty name, the tip is empty.
    desc.name.clear();
    EXPECT_TRUE(gBuildAttributeTip(desc).empty());

    // A built-in statement with its operands.
    const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(kBuiltinIf);
    // rfind with position 0 checks that the tip starts with the keyword label. Operand 0 is
    // highlighted as 参数1.
    tip = gBuildKeywordTip(*row, 0);
    EXPECT_EQ(tip.rfind(u"<@p@>[关键字] ", 0), 0u);
    EXPECT_NE(tip.find(u"<@c=highlight@><@b@>参数1: <@/b@>"), std::u16string::npos);
}

TEST_F(CompletionTest, AttributesResolveFromTablesAndPropertyMembers) {
    NE_ATTR_DESC d;
    // A class row resolves 常量类 from the built-in table. An attribute limited to variables, or an
    // empty name, fails.
    ASSERT_TRUE(gResolveAttribute(window, u"@常量类", &docs, nullptr, d));
    EXPECT_EQ(d.value_type, 1);
    EXPECT_NE(d.choices.find(u"文本到ID"), std::u16string::npos);
    EXPECT_FALSE(gResolveAttribute(window, u"@属性变量", &docs, nullptr, d));  // variables only
    EXPECT_FALSE(gResolveAttribute(window, u"", &docs, nullptr, d));
    // A property member of the variable's class: a colour-valued integer.
    CPrgElement* colour = AddMember(tool, PRG_VARIABLE, u"背景色", u"整数", PRG_DECL_PUBLIC);
    colour->InsertAttribute(0);
    colour->SetAttributeName(colour->GetAttributeAt(0), u"@属性变量");
    colour->SetAttributeValue(colour->GetAttributeAt(0), u"真");
    colour->InsertAttribute(1);
    colour->SetAttributeName(colour->GetAttributeAt(1), u"@值细节类型");
    colour->SetAttributeValue(colour->GetAttributeAt(1), u"颜色");
    ASSERT_TRUE(gResolveAttribute(local_before, u"背景色", &docs, nullptr, d));
    EXPECT_EQ(d.value_type, 1);
    EXPECT_EQ(d.detail_kind, 1);
    // A file kind does not suit an integer.
    colour->SetAttributeValue(colour->GetAttributeAt(1), u"文件名");
    ASSERT_TRUE(gResolveAttribute(local_before, u"背景色", &docs, nullptr, d));
    EXPECT_EQ(d.detail_kind, 0);
    EXPECT_FALSE(gResolveAttribute(local_before, u"私变", &docs, nullptr, d));
}

}  // namespace
