// Find through the IDE's find bar in a program document shown by the real
// codepad plug-in: "find all" into the find results, a double click on a
// result, and F3 up to the document's end. The sample's 主窗口.q holds the
// start window class 启动类, named once in the document.
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include <filesystem>

#include "codepadidetest.h"
#include "editor/core/nedocdata.h"
#include "ide/core/idecommandids.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

class CodepadFindBarTest : public CCodepadIdeTest {
protected:
    std::u16string Status() {
        CMemBuffer text;
        frame_->GetStatusBar()->GetStatusText(&text);
        return text.GetText();
    }
};

TEST_F(CodepadFindBarTest, FindAllListsTheClassAndF3StepsToTheEnd) {
    OpenedSample sample;
    ASSERT_NO_FATAL_FAILURE(StartWithSample(sample));
    auto& [copy, doc, window, data] = sample;
    frame_->OnIdleUpdate();
    CPrgElement* cls = nullptr;
    for (int64_t i = 0; i < data->GetRootGroup().GetCount(); ++i)
        if (data->GetRootGroup().GetElementAt(i)->GetType() == PRG_CLASS) cls = data->GetRootGroup().GetElementAt(i);
    ASSERT_NE(cls, nullptr);
    ASSERT_EQ(std::u16string(cls->GetText()), u"启动类");

    // The document's scopes follow "全部内容" in the bar.
    CMFindDialog* dialog = frame_->GetFindBar()->GetDialog();
    QComboBox* types = dialog->GetContentTypeBox();
    ASSERT_GT(types->count(), 30);
    EXPECT_EQ(gFromQString(types->itemText(1)), u"类注释语句行及方法体");

    // "查找全部": the heading, one line, the summary.
    dialog->GetFindBox()->setEditText(gToQString(u"启动类"));
    dialog->GetScopeBox()->setEditText(QString());
    static_cast<QPushButton*>(dialog->GetControl(CMFindDialog::IDC_ALL))->click();
    COutputWnd* output = frame_->GetOutputPane();
    EXPECT_EQ(output->GetPageCaption(2), u"查找结果 1");
    const QStringList lines = output->GetPage(2)->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << output->GetPage(2)->toPlainText().toStdString();
    EXPECT_EQ(gFromQString(lines[0]), u"--- 正在查找文本\"启动类\"");
    EXPECT_TRUE(lines[1].endsWith(gToQString(u"启动类"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(gToQString(u"主窗口.q>, "))) << lines[1].toStdString();
    EXPECT_EQ(gFromQString(lines[2]), u"--- 匹配文本数目: 1    搜寻文件数目: 1");

    // A double click on the result puts the caret on the class row.
    CComQDocViewer* viewer = frame_->GetActiveViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->GoToPosition(1));
    output->GetPage(2)->ActivateLine(1);
    Settle();
    RowInfo info;
    ASSERT_TRUE(data->GetRowInfo(viewer->GetCurrentLine() - 1, info));
    EXPECT_EQ(info.element, cls);
    EXPECT_EQ(info.row_kind, NE_ROW_CLASS);

    // F3 in the viewer finds the class name; F3 again passes the end.
    window->setFocus();
    Settle();
    Key(window, Qt::Key_F3);
    EXPECT_EQ(Status(), u"找到了\"启动类\"的匹配文本");
    CMemBuffer selected;
    ASSERT_TRUE(viewer->GetTextAtCaret(selected));
    EXPECT_EQ(std::u16string(selected.GetText()), u"启动类");
    Key(window, Qt::Key_F3);
    EXPECT_EQ(Status(), u"已经超过文档尾部");
    ASSERT_TRUE(data->GetRowInfo(viewer->GetCurrentLine() - 1, info));
    EXPECT_EQ(info.element, cls);

    // "替换全部" renames the class as one undo step.
    dialog->SetReplaceMode(true);
    dialog->GetFindBox()->setEditText(gToQString(u"启动类"));
    dialog->GetReplaceBox()->setEditText(gToQString(u"开始类"));
    static_cast<QPushButton*>(dialog->GetControl(CMFindDialog::IDC_ALL))->click();
    EXPECT_EQ(std::u16string(cls->GetText()), u"开始类");
    const QStringList replaced = output->GetPage(2)->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(replaced.size(), 3) << output->GetPage(2)->toPlainText().toStdString();
    EXPECT_EQ(gFromQString(replaced[0]), u"--- 正在查找替换文本\"启动类\"");
    EXPECT_EQ(gFromQString(replaced[2]), u"--- 替换文本数目: 1    搜寻文件数目: 1");
    EXPECT_TRUE(doc->GetDocument()->IsModified());
    window->setFocus();
    Settle();
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(window, &undo);
    EXPECT_EQ(std::u16string(cls->GetText()), u"启动类");
    EXPECT_FALSE(doc->GetDocument()->IsModified());
}

}  // namespace
}  // namespace ui_test
