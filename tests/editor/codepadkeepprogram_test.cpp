// The real IDE with the real plug-ins: F10 on the package row keeps the
// document readable across save, close and reopen, and keys typed where
// no text can go beep and say why in the status bar instead of vanishing.
#include <QKeyEvent>

#include <string>

#include "codepadidetest.h"
#include "editor/core/nedocdata.h"
#include "ide/core/idecommandids.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace ui_test {
namespace {

class CodepadKeepProgramTest : public CCodepadIdeTest {
protected:
    static int64_t CountClasses(CPrgElementGroup& root) {
        int64_t n = 0;
        for (int64_t i = 0; i < root.GetCount(); ++i) n += root.GetElementAt(i)->GetType() == PRG_CLASS;
        return n;
    }
    std::u16string StatusText() {
        CMemBuffer text;
        const char16_t* shown = app_->Core().GetStatusText(&text);
        return shown ? shown : u"";
    }
};

TEST_F(CodepadKeepProgramTest, F10OnThePackageRowKeepsTheDocumentReadable) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_PACKAGE, 5, info));
    auto& [copy, doc, window, data] = sample;
    CPrgElementGroup& root = data->GetRootGroup();
    const int64_t classes = CountClasses(root);
    ASSERT_GT(classes, 0);

    Key(window, Qt::Key_F10);
    ASSERT_GT(root.GetCount(), 0);
    EXPECT_EQ(root.GetElementAt(0)->GetType(), PRG_PACKAGE);
    EXPECT_EQ(CountClasses(root), classes);

    // Saved, closed and opened again: the document reads, classes and all.
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_SAVE));
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_CLOSE));
    Settle();
    CTessorDoc* reopened = OpenDocument(copy);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(boxes_.boxes.empty());
    CNEPrgDocData* read = DocData(reopened);
    ASSERT_NE(read, nullptr);
    ASSERT_GT(read->GetRootGroup().GetCount(), 0);
    EXPECT_EQ(read->GetRootGroup().GetElementAt(0)->GetType(), PRG_PACKAGE);
    EXPECT_EQ(CountClasses(read->GetRootGroup()), classes);
}

// Ctrl+M, a method name, Down, a statement, Enter: Down rests on the return
// rows' caption, where the statement cannot go; each key of it beeps and
// the status bar says why, and nothing lands anywhere else. Down to the
// statement line, the same keys make the statement.
TEST_F(CodepadKeepProgramTest, AStatementTypedOntoACaptionBeepsAndTheLineTakesIt) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_CLASS, 20, info));
    auto& [copy, doc, window, data] = sample;

    // The class's header row, where Down from the package row rests, takes
    // no text either.
    Key(window, Qt::Key_Up);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_CLASS_HEADER);
    boxes_.beeps.clear();
    std::u16string status = StatusText();
    Key(window, 0, Qt::NoModifier, "x");
    EXPECT_EQ(boxes_.beeps.size(), 1u);
    EXPECT_NE(StatusText(), status);
    EXPECT_FALSE(StatusText().empty());
    Key(window, Qt::Key_Down);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_CLASS);

    Key(window, Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_METHOD);
    Commit(window, QString::fromUtf16(u"加一"));
    ASSERT_TRUE(data->GetRowInfo(frame_->GetActiveViewer()->GetCurrentLine() - 1, info));
    CPrgElement* method = info.element;
    ASSERT_EQ(method->GetType(), PRG_METHOD);
    EXPECT_EQ(std::u16string(method->GetText()), u"加一");

    Key(window, Qt::Key_Down);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_RETURN);
    const std::u16string name = method->GetText();
    boxes_.beeps.clear();
    status = StatusText();
    Commit(window, QString::fromUtf16(u"计数"));
    for (QChar c : QString(" = ")) Key(window, 0, Qt::NoModifier, QString(c));
    EXPECT_EQ(boxes_.beeps.size(), 4u);
    EXPECT_NE(StatusText(), status);
    EXPECT_FALSE(StatusText().empty());
    EXPECT_EQ(std::u16string(method->GetText()), name);
    EXPECT_EQ(FindStatement(&data->GetRootGroup(), u"计数 = "), nullptr);

    DownToRowKind(window, data, NE_ROW_STATEMENT, 5, info);
    ASSERT_EQ(info.row_kind, NE_ROW_STATEMENT);
    ASSERT_EQ(info.element->FindEnclosingMethod(), method);
    Commit(window, QString::fromUtf16(u"计数"));
    for (QChar c : QString(" = ")) Key(window, 0, Qt::NoModifier, QString(c));
    Commit(window, QString::fromUtf16(u"计数"));
    for (QChar c : QString(" + 1")) Key(window, 0, Qt::NoModifier, QString(c));
    CPrgElement* typed = FindStatement(method->GetChildGroup(1), u"计数 = 计数 + 1");
    ASSERT_NE(typed, nullptr);
    const uint64_t id = typed->GetId();
    Key(window, Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_NE(data->FindElementById(id), nullptr);
    EXPECT_FALSE(data->FindElementById(id)->NeedsReparse());
}

}  // namespace
}  // namespace ui_test
