// The bundled sample solution: its stored files are what the model's writers
// write, and the IDE with its real plug-ins opens a copy of it without a
// message box or an error line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "ide/core/hostoutput.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessorqtapp.h"
#include "platform/fakeuiservices.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "samplewriter.h"
#include "sampletest.h"

namespace {

namespace fs = std::filesystem;

// The words of the message boxes' captions and of the output's error and
// warning lines.
bool HasComplaint(const std::string& text) {
    return text.find("错误") != std::string::npos || text.find("警告") != std::string::npos ||
           text.find("失败") != std::string::npos;
}

TEST_F(SampleTest, StoredFilesAreWhatTheWritersWrite) {
    std::string written = root_ + "/written/";
    CMemBuffer error;
    ASSERT_TRUE(gWriteSampleSolution(U16(written), error)) << U8(error.GetText());
    for (const char16_t* file : {kSampleSolutionFile, kSampleProjectFile}) {
        std::string stored = FileBytes(SAMPLE_FOLDER + U8(file));
        ASSERT_GT(stored.size(), 2u) << U8(file);
        EXPECT_EQ(stored.substr(0, 2), "\xFF\xFE") << U8(file);
        EXPECT_EQ(stored, FileBytes(written + U8(file))) << U8(file) << " differs: write it again with make_sample";
    }
    // A program document starts with a fresh cipher state each time it is
    // written: compare what it holds.
    for (const std::string& folder : {std::string(SAMPLE_FOLDER), written}) {
        auto* doc = new CPrgDocData;
        ASSERT_TRUE(gLoadObjectFromFile(*doc, U16(folder + U8(kSampleDocumentFile)).c_str())) << folder;
        ASSERT_EQ(doc->GetRootGroup().GetCount(), 2);
        EXPECT_EQ(std::u16string(doc->GetRootGroup().GetElementAt(0)->GetText()), u"com.example.hello");
        EXPECT_EQ(std::u16string(doc->GetRootGroup().GetElementAt(1)->GetText()), u"启动类");
        EXPECT_EQ(std::u16string(doc->GetRootGroup().GetElementAt(1)->GetCommentText()), u"程序启动时显示的窗口");
        doc->Release();
    }
}

// Output lines as they reach the output pane.
class COutputLines : public IOutputSink {
public:
    void AppendOutputLine(int page, const char16_t* text, void*, int64_t, intptr_t) override {
        lines.push_back(U8(text ? text : u""));
    }
    void Beep() override {}
    std::vector<std::string> lines;
};

// Starts the IDE headless on the arguments, with the plug-ins beside tessor;
// `check` looks at the main window's solution before the IDE ends. Answers
// the output pane's lines.
template <typename Check>
std::vector<std::string> RunIde(std::vector<std::string> args, Check check) {
    COutputLines output;
    CSampleCommandLine command_line(std::move(args));
    CSampleApp app(command_line.argc, command_line.argv.data());
    app.Core().GetOutput().SetSink(&output);
    bool started = app.Core().InitInstance(app.GetArguments());
    EXPECT_TRUE(started);
    if (started && app.GetFrame()) check(app.GetFrame()->Solution());
    if (started) app.Shutdown();
    return output.lines;
}

TEST_F(SampleTest, TheIdeOpensItWithItsPlugins) {
    std::string solution_file = CopySample();
    CFakeUiServices ui;
    std::vector<std::string> baseline = RunIde({}, [](CQSolution& solution) { EXPECT_FALSE(solution.IsOpen()); });
    ASSERT_FALSE(baseline.empty());
    std::vector<std::string> lines = RunIde({solution_file}, [&](CQSolution& solution) {
        ASSERT_TRUE(solution.IsOpen());
        EXPECT_EQ(solution.GetName(), u"示例");
        CQProject* project = solution.GetActiveProject();
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetName(), u"你好安卓");
        ASSERT_NE(project->GetProjectType(), nullptr);
        EXPECT_EQ(std::u16string(project->GetProjectType()->id), u"zerin.qproject.mobile.android.1");
        ASSERT_EQ(project->GetChildCount(), 2);
        CQFilter* sources = project->GetChild(0);
        EXPECT_EQ(sources->GetName(), u"源代码");
        ASSERT_EQ(sources->GetDocFileCount(), 1);
        EXPECT_EQ(U8(sources->GetDocFile(0)->GetPath()),
                  fs::path(solution_file).parent_path().string() + "/你好安卓/主窗口.q");
        // the base class library beside the plug-in
        CQFilter* library = project->FindOrAddFilterPath(kLibraryFilterPath, nullptr, true);
        ASSERT_EQ(library->GetDocFileCount(), 1);
        EXPECT_EQ(U8(library->GetDocFile(0)->GetPath()),
                  fs::path(TESSOR_PROGRAM).parent_path().string() + "/" + U8(kLibraryDocument));
    });
    // Opening the sample adds no line to what every start writes, and asks
    // nothing.
    EXPECT_EQ(lines, baseline);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// The program itself, as scripts/run.sh starts it, on a headless screen.
TEST_F(SampleTest, TessorStartsOnItAndLeaves) {
    std::string solution_file = CopySample();
    CMemBuffer args, command;
    gAppendQuotedArgument(args, U16(solution_file).c_str());
    gAppendQuotedArgument(args, u"--exit-after-start");
    gBuildCommandLine(U16(TESSOR_PROGRAM).c_str(), args.GetText(), command);
    CMemBuffer out, err;
    int32_t code = -1;
    ASSERT_EQ(gRunConsoleCommand(command.GetText(), nullptr, kConsoleUtf8, &out, &err, false, &code, nullptr), 0);
    EXPECT_EQ(code, 0) << U8(err.GetText());
    EXPECT_FALSE(HasComplaint(U8(out.GetText()))) << U8(out.GetText());
    EXPECT_FALSE(HasComplaint(U8(err.GetText()))) << U8(err.GetText());
}

}  // namespace

// A plug-in asks the host whether the active project is of its type before
// it builds and runs it (the layout preview does); a foreign type is refused
// with the IDE's message.
TEST_F(SampleTest, PluginsAskTheHostAboutTheActiveProjectsType) {
    std::string solution_file = CopySample();
    CFakeUiServices ui;
    CSampleCommandLine command_line({solution_file});
    CSampleApp app(command_line.argc, command_line.argv.data());
    ASSERT_TRUE(app.Core().InitInstance(app.GetArguments()));
    ASSERT_NE(app.GetFrame(), nullptr);
    CQProject* project = app.GetFrame()->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    const PROJECT_TYPE* android = project->GetProjectType();
    ASSERT_NE(android, nullptr);
    IComIDEMisc* misc = &app.Core();
    EXPECT_TRUE(misc->IsActiveProject(android));
    PROJECT_TYPE other = *android;
    other.id = u"zerin.qproject.other.1";
    EXPECT_FALSE(misc->IsActiveProject(&other));
    EXPECT_FALSE(misc->IsActiveProject(nullptr));
    EXPECT_FALSE(misc->BuildAndRunProject(&other, 0, nullptr));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"当前项目的类型不为所需求的类型\"zerin.qproject.other.1\"");
    app.Shutdown();
}
