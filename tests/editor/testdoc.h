// A small program document for the editor's tests.
#pragma once

#include "editor/core/nedocdata.h"
#include "progdoc/prgelement.h"

// Package; class 甲 with two constants, a variable and a method 计算 that
// has a three-line return remark, one parameter and one statement.
struct NETestDoc {
    // The document is created here and released in the destructor, so each NETestDoc holds exactly
    // one document for its lifetime.
    CNEPrgDocData* doc = new CNEPrgDocData(nullptr, nullptr, 0);
    CPrgElement* package;
    CPrgElement* cls;
    CPrgElement* constant1;
    CPrgElement* constant2;
    CPrgElement* variable;
    CPrgElement* method;
    CPrgElement* parameter;
    CPrgElement* statement;

    NETestDoc() {
        // The root group must already hold the package at index 0 and the class at index 1; this
        // constructor only names them and adds neither.
        CPrgElementGroup& root = doc->GetRootGroup();
        package = root.GetElementAt(0);
        package->SetText(u"com.example");
        cls = root.GetElementAt(1);
        cls->SetText(u"甲");
        // Child group 1 holds a class's members and a method's statements, while group 0 holds a
        // method's parameters, as the inserts below use them.
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        constant1 = members->InsertNewElement(PRG_CONSTANT, -1);
        constant1->SetText(u"常甲");
        constant1->SetTypeText(u"整数");
        constant1->SetValueText(u"1");
        constant2 = members->InsertNewElement(PRG_CONSTANT, -1);
        constant2->SetText(u"常乙");
        constant2->SetTypeText(u"文本");
        constant2->SetValueText(u"\"乙\"");
        variable = members->InsertNewElement(PRG_VARIABLE, -1);
        variable->SetText(u"数目");
        variable->SetTypeText(u"整数");
        method = members->InsertNewElement(PRG_METHOD, -1);
        method->SetText(u"计算");
        method->SetTypeText(u"整数");
        method->SetRemarkText(u"第一行\n第二行\n第三行");
        parameter = method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
        parameter->SetText(u"参数");
        parameter->SetTypeText(u"整数");
        statement = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        statement->SetText(u"返回");
        // Rows are laid out once, after every element exists; code that adds elements later, such
        // as RowRightsDoc, must lay out again itself.
        doc->LayoutRows(true);
    }
    ~NETestDoc() { doc->Release(); }
};
