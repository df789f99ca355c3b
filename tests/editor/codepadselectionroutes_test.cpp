// The real IDE with the program editor, driven as a user drives it: Qt's
// own key clicks to the focused widget, an input method's commit and the
// desktop's clipboard. Every key and command that puts something where a
// selection stands (a letter, a commit, Enter, Tab, a paste, Insert) meets
// one check of where the selection starts: from a header row nothing goes
// in, the document stays as it was and the status bar says why. A lone CR
// ends a pasted line as CR LF and LF do, on statement and comment lines and
// in remark cells. A cell of one line (a name, a type) refuses text of
// several lines whole, with its reason; a value takes its line breaks.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "codepadidetest.h"
#include "editor/core/rowlayout.h"
#include "ide/ui/statebar.h"
#include "netreedump.h"
#include "platform/qt/qtuiservices.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace ui_test {
namespace {

constexpr const char16_t* kHeaderTakesNoText = u"表头行不能输入文字,请把光标移到下面的行";
constexpr const char16_t* kCellTakesOneLine =
    u"粘贴的文字没有放进去:这一栏只能写一行,粘贴的文字有多行;请只复制一行再粘贴";

class CodepadSelectionRoutesTest : public CCodepadIdeTest {
protected:
    void SetUp() override {
        CCodepadIdeTest::SetUp();
        // The desktop's clipboard, as the IDE's own start installs it.
        previous_ = gSetUiServices(&services_);
    }
    void TearDown() override {
        gSetUiServices(previous_);
        CCodepadIdeTest::TearDown();
    }
    // The widget with the keyboard focus: the sample's viewer. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void ExpectFocus() { ASSERT_EQ(QApplication::focusWidget(), sample_.window); }
    // A key clicked on the focused widget as Qt's test events deliver it.
    void Click(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        Settle();
    }
    // Text committed by the input method to the focused widget.
    void CommitText(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
        Settle();
    }
    // Another program's text on the desktop's clipboard.
    void SetClipboard(const std::u16string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
        Settle();
        frame_->OnIdleUpdate();
    }
    std::u16string Status() { return frame_->GetStatusBar()->GetText(); }
    std::string Tree() { return gDumpNETree(sample_.data->GetRootGroup(), false); }
    // From the document's start with Down until the caret's row is of
    // `row_kind`, to its first cell, then Tab `tabs` times and Right
    // `rights` times. Call through ASSERT_NO_FATAL_FAILURE.
    void CaretTo(int32_t row_kind, int tabs = 0, int rights = 0) {
        Click(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 200 && CaretRow(sample_.data).row_kind != row_kind; ++i) Click(Qt::Key_Down);
        ASSERT_EQ(CaretRow(sample_.data).row_kind, row_kind);
        // Home twice in a row: the row's first cell.
        Click(Qt::Key_Home);
        Click(Qt::Key_Home);
        for (int i = 0; i < tabs; ++i) Click(Qt::Key_Tab);
        for (int i = 0; i < rights; ++i) Click(Qt::Key_Right);
        ASSERT_EQ(CaretRow(sample_.data).row_kind, row_kind);
    }
    static int CellIndex(int32_t row_kind, int32_t cell_kind) {
        const int32_t* kinds = nullptr;
        const int n = gGetRowCellKinds(row_kind, &kinds);
        for (int i = 0; i < n; ++i)
            if (kinds[i] == cell_kind) return i;
        return -1;
    }
    // The sample open with the focus in its viewer. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void StartOnTheSample() {
        ASSERT_NO_FATAL_FAILURE(StartWithSample(sample_));
        ASSERT_NO_FATAL_FAILURE(ExpectFocus());
    }

    CQtUiServices services_;
    IUiServices* previous_ = nullptr;
    OpenedSample sample_;
};

// Ctrl+A from the class name cell (the selection starts on the package's
// header row), and Shift+Down from the package's header row to the class's:
// a letter, a commit, Enter, Tab, Insert, a paste of a line and of several
// lines each change nothing and say why; the selection stays for the next.
TEST_F(CodepadSelectionRoutesTest, NothingTakesThePlaceOfASelectionFromAHeaderRow) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    struct Route {
        const char* what;
        std::function<void()> run;
        bool text_row = false;  // only with the caret on a text line (Tab puts blanks there)
    };
    const std::vector<Route> routes = {
        {"Enter", [&] { Click(Qt::Key_Return); }},
        {"Tab", [&] { Click(Qt::Key_Tab); }, true},
        {"a letter", [&] { Click(Qt::Key_X); }},
        {"the input method's commit", [&] { CommitText(QStringLiteral("你好")); }},
        {"Insert", [&] { Click(Qt::Key_Insert); }},
        {"Ctrl+Insert", [&] { Click(Qt::Key_Insert, Qt::ControlModifier); }},
        {"a paste of a line",
         [&] {
             SetClipboard(u"abc");
             Click(Qt::Key_V, Qt::ControlModifier);
         }},
        {"a paste of lines",
         [&] {
             SetClipboard(u"p = 1\nq = 2\n");
             Click(Qt::Key_V, Qt::ControlModifier);
         }},
    };
    struct Selection {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Selection> selections = {
        {"Ctrl+A from the class name",
         [&] {
             ASSERT_NO_FATAL_FAILURE(CaretTo(NE_ROW_CLASS));
             Click(Qt::Key_A, Qt::ControlModifier);
         }},
        {"Shift+Down from the package's header row",
         [&] {
             Click(Qt::Key_Home, Qt::ControlModifier);
             ASSERT_EQ(CaretRow(sample_.data).row_kind, NE_ROW_PACKAGE_HEADER);
             for (int i = 0; i < 10 && CaretRow(sample_.data).row_kind != NE_ROW_CLASS_HEADER; ++i)
                 Click(Qt::Key_Down, Qt::ShiftModifier);
             ASSERT_EQ(CaretRow(sample_.data).row_kind, NE_ROW_CLASS_HEADER);
         }},
    };
    const std::string before = Tree();
    const int64_t position = sample_.data->GetUndoLog().GetPosition();
    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.what);
        ASSERT_NO_FATAL_FAILURE(selection.make());
        const int32_t caret_row = CaretRow(sample_.data).row_kind;
        for (const Route& route : routes) {
            SCOPED_TRACE(route.what);
            if (route.text_row && caret_row != NE_ROW_STATEMENT && caret_row != NE_ROW_COMMENT) continue;
            route.run();
            const bool unchanged = Tree() == before;
            EXPECT_TRUE(unchanged);
            EXPECT_EQ(sample_.data->GetUndoLog().GetPosition(), position);
            EXPECT_EQ(Status(), kHeaderTakesNoText);
            ASSERT_NO_FATAL_FAILURE(ExpectFocus());
            if (!unchanged) {
                // Back to the document and the selection for the next route.
                Click(Qt::Key_Z, Qt::ControlModifier);
                ASSERT_EQ(Tree(), before);
                ASSERT_NO_FATAL_FAILURE(selection.make());
            }
        }
        // The selection stayed: Delete takes what it covers.
        Click(Qt::Key_Delete);
        EXPECT_NE(Tree(), before);
        Click(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Tree(), before);
    }
}

// A lone CR ends a line, as CR LF and LF do: lines pasted at the end of a
// statement line stand as lines after it, on an empty comment line as
// comment lines, and in a remark cell as its lines.
TEST_F(CodepadSelectionRoutesTest, ALoneCarriageReturnEndsAPastedLine) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    CPrgElement* call = FindStatement(&sample_.data->GetRootGroup(), u"来源.置文本(\"好\")");
    ASSERT_NE(call, nullptr);
    CPrgElementGroup* body = call->GetParentGroup();
    const std::vector<std::u16string> texts = {u"p = 1\rq = 2\r", u"p = 1\r\nq = 2", u"p = 1\rq = 2\n"};
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(gUtf16ToUtf8(text));
        const std::string before = Tree();
        for (int i = 0; i < 200 && CaretRow(sample_.data).element != call; ++i) Click(Qt::Key_Down);
        ASSERT_EQ(CaretRow(sample_.data).element, call);
        Click(Qt::Key_End);
        SetClipboard(text);
        Click(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"来源.置文本(\"好\")");
        const int64_t index = body->IndexOfElement(call);
        ASSERT_LT(index + 2, body->GetCount());
        EXPECT_EQ(std::u16string(body->GetElementAt(index + 1)->GetStatementLineText().GetText()), u"p = 1");
        EXPECT_EQ(std::u16string(body->GetElementAt(index + 2)->GetStatementLineText().GetText()), u"q = 2");
        // One step for Ctrl+Z.
        Click(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Tree(), before);
        Click(Qt::Key_Home, Qt::ControlModifier);
    }

    // Enter on the class row makes an empty comment line among its members.
    CPrgElement* cls = sample_.data->GetRootGroup().GetElementAt(1);
    ASSERT_NO_FATAL_FAILURE(CaretTo(NE_ROW_CLASS));
    Click(Qt::Key_Return);
    ASSERT_EQ(CaretRow(sample_.data).row_kind, NE_ROW_COMMENT);
    CPrgElementGroup* members = cls->GetChildGroup(1);
    CPrgElement* comment = CaretRow(sample_.data).element;
    ASSERT_EQ(members->IndexOfElement(comment), 0);
    SetClipboard(u"// 一\r// 二\r");
    Click(Qt::Key_V, Qt::ControlModifier);
    ASSERT_GE(members->GetCount(), 2);
    EXPECT_EQ(std::u16string(members->GetElementAt(0)->GetCommentLineText()), u"// 一");
    EXPECT_EQ(members->GetElementAt(1)->GetType(), PRG_COMMENT);
    EXPECT_EQ(std::u16string(members->GetElementAt(1)->GetCommentLineText()), u"// 二");

    // At the end of the class's remark.
    const std::u16string remark = cls->GetCommentText();
    ASSERT_NO_FATAL_FAILURE(CaretTo(NE_ROW_CLASS, CellIndex(NE_ROW_CLASS, NE_CELL_REMARK)));
    Click(Qt::Key_End);
    SetClipboard(u"甲\r乙");
    Click(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(std::u16string(cls->GetCommentText()), remark + u"甲\r\n乙");
}

// Text of several lines pasted into the middle of a name or a type: refused
// whole, nothing changes, the status bar says why; a value takes it as its
// lines (a line feed starts a line there).
TEST_F(CodepadSelectionRoutesTest, ACellOfOneLineRefusesAPasteOfSeveralLines) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSample());
    struct Case {
        const char* what;
        int32_t row_kind;
        int32_t cell_kind;
        std::u16string pasted;
    };
    const std::vector<Case> cases = {
        {"the parameter's name", NE_ROW_PARAMETER, NE_CELL_NAME, u"x = 1\ny = 2"},
        {"the method's name", NE_ROW_METHOD, NE_CELL_NAME, u"x = 1\ny = 2"},
        {"the return type", NE_ROW_RETURN, NE_CELL_TYPE, u"x = 1\ny = 2"},
        {"the return type, lines ending in CR", NE_ROW_RETURN, NE_CELL_TYPE, u"x\ry\r"},
        {"the member's type", NE_ROW_MEMBER_VARIABLE, NE_CELL_TYPE, u"1\r\n2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(CaretTo(c.row_kind, CellIndex(c.row_kind, c.cell_kind), 1));
        const std::string before = Tree();
        const int64_t position = sample_.data->GetUndoLog().GetPosition();
        SetClipboard(c.pasted);
        Click(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(sample_.data->GetUndoLog().GetPosition(), position);
        EXPECT_EQ(Status(), kCellTakesOneLine);
        // One line goes in (its line end goes).
        CPrgElement* e = CaretRow(sample_.data).element;
        SetClipboard(u"甲\n");
        Click(Qt::Key_V, Qt::ControlModifier);
        const std::u16string cell = c.cell_kind == NE_CELL_NAME ? e->GetText() : e->GetDataTypeText();
        EXPECT_NE(cell.find(u"甲"), std::u16string::npos) << gUtf16ToUtf8(cell);
        EXPECT_EQ(cell.find(u'\n'), std::u16string::npos) << gUtf16ToUtf8(cell);
        Click(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Tree(), before);
    }
    // The member's initial value: the pasted lines are its lines.
    ASSERT_NO_FATAL_FAILURE(CaretTo(NE_ROW_MEMBER_VARIABLE, CellIndex(NE_ROW_MEMBER_VARIABLE, NE_CELL_INITIAL_VALUE)));
    CPrgElement* member = CaretRow(sample_.data).element;
    ASSERT_EQ(std::u16string(member->GetRemarkText()), u"");
    SetClipboard(u"1\n2");
    Click(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(std::u16string(member->GetRemarkText()), u"1\n2");
}

}  // namespace
}  // namespace ui_test
