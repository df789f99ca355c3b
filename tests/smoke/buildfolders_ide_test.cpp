// The build's working folders as someone else may leave them, through the
// real IDE with its real plug-ins on a copy of the bundled sample, built with
// F7 on the recording stand-in tools: a folder link anywhere in the generated
// project never lets F7 take or write a file behind it, and a link standing
// for the generated project, the linker output or the folder of what builds
// set aside is removed as a link, not followed, and the build goes on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fakeuiservices.h"
#include "statementlineide.h"

namespace {

using BuildFoldersIdeTest = StatementLineIdeTest;

// No part of a path below `from` is a symbolic link.
bool ReachedWithoutALink(const std::filesystem::path& from, const std::filesystem::path& relative) {
    std::filesystem::path at = from;
    for (const auto& part : relative) {
        at /= part;
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    }
    return true;
}

// The user's own folder "U/example/hello" holds a file of the name the
// build generates; the generated project's "src/com" (and each other depth
// in turn) is replaced by a link to U, or the project, the linker output or
// the folder of what builds set aside is itself a link to it or holds one.
// After an edit, F7 succeeds without a message, the user's file keeps its
// name, inode and bytes, and the new project holds a generated file of its
// own reached without any link.
TEST_F(BuildFoldersIdeTest, F7NeverTakesOrWritesAFileBehindAFolderLink) {
    CFakeUiServices ui;
    CToolFarm tools;
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));
    const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
    ASSERT_FALSE(apk.empty());
    const std::filesystem::path release = std::filesystem::path(U8(apk)).parent_path().parent_path();
    const std::filesystem::path java = "src/com/example/hello/rg_QiDongLei.java";
    ASSERT_TRUE(std::filesystem::is_regular_file(release / "project" / java));

    const struct {
        const char* link;        // below the configuration's folder
        const char* user_below;  // where the user's file stands below U
        bool in_solution;        // U beside the project file, else outside the solution
    } cases[] = {
        {"project/src/com", "example/hello/rg_QiDongLei.java", false},
        {"project/src/com", "example/hello/rg_QiDongLei.java", true},
        {"project/src", "com/example/hello/rg_QiDongLei.java", false},
        {"project/src/com/example", "hello/rg_QiDongLei.java", false},
        {"project/src/com/example/hello", "rg_QiDongLei.java", false},
        {"project", "src/com/example/hello/rg_QiDongLei.java", false},
        {"linker", "src/com/example/hello/rg_QiDongLei.java", false},
        {"removed", "src/com/example/hello/rg_QiDongLei.java", false},
        {"removed/old", "src/com/example/hello/rg_QiDongLei.java", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = std::string(c.link) + (c.in_solution ? " (U in the solution)" : "");
        const std::filesystem::path user =
            (c.in_solution ? std::filesystem::path(root_) / "示例" : std::filesystem::path(root_)) /
            ("U" + std::to_string(n++));
        const std::filesystem::path own = user / c.user_below;
        std::filesystem::create_directories(own.parent_path());
        CToolFarm::Write(own.string(), "the user's own file");
        struct stat before;
        ASSERT_EQ(stat(own.c_str(), &before), 0);
        // what the last build set aside is gone before anything stands there
        for (int wait = 0; wait < 500 && std::filesystem::exists(release / "removed"); ++wait) usleep(10000);
        ASSERT_FALSE(std::filesystem::exists(release / "removed")) << name;
        const std::filesystem::path at = release / c.link;
        std::filesystem::remove_all(at);
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_directory_symlink(user, at);

        ASSERT_NO_FATAL_FAILURE(EditTheStartWindowText()) << name;
        EXPECT_EQ(gBuildWithF7(*frame_, *keyboard_), apk) << name;
        struct stat after;
        ASSERT_EQ(stat(own.c_str(), &after), 0) << name << ": the user's file is gone";
        EXPECT_EQ(after.st_ino, before.st_ino) << name;
        EXPECT_EQ(CToolFarm::Read(own.string()), "the user's own file") << name;
        EXPECT_TRUE(ReachedWithoutALink(release, "project" / java)) << name;
        EXPECT_NE(gStartWindowJava(apk).find("class rg_QiDongLei"), std::string::npos) << name;
        EXPECT_FALSE(std::filesystem::is_symlink(at)) << name;
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

}  // namespace
