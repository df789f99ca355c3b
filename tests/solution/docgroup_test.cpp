// Document groups: adding a group file to a project and its summary.
#include <gtest/gtest.h>

#include <filesystem>

#include "ide/core/solution/docgroup.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "solutiontest.h"

using namespace solution_test;

namespace {

// Reads a group file from the groups folder under SOLUTION_FIXTURES. The bytes are copied
// unchanged into the temporary tree, so relative paths inside them resolve against
// sln/App/groups/, or sln/App/common/ for Common.qgrp.
std::string Fixture(const char* name) { return ReadBytes(std::string(SOLUTION_FIXTURES) + "groups/" + name); }

// sln/S.qsln with project App; the group files below sln/App/.
struct GroupWorld {
    // host is built from dir and solution from host, so the members must stay declared in the
    // order dir, host, solution: members initialize in declaration order, whatever order this list
    // gives.
    GroupWorld() : host(dir.UPath("program/")), solution(&host) {
        std::filesystem::create_directories(dir.Path("sln/App"));
        // Missing.qgrp is not among these, so RefusedGroupFiles meets a file that cannot be
        // loaded.
        for (const char* name : {"Widgets.qgrp", "OnlyDeps.qgrp", "Plain.qgrp", "Version2.qgrp"})
            WriteBytes(dir.Path(std::string("sln/App/groups/") + name), Fixture(name));
        // Common.qgrp lives in a sibling folder, so Widgets.qgrp reaches it as
        // "..\common\Common.qgrp", as the summary in Summaries shows.
        WriteBytes(dir.Path("sln/App/common/Common.qgrp"), Fixture("Common.qgrp"));
        CMemBuffer error;
        // A failed creation is only recorded here, and the constructor goes on with app left null.
        EXPECT_TRUE(solution.CreateNew(u"S", dir.UPath("sln/S.qsln"), error));
        app = solution.GetRoot().CreateProject(&solution, FakeProjectType(), u"App", dir.UPath("sln/App/App.qprj"),
                                               error);
        EXPECT_NE(app, nullptr);
    }
    // Absolute UTF-16 path of a group file under sln/App/groups/, the form that gAddDocGroup and
    // AddExistingFile take.
    std::u16string Group(const char* name) { return dir.UPath(std::string("sln/App/groups/") + name); }
    // Lists only the documents directly in the filter, in stored order and without those of child
    // filters, so a whole level can be compared in one EXPECT_EQ.
    std::vector<std::u16string> Files(const CQFilter* f) const {
        std::vector<std::u16string> out;
        for (int64_t i = 0; i < f->GetDocFileCount(); ++i) out.push_back(f->GetDocFile(i)->GetPath());
        return out;
    }

    CTempDir dir;
    CFakeSolutionHost host;
    CQSolution solution;
    CQProject* app = nullptr;
};

}  // namespace

TEST(DocGroup, AddsFilesFiltersAndDependencies) {
    GroupWorld w;
    CMemBuffer error;
    CDocGroupVisitedSet visited;
    // visited records each group file read during the call; it is what keeps Widgets and Common,
    // which depend on each other, from being read in a loop.
    CQFilter* group = gAddDocGroup(w.app, w.Group("Widgets.qgrp"), error, visited);
    ASSERT_NE(group, nullptr) << N(error.GetText());

    EXPECT_EQ(group->GetName(), u"Widgets");
    EXPECT_EQ(group->GetParent(), w.app);
    EXPECT_TRUE(group->IsCollapsed());
    // A "file.filter" applies to the one "file.name" after it; an invalid
    // one leaves the pending name as it was and is reported.
    EXPECT_EQ(w.Files(group), (std::vector<std::u16string>{w.dir.UPath("sln/App/groups/Button.qpg"),
                                                           w.dir.UPath("sln/App/groups/List.qpg")}));
    ASSERT_EQ(group->GetChildCount(), 1);
    CQFilter* view = group->GetChild(0);
    // The child filter takes its name from the group file's file.filter rows, not from any folder.
    EXPECT_EQ(view->GetName(), u"视图");
    EXPECT_TRUE(view->IsCollapsed());
    // view/Panel.qpg lies in a subfolder yet joins the same filter as Grid.qpg: the filter follows
    // the file.filter row, not the folder.
    EXPECT_EQ(w.Files(view), (std::vector<std::u16string>{w.dir.UPath("sln/App/groups/view/Panel.qpg"),
                                                          w.dir.UPath("sln/App/groups/Grid.qpg")}));
    // Only the invalid filter name is reported, and the group is still added.
    EXPECT_EQ(N(error.GetText()),
              "无效的名称\"9bad\"(必须以英文字母/汉字开头,后跟英文字母/汉字/数字/'_'字符,最大文本长度不能超过64个字符).");

    // Dependencies in sorted order, into the target: the outside document
    // as written, the dependent group (which depends back) read once, and
    // the plain document.
    EXPECT_EQ(w.Files(w.app), (std::vector<std::u16string>{w.dir.UPath("shared/Ext.qpg"),
                                                           w.dir.UPath("sln/App/groups/util.qpg")}));
    // Ext.qpg lies outside the solution folder and is added as a read-only link; util.qpg, below
    // the project, is an ordinary entry.
    CQDocFile* outside = w.app->FindDocFileByPath(w.dir.UPath("shared/Ext.qpg"));
    EXPECT_TRUE(outside->IsReadOnlyLink());
    EXPECT_FALSE(w.app->FindDocFileByPath(w.dir.UPath("sln/App/groups/util.qpg"))->IsReadOnlyLink());
    EXPECT_FALSE(group->GetDocFile(0)->IsReadOnlyLink());
    // Common becomes a second child of the project, beside Widgets, not inside it.
    CQFilter* common = w.app->FindFilterByName(u"Common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(w.Files(common), std::vector<std::u16string>{w.dir.UPath("sln/App/common/Base.qpg")});
    EXPECT_EQ(w.app->GetChildCount(), 2);  // Widgets and Common only: Widgets was not read twice
    EXPECT_EQ(visited.size(), 2u);

    // Nothing was written or deleted: only the group files exist, and
    // saving the project writes the outside item as a relative path.
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("shared")));
    // The save gets no history table. shared/ still does not exist afterwards, so a read-only link
    // never creates its target.
    EXPECT_TRUE(w.solution.Save(nullptr, error));
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("shared")));
    // Backslashes are doubled because the stored form escapes '\' inside quoted values; the two
    // ".." steps lead from sln/App/ up to the temporary root.
    EXPECT_NE(StoredText(w.dir.Path("sln/App/App.qprj")).find("\"..\\\\..\\\\shared\\\\Ext.qpg\""), std::string::npos);
}

// OnlyDeps.qgrp has dependencies but no file.name rows. The result is null, with no filter, no
// documents and no error text.
TEST(DocGroup, GroupWithoutFilesAddsNothing) {
    GroupWorld w;
    CMemBuffer error;
    CDocGroupVisitedSet visited;
    EXPECT_EQ(gAddDocGroup(w.app, w.Group("OnlyDeps.qgrp"), error, visited), nullptr);
    EXPECT_EQ(w.app->GetDocFileCount(), 0);
    EXPECT_EQ(w.app->GetChildCount(), 0);
    EXPECT_TRUE(error.IsTextEmpty());
}

TEST(DocGroup, AddExistingFileSendsGroupsToTheReader) {
    GroupWorld w;
    CMemBuffer error;
    EXPECT_TRUE(w.app->AddExistingFile(w.Group("Plain.qgrp"), error));
    CQFilter* plain = w.app->FindFilterByName(u"Plain");
    ASSERT_NE(plain, nullptr);
    // AddExistingFile recognises a group file and hands it to the group reader instead of adding
    // the .qgrp itself as a document.
    EXPECT_EQ(w.Files(plain), std::vector<std::u16string>{w.dir.UPath("sln/App/groups/a.qpg")});
    // Again: the entry is reused, not doubled.
    EXPECT_TRUE(w.app->AddExistingFile(w.Group("Plain.qgrp"), error));
    EXPECT_EQ(plain->GetDocFileCount(), 1);
}

TEST(DocGroup, RefusedGroupFiles) {
    GroupWorld w;
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"Version2.qgrp", "所指定青岚文档组文件\"%s\"的格式版本号为2,而当前系统所能支持的最大格式版本号为1."},
        {"Missing.qgrp", "从文件\"%s\"载入文档数据失败"},
    };
    for (const auto& c : cases) {
        std::string path = w.dir.Path("sln/App/groups/" + c.file);
        std::string expected = c.message;
        // Both messages quote the full absolute path, so the placeholder is replaced with it.
        expected.replace(expected.find("%s"), 2, path);
        CMemBuffer error, summary;
        CDocGroupVisitedSet visited;
        EXPECT_EQ(gAddDocGroup(w.app, U(path), error, visited), nullptr);
        EXPECT_EQ(N(error.GetText()), expected);
        // gDescribeDocGroupFile fails the same way and writes the same message into summary.
        gDescribeDocGroupFile(U(path), summary);
        EXPECT_EQ(N(summary.GetText()), expected);
    }
    CMemBuffer summary;
    // An empty name is refused before any file is touched.
    gDescribeDocGroupFile(u"", summary);
    EXPECT_EQ(N(summary.GetText()), "文件名称不能为空");
}

TEST(DocGroup, Summaries) {
    GroupWorld w;
    CMemBuffer text;
    // Lines end in "\r\n". Dependencies are shown relative to the group file with '\', and
    // documents are numbered from 1 in listed order, each with its filter in brackets.
    gDescribeDocGroupFile(w.Group("Widgets.qgrp"), text);
    EXPECT_EQ(N(text.GetText()),
              "文档组名: Widgets;  版本号: 3;  作者: Jin Lan\r\n"
              "所依赖文档文件: ..\\common\\Common.qgrp, util.qpg, ..\\..\\..\\shared\\Ext.qpg\r\n"
              "注释: 常用控件\r\n\r\n"
              "所包含文档文件数目: 4\r\n"
              "  1. Button.qpg\r\n"
              "  2. [视图] view/Panel.qpg\r\n"
              "  3. List.qpg\r\n"
              "  4. [视图] Grid.qpg\r\n");
    // text is reused: the second call replaces the earlier summary, since the expectation holds
    // Plain's text alone.
    gDescribeDocGroupFile(w.Group("Plain.qgrp"), text);
    EXPECT_EQ(N(text.GetText()),
              "文档组名: Plain;  版本号: 1;  \r\n"
              "注释: 无\r\n\r\n"
              "所包含文档文件数目: 1\r\n"
              "  1. a.qpg\r\n");
}

// A large group is added in one pass: every file once, a file name the
// project lists already refused with its message, and adding the group again
// doubles nothing.
TEST(DocGroup, LargeGroupsAddEveryFileOnce) {
    GroupWorld w;
    CMemBuffer error;
    // f7.qpg is added at the project root first, so the group's f7 entry meets a name the project
    // lists already.
    ASSERT_NE(w.app->AddDocFileByName(w.dir.UPath("sln/App/f7.qpg"), error), nullptr);
    constexpr int kFiles = 60000;
    std::string text = "doc_format_version = 1\nname = Big\n";
    for (int i = 0; i < kFiles; ++i) {
        // Each odd index gets a file.filter row right before its name, so Odd takes exactly the
        // odd files: 30000 even ones at the group level, 29999 odd ones in Odd once f7 is refused.
        if (i % 2) text += "file.filter = Odd\n";
        text += "file.name = \"f" + std::to_string(i) + ".qpg\"\n";
    }
    WriteTableFile(w.dir.Path("sln/App/big/Big.qgrp"), text);
    // The second round adds the same group again; unchanged counts show that filters and entries
    // are reused.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Cleared each round, so the one-message check sees only this round's text.
        error.Free();
        CDocGroupVisitedSet visited;
        CQFilter* group = gAddDocGroup(w.app, w.dir.UPath("sln/App/big/Big.qgrp"), error, visited);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetChildCount(), 1);
        CQFilter* odd = group->GetChild(0);
        EXPECT_EQ(group->GetDocFileCount(), kFiles / 2);
        EXPECT_EQ(odd->GetDocFileCount(), kFiles / 2 - 1);  // f7.qpg is listed already
        EXPECT_EQ(odd->GetDocFile(0)->GetPath(), w.dir.UPath("sln/App/big/f1.qpg"));
        std::string message = N(error.GetText());
        EXPECT_NE(message.find("f7.qpg"), std::string::npos) << message;
        // The first and last newline are at the same spot only when there is at most one newline,
        // which means one message even in round 1, where every other file is already in the group.
        EXPECT_EQ(message.find('\n'), message.rfind('\n')) << "one message only";
    }
}
