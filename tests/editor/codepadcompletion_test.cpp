// Completion in the program editor of the real IDE: the list offered while
// typing (names matched by their pinyin through the spellin plug-in), a
// candidate chosen with Space, undo, redo and the saved document.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>

#include <filesystem>

#include "codepadidetest.h"
#include "editor/core/nedocdata.h"
#include "ide/core/idecommandids.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/listdialog.h"
#include "ide/ui/pickerservice.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

class CodepadCompletionTest : public CCodepadIdeTest {
protected:
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        // Keys go where the focus is: the list shows without taking it.
        QWidget* to = QApplication::focusWidget();
        EXPECT_EQ(to, window_.data());
        if (!to) to = window_.data();
        CCodepadIdeTest::Key(to, key, mods, text);
    }
    void Type(const QString& letters) {
        for (QChar c : letters) Key(Qt::Key_A + (c.toLower().unicode() - 'a'), Qt::NoModifier, QString(c));
    }
    // The shown completion list's names; empty when none shows.
    QStringList ShownList() {
        QStringList names;
        // The list windows (by their object name: the class has no meta-object).
        for (QWidget* widget : frame_->findChildren<QWidget*>(QStringLiteral("listDialog"))) {
            if (!widget->isVisible()) continue;
            auto* dialog = static_cast<CListDialog*>(widget);
            QListWidget* list = dialog->GetVisibleList();
            for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        }
        return names;
    }
    CTessorDoc* Open(const std::string& path) {
        CTessorDoc* doc = OpenDocument(path);
        if (!doc) return nullptr;
        window_ = FocusViewer();
        return doc;
    }
    // Down until the caret row is of that kind (and names that element).
    bool DownTo(CNEPrgDocData* data, int32_t row_kind, const char16_t* name = nullptr) {
        for (int i = 0; i < 300; ++i) {
            RowInfo row = CaretRow(data);
            if (row.row_kind == row_kind && (!name || std::u16string(row.element->GetText()) == name)) return true;
            Key(Qt::Key_Down);
        }
        return false;
    }

    QPointer<QWidget> window_;
};

TEST_F(CodepadCompletionTest, PinyinTypedInANewMethodOffersTheStatementChosenWithSpace) {
    ASSERT_NO_FATAL_FAILURE(StartIde(true));
    const std::string copy = CopySample();
    CTessorDoc* doc = Open(copy);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(window_, nullptr);
    // The querier the plug-ins are given hands out the IDE's pickers.
    IInterfaceQuerier& querier = app_->Core();
    EXPECT_EQ(querier.QueryInterface(IComPickerService::InterfaceName()),
              static_cast<void*>(gGetPickerServiceForPlugins()));
    CNEPrgDocData* data = DocData(doc);

    // A new method in the sample's class, and down to its statement line.
    ASSERT_TRUE(DownTo(data, NE_ROW_CLASS, u"启动类"));
        Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(DownTo(data, NE_ROW_STATEMENT));
    CPrgElement* method = CaretRow(data).element->FindEnclosingMethod();
    ASSERT_NE(method, nullptr);
    const uint64_t method_id = method->GetId();
    const int64_t statements = method->GetChildCount(1);

    // "qdl" offers the sample's class 启动类 by its pinyin; Escape hides the list.
    Type("qdl");
    EXPECT_TRUE(ShownList().contains(QString::fromUtf16(u"启动类"))) << ShownList().join(",").toStdString();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(ShownList().isEmpty());
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(std::u16string(CaretRow(data).element->GetText()), u"");

    // "fh" offers "返回"; Space chooses the selected row.
    Type("f");
    EXPECT_FALSE(ShownList().isEmpty());
    Type("h");
    const QStringList offered = ShownList();
    const int at = offered.indexOf(QString::fromUtf16(u"返回"));
    ASSERT_GE(at, 0) << offered.join(",").toStdString();
    for (int i = 0; i < at; ++i) Key(Qt::Key_Down);
    Key(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(ShownList().isEmpty());
    RowInfo row = CaretRow(data);
    ASSERT_EQ(row.row_kind, NE_ROW_STATEMENT);
    EXPECT_EQ(std::u16string(row.element->GetStatementLineText().GetText()), u"返回");
    const uint64_t statement_id = row.element->GetId();

    // Enter: the statement is parsed and a new line follows it.
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    method = data->FindElementById(method_id);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetChildCount(1), statements + 1);
    CPrgElement* statement = data->FindElementById(statement_id);
    ASSERT_NE(statement, nullptr);
    EXPECT_FALSE(statement->NeedsReparse());
    EXPECT_EQ(std::u16string(method->GetChildGroup(1)->GetElementAt(1)->GetText()), u"");
    EXPECT_EQ(CaretRow(data).element, method->GetChildGroup(1)->GetElementAt(1));

    // Undo takes the new line back, redo brings it again.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data->FindElementById(method_id)->GetChildCount(1), statements);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(data->FindElementById(method_id)->GetChildCount(1), statements + 1);
    ASSERT_NE(data->FindElementById(statement_id), nullptr);
    EXPECT_EQ(std::u16string(data->FindElementById(statement_id)->GetStatementLineText().GetText()), u"返回");

    // Ctrl+S saves; the reader and a reopened window show the statement.
    ASSERT_TRUE(doc->GetDocument()->IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->GetDocument()->IsModified());
    CPrgDocData* reread = new CPrgDocData;
    ASSERT_TRUE(gLoadObjectFromFile(*reread, U16(copy).c_str()));
    CPrgElement* loaded = reread->FindElementById(statement_id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::u16string(loaded->GetStatementLineText().GetText()), u"返回");
    CPrgElement* loaded_method = reread->FindElementById(method_id);
    ASSERT_NE(loaded_method, nullptr);
    EXPECT_EQ(loaded_method->GetChildCount(1), statements + 1);
    EXPECT_EQ(loaded->GetChildCount(0), data->FindElementById(statement_id)->GetChildCount(0));
    reread->Release();

    frame_->Opener().CloseDocumentsExcept(nullptr, true);
    Settle();
    doc = Open(copy);
    ASSERT_NE(doc, nullptr);
    data = DocData(doc);
    ASSERT_NE(FindStatement(&data->GetRootGroup(), u"返回"), nullptr);
    EXPECT_NE(data->FindElementById(statement_id), nullptr);
}

// On the sample's class rows, by key and input-method events: an attribute
// typed into an empty attribute-name cell, a second remark line, a member
// added by Enter in a member's name cell, whose typed name completion then
// offers in another name cell; all saved and read back.
TEST_F(CodepadCompletionTest, AttributesRemarkLinesAndMembersAreTypedOnTheClassRows) {
    ASSERT_NO_FATAL_FAILURE(StartIde(true));
    const std::string copy = CopySample();
    CTessorDoc* doc = Open(copy);
    ASSERT_NE(doc, nullptr);
    CNEPrgDocData* data = DocData(doc);
    ASSERT_TRUE(DownTo(data, NE_ROW_CLASS, u"启动类"));
    CPrgElement* cls = CaretRow(data).element;
    const uint64_t class_id = cls->GetId();
    ASSERT_EQ(cls->GetAttributeCount(), 2);

    // The class entry's second line, its attribute-name cell (the fourth):
    // Enter opens an empty record below, where "@" and a name are typed.
    Key(Qt::Key_Home);
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    ASSERT_EQ(CaretRow(data).element, cls);
    ASSERT_EQ(CaretRow(data).line, 1);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(cls->GetAttributeCount(), 3);
    EXPECT_EQ(CaretRow(data).line, 2);
    Key(Qt::Key_At, Qt::NoModifier, "@");
    Commit(window_, QString::fromUtf16(u"说明"));
    EXPECT_EQ(std::u16string(cls->GetAttributeAt(2)->GetName()), u"@说明");
    Key(Qt::Key_Tab);
    Commit(window_, QString::fromUtf16(u"你好"));
    EXPECT_EQ(std::u16string(cls->GetAttributeAt(2)->GetValue()), u"你好");

    // The remark column, two lines up, at its end: Enter adds a line.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    ASSERT_EQ(CaretRow(data).line, 0);
    Key(Qt::Key_End);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(CaretRow(data).line, 1);
    Commit(window_, QString::fromUtf16(u"第二行"));
    EXPECT_EQ(std::u16string(cls->GetCommentText()), u"程序启动时显示的窗口\r\n第二行");

    // Enter in a member's name cell: a member below it, named by typing;
    // leaving the cell remembers the name.
    ASSERT_TRUE(DownTo(data, NE_ROW_MEMBER_VARIABLE));
    Key(Qt::Key_Home);
    Key(Qt::Key_Home);
    CPrgElement* member = CaretRow(data).element;
    const int64_t members = cls->GetChildCount(1);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(cls->GetChildCount(1), members + 1);
    CPrgElementGroup* group = cls->GetChildGroup(1);
    CPrgElement* added = group->GetElementAt(group->IndexOfElement(member) + 1);
    EXPECT_EQ(added->GetType(), PRG_VARIABLE);
    EXPECT_EQ(CaretRow(data).element, added);
    const uint64_t added_id = added->GetId();
    Type("myValue");
    EXPECT_EQ(std::u16string(added->GetText()), u"myValue");
    Key(Qt::Key_Escape);
    Key(Qt::Key_Tab);

    // Another member's name cell offers it.
    Key(Qt::Key_Home);
    Key(Qt::Key_Home);
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(cls->GetChildCount(1), members + 2);
    Type("myV");
    EXPECT_TRUE(ShownList().contains("myValue")) << ShownList().join(",").toStdString();
    Key(Qt::Key_Escape);

    // Saved and read back.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->GetDocument()->IsModified());
    CPrgDocData* reread = new CPrgDocData;
    ASSERT_TRUE(gLoadObjectFromFile(*reread, U16(copy).c_str()));
    const CPrgElement* loaded = reread->FindElementById(class_id);
    ASSERT_NE(loaded, nullptr);
    const PRG_ELEMENT_ATTR* attribute = loaded->FindAttribute(u"@说明");
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(std::u16string(attribute->GetValue()), u"你好");
    EXPECT_EQ(std::u16string(loaded->GetCommentText()), u"程序启动时显示的窗口\r\n第二行");
    ASSERT_NE(reread->FindElementById(added_id), nullptr);
    EXPECT_EQ(std::u16string(reread->FindElementById(added_id)->GetText()), u"myValue");
    reread->Release();
}

TEST_F(CodepadCompletionTest, WithoutThePinyinPluginLettersDoNotMatchChineseNames) {
    ASSERT_NO_FATAL_FAILURE(StartIde(false));
    CTessorDoc* doc = Open(CopySample());
    ASSERT_NE(doc, nullptr);
    CNEPrgDocData* data = DocData(doc);
    ASSERT_TRUE(DownTo(data, NE_ROW_CLASS, u"启动类"));
    Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(DownTo(data, NE_ROW_STATEMENT));
    Type("fh");
    EXPECT_FALSE(ShownList().contains(QString::fromUtf16(u"返回")));
    for (int i = 0; i < 2; ++i) Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    Type("qdl");
    EXPECT_FALSE(ShownList().contains(QString::fromUtf16(u"启动类")));
    // The host's own matcher offers names by their beginning.
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    Commit(window_, QString::fromUtf16(u"启"));
    EXPECT_TRUE(ShownList().contains(QString::fromUtf16(u"启动类"))) << ShownList().join(",").toStdString();
}

}  // namespace
}  // namespace ui_test
