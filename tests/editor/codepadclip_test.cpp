// Copy, cut and paste of program elements through the clipboard form, and
// the mouse's click and drag selection in a program viewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "codepadfixture.h"
#include "editor/core/neclip.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "fakeviewerowner.h"
#include "foundation/stream.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

std::u16string ElementLine(const CPrgElement* e) {
    if (e->GetType() == PRG_STATEMENT) return e->GetStatementLineText().GetText();
    if (e->GetType() == PRG_COMMENT) return e->GetCommentLineText();
    return e->GetText() ? e->GetText() : u"";
}

// A class 甲 with one method 计算 whose body holds the given statements.
class CodepadClipTest : public ::testing::Test {
protected:
    CodepadClipTest() {
        App();
        plugin_.Initialize(u"/", nullptr);
        doc_ = NewDocument();
        parent_ = new QWidget;
        parent_->resize(700, 500);
    }
    ~CodepadClipTest() override {
        for (CComNEDocViewer* v : viewers_) v->Close(0);
        for (CComNEDocument* d : docs_) d->Release();
        delete parent_;
    }
    CComNEDocument* NewDocument() {
        CComObject* created = nullptr;
        plugin_.GetDocManager().CreateDocument(u"q", &created);
        docs_.push_back(static_cast<CComNEDocument*>(created));
        return docs_.back();
    }
    CNEPrgDocData& Data() { return doc_->GetData(); }
    CPrgElement* Class() { return Data().GetRootGroup().GetElementAt(1); }
    void Build(const std::vector<std::u16string>& statements) {
        method_ = gAddTestMethod(Data(), statements);
        viewer_ = NewViewer(doc_);
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
    }
    CComNEDocViewer* NewViewer(CComNEDocument* doc) {
        viewers_.push_back(static_cast<CComNEDocViewer*>(doc->CreateViewer(parent_, &owner_)));
        auto* window = static_cast<QWidget*>(viewers_.back()->GetWindowHandle());
        window->resize(700, 500);
        return viewers_.back();
    }
    CPrgElement* Body(int64_t i) { return method_->GetChildGroup(1)->GetElementAt(i); }
    int64_t RowOf(CComNEDocViewer* viewer, const CPrgElement* e) {
        EXPECT_TRUE(viewer->GoToElement(e->GetId()));
        return viewer->GetCaret().row;
    }
    // Selects from the start of `from`'s first row to the start of `to`'s.
    void SelectRows(CComNEDocViewer* viewer, const CPrgElement* from, const CPrgElement* to) {
        const int64_t end = RowOf(viewer, to);
        viewer->SetCaret(NE_CARET{RowOf(viewer, from), 0, 0}, false);
        viewer->SetCaret(NE_CARET{end, 0, 0}, true);
    }
    bool Run(int64_t id) { return viewer_->RunCommand(id, nullptr); }
    bool Enabled(int64_t id) {
        FUNCTION_STATE state{};
        viewer_->RunCommand(id, &state);
        return state.flags == 0;
    }
    int64_t LogPosition() { return Data().GetUndoLog().GetPosition(); }

    CFakeUiServices ui_;
    CNEComLibPlugin plugin_;
    std::vector<CComNEDocument*> docs_;
    std::vector<CComNEDocViewer*> viewers_;
    CComNEDocument* doc_ = nullptr;
    QWidget* parent_ = nullptr;
    CFakeViewerOwner owner_;
    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CPrgElement* method_ = nullptr;
};

TEST_F(CodepadClipTest, AStatementWithAChildKeepsItsNestingWhenPastedBeforeAnother) {
    Build({u"如果(a)", u"甲", u"乙"});
    CPrgElement* inner = Body(0)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    inner->SetText(u"返回");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    SelectRows(viewer_, Body(0), Body(1));
    EXPECT_TRUE(Enabled(kEditCopy));
    ASSERT_TRUE(Run(kEditCopy));
    // The private form, and the lines' text for other programs: the body
    // line one TAB deeper than the line that holds it.
    EXPECT_EQ(ui_.clipboard_data_type, "QinNEPrgClipFormat");
    EXPECT_EQ(ui_.clipboard, u"如果(a)\n\t返回");

    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(2)), 0, 1}, false);
    const int64_t position = LogPosition();
    EXPECT_TRUE(Enabled(kEditPaste));
    ASSERT_TRUE(Run(kEditPaste));
    ASSERT_EQ(method_->GetChildCount(1), 4);
    EXPECT_EQ(ElementLine(Body(2)), u"如果(a)");
    ASSERT_EQ(Body(2)->GetChildCount(1), 1);
    EXPECT_EQ(ElementLine(Body(2)->GetChildGroup(1)->GetElementAt(0)), u"返回");
    EXPECT_EQ(ElementLine(Body(3)), u"乙");
    // Fresh ids, entered into the document.
    EXPECT_NE(Body(2)->GetId(), Body(0)->GetId());
    EXPECT_EQ(Data().FindElementById(Body(2)->GetChildGroup(1)->GetElementAt(0)->GetId()),
              Body(2)->GetChildGroup(1)->GetElementAt(0));
    EXPECT_NE(Body(2)->GetChildGroup(1)->GetElementAt(0), inner);
    // The caret on the first pasted element.
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(viewer_->GetCaret().row, info));
    EXPECT_EQ(info.element, Body(2));
    // One undo step.
    ASSERT_TRUE(Run(kEditUndo));
    EXPECT_EQ(method_->GetChildCount(1), 3);
    EXPECT_EQ(LogPosition(), position);
    ASSERT_TRUE(Run(kEditRedo));
    EXPECT_EQ(method_->GetChildCount(1), 4);
    EXPECT_EQ(Body(2)->GetChildCount(1), 1);
}

TEST_F(CodepadClipTest, CutTakesTheStatementWithItsChildrenAndPastesIntoAnotherDocument) {
    Build({u"如果(a)", u"甲"});
    Body(0)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0)->SetText(u"返回");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    // The statement and its child: both rows.
    SelectRows(viewer_, Body(0), Body(1));
    ASSERT_TRUE(Run(kEditCut));
    ASSERT_EQ(method_->GetChildCount(1), 1);
    EXPECT_EQ(ElementLine(Body(0)), u"甲");

    // A second document (as in another instance): the class's method body.
    CComNEDocument* other = NewDocument();
    CPrgElement* cls = other->GetData().GetRootGroup().GetElementAt(1);
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, 0);
    method->SetText(u"乙");
    CPrgElement* line = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    line->SetText(u"丙");
    other->GetData().LayoutRows(true);
    CComNEDocViewer* second = NewViewer(other);
    second->SetCaret(NE_CARET{RowOf(second, line), 0, 0}, false);
    ASSERT_TRUE(second->RunCommand(kEditPaste, nullptr));
    ASSERT_EQ(method->GetChildCount(1), 2);
    EXPECT_EQ(ElementLine(method->GetChildGroup(1)->GetElementAt(0)), u"如果(a)");
    EXPECT_EQ(method->GetChildGroup(1)->GetElementAt(0)->GetChildCount(1), 1);
    EXPECT_EQ(ElementLine(method->GetChildGroup(1)->GetElementAt(1)), u"丙");
}

TEST_F(CodepadClipTest, PartOfACellsTextAddsPlainTextAndPastesAsText) {
    Build({u"返回 12345", u"甲"});
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(0)), 0, 3}, false);
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 5}, true);
    ASSERT_TRUE(Run(kEditCopy));
    EXPECT_EQ(ui_.clipboard_data_type, "QinNEPrgClipFormat");
    EXPECT_EQ(ui_.clipboard, u"12");
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(1)), 0, 1}, false);
    ASSERT_TRUE(Run(kEditPaste));
    EXPECT_EQ(ElementLine(Body(1)), u"甲12");
    EXPECT_EQ(method_->GetChildCount(1), 2);
}

// Where whole elements land by the caret's place.
TEST_F(CodepadClipTest, PastedElementsGoWhereTheirKindsMayStand) {
    Build({u"甲", u"乙"});
    CPrgElementGroup& root = Data().GetRootGroup();
    CPrgElement* comment = root.InsertNewElement(PRG_COMMENT, -1);
    comment->SetCommentLineText(u"注释");
    Data().LayoutRows(true);
    doc_->RefreshViewers();

    // A statement at the top level becomes a comment line.
    SelectRows(viewer_, Body(0), Body(1));
    ASSERT_TRUE(Run(kEditCopy));
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, comment), 0, 0}, false);
    ASSERT_TRUE(Run(kEditPaste));
    ASSERT_EQ(root.GetCount(), 4);
    EXPECT_EQ(root.GetElementAt(2)->GetType(), PRG_COMMENT);
    EXPECT_EQ(ElementLine(root.GetElementAt(2)), u"甲");
    EXPECT_EQ(root.GetElementAt(3), comment);

    // A method outside every class is dropped: nothing changes.
    SelectRows(viewer_, method_, Body(0));
    ASSERT_TRUE(Run(kEditCopy));
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, comment), 0, 0}, false);
    const int64_t position = LogPosition();
    Run(kEditPaste);
    EXPECT_EQ(root.GetCount(), 4);
    EXPECT_EQ(LogPosition(), position);
    // On the class's own rows it joins the class's members, first.
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Class()), 0, 0}, false);
    ASSERT_TRUE(Run(kEditPaste));
    ASSERT_EQ(Class()->GetChildCount(1), 2);
    CPrgElement* pasted = Class()->GetChildGroup(1)->GetElementAt(0);
    EXPECT_EQ(pasted->GetType(), PRG_METHOD);
    EXPECT_EQ(ElementLine(pasted), u"计算");
    EXPECT_EQ(pasted->GetChildCount(1), 2);  // the method carries its body

    // A comment line in a method body becomes a draft statement line.
    SelectRows(viewer_, root.GetElementAt(2), comment);
    ASSERT_TRUE(Run(kEditCopy));
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(1)), 0, 0}, false);
    ASSERT_TRUE(Run(kEditPaste));
    ASSERT_EQ(method_->GetChildCount(1), 3);
    EXPECT_EQ(Body(1)->GetType(), PRG_STATEMENT);
    EXPECT_EQ(ElementLine(Body(1)), u"甲");
    EXPECT_TRUE(Body(1)->NeedsReparse());
    EXPECT_EQ(ElementLine(Body(2)), u"乙");
    EXPECT_TRUE(gCheckElementTree(Class(), nullptr));
}

// A parsed statement goes to other programs as its whole line, and becomes
// a comment line holding that line where only comment lines may stand.
TEST_F(CodepadClipTest, AParsedStatementCopiesAsItsLine) {
    Build({u"甲", u"乙"});
    ASSERT_EQ(Body(0)->ParseStatementText(u"标签.置文本(取文本(1, \"a\") + \"b\") // 说明"), 0);
    const std::u16string line = u"标签.置文本(取文本(1, \"a\") + \"b\") // 说明";
    ASSERT_EQ(ElementLine(Body(0)), line);
    Data().LayoutRows(true);
    doc_->RefreshViewers();

    SelectRows(viewer_, Body(0), Body(1));
    ASSERT_TRUE(Run(kEditCopy));
    EXPECT_EQ(ui_.clipboard, line);

    // Pasted on the class's row it goes beside the class, at the top level.
    CPrgElementGroup& root = Data().GetRootGroup();
    const int64_t top_level = root.GetCount();
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Class()), 0, 0}, false);
    ASSERT_TRUE(Run(kEditPaste));
    ASSERT_EQ(root.GetCount(), top_level + 1);
    CPrgElement* pasted = nullptr;
    for (int64_t i = 0; i < root.GetCount(); ++i)
        if (root.GetElementAt(i)->GetType() == PRG_COMMENT) pasted = root.GetElementAt(i);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(std::u16string(pasted->GetCommentText()), line);
    EXPECT_EQ(std::u16string(pasted->GetText()), u"");
    EXPECT_TRUE(gCheckElementTree(Class(), nullptr));
}

// Data from another process is checked throughout.
TEST_F(CodepadClipTest, DamagedOrForeignFormsInsertNothing) {
    Build({u"如果(a)", u"甲"});
    Body(0)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0)->SetText(u"返回 1");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    SelectRows(viewer_, Body(0), Body(1));
    ASSERT_TRUE(Run(kEditCopy));
    const std::string good = ui_.clipboard_data;
    {
        CNEClipContent content;
        ASSERT_TRUE(gReadNEClipForm(good, content));
        EXPECT_EQ(content.GetElements().GetCount(), 1);
    }
    auto with_word = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        bytes.replace(offset, 4, reinterpret_cast<const char*>(&value), 4);
        return bytes;
    };
    std::vector<std::string> refused = {
        with_word(0, 3),             // version 3
        with_word(4, 0x409),         // another language
        with_word(12, 0x7FFFFFFF),   // a count the bytes cannot hold
        with_word(16, PRG_TYPE_COUNT),  // no such element kind
    };
    for (size_t n = 1; n < good.size(); ++n) refused.push_back(good.substr(0, n));
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(1)), 0, 0}, false);
    const int64_t position = LogPosition();
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        CNEClipContent content;
        EXPECT_FALSE(gReadNEClipForm(refused[i], content));
        EXPECT_TRUE(content.GetElements().IsEmpty());
        // Refused with a beep, without falling back to the plain text beside it.
        ui_.clipboard_data = refused[i];
        ui_.beeps.clear();
        Run(kEditPaste);
        EXPECT_EQ(LogPosition(), position);
        EXPECT_EQ(method_->GetChildCount(1), 2);
        EXPECT_EQ(ui_.beeps.size(), 1u);
    }
    // A statement record whose parent is a comment line is refused.
    {
        CPrgElementGroup* free_group = new CPrgElementGroup(nullptr, nullptr);
        CPrgElement* line = free_group->InsertNewElement(PRG_COMMENT, 0);
        line->SetId(7);
        CPrgElement* statement = line->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
        statement->SetText(u"返回");
        std::string form;
        ASSERT_TRUE(gWriteNEClipForm({line, statement}, false, nullptr, form));
        CNEClipContent content;
        EXPECT_FALSE(gReadNEClipForm(form, content));
        free_group->Release();
    }
    // Flipped bytes: refused, or read into a tree whose every element stands
    // where its kind may.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bytes = good;
        bytes[i] = char(bytes[i] ^ 0x5A);
        CNEClipContent content;
        if (!gReadNEClipForm(bytes, content)) continue;
        CPrgElementGroup& read = content.GetElements();
        for (int64_t k = 0; k < read.GetCount(); ++k)
            for (int64_t c = 0; c < read.GetElementAt(k)->GetChildCount(1); ++c)
                EXPECT_TRUE(read.GetElementAt(k)->GetChildGroup(1)->GetElementAt(c)->IsPlacementValid());
    }
}

// A selection over several text lines: the upper row's tail or the lower
// row's head goes as text, the lines between as whole elements. Copy and
// paste at the caret, the plain text, one undo step, and cut.
TEST_F(CodepadClipTest, TextOverSeveralRowsCopiesPastesAndCuts) {
    struct Case {
        const char* name;
        int anchor_line;
        int64_t anchor_character;
        int caret_line;
        int64_t caret_character;
        std::u16string plain;
        int paste_line;
        int64_t paste_character;
        std::vector<std::u16string> pasted;  // the body after the paste
        std::vector<std::u16string> cut;     // the body after a cut
    };
    const std::vector<std::u16string> body = {u"甲一二", u"乙三四", u"丙五六", u"丁"};
    const std::vector<Case> cases = {
        {"tail of the first row, then a whole row", 0, 1, 2, 0, u"一二\n乙三四", 3, 1,
         {u"甲一二", u"乙三四", u"丙五六", u"丁一二", u"乙三四"}, {u"甲", u"丙五六", u"丁"}},
        {"whole rows, then the head of the last", 0, 0, 2, 1, u"甲一二\n乙三四\n丙", 3, 1,
         {u"甲一二", u"乙三四", u"丙五六", u"甲一二", u"乙三四", u"丁丙"}, {u"五六", u"丁"}},
        {"selected upwards; the last row's head stays", 2, 1, 0, 1, u"一二\n乙三四", 3, 0,
         {u"甲一二", u"乙三四", u"丙五六", u"一二丁", u"乙三四"}, {u"甲", u"丙五六", u"丁"}},
        {"to the end of the last row takes it whole", 0, 2, 1, 3, u"二\n乙三四", 3, 1,
         {u"甲一二", u"乙三四", u"丙五六", u"丁二", u"乙三四"}, {u"甲一", u"丙五六", u"丁"}},
    };
    Build(body);
    auto lines = [&] {
        std::vector<std::u16string> out;
        for (int64_t i = 0; i < method_->GetChildCount(1); ++i) out.push_back(ElementLine(Body(i)));
        return out;
    };
    auto select = [&](const Case& c) {
        const int64_t from = RowOf(viewer_, Body(c.anchor_line)), to = RowOf(viewer_, Body(c.caret_line));
        viewer_->SetCaret(NE_CARET{from, 0, c.anchor_character}, false);
        viewer_->SetCaret(NE_CARET{to, 0, c.caret_character}, true);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(lines(), body);
        select(c);
        EXPECT_TRUE(Enabled(kEditCopy));
        ASSERT_TRUE(Run(kEditCopy));
        EXPECT_EQ(ui_.clipboard_data_type, "QinNEPrgClipFormat");
        EXPECT_EQ(ui_.clipboard, c.plain);

        viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(c.paste_line)), 0, c.paste_character}, false);
        const int64_t position = LogPosition();
        ASSERT_TRUE(Run(kEditPaste));
        EXPECT_EQ(lines(), c.pasted);
        EXPECT_TRUE(gCheckElementTree(Class(), nullptr));
        ASSERT_TRUE(Run(kEditUndo));
        EXPECT_EQ(LogPosition(), position);
        EXPECT_EQ(lines(), body);

        // Cut takes exactly what the copy carried.
        select(c);
        ASSERT_TRUE(Run(kEditCut));
        EXPECT_EQ(lines(), c.cut);
        EXPECT_EQ(ui_.clipboard, c.plain);
        ASSERT_TRUE(Run(kEditUndo));
        EXPECT_EQ(LogPosition(), position);
    }
    // Plain text of several lines from another program: one line each,
    // after the caret's line (the caret at its end), which keeps its text.
    ui_.clipboard_data_type.clear();
    ui_.clipboard = u"戊\n己";
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(3)), 0, 1}, false);
    ASSERT_TRUE(Run(kEditPaste));
    EXPECT_EQ(lines(), (std::vector<std::u16string>{u"甲一二", u"乙三四", u"丙五六", u"丁", u"戊", u"己"}));
}

// A run of attribute records: copied from one element, pasted at the caret's
// entry line of another, cut from the first.
TEST_F(CodepadClipTest, AttributeRecordsCopyIntoAnotherElement) {
    Build({u"返回"});
    CPrgElement* other = Class()->GetChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    other->SetText(u"合计");
    other->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    auto add = [](CPrgElement* e, const char16_t* name, const char16_t* value) {
        PRG_ELEMENT_ATTR* a = e->InsertAttribute(e->GetAttributeCount());
        e->SetAttributeName(a, name);
        e->SetAttributeValue(a, value);
    };
    add(method_, u"@甲", u"1");
    add(method_, u"@乙", u"2");
    add(method_, u"@丙", u"3");
    add(other, u"@丁", u"9");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    auto names = [](const CPrgElement* e) {
        std::u16string out;
        for (int64_t i = 0; i < e->GetAttributeCount(); ++i)
            out += std::u16string(e->GetAttributeAt(i)->GetName()) + u"=" + e->GetAttributeAt(i)->GetValue() + u";";
        return out;
    };
    const int64_t entry = RowOf(viewer_, method_);
    const int name_cell = gRowCellOfKind(Data(), entry, NE_CELL_ATTR_NAME);
    const int value_cell = gRowCellOfKind(Data(), entry, NE_CELL_ATTR_VALUE);
    ASSERT_GE(name_cell, 0);
    ASSERT_GT(value_cell, name_cell);
    struct Case {
        const char* name;
        int64_t anchor_line;
        int anchor_cell;
        int64_t caret_line;
        int caret_cell;
        std::u16string copied;
        std::u16string left;  // on the first element after a cut
    };
    const std::vector<Case> cases = {
        {"two lines", 0, name_cell, 1, value_cell, u"@甲=1;@乙=2;", u"@丙=3;"},
        {"upwards over three", 2, value_cell, 0, name_cell, u"@甲=1;@乙=2;@丙=3;", u""},
        {"one line's name and value", 1, name_cell, 1, value_cell, u"@乙=2;", u"@甲=1;@丙=3;"},
        {"from the middle down to the last", 1, value_cell, 2, name_cell, u"@乙=2;@丙=3;", u"@甲=1;"},
    };
    const std::u16string original = names(method_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_->SetCaret(NE_CARET{entry + c.anchor_line, c.anchor_cell, 0}, false);
        viewer_->SetCaret(NE_CARET{entry + c.caret_line, c.caret_cell, 0}, true);
        ASSERT_TRUE(Enabled(kEditCopy));
        ASSERT_TRUE(Run(kEditCopy));
        EXPECT_EQ(ui_.clipboard, u"");  // records stay in the editor's own form
        {
            CNEClipContent content;
            ASSERT_TRUE(gReadNEClipForm(ui_.clipboard_data, content));
            EXPECT_TRUE(content.has_attributes);
            EXPECT_TRUE(content.GetElements().IsEmpty());
            EXPECT_EQ(names(&content.GetAttributes()), c.copied);
        }
        // Pasted at the other method's first line, before its own record.
        viewer_->SetCaret(NE_CARET{RowOf(viewer_, other), name_cell, 0}, false);
        const int64_t position = LogPosition();
        ASSERT_TRUE(Run(kEditPaste));
        EXPECT_EQ(names(other), c.copied + u"@丁=9;");
        // The caret on the line after the pasted records.
        RowInfo info;
        ASSERT_TRUE(Data().GetRowInfo(viewer_->GetCaret().row, info));
        EXPECT_EQ(info.element, other);
        EXPECT_EQ(info.line, int64_t(c.copied.size() / 5));
        ASSERT_TRUE(Run(kEditUndo));
        EXPECT_EQ(LogPosition(), position);
        EXPECT_EQ(names(other), u"@丁=9;");

        viewer_->SetCaret(NE_CARET{entry + c.anchor_line, c.anchor_cell, 0}, false);
        viewer_->SetCaret(NE_CARET{entry + c.caret_line, c.caret_cell, 0}, true);
        ASSERT_TRUE(Run(kEditCut));
        EXPECT_EQ(names(method_), c.left);
        EXPECT_EQ(method_->GetChildCount(1), 1);
        ASSERT_TRUE(Run(kEditUndo));
        EXPECT_EQ(names(method_), original);
    }
    // On a statement line, records have no place: nothing changes.
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, Body(0)), 0, 0}, false);
    const int64_t position = LogPosition();
    Run(kEditPaste);
    EXPECT_EQ(LogPosition(), position);
}

// Attribute records and text pieces from another process are checked like
// elements: bad counts, short data and flipped bytes are refused or read
// into something whole, and a refused paste changes nothing.
TEST_F(CodepadClipTest, DamagedAttributeAndTextPiecesAreRefused) {
    Build({u"返回"});
    for (int i = 0; i < 2; ++i) {
        PRG_ELEMENT_ATTR* a = method_->InsertAttribute(i);
        method_->SetAttributeName(a, i ? u"@乙" : u"@甲");
        method_->SetAttributeValue(a, u"值");
    }
    NE_CLIP_PARTIAL records;
    records.kind = NE_CLIP_PARTIAL_ATTRIBUTES;
    records.element = method_;
    records.first = 0;
    records.count = 2;
    std::string attributes, text;
    ASSERT_TRUE(gWriteNEClipForm({}, true, records, attributes));
    const std::u16string piece = u"一二";
    ASSERT_TRUE(gWriteNEClipForm({}, true, &piece, text));
    // A run outside the element's list is not written.
    records.count = 3;
    std::string bad;
    EXPECT_FALSE(gWriteNEClipForm({}, true, records, bad));

    auto with_word = [](std::string bytes, size_t offset, uint32_t value) {
        bytes.replace(offset, 4, reinterpret_cast<const char*>(&value), 4);
        return bytes;
    };
    // After the header (16 bytes): the partial kind, then the count or length.
    std::vector<std::string> refused = {
        with_word(attributes, 16, 3),           // no such partial kind
        with_word(attributes, 20, 0x7FFFFFFF),  // more records than bytes
        with_word(attributes, 20, 0xFFFFFFFF),  // a negative count
        with_word(text, 20, 0x7FFFFFFF),        // a text longer than the bytes
        with_word(text, 20, 3),                 // an odd text length
    };
    for (const std::string* good : {&attributes, &text})
        for (size_t n = 1; n < good->size(); ++n) refused.push_back(good->substr(0, n));
    viewer_->SetCaret(NE_CARET{RowOf(viewer_, method_), 0, 0}, false);
    const int64_t position = LogPosition();
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        CNEClipContent content;
        EXPECT_FALSE(gReadNEClipForm(refused[i], content));
        EXPECT_FALSE(content.has_attributes);
        EXPECT_FALSE(content.has_text);
        EXPECT_EQ(content.GetAttributes().GetAttributeCount(), 0);
        ui_.clipboard_data_type = "QinNEPrgClipFormat";
        ui_.clipboard_data = refused[i];
        ui_.beeps.clear();
        Run(kEditPaste);
        EXPECT_EQ(LogPosition(), position);
        EXPECT_EQ(method_->GetAttributeCount(), 2);
        EXPECT_EQ(ui_.beeps.size(), 1u);
    }
    // Flipped bytes: refused, or records whose texts read whole.
    for (size_t i = 0; i < attributes.size(); ++i) {
        std::string bytes = attributes;
        bytes[i] = char(bytes[i] ^ 0x5A);
        CNEClipContent content;
        if (!gReadNEClipForm(bytes, content)) continue;
        CPrgElement& read = content.GetAttributes();
        for (int64_t k = 0; k < read.GetAttributeCount(); ++k)
            EXPECT_EQ(gPrgTextHash(read.GetAttributeAt(k)->GetName()), read.GetAttributeAt(k)->name_hash);
    }
}

// --- mouse ---

class CodepadMouseTest : public CodepadClipTest {
protected:
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent event(type, QPointF(at), window_->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(window_, &event);
    }
    // The pixel of a caret place (middle of its text line).
    QPoint PixelOf(const NE_CARET& place) {
        const NE_CARET keep = viewer_->GetCaret();
        viewer_->SetCaret(place, false);
        int32_t x = 0, top = 0, height = 0;
        EXPECT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
        viewer_->SetCaret(keep, false);
        return QPoint(x + 1, top + height / 2);
    }
};

TEST_F(CodepadMouseTest, ThreePixelsIsAClickFourStartADragSelection) {
    Build({u"返回 12345", u"甲乙丙丁"});
    const int64_t row = RowOf(viewer_, Body(0));
    const QPoint at = PixelOf(NE_CARET{row, 0, 2});
    for (int distance : {3, 4}) {
        SCOPED_TRACE(distance);
        viewer_->SetCaret(NE_CARET{row + 1, 0, 0}, false);
        Mouse(QEvent::MouseButtonPress, at);
        EXPECT_TRUE(static_cast<CNEPrgViewerWnd*>(window_)->IsTrackingMouse());
        EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, 2}));
        // Far enough right to land on another character.
        const QPoint to = at + QPoint(distance * 10, 0);
        const QPoint step = at + QPoint(distance, 0);
        Mouse(QEvent::MouseMove, step, Qt::NoButton);
        if (distance == 3) {
            Mouse(QEvent::MouseButtonRelease, step, Qt::LeftButton, Qt::NoButton);
            EXPECT_FALSE(viewer_->HasSelection());
            EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, 2}));
        } else {
            Mouse(QEvent::MouseMove, to, Qt::NoButton);
            Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            EXPECT_TRUE(viewer_->HasSelection());
            EXPECT_EQ(viewer_->GetAnchor(), (NE_CARET{row, 0, 2}));
            EXPECT_GT(viewer_->GetCaret().character, 2);
        }
        EXPECT_FALSE(static_cast<CNEPrgViewerWnd*>(window_)->IsTrackingMouse());
    }

    // A drag down to the next row selects the first statement whole; Delete
    // removes it.
    const QPoint from = PixelOf(NE_CARET{row, 0, 0}) - QPoint(1, 0);
    const QPoint down = PixelOf(NE_CARET{row + 1, 0, 0}) - QPoint(1, 0);
    Mouse(QEvent::MouseButtonPress, from);
    Mouse(QEvent::MouseMove, down, Qt::NoButton);
    Mouse(QEvent::MouseButtonRelease, down, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(viewer_->GetAnchor(), (NE_CARET{row, 0, 0}));
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row + 1, 0, 0}));
    ASSERT_TRUE(Run(kEditDelete));
    ASSERT_EQ(method_->GetChildCount(1), 1);
    EXPECT_EQ(ElementLine(Body(0)), u"甲乙丙丁");

    // Escape during a drag drops the selection.
    const int64_t left = RowOf(viewer_, Body(0));
    const QPoint start = PixelOf(NE_CARET{left, 0, 0}), end = PixelOf(NE_CARET{left, 0, 3});
    Mouse(QEvent::MouseButtonPress, start);
    Mouse(QEvent::MouseMove, end, Qt::NoButton);
    EXPECT_TRUE(viewer_->HasSelection());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window_, &escape);
    EXPECT_FALSE(viewer_->HasSelection());
    EXPECT_FALSE(static_cast<CNEPrgViewerWnd*>(window_)->IsTrackingMouse());
}

TEST_F(CodepadMouseTest, DraggingBelowTheWindowScrollsThroughTheOwner) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(u"返回 " + std::u16string(1, char16_t(u'0' + i % 10)));
    Build(lines);
    const int64_t row = RowOf(viewer_, Body(0));
    viewer_->OnOwnerScroll(SCROLL_BAR_VERT, SCROLL_TOP, 0);
    const QPoint start = PixelOf(NE_CARET{row, 0, 0});
    Mouse(QEvent::MouseButtonPress, start);
    Mouse(QEvent::MouseMove, QPoint(100, window_->height() + 200), Qt::NoButton);
    owner_.scrolls.clear();
    auto* window = static_cast<CNEPrgViewerWnd*>(window_);
    for (int i = 0; i < 5; ++i) window->OnTrackTimer();
    ASSERT_FALSE(owner_.scrolls.empty());
    EXPECT_EQ(owner_.scrolls[0], std::make_pair(int32_t(SCROLL_BAR_VERT), int32_t(SCROLL_LINE_DOWN)));
    EXPECT_TRUE(viewer_->HasSelection());
    EXPECT_GT(viewer_->GetCaret().row, row);
    Mouse(QEvent::MouseButtonRelease, QPoint(100, window_->height() + 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->IsTrackingMouse());
}

TEST_F(CodepadMouseTest, AClickOnACheckCellTogglesItAsOneUndoStep) {
    Build({u"返回"});
    const int64_t row = RowOf(viewer_, method_);
    const int public_cell = gRowCellOfKind(Data(), row, NE_CELL_PUBLIC);
    ASSERT_GE(public_cell, 0);
    const QPoint at = PixelOf(NE_CARET{row, public_cell, 0}) + QPoint(2, 0);
    const int32_t flags = method_->GetDeclFlags();
    const int64_t position = LogPosition();
    Mouse(QEvent::MouseButtonPress, at);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(method_->GetDeclFlags(), flags ^ PRG_DECL_PUBLIC);
    // A press on the name cell toggles nothing.
    const QPoint name = PixelOf(NE_CARET{row, 0, 1});
    const int64_t toggled = LogPosition();
    Mouse(QEvent::MouseButtonPress, name);
    Mouse(QEvent::MouseButtonRelease, name, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(LogPosition(), toggled);
    // The toggle was one undo step.
    ASSERT_TRUE(Run(kEditUndo));
    EXPECT_EQ(LogPosition(), position);
    EXPECT_EQ(method_->GetDeclFlags(), flags);
}

// Counts the context-menu events that reach a widget (the frame's pane menu
// opens on those).
class CContextMenuCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) ++count;
        return false;
    }
    int count = 0;
};

// On Linux Qt sends the context-menu event right after the right button's
// press. A right click through the window system shows the editor's menu
// at the click (the caret moves there unless it lies in the selection), the
// release shows no second one, and the event never reaches the window
// around the viewer; below the last row no menu shows. From the keyboard
// (the Menu key's event, Shift+F10) the menu shows below the caret.
TEST_F(CodepadMouseTest, QtsContextMenuEventShowsTheEditorsMenu) {
    Build({u"返回", u"甲乙丙丁"});
    CContextMenuCounter around;
    parent_->installEventFilter(&around);
    parent_->show();
    parent_->activateWindow();
    window_->setFocus();
    QApplication::processEvents();
    QWindow* handle = parent_->windowHandle();
    ASSERT_NE(handle, nullptr);
    auto right_click = [&](const QPoint& at) {
        QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier, window_->mapTo(parent_, at));
    };
    const int64_t row = RowOf(viewer_, Body(0));
    const QPoint at = PixelOf(NE_CARET{row, 0, 1});
    viewer_->SetCaret(NE_CARET{row + 1, 0, 0}, false);
    right_click(at);
    ASSERT_EQ(owner_.popups.size(), 1u);
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, 1}));
    const QPoint global = window_->mapToGlobal(at);
    EXPECT_EQ(owner_.popups[0], std::make_pair(int32_t(global.x() + 2), int32_t(global.y() + 2)));
    // The menu lists the editor's viewer commands.
    std::vector<int64_t> commands;
    for (int64_t i = 0; i < plugin_.GetViewerCommandCount() && plugin_.GetViewerCommands()[i].command != 0; ++i)
        commands.push_back(plugin_.GetViewerCommands()[i].command);
    EXPECT_FALSE(commands.empty());
    EXPECT_EQ(owner_.popup_ids, commands);
    EXPECT_EQ(around.count, 0);

    // A selection the click lies in stays; a click outside it moves the caret.
    const int64_t next = RowOf(viewer_, Body(1));
    const QPoint inside = PixelOf(NE_CARET{next, 0, 1});
    viewer_->SetCaret(NE_CARET{next, 0, 0}, false);
    viewer_->SetCaret(NE_CARET{next, 0, 3}, true);
    right_click(inside);
    EXPECT_EQ(viewer_->GetAnchor(), (NE_CARET{next, 0, 0}));
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{next, 0, 3}));
    right_click(at);
    EXPECT_FALSE(viewer_->HasSelection());
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, 1}));
    ASSERT_EQ(owner_.popups.size(), 3u);

    // Below the last row: no menu, and the event goes no further.
    right_click(QPoint(10, window_->height() - 2));
    EXPECT_EQ(owner_.popups.size(), 3u);
    EXPECT_EQ(around.count, 0);

    // The Menu key: the window hands its keyboard context-menu event to the
    // focused viewer; the menu shows below the caret's text line.
    int32_t x = 0, top = 0, height = 0;
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
    const QPoint below = window_->mapToGlobal(QPoint(x, top + height));
    QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(handle, &menu_key);
    ASSERT_EQ(owner_.popups.size(), 4u);
    EXPECT_EQ(owner_.popups[3], std::make_pair(int32_t(below.x()), int32_t(below.y())));
    // Shift+F10 likewise (the frame's F10 does not take it).
    QTest::keyClick(handle, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(owner_.popups.size(), 5u);
    EXPECT_EQ(owner_.popups[4], owner_.popups[3]);
    EXPECT_EQ(around.count, 0);
    parent_->removeEventFilter(&around);
}

TEST_F(CodepadMouseTest, DoubleClicksSelectAWordOrToggleACheckCellOnce) {
    Build({u"返回 12345 + 甲"});
    const int64_t row = RowOf(viewer_, Body(0));
    const QPoint in_number = PixelOf(NE_CARET{row, 0, 5});
    Mouse(QEvent::MouseButtonPress, in_number);
    Mouse(QEvent::MouseButtonRelease, in_number, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, in_number);
    Mouse(QEvent::MouseButtonRelease, in_number, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(viewer_->GetAnchor(), (NE_CARET{row, 0, 3}));
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, 8}));

    // On a check cell the first click toggles and the double click adds nothing.
    const int64_t entry = RowOf(viewer_, method_);
    const int public_cell = gRowCellOfKind(Data(), entry, NE_CELL_PUBLIC);
    ASSERT_GE(public_cell, 0);
    const QPoint check = PixelOf(NE_CARET{entry, public_cell, 0}) + QPoint(2, 0);
    const int32_t flags = method_->GetDeclFlags();
    Mouse(QEvent::MouseButtonPress, check);
    Mouse(QEvent::MouseButtonRelease, check, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, check);
    Mouse(QEvent::MouseButtonRelease, check, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(method_->GetDeclFlags(), flags ^ PRG_DECL_PUBLIC);
    // A double click of its own toggles.
    Mouse(QEvent::MouseButtonDblClick, check);
    EXPECT_EQ(method_->GetDeclFlags(), flags);
}

// The caret steps over surrogate pairs and by words with Ctrl.
TEST_F(CodepadMouseTest, TheCaretStepsOverSurrogatePairsAndWords) {
    Build({u"a\U0001F600b 甲乙 c"});
    const int64_t row = RowOf(viewer_, Body(0));
    viewer_->SetCaret(NE_CARET{row, 0, 1}, false);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x27));  // Right
    EXPECT_EQ(viewer_->GetCaret().character, 3);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x25));  // Left
    EXPECT_EQ(viewer_->GetCaret().character, 1);
    viewer_->SetCaret(NE_CARET{row, 0, 2}, false);  // between the halves: clamped
    EXPECT_EQ(viewer_->GetCaret().character, 1);
    viewer_->SetCaret(NE_CARET{row, 0, 0}, false);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x2027));  // Ctrl+Right: the end of "a😀b"
    EXPECT_EQ(viewer_->GetCaret().character, 4);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x2027));
    EXPECT_EQ(viewer_->GetCaret().character, 7);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0xA025));  // Ctrl+Shift+Left selects "甲乙"
    EXPECT_EQ(viewer_->GetCaret().character, 5);
    EXPECT_EQ(viewer_->GetAnchor().character, 7);
}

// Pixel probes of an offscreen render: the background, a wholly selected
// entry row and the caret's current line.
TEST_F(CodepadMouseTest, SelectedRowsAndTheCurrentLineTakeTheirColours) {
    Build({u"返回 1", u"甲乙"});
    const int64_t entry = RowOf(viewer_, method_);
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(entry, info));
    ASSERT_EQ(info.row_kind, NE_ROW_METHOD);
    // The method's entry row, whole.
    int32_t x = 0, top = 0, line = 0;
    viewer_->SetCaret(NE_CARET{entry, 0, 0}, false);
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &line));
    viewer_->SetCaret(NE_CARET{entry + 1, 0, 0}, true);
    ASSERT_TRUE(viewer_->HasSelection());
    QImage image = window_->grab().toImage();
    EXPECT_EQ(image.pixelColor(window_->width() - 3, window_->height() - 3), QColor(255, 255, 255));
    // Inside the name cell, right of its text and below it.
    const QColor selected(0x5C, 0x7C, 0x98);
    EXPECT_EQ(image.pixelColor(x - 2, top + line + 1), selected);
    // Its text ("计算") is drawn white on the selection brush (smoothed
    // glyph edges aside).
    int white = 0;
    for (int dx = 0; dx < 2 * line; ++dx)
        for (int dy = 0; dy < line; ++dy)
            if (const QColor c = image.pixelColor(x + dx, top + dy); c.red() > 0xE0 && c.green() > 0xE0 && c.blue() > 0xE0)
                ++white;
    EXPECT_GT(white, 0);
    // A selection inside a statement's text marks just that part.
    const int64_t statement = RowOf(viewer_, Body(1));
    viewer_->SetCaret(NE_CARET{statement, 0, 0}, false);
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &line));
    viewer_->SetCaret(NE_CARET{statement, 0, 1}, true);
    image = window_->grab().toImage();
    EXPECT_EQ(image.pixelColor(x + 1, top + line - 1), selected);
    EXPECT_EQ(image.pixelColor(window_->width() - 3, top + 1), QColor(255, 255, 255));

    // With the focus, the caret's line takes the current-line brush.
    parent_->show();
    parent_->activateWindow();
    window_->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window_->hasFocus());
    viewer_->SetCaret(NE_CARET{statement, 0, 0}, false);
    image = window_->grab().toImage();
    EXPECT_EQ(image.pixelColor(window_->width() - 3, top + 1), QColor(0xFF, 0xC0, 0xA4));
    parent_->hide();
}

}  // namespace
