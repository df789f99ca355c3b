// What F7 writes below the solution's "_int/", with links of someone else's
// standing where its files and folders were, through the real IDE with its
// real plug-ins on a copy of the bundled sample, built on the recording
// stand-in tools: every regular file and every folder that a finished build
// left there is replaced by a symbolic link to a file or folder of the
// user's outside the solution (or, for files, by a second name of the
// user's file), and F7 again must leave every byte of the user's files as it
// was and still build.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fakeuiservices.h"
#include "statementlineide.h"

namespace {

namespace fs = std::filesystem;

using BuildLinksIdeTest = StatementLineIdeTest;

// What a build left below `top`: its regular files and folders with their
// depth below `top` (1 for its own entries), deepest last.
struct WrittenEntry {
    fs::path path;
    bool folder = false;
    int depth = 0;
};
void AddWrittenBelow(const fs::path& folder, int depth, std::vector<WrittenEntry>& entries) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;  // what the last build set aside goes meanwhile
        if (fs::is_regular_file(status)) entries.push_back({it->path(), false, depth});
        if (!fs::is_directory(status)) continue;
        entries.push_back({it->path(), true, depth});
        AddWrittenBelow(it->path(), depth + 1, entries);
    }
}
std::vector<WrittenEntry> WrittenBelow(const fs::path& top) {
    std::vector<WrittenEntry> entries;
    AddWrittenBelow(top, 1, entries);
    std::sort(entries.begin(), entries.end(),
              [](const WrittenEntry& a, const WrittenEntry& b) { return a.path < b.path; });
    return entries;
}

// Every entry below the user's folder with its bytes (links as their
// target, folders as such), by its path (below the folder, when asked).
std::map<std::string, std::string> UsersFiles(const fs::path& user, bool relative = false) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(user); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        const std::string name = relative ? fs::relative(it->path(), user).string() : it->path().string();
        if (fs::is_symlink(status)) files[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(status)) files[name] = CToolFarm::Read(it->path().string());
        else files[name] = "<folder>";
    }
    return files;
}

// The names of the entries that differ, each with what the build had
// there (`from`).
std::string Changed(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after,
                    const std::map<std::string, std::string>& from) {
    std::string text;
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != bytes)
            text += name + (from.count(name) ? " (for " + from.at(name) + ")" : "") +
                    (it == after.end() ? " is gone\n" : " changed\n");
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) text += name + " is new\n";
    return text;
}

TEST_F(BuildLinksIdeTest, F7NeverWritesThroughALinkOrASecondNameBelowInt) {
    CFakeUiServices ui;
    CToolFarm tools;
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));
    const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
    ASSERT_FALSE(apk.empty());
    const fs::path solution = fs::path(root_) / "示例";
    const fs::path top = solution / "_int";
    const fs::path user = fs::path(root_) / "user";  // outside the solution
    fs::create_directories(user);
    const fs::path release = fs::path(U8(apk)).parent_path().parent_path();
    int made = 0;
    const auto user_path = [&](const char* kind) { return user / (kind + std::to_string(made++)); };

    // One round: the entries chosen from what the last build wrote are
    // replaced, the program document dated anew, F7 pressed; the user's
    // files keep their bytes and the build succeeds.
    std::map<std::string, std::string> users;
    std::map<std::string, std::string> replaced_by;  // the user's entry: the build's path it stood for
    size_t replaced_total = 0;
    const auto round = [&](const std::string& name, const std::function<bool(const WrittenEntry&)>& chosen,
                           const std::function<void(const WrittenEntry&)>& replace) {
        // what the last build set aside is gone before anything is enumerated
        for (int wait = 0; wait < 500 && fs::exists(release / "removed"); ++wait) usleep(10000);
        ASSERT_FALSE(fs::exists(release / "removed")) << name;
        size_t replaced = 0;
        for (const WrittenEntry& entry : WrittenBelow(top)) {
            if (!chosen(entry)) continue;
            replace(entry);
            ++replaced;
        }
        replaced_total += replaced;
        users = UsersFiles(user);
        ASSERT_TRUE(utimensat(AT_FDCWD, document_.c_str(), nullptr, 0) == 0) << name;
        const std::u16string built = gBuildWithF7(*frame_, *keyboard_);
        EXPECT_EQ(built, apk) << name << " (" << replaced << " replaced)";
        EXPECT_EQ(Changed(users, UsersFiles(user), replaced_by), "") << name;
        for (const WrittenEntry& entry : WrittenBelow(top))
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(entry.path))) << name << ": " << entry.path;
    };

    // every file a symbolic link to, then a second name of, a file of the user's
    const struct {
        const char* name;
        void (*link)(const fs::path& own, const fs::path& at);
    } file_rounds[] = {
        {"file links", [](const fs::path& own, const fs::path& at) { fs::create_symlink(own, at); }},
        {"hard links", [](const fs::path& own, const fs::path& at) { fs::create_hard_link(own, at); }},
    };
    for (const auto& file_round : file_rounds) {
        ASSERT_NO_FATAL_FAILURE(round(
            file_round.name, [](const WrittenEntry& e) { return !e.folder; },
            [&](const WrittenEntry& e) {
                const fs::path own = user_path("file");
                CToolFarm::Write(own.string(), "the user's file " + own.filename().string());
                fs::remove(e.path);
                file_round.link(own, e.path);
                replaced_by[own.string()] = e.path.string();
            }));
    }
    // every folder, a depth at a time, a link to a folder of the user's that
    // holds a copy of what the build had there
    int depth_max = 0;
    for (const WrittenEntry& e : WrittenBelow(top)) depth_max = std::max(depth_max, e.folder ? e.depth : 0);
    ASSERT_GE(depth_max, 5);
    for (int depth = 1; depth <= depth_max; ++depth) {
        ASSERT_NO_FATAL_FAILURE(round(
            "folder links at depth " + std::to_string(depth),
            [depth](const WrittenEntry& e) { return e.folder && e.depth == depth; },
            [&](const WrittenEntry& e) {
                const fs::path own = user_path("folder");
                fs::copy(e.path, own, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
                CToolFarm::Write((own / "the user's own").string(), "kept");
                fs::remove_all(e.path);
                fs::create_directory_symlink(own, e.path);
                replaced_by[own.string()] = e.path.string();
            }));
    }
    EXPECT_GT(replaced_total, 20u);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

// Links planted while the tools run, by a stand-in javac that plants them
// before it runs (the recording javac): in place of the files the next
// tools write in the work folder (the DEX file, the signed APK), each a
// link to a file of the user's; or in place of the linker output folder
// itself, a link to the user's folder that now holds it. F7 still builds
// the APK in its place, the tools' results reach the work folder, and no
// byte of the user's changes.
TEST_F(BuildLinksIdeTest, LinksPlantedWhileTheToolsRunLeadNoWriteOutOfTheBuild) {
    CFakeUiServices ui;
    CToolFarm tools;
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));
    const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
    ASSERT_FALSE(apk.empty());
    const fs::path linker = fs::path(U8(apk)).parent_path();
    const fs::path gen = linker / "temp" / "_temp_gen_";
    ASSERT_TRUE(fs::is_regular_file(gen / "classes.dex"));
    const fs::path user = fs::path(root_) / "user";  // outside the solution
    fs::create_directories(user);
    const struct {
        const char* name;
        std::string plant;  // shell text the stand-in javac runs first
    } cases[] = {
        {"file links",
         "mkdir -p '" + gen.string() + "' && ln -sf '" + (user / "dex").string() + "' '" +
             (gen / "classes.dex").string() + "' && ln -sf '" + (user / "signed").string() + "' '" +
             (gen / "_unaligned.apk").string() + "'"},
        {"a folder link",
         "mv '" + linker.string() + "' '" + (user / "linker").string() + "' && ln -s '" + (user / "linker").string() +
             "' '" + linker.string() + "'"},
    };
    for (const auto& c : cases) {
        fs::remove_all(user);
        fs::create_directories(user);
        CToolFarm::Write((user / "dex").string(), "the user's dex");
        CToolFarm::Write((user / "signed").string(), "the user's APK");
        // the user's files as they were when the links were planted
        const std::string snapshot = (fs::path(root_) / "snapshot").string();
        fs::remove_all(snapshot);
        tools.WrapTool(tools.jdk + "/bin/javac", "[ \"$1\" = -version ] || { " + c.plant + " && cp -a '" +
                                                     user.string() + "' '" + snapshot + "'; } || exit 9");
        ASSERT_TRUE(utimensat(AT_FDCWD, document_.c_str(), nullptr, 0) == 0) << c.name;
        const std::u16string built = gBuildWithF7(*frame_, *keyboard_);
        EXPECT_EQ(built, apk) << c.name;
        ASSERT_TRUE(fs::exists(snapshot)) << c.name << ": the stand-in javac never ran";
        EXPECT_EQ(UsersFiles(user, true), UsersFiles(snapshot, true)) << c.name;
        // the build's own output in real folders, the tools' results in the work folder
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(linker))) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(U8(apk)))) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(gen / "classes.dex"))) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(gen / "_unaligned.apk"))) << c.name;
        for (const auto& e : fs::directory_iterator(fs::path(root_) / "示例" / "_int"))
            EXPECT_EQ(e.path().filename().string().rfind(".tessor-build-", 0), std::string::npos) << e.path();
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

// Links planted in the build's own folder below "_int/" (the one the
// tools write into, which the stand-in javac finds in its arguments) before
// javac runs: a symbolic link or a second name of a file of the user's where
// a later tool writes, or where the tools' results are moved from. F7
// fails, naming the path; no byte of the user's changes, and nothing below
// "_int/" is a link or a second name of the user's file.
TEST_F(BuildLinksIdeTest, LinksPlantedInTheBuildsOwnFolderFailTheBuildNamingThem) {
    CFakeUiServices ui;
    CToolFarm tools;
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));
    const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
    ASSERT_FALSE(apk.empty());
    const fs::path user = fs::path(root_) / "user";  // outside the solution
    const fs::path top = fs::path(root_) / "示例" / "_int";
    const std::string apk_name = fs::path(U8(apk)).filename().string();
    const struct {
        const char* link;  // "ln -s" or "ln"
        std::string at;    // below the build's own folder
    } cases[] = {
        {"ln -s", apk_name},
        {"ln", apk_name},
        {"ln -s", "_temp_gen_/classes.dex"},
        {"ln", "_temp_gen_/_unsigned.apk"},
        {"ln -s", "_temp_bin_/com/Planted.class"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + c.at);
        fs::remove_all(user);
        CToolFarm::Write((user / "file").string(), "the user's file");
        tools.PlantBeforeJavac(c.link, (user / "file").string(), c.at);
        ASSERT_TRUE(utimensat(AT_FDCWD, document_.c_str(), nullptr, 0) == 0);
        keyboard_->Key(Qt::Key_F7);
        const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
        const std::string text = Joined(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(U8(lines.back()).find("编译或连接失败"), std::string::npos) << text;
        const std::string at = c.at.rfind("_temp_", 0) == 0 ? "/temp/" + c.at : "/" + c.at;
        EXPECT_NE(text.find(at + "\"(临时文件\""), std::string::npos) << text;
        EXPECT_NE(text.find("/.tessor-build-"), std::string::npos) << text;
        EXPECT_EQ(CToolFarm::Read((user / "file").string()), "the user's file");
        EXPECT_EQ(fs::hard_link_count(user / "file"), 1u);
        // what the build set aside is gone before anything is enumerated
        const fs::path release = fs::path(U8(apk)).parent_path().parent_path();
        for (int wait = 0; wait < 500 && fs::exists(release / "removed"); ++wait) usleep(10000);
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
            const fs::file_status status = it->symlink_status();
            EXPECT_FALSE(fs::is_symlink(status)) << it->path();
            if (fs::is_regular_file(status)) {
                EXPECT_EQ(fs::hard_link_count(it->path()), 1u) << it->path();
            }
        }
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

}  // namespace
