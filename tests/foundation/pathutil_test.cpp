/*
 * Exercises path text helpers, command-line quoting and splitting, wildcard matching, and the
 * file-system helpers that create, list, copy, delete, move aside and write. Text tests are table
 * driven. The DirectoryTest fixture gives each test a fresh folder under /tmp, points HOME inside
 * it, and removes everything in TearDown. MakeTree builds a small tree with a link leading outside
 * it, so tests can check that links are removed or replaced as links while what they lead to
 * stays. Outcomes are checked with lstat, stat and direct reads, not with the helpers under test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "buffertest.h"
#include "tests/common/unremovable.h"
#include "foundation/membuffer.h"
#include "foundation/pathutil.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

using std::u16string;

// The directory part is everything up to and including the last '/' or '\\', and empty when there
// is none. The extension is a pointer into the path at the last dot of the file name, or null when
// the name has no dot, except that ".9.png" in any case is kept whole.
TEST(PathText, DirectoryPartAndExtension) {
    const struct {
        const char16_t *path, *dir, *ext;
    } cases[] = {
        {u"/a/b/c.txt", u"/a/b/", u".txt"},  {u"c.txt", u"", u".txt"},       {u"a\\b\\c", u"a\\b\\", nullptr},
        {u"x/icon.9.png", u"x/", u".9.png"}, {u"ICON.9.PNG", u"", u".9.PNG"}, {u"a.tar.gz", u"", u".gz"},
        {u"dir.d/file", u"dir.d/", nullptr}, {u"/", u"/", nullptr},          {u"", u"", nullptr},
    };
    for (const auto& c : cases) {
        // A fresh buffer per case, so no earlier result can be read back.
        CMemBuffer buf;
        EXPECT_EQ(u16string(gGetDirectoryPart(c.path, buf)), c.dir) << U8(c.path);
        const char16_t* ext = gGetFileExtension(c.path);
        if (c.ext) {
            EXPECT_EQ(u16string(ext ? ext : u"(null)"), c.ext) << U8(c.path);
        } else {
            EXPECT_EQ(ext, nullptr) << U8(c.path);
        }
    }
}

// "." and ".." are folded against the base, and a ".." that would climb above the root or above
// the start of a relative base gives null. So "a/b" + "../../x" is "x", but one more ".." is
// refused. A path starting with '/', '\\' or a drive letter is returned as given. When the two are
// joined, '\\' separators come out as '/'.
TEST(PathText, CombineFoldsDotsAndRefusesToClimbAboveTheRoot) {
    const struct {
        const char16_t *base, *rel, *expected;  // null: refused
    } cases[] = {
        {u"/a/b", u"../c", u"/a/c"},
        {u"/a/b/", u"./c/./d", u"/a/b/c/d"},
        {u"/a/b", u"../x/", u"/a/x/"},
        {u"/a", u"..", u"/"},
        {u"/a", u"../../c", nullptr},
        {u"/", u"..", nullptr},
        {u"a/b", u"../../x", u"x"},
        {u"a/b", u"../../../x", nullptr},
        {u"a/b", u"../x", u"a/x"},
        {u"", u"x/../y", u"y"},
        {u"", u"../y", nullptr},
        {u"/a/b", u"/abs/x", u"/abs/x"},
        {u"/a/b", u"\\abs\\x", u"\\abs\\x"},
        {u"/a/b", u"C:\\x", u"C:\\x"},
        {u"C:\\a\\b", u"..\\c", u"C:/a/c"},
        {u"C:\\a", u"..\\..\\c", nullptr},
        {u"/a/b", u"", u"/a/b"},
        {u"/work\\proj", u"src\\main.qprg", u"/work/proj/src/main.qprg"},
    };
    for (const auto& c : cases) {
        CMemBuffer buf;
        // Stale text is put in first so the check can see that a refused combine empties the
        // buffer.
        buf.SetText(u"stale");
        const char16_t* r = gCombinePath(c.base, c.rel, buf);
        if (c.expected) {
            EXPECT_EQ(u16string(r ? r : u"(null)"), c.expected) << U8(c.base) << " + " << U8(c.rel);
        } else {
            EXPECT_EQ(r, nullptr) << U8(c.base) << " + " << U8(c.rel);
            EXPECT_TRUE(buf.IsTextEmpty());
        }
    }
}

// A native base keeps its '\\' as a character of a name; a stored relative
// path has '\\' for a separator, a native one does not.
TEST(PathText, CombineNativeKeepsABackslashOfAName) {
    // With stored true the relative part's '\\' are separators and become '/'; with false they
    // stay in the name. The base's "X\\Y" is kept either way. A stored "\\abs\\x" becomes
    // "/abs/x", but a native "\\abs" is appended as a name. A native "/abs/./x" still has its "."
    // folded.
    const struct {
        const char16_t *base, *rel;
        bool stored;
        const char16_t* expected;  // null: refused
    } cases[] = {
        {u"/w/X\\Y/sln", u"App\\App.qprj", true, u"/w/X\\Y/sln/App/App.qprj"},
        {u"/w/X\\Y/sln/", u"..\\Lib\\", true, u"/w/X\\Y/Lib/"},
        {u"/w/X\\Y/sln", u"a\\b.q", false, u"/w/X\\Y/sln/a\\b.q"},
        {u"/w/X\\Y", u"../../../x", false, nullptr},
        {u"/w/X\\Y", u"\\abs\\x", true, u"/abs/x"},
        {u"/w/X\\Y", u"/abs/./x", false, u"/abs/x"},
        {u"/w/X\\Y", u"\\abs", false, u"/w/X\\Y/\\abs"},
        {u"/w", u"C:\\x", true, u"C:\\x"},
        {u"/w", u"", true, u"/w"},
    };
    for (const auto& c : cases) {
        CMemBuffer buf;
        const char16_t* r = gCombineNativePath(c.base, c.rel, c.stored, buf);
        if (c.expected) {
            EXPECT_EQ(u16string(r ? r : u"(null)"), c.expected) << U8(c.base) << " + " << U8(c.rel);
        } else {
            EXPECT_EQ(r, nullptr) << U8(c.base) << " + " << U8(c.rel);
        }
    }
}

// A shared leading folder is dropped and one "../" is added per base folder left over, so
// "/p/x/r.txt" from "/p/q" is "../x/r.txt". A relative path against an absolute base, or any path
// against an empty base, comes back unchanged. '\\' in the path counts as a separator and is
// written as '/'.
TEST(PathText, RelativePaths) {
    const struct {
        const char16_t *path, *base, *expected;
    } cases[] = {
        {u"/p/q/r.txt", u"/p/", u"q/r.txt"},   {u"/p/x/r.txt", u"/p/q", u"../x/r.txt"},
        {u"/p/q/", u"/p", u"q/"},              {u"r.txt", u"/p", u"r.txt"},
        {u"/p/r", u"", u"/p/r"},               {u"a/b", u"/p", u"a/b"},
        {u"a/b/c", u"a", u"b/c"},              {u"\\p\\q\\r", u"/p", u"q/r"},
        {u"/x/y", u"/a/b", u"../../x/y"},
    };
    for (const auto& c : cases) {
        CMemBuffer buf;
        EXPECT_EQ(u16string(gMakeRelativeFilePath(c.path, c.base, buf)), c.expected) << U8(c.path);
    }
}

// Each vector covers a hard case: empty arguments, quotes, trailing backslashes, tabs, newlines or
// shell characters. It is quoted one argument at a time and must split back exactly, both directly
// and through the program-plus-argument-text form.
TEST(CommandLine, QuotingIsExactlyInvertedBySplitting) {
    const std::vector<std::vector<u16string>> vectors = {
        {u"/bin/tool", u"plain", u"-x"},
        {u"/tmp/a b/it's \"q\"/tool", u"x y"},
        {u"tool", u"", u"after empty"},
        {u"back\\slash\\", u"tail\\\\", u"\\\"", u"a b\\"},
        {u"quote\"in", u"\"", u"\"\""},
        {u"中文 路径/程序", u"参数;|$(rm -rf x)`y`&"},
        {u"tab\there", u"new\nline"},
    };
    for (const auto& argv : vectors) {
        CMemBuffer line;
        for (const u16string& a : argv) gAppendQuotedArgument(line, a.c_str());
        std::vector<u16string> back;
        EXPECT_EQ(gSplitCommandLine(line.GetText(), back), argv.size()) << U8(line.GetText());
        EXPECT_EQ(back, argv) << U8(line.GetText());
        // the same through the program + argument-text form
        CMemBuffer args, cmd;
        for (size_t i = 1; i < argv.size(); ++i) gAppendQuotedArgument(args, argv[i].c_str());
        gBuildCommandLine(argv[0].c_str(), args.GetText(), cmd);
        EXPECT_EQ(gSplitCommandLine(cmd.GetText(), back), argv.size());
        EXPECT_EQ(back, argv) << U8(cmd.GetText());
    }
    CMemBuffer cmd;
    // The program is quoted only when it needs it, the argument text follows unchanged, and there
    // is no trailing space when that text is empty.
    EXPECT_EQ(u16string(gBuildCommandLine(u"/a b/p", u"-x y", cmd)), u"\"/a b/p\" -x y");
    EXPECT_EQ(u16string(gBuildCommandLine(u"/ab/p", u"", cmd)), u"/ab/p");
    // Inside quotes a doubled quote gives one quote, and "" between unquoted text joins it. A
    // backslash not before a quote stays, and "\\\\\"" gives one backslash and opens quoting.
    // Whitespace alone gives no argument, and an unclosed quote runs to the end.
    const struct {
        const char16_t* line;
        std::vector<u16string> argv;
    } hand[] = {
        {u"a \"b c\" d\"\"e", {u"a", u"b c", u"de"}},
        {u"\"a\"\"b\"", {u"a\"b"}},
        {u"  \t", {}},
        {u"x\\y \\\\\"z\"", {u"x\\y", u"\\z"}},
        {u"\"open end", {u"open end"}},
    };
    for (const auto& c : hand) {
        std::vector<u16string> back;
        gSplitCommandLine(c.line, back);
        EXPECT_EQ(back, c.argv) << U8(c.line);
    }
    // The result is the first argument's folder with its trailing '/', or empty when there is no
    // folder or no text.
    EXPECT_EQ(u16string(gGetCommandLineProgramDir(u"\"/opt/my tools/bin/aapt\" package", cmd)), u"/opt/my tools/bin/");
    EXPECT_EQ(u16string(gGetCommandLineProgramDir(u"aapt x", cmd)), u"");
    EXPECT_EQ(u16string(gGetCommandLineProgramDir(u"", cmd)), u"");
}

// Case is ignored. '*' matches any run, even an empty one, and '?' matches exactly one unit; "*.*"
// and "x.*" also match names with no dot.
TEST(Wildcards, MatchLikeTheFileListing) {
    const struct {
        const char16_t *pattern, *name;
        bool ok;
    } cases[] = {
        {u"*.java", u"A.JAVA", true}, {u"*.java", u"a.javax", false}, {u"*.*", u"noext", true},
        {u"*.*", u"a.b", true},       {u"?.txt", u"c.txt", true},     {u"?.txt", u"cc.txt", false},
        {u"*", u"", true},            {u"a*b*c", u"aXbYc", true},     {u"a*b*c", u"aXbY", false},
        {u"x.*", u"x", true},         {u"R.java", u"r.java", true},
    };
    for (const auto& c : cases) EXPECT_EQ(gMatchWildcard(c.pattern, c.name), c.ok) << U8(c.pattern) << " " << U8(c.name);
}

// A scratch folder with a home folder of its own, so that nothing outside it
// can be touched.
std::string ReadText(const std::string& path) {
    // Binary mode returns the file's bytes without newline translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test owns a mkdtemp folder and a HOME inside it. TearDown restores or unsets the old HOME
// and removes the folder with rm -rf.
class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tessor-pathutil-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        const char* home = getenv("HOME");
        if (home) old_home_ = home;
        had_home_ = home != nullptr;
        // This must follow setting root_, since P builds every path from it.
        Mkdir("home");
        // The helpers' refusal to touch the home folder is tested against this owned folder, never
        // the real one.
        setenv("HOME", (root_ + "/home").c_str(), 1);
    }
    void TearDown() override {
        if (had_home_) setenv("HOME", old_home_.c_str(), 1);
        else unsetenv("HOME");
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // P gives a path under the scratch folder and W the same path in UTF-16 for the helpers.
    std::string P(const std::string& rel) const { return root_ + "/" + rel; }
    u16string W(const std::string& rel) const { return U16(P(rel)); }
    void Mkdir(const std::string& rel) { ASSERT_EQ(mkdir(P(rel).c_str(), 0755), 0) << rel; }
    // Touch replaces any content; Exists uses lstat, so a dangling link still counts.
    void Touch(const std::string& rel, const std::string& text = "x") { std::ofstream(P(rel)) << text; }
    bool Exists(const std::string& rel) const {
        struct stat st;
        return lstat(P(rel).c_str(), &st) == 0;
    }
    // top/f1, top/sub/f2, top/sub/deeper/f3, top/link -> outside (holding keep)
    void MakeTree() {
        Mkdir("top");
        Mkdir("top/sub");
        Mkdir("top/sub/deeper");
        Mkdir("outside");
        Touch("top/f1");
        Touch("top/sub/f2");
        Touch("top/sub/deeper/f3");
        Touch("outside/keep");
        // The link is absolute and leads to outside/, so following it would reach outside/keep,
        // which tests check is still there.
        ASSERT_EQ(symlink(P("outside").c_str(), P("top/link").c_str()), 0);
    }
    std::string root_, old_home_;
    bool had_home_ = false;
};

// The cache of real paths answers what gRealPath answers, through a linked
// folder, a link to a file, "." and ".." and for what does not resolve,
// asked twice (the second time from the folder it resolved).
TEST_F(DirectoryTest, RealPathCacheAnswersAsRealPath) {
    MakeTree();
    ASSERT_EQ(symlink(P("top/f1").c_str(), P("top/sub/to-f1").c_str()), 0);
    ASSERT_EQ(symlink(P("missing").c_str(), P("top/dangling").c_str()), 0);
    // For every path, the cache must answer as gRealPath does: dangling links, trailing slashes,
    // '\\' separators, "/", relative and empty text. The second round is served from what the
    // first stored.
    CRealPathCache cache;
    const std::vector<u16string> paths = {
        W("top/f1"), W("top/sub/f2"), W("top/link/keep"), W("top/sub/to-f1"), W("top/sub/../f1"), W("top/./f1"),
        W("top/sub/."), W("top/sub/.."), W("top/sub/"), W("top/f1/"), W("top/missing"), W("top/dangling"),
        W("top/link"), W("top\\sub\\f2"), u"/", u"/tmp", u"relative-file", u""};
    for (int round = 0; round < 2; ++round)
        for (const u16string& path : paths) EXPECT_EQ(cache.Get(path), gRealPath(path.c_str())) << U8(path);
    // A path through the link resolves to the file under outside/.
    EXPECT_EQ(cache.Get(W("top/link/keep")), gRealPath(W("outside/keep").c_str()));
}

TEST_F(DirectoryTest, CreateDirectoryPathMakesParentsButNotOverAFile) {
    // Missing parents are made, an existing folder succeeds, and a file at the path or on the way
    // fails.
    EXPECT_TRUE(gCreateDirectoryPath(W("a/b/c/").c_str()));
    EXPECT_TRUE(Exists("a/b/c"));
    EXPECT_TRUE(gCreateDirectoryPath(W("a/b").c_str()));  // already there
    Touch("file");
    EXPECT_FALSE(gCreateDirectoryPath(W("file").c_str()));
    EXPECT_FALSE(gCreateDirectoryPath(W("file/sub").c_str()));
    EXPECT_FALSE(gCreateDirectoryPath(u""));
    // gPathExists counts files and folders alike; empty text does not exist.
    EXPECT_TRUE(gPathExists(W("a/b/").c_str()));
    EXPECT_TRUE(gPathExists(W("file").c_str()));
    EXPECT_FALSE(gPathExists(W("nothing").c_str()));
    EXPECT_FALSE(gPathExists(u""));
}

TEST_F(DirectoryTest, DeleteModesNeverFollowLinks) {
    // The modes as this table fixes them: 0 removes the whole tree, 1 keeps every folder and
    // removes the rest, and 2 keeps only the top folder. In every mode a link goes as a link.
    const struct {
        int mode;
        bool top, sub, deeper, files;
    } cases[] = {
        {1, true, true, true, false},
        {2, true, false, false, false},
        {0, false, false, false, false},
    };
    for (const auto& c : cases) {
        MakeTree();
        EXPECT_EQ(gDeleteDirectoryTree(W("top").c_str(), c.mode), 1) << c.mode;
        EXPECT_EQ(Exists("top"), c.top) << c.mode;
        EXPECT_EQ(Exists("top/sub"), c.sub) << c.mode;
        EXPECT_EQ(Exists("top/sub/deeper"), c.deeper) << c.mode;
        EXPECT_FALSE(Exists("top/f1"));
        EXPECT_FALSE(Exists("top/sub/deeper/f3"));
        EXPECT_FALSE(Exists("top/link"));   // the link itself goes ...
        EXPECT_TRUE(Exists("outside/keep"));  // ... but not what it points at
        // The tree is removed by hand so MakeTree can build it again for the next mode.
        std::string cmd = "rm -rf '" + P("top") + "' '" + P("outside") + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // a top path that is itself a link is refused
    MakeTree();
    ASSERT_EQ(symlink(P("outside").c_str(), P("alias").c_str()), 0);
    // A top path that is a link is refused by both delete and empty with 0, as are a missing path
    // and mode 3.
    EXPECT_EQ(gDeleteDirectoryTree(W("alias").c_str(), 2), 0);
    EXPECT_EQ(gEmptyDirectory(W("alias").c_str()), 0);
    EXPECT_TRUE(Exists("outside/keep"));
    EXPECT_EQ(gDeleteDirectoryTree(W("missing").c_str(), 0), 0);
    EXPECT_EQ(gDeleteDirectoryTree(W("top").c_str(), 3), 0);
}

// An entry that cannot be removed (its folder made read-only) does not stop
// the removal: every other entry goes, before it and after it in the
// listing, and the answer names the folder where the first one stayed,
// with the system's reason.
TEST_F(DirectoryTest, DeleteRemovesWhatItCanAndTellsWhereAnEntryStayed) {
    MakeTree();
    Mkdir("top/a");
    Mkdir("top/m");
    Mkdir("top/z");
    Touch("top/a/f");
    Touch("top/m/held");
    Touch("top/z/f");
    // If no folder can be made unremovable here, the test is skipped; Release later makes top/m
    // removable again.
    CUnremovableFolder held(P("top/m"));
    if (!held.Held()) GTEST_SKIP() << "no folder can be made read-only here";
    DELETE_FAILURE failure;
    // errno is cleared so a stale value cannot satisfy the check.
    errno = 0;
    // The call returns 0, leaves the system's reason in errno, and records that reason and the
    // folder in failure.
    EXPECT_EQ(gDeleteDirectoryTree(W("top").c_str(), 0, &failure), 0);
    EXPECT_EQ(errno, CUnremovableFolder::Reason());
    EXPECT_EQ(failure.error, CUnremovableFolder::Reason());
    EXPECT_EQ(failure.folder, W("top/m"));
    EXPECT_TRUE(Exists("top/m/held"));
    for (const char* gone : {"top/a", "top/z", "top/f1", "top/sub", "top/link"}) EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_TRUE(Exists("outside/keep"));
    held.Release();
    // Once top/m can go, a second call finishes and resets failure.error to 0.
    EXPECT_EQ(gDeleteDirectoryTree(W("top").c_str(), 0, &failure), 1);
    EXPECT_EQ(failure.error, 0);
    EXPECT_FALSE(Exists("top"));
}

TEST_F(DirectoryTest, MoveFolderAsideTakesTheWholeFolderAndNoLink) {
    MakeTree();
    std::u16string moved_to = u"stale";
    // The folder, trailing '/' or not, moves into a new folder under aside, and moved_to gets the
    // moved folder's new path.
    EXPECT_TRUE(gMoveFolderAside(W("top/").c_str(), W("aside").c_str(), &moved_to));
    EXPECT_FALSE(Exists("top"));
    EXPECT_TRUE(Exists("outside/keep"));
    // the caller learns where it went
    EXPECT_EQ(moved_to.compare(0, W("aside/").size(), W("aside/")), 0);
    EXPECT_TRUE(std::filesystem::exists(gUtf16ToUtf8(moved_to) + "/sub/deeper/f3"));
    // moved twice into one place: each in a folder of its own
    ASSERT_EQ(system(("rm -rf '" + P("outside") + "'").c_str()), 0);
    MakeTree();
    EXPECT_TRUE(gMoveFolderAside(W("top").c_str(), W("aside/").c_str()));
    int moved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(P("aside"))) {
        EXPECT_TRUE(std::filesystem::exists(entry.path() / "folder" / "sub" / "deeper" / "f3"));
        ++moved;
    }
    // Two moves into one aside folder give two separate entries, each holding the tree under
    // "folder".
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(gDeleteDirectoryTree(W("aside").c_str(), 0), 1);
    EXPECT_TRUE(Exists("outside/keep"));  // the links went, not what they point at
    // nothing there: nothing to do; a link or a file is not moved
    EXPECT_TRUE(gMoveFolderAside(W("missing").c_str(), W("aside").c_str(), &moved_to));
    EXPECT_TRUE(moved_to.empty());
    ASSERT_EQ(symlink(P("outside").c_str(), P("alias").c_str()), 0);
    EXPECT_FALSE(gMoveFolderAside(W("alias").c_str(), W("aside").c_str()));
    Touch("plain");
    EXPECT_FALSE(gMoveFolderAside(W("plain").c_str(), W("aside").c_str()));
    EXPECT_TRUE(Exists("alias") && Exists("plain") && Exists("outside/keep"));
    EXPECT_FALSE(gMoveFolderAside(u"", W("aside").c_str()));
}

// A file set aside is written over at its new place when it is a plain
// file of its own with a new file's mode. Any other file is gone from both
// places, what is no file stays where it was, the answer is false, and
// nothing the set-aside entry was linked to changes.
TEST_F(DirectoryTest, OutputOverASetAsideFileTakesOnlyAPlainFileOfItsOwn) {
    // umask can only be read by setting it, so it is set and restored; new_mode is a new file's
    // mode, e.g. 0644 under umask 022.
    const mode_t mask = umask(022);
    umask(mask);
    const mode_t new_mode = 0666 & ~mask;
    Mkdir("aside");
    Mkdir("out");
    Mkdir("outside");
    // Each case plants one kind of entry at the set-aside path; taken says whether the helper may
    // reuse it as the output.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;  // the set-aside file at this path
        bool taken;
    } cases[] = {
        {"a plain file, longer than the new text", [&](const std::string& p) { std::ofstream(p) << "old old old text"; },
         true},
        {"an empty file", [&](const std::string& p) { std::ofstream{p}; }, true},
        {"nothing", [](const std::string&) {}, false},
        {"a link to a file",
         [&](const std::string& p) { ASSERT_EQ(symlink(P("outside/keep").c_str(), p.c_str()), 0); }, false},
        {"a second name of a file",
         [&](const std::string& p) { ASSERT_EQ(link(P("outside/keep").c_str(), p.c_str()), 0); }, false},
        {"a file of another mode",
         [&](const std::string& p) {
             std::ofstream(p) << "old";
             ASSERT_EQ(chmod(p.c_str(), 0755), 0);
         },
         false},
        {"a pipe", [&](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), new_mode), 0); }, false},
        {"a folder", [&](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        Touch("outside/keep", "kept");
        // Each case has its own name, so entries from earlier cases cannot interfere.
        const std::string name = "f" + std::to_string(i), old = P("aside/" + name), made = P("out/" + name);
        ++i;
        c.make(old);
        struct stat before {};
        const bool had = lstat(old.c_str(), &before) == 0;
        // Only an entry that is not a regular file is left in the aside folder; a regular file is
        // either reused or removed.
        const bool stays = had && !S_ISREG(before.st_mode);
        EXPECT_EQ(gWriteOutputOverSetAside(P("aside"), name, made, "new", 3), c.taken) << c.name;
        struct stat after {};
        const bool there = lstat(made.c_str(), &after) == 0;
        EXPECT_EQ(there, c.taken) << c.name;
        if (c.taken) {
            // The same inode proves the set-aside file was moved and rewritten, with no new file
            // made.
            EXPECT_EQ(after.st_ino, before.st_ino) << c.name;  // no new file was made
            EXPECT_EQ(ReadText(made), "new") << c.name;
            EXPECT_EQ(after.st_mode & 07777, new_mode) << c.name;
        }
        EXPECT_EQ(lstat(old.c_str(), &after) == 0, stays) << c.name;
        // outside/keep is rewritten each pass and must still read "kept", so neither a symlink nor
        // a hard link carried the write into it.
        EXPECT_EQ(ReadText(P("outside/keep")), "kept") << c.name;
    }
    // a file at the new place already stays as it was, and so does the
    // set-aside one
    Touch("aside/old", "old");
    Touch("out/there", "there");
    errno = 0;
    // An existing destination fails the call with EEXIST and both files are unchanged; a trailing
    // '/' on the aside folder is accepted.
    EXPECT_FALSE(gWriteOutputOverSetAside(P("aside/"), "old", P("out/there"), "new", 3));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadText(P("out/there")), "there");
    EXPECT_EQ(ReadText(P("aside/old")), "old");
}

// A file of the set-aside tree reached through a folder link, at any depth
// and the set-aside folder itself a link, is never taken: the file the
// link leads to keeps its name, its inode and its bytes, and the new place
// stays free for a new file. A path that climbs out is refused too.
TEST_F(DirectoryTest, OutputOverASetAsideFileNeverFollowsAFolderLink) {
    const std::string file = "src/com/example/hello/Main.java";
    // Each depth puts a folder link at a different point, from the aside folder itself down to the
    // file's own folder. The user's file sits at the matching spot under its own outside folder.
    const char* const depths[] = {"", "src", "src/com", "src/com/example", "src/com/example/hello"};
    int i = 0;
    for (const char* linked : depths) {
        const std::string n = std::to_string(i++), aside = "aside" + n, outside = "outside" + n;
        // the user's own file, outside the set-aside tree
        const std::string below = file.substr(std::string(linked).empty() ? 0 : std::string(linked).size() + 1);
        std::filesystem::create_directories(P(outside + "/" + below).substr(0, P(outside + "/" + below).rfind('/')));
        Touch(outside + "/" + below, "the user's own");
        struct stat before {};
        ASSERT_EQ(stat(P(outside + "/" + below).c_str(), &before), 0);
        // the set-aside tree with a link at that depth
        const std::string at = std::string(linked).empty() ? aside : aside + "/" + linked;
        std::filesystem::create_directories(P(at).substr(0, P(at).rfind('/')));
        ASSERT_EQ(symlink(P(outside).c_str(), P(at).c_str()), 0) << at;
        std::filesystem::create_directories(P("out" + n + "/src/com/example/hello"));
        const std::string made = P("out" + n + "/" + file);
        errno = 0;
        // Through a link at any depth the call fails, nothing is made at the destination, and the
        // user's file keeps its inode and bytes.
        EXPECT_FALSE(gWriteOutputOverSetAside(P(aside), file, made, "new", 3)) << linked;
        EXPECT_FALSE(std::filesystem::exists(made)) << linked;
        struct stat after {};
        ASSERT_EQ(stat(P(outside + "/" + below).c_str(), &after), 0) << linked;
        EXPECT_EQ(after.st_ino, before.st_ino) << linked;
        EXPECT_EQ(ReadText(P(outside + "/" + below)), "the user's own") << linked;
    }
    Mkdir("plain");
    Mkdir("plain/sub");
    Touch("plain/sub/f", "set aside");
    Touch("escaped", "not ours");
    Mkdir("made");
    // Names that climb out, start with "./", contain an empty part or are empty are refused.
    for (const char* relative : {"sub/../../escaped", "./sub/f", "sub//f", ""})
        EXPECT_FALSE(gWriteOutputOverSetAside(P("plain"), relative, P("made/f"), "new", 3)) << relative;
    EXPECT_EQ(ReadText(P("escaped")), "not ours");
    EXPECT_EQ(ReadText(P("plain/sub/f")), "set aside");
    // the same tree without a link: taken
    EXPECT_TRUE(gWriteOutputOverSetAside(P("plain/"), "sub/f", P("made/f"), "new", 3));
    EXPECT_EQ(ReadText(P("made/f")), "new");
}

// Emptying keeps the folder, counts a missing folder as done and refuses a file. Protection covers
// the root in any spelling, empty text and HOME however it is written. Deletes also refuse a
// folder that holds HOME, while a folder below HOME is not protected.
TEST_F(DirectoryTest, EmptyDirectoryRefusesRootHomeAndEmptyPaths) {
    MakeTree();
    Touch("home/precious");
    EXPECT_EQ(gEmptyDirectory(W("top/").c_str()), 1);
    EXPECT_TRUE(Exists("top"));
    EXPECT_TRUE(gIsDirectoryEmpty(W("top").c_str()));
    EXPECT_TRUE(Exists("outside/keep"));
    EXPECT_EQ(gEmptyDirectory(W("missing").c_str()), 1);
    Touch("plain");
    EXPECT_EQ(gEmptyDirectory(W("plain").c_str()), 0);
    // the home folder, a folder that holds it, and the texts of "/" and ""
    EXPECT_EQ(gEmptyDirectory(W("home").c_str()), 0);
    EXPECT_EQ(gEmptyDirectory(W("home/").c_str()), 0);
    EXPECT_EQ(gDeleteDirectoryTree(W("home/../home").c_str(), 2), 0);
    EXPECT_EQ(gDeleteDirectoryTree(U16(root_).c_str(), 2), 0);
    EXPECT_TRUE(Exists("home/precious"));
    EXPECT_EQ(gEmptyDirectory(u""), 0);
    EXPECT_TRUE(gIsProtectedDirectory(u"/"));
    EXPECT_TRUE(gIsProtectedDirectory(u"//"));
    EXPECT_TRUE(gIsProtectedDirectory(u"\\"));
    EXPECT_TRUE(gIsProtectedDirectory(u""));
    EXPECT_TRUE(gIsProtectedDirectory(W("home").c_str()));
    EXPECT_FALSE(gIsProtectedDirectory(W("top").c_str()));
    EXPECT_FALSE(gIsProtectedDirectory(W("home/sub").c_str()));
}

// A missing folder counts as empty; empty text and a file, which cannot be listed, do not.
TEST_F(DirectoryTest, DirectoryEmptiness) {
    Mkdir("empty");
    Touch("file");
    EXPECT_TRUE(gIsDirectoryEmpty(W("empty").c_str()));
    EXPECT_TRUE(gIsDirectoryEmpty(W("missing").c_str()));
    EXPECT_FALSE(gIsDirectoryEmpty(U16(root_).c_str()));
    EXPECT_FALSE(gIsDirectoryEmpty(u""));
    EXPECT_FALSE(gIsDirectoryEmpty(W("file").c_str()));  // cannot be listed
}

// The dirs flag lists either files only or folders only. The link to a folder is listed with the
// files and not with the folders, and a missing folder gives 0.
TEST_F(DirectoryTest, ListingAndCollecting) {
    Mkdir("d");
    Mkdir("d/sub");
    Mkdir("d/sub.java");
    Touch("d/a.java");
    Touch("d/B.JAVA");
    Touch("d/c.txt");
    Touch("d/x");
    Touch("d/sub/d.java");
    Touch("d/sub.java/e.java");
    Mkdir("elsewhere");
    Touch("elsewhere/f.java");
    ASSERT_EQ(symlink(P("elsewhere").c_str(), P("d/linked").c_str()), 0);

    CMemBlockArray arr;
    const struct {
        const char16_t* pattern;
        bool dirs;
        std::vector<u16string> names;
    } lists[] = {
        {u"*.java", false, {u"B.JAVA", u"a.java"}},
        {u"*", true, {u"sub", u"sub.java"}},
        {u"*.*", false, {u"B.JAVA", u"a.java", u"c.txt", u"linked", u"x"}},
        {u"?.txt", false, {u"c.txt"}},
        {u"*.java", true, {u"sub.java"}},
    };
    for (const auto& c : lists) {
        EXPECT_EQ(gListDirectoryEntries(W("d").c_str(), c.pattern, c.dirs, arr), int64_t(c.names.size()));
        EXPECT_EQ(Items(arr), c.names) << U8(c.pattern);
    }
    EXPECT_EQ(gListDirectoryEntries(W("missing").c_str(), u"*", false, arr), 0);

    // cut is the length of the ".../d/" prefix, so collected paths are stored relative to d; with
    // cut 0 the full path is kept.
    const int64_t cut = int64_t(P("d/").size());
    CMemBlockArray files;
    // Extension matching ignores case and takes the extension with or without a dot; recursion
    // enters sub.java but not the link.
    EXPECT_EQ(gCollectFilesByExtension(W("d").c_str(), u"java", true, cut, files), 4);
    EXPECT_EQ(Items(files), (std::vector<u16string>{u"B.JAVA", u"a.java", u"sub/d.java", u"sub.java/e.java"}));
    files.FreeTextArray();
    EXPECT_EQ(gCollectFilesByExtension(W("d/").c_str(), u".java", false, 100000, files), 2);
    EXPECT_EQ(Items(files), (std::vector<u16string>{u"B.JAVA", u"a.java"}));
    files.FreeTextArray();
    // Name matching ignores case.
    EXPECT_EQ(gCollectFilesByName(W("d").c_str(), u"D.JAVA", true, 0, files), 1);
    EXPECT_EQ(Items(files), std::vector<u16string>{W("d/sub/d.java")});
    files.FreeTextArray();
    auto only_x = [](const char16_t*, const char16_t* name, void* user) {
        ++*static_cast<int*>(user);
        return u16string(name) == u"x";
    };
    int seen = 0;
    // The filter sees every file in the tree, including the link as a file whose target is not
    // entered, and keeps only those it returns true for: 7 seen, 1 kept.
    EXPECT_EQ(gCollectFiles(W("d").c_str(), true, only_x, &seen, cut, files), 1);
    EXPECT_EQ(Items(files), std::vector<u16string>{u"x"});
    EXPECT_EQ(seen, 7);  // every file, the link as a file, nothing behind it
}

TEST_F(DirectoryTest, CopyingKeepsLinksAsLinks) {
    MakeTree();
    Touch("top/a.java", "java");
    Mkdir("copy");
    // The contents are copied recursively and the link is recreated as a link, not copied through.
    EXPECT_EQ(gCopyDirectoryContents(W("top").c_str(), W("copy").c_str()), 1);
    for (const char* f : {"copy/f1", "copy/a.java", "copy/sub/f2", "copy/sub/deeper/f3"}) EXPECT_TRUE(Exists(f)) << f;
    struct stat st;
    ASSERT_EQ(lstat(P("copy/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(P("copy/a.java"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "java");

    Mkdir("javas");
    // Non-recursive with a pattern copies only the matching top-level files and makes no folders;
    // a missing target gives 0.
    EXPECT_EQ(gCopyDirectory(W("top").c_str(), W("javas").c_str(), u"*.java", false), 1);
    CMemBlockArray arr;
    EXPECT_EQ(gListDirectoryEntries(W("javas").c_str(), u"*", false, arr), 1);
    EXPECT_EQ(gListDirectoryEntries(W("javas").c_str(), u"*", true, arr), 0);
    EXPECT_EQ(gCopyDirectory(W("top").c_str(), W("no-such-target").c_str(), u"*", true), 0);
}

// A folder copied onto itself would lose its files' content, a tree copied
// into a folder below it would never end: both are refused before anything
// is written, also when a link leads there. Files of a folder may go into a
// folder below it (nothing recurses).
TEST_F(DirectoryTest, CopyingIntoItselfIsRefused) {
    MakeTree();
    Touch("top/a.java", "java");
    ASSERT_EQ(symlink(P("top/sub").c_str(), P("to-sub").c_str()), 0);
    const struct {
        const char* target;
        bool recursive;
    } refused[] = {{"top", true}, {"top", false}, {"top/sub", true}, {"top/sub/deeper", true}, {"to-sub", true}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(gCopyDirectory(W("top").c_str(), W(c.target).c_str(), u"*", c.recursive), 0);
        EXPECT_FALSE(Exists("top/sub/sub"));
        EXPECT_FALSE(Exists("top/sub/deeper/a.java"));
        std::ifstream in(P("top/a.java"));
        std::string text;
        in >> text;
        EXPECT_EQ(text, "java");
    }
    // A non-recursive copy into a folder below the source is allowed, since it cannot reach its
    // own output.
    EXPECT_EQ(gCopyDirectory(W("top").c_str(), W("top/sub").c_str(), u"*.java", false), 1);
    EXPECT_TRUE(Exists("top/sub/a.java"));
}

}  // namespace


// Below a link-free area every writer of files and folders removes a link
// where a folder or the file belongs, and a second name of the file, and
// writes a real file: what the link or name led to keeps its bytes.
// Outside the area a save through a link still replaces the file it names.
TEST_F(DirectoryTest, NoWriterFollowsALinkOrASecondNameBelowALinkFreeArea) {
    // Each writer is run against each planted kind of link at the one path sln/_int/a/b/f, below
    // the area.
    const struct {
        const char* name;
        std::function<bool(const std::string& path)> write;  // writes "new"
    } writers[] = {
        {"atomic save", [](const std::string& p) { return gWriteFileAtomic(p, "new", 3); }},
        {"new-only save",
         [](const std::string& p) { return gWriteFileAtomic(p, "new", 3, AtomicWriteMode::kWriteNewOnly); }},
        {"output", [](const std::string& p) { return gWriteFileAtomic(p, "new", 3, AtomicWriteMode::kOutputNewOnly); }},
        {"prepared save",
         [](const std::string& p) {
             CPreparedSave save;
             return save.Prepare(p, "new", 3) && save.Commit();
         }},
        {"series",
         [](const std::string& p) {
             CAtomicFileSeries series;
             return series.Write(p, "new", 3);
         }},
        {"whole file", [](const std::string& p) { return gWriteWholeFile(U16(p).c_str(), "new", 3); }},
        {"moved into place",
         [this](const std::string& p) {
             std::ofstream(P("made")) << "new";
             return gMoveIntoPlace(P("made"), p, false);
         }},
    };
    const struct {
        const char* name;
        std::function<void(const std::string& outside)> plant;
    } links[] = {
        {"a folder link",
         [&](const std::string& outside) {
             std::filesystem::create_directories(outside + "/b");
             std::ofstream(outside + "/b/f") << "kept";
             ASSERT_EQ(symlink(outside.c_str(), P("sln/_int/a").c_str()), 0);
         }},
        {"a file link",
         [&](const std::string& outside) {
             std::filesystem::create_directories(P("sln/_int/a/b"));
             std::ofstream(outside) << "kept";
             ASSERT_EQ(symlink(outside.c_str(), P("sln/_int/a/b/f").c_str()), 0);
         }},
        {"a second name",
         [&](const std::string& outside) {
             std::filesystem::create_directories(P("sln/_int/a/b"));
             std::ofstream(outside) << "kept";
             ASSERT_EQ(link(outside.c_str(), P("sln/_int/a/b/f").c_str()), 0);
         }},
    };
    // The area object is built once for the whole test, with sln and sln/_int/ as its two paths.
    const CLinkFreeWriteArea area(P("sln"), P("sln/_int/"));
    int n = 0;
    for (const auto& writer : writers) {
        for (const auto& planted : links) {
            const std::string name = std::string(writer.name) + ", " + planted.name;
            // sln is rebuilt for every pair and each pair gets a fresh outside path, so earlier
            // pairs leave nothing behind.
            std::filesystem::remove_all(P("sln"));
            std::filesystem::create_directories(P("sln/_int"));
            const std::string outside = P("user" + std::to_string(n++));
            planted.plant(outside);
            // Behind a folder link the protected file is outside/b/f; for the other kinds it is
            // outside itself.
            const std::string kept = std::filesystem::is_directory(outside) ? outside + "/b/f" : outside;
            EXPECT_TRUE(writer.write(P("sln/_int/a/b/f"))) << name << ": " << strerror(errno);
            EXPECT_EQ(ReadText(kept), "kept") << name;
            EXPECT_EQ(ReadText(P("sln/_int/a/b/f")), "new") << name;
            struct stat st;
            // No part of the written path may be a link afterwards, and the file must have one
            // name, so a hard link was broken instead of written through.
            for (const char* part : {"sln/_int/a", "sln/_int/a/b", "sln/_int/a/b/f"})
                EXPECT_TRUE(lstat(P(part).c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) << name << ": " << part;
            EXPECT_EQ(st.st_nlink, 1u) << name;
        }
    }
    // folders made and emptied below the area
    std::filesystem::remove_all(P("sln"));
    std::filesystem::create_directories(P("sln/_int"));
    std::filesystem::create_directories(P("folders/b/c"));
    std::ofstream(P("folders/b/c/keep")) << "kept";
    ASSERT_EQ(symlink(P("folders").c_str(), P("sln/_int/a").c_str()), 0);
    // Making folders through a link below the area replaces the link with real folders, so
    // folders/b/c gains no d.
    EXPECT_TRUE(gCreateDirectoryPath(W("sln/_int/a/b/c/d").c_str()));
    ASSERT_EQ(symlink(P("folders/b").c_str(), P("sln/_int/a/b2").c_str()), 0);
    // Emptying through a link removes the link, not the files it leads to.
    EXPECT_EQ(gEmptyDirectory(W("sln/_int/a/b2").c_str()), 1);
    EXPECT_EQ(ReadText(P("folders/b/c/keep")), "kept");
    EXPECT_FALSE(std::filesystem::exists(P("folders/b/c/d")));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(P("sln/_int/a/b/c/d"))));
    // a folder moved into place where a link stands
    std::filesystem::create_directories(P("made-folder/x"));
    std::ofstream(P("made-folder/x/y")) << "new";
    ASSERT_EQ(symlink(P("folders").c_str(), P("sln/_int/moved").c_str()), 0);
    // A folder moved onto a link takes the link's place, and nothing lands in what the link led
    // to.
    EXPECT_TRUE(gMoveIntoPlace(P("made-folder"), P("sln/_int/moved"), true)) << strerror(errno);
    EXPECT_EQ(ReadText(P("sln/_int/moved/x/y")), "new");
    EXPECT_FALSE(std::filesystem::exists(P("folders/x")));
    // outside the area a save through a link still writes the file it names
    std::ofstream(P("elsewhere")) << "old";
    ASSERT_EQ(symlink(P("elsewhere").c_str(), P("sln/doc").c_str()), 0);
    // sln/doc lies outside the area, so the save writes through the link into elsewhere.
    EXPECT_TRUE(gWriteFileAtomic(P("sln/doc"), "new", 3));
    EXPECT_EQ(ReadText(P("elsewhere")), "new");
}
