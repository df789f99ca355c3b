// A generated program of about 100,000 elements for the benchmarks: per
// method 1 + 2 parameters + 16 statements with 2 parse-tree leaves each; per
// class 4 members besides.
#pragma once

#include <string>

#include "progdoc/prgelement.h"

namespace bench {

constexpr int kClasses = 98;
constexpr int kMethodsPerClass = 20;
constexpr int kStatementsPerMethod = 16;  // each with a two-leaf parse tree

// What differs between the benchmarks' programs: the editor's shows a method
// remark and a statement's whole text; the document's keeps the operator
// and a comment.
struct BigProgramTexts {
    const char16_t* method_remark = nullptr;      // none when null
    const char16_t* statement_text = u"=";
    const char16_t* statement_comment = nullptr;  // none when null
};

// Elements of one generated class: the class, its 4 members and its methods.
constexpr int kElementsPerClass = 1 + 4 + kMethodsPerClass * (1 + 2 + kStatementsPerMethod * 3);

// Replaces the program's classes under `root` with the generated ones
// (`classes` of them: about kElementsPerClass elements each).
inline void FillBigProgram(CPrgElementGroup& root, const BigProgramTexts& texts, int classes = kClasses) {
    root.GetElementAt(0)->SetText(u"com.bench.程序");
    root.RemoveElements(1, 1);
    for (int c = 0; c < classes; ++c) {
        CPrgElement* cls = root.InsertNewElement(PRG_CLASS, -1);
        cls->SetText((u"类" + std::u16string(1, char16_t(u'甲' + c))).c_str());
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        for (int k = 0; k < 4; ++k) {
            CPrgElement* v = members->InsertNewElement(PRG_VARIABLE, -1);
            v->SetText(u"成员变量");
            v->SetTypeText(u"整数");
            v->SetRemarkText(u"0");
        }
        for (int m = 0; m < kMethodsPerClass; ++m) {
            CPrgElement* method = members->InsertNewElement(PRG_METHOD, -1);
            method->SetText(u"计算结果");
            method->SetTypeText(u"文本型");
            if (texts.method_remark) method->SetRemarkText(texts.method_remark);
            PRG_ELEMENT_ATTR* a = method->InsertAttribute(-1);
            method->SetAttributeName(a, u"@输出名");
            method->SetAttributeValue(a, u"\"compute\"");
            CPrgElementGroup* params = method->GetOrCreateChildGroup(0);
            for (int p = 0; p < 2; ++p) {
                CPrgElement* v = params->InsertNewElement(PRG_VARIABLE, -1);
                v->SetText(p ? u"参数乙" : u"参数甲");
                v->SetTypeText(u"整数");
            }
            CPrgElementGroup* body = method->GetOrCreateChildGroup(1);
            for (int s = 0; s < kStatementsPerMethod; ++s) {
                CPrgElement* st = body->InsertNewElement(PRG_STATEMENT, -1);
                st->SetText(texts.statement_text);
                if (texts.statement_comment) st->SetCommentText(texts.statement_comment);
                CPrgElementGroup* tree = st->GetOrCreateChildGroup(0);
                for (const char16_t* leaf : {u"参数甲", u"12345"}) {
                    CPrgElement* e = tree->InsertNewElement(PRG_STATEMENT, -1);
                    e->SetText(leaf);
                    e->SetSubkind(PRG_SUBKIND_RAW);
                }
            }
        }
    }
}

}  // namespace bench
