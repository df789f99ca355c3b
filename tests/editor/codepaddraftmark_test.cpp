// The margin mark of a draft statement line (its text changed since it was
// last compiled) shows only while that is so, and says what it marks: a
// line changed by keys and left for another row is compiled, so the mark
// goes once its text parses and stays, with the parse's reason in its tip,
// while it does not; Ctrl+Z takes the change and its compile back as one
// step; a draft the keys did not just change is not compiled by passing
// over it.
#include <gtest/gtest.h>

#include <string>

#include "codepadstatusfixture.h"
#include "progdoc/prgelement.h"

namespace {

class CodepadDraftMarkTest : public CCodepadStatusClassTest {
protected:
    int64_t RowOfLine(const CPrgElement* e) { return RowOf(e, NE_ROW_STATEMENT); }
    std::u16string Text(const CPrgElement* e) { return e->GetStatementLineText().GetText(); }
    // The tip where the mark of the caret's line is drawn (the caret's text
    // line's middle, 10 pixels from the window's left).
    std::u16string MarkTip() {
        int32_t x = 0, top = 0, height = 0;
        EXPECT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
        int64_t offset = 0;
        return viewer_->GetHoverTip(10, top + height / 2, &offset);
    }
    void Type(const QString& text) {
        for (QChar c : text) gSendKey(window_, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
};

TEST_F(CodepadDraftMarkTest, TheMarkShowsWhileTheLineIsADraftAndSaysWhy) {
    CPrgElement* line = Line(u"参 = 1");
    CPrgElement* next = Line(u"参 = 2");
    Show();
    ASSERT_FALSE(line->NeedsReparse());
    struct Case {
        const char* name;
        QString typed;            // at the end of the line
        bool parses;              // the changed text parses
        std::u16string tip_part;  // a part of the mark's tip while it shows
    };
    const Case cases[] = {
        {"a change that parses", QStringLiteral("2"), true, u"尚未编译"},
        {"a change that does not parse", QStringLiteral(" +"), false, u"编译未通过"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string before = Text(line);
        const int64_t position = Data().GetUndoLog().GetPosition();
        CaretAt(RowOfLine(line), 0, 2147483647);
        Type(c.typed);
        ASSERT_TRUE(line->NeedsReparse());
        EXPECT_NE(MarkTip().find(c.tip_part), std::u16string::npos) << gUtf16ToUtf8(MarkTip());
        gSendKey(window_, Qt::Key_Down);
        EXPECT_EQ(viewer_->GetCaret().row, RowOfLine(next));
        EXPECT_EQ(line->NeedsReparse(), !c.parses);
        if (!c.parses) {
            // Still a draft: the mark stays and says why.
            gSendKey(window_, Qt::Key_Up);
            EXPECT_NE(MarkTip().find(u"编译未通过"), std::u16string::npos) << gUtf16ToUtf8(MarkTip());
            // Mended by keys and left: compiled, the mark gone.
            CaretAt(RowOfLine(line), 0, 2147483647);
            for (int i = 0; i < c.typed.size(); ++i) gSendKey(window_, Qt::Key_Backspace, Qt::NoModifier, "\b");
            gSendKey(window_, Qt::Key_Down);
            EXPECT_FALSE(line->NeedsReparse());
            EXPECT_EQ(Text(line), before);
            gSendKey(window_, Qt::Key_Up);
            EXPECT_EQ(MarkTip().find(u"草稿"), std::u16string::npos) << gUtf16ToUtf8(MarkTip());
            continue;
        }
        // One Ctrl+Z (the command its hot key runs) takes the change and
        // its compile back.
        EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
        EXPECT_EQ(Text(line), before);
        EXPECT_FALSE(line->NeedsReparse());
        EXPECT_EQ(Data().GetUndoLog().GetPosition(), position);
    }
}

// A draft that no key just changed (as a document holds it) keeps its mark
// when the caret passes over it: moving the caret changes no document.
TEST_F(CodepadDraftMarkTest, PassingOverADraftChangesNothing) {
    CPrgElement* draft = Line(u"");
    draft->SetText(u"参 = 1");
    draft->SetSubkind(PRG_SUBKIND_REPARSE);
    Line(u"参 = 2");
    Show();
    CaretAt(RowOfLine(draft), 0, 0);
    EXPECT_NE(MarkTip().find(u"尚未编译"), std::u16string::npos);
    gSendKey(window_, Qt::Key_Down);
    gSendKey(window_, Qt::Key_Up);
    gSendKey(window_, Qt::Key_Down);
    EXPECT_TRUE(draft->NeedsReparse());
    EXPECT_FALSE(Data().GetUndoLog().CanUndo());
}

}  // namespace
