// The method adder: which methods of which classes it offers, the texts it
// shows, and the method it adds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/nedocdata.h"
#include "editor/core/nemethodadder.h"
#include "progdoc/prgelement.h"

namespace {

// Wraps the element's text in a std::u16string, so that EXPECT_EQ compares the characters and not
// the pointers.
std::u16string Text(const CPrgElement* e) { return e->GetText(); }

// Classes 丙 <- 乙 <- 甲 (甲 based on 乙, 乙 on 丙); 甲 holds a button 按钮
// of class 丙 and already overrides 刷新.
struct AdderDoc {
    // The fixture owns this document and releases it in the destructor. The document already holds
    // a class at root index 1, which becomes 甲.
    CNEPrgDocData* doc = new CNEPrgDocData(nullptr, nullptr, 0);
    CPrgElement* a;
    CPrgElement* b;
    CPrgElement* c;
    CPrgElement* button;

    AdderDoc() {
        CPrgElementGroup& root = doc->GetRootGroup();
        a = root.GetElementAt(1);
        a->SetText(u"甲");
        // The value text names the base class: 甲 is based on 乙, 乙 on 丙, and 丙 has no base. These
        // are the chains that gCollectNEAdderCandidates walks.
        a->SetValueText(u"乙");
        b = root.InsertNewElement(PRG_CLASS, -1);
        b->SetText(u"乙");
        b->SetValueText(u"丙");
        b->SetCommentText(u"中间的类");
        c = root.InsertNewElement(PRG_CLASS, -1);
        c->SetText(u"丙");
        // 丙's virtual 绘制 gets three parameter entries: 画布, a comment line that has no type, and
        // 大小. The tests expect the comment line in the format text but not in the numbered
        // parameter list or in the added method.
        CPrgElement* draw = Method(c, u"绘制", u"整数", true);
        draw->SetCommentText(u"画出自己");
        CPrgElement* canvas = draw->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
        canvas->SetText(u"画布");
        canvas->SetTypeText(u"整数");
        CPrgElement* note = draw->GetChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
        note->SetText(u"// 说明行");
        CPrgElement* size = draw->GetChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
        size->SetText(u"大小");
        size->SetTypeText(u"小数");
        size->SetCommentText(u"像素");
        // Of 丙's methods, only 绘制 is offered as a virtual method. The static one, the non-virtual
        // 普通, the second 绘制 and the two subkind-1 events are all left out of that list.
        Method(c, u"静态", u"", true)->SetDeclFlags(PRG_DECL_STATIC);
        Method(c, u"普通", u"", false);
        Method(c, u"绘制", u"整数", true);  // the same name once only
        // Subkind 1 marks an event definition. For an event request only 被点击 is offered, since it
        // answers 整数 and 被拖动 answers 文本.
        Method(c, u"被点击", u"整数", false)->SetSubkind(1);
        Method(c, u"被拖动", u"文本", false)->SetSubkind(1);
        Method(b, u"刷新", u"", true);
        // 甲 already overrides 乙's 刷新. This is why the first test labels it "刷新 *" and sets exists.
        Method(a, u"刷新", u"", false);
        // The button of class 丙 is inserted at the front of 甲's members and serves as the event
        // source object.
        button = a->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
        button->SetText(u"按钮");
        button->SetTypeText(u"丙");
        doc->LayoutRows(true);
    }
    ~AdderDoc() { doc->Release(); }

    // Appends a method to the class's member group (group 1), which is created if needed. A method
    // is virtual by an attribute "@虚拟方法" with the value "真" at attribute index 0.
    CPrgElement* Method(CPrgElement* cls, const char16_t* name, const char16_t* type, bool is_virtual) {
        CPrgElement* m = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        m->SetText(name);
        m->SetTypeText(type);
        if (is_virtual) {
            PRG_ELEMENT_ATTR* attr = m->InsertAttribute(0);
            m->SetAttributeName(attr, u"@虚拟方法");
            m->SetAttributeValue(attr, u"真");
        }
        return m;
    }

    // Resolves a class name by a linear scan of the root group for a PRG_CLASS with that text. The
    // first argument is ignored, and nullptr for an unknown name ends a base chain.
    NEClassLookup Lookup() {
        return [this](const CPrgElement*, const char16_t* name) -> CPrgElement* {
            CPrgElementGroup& root = doc->GetRootGroup();
            for (int64_t i = 0; i < root.GetCount(); ++i)
                if (root.GetElementAt(i)->GetType() == PRG_CLASS && std::u16string(name) == root.GetElementAt(i)->GetText())
                    return root.GetElementAt(i);
            return nullptr;
        };
    }
};

TEST(NEMethodAdderTest, VirtualMethodsOfTheBaseChain) {
    AdderDoc d;
    // No source object or source class, so this asks for virtual methods to override. The classes
    // come nearest base first: 乙, then 丙.
    NE_ADDER_REQUEST request{d.a, nullptr, nullptr};
    std::vector<NE_ADDER_CLASS> classes = gCollectNEAdderCandidates(request, d.Lookup());
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].cls, d.b);
    ASSERT_EQ(classes[0].methods.size(), 1u);
    EXPECT_EQ(classes[0].methods[0].label, u"刷新 *");
    EXPECT_TRUE(classes[0].methods[0].exists);
    EXPECT_EQ(classes[1].cls, d.c);
    ASSERT_EQ(classes[1].methods.size(), 1u);
    EXPECT_EQ(classes[1].methods[0].label, u"绘制");
    EXPECT_FALSE(classes[1].methods[0].exists);

    EXPECT_EQ(gNEAdderCaption(request), u"在类\"甲\"中定义其基础类中虚拟方法的覆盖方法:");
    // Parameters are joined with ", " and the comment line appears as written, which gives the
    // double space before "// 说明行". The parameter list numbers only the named ones, with a
    // parameter's comment after a colon.
    EXPECT_EQ(gNEAdderMethodText(request, classes[1].methods[0]),
              u"虚拟方法名: 绘制\r\n格式: 整数 绘制 (整数 画布,  // 说明行, 小数 大小)\r\n画出自己\r\n"
              u"\r\n参数信息:\r\n    1. 画布(整数)\r\n    2. 大小(小数): 像素\r\n");
    // An empty data type shows as <无返回值>. A method that already exists adds the hint line after a
    // blank line.
    EXPECT_EQ(gNEAdderMethodText(request, classes[0].methods[0]),
              u"虚拟方法名: 刷新 *\r\n格式: <无返回值> 刷新 ()\r\n\r\n提示: 该方法已经存在\r\n");
    EXPECT_EQ(gNEAdderClassText(request, d.b), u"基础类名: 乙\r\n\r\n中间的类");
    EXPECT_EQ(gNEAdderEmptyText(request), u"当前类\"甲\"的所有直接/间接基础类中没有定义任何虚拟方法");
}

TEST(NEMethodAdderTest, EventsOfTheSourceClass) {
    AdderDoc d;
    // An event request: the current class 甲, the source object 按钮 and its class 丙.
    NE_ADDER_REQUEST request{d.a, d.button, d.c};
    std::vector<NE_ADDER_CLASS> classes = gCollectNEAdderCandidates(request, d.Lookup());
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].cls, d.c);
    ASSERT_EQ(classes[0].methods.size(), 1u);  // 被拖动 does not answer an integer
    // The event receiver's label is the source class name, an underscore and the event name.
    EXPECT_EQ(classes[0].methods[0].label, u"丙_被点击");
    EXPECT_EQ(gNEAdderCaption(request), u"在类\"甲\"中添加\"按钮\"的事件接收方法:");
    EXPECT_NE(gNEAdderMethodText(request, classes[0].methods[0]).find(u"事件定义方法名: 丙_被点击\r\n"), std::u16string::npos);
    EXPECT_EQ(gNEAdderEmptyText(request), u"所指定事件来源类\"丙\"及其所有直接/间接基础类中不存在任何事件定义方法");

    // Added: subkind 2, answers an integer, the source object first, and
    // "返回 (0)" as its one line.
    CPrgElement* added = gAddNEAdderMethod(*d.doc, request, classes[0].methods[0].method);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Text(added), u"丙_被点击");
    EXPECT_EQ(added->GetSubkind(), 2);
    EXPECT_EQ(std::u16string(added->GetDataTypeText()), u"整数");
    ASSERT_EQ(added->GetChildCount(0), 1);
    EXPECT_EQ(Text(added->GetChildGroup(0)->GetElementAt(0)), u"来源对象");
    EXPECT_EQ(std::u16string(added->GetChildGroup(0)->GetElementAt(0)->GetDataTypeText()), u"丙");
    ASSERT_EQ(added->GetChildCount(1), 1);
    CPrgElement* line = added->GetChildGroup(1)->GetElementAt(0);
    EXPECT_EQ(Text(line), u"返回");
    ASSERT_EQ(line->GetChildCount(0), 1);
    EXPECT_EQ(Text(line->GetChildGroup(0)->GetElementAt(0)), u"0");
    // gFindNEClassMember finds the added receiver among 甲's members by its name.
    EXPECT_EQ(gFindNEClassMember(d.a, u"丙_被点击"), added);
    // Named after the class, the receiver serves every object of that
    // class: for a second button it is the one that exists.
    CPrgElement* other = d.a->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    other->SetText(u"取消");
    other->SetTypeText(u"丙");
    const NE_ADDER_REQUEST second{d.a, other, d.c};
    classes = gCollectNEAdderCandidates(second, d.Lookup());
    ASSERT_EQ(classes.size(), 1u);
    ASSERT_EQ(classes[0].methods.size(), 1u);
    EXPECT_EQ(classes[0].methods[0].label, u"丙_被点击 *");
    EXPECT_TRUE(classes[0].methods[0].exists);
}

TEST(NEMethodAdderTest, AnOverrideCallsTheBaseMethod) {
    AdderDoc d;
    NE_ADDER_REQUEST request{d.a, nullptr, nullptr};
    std::vector<NE_ADDER_CLASS> classes = gCollectNEAdderCandidates(request, d.Lookup());
    ASSERT_EQ(classes.size(), 2u);
    // classes[1] is 丙, so this is 绘制, which 甲 does not override yet.
    const CPrgElement* chosen = classes[1].methods[0].method;
    // Member count before the add. The added method is expected at exactly this index, that is,
    // appended.
    const int64_t members = d.a->GetChildCount(1);
    CPrgElement* added = gAddNEAdderMethod(*d.doc, request, chosen);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(d.a->GetChildCount(1), members + 1);
    EXPECT_EQ(d.a->GetChildGroup(1)->GetElementAt(members), added);
    EXPECT_EQ(Text(added), u"绘制");
    EXPECT_EQ(std::u16string(added->GetDataTypeText()), u"整数");
    EXPECT_TRUE(added->GetDeclFlags() & PRG_DECL_PUBLIC);
    EXPECT_EQ(std::u16string(added->GetCommentText()), u"画出自己");
    // The named parameters are copied; the comment line is not.
    ASSERT_EQ(added->GetChildCount(0), 2);
    EXPECT_EQ(Text(added->GetChildGroup(0)->GetElementAt(1)), u"大小");
    EXPECT_EQ(std::u16string(added->GetChildGroup(0)->GetElementAt(1)->GetCommentText()), u"像素");
    // "返回" whose argument is 父对象.绘制(画布, 大小).
    ASSERT_EQ(added->GetChildCount(1), 1);
    CPrgElement* line = added->GetChildGroup(1)->GetElementAt(0);
    EXPECT_EQ(Text(line), u"返回");
    EXPECT_EQ(std::u16string(line->GetCommentText()), u"调用基础类中的被覆盖虚拟方法");
    // The generated line comes already parsed and carries no re-parse mark.
    EXPECT_FALSE(line->NeedsReparse());
    ASSERT_EQ(line->GetChildCount(0), 1);
    CPrgElement* dot = line->GetChildGroup(0)->GetElementAt(0);
    EXPECT_EQ(Text(dot), u".");
    ASSERT_EQ(dot->GetChildCount(0), 2);
    EXPECT_EQ(Text(dot->GetChildGroup(0)->GetElementAt(0)), u"父对象");
    CPrgElement* call = dot->GetChildGroup(0)->GetElementAt(1);
    EXPECT_EQ(Text(call), u"绘制");
    ASSERT_EQ(call->GetChildCount(0), 2);
    EXPECT_EQ(Text(call->GetChildGroup(0)->GetElementAt(0)), u"画布");
    EXPECT_EQ(Text(call->GetChildGroup(0)->GetElementAt(1)), u"大小");

    // Without a data type the call itself is the line.
    CPrgElement* refresh = gAddNEAdderMethod(*d.doc, request, classes[0].methods[0].method);
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(Text(refresh->GetChildGroup(1)->GetElementAt(0)), u".");
    EXPECT_EQ(refresh->GetChildCount(0), 0);
}

TEST(NEMethodAdderTest, BaseCyclesListEachClassOnce) {
    // A based on B, B on C, C on B again: B and C once each.
    AdderDoc d;
    // 甲 keeps 乙 as its base. Making 丙's base 乙 closes the loop 乙 → 丙 → 乙, which must stop after
    // visiting each class once.
    d.a->SetValueText(u"乙");
    d.c->SetValueText(u"乙");
    NE_ADDER_REQUEST request{d.a, nullptr, nullptr};
    std::vector<NE_ADDER_CLASS> classes = gCollectNEAdderCandidates(request, d.Lookup());
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].cls, d.b);
    EXPECT_EQ(classes[1].cls, d.c);
    // A class based on itself has no chain; a missing base ends it.
    d.b->SetValueText(u"乙");
    request.current_class = d.b;
    EXPECT_TRUE(gCollectNEAdderCandidates(request, d.Lookup()).empty());
    d.b->SetValueText(u"不存在");
    EXPECT_TRUE(gCollectNEAdderCandidates(request, d.Lookup()).empty());
}

}  // namespace
