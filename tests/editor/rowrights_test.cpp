// The viewer's widest-row bookkeeping: an edit measures only the rows of the
// element it changed (its table's rows for a table element), however long
// the document, and always answers what measuring every row answers; a
// change the document cannot name measures every row.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/core/nemeasure.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowrights.h"
#include "progdoc/prgelement.h"
#include "testdoc.h"

namespace {

// The test document with `methods` more methods of three statements each.
struct RowRightsDoc : NETestDoc {
    explicit RowRightsDoc(int methods) {
        CPrgElementGroup* members = cls->GetChildGroup(1);
        for (int m = 0; m < methods; ++m) {
            CPrgElement* added = members->InsertNewElement(PRG_METHOD, -1);
            added->SetText((u"方法" + std::u16string(1, char16_t(u'甲' + m))).c_str());
            for (const char16_t* line : {u"数目 = 数目 + 1", u"数目 = 2", u"返回(数目)"})
                added->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(line);
        }
        doc->LayoutRows(true);
    }
};

class RowRightsTest : public ::testing::Test {
protected:
    RowRightsTest() { settings_.MeasureFont(measurer_); }

    // What measuring every row answers now.
    int32_t Fresh(const CNEPrgDocData& data) {
        CNERowRights fresh;
        return fresh.GetContentRight(data, settings_, measurer_);
    }
    // One edit as the viewer makes it: the element's new text recorded,
    // then the rows laid out.
    static void Edit(CNEPrgDocData& data, CPrgElement* e, const std::u16string& text) {
        int32_t caret = 1;
        data.SetPendingSnapshot(&caret, sizeof caret);
        data.BeginContentChange(e);
        e->SetText(text.c_str());
        ASSERT_TRUE(data.CommitContentChange(false));
        ASSERT_TRUE(data.CommitEdit(&caret, sizeof caret, false));
        data.LayoutRows(true);
    }

    CNEDocSetting settings_;
    CNEFixedMeasurer measurer_{10, 20};
};

TEST_F(RowRightsTest, AnEditMeasuresOnlyItsRowsWhateverTheDocumentsLength) {
    const std::u16string wide(60, u'宽');
    const struct {
        const char* what;
        CPrgElement* NETestDoc::*element;
        std::u16string text;
    } cases[] = {
        {"a statement grows wider than every row", &NETestDoc::statement, u"返回(" + wide + u")"},
        {"the widest statement shrinks again", &NETestDoc::statement, u"返回"},
        {"a variable of a run of one", &NETestDoc::variable, wide},
        {"a constant of a run of two", &NETestDoc::constant2, u"常乙乙乙"},
        {"a parameter widens its method's table", &NETestDoc::parameter, wide + u"参数"},
        {"the method's name", &NETestDoc::method, u"计"},
    };
    int64_t measured_small = 0, measured_big = 0;
    for (int methods : {2, 400}) {
        RowRightsDoc t(methods);
        CNERowRights rights;
        ASSERT_EQ(rights.GetContentRight(*t.doc, settings_, measurer_), Fresh(*t.doc));
        EXPECT_EQ(rights.GetMeasuredRowCount(), t.doc->GetRowCount());
        for (const auto& c : cases) {
            const int64_t before = rights.GetMeasuredRowCount();
            ASSERT_NO_FATAL_FAILURE(Edit(*t.doc, t.*c.element, c.text));
            EXPECT_EQ(rights.GetContentRight(*t.doc, settings_, measurer_), Fresh(*t.doc)) << c.what;
            const int64_t measured = rights.GetMeasuredRowCount() - before;
            EXPECT_GT(measured, 0) << c.what;
            EXPECT_LE(measured, 12) << c.what;
            (methods == 2 ? measured_small : measured_big) += measured;
        }
        // Undo and redo name their elements as the edits did.
        for (int step = 0; step < 4; ++step) {
            CMemBuffer out;
            const int64_t before = rights.GetMeasuredRowCount();
            ASSERT_TRUE(step < 2 ? t.doc->Undo(nullptr, out) : t.doc->Redo(nullptr, out));
            t.doc->LayoutRows(true);
            EXPECT_EQ(rights.GetContentRight(*t.doc, settings_, measurer_), Fresh(*t.doc)) << step;
            EXPECT_LE(rights.GetMeasuredRowCount() - before, 12) << step;
        }
    }
    EXPECT_EQ(measured_small, measured_big);
}

TEST_F(RowRightsTest, ChangesTheDocumentCannotNameMeasureEveryRow) {
    RowRightsDoc t(3);
    CNERowRights rights;
    rights.GetContentRight(*t.doc, settings_, measurer_);

    // Folding the method hides rows; only laid out anew, no record names them.
    int64_t before = rights.GetMeasuredRowCount();
    t.method->SetViewFlags(t.method->GetViewFlags() | PRG_VIEW_FOLDED);
    t.doc->LayoutRows(true);
    EXPECT_EQ(rights.GetContentRight(*t.doc, settings_, measurer_), Fresh(*t.doc));
    EXPECT_EQ(rights.GetMeasuredRowCount() - before, t.doc->GetRowCount());

    // An inserted element adds rows.
    before = rights.GetMeasuredRowCount();
    int32_t caret = 1;
    t.doc->SetPendingSnapshot(&caret, sizeof caret);
    CPrgElement* wide = t.cls->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    wide->SetText(std::u16string(80, u'宽').c_str());
    t.doc->RecordElementInserted(wide, 0);
    ASSERT_TRUE(t.doc->CommitEdit(&caret, sizeof caret, false));
    t.doc->LayoutRows(true);
    EXPECT_EQ(rights.GetContentRight(*t.doc, settings_, measurer_), Fresh(*t.doc));
    EXPECT_EQ(rights.GetMeasuredRowCount() - before, t.doc->GetRowCount());

    // A refresh from outside an edit.
    before = rights.GetMeasuredRowCount();
    t.doc->UpdateAllViewers(nullptr, false);
    rights.GetContentRight(*t.doc, settings_, measurer_);
    EXPECT_EQ(rights.GetMeasuredRowCount() - before, t.doc->GetRowCount());
}

// Every element's serial number and first row, in document order.
void CollectNumbers(const CPrgElementGroup* group, std::vector<std::pair<int64_t, int64_t>>& out) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        out.emplace_back(e->GetSerialNumber(), e->GetFirstRow());
        CollectNumbers(e->GetChildGroup(0), out);
        CollectNumbers(e->GetChildGroup(1), out);
    }
}

// After an edit the rows are numbered again only where it changed them;
// every element ends with the numbers the whole walk gives, whether the
// edit kept its element's rows (a statement's or a name's text) or not (a
// remark or comment that gains lines, which moves every row below).
TEST_F(RowRightsTest, AnEditsLayoutNumbersAsTheWholeWalk) {
    RowRightsDoc t(20);
    CPrgElement* last = t.cls->GetChildGroup(1)->GetElementAt(t.cls->GetChildCount(1) - 1);
    CPrgElement* last_statement = last->GetChildGroup(1)->GetElementAt(2);
    struct Step {
        const char* what;
        CPrgElement* element;
        bool remark;
        std::u16string text;
    };
    const Step steps[] = {
        {"a statement's text", t.statement, false, u"返回(数目 + 1)"},
        {"the last row's text", last_statement, false, u"返回(0)"},
        {"a parameter's name", t.parameter, false, u"参数乙"},
        {"a method's remark gains a line", t.method, true, u"一\n二\n三\n四"},
        {"a variable's name", t.variable, false, u"数目乙"},
        {"the last method's remark gains a line", last, true, u"甲\n乙"},
    };
    for (const Step& step : steps) {
        int32_t caret = 1;
        t.doc->SetPendingSnapshot(&caret, sizeof caret);
        t.doc->BeginContentChange(step.element);
        if (step.remark) step.element->SetRemarkText(step.text.c_str());
        else step.element->SetText(step.text.c_str());
        ASSERT_TRUE(t.doc->CommitContentChange(false)) << step.what;
        ASSERT_TRUE(t.doc->CommitEdit(&caret, sizeof caret, false));
        t.doc->LayoutRows(true);
        std::vector<std::pair<int64_t, int64_t>> laid_out, whole;
        CollectNumbers(&t.doc->GetRootGroup(), laid_out);
        const int64_t rows = t.doc->GetRowCount();
        t.doc->NumberRows();
        CollectNumbers(&t.doc->GetRootGroup(), whole);
        EXPECT_EQ(laid_out, whole) << step.what;
        EXPECT_EQ(rows, t.doc->GetRowCount()) << step.what;
    }
}

}  // namespace
