// Building a project through the real IDE with the real Android and pinyin
// plug-ins: the compiler's messages reach the output pane at their document
// and row, and double-clicking such a line asks the IDE to open the document
// there.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <filesystem>
#include <string>
#include <vector>

#include "ide/core/idecommandids.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/tessordoc.h"
#include "ide/core/viewercontract.h"
#include "platform/fakeuiservices.h"
#include "sampletest.h"

namespace {

struct BuildOutcome {
    bool started = false;
    std::vector<std::u16string> lines;        // the general page
    std::vector<int64_t> positions;           // their line records
    std::u16string status_after_activation;   // status text after double-clicking the first error line
    std::u16string opened_path;               // the document window active after it
    int64_t opened_position = 0;              // its viewer's caret position
};

bool IsErrorLine(const std::u16string& line) { return line.find(u"错误: ") != std::u16string::npos; }

// Opens the solution in the IDE, builds the active project with the build
// command and reads the general output page; double-clicks the first error
// line when there is one.
BuildOutcome BuildInIde(const std::string& solution_file) {
    BuildOutcome outcome;
    std::vector<std::string> args = {"tessor", solution_file};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    CSampleApp app(argc, argv.data());
    outcome.started = app.Core().InitInstance(app.GetArguments());
    if (!outcome.started || !app.GetFrame()) return outcome;
    EXPECT_TRUE(app.GetFrame()->Solution().IsOpen());
    EXPECT_TRUE(app.RunIdeCommand(ID_BUILD_PROJECT));

    CTessorOuputEdit* page = app.GetFrame()->GetOutputPane()->GetPage(OUTPUT_PAGE_GENERAL);
    int first_error = -1;
    for (int n = 0; n < page->document()->blockCount(); ++n) {
        std::u16string line = gFromQString(page->document()->findBlockByNumber(n).text());
        const OUTPUT_LINE_RECORD* record = page->GetLog().GetRecord(n);
        if (line.empty() && n + 1 == page->document()->blockCount()) break;
        outcome.lines.push_back(line);
        outcome.positions.push_back(record ? record->position : -1);
        if (first_error < 0 && IsErrorLine(line)) first_error = n;
    }
    if (first_error >= 0) {
        page->ActivateLine(first_error);
        CMemBuffer status;
        outcome.status_after_activation = app.Core().GetStatusText(&status);
        if (CTessorDoc* doc = app.GetFrame()->GetActiveDocument()) outcome.opened_path = doc->GetPath();
        if (CComQDocViewer* viewer = app.GetFrame()->GetActiveViewer())
            outcome.opened_position = viewer->GetCurrentPosition();
    }
    app.Shutdown();
    return outcome;
}

std::string Joined(const std::vector<std::u16string>& lines) {
    std::string text;
    for (const auto& line : lines) text += U8(line) + "\n";
    return text;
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
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

TEST_F(ProjectBuildTest, ADottedPackageBuildsWithoutAnErrorLine) {
    CFakeUiServices ui;
    BuildOutcome outcome = BuildInIde(WriteSolution(u"com.abc"));
    ASSERT_TRUE(outcome.started);
    ASSERT_FALSE(outcome.lines.empty());
    // The checks pass; generation then needs the start class, which the
    // sample program does not have, so that is the build's only error.
    for (const auto& line : outcome.lines)
        if (IsErrorLine(line)) EXPECT_EQ(line, u"错误: 没有找到名为\"启动类\"的启动类") << U8(line);
    EXPECT_NE(U8(outcome.lines.back()).find("0 个警告, 1 个错误"), std::string::npos) << Joined(outcome.lines);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

}  // namespace
