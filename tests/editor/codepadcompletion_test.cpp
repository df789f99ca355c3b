// Completion in the program editor of the real IDE: the list offered while
// typing (names matched by their pinyin through the spellin plug-in), a
// candidate chosen with Space, undo, redo and the saved document.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>

#include <filesystem>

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
#include "uitest.h"

namespace ui_test {
namespace {

class CodepadCompletionTest : public CUiIdeTest {
protected:
    void Install(const char* module, const char* name) {
        std::string target = program_ + "plugins/" + name;
        std::filesystem::copy_file(module, target);
        chmod(target.c_str(), 0755);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        // Keys go where the focus is: the list shows without taking it.
        QWidget* to = QApplication::focusWidget();
        EXPECT_EQ(to, window_.data());
        if (!to) to = window_.data();
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(to, &release);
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
        CTessorDoc* doc = frame_->Opener().OpenDocumentWithPlugin(nullptr, U16(path).c_str(), false, nullptr, true, false);
        if (!doc) return nullptr;
        window_ = frame_->GetActiveView()->GetViewerWindow();
        if (window_) window_->setFocus();
        Settle();
        return doc;
    }
    CNEPrgDocData* Data(CTessorDoc* doc) { return static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr)); }
    RowInfo CaretRow(CNEPrgDocData* data) {
        RowInfo info;
        data->GetRowInfo(frame_->GetActiveViewer()->GetCurrentLine() - 1, info);
        return info;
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
    void StartIde(bool with_spellin) {
        Install(CODEPAD_MODULE, "codepad.qmx");
        if (with_spellin) {
            Install(DROIDKIT_MODULE, "droidkit.qmx");
            Install(SPELLIN_MODULE, "spellin.qmx");
        }
        Start(false);
        ASSERT_EQ(app_->Core().GetPluginCount(), with_spellin ? 3 : 1);
        frame_->show();
        frame_->activateWindow();
        Settle();
    }

    QPointer<QWidget> window_;
};

CPrgElement* FindStatement(CPrgElementGroup* group, const std::u16string& text) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() == PRG_STATEMENT && std::u16string(e->GetStatementLineText().GetText()) == text) return e;
        if (CPrgElement* found = FindStatement(e->GetChildGroup(1), text)) return found;
    }
    return nullptr;
}

TEST_F(CodepadCompletionTest, PinyinTypedInANewMethodOffersTheStatementChosenWithSpace) {
    StartIde(true);
    const std::string copy = work_ + "主窗口.q";
    std::filesystem::copy_file(SAMPLE_DOCUMENT, copy);
    CTessorDoc* doc = Open(copy);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(window_, nullptr);
    // The querier the plug-ins are given hands out the IDE's pickers.
    IInterfaceQuerier& querier = app_->Core();
    EXPECT_EQ(querier.QueryInterface(IComPickerService::InterfaceName()),
              static_cast<void*>(gGetPickerServiceForPlugins()));
    CNEPrgDocData* data = Data(doc);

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
    data = Data(doc);
    ASSERT_NE(FindStatement(&data->GetRootGroup(), u"返回"), nullptr);
    EXPECT_NE(data->FindElementById(statement_id), nullptr);
}

TEST_F(CodepadCompletionTest, WithoutThePinyinPluginLettersDoNotMatchChineseNames) {
    StartIde(false);
    const std::string copy = work_ + "主窗口.q";
    std::filesystem::copy_file(SAMPLE_DOCUMENT, copy);
    CTessorDoc* doc = Open(copy);
    ASSERT_NE(doc, nullptr);
    CNEPrgDocData* data = Data(doc);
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
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"启"));
    QApplication::sendEvent(window_, &commit);
    EXPECT_TRUE(ShownList().contains(QString::fromUtf16(u"启动类"))) << ShownList().join(",").toStdString();
}

}  // namespace
}  // namespace ui_test
