// The tree of filters, document files and projects: the name rule, path
// identity, the checks of adding documents, notices and the build order.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/sortarray.h"
#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "solutiontest.h"

using namespace solution_test;

namespace {

// Test fixture with a fresh solution in its own temporary folder. The members are built in
// declaration order: dir exists before host's initializer calls dir.UPath, and host exists before
// solution takes its address. They are destroyed in reverse, so the folder is removed only after
// the solution and host are gone.
struct Tree {
    // The program folder ("<tmp>/program/") is kept apart from the solution folder ("<tmp>/sln/").
    // StoredPathForms relies on that split to tell program-relative paths from project-relative
    // ones. EXPECT_TRUE reports a failed CreateNew but lets the test go on.
    Tree() : host(dir.UPath("program/")), solution(&host) {
        std::filesystem::create_directories(dir.Path("sln"));
        CMemBuffer error;
        EXPECT_TRUE(solution.CreateNew(u"S", dir.UPath("sln/S.qsln"), error));
    }
    // Each project gets its own folder, sln/<name>/, holding <name>.qprj; for "P" that is
    // sln/P/P.qprj. A null parent means the solution root. Callers must check the result for
    // nullptr, because a creation error is dropped here.
    CQProject* AddProject(const std::u16string& name, CQFilter* parent = nullptr) {
        std::string folder = "sln/" + N(name);
        std::filesystem::create_directories(dir.Path(folder));
        CMemBuffer error;
        CQFilter* into = parent ? parent : &solution.GetRoot();
        return into->CreateProject(&solution, FakeProjectType(), name, dir.UPath(folder + "/" + N(name) + ".qprj"),
                                   error);
    }
    // Turns the computed order into project names, so a whole order can be compared in one
    // EXPECT_EQ.
    std::vector<std::u16string> BuildOrder() const {
        std::vector<CQProject*> order;
        gGetSolutionBuildOrder(solution, order);
        std::vector<std::u16string> names;
        for (CQProject* p : order) names.push_back(p->GetName());
        return names;
    }

    CTempDir dir;
    CFakeSolutionHost host;
    CQSolution solution;
};

}  // namespace

// Taken together, the cases give the rule: 1 to 64 characters; the first is an English letter or a
// Chinese character; the rest may also be digits or '_'; '-' and '.' are refused. Each refusal
// must produce exactly the message below, with the rejected name quoted inside it.
TEST(SolutionTree, NameRule) {
    const struct {
        std::u16string name;
        bool valid;
    } cases[] = {
        {std::u16string(64, u'a'), true},
        {std::u16string(65, u'a'), false},
        {u"", false},
        {u"_a", false},
        {u"1a", false},
        {u"a_1", true},
        {u"界面", true},
        {u"界_2x", true},
        {u"a-b", false},
        {u"a.b", false},
    };
    Tree t;
    for (const auto& c : cases) {
        CMemBuffer error;
        // A rejected name returns nullptr and writes the reason into error.
        CQFilter* child = t.solution.GetRoot().AddChildFilter(c.name, &error);
        EXPECT_EQ(child != nullptr, c.valid) << N(c.name);
        if (!c.valid) {
            EXPECT_EQ(N(error.GetText()),
                      "无效的名称\"" + N(c.name) +
                          "\"(必须以英文字母/汉字开头,后跟英文字母/汉字/数字/'_'字符,最大文本长度不能超过64个字符).");
        }
    }
}

// Paths are compared as exact strings. a.qpg and A.qpg become two entries, and a lookup that
// differs only in the extension's case finds nothing.
TEST(SolutionTree, PathIdentityIsCaseSensitive) {
    Tree t;
    CQProject* p = t.AddProject(u"P");
    ASSERT_NE(p, nullptr);
    CMemBuffer error;
    CQDocFile* lower = p->AddDocFileByName(t.dir.UPath("sln/P/a.qpg"), error);
    CQDocFile* upper = p->AddDocFileByName(t.dir.UPath("sln/P/A.qpg"), error);
    ASSERT_NE(lower, nullptr) << N(error.GetText());
    ASSERT_NE(upper, nullptr) << N(error.GetText());
    EXPECT_NE(lower, upper);
    EXPECT_EQ(p->GetDocFileCount(), 2);
    // The same path again is the same entry.
    EXPECT_EQ(p->AddDocFileByName(t.dir.UPath("sln/P/a.qpg"), error), lower);
    EXPECT_EQ(t.solution.FindDocFile(t.dir.UPath("sln/P/A.qpg")), upper);
    EXPECT_EQ(t.solution.FindDocFile(t.dir.UPath("sln/P/a.QPG")), nullptr);
    EXPECT_TRUE(p->IsNameTaken(t.dir.UPath("sln/P/a.qpg")));
    EXPECT_FALSE(p->IsNameTaken(t.dir.UPath("sln/P/a.QPG")));
    // A project's FindProjectByFile searches only the projects below it, so it does not match its
    // own file. Searching from the root finds it, but only under the exact case.
    EXPECT_EQ(p->FindProjectByFile(t.dir.UPath("sln/P/P.qprj")), nullptr);  // only below
    EXPECT_EQ(t.solution.GetRoot().FindProjectByFile(t.dir.UPath("sln/P/P.qprj")), p);
    EXPECT_EQ(t.solution.GetRoot().FindProjectByFile(t.dir.UPath("sln/P/p.qprj")), nullptr);
}

// Each case breaks a different check. A filter outside any project takes no documents. x.qpg is
// refused in sub even from another folder, because file names must be unique across the whole
// project. sub.qpg clashes with the child filter "sub", since a document name without its
// extension shares the namespace of filters. "9" and "" fail the name rule.
TEST(SolutionTree, AddingDocumentsIsChecked) {
    Tree t;
    CQProject* p = t.AddProject(u"P");
    CQFilter* sub = p->AddChildFilter(u"sub");
    CQFilter* plain = t.solution.GetRoot().AddChildFilter(u"plain");
    ASSERT_TRUE(p && sub && plain);
    CMemBuffer error;
    ASSERT_NE(p->AddDocFileByName(t.dir.UPath("sln/P/x.qpg"), error), nullptr);

    const struct {
        CQFilter* into;
        std::string path;
        std::string message;
    } cases[] = {
        {plain, "sln/a.qpg", "文档文件只能加入到项目中"},
        {sub, "sln/other/x.qpg", "文档文件\"x.qpg\"在项目\"P\"中已经存在"},
        {p, "sln/P/sub.qpg", "指定名称\"sub\"已经存在"},
        {p, "sln/P/9.qpg", "无效的名称\"9\"(必须以英文字母/汉字开头,后跟英文字母/汉字/数字/'_'字符,最大文本长度不能超过64个字符)."},
        {p, "sln/P/.qpg", "无效的名称\"\"(必须以英文字母/汉字开头,后跟英文字母/汉字/数字/'_'字符,最大文本长度不能超过64个字符)."},
    };
    for (const auto& c : cases) {
        // The error buffer is cleared before each case, so each message is checked on its own.
        error.Free();
        EXPECT_EQ(c.into->AddDocFileByName(t.dir.UPath(c.path), error), nullptr) << c.path;
        EXPECT_EQ(N(error.GetText()), c.message) << c.path;
    }
    error.Free();
    // An empty file name is refused by AddExistingFile as well.
    EXPECT_FALSE(p->AddExistingFile(u"", error));
    EXPECT_EQ(N(error.GetText()), "文件名称不能为空");
}

// A new, expanded filter with no children stores only its name, under the given prefix. Collapsing
// it adds a second key, and in the table "collapsed" sits at index 0 with the text value "true".
TEST(SolutionTree, FilterWritesOnlyWhatItHas) {
    Tree t;
    CQFilter* f = t.solution.GetRoot().AddChildFilter(u"F");
    CUniqueTextPropertyTable table;
    CMemBuffer error;
    ASSERT_TRUE(f->Save(u"p", table, u"", error));
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(std::u16string(table.GetKeyAt(0)), u"p.name");

    f->SetCollapsed(true);
    // The table is emptied first, so the count of 2 covers only the second save.
    table.RemoveAll();
    ASSERT_TRUE(f->Save(u"", table, u"", error));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(std::u16string(table.GetKeyAt(0)), u"collapsed");
    EXPECT_EQ(std::u16string(table.GetValueAt(0)), u"true");
}

// Filters are stored by plain code-unit order, so "Y" < "x" < "y" < "界". Documents instead come
// out a < B < c, an order that ignores case. Numbering in the keys starts at 1.
TEST(SolutionTree, ChildrenAreStoredInNameOrderDocumentsInPathOrder) {
    Tree t;
    CQProject* p = t.AddProject(u"P");
    for (const char16_t* name : {u"y", u"Y", u"x", u"界"}) ASSERT_NE(p->AddChildFilter(name), nullptr);
    CMemBuffer error;
    for (const char* rel : {"sln/P/c.qpg", "sln/P/B.qpg", "sln/P/a.qpg"})
        ASSERT_NE(p->AddDocFileByName(t.dir.UPath(rel), error), nullptr) << N(error.GetText());
    CUniqueTextPropertyTable table;
    // The qualified call skips virtual dispatch, so only the filter-level part of the project is
    // written.
    ASSERT_TRUE(static_cast<CQFilter*>(p)->CQFilter::Save(u"", table, u"", error));
    EXPECT_EQ(std::u16string(table.GetText(u"child_filter.filter1.name")), u"Y");
    EXPECT_EQ(std::u16string(table.GetText(u"child_filter.filter2.name")), u"x");
    EXPECT_EQ(std::u16string(table.GetText(u"child_filter.filter3.name")), u"y");
    EXPECT_EQ(std::u16string(table.GetText(u"child_filter.filter4.name")), u"界");
    EXPECT_EQ(std::u16string(table.GetText(u"files.file1.file_name")), u"a.qpg");
    EXPECT_EQ(std::u16string(table.GetText(u"files.file2.file_name")), u"B.qpg");
    EXPECT_EQ(std::u16string(table.GetText(u"files.file3.file_name")), u"c.qpg");
    // The lists in memory keep their own order.
    EXPECT_EQ(p->GetChild(0)->GetName(), u"y");
    EXPECT_EQ(gFileNameOfPath(p->GetDocFile(0)->GetPath()), u"c.qpg");
}

TEST(SolutionTree, UniqueNamesCloneAndSwap) {
    Tree t;
    CQProject* p = t.AddProject(u"P");
    CMemBuffer error;
    ASSERT_NE(p->AddChildFilter(u"filter1"), nullptr);
    ASSERT_NE(p->AddChildFilter(u"filter7"), nullptr);
    ASSERT_NE(p->AddDocFileByName(t.dir.UPath("sln/P/filter9.qpg"), error), nullptr);
    // The existing names filter1, filter7 and the document filter9 all count, and the result is
    // one past the largest, 10. A base that nobody uses starts at 1.
    EXPECT_EQ(p->MakeUniqueChildName(u"filter"), u"filter10");
    EXPECT_EQ(p->MakeUniqueChildName(u"other"), u"other1");

    CQFilter* a = p->AddChildFilter(u"A");
    CQFilter* b = p->AddChildFilter(u"B");
    a->SetCollapsed(true);
    CQFilter* inner = a->AddChildFilter(u"inner");
    ASSERT_NE(a->AddDocFileByName(t.dir.UPath("sln/P/d.qpg"), error), nullptr);
    a->GetDocFile(0)->GetSettings().SetNeedCompile(false);

    // The clone copies the name, the collapsed state, the documents with their settings and the
    // child filters. Every copied child points back at the copy rather than at the original. The
    // copy is freed with Destroy.
    CQFilter* copy = a->Clone(p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), u"A");
    EXPECT_TRUE(copy->IsCollapsed());
    ASSERT_EQ(copy->GetDocFileCount(), 1);
    EXPECT_EQ(copy->GetDocFile(0)->GetParent(), copy);
    EXPECT_FALSE(copy->GetDocFile(0)->GetSettings().GetNeedCompile());
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_NE(copy->GetChild(0), inner);
    EXPECT_EQ(copy->GetChild(0)->GetParent(), copy);
    copy->Destroy();
    // Cloning a project yields nullptr.
    EXPECT_EQ(p->Clone(nullptr), nullptr);  // projects are not copied

    // Swapping two sibling filters exchanges names, state, child filters and documents, and sets
    // each moved child's parent to its new owner. Filters with different parents refuse the swap:
    // "elsewhere" sits under the root, while a sits under P.
    ASSERT_TRUE(a->SwapContents(*b));
    EXPECT_EQ(a->GetName(), u"B");
    EXPECT_EQ(b->GetName(), u"A");
    EXPECT_TRUE(b->IsCollapsed());
    EXPECT_EQ(inner->GetParent(), b);
    EXPECT_EQ(b->GetDocFile(0)->GetParent(), b);
    EXPECT_FALSE(a->SwapContents(*t.solution.GetRoot().AddChildFilter(u"elsewhere")));
}

// A rename must reach the active project name and every dependency list that names the old
// project, including c's inside a filter. The unknown name "x" is kept as it is.
TEST(SolutionTree, RenameAndRemoveFollowIntoDependencies) {
    Tree t;
    CQProject* a = t.AddProject(u"a");
    CQProject* b = t.AddProject(u"b");
    CQFilter* folder = t.solution.GetRoot().AddChildFilter(u"folder");
    CQProject* c = t.AddProject(u"c", folder);
    ASSERT_TRUE(a && b && c);
    b->SetDependencies({u"a", u"x"});
    c->SetDependencies({u"a"});
    t.solution.SetActiveProject(a);

    t.solution.RenameProject(a, u"renamed");
    EXPECT_EQ(a->GetName(), u"renamed");
    EXPECT_EQ(t.solution.GetSettings().GetActiveProjectName(), u"renamed");
    EXPECT_EQ(b->GetDependencies(), (std::vector<std::u16string>{u"renamed", u"x"}));
    EXPECT_EQ(c->GetDependencies(), std::vector<std::u16string>{u"renamed"});

    // Written on the next save.
    CMemBuffer error;
    // The solution file stores a dependency list as one comma-joined string.
    ASSERT_TRUE(t.solution.Save(nullptr, error));
    EXPECT_NE(StoredText(t.dir.Path("sln/S.qsln")).find("projects_dependent = \"renamed,x\""), std::string::npos);

    // Removing a project clears the active name if it pointed there and drops the name from every
    // dependency list.
    t.solution.RemoveProject(a);
    EXPECT_EQ(t.solution.GetSettings().GetActiveProjectName(), u"");
    EXPECT_EQ(b->GetDependencies(), std::vector<std::u16string>{u"x"});
    EXPECT_TRUE(c->GetDependencies().empty());
}

// Projects go in build-order number, but each one's dependencies come first, themselves taken by
// build order. In case four, a lists c then b, yet b (2) comes before c (3). Unknown names and a
// project naming itself are ignored. In the two-cycle, a pulls in b, b's link back to a is cut,
// and the result is b then a, each project once.
TEST(SolutionTree, BuildOrderPutsDependenciesFirstAndCutsCycles) {
    struct Project {
        const char16_t* name;
        int32_t order;
        std::vector<std::u16string> dependencies;
    };
    const struct {
        const char* what;
        std::vector<Project> projects;
        std::vector<std::u16string> expected;
    } cases[] = {
        {"by build order", {{u"c", 3, {}}, {u"a", 1, {}}, {u"b", 2, {}}}, {u"a", u"b", u"c"}},
        {"dependency first", {{u"a", 1, {u"b"}}, {u"b", 2, {}}, {u"c", 3, {}}}, {u"b", u"a", u"c"}},
        {"chain", {{u"a", 1, {u"b"}}, {u"b", 2, {u"c"}}, {u"c", 3, {}}}, {u"c", u"b", u"a"}},
        {"dependencies by build order", {{u"a", 1, {u"c", u"b"}}, {u"b", 2, {}}, {u"c", 3, {}}}, {u"b", u"c", u"a"}},
        {"unknown name ignored", {{u"a", 1, {u"missing", u"a"}}, {u"b", 2, {}}}, {u"a", u"b"}},
        {"two-cycle: each once", {{u"a", 1, {u"b"}}, {u"b", 2, {u"a"}}}, {u"b", u"a"}},
        {"three-cycle: each once", {{u"a", 1, {u"b"}}, {u"b", 2, {u"c"}}, {u"c", 3, {u"a"}}}, {u"c", u"b", u"a"}},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case, so the project names of one case cannot collide with
        // another's.
        Tree t;
        for (const Project& p : c.projects) {
            CQProject* project = t.AddProject(p.name);
            ASSERT_NE(project, nullptr);
            project->SetBuildOrder(p.order);
            project->SetDependencies(p.dependencies);
        }
        EXPECT_EQ(t.BuildOrder(), c.expected) << c.what;
    }
}

// Intermediate files live under "_int/" in the solution's folder, with one subfolder per project
// name. A solution with no file yet has an empty root.
TEST(SolutionTree, IntermediateFolders) {
    Tree t;
    CQProject* p = t.AddProject(u"App");
    EXPECT_EQ(t.solution.GetIntermediateRoot(), t.dir.UPath("sln/_int/"));
    EXPECT_EQ(p->GetIntermediateFolder(), t.dir.UPath("sln/_int/App/"));
    CQSolution unsaved(&t.host);
    EXPECT_EQ(unsaved.GetIntermediateRoot(), u"");
}

// Stored paths use '\' separators. A file under the project folder is stored relative to it, with
// ".." where needed. A file under the program folder with the project elsewhere gets a '*' prefix
// relative to the program folder. If the project also lies below the program folder, the plain
// relative form wins. With no project folder, the full path is kept.
TEST(SolutionTree, StoredPathForms) {
    const struct {
        const char16_t* path;
        const char16_t* project_folder;
        const char16_t* expected;
    } cases[] = {
        {u"/w/sln/P/src/a.q", u"/w/sln/P/", u"src\\a.q"},
        {u"/w/sln/lib/a.q", u"/w/sln/P/", u"..\\lib\\a.q"},
        {u"/w/prog/lib/a.q", u"/w/sln/P/", u"*lib\\a.q"},
        {u"/w/prog/lib/a.q", u"/w/prog/P/", u"..\\lib\\a.q"},  // the project lies below the program folder too
        {u"/w/other/a.q", u"", u"\\w\\other\\a.q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQDocFile::MakeStoredPath(c.path, c.project_folder, u"/w/prog/"), c.expected) << N(c.path);
}
