/*
 * Exercises program elements inside a document: pooled and hashed texts, roles worked out from
 * type, position, flags and subkind, placement rules, raw and comment lines, attributes, structure
 * queries, element-array order, and ownership of compiling data and of groups. Most tests build a
 * SampleDoc, change elements through the element and group calls, and read the results back
 * through getters, FindElementById and IsPlacementValid. SampleDoc's destructor releases the
 * document, and that release frees the whole tree. The two Held tests keep a reference to an
 * element or group across the removal of its ancestor, and release it themselves before the
 * document goes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "progdoc/elementwalk.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace {

// A document: package, class 甲 with a constant, two variables, a method
// with a parameter and a statement with a parse tree.
struct SampleDoc {
    // The document is released in the destructor; every element pointer below points into it and
    // is invalid once it is released.
    CPrgDocData* doc = new CPrgDocData;
    CPrgElement* package;
    CPrgElement* cls;
    CPrgElement* constant;
    CPrgElement* var1;
    CPrgElement* var2;
    CPrgElement* method;
    CPrgElement* param;
    CPrgElement* statement;
    CPrgElement* argument;

    SampleDoc() {
        // A fresh document's root group already holds elements at index 0 and 1. The constructor
        // uses them as package and class rather than inserting new ones, and RolesAndPlacement
        // expects exactly those two roles from them.
        CPrgElementGroup& root = doc->GetRootGroup();
        package = root.GetElementAt(0);
        cls = root.GetElementAt(1);
        package->SetText(u"com.example");
        cls->SetText(u"甲");
        // Group 1 of the class holds its members and is created on first use. Index -1 appends, so
        // the member order is var1, var2, constant, method; IsFirstInGroup on var1 depends on
        // this.
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        var1 = members->InsertNewElement(PRG_VARIABLE, -1);
        var2 = members->InsertNewElement(PRG_VARIABLE, -1);
        constant = members->InsertNewElement(PRG_CONSTANT, -1);
        method = members->InsertNewElement(PRG_METHOD, -1);
        // A method's group 0 holds its parameters and group 1 holds its body. A statement's group
        // 0 holds its parse tree, so argument is a node of statement's tree, not a body line.
        param = method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
        statement = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        argument = statement->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
        // Called once the whole tree is in place; no test here reads row numbers directly.
        doc->NumberRows();
    }
    // Releasing the document also destroys the compiling-data records still attached to its
    // elements and attributes, as CompilingDataIsOwned counts.
    ~SampleDoc() { doc->Release(); }
};

}  // namespace

TEST(PrgElementTest, TextHashAndPooledTexts) {
    // These two expectations pin the hash only for two cases: a one-unit text hashes to its code
    // unit (u'a' is 97), and the empty text hashes to 0.
    EXPECT_EQ(gPrgTextHash(u"a"), 97u);
    EXPECT_EQ(gPrgTextHash(u""), 0u);
    SampleDoc s;
    s.var1->SetText(u"数量");
    EXPECT_EQ(s.var1->GetTextHash(), gPrgTextHash(u"数量"));
    s.var2->SetText(u"数量");
    EXPECT_TRUE(s.var1->IsTextEqual(*s.var2));
    // Equal texts share one pooled copy, so the two text pointers compare equal, not just their
    // contents.
    EXPECT_EQ(s.var1->GetText(), s.var2->GetText());  // one pooled copy
    // A null text becomes an empty text, not a null pointer, and the hash goes back to 0. The cast
    // lets EXPECT_STREQ see the first byte, which is zero for an empty char16_t text.
    s.var1->SetText(nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.var1->GetText()), "");
    EXPECT_EQ(s.var1->GetTextHash(), 0u);

    // The type text set on a statement is dropped, while the same text on a variable is kept.
    s.statement->SetTypeText(u"整数");  // statements carry no type text
    EXPECT_TRUE(s.statement->IsTypeTextEmpty());
    s.var1->SetTypeText(u"整数");
    EXPECT_EQ(std::u16string(s.var1->GetDataTypeText()), u"整数");
    EXPECT_FALSE(s.var1->IsTypeTextEmpty());
}

TEST(PrgElementTest, RolesAndPlacement) {
    SampleDoc s;
    EXPECT_EQ(s.package->GetRole(), PRG_ROLE_PACKAGE);
    EXPECT_EQ(s.cls->GetRole(), PRG_ROLE_CLASS);
    EXPECT_EQ(s.var1->GetRole(), PRG_ROLE_MEMBER_VARIABLE);
    EXPECT_EQ(s.constant->GetRole(), PRG_ROLE_MEMBER_CONSTANT);
    EXPECT_EQ(s.param->GetRole(), PRG_ROLE_PARAMETER);
    EXPECT_EQ(s.method->GetRole(), PRG_ROLE_METHOD);
    // The role depends on declaration flags and subkind as well as type and position. The static
    // flag turns METHOD into STATIC_METHOD, and subkind 1 gives METHOD_SUBKIND1 even while the
    // static flag is still set.
    s.method->SetDeclFlags(PRG_DECL_STATIC);
    EXPECT_EQ(s.method->GetRole(), PRG_ROLE_STATIC_METHOD);
    s.method->SetSubkind(1);
    EXPECT_EQ(s.method->GetRole(), PRG_ROLE_METHOD_SUBKIND1);

    // Inserting at index 0 of the body puts these ahead of statement. The same element types that
    // are members in the class group, or a parameter in group 0, are local here.
    CPrgElement* local = s.method->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    EXPECT_EQ(local->GetRole(), PRG_ROLE_LOCAL_VARIABLE);
    CPrgElement* local_const = s.method->GetChildGroup(1)->InsertNewElement(PRG_CONSTANT, 0);
    EXPECT_EQ(local_const->GetRole(), PRG_ROLE_LOCAL_CONSTANT);

    // GetType is streamed so that a failure names the element type that broke.
    for (CPrgElement* e : {s.package, s.cls, s.var1, s.constant, s.method, s.param, s.statement, s.argument, local})
        EXPECT_TRUE(e->IsPlacementValid()) << e->GetType();

    // A class inside a class, a method in a method, a package not first.
    CPrgElement* inner = s.cls->GetChildGroup(1)->InsertNewElement(PRG_CLASS, -1);
    EXPECT_FALSE(inner->IsPlacementValid());
    CPrgElement* package2 = s.doc->GetRootGroup().InsertNewElement(PRG_PACKAGE, -1);
    EXPECT_FALSE(package2->IsPlacementValid());

    // Flags, subkinds, type texts and remarks where they may not stand.
    s.param->SetDeclFlags(PRG_DECL_STATIC);
    EXPECT_FALSE(s.param->IsPlacementValid());
    s.param->SetDeclFlags(PRG_DECL_REFERENCE);
    EXPECT_TRUE(s.param->IsPlacementValid());
    s.constant->SetDeclFlags(PRG_DECL_REFERENCE);
    EXPECT_FALSE(s.constant->IsPlacementValid());
    s.constant->SetDeclFlags(0);
    // Subkind 1 is rejected on a body statement. The statement goes back to NONE afterwards, so
    // the remark checks below test only the remark.
    s.statement->SetSubkind(1);
    EXPECT_FALSE(s.statement->IsPlacementValid());
    s.statement->SetSubkind(PRG_SUBKIND_RAW);
    EXPECT_FALSE(s.statement->IsPlacementValid());  // its group 0 holds a parse tree
    s.statement->SetSubkind(PRG_SUBKIND_NONE);
    // The same call that makes the parameter invalid leaves a member variable valid.
    s.param->SetRemarkText(u"备注");
    EXPECT_FALSE(s.param->IsPlacementValid());
    s.var1->SetRemarkText(u"1");
    EXPECT_TRUE(s.var1->IsPlacementValid());
}

TEST(PrgElementTest, RawLinesAndStatementText) {
    SampleDoc s;
    // SetRawText turns a body statement into a raw line and returns true. GetRawText(false) gives
    // back the text unchanged.
    EXPECT_TRUE(s.statement->SetRawText(u"int x = 1;"));
    EXPECT_TRUE(s.statement->IsRawTextLine());
    EXPECT_EQ(std::u16string(s.statement->GetRawText(false)), u"int x = 1;");
    // An argument may not become a raw line.
    int32_t before = s.argument->GetSubkind();
    EXPECT_FALSE(s.argument->SetRawText(u"x"));
    EXPECT_EQ(s.argument->GetSubkind(), before);
    EXPECT_TRUE(s.argument->IsStatementArgument());

    CPrgElement* comment = s.doc->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    // With true, GetRawText drops the leading blank of " import x;".
    EXPECT_TRUE(comment->SetRawText(u" import x;"));
    EXPECT_EQ(std::u16string(comment->GetRawText(true)), u"import x;");

    CPrgElement* line = s.method->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    line->SetText(u"a = 1");
    line->SetCommentText(u" 注释");
    // The line is the main text, then " //", then a blank, then the comment. The comment keeps its
    // own leading blank, which is why two blanks appear.
    EXPECT_EQ(std::u16string(line->GetStatementLineText().GetText()), u"a = 1 //  注释");
    EXPECT_FALSE(line->NeedsReparse());
    // A reparse mark on a node of the parse tree makes the enclosing statement report
    // NeedsReparse. The new line, with no subkind set, does not.
    s.argument->SetSubkind(PRG_SUBKIND_REPARSE);
    EXPECT_TRUE(s.statement->NeedsReparse());
}

// A comment line's text lives in its comment field: the main text is not
// read as the line, and setting the line empties it.
TEST(PrgElementTest, CommentLinesKeepTheirTextInTheCommentField) {
    SampleDoc s;
    CPrgElement* line = s.doc->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    // The whole line, including its leading '@', is stored in the comment field and the main text
    // stays empty. A comment line that begins with '@' is raw, and GetRawText(false) returns it
    // without the '@'.
    EXPECT_TRUE(line->SetCommentLineText(u"@import a.B;"));
    EXPECT_EQ(std::u16string(line->GetCommentText()), u"@import a.B;");
    EXPECT_EQ(std::u16string(line->GetText()), u"");
    EXPECT_TRUE(line->IsRawTextLine());
    EXPECT_EQ(std::u16string(line->GetRawText(false)), u"import a.B;");

    CPrgElement* old = s.doc->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    // Text in the main field is not read as the comment line, so even a leading '@' does not make
    // this element raw. SetRawText then writes "@" plus the text into the comment field and
    // empties the main text.
    old->SetText(u"@ import c.D;");
    EXPECT_EQ(std::u16string(old->GetCommentLineText()), u"");
    EXPECT_FALSE(old->IsRawTextLine());
    EXPECT_TRUE(old->SetRawText(u"import e.F;"));
    EXPECT_EQ(std::u16string(old->GetCommentLineText()), u"@import e.F;");
    EXPECT_EQ(std::u16string(old->GetText()), u"");
    // A comment line without a leading '@' is not raw. Setting an empty line succeeds and leaves
    // the comment line empty.
    EXPECT_TRUE(old->SetCommentLineText(u"说明"));
    EXPECT_FALSE(old->IsRawTextLine());
    EXPECT_TRUE(old->SetCommentLineText(u""));
    EXPECT_EQ(std::u16string(old->GetCommentLineText()), u"");

    // Only comment lines have one.
    EXPECT_FALSE(s.statement->SetCommentLineText(u"x"));
    EXPECT_EQ(std::u16string(s.statement->GetCommentLineText()), u"");
    EXPECT_EQ(std::u16string(s.statement->GetCommentText()), u"");
}

TEST(PrgElementTest, AttributesAndClearing) {
    SampleDoc s;
    // Index 0 puts the attribute first, and 99, past the end, appends it, so FindAttribute reports
    // index 1. The index starts at -2 to show that the call writes it.
    PRG_ELEMENT_ATTR* a = s.var1->InsertAttribute(0);
    s.var1->SetAttributeName(a, u"@属性变量");
    // The padded value still reads as true. Both GetBoolAttribute and IsPropertyVariable read it
    // from the attribute named "@属性变量".
    s.var1->SetAttributeValue(a, u" 真 ");
    PRG_ELEMENT_ATTR* b = s.var1->InsertAttribute(99);
    s.var1->SetAttributeName(b, u"@附加文本");
    int64_t index = -2;
    ASSERT_NE(s.var1->FindAttribute(u"@附加文本", &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(s.var1->GetBoolAttribute(u"@属性变量"));
    EXPECT_TRUE(s.var1->IsPropertyVariable());
    // With attributes collapsed the shown count is 0, although two attributes exist.
    s.var1->SetViewFlags(PRG_VIEW_ATTRS_COLLAPSED);
    EXPECT_EQ(s.var1->GetShownAttributeCount(), 0);
    s.var1->RemoveAttributes(0, 1);
    EXPECT_EQ(s.var1->GetAttributeCount(), 1);
    EXPECT_EQ(s.var1->FindAttribute(u"@属性变量"), nullptr);

    s.statement->SetText(u"x");
    // The id is taken first so the test can show that ClearContent on the statement also
    // unregisters the tree nodes from the document.
    uint64_t argument_id = s.argument->GetId();
    ASSERT_EQ(s.doc->FindElementById(argument_id), s.argument);
    s.statement->ClearContent();  // a statement also loses its parse tree
    EXPECT_EQ(s.statement->GetChildGroup(0), nullptr);
    EXPECT_EQ(s.doc->FindElementById(argument_id), nullptr);
}

TEST(PrgElementTest, ConstantClassAndValueDetail) {
    SampleDoc s;
    // Both outputs start at 0 to show that the call writes -1 when the class has no "@常量类"
    // attribute. The pairs expected for the two values below are fixed by this table. A value in
    // double quotes is accepted as well.
    int32_t value = 0, literal = 0;
    s.cls->GetConstantClassKind(&value, &literal);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(literal, -1);
    PRG_ELEMENT_ATTR* a = s.cls->InsertAttribute(0);
    s.cls->SetAttributeName(a, u"@常量类");
    s.cls->SetAttributeValue(a, u"文本到ID");
    s.cls->GetConstantClassKind(&value, &literal);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(literal, 7);
    s.cls->SetAttributeValue(a, u"\"小数\"");
    s.cls->GetConstantClassKind(&value, &literal);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(literal, 5);

    // var2 has no "@值细节类型" of its own, so the 3 comes from the class passed as second argument,
    // while the choices come from var2's own "@列表选择项". With no fallback and no attributes, var1
    // gives 0 and an empty text, not a null pointer.
    PRG_ELEMENT_ATTR* d = s.cls->InsertAttribute(-1);
    s.cls->SetAttributeName(d, u"@值细节类型");
    s.cls->SetAttributeValue(d, u"字体");
    PRG_ELEMENT_ATTR* c = s.var2->InsertAttribute(-1);
    s.var2->SetAttributeName(c, u"@列表选择项");
    s.var2->SetAttributeValue(c, u"甲|乙");
    const char16_t* choices = nullptr;
    EXPECT_EQ(s.var2->GetValueDetailType(&choices, s.cls), 3);  // from the fallback
    EXPECT_EQ(std::u16string(choices), u"甲|乙");
    EXPECT_EQ(s.var1->GetValueDetailType(&choices, nullptr), 0);
    EXPECT_EQ(std::u16string(choices), u"");
}

TEST(PrgElementTest, NameRules) {
    // A leading '@' is optional and dots split the name into parts. The rejected cases are a bare
    // '@', a part starting with a digit, an empty part between dots, and a 65-unit name.
    EXPECT_TRUE(gIsValidAttributeName(u"@属性变量"));
    EXPECT_TRUE(gIsValidAttributeName(u"名称"));
    EXPECT_TRUE(gIsValidAttributeName(u"@安卓.窗口.布局.main"));
    EXPECT_FALSE(gIsValidAttributeName(u"@"));
    EXPECT_FALSE(gIsValidAttributeName(u"@1a"));
    EXPECT_FALSE(gIsValidAttributeName(u"@a..b"));
    EXPECT_FALSE(gIsValidAttributeName(std::u16string(65, u'a').c_str()));
    SampleDoc s;
    // A text that starts with "//" is not a name, and the declaration name then counts as empty.
    s.var1->SetText(u"计数_1");
    EXPECT_TRUE(s.var1->IsNameText());
    s.var1->SetText(u"//计数");
    EXPECT_FALSE(s.var1->IsNameText());
    EXPECT_TRUE(s.var1->IsDeclarationNameEmpty());
    // TrimTexts strips the blanks around the text and also refreshes the hash to match the trimmed
    // text.
    s.var1->SetText(u"  计数 ");
    s.var1->TrimTexts();
    EXPECT_EQ(std::u16string(s.var1->GetText()), u"计数");
    EXPECT_EQ(s.var1->GetTextHash(), gPrgTextHash(u"计数"));
}

TEST(PrgElementTest, StructureQueries) {
    SampleDoc s;
    // These queries walk up from a node of a parse tree. The top element is the class, a class is
    // its own enclosing class, a package has none, and the package name can be reached even from a
    // deep node.
    EXPECT_EQ(s.argument->FindEnclosingMethod(), s.method);
    EXPECT_EQ(s.argument->FindEnclosingClass(), s.cls);
    EXPECT_EQ(s.argument->GetTopElement(), s.cls);
    EXPECT_EQ(s.cls->FindEnclosingClass(), s.cls);
    EXPECT_EQ(s.package->FindEnclosingClass(), nullptr);
    EXPECT_EQ(std::u16string(s.argument->GetPackageName()), u"com.example");
    // The method's argument count is its single parameter.
    EXPECT_EQ(s.method->GetArgumentCount(), 1);
    EXPECT_TRUE(s.var1->IsFirstInGroup());
    EXPECT_TRUE(s.var2->IsMemberVariable());
    EXPECT_FALSE(s.param->IsMemberVariable());
    EXPECT_TRUE(s.statement->IsInBody());
    // The parameter group is group 0 of the method. The root group has no parent, so its index is
    // -1.
    EXPECT_EQ(s.param->GetParentGroup()->GetIndexInParent(), 0);
    EXPECT_EQ(s.doc->GetRootGroup().GetIndexInParent(), -1);

    // Removing the only parameter releases the parameter group.
    uint64_t id = s.param->GetId();
    s.param->RemoveFromParent();
    EXPECT_EQ(s.method->GetChildGroup(0), nullptr);
    EXPECT_EQ(s.doc->FindElementById(id), nullptr);

    // Body content: a blank statement is no content, a text is.
    EXPECT_FALSE(s.method->HasContentInBody());
    s.statement->SetText(u"返回 (1)");
    EXPECT_TRUE(s.method->HasContentInBody());
}

// Element arrays grow from a few places to many: the order holds across
// every growth and shrink, whether elements come one at a time, in a block
// moved from another group, or go again.
TEST(PrgElementTest, ElementArraysKeepTheirOrderAsTheyGrowAndShrink) {
    // model mirrors the order the body should have. expect_model checks the count, each position,
    // and each element's parent pointer.
    SampleDoc s;
    CPrgElementGroup* body = s.method->GetChildGroup(1);
    std::vector<CPrgElement*> model = {s.statement};
    auto expect_model = [&](const char* when) {
        ASSERT_EQ(body->GetCount(), int64_t(model.size())) << when;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(body->GetElementAt(int64_t(i)), model[i]) << when << " at " << i;
            ASSERT_EQ(model[i]->GetParentGroup(), body) << when << " at " << i;
        }
    };
    // Front, back and middle in turn, through every step up to 600.
    for (int n = 1; n < 600; ++n) {
        // n % 3 picks the front, the back or the middle in turn. For example, n=2 finds two
        // elements and inserts at 1. After the loop the body holds 600 statements.
        const int64_t at = n % 3 == 0 ? 0 : n % 3 == 1 ? int64_t(model.size()) : int64_t(model.size()) / 2;
        CPrgElement* e = body->InsertNewElement(PRG_STATEMENT, at);
        model.insert(model.begin() + at, e);
    }
    expect_model("after inserting");
    // A block of 300 goes to a group that holds a few, into its middle.
    CPrgElementGroup* other = s.cls->GetOrCreateChildGroup(1);
    std::vector<CPrgElement*> other_model;
    for (int64_t i = 0; i < other->GetCount(); ++i) other_model.push_back(other->GetElementAt(i));
    // Body elements 100 to 399 move in order into other at index 2 onwards. The two models are
    // changed the same way, which leaves 300 in the body.
    body->MoveElements(100, 300, other, 2);
    other_model.insert(other_model.begin() + 2, model.begin() + 100, model.begin() + 400);
    model.erase(model.begin() + 100, model.begin() + 400);
    expect_model("after moving out");
    ASSERT_EQ(other->GetCount(), int64_t(other_model.size()));
    for (size_t i = 0; i < other_model.size(); ++i) EXPECT_EQ(other->GetElementAt(int64_t(i)), other_model[i]);
    // Shrinking to one, then growing again.
    body->RemoveElements(1, body->GetCount() - 1);
    model.resize(1);
    expect_model("after removing");
    for (int n = 0; n < 10; ++n) model.push_back(body->InsertNewElement(PRG_STATEMENT, -1));
    expect_model("after growing again");
    for (CPrgElement* e : model) EXPECT_EQ(s.doc->FindElementById(e->GetId()), e);
}

namespace {
// Counts destroyed compiling-data records across both types. The counter is global, so the test
// resets it first.
int g_destroyed = 0;
struct CountedElementData : CPrgElementCompilingData {
    ~CountedElementData() override { ++g_destroyed; }
};
struct CountedAttrData : CAttrCompilingData {
    ~CountedAttrData() override { ++g_destroyed; }
};
}  // namespace

TEST(PrgElementTest, CompilingDataIsOwned) {
    g_destroyed = 0;
    {
        SampleDoc s;
        // The element owns its record, and setting a new one destroys the old one.
        s.method->SetCompilingData(new CountedElementData);
        s.method->SetCompilingData(new CountedElementData);  // the old record goes
        EXPECT_EQ(g_destroyed, 1);
        PRG_ELEMENT_ATTR* a = s.var1->InsertAttribute(0);
        // An attribute owns its compile_data, and removing the attribute destroys it.
        a->compile_data = new CountedAttrData;
        s.var1->RemoveAttributes(0, 1);
        EXPECT_EQ(g_destroyed, 2);
        s.var2->InsertAttribute(0)->compile_data = new CountedAttrData;
        s.statement->SetCompilingData(new CountedElementData);
    }
    // The document's end takes the method's, the statement's and the attribute's records.
    EXPECT_EQ(g_destroyed, 5);
}

TEST(PrgElementTest, HeldElementForgetsItsDestroyedGroup) {
    SampleDoc s;
    // The extra reference keeps the method alive after the class is removed. The test drops that
    // reference itself at the end.
    s.method->AddRef();
    // Removing the class destroys the class and its member group; the method
    // lives on because it is held here.
    s.doc->GetRootGroup().RemoveElements(1, 1);
    // Once its group is destroyed, the method has no parent group, parent element or document. The
    // parameter still sees the method as its parent, but it reaches no document through it.
    ASSERT_EQ(s.method->GetParentGroup(), nullptr);
    EXPECT_EQ(s.method->GetParentElement(), nullptr);
    EXPECT_EQ(s.method->GetDocument(), nullptr);
    EXPECT_EQ(s.param->GetParentElement(), s.method);
    EXPECT_EQ(s.param->GetDocument(), nullptr);
    s.method->Release();
}

TEST(PrgElementTest, HeldGroupForgetsItsDestroyedElement) {
    SampleDoc s;
    CPrgElementGroup* parameters = s.method->GetChildGroup(0);
    ASSERT_NE(parameters, nullptr);
    // The extra reference keeps the parameter group alive after the method dies. Afterwards the
    // group and the parameter report no parent element, and the parameter then reports the
    // member-variable role instead of the parameter role.
    parameters->AddRef();
    // Removing the class destroys the method; its parameter group lives on
    // because it is held here, and must not point at the dead method.
    s.doc->GetRootGroup().RemoveElements(1, 1);
    EXPECT_EQ(parameters->GetParentElement(), nullptr);
    EXPECT_EQ(s.param->GetParentElement(), nullptr);
    EXPECT_EQ(s.param->GetRole(), PRG_ROLE_MEMBER_VARIABLE);
    parameters->Release();
}

// One first-unit rule for every name checker: the solution names of the
// foundation and the program element names here agree, whichever library
// is linked first.
TEST(NameRule, UnderscoreNeverStartsAName) {
    // Each text goes through both the terminated and the length-taking checker. A failure prints
    // the first code unit.
    struct Case {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"_a", false}, {u"a_", true}, {u"1a", false}, {u"名_1", true}, {u"a", true}, {u"_", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gIsValidName(c.text), c.valid) << int(c.text[0]);
        EXPECT_EQ(gIsValidNameText(c.text, int64_t(std::char_traits<char16_t>::length(c.text))), c.valid)
            << int(c.text[0]);
    }
    // The underscore and digits are not letters, while units from 0x80 upward count as letters.
    EXPECT_FALSE(gIsLetterOrHighUnit(u'_'));
    EXPECT_FALSE(gIsLetterOrHighUnit(u'7'));
    EXPECT_TRUE(gIsLetterOrHighUnit(u'z'));
    EXPECT_TRUE(gIsLetterOrHighUnit(u'\x80'));
}
