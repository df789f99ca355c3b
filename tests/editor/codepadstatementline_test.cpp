// Statement lines in the IDE's find bar, through the real IDE with the real
// codepad plug-in on a copy of the sample's 主窗口.q: a parsed statement is
// found by what its arguments hold, and "替换全部" changes its line text and
// parses it again, keeping every parse tree, as one undo step.
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include <string>

#include "codepadidetest.h"
#include "editor/core/nedocdata.h"
#include "editor/core/rowlayout.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/outputwnd.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

class CodepadStatementLineTest : public CCodepadIdeTest {
protected:
    // The text cell of the row that shows `e`; "" when no row does.
    static std::u16string ShownLine(CNEPrgDocData* data, const CPrgElement* e) {
        RowInfo info;
        for (bool ok = data->GetRowInfo(0, info); ok; ok = data->NextRow(info)) {
            if (info.element != e) continue;
            RowCell cells[kNEMaxRowCells];
            return gBuildRowCells(info, cells, false, -1, nullptr) > 0 ? cells[0].text : u"";
        }
        return u"";
    }
    static CPrgElement* Operand(const CPrgElement* e, int64_t i) { return e->GetChildGroup(0)->GetElementAt(i); }
    // Types ASCII as key presses and Chinese as input-method commits.
    static void TypeLine(QWidget* window, const std::u16string& text) {
        for (char16_t c : text) {
            if (c >= 0x80) Commit(window, QString(QChar(c)));
            else Key(window, (c >= u'a' && c <= u'z') ? Qt::Key_A + (c - u'a') : int(c), Qt::NoModifier,
                     QString(QChar(c)));
        }
    }
};

TEST_F(CodepadStatementLineTest, FindSeesArgumentsAndReplaceAllKeepsEveryTree) {
    OpenedSample sample;
    ASSERT_NO_FATAL_FAILURE(StartWithSample(sample));
    auto& [copy, doc, window, data] = sample;
    CPrgElementGroup* root = &data->GetRootGroup();
    CPrgElement* first = FindStatement(root, u"来源.置文本(\"好\")");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetChildCount(0), 2);
    EXPECT_EQ(ShownLine(data, first), u"来源.置文本(\"好\")");

    // A second statement after it that uses the method name inside its
    // arguments, typed and parsed with Enter.
    CComQDocViewer* viewer = frame_->GetActiveViewer();
    RowInfo info;
    for (int i = 0; i < 100 && data->GetRowInfo(viewer->GetCurrentLine() - 1, info) && info.element != first; ++i)
        Key(window, Qt::Key_Down);
    ASSERT_EQ(info.element, first);
    Key(window, Qt::Key_End);
    Key(window, Qt::Key_Return, Qt::NoModifier, "\r");
    TypeLine(window, u"确定.置文本(来源.置文本(\"x\"))");
    Key(window, Qt::Key_Return, Qt::NoModifier, "\r");
    CPrgElement* second = FindStatement(root, u"确定.置文本(来源.置文本(\"x\"))");
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(second->NeedsReparse());
    ASSERT_EQ(second->GetChildCount(0), 2);

    // "查找全部" for "好" lists the first statement by its line.
    CMFindDialog* dialog = frame_->GetFindBar()->GetDialog();
    dialog->GetFindBox()->setEditText(gToQString(u"好"));
    dialog->GetScopeBox()->setEditText(QString());
    static_cast<QPushButton*>(dialog->GetControl(CMFindDialog::IDC_ALL))->click();
    COutputWnd* output = frame_->GetOutputPane();
    const QStringList found = output->GetPage(2)->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(found.size(), 3) << output->GetPage(2)->toPlainText().toStdString();
    EXPECT_TRUE(found[1].endsWith(gToQString(u"来源.置文本(\"好\")"))) << found[1].toStdString();
    EXPECT_EQ(gFromQString(found[2]), u"--- 匹配文本数目: 1    搜寻文件数目: 1");

    // "替换全部": every use of the name, inside arguments too, as new line
    // texts parsed again; the trees stay.
    dialog->SetReplaceMode(true);
    dialog->GetFindBox()->setEditText(gToQString(u"置文本"));
    dialog->GetReplaceBox()->setEditText(gToQString(u"改文本"));
    static_cast<QPushButton*>(dialog->GetControl(CMFindDialog::IDC_ALL))->click();
    const QStringList replaced = output->GetPage(2)->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(replaced.isEmpty());
    EXPECT_EQ(gFromQString(replaced.back()), u"--- 替换文本数目: 3    搜寻文件数目: 1");
    for (CPrgElement* e : {first, second}) {
        EXPECT_FALSE(e->NeedsReparse());
        EXPECT_EQ(e->GetChildCount(0), 2);
    }
    EXPECT_EQ(ShownLine(data, first), u"来源.改文本(\"好\")");
    EXPECT_EQ(ShownLine(data, second), u"确定.改文本(来源.改文本(\"x\"))");
    const CPrgElement* inner = Operand(Operand(second, 1), 0);
    EXPECT_EQ(std::u16string(inner->GetText()), u".");
    EXPECT_EQ(std::u16string(Operand(inner, 1)->GetText()), u"改文本");

    // One Ctrl+Z brings all of it back (the find bar had the focus).
    frame_->activateWindow();
    window->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), window);
    Key(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ShownLine(data, first), u"来源.置文本(\"好\")");
    EXPECT_EQ(ShownLine(data, second), u"确定.置文本(来源.置文本(\"x\"))");
    for (CPrgElement* e : {first, second}) {
        EXPECT_FALSE(e->NeedsReparse());
        EXPECT_EQ(e->GetChildCount(0), 2);
    }
}

}  // namespace
}  // namespace ui_test
