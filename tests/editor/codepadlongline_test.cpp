// The real IDE with the program editor on a line of 100,000 characters: a
// pasted data line, a key typed on it and Ctrl+S go through as keys do (the
// wrapped line is measured once per change; the benchmark bench_viewerpaint
// times it).
#include <gtest/gtest.h>

#include <string>

#include "codepadidetest.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

class CodepadLongLineIdeTest : public CCodepadIdeTest {
protected:
    CFakeUiServices ui_;
};

TEST_F(CodepadLongLineIdeTest, ALineOf100000CharactersIsPastedTypedOnAndSaved) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_STATEMENT, 80, info));
    // A new line after the statement, and another program's line of text.
    Key(sample.window, Qt::Key_End);
    Key(sample.window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    const std::u16string line = u"// " + std::u16string(100000, u'甲');
    ui_.clipboard = line;
    frame_->OnIdleUpdate();
    Key(sample.window, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    Settle();
    CPrgElement* pasted = CaretRow(sample.data).element;
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->GetStatementLine(), line);
    const uint64_t id = pasted->GetId();
    // A key typed at the line's end, then Ctrl+S.
    Key(sample.window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    Settle();
    EXPECT_EQ(sample.data->FindElementById(id)->GetStatementLine(), line + u"1");
    Key(sample.window, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    Settle();
    EXPECT_FALSE(sample.doc->GetDocument()->IsModified());
    CPrgDocData* reread = new CPrgDocData;
    ASSERT_TRUE(gLoadObjectFromFile(*reread, U16(sample.path).c_str()));
    const CPrgElement* saved = reread->FindElementById(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetStatementLine(), line + u"1");
    reread->Release();
}

}  // namespace
}  // namespace ui_test
