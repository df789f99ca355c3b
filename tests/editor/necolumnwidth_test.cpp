// Dragged column widths: which elements share a column, the stored width
// and its undo records, and when a drag joins the step before it.
#include <gtest/gtest.h>

#include "editor/core/necolumnslots.h"
#include "editor/core/necolumnwidth.h"
#include "editor/core/nesettings.h"
#include "testdoc.h"

namespace {

struct ColumnDoc : NETestDoc {
    CNEDocSetting settings;
    int64_t caret = 0;

    // One drag as the viewer runs it.
    bool Drag(CPrgElement* e, int32_t cell_kind, int32_t pixels) {
        std::vector<CPrgElement*> run;
        if (!gGetNEColumnRun(e, cell_kind, run)) return false;
        const bool join = gNEColumnDragJoinsLastStep(*doc, run, gGetNEColumnSelector(cell_kind));
        doc->SetPendingSnapshot(&caret, sizeof(caret));
        gStoreNEColumnWidth(*doc, settings, run, cell_kind, gGetNEDraggedWidth(settings, pixels));
        return doc->CommitEdit(&caret, sizeof(caret), join);
    }
    uint32_t Slot(const CPrgElement* e, int32_t cell_kind) {
        return gGetNEColumnSlot(e, gNEColumnSlot(gGetNEColumnSelector(cell_kind)));
    }
    int Steps() {
        int steps = 0;
        CMemBuffer out;
        while (doc->Undo(nullptr, out)) ++steps;
        return steps;
    }
};

TEST(NEColumnWidthTest, RunsOfResizableColumns) {
    ColumnDoc d;
    std::vector<CPrgElement*> run;
    // The two constants share their table; a parameter's is its method's.
    ASSERT_TRUE(gGetNEColumnRun(d.constant2, NE_CELL_INITIAL_VALUE, run));
    EXPECT_EQ(run, (std::vector<CPrgElement*>{d.constant2, d.constant1}));
    ASSERT_TRUE(gGetNEColumnRun(d.parameter, NE_CELL_ATTR_VALUE, run));
    EXPECT_EQ(run, (std::vector<CPrgElement*>{d.method, d.parameter}));
    ASSERT_TRUE(gGetNEColumnRun(d.cls, NE_CELL_RETURN_REMARK_LABEL, run));
    EXPECT_EQ(run, (std::vector<CPrgElement*>{d.cls}));
    // Other columns, methods' initial values and text lines are not resized.
    EXPECT_FALSE(gGetNEColumnRun(d.constant1, NE_CELL_NAME, run));
    EXPECT_FALSE(gGetNEColumnRun(d.method, NE_CELL_INITIAL_VALUE, run));
    EXPECT_FALSE(gGetNEColumnRun(d.statement, NE_CELL_ATTR_VALUE, run));
    EXPECT_FALSE(gGetNEColumnRun(nullptr, NE_CELL_ATTR_VALUE, run));
}

TEST(NEColumnWidthTest, WidthsUnderFourPixelsStoreZero) {
    ColumnDoc d;
    EXPECT_EQ(gGetNEDraggedWidth(d.settings, 3), 0);
    EXPECT_EQ(gGetNEDraggedWidth(d.settings, -20), 0);
    EXPECT_GT(gGetNEDraggedWidth(d.settings, 4), 0);
    ASSERT_TRUE(d.Drag(d.constant1, NE_CELL_INITIAL_VALUE, 120));
    EXPECT_NE(d.Slot(d.constant1, NE_CELL_INITIAL_VALUE), 0u);
    EXPECT_EQ(d.Slot(d.constant1, NE_CELL_INITIAL_VALUE), d.Slot(d.constant2, NE_CELL_INITIAL_VALUE));
    EXPECT_EQ(d.Slot(d.constant1, NE_CELL_ATTR_VALUE), 0u);
    ASSERT_TRUE(d.Drag(d.constant1, NE_CELL_INITIAL_VALUE, 3));
    EXPECT_EQ(d.Slot(d.constant1, NE_CELL_INITIAL_VALUE), 0u);
    EXPECT_EQ(d.Slot(d.constant2, NE_CELL_INITIAL_VALUE), 0u);
    // The same width again writes nothing.
    EXPECT_FALSE(d.Drag(d.constant1, NE_CELL_INITIAL_VALUE, 3));
}

TEST(NEColumnWidthTest, DragsOfOneColumnJoinOneStep) {
    ColumnDoc d;
    ASSERT_TRUE(d.Drag(d.constant1, NE_CELL_INITIAL_VALUE, 100));
    ASSERT_TRUE(d.Drag(d.constant2, NE_CELL_INITIAL_VALUE, 140));
    const uint32_t second = d.Slot(d.constant1, NE_CELL_INITIAL_VALUE);
    EXPECT_NE(second, 0u);
    // Two drags of one column: one step, back to no width at all.
    CMemBuffer out;
    ASSERT_TRUE(d.doc->Undo(nullptr, out));
    EXPECT_EQ(d.Slot(d.constant1, NE_CELL_INITIAL_VALUE), 0u);
    EXPECT_EQ(d.Slot(d.constant2, NE_CELL_INITIAL_VALUE), 0u);
    EXPECT_FALSE(d.doc->GetUndoLog().CanUndo());
    ASSERT_TRUE(d.doc->Redo(nullptr, out));
    EXPECT_EQ(d.Slot(d.constant2, NE_CELL_INITIAL_VALUE), second);

    // Another column, or another table, starts a step of its own.
    ASSERT_TRUE(d.Drag(d.constant1, NE_CELL_ATTR_VALUE, 90));
    ASSERT_TRUE(d.Drag(d.variable, NE_CELL_ATTR_VALUE, 90));
    ASSERT_TRUE(d.Drag(d.variable, NE_CELL_ATTR_VALUE, 60));
    // Any other edit in between, too.
    d.doc->SetPendingSnapshot(&d.caret, sizeof(d.caret));
    d.doc->BeginContentChange(d.variable);
    d.variable->SetText(u"新名");
    d.doc->CommitContentChange(false);
    ASSERT_TRUE(d.doc->CommitEdit(&d.caret, sizeof(d.caret), false));
    ASSERT_TRUE(d.Drag(d.variable, NE_CELL_ATTR_VALUE, 200));
    EXPECT_EQ(d.Steps(), 5);
    EXPECT_EQ(d.Slot(d.variable, NE_CELL_ATTR_VALUE), 0u);
    EXPECT_EQ(d.Slot(d.constant1, NE_CELL_INITIAL_VALUE), 0u);
}

}  // namespace
