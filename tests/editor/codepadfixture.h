// The codepad plug-in in the test process: one new program document, a
// parent window for its viewers and a viewer owner.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "editor/core/rowlayout.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "fakeviewerowner.h"
#include "keyevents.h"
#include "progdoc/prgelement.h"
#include "qtapp.h"

// How many pixels of the window, as painted now, show a colour of the
// editor's colour table (0x00BBGGRR).
inline int gCountWindowPixels(QWidget* window, uint32_t bgr) {
    const QRgb colour = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

// The caret's x and the middle of its text line, in the viewer's window.
inline int32_t gCaretX(CComNEDocViewer* viewer) {
    int32_t x = 0, top = 0, height = 0;
    EXPECT_TRUE(viewer->GetCaretPixel(&x, &top, &height));
    return x;
}
inline int32_t gCaretMidY(CComNEDocViewer* viewer) {
    int32_t x = 0, top = 0, height = 0;
    EXPECT_TRUE(viewer->GetCaretPixel(&x, &top, &height));
    return top + height / 2;
}

// A left click (press and release) at a point of a window.
inline void gClickWindow(QWidget* window, int32_t x, int32_t y) {
    const QPointF at(x, y);
    QMouseEvent down(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(window, &up);
}

// Class 甲 (the new document's class) gets a member variable of a type. The member.
inline CPrgElement* gAddTestMember(CNEPrgDocData& data, const char16_t* name, const char16_t* type) {
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    cls->SetText(u"甲");
    CPrgElement* member = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
    member->SetText(name);
    member->SetTypeText(type);
    return member;
}

// Appends an attribute with its name and value to an element.
inline void gAddTestAttribute(CPrgElement* e, const char16_t* name, const char16_t* value) {
    const int64_t i = e->GetAttributeCount();
    e->InsertAttribute(i);
    e->SetAttributeName(e->GetAttributeAt(i), name);
    e->SetAttributeValue(e->GetAttributeAt(i), value);
}

// The new document's package and class 甲 with a member variable 成员 (整数,
// "@说明" = "1") and a method 计算 with a parameter 参 (整数); rows not laid
// out again.
struct NE_TEST_CLASS {
    CPrgElement* package;
    CPrgElement* cls;
    CPrgElement* member;
    CPrgElement* method;
    CPrgElement* parameter;
};
inline NE_TEST_CLASS gAddTestClass(CNEPrgDocData& data) {
    NE_TEST_CLASS t;
    CPrgElementGroup& root = data.GetRootGroup();
    t.package = root.GetElementAt(0);
    t.cls = root.GetElementAt(1);
    t.cls->SetText(u"甲");
    t.member = t.cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
    t.member->SetText(u"成员");
    t.member->SetTypeText(u"整数");
    gAddTestAttribute(t.member, u"@说明", u"1");
    t.method = t.cls->GetChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    t.method->SetText(u"计算");
    t.parameter = t.method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
    t.parameter->SetText(u"参");
    t.parameter->SetTypeText(u"整数");
    return t;
}

// Class 甲 (the new document's class) gets a method 计算 whose body holds
// `statements`; the rows are laid out again. The method.
inline CPrgElement* gAddTestMethod(CNEPrgDocData& data, const std::vector<std::u16string>& statements) {
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    cls->SetText(u"甲");
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    method->SetText(u"计算");
    for (const auto& text : statements)
        method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(text.c_str());
    data.LayoutRows(true);
    return method;
}

template <class Owner = CFakeViewerOwner>
class CCodepadDocTest : public ::testing::Test {
protected:
    // `width` and `height`: the parent window's size.
    CCodepadDocTest(int width, int height) {
        App();
        plugin_.Initialize(u"/", nullptr);
        doc_ = NewDocument();
        parent_ = new QWidget;
        parent_->resize(width, height);
    }
    ~CCodepadDocTest() override { CloseDocument(); }
    CComNEDocument* NewDocument() {
        CComObject* created = nullptr;
        plugin_.GetDocManager().CreateDocument(u"q", &created);
        return static_cast<CComNEDocument*>(created);
    }
    // Releases the document and deletes the parent window (with its viewers); once.
    void CloseDocument() {
        if (doc_) doc_->Release();
        doc_ = nullptr;
        delete parent_;
        parent_ = nullptr;
    }
    CNEPrgDocData& Data() { return doc_->GetData(); }
    // A viewer of the document in the parent window, shown to `owner_`.
    CComNEDocViewer* CreateViewer() {
        return static_cast<CComNEDocViewer*>(doc_->CreateViewer(parent_, &owner_));
    }

    CNEComLibPlugin plugin_;
    CComNEDocument* doc_ = nullptr;
    QWidget* parent_ = nullptr;
    Owner owner_;
};

// The index of the `cell_kind` cell of row `row` (the last when several);
// -1 when the row or the cell does not exist.
inline int gRowCellOfKind(CNEPrgDocData& data, int64_t row, int32_t cell_kind) {
    RowInfo info;
    if (!data.GetRowInfo(row, info)) return -1;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    int found = -1;
    for (int i = 0; i < n; ++i)
        if (cells[i].cell_kind == cell_kind) found = i;
    return found;
}

// The document of gAddTestClass, in a parent window of the given size: its
// package, class 甲, member 成员, method 计算 and parameter 参. The test adds
// the method's body, lays the rows out and makes its viewer.
class CCodepadClassTest : public CCodepadDocTest<> {
protected:
    CCodepadClassTest(int width, int height) : CCodepadDocTest(width, height) {
        const NE_TEST_CLASS t = gAddTestClass(Data());
        package_ = t.package;
        class_ = t.cls;
        member_ = t.member;
        method_ = t.method;
        parameter_ = t.parameter;
    }
    // The first row of a kind that shows a line of an element; -1 when none.
    int64_t RowOf(const CPrgElement* e, int32_t row_kind, int64_t line = 0) {
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
            if (info.element == e && info.row_kind == row_kind && info.line == line) return row;
        return -1;
    }

    CComNEDocViewer* viewer_ = nullptr;
    CPrgElement *package_, *class_, *member_, *method_, *parameter_;
};
