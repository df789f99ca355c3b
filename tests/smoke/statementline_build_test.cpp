// A statement line as the user sees and edits it, through the real IDE with
// its real plug-ins on a copy of the bundled sample: the click handler's
// call shows as the line it was written as, typing on it keeps its
// arguments, an argument changed below it and "编译全部语句" (Shift+Enter)
// keep the call whole, a top-level "@" line typed in the editor reaches the
// generated Java, and F7 builds the changed call into the APK. The base
// class library's own "@" lines show in the editor. F7 with nothing changed
// brings the generated project back from the copy the last build kept and
// the APK from the one it kept, running no tool (on stand-in Java and
// Android tools: no device and no real tool is needed).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ide/ui/statebar.h"
#include "platform/fakeuiservices.h"
#include "samplewriter.h"
#include "statementlineide.h"

namespace {

TEST_F(StatementLineIdeTest, TheSampleCallEditsAsItsLineAndBuildsWhole) {
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(Open(""));

    // The handler's first statement shows the line it was written as.
    ASSERT_TRUE(MoveTo(Qt::Key_Down, [](const RowInfo& row) {
        const CPrgElement* parent = row.element ? row.element->GetParentElement() : nullptr;
        return row.row_kind == NE_ROW_STATEMENT && parent && std::u16string(parent->GetText()) == u"按钮_被单击";
    }));
    CPrgElement* call = info_.element;
    ASSERT_FALSE(call->NeedsReparse());
    ASSERT_EQ(call->GetChildCount(0), 2);
    EXPECT_EQ(RowText(info_), u"来源.置文本(\"好\")");

    // Typing on it: a draft that holds the whole line, the caret on the
    // character it was on.
    keyboard_->Key(Qt::Key_Home);
    keyboard_->Key(Qt::Key_Right);
    keyboard_->Key(Qt::Key_Right);
    EXPECT_EQ(viewer_->GetCurrentColumn(), 3);
    keyboard_->Type(u"1");
    EXPECT_TRUE(call->NeedsReparse());
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"来源1.置文本(\"好\")");
    EXPECT_EQ(viewer_->GetCurrentColumn(), 4);
    ASSERT_TRUE(data_->GetRowInfo(viewer_->GetCurrentLine() - 1, info_));
    EXPECT_EQ(RowText(info_), u"来源1.置文本(\"好\")");

    // Back to the call, Enter at the end: parsed again with both operands
    // of "." and the call's argument.
    keyboard_->Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    keyboard_->Key(Qt::Key_End);
    keyboard_->Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_FALSE(call->NeedsReparse());
    ASSERT_EQ(call->GetChildCount(0), 2);
    EXPECT_EQ(std::u16string(Argument(call, 0)->GetText()), u"来源");
    CPrgElement* method_call = Argument(call, 1);
    EXPECT_EQ(std::u16string(method_call->GetText()), u"置文本");
    ASSERT_EQ(method_call->GetChildCount(0), 1);
    EXPECT_EQ(std::u16string(Argument(method_call, 0)->GetText()), u"\"好\"");
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"来源.置文本(\"好\")");

    // Unfolded, its argument "好" changed on its own row.
    ASSERT_TRUE(MoveTo(Qt::Key_Up, At(call)));
    ASSERT_TRUE(viewer_->RunCommand(4, nullptr));  // 展开
    ASSERT_TRUE(MoveTo(Qt::Key_Down, At(method_call)));
    if (method_call->GetViewFlags() & PRG_VIEW_FOLDED) {
        ASSERT_TRUE(viewer_->RunCommand(4, nullptr));
    }
    CPrgElement* text = Argument(method_call, 0);
    ASSERT_TRUE(MoveTo(Qt::Key_Down, At(text)));
    EXPECT_EQ(RowText(info_), u"\"好\"");
    keyboard_->Key(Qt::Key_Home);
    keyboard_->Key(Qt::Key_Right);
    keyboard_->Type(u"很");
    EXPECT_EQ(std::u16string(text->GetText()), u"\"很好\"");
    EXPECT_TRUE(call->NeedsReparse());
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"来源.置文本(\"很好\")");

    // "编译全部语句" (Shift+Enter) parses the whole line again.
    keyboard_->Key(Qt::Key_Return, Qt::ShiftModifier, "\r");
    EXPECT_FALSE(call->NeedsReparse());
    ASSERT_EQ(call->GetChildCount(0), 2);
    method_call = Argument(call, 1);
    EXPECT_EQ(std::u16string(method_call->GetText()), u"置文本");
    ASSERT_EQ(method_call->GetChildCount(0), 1);
    EXPECT_EQ(std::u16string(Argument(method_call, 0)->GetText()), u"\"很好\"");
    for (const auto& line : GeneralOutputLines(*frame_).lines) EXPECT_FALSE(IsErrorLine(line)) << U8(line);

    // A top-level "@" line (Ctrl+Insert on the class row adds a comment line
    // before it, after the package).
    ASSERT_TRUE(MoveTo(Qt::Key_Up, [](const RowInfo& row) { return row.row_kind == NE_ROW_CLASS; }));
    const int64_t top_level = data_->GetRootGroup().GetCount();
    keyboard_->Key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(data_->GetRootGroup().GetCount(), top_level + 1);
    CPrgElement* inline_code = data_->GetRootGroup().GetElementAt(1);
    ASSERT_EQ(inline_code->GetType(), PRG_COMMENT);
    keyboard_->Type(u"@import java.util.Date;");
    EXPECT_EQ(std::u16string(inline_code->GetCommentLineText()), u"@import java.util.Date;");
    EXPECT_TRUE(inline_code->IsRawTextLine());
    ASSERT_TRUE(data_->GetRowInfo(viewer_->GetCurrentLine() - 1, info_));
    EXPECT_EQ(RowText(info_), u"@import java.util.Date;");

    // Saved (Ctrl+S) and built (F7).
    keyboard_->Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc_->GetDocument()->IsModified());
    const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    ASSERT_FALSE(apk.empty());
    ASSERT_TRUE(std::filesystem::is_regular_file(U8(apk))) << U8(apk);

    // The start window's Java holds the changed call and the import.
    const std::string java = gStartWindowJava(apk);
    ASSERT_FALSE(java.empty());
    EXPECT_NE(java.find("        rg_LaiYuan.SetText (\"很好\");\n"), std::string::npos) << java;
    EXPECT_NE(java.find("import java.util.Date;\n"), std::string::npos) << java;
}

// The body of the start window's click handler in its generated Java; ""
// when it has none.
std::string ClickHandlerBody(const std::string& java) {
    const size_t handler = java.find("protected int rg_AnNiu_BeiDanJi (tessor.android.AndroidButton rg_LaiYuan)  {\n");
    if (handler == std::string::npos) return "";
    const size_t body_start = java.find('\n', handler) + 1;
    const size_t body_end = java.find("\n    }\n", body_start);
    return body_end == std::string::npos ? "" : java.substr(body_start, body_end - body_start);
}

// The sample with these lines in its click handler, after its first call;
// answers its solution file.
std::string WriteSampleWithHandler(const std::string& root, const char16_t* code) {
    const std::string folder = root + "/示例/";
    CMemBuffer error;
    EXPECT_TRUE(gWriteSampleSolution(U16(folder), error, kSamplePackage, code)) << U8(error.GetText());
    return folder + U8(kSampleSolutionFile);
}

// F7 on the open solution; answers the click handler's generated body.
std::string BuildTheClickHandler(CMainFrame& frame, CViewerKeyboard& keyboard, const CFakeUiServices& ui) {
    const std::u16string apk = gBuildWithF7(frame, keyboard);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    if (apk.empty()) return "";
    const std::string java = gStartWindowJava(apk);
    const std::string body = ClickHandlerBody(java);
    EXPECT_FALSE(body.empty()) << java;
    return body;
}

// A click handler's body in a class of its own, compiled by the JDK's javac
// and run on the JVM: the body is the static method handler (Button
// rg_LaiYuan<more parameters>) of a class that gives it a button that keeps
// its text; `main` is the body of its main method. Answers what it printed
// (a failed compile fails the test).
std::string RunHandlerOnTheJvm(const std::filesystem::path& folder, const std::string& body, const std::string& more,
                               const std::string& main) {
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "HandlerRun.java", std::ios::binary);
        out << "public class HandlerRun {\n"
               "    static class Button {\n"
               "        String text;\n"
               "        void SetText (String t) { text = t; }\n"
               "        String GetText () { return text; }\n"
               "    }\n"
               "    static int handler (Button rg_LaiYuan"
            << more << ") {\n"
            << body << "\n    }\n    public static void main (String[] args) {\n        " << main << "    }\n}\n";
    }
    auto tool = [&](const char16_t* name, std::vector<std::u16string> args) {
        CMemBuffer arguments, command, output;
        for (const auto& a : args) gAppendQuotedArgument(arguments, a.c_str());
        int32_t exit_code = -1;
        gRunConsoleCommand(gBuildCommandLine((u"/usr/lib/jvm/default-java/bin/" + std::u16string(name)).c_str(),
                                             arguments.GetText(), command),
                           nullptr, kConsoleUtf8, &output, &output, false, &exit_code, nullptr);
        std::string text = U8(output.GetText() ? output.GetText() : u"");
        std::erase(text, '\r');
        return std::make_pair(exit_code, text);
    };
    const std::u16string dir = U16(folder.string());
    const auto compiled = tool(u"javac", {u"-encoding", u"UTF-8", u"-d", dir, U16((folder / "HandlerRun.java").string())});
    EXPECT_EQ(compiled.first, 0) << compiled.second << body;
    if (compiled.first != 0) return "";
    return tool(u"java", {u"-Dfile.encoding=UTF-8", u"-Dstdout.encoding=UTF-8", u"-cp", dir, u"HandlerRun"}).second;
}

// The click handler holds an "如果" whose body ends with a call and an
// "另如" with a body of its own. The "另如" line is emptied key by key and
// Backspace pressed at its start: the join would hand its body to the call
// and take the "如果"'s, so it is refused with the reason in the status bar
// and nothing changes. "另如(真)" typed back on the line, saved, the
// solution opened again and built with F7: the generated handler's if
// branch holds only the "如果"'s call and its else branch only the
// "另如"'s, and run on the JVM (the local 合计 set from outside) the else
// branch runs only when the condition is false.
TEST_F(StatementLineIdeTest, BackspaceOnAnEmptiedElseLineKeepsBothBranches) {
    CFakeUiServices ui;
    const std::string solution_file = WriteSampleWithHandler(root_,
                                                             u"var 整数 合计\n"
                                                             u"    如果(合计 > 1)\n"
                                                             u"      来源.置文本(\"大\")\n"
                                                             u"    另如(真)\n"
                                                             u"      来源.置文本(\"小\")");
    ASSERT_NO_FATAL_FAILURE(OpenSolution(solution_file, ""));
    auto in_handler = [](const RowInfo& row) {
        const CPrgElement* parent = row.element ? row.element->GetParentElement() : nullptr;
        return row.row_kind == NE_ROW_STATEMENT && parent && std::u16string(parent->GetText()) == u"按钮_被单击";
    };
    auto line = [](const CPrgElement* e) { return std::u16string(e->GetStatementLineText().GetText()); };
    ASSERT_TRUE(MoveTo(Qt::Key_Down, [&](const RowInfo& row) {
        return in_handler(row) && line(row.element).rfind(u"另如", 0) == 0;
    }));
    CPrgElement* other = info_.element;
    CPrgElement* method = other->GetParentElement();
    ASSERT_GT(method->GetChildGroup(1)->IndexOfElement(other), 0);
    CPrgElement* branch = method->GetChildGroup(1)->GetElementAt(method->GetChildGroup(1)->IndexOfElement(other) - 1);
    ASSERT_EQ(line(branch), u"如果(合计 > 1)");
    ASSERT_EQ(branch->GetChildCount(1), 1);
    ASSERT_EQ(other->GetChildCount(1), 1);

    // Emptied key by key, then Backspace at its start.
    keyboard_->Key(Qt::Key_End);
    for (int i = 0; i < 5; ++i) keyboard_->Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    ASSERT_EQ(line(other), u"");
    const int64_t row = viewer_->GetCurrentLine();
    keyboard_->Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(frame_->GetStatusBar()->GetText(),
              u"合并后的语句不能带子语句,不能合并这两行;要删除带子语句的行,请用\"删除当前行\",它的子语句上移一层");
    EXPECT_EQ(viewer_->GetCurrentLine(), row);
    ASSERT_EQ(branch->GetChildCount(1), 1);
    EXPECT_EQ(line(branch->GetChildGroup(1)->GetElementAt(0)), u"来源.置文本(\"大\")");
    EXPECT_EQ(branch->GetChildGroup(1)->GetElementAt(0)->GetChildCount(1), 0);
    ASSERT_EQ(other->GetChildCount(1), 1);
    EXPECT_EQ(line(other->GetChildGroup(1)->GetElementAt(0)), u"来源.置文本(\"小\")");

    // The head typed back; saved; the solution opened again.
    keyboard_->Type(u"另如(真)");
    EXPECT_EQ(frame_->GetStatusBar()->GetText().find(u"合并"), std::u16string::npos);  // gone with the next key
    keyboard_->Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc_->GetDocument()->IsModified());
    StopIde();
    ASSERT_NO_FATAL_FAILURE(OpenSolution(solution_file, ""));
    ASSERT_TRUE(MoveTo(Qt::Key_Down, [&](const RowInfo& row) {
        return in_handler(row) && line(row.element).rfind(u"另如", 0) == 0;
    }));
    ASSERT_EQ(line(info_.element), u"另如(真)");
    ASSERT_EQ(info_.element->GetChildCount(1), 1);

    const std::string body = BuildTheClickHandler(*frame_, *keyboard_, ui);
    ASSERT_FALSE(body.empty());
    const size_t big = body.find("SetText (\"大\")"), small = body.find("SetText (\"小\")");
    const size_t otherwise = body.find("else");
    ASSERT_NE(big, std::string::npos) << body;
    ASSERT_NE(small, std::string::npos) << body;
    ASSERT_NE(otherwise, std::string::npos) << body;
    EXPECT_LT(big, otherwise) << body;
    EXPECT_LT(otherwise, small) << body;

    // The handler's body on the JVM, with a button that keeps its text and
    // the local 合计 starting at a given value: above 1 the if branch runs,
    // else the else branch.
    std::string runnable = body;
    const std::string local = "int rg_HeJi = 0;";
    const size_t declared = runnable.find(local);
    ASSERT_NE(declared, std::string::npos) << body;
    runnable.replace(declared, local.size(), "int rg_HeJi = total;");
    const std::string ran = RunHandlerOnTheJvm(std::filesystem::path(root_) / "branchrun", runnable, ", int total",
                                               "for (int total : new int[] {2, 1, 0}) {\n"
                                               "            Button b = new Button ();\n"
                                               "            handler (b, total);\n"
                                               "            System.out.println (total + \" -> \" + b.text);\n"
                                               "        }\n");
    EXPECT_EQ(ran, "2 -> 大\n1 -> 小\n0 -> 小\n") << body;
}

// A counted loop whose start and end are 长整数 values beyond the 整数
// range, with an 整数 loop variable, typed into the click handler of the
// sample and built with F7: the generated loop, run on the JVM, goes round
// as often as the 整数 values of its start and end say (3 times), not on
// and on (a guard in the loop stops it after 10 rounds).
TEST_F(StatementLineIdeTest, ALoopBeyondTheIntegerRangeRunsAsItsIntegerValuesSay) {
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(OpenSolution(WriteSampleWithHandler(root_,
                                                                u"var 长整数 big = 3000000001\n"
                                                                u"    var 整数 i\n"
                                                                u"    var 整数 n = 0\n"
                                                                u"    循环(big, big + 2, i, 1)\n"
                                                                u"      n = n + 1\n"
                                                                u"      如果(n > 10)\n"
                                                                u"        跳出循环\n"
                                                                u"    返回(n)"),
                                         ""));
    const std::string body = BuildTheClickHandler(*frame_, *keyboard_, ui);
    ASSERT_FALSE(body.empty());
    // the 整数 variable counts by a long of its own (see the loop rule in docs/behaviour.md)
    EXPECT_NE(body.find(" = (int)rg_big; (rg_i = (int) rp_"), std::string::npos) << body;
    EXPECT_NE(body.find(" <= (int)(rg_big + 2); rp_"), std::string::npos) << body;
    const std::string ran = RunHandlerOnTheJvm(std::filesystem::path(root_) / "looprun", body, "",
                                               "System.out.println (handler (new Button ()));\n");
    EXPECT_EQ(ran, "3\n") << body;
}

// The base class library's inline Java lines show as the editor's comment
// rows, "@" and all.
TEST_F(StatementLineIdeTest, TheBaseLibraryShowsItsInlineLines) {
    const std::string library =
        (std::filesystem::path(TESSOR_PROGRAM).parent_path() / "plugins" / "安卓基本类.q").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(library)) << library;
    ASSERT_NO_FATAL_FAILURE(Open(library));
    int64_t shown = 0;
    for (bool ok = data_->GetRowInfo(0, info_); ok; ok = data_->NextRow(info_)) {
        if (info_.row_kind != NE_ROW_COMMENT || !info_.element->IsRawTextLine()) continue;
        EXPECT_EQ(RowText(info_), std::u16string(info_.element->GetCommentLineText()));
        if (RowText(info_).rfind(u"@", 0) == 0) ++shown;
    }
    EXPECT_GT(shown, 10);
}

// One file's inode, change and modification times (empty when missing).
std::vector<int64_t> StatementLineFileStats(const std::filesystem::path& file) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0) return {};
    return {int64_t(st.st_ino), int64_t(st.st_ctim.tv_sec), int64_t(st.st_ctim.tv_nsec), int64_t(st.st_mtim.tv_sec),
            int64_t(st.st_mtim.tv_nsec)};
}

// Every file below a folder: its bytes, or its inode with its change and
// modification times.
std::map<std::string, std::string> StatementLineTreeBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) out[std::filesystem::relative(entry.path(), folder).string()] = CToolFarm::Read(entry.path().string());
    return out;
}
std::map<std::string, std::vector<int64_t>> StatementLineTreeStats(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<int64_t>> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::vector<int64_t> stats = StatementLineFileStats(entry.path());
        if (!stats.empty()) out[std::filesystem::relative(entry.path(), folder).string()] = std::move(stats);
    }
    return out;
}

// F7 twice on the sample: the build command empties the Android project
// folder each time, and the second build brings the project back from the
// copy the first kept in the object folder, byte for byte, the copy itself
// untouched (a generation would have replaced it), and the APK in the
// emptied linker output is a copy of the one the first build kept, with no
// tool run. An edit of the start window's text, saved, then F7: the tools
// run again, the generated Java shows the edit, and each Java file is the
// file the build before left at its place, written over. The
// Java and Android tools are the recording stand-in (tests/tools/record_tool.cpp);
// no Android device exists.
TEST_F(StatementLineIdeTest, F7WithNothingChangedRestoresTheKeptProjectAndAnEditIsGenerated) {
    CFakeUiServices ui;
    CToolFarm tools;
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));

    const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
    ASSERT_FALSE(apk.empty());
    EXPECT_NE(CToolFarm::Read(tools.record).find("javac\n"), std::string::npos);  // the stand-in tools ran
    const std::filesystem::path project = std::filesystem::path(U8(apk)).parent_path().parent_path() / "project";
    std::filesystem::path kept;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
        if (entry.is_directory() && entry.path().filename() == "compile.qgen.project") kept = entry.path();
    ASSERT_FALSE(kept.empty());
    const std::map<std::string, std::string> generated = StatementLineTreeBytes(project);
    ASSERT_TRUE(generated.count("src/com/example/hello/rg_QiDongLei.java"));
    EXPECT_EQ(StatementLineTreeBytes(kept), generated);
    const std::map<std::string, std::vector<int64_t>> kept_stats = StatementLineTreeStats(kept);

    const std::filesystem::path kept_apk = kept.parent_path() / "compile.qapk.apk";
    ASSERT_TRUE(std::filesystem::is_regular_file(kept_apk));
    EXPECT_EQ(CToolFarm::Read(kept_apk.string()), CToolFarm::Read(U8(apk)));
    const std::vector<int64_t> apk_stats = StatementLineFileStats(kept_apk);

    std::filesystem::remove(tools.record);
    EXPECT_EQ(gBuildWithF7(*frame_, *keyboard_), apk);
    EXPECT_FALSE(std::filesystem::exists(tools.record)) << CToolFarm::Read(tools.record);  // no tool ran
    EXPECT_EQ(StatementLineTreeBytes(project), generated);
    EXPECT_EQ(StatementLineTreeStats(kept), kept_stats);
    // The APK in the emptied linker output is a real copy of the kept one,
    // which stays as it was.
    EXPECT_EQ(CToolFarm::Read(U8(apk)), CToolFarm::Read(kept_apk.string()));
    EXPECT_EQ(StatementLineFileStats(kept_apk), apk_stats);
    const std::map<std::string, std::vector<int64_t>> restored_stats = StatementLineTreeStats(project);
    struct stat built_apk, kept_file;
    ASSERT_EQ(stat(U8(apk).c_str(), &built_apk), 0);
    ASSERT_EQ(stat(kept_apk.c_str(), &kept_file), 0);
    EXPECT_NE(built_apk.st_ino, kept_file.st_ino);
    EXPECT_EQ(built_apk.st_mtim.tv_nsec, kept_file.st_mtim.tv_nsec);

    // The start window's text "好" becomes "很好" on the argument's own row.
    ASSERT_NO_FATAL_FAILURE(EditTheStartWindowText());

    std::filesystem::remove(tools.record);
    EXPECT_EQ(gBuildWithF7(*frame_, *keyboard_), apk);
    EXPECT_NE(CToolFarm::Read(tools.record).find("javac\n"), std::string::npos);  // the tools ran again
    EXPECT_NE(StatementLineFileStats(kept_apk), apk_stats);
    const std::string java = gStartWindowJava(apk);
    EXPECT_NE(java.find("        rg_LaiYuan.SetText (\"很好\");\n"), std::string::npos) << java;
    EXPECT_EQ(java.find("SetText (\"好\")"), std::string::npos) << java;
    // The copy is the new project's.
    EXPECT_EQ(StatementLineTreeBytes(kept), StatementLineTreeBytes(project));
    EXPECT_NE(StatementLineTreeStats(kept), kept_stats);
    // Each Java file was written over the one the last build left at its
    // place (set aside by the build command): no new file was made for it.
    const std::map<std::string, std::vector<int64_t>> regenerated_stats = StatementLineTreeStats(project);
    int java_files = 0;
    for (const auto& [path, stats] : restored_stats) {
        if (path.size() < 5 || path.compare(path.size() - 5, 5, ".java") != 0) continue;
        ++java_files;
        ASSERT_TRUE(regenerated_stats.count(path)) << path;
        EXPECT_EQ(regenerated_stats.at(path)[0], stats[0]) << path;  // the inode
        EXPECT_NE(regenerated_stats.at(path), stats) << path;        // written again
    }
    EXPECT_GT(java_files, 1);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

// F7 on a solution whose file is read-only: the unchanged file is not
// written and the build goes on. The alignment step runs out of space after
// writing part of the APK: the build fails, the output shows what the tool
// said, and the linker output holds no APK, whole or in part; the next F7
// builds it.
TEST_F(StatementLineIdeTest, F7OnAReadOnlySolutionBuildsAndATornApkIsNeverLeft) {
    CFakeUiServices ui;
    CToolFarm tools;
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));
    const std::string solution_file = root_ + "/示例/" + U8(kSampleSolutionFile);
    const std::string solution_bytes = CToolFarm::Read(solution_file);
    ASSERT_EQ(chmod(solution_file.c_str(), 0444), 0);

    setenv("TESSOR_RECORD_FAIL", "zipalign", 1);
    setenv("TESSOR_RECORD_TORN", "1", 1);
    keyboard_->Key(Qt::Key_F7);
    unsetenv("TESSOR_RECORD_FAIL");
    unsetenv("TESSOR_RECORD_TORN");
    const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
    const std::string text = Joined(lines);
    EXPECT_NE(text.find("write failed: No space left on device"), std::string::npos) << text;
    EXPECT_TRUE(BuiltApk(lines).empty()) << text;
    const std::filesystem::path linker = root_ + "/示例/_int/你好安卓/release/linker";
    ASSERT_TRUE(std::filesystem::is_directory(linker)) << text;
    for (const auto& entry : std::filesystem::directory_iterator(linker))
        EXPECT_TRUE(entry.is_directory()) << "left in the linker output: " << entry.path();

    const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
    ASSERT_FALSE(apk.empty());
    EXPECT_EQ(std::filesystem::path(U8(apk)).parent_path(), linker);
    EXPECT_EQ(CToolFarm::Read(solution_file), solution_bytes);
    chmod(solution_file.c_str(), 0644);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

}  // namespace
