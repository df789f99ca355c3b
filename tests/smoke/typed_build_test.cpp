// What users do most: a program typed in the program editor becomes an APK
// that Android's tools accept. The real IDE with its real plug-ins opens a
// copy of the bundled sample; key and input-method events into the program
// viewer add a method to the start window 启动类 and a call of it to the
// button's click handler; Ctrl+S saves and F7 (项目 > 生成当前项目) builds.
// The slow Java and Android tools run once, here.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "buildcheck.h"
#include "editor/core/nedocdata.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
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
