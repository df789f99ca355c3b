// What users do most: a program typed in the program editor becomes an APK
// that Android's tools accept. The real IDE with its real plug-ins opens a
// copy of the bundled sample; key and input-method events into the program
// viewer add a method to the start window 启动类 and a call of it to the
// button's click handler; Ctrl+S saves and F7 (项目 > 生成当前项目) builds.
// The slow Java and Android tools run once, here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "buildcheck.h"
#include "foundation/pathutil.h"
#include "editor/core/nedocdata.h"
#include "ide/core/idecommandids.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/viewercontract.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/ui/basedialog.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/imagelistbox.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/newdocdialog.h"
#include "ide/ui/newprojectdialog.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "newprojectdialog.h"
#include "sampletest.h"
#include "viewerkeyboard.h"

namespace {

class TypedBuildTest : public SampleTest {};

TEST_F(TypedBuildTest, AProgramTypedInTheEditorBecomesAnApkThatAndroidAccepts) {
    CFakeUiServices ui;
    const std::string solution_file = CopySample();
    const std::string document = root_ + "/示例/" + U8(kSampleDocumentFile);
    CSampleCommandLine command_line({solution_file});
    CSampleApp app(command_line.argc, command_line.argv.data());
    ASSERT_TRUE(app.Core().InitInstance(app.GetArguments()));
    CMainFrame* frame = app.GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(app.Core().GetPluginCount(), 3);
    ASSERT_TRUE(frame->Solution().IsOpen());
    frame->show();
    frame->activateWindow();
    gSettleViewerEvents();

    // The start window's document in the program editor.
    CTessorDoc* doc = frame->Opener().OpenDocumentWithPlugin(frame->Solution().GetActiveProject(),
                                                             U16(document).c_str(), false, nullptr, true, false);
    ASSERT_NE(doc, nullptr);
    QWidget* window = frame->GetActiveView()->GetViewerWindow();
    ASSERT_NE(window, nullptr);
    window->setFocus();
    gSettleViewerEvents();
    ASSERT_TRUE(window->hasFocus());
    auto* data = static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr));
    ASSERT_NE(data, nullptr);
    CComQDocViewer* viewer = frame->GetActiveViewer();
    ASSERT_NE(viewer, nullptr);
    CViewerKeyboard keyboard(window);

    // Moves the caret a row at a time (Down or Up) until the caret's row is
    // one that `wanted` accepts; answers its row information.
    RowInfo info;
    auto move_to = [&](int key, const std::function<bool(const RowInfo&)>& wanted) {
        for (int i = 0; i < 200; ++i) {
            if (!data->GetRowInfo(viewer->GetCurrentLine() - 1, info)) return false;
            if (wanted(info)) return true;
            keyboard.Key(key);
        }
        return false;
    };
    // A parsed statement shows the root of its parse tree (its arguments
    // fold below it): statements are found by their element.
    auto at_element = [](const CPrgElement* e) { return [e](const RowInfo& row) { return row.element == e; }; };

    // In the click handler, on its first statement (来源.置文本("好")): Ctrl+M
    // adds a method after the handler, with the caret in its name cell.
    ASSERT_TRUE(move_to(Qt::Key_Down, [](const RowInfo& row) {
        return row.row_kind == NE_ROW_METHOD && std::u16string(row.element->GetText()) == u"按钮_被单击";
    }));
    CPrgElement* handler = info.element;
    ASSERT_GE(handler->GetChildCount(1), 2);
    CPrgElement* first = handler->GetChildGroup(1)->GetElementAt(0);
    ASSERT_TRUE(move_to(Qt::Key_Down, at_element(first)));
    ASSERT_EQ(info.row_kind, NE_ROW_STATEMENT);
    CPrgElement* window_class = handler->GetParentElement();
    ASSERT_NE(window_class, nullptr);
    const int64_t members = window_class->GetChildCount(1);
    keyboard.Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(window_class->GetChildCount(1), members + 1);
    ASSERT_TRUE(data->GetRowInfo(viewer->GetCurrentLine() - 1, info));
    ASSERT_EQ(info.row_kind, NE_ROW_METHOD);
    CPrgElement* method = info.element;
    keyboard.Type(u"问候");
    EXPECT_EQ(std::u16string(method->GetText()), u"问候");

    // Its statement line: the button's text. A draft until Enter parses it.
    CPrgElement* greeting = method->GetChildGroup(1)->GetElementAt(0);
    ASSERT_TRUE(move_to(Qt::Key_Down, at_element(greeting)));
    keyboard.Type(u"确定.置文本(\"你好, 世界\")");
    EXPECT_EQ(std::u16string(greeting->GetStatementLineText().GetText()), u"确定.置文本(\"你好, 世界\")");
    EXPECT_TRUE(greeting->NeedsReparse());
    keyboard.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(greeting->NeedsReparse());
    EXPECT_GT(greeting->GetChildCount(0), 0);

    // Back up in the handler: a new line after its first statement calls it.
    const int64_t statements = handler->GetChildCount(1);
    ASSERT_TRUE(move_to(Qt::Key_Up, at_element(first)));
    keyboard.Key(Qt::Key_End);
    keyboard.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(handler->GetChildCount(1), statements + 1);
    CPrgElement* call = handler->GetChildGroup(1)->GetElementAt(1);
    keyboard.Type(u"问候()");
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"问候()");
    keyboard.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(call->NeedsReparse());
    for (const auto& line : GeneralOutputLines(*frame).lines) EXPECT_FALSE(IsErrorLine(line)) << U8(line);

    // Ctrl+S saves it: the document reader reads the typed statements back.
    EXPECT_TRUE(doc->GetDocument()->IsModified());
    keyboard.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->GetDocument()->IsModified());
    {
        CPrgDocData* reread = new CPrgDocData;
        ASSERT_TRUE(gLoadObjectFromFile(*reread, U16(document).c_str()));
        CPrgElement* saved = reread->FindElementById(call->GetId());
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(std::u16string(saved->GetStatementLineText().GetText()),
                  std::u16string(call->GetStatementLineText().GetText()));
        EXPECT_EQ(saved->GetChildCount(0), call->GetChildCount(0));
        CPrgElement* saved_method = reread->FindElementById(method->GetId());
        ASSERT_NE(saved_method, nullptr);
        EXPECT_EQ(std::u16string(saved_method->GetText()), u"问候");
        reread->Release();
    }

    // F7 builds the active project (the general page starts afresh).
    const std::u16string apk = gBuildWithF7(*frame, keyboard);
    app.Shutdown();
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    ASSERT_FALSE(apk.empty());
    ASSERT_TRUE(std::filesystem::is_regular_file(U8(apk))) << U8(apk);

    // The start window's Java holds the typed method and the call.
    const std::string java = gStartWindowJava(apk);
    ASSERT_FALSE(java.empty());
    EXPECT_NE(java.find("    protected void rg_WenHou ()  {\n"
                        "        rg_QueDing.SetText (\"你好, 世界\");\n"
                        "    }\n"),
              std::string::npos)
        << java;
    EXPECT_NE(java.find("        rg_LaiYuan.SetText (\"好\");\n"
                        "        rg_WenHou ();\n"),
              std::string::npos)
        << java;

    // Android's tools accept the package: signed, aligned, and its code
    // holds the typed method.
    std::string out;
    EXPECT_EQ(RunTool({Tool("apksigner"), u"verify", apk}, out), 0) << out;
    EXPECT_EQ(RunTool({Tool("zipalign"), u"-c", u"-v", u"4", apk}, out), 0) << out;
    ASSERT_EQ(RunTool({Tool("dexdump"), apk}, out), 0);
    EXPECT_NE(out.find("name          : 'rg_WenHou'"), std::string::npos);
}

}  // namespace

namespace {

// A new user's first project: File > 新建项目, "空白安卓项目" named Hello in a
// new solution, then Ctrl+N for a program document, a package and a window
// class typed into it, and F7.
class NewProjectIdeTest : public SampleTest {};

// In a new program document (an empty package row and an empty class row):
// the package's name, then on the class row the name 启动类 (the project's
// start window) and, in the next cell, the base class 窗口.
void TypeNewWindowClass(CMainFrame* frame, CNEPrgDocData* data, CViewerKeyboard& keyboard) {
    CComQDocViewer* viewer = frame->GetActiveViewer();
    ASSERT_NE(viewer, nullptr);
    RowInfo info;
    ASSERT_TRUE(data->GetRowInfo(viewer->GetCurrentLine() - 1, info));
    ASSERT_EQ(info.row_kind, NE_ROW_PACKAGE);
    keyboard.Type(u"com.example.hello");
    for (int i = 0; i < 4 && data->GetRowInfo(viewer->GetCurrentLine() - 1, info) && info.row_kind != NE_ROW_CLASS; ++i)
        keyboard.Key(Qt::Key_Down);
    ASSERT_EQ(info.row_kind, NE_ROW_CLASS);
    // Down keeps the caret's column, which lies in a later cell of the class
    // row: Shift+Tab back into the row above, then Tab to the class row's
    // first cell, the name.
    const int64_t class_line = viewer->GetCurrentLine();
    for (int i = 0; i < 8 && viewer->GetCurrentLine() == class_line; ++i)
        keyboard.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    keyboard.Key(Qt::Key_Tab);
    ASSERT_EQ(viewer->GetCurrentLine(), class_line);
    keyboard.Type(u"启动类");
    keyboard.Key(Qt::Key_Escape);  // the completion list that typing opened
    keyboard.Key(Qt::Key_Tab);
    keyboard.Type(u"窗口");
    ASSERT_EQ(data->GetRootGroup().GetCount(), 2);
    EXPECT_EQ(std::u16string(data->GetRootGroup().GetElementAt(0)->GetText()), u"com.example.hello");
    CPrgElement* window = data->GetRootGroup().GetElementAt(1);
    EXPECT_EQ(std::u16string(window->GetText()), u"启动类");
    EXPECT_EQ(std::u16string(window->GetRemarkText()), u"窗口");
}

TEST_F(NewProjectIdeTest, ANewBlankAndroidProjectIsWholeAndItsWindowBuilds) {
    CFakeUiServices ui;
    CSampleCommandLine command_line({});
    CSampleApp app(command_line.argc, command_line.argv.data());
    ASSERT_TRUE(app.Core().InitInstance(app.GetArguments()));
    CMainFrame* frame = app.GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(app.Core().GetPluginCount(), 3);
    frame->show();
    frame->activateWindow();
    gSettleViewerEvents();

    const std::string location = root_ + "/projects";
    std::filesystem::create_directories(location);
    {
        // The command's dialog, filled in and answered with OK.
        int row = -1;
        ModalDialogRunner previous =
            gSetModalDialogRunner([&](QDialog& shown) { return FillNewProjectDialog(shown, location, &row); });
        const bool ran = app.RunIdeCommand(ID_NEW_PROJECT);
        gSetModalDialogRunner(std::move(previous));
        ASSERT_GE(row, 0);
        ASSERT_TRUE(ran);
    }
    gSettleViewerEvents();
    // No warning, no other box.
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    ui.boxes.clear();
    CQSolution& solution = frame->Solution();
    CQProject* project = solution.FindProjectByName(u"Hello");
    ASSERT_NE(project, nullptr);

    // Like the sample: 系统/安卓基本类/安卓基本类.q, the base library as a group.
    CQFilter* system = project->FindFilterByName(u"系统", CQFilter::TYPE_FILTER, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetDocFileCount(), 0);
    CQFilter* library = system->FindFilterByName(u"安卓基本类", CQFilter::TYPE_FILTER, nullptr);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->GetDocFileCount(), 1);
    const std::u16string library_doc = library->GetDocFile(0)->GetPath();
    EXPECT_EQ(gFileNameOfPath(library_doc), u"安卓基本类.q");
    EXPECT_TRUE(std::filesystem::is_regular_file(U8(library_doc))) << U8(library_doc);
    // The command saved the solution: the project file names that document
    // and no other file.
    const std::string project_file = location + "/Hello/Hello.qprj";
    ASSERT_EQ(U8(project->GetProjectFile()), project_file);
    EXPECT_FALSE(solution.IsModified());
    {
        CUniqueTextPropertyTable table;
        ASSERT_TRUE(table.LoadFromFile(U16(project_file).c_str()));
        std::vector<std::u16string> named;
        for (int64_t i = 0; i < table.GetStore()->GetCount(); ++i) {
            const std::u16string key = table.GetStore()->GetKeyAt(i);
            if (key.size() >= 9 && key.compare(key.size() - 9, 9, u"file_name") == 0)
                named.push_back(table.GetStore()->GetValueAt(i));
        }
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0], u"*plugins\\安卓基本类.q");
    }

    // Ctrl+N: a program document Main, in the project's folder where the
    // dialog starts, shows in the tree at once.
    {
        CNewDocFileDialog dialog(frame, nullptr, frame);
        ASSERT_TRUE(dialog.SelectTemplate(u"q"));
        dialog.GetNameEdit()->setText(QStringLiteral("Main"));
        EXPECT_EQ(dialog.GetLocationEdit()->text().toStdString(), location + "/Hello");
        ASSERT_TRUE(dialog.CreateDocument());
        ASSERT_NE(dialog.GetCreatedFile(), nullptr);
    }
    gSettleViewerEvents();
    CQDocFile* main_file = project->FindDocFileInTree(U16(location + "/Hello/Main.q"));
    ASSERT_NE(main_file, nullptr);
    EXPECT_NE(frame->GetSolutionPane()->FindItemOfDoc(main_file), nullptr);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);

    // The new document is shown; a package and a window class based on 窗口
    // are typed into it.
    CTessorDoc* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(U8(doc->GetPath()), location + "/Hello/Main.q");
    QWidget* window = frame->GetActiveView()->GetViewerWindow();
    ASSERT_NE(window, nullptr);
    window->setFocus();
    gSettleViewerEvents();
    auto* data = static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr));
    ASSERT_NE(data, nullptr);
    CViewerKeyboard keyboard(window);
    TypeNewWindowClass(frame, data, keyboard);
    if (HasFatalFailure()) return;

    keyboard.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->GetDocument()->IsModified());
    keyboard.Key(Qt::Key_F7);
    std::vector<std::u16string> lines = GeneralOutputLines(*frame).lines;
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_FALSE(IsErrorLine(line)) << U8(line);
    const std::u16string apk = BuiltApk(lines);
    app.Shutdown();
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    ASSERT_FALSE(apk.empty()) << Joined(lines);
    ASSERT_TRUE(std::filesystem::is_regular_file(U8(apk))) << U8(apk);
    std::string out;
    EXPECT_EQ(RunTool({Tool("apksigner"), u"verify", apk}, out), 0) << out;
}

}  // namespace
