// Building a project through the real IDE with the real Android and pinyin
// plug-ins: the compiler's messages reach the output pane at their document
// and row, and double-clicking such a line asks the IDE to open the document
// there; the bundled sample becomes a signed, aligned APK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "buildcheck.h"
#include "ide/core/idecommandids.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/statebar.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/tessordoc.h"
#include "ide/core/viewercontract.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "sampletest.h"

namespace {

struct BuildOutcome {
    bool started = false;
    std::vector<std::u16string> lines;        // the general page
    std::vector<int64_t> positions;           // their line records
    std::u16string status_after_activation;   // status text after double-clicking that error line
    std::u16string opened_path;               // the document window active after it
    int64_t opened_position = 0;              // its viewer's caret position
    std::u16string line_pane;                 // the status bar's line then
};

// Opens the solution in the IDE, builds the active project with the build
// command and reads the general output page; double-clicks the first error
// line at a document position when there is one.
BuildOutcome BuildInIde(const std::string& solution_file) {
    BuildOutcome outcome;
    CSampleCommandLine command_line({solution_file});
    CSampleApp app(command_line.argc, command_line.argv.data());
    outcome.started = app.Core().InitInstance(app.GetArguments());
    if (!outcome.started || !app.GetFrame()) return outcome;
    EXPECT_TRUE(app.GetFrame()->Solution().IsOpen());
    EXPECT_TRUE(app.RunIdeCommand(ID_BUILD_PROJECT));

    OutputLines output = GeneralOutputLines(*app.GetFrame());
    outcome.lines = output.lines;
    outcome.positions = output.positions;
    int first_error = -1;
    for (size_t n = 0; n < outcome.lines.size() && first_error < 0; ++n)
        if (IsErrorLine(outcome.lines[n]) && outcome.positions[n] >= 0) first_error = int(n);
    CTessorOuputEdit* page = app.GetFrame()->GetOutputPane()->GetPage(OUTPUT_PAGE_GENERAL);
    if (first_error >= 0) {
        page->ActivateLine(first_error);
        CMemBuffer status;
        outcome.status_after_activation = app.Core().GetStatusText(&status);
        if (CTessorDoc* doc = app.GetFrame()->GetActiveDocument()) outcome.opened_path = doc->GetPath();
        if (CComQDocViewer* viewer = app.GetFrame()->GetActiveViewer())
            outcome.opened_position = viewer->GetCurrentPosition();
        app.GetFrame()->OnIdleUpdate();
        outcome.line_pane = app.GetFrame()->GetStatusBar()->GetPaneText(CMStateBar::kPaneLine);
    }
    app.Shutdown();
    return outcome;
}

class ProjectBuildTest : public SampleTest {
protected:
    // A solution written by the model's writers whose program document has
    // the package; answers the solution file.
    std::string WriteSolution(const char16_t* package) {
        std::string folder = root_ + "/构建/";
        CMemBuffer error;
        EXPECT_TRUE(gWriteSampleSolution(U16(folder), error, package)) << U8(error.GetText());
        return folder + U8(kSampleSolutionFile);
    }
    std::string DocumentPath() const { return root_ + "/构建/" + U8(kSampleDocumentFile); }
};

TEST_F(ProjectBuildTest, APackageWithoutADotFailsAtTheDocumentsRow) {
    CFakeUiServices ui;
    BuildOutcome outcome = BuildInIde(WriteSolution(u"abc"));
    ASSERT_TRUE(outcome.started);
    const std::u16string expected = u"<" + U16(DocumentPath()) +
                                    u">, 1: 错误: 无效的包名称\"abc\",必须为有效的全名称且中间至少包括一个句点分隔符.";
    size_t error_lines = 0, found = outcome.lines.size();
    for (size_t i = 0; i < outcome.lines.size(); ++i) {
        if (!IsErrorLine(outcome.lines[i])) continue;
        ++error_lines;
        if (outcome.lines[i] == expected) found = i;
    }
    ASSERT_LT(found, outcome.lines.size()) << Joined(outcome.lines);
    EXPECT_EQ(error_lines, 1u) << Joined(outcome.lines);
    EXPECT_EQ(outcome.positions[found], 1);
    // The project build is reported failed: "... 0 warnings, 1 error".
    EXPECT_NE(U8(outcome.lines.back()).find("失败"), std::string::npos) << Joined(outcome.lines);
    // Double-clicking opened that document in the program editor with the
    // caret on the element of the line (the package, serial number 1).
    EXPECT_EQ(outcome.opened_path, U16(DocumentPath()));
    EXPECT_EQ(outcome.opened_position, 1);
    // The status bar names the line as the message does.
    EXPECT_EQ(outcome.line_pane, u"行: 1");
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// The bundled sample becomes an APK through the IDE's build command: the
// checks pass, the library classes resolve, the Java and Android tools run,
// and the result is a signed, aligned package that Android's own tools
// accept. The slow tools run once here.
TEST_F(ProjectBuildTest, TheSampleBecomesASignedAlignedApk) {
    CFakeUiServices ui;
    BuildOutcome outcome = BuildInIde(CopySample());
    ASSERT_TRUE(outcome.started);
    ASSERT_FALSE(outcome.lines.empty());
    for (const auto& line : outcome.lines) EXPECT_FALSE(IsErrorLine(line)) << U8(line);
    EXPECT_NE(U8(outcome.lines.back()).find("编译并连接成功. 编译过程中共遇到了 0 个警告."), std::string::npos)
        << Joined(outcome.lines);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    // message 7 names the APK
    const std::u16string apk = BuiltApk(outcome.lines);
    ASSERT_FALSE(apk.empty()) << Joined(outcome.lines);
    ASSERT_TRUE(std::filesystem::is_regular_file(U8(apk))) << U8(apk);

    // The start window as generated: the button is a field without an
    // initialiser (an Activity has no context while it is constructed); it
    // stands in the window's layout, so the layout binding makes it once from
    // the layout's view and connects it to the click handler (the window's
    // onCreateAndroidViews makes no view of its own for it).
    {
        const std::filesystem::path project = std::filesystem::path(U8(apk)).parent_path().parent_path() / "project";
        std::ifstream in(project / "src/com/example/hello/rg_QiDongLei.java", std::ios::binary);
        std::string java((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(java.find("\r\n"), std::string::npos);
        std::erase(java, '\r');
        std::ifstream golden_in(START_WINDOW_GOLDEN, std::ios::binary);
        const std::string golden((std::istreambuf_iterator<char>(golden_in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(golden.empty()) << START_WINDOW_GOLDEN;
        EXPECT_EQ(java, golden);
    }
    std::string out;
    ASSERT_EQ(RunTool({Tool("aapt"), u"dump", u"badging", apk}, out), 0) << out;
    EXPECT_NE(out.find("package: name='com.example.hello'"), std::string::npos) << out;
    EXPECT_NE(out.find("application-label:'你好安卓'"), std::string::npos) << out;
    // the window's generated Java name
    EXPECT_NE(out.find("launchable-activity: name='com.example.hello.rg_QiDongLei'"), std::string::npos) << out;
    // the sample's minimum level and the default target level, which current
    // Android versions install
    EXPECT_NE(out.find("sdkVersion:'19'"), std::string::npos) << out;
    EXPECT_NE(out.find("targetSdkVersion:'24'"), std::string::npos) << out;
    EXPECT_EQ(RunTool({Tool("zipalign"), u"-c", u"4", apk}, out), 0) << out;
    // the signature holds on every level from the minimum to 35
    EXPECT_EQ(RunTool({Tool("apksigner"), u"verify", u"--min-sdk-version", u"19", u"--max-sdk-version", u"35", u"-v",
                       apk},
                      out),
              0)
        << out;
    EXPECT_NE(out.find("Verified using v1 scheme (JAR signing): true"), std::string::npos) << out;
    ASSERT_EQ(RunTool({Tool("dexdump"), apk}, out), 0);
    // the window, the library classes it uses, the layout's resource class
    for (const char* cls :
         {"Lcom/example/hello/rg_QiDongLei;", "Ltessor/android/AndroidActivity;", "Ltessor/android/AndroidButton;",
          "Ltessor/android/AndroidLinearLayout;", "Ltessor/android/AndroidFrameLayout;",
          "Ltessor/android/AndroidWindowContainer;", "Lcom/example/hello/R$layout;"})
        EXPECT_NE(out.find(std::string("Class descriptor  : '") + cls + "'"), std::string::npos) << cls;
    // the window's listener of the button's click: a class inside the window
    // that implements the button's listener interface
    const size_t listener = out.find("Class descriptor  : 'Lcom/example/hello/rg_QiDongLei$1;'");
    ASSERT_NE(listener, std::string::npos) << out;
    const size_t next = out.find("Class descriptor", listener + 1);
    EXPECT_NE(out.substr(listener, next - listener).find("'Ltessor/android/AndroidButton$re_Clicked;'"),
              std::string::npos)
        << out.substr(listener, next - listener);
}

// A javac error in the user's inline Java shows at the element of that line.
TEST_F(ProjectBuildTest, AJavacErrorShowsAtTheInlineCodeElement) {
    CFakeUiServices ui;
    std::string folder = root_ + "/构建/";
    CMemBuffer error;
    ASSERT_TRUE(gWriteSampleSolution(U16(folder), error, kSamplePackage, u"@undefinedName ();"))
        << U8(error.GetText());
    // the row of the inline line
    int64_t row = -1;
    {
        auto* doc = new CPrgDocData;
        ASSERT_TRUE(gLoadObjectFromFile(*doc, U16(DocumentPath()).c_str()));
        std::vector<CPrgElement*> pending{doc->GetRootGroup().GetElementAt(1)};
        while (!pending.empty()) {
            CPrgElement* e = pending.back();
            pending.pop_back();
            if (e->IsRawTextLine() && std::u16string(e->GetRawText(true)).find(u"undefinedName") != std::u16string::npos)
                row = e->GetSerialNumber();
            for (int g = 0; g < 2; ++g)
                if (CPrgElementGroup* group = e->GetChildGroup(g))
                    for (int64_t i = 0; i < group->GetCount(); ++i) pending.push_back(group->GetElementAt(i));
        }
        doc->Release();
    }
    ASSERT_GT(row, 0);
    BuildOutcome outcome = BuildInIde(folder + U8(kSampleSolutionFile));
    ASSERT_TRUE(outcome.started);
    const std::u16string location = u"<" + U16(DocumentPath()) + u">, ";
    size_t found = outcome.lines.size();
    for (size_t i = 0; i < outcome.lines.size() && found == outcome.lines.size(); ++i)
        if (IsErrorLine(outcome.lines[i]) && outcome.lines[i].rfind(location, 0) == 0) found = i;
    ASSERT_LT(found, outcome.lines.size()) << Joined(outcome.lines);
    // javac's text follows on the line's continuation lines
    ASSERT_LT(found + 2, outcome.lines.size());
    EXPECT_NE(U8(outcome.lines[found + 1] + outcome.lines[found + 2]).find("undefinedName"), std::string::npos)
        << Joined(outcome.lines);
    EXPECT_EQ(outcome.positions[found], row) << Joined(outcome.lines);
    EXPECT_NE(U8(outcome.lines.back()).find("失败"), std::string::npos) << Joined(outcome.lines);
    EXPECT_EQ(outcome.opened_path, U16(DocumentPath()));
    EXPECT_EQ(outcome.opened_position, row);
}

}  // namespace
