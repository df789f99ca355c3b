// Every kind of file the IDE saves goes through gWriteFileAtomic (compile
// caches through a series of such saves, CAtomicFileSeries). With the
// write failing at each of its steps, the save reports the failure, the
// previous file keeps every byte and no temporary file is left beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/textproptable.h"
#include "ide/core/idesettings.h"
#include "ide/core/settingsfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "pinyin/pysetting.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "../solution/solutiontest.h"
#include "tests/common/childprocess.h"

bool SaveProgramDocument(const char16_t* path, int version);
bool SaveDebugInfo(const char16_t* path, int version);
bool SaveObjectFile(const std::u16string& folder, int version);
bool ExportPreviewSizes(const char16_t* path, int version);
bool WriteGeneratedFile(const char16_t* path, std::vector<std::u16string>& messages);
bool WriteGeneratedText(const char16_t* text, const char16_t* path, std::vector<std::u16string>& messages);
const char16_t* gGetBuildMessageText(int32_t number);

namespace {

using namespace solution_test;

// One kind of saved file: `save(version)` writes the file at `path` with
// content that differs per version and answers the caller's result.
struct SavedFile {
    const char* name;
    std::string file;  // relative to the temporary folder
    std::function<bool(const CTempDir&, int version)> save;
    // false for files that carry their own check word and are not synced
    bool synced = true;
};

class FaultGuard {
public:
    explicit FaultGuard(AtomicWriteFault step) { gSetAtomicWriteFault(step); }
    ~FaultGuard() { gSetAtomicWriteFault(AtomicWriteFault::kNone); }
};

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<SavedFile> SavedFiles() {
    std::vector<SavedFile> files;
    files.push_back({"program document", "doc.qpg", [](const CTempDir& dir, int version) {
                         return SaveProgramDocument(dir.UPath("doc.qpg").c_str(), version);
                     }});
    files.push_back({"solution", "S.qsln", [](const CTempDir& dir, int version) {
                         CFakeSolutionHost host(dir.UPath("program/"));
                         CQSolution solution(&host);
                         CMemBuffer error;
                         solution.SetPath(dir.UPath("S.qsln"));
                         solution.SetName(version ? u"Second" : u"First");
                         return solution.Save(nullptr, error);
                     }});
    // the project lives on between saves, as it does in an open solution
    struct ProjectState {
        std::unique_ptr<CFakeSolutionHost> host;
        std::unique_ptr<CQSolution> solution;
        CQProject* project = nullptr;
    };
    auto state = std::make_shared<ProjectState>();
    files.push_back({"project", "P/P.qprj", [state](const CTempDir& dir, int version) {
                         CMemBuffer error;
                         if (!state->project) {
                             std::filesystem::create_directories(dir.Path("P"));
                             state->host = std::make_unique<CFakeSolutionHost>(dir.UPath("program/"));
                             state->solution = std::make_unique<CQSolution>(state->host.get());
                             state->solution->SetPath(dir.UPath("S2.qsln"));
                             state->solution->SetName(u"S");
                             state->project = state->solution->GetRoot().CreateProject(
                                 state->solution.get(), FakeProjectType(), u"P", dir.UPath("P/P.qprj"), error);
                             if (!state->project) return false;
                         }
                         state->project->GetSettings().SetValue(u"project.v", version ? u"2" : u"1");
                         return state->project->WriteProjectFile(error);
                     }});
    files.push_back({"document group", "G.qgrp", [](const CTempDir& dir, int version) {
                         CNotSortedTextPropertyTable table;
                         table.SetInt64(u"doc_format_version", 1);
                         table.Add(u"name", version ? u"B" : u"A");
                         table.Add(u"file.name", u"a.qpg");
                         return table.SaveToFile(dir.UPath("G.qgrp").c_str());
                     }});
    files.push_back({"plug-in settings", "spellin.cfg_w", [](const CTempDir& dir, int version) {
                         CPYGlobalSetting setting;
                         setting.SetSouthPronunciation(version != 0);
                         CQDHistorySetting history;  // a second changed value, so the file is never empty
                         history.find_history_dirs.SetText(version ? u"/b" : u"/a");
                         SETTING_GROUP_ENTRY groups[] = {{0, &setting}, {1, &history}, {0, nullptr}};
                         return gSaveSettingsFile(dir.UPath("spellin.cfg_w").c_str(), groups);
                     }});
    files.push_back({"configuration", "tessor.cfg_w", [](const CTempDir& dir, int version) {
                         CQDGlobalSetting global;
                         CQDHistorySetting history;
                         history.find_history_dirs.SetText(version ? u"/second" : u"/first");
                         SETTING_GROUP_ENTRY groups[] = {{0, &global}, {1, &history}, {0, nullptr}};
                         return gSaveSettingsFile(dir.UPath("tessor.cfg_w").c_str(), groups);
                     }});
    files.push_back({"build debug information", "app.dbg", [](const CTempDir& dir, int version) {
                         return SaveDebugInfo(dir.UPath("app.dbg").c_str(), version);
                     }});
    // an object file of the compile cache: its writer answers the failure,
    // the build goes on without the cache
    files.push_back({"compile cache object file", "obj/doc.q.qobj",
                     [](const CTempDir& dir, int version) { return SaveObjectFile(dir.UPath(), version); }, false});
    // the build's debug information is written beside the APK step and
    // takes its name at the build's end: both steps, the first on a thread
    // of its own
    files.push_back({"save prepared beside", "prepared.dbg", [](const CTempDir& dir, int version) {
                         const std::string bytes = version ? "second version" : "first";
                         CPreparedSave save;
                         bool prepared = false;
                         std::thread([&] {
                             prepared = save.Prepare(dir.Path("prepared.dbg"), bytes.data(), bytes.size());
                         }).join();
                         return save.Commit() && prepared;
                     }});
    files.push_back({"preview-size export", "sizes.txt", [](const CTempDir& dir, int version) {
                         return ExportPreviewSizes(dir.UPath("sizes.txt").c_str(), version);
                     }});
    return files;
}

struct Step {
    const char* name;
    AtomicWriteFault fault;
};

const Step kSteps[] = {{"temporary file", AtomicWriteFault::kCreateTemp},
                       {"short write", AtomicWriteFault::kShortWrite},
                       {"flush", AtomicWriteFault::kFlush},
                       {"fsync", AtomicWriteFault::kSync},
                       {"rename", AtomicWriteFault::kRename}};

TEST(SaveFaults, EveryFailingStepKeepsThePreviousFileAndReportsTheFailure) {
    for (const SavedFile& saved : SavedFiles()) {
        SCOPED_TRACE(saved.name);
        CTempDir dir;
        ASSERT_TRUE(saved.save(dir, 0));
        std::string path = dir.Path(saved.file);
        std::string before = ReadBytes(path);
        ASSERT_FALSE(before.empty());
        std::string folder = std::filesystem::path(path).parent_path().string();
        std::vector<std::string> entries = FolderEntries(folder);
        for (const Step& step : kSteps) {
            if (step.fault == AtomicWriteFault::kSync && !saved.synced) continue;
            SCOPED_TRACE(step.name);
            {
                FaultGuard fault(step.fault);
                EXPECT_FALSE(saved.save(dir, 1));
            }
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_EQ(FolderEntries(folder), entries);
        }
        // without a fault the same save goes through and changes the file
        EXPECT_TRUE(saved.save(dir, 1));
        EXPECT_NE(ReadBytes(path), before);
        EXPECT_EQ(FolderEntries(folder), entries);
    }
}

TEST(SaveFaults, ANewFileIsNotCreatedByAFailingSave) {
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        CTempDir dir;
        FaultGuard fault(step.fault);
        const char data[] = "new content";
        EXPECT_FALSE(gWriteFileAtomic(dir.Path("new.bin"), data, sizeof data));
        EXPECT_TRUE(FolderEntries(dir.Path()).empty());
    }
}

// Generated source files go into a fresh output folder and never replace a
// file: a failing write reports message 104 with the system's reason and
// leaves no file, an existing
// file is refused with message 103. The generator empties the folder before
// every generation, so a generated file is not synced on its own and is
// written under its own name: a failing sync or rename never touches it.
TEST(SaveFaults, AGeneratedFileIsWholeOrAbsent) {
    auto expected = [](int32_t number, const CTempDir& dir, int reason = 0) {
        std::u16string text;
        gFormatWide(text, gGetBuildMessageText(number), dir.UPath("A.java").c_str());
        if (reason) text += u": " + gSystemErrorText(reason);
        return std::vector<std::u16string>{text};
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        CTempDir dir;
        std::vector<std::u16string> messages;
        if (step.fault == AtomicWriteFault::kSync || step.fault == AtomicWriteFault::kRename) {
            FaultGuard fault(step.fault);
            EXPECT_TRUE(WriteGeneratedFile(dir.UPath("A.java").c_str(), messages));
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(ReadBytes(dir.Path("A.java")), "public class A {}\n");
            EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"A.java"});
            continue;
        }
        {
            FaultGuard fault(step.fault);
            EXPECT_FALSE(WriteGeneratedFile(dir.UPath("A.java").c_str(), messages));
        }
        // a short write is what a full disk does; the other faults fail as an I/O error
        EXPECT_EQ(messages, expected(104, dir, step.fault == AtomicWriteFault::kShortWrite ? ENOSPC : EIO));
        EXPECT_TRUE(FolderEntries(dir.Path()).empty());
        EXPECT_TRUE(WriteGeneratedFile(dir.UPath("A.java").c_str(), messages));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(ReadBytes(dir.Path("A.java")), "public class A {}\n");
        EXPECT_FALSE(WriteGeneratedFile(dir.UPath("A.java").c_str(), messages));
        EXPECT_EQ(messages, expected(103, dir));
    }
}

// A generated text with a unit that is no character: a file already there
// is refused (message 103) and the text is not warned of; else the warning
// (66) comes first, then a failing write's message 104 with the system's
// reason. A text that is left
// with nothing to write writes no file.
TEST(SaveFaults, AGeneratedBrokenTextIsWarnedOfOnlyWhenNoFileIsThere) {
    const char16_t broken[] = {u'a', char16_t(0xD800), u'b', 0};
    const char16_t nothing[] = {char16_t(0xDC00), 0};
    struct BrokenCase {
        const char* name;
        const char16_t* text;
        bool there;  // a file stands at the path already
        AtomicWriteFault fault;
        std::vector<int32_t> messages;
        const char* written;  // the file's bytes afterwards, nullptr: no file
    };
    const BrokenCase cases[] = {
        {"written", broken, false, AtomicWriteFault::kNone, {66}, "ab"},
        {"a file there", broken, true, AtomicWriteFault::kNone, {103}, "before"},
        {"a failing write", broken, false, AtomicWriteFault::kShortWrite, {66, 104}, nullptr},
        {"nothing to write", nothing, false, AtomicWriteFault::kNone, {66}, nullptr},
        {"nothing to write, a file there", nothing, true, AtomicWriteFault::kNone, {103}, "before"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        if (c.there) std::ofstream(dir.Path("A.java"), std::ios::binary) << "before";
        std::vector<std::u16string> messages, expected;
        for (int32_t number : c.messages) {
            std::u16string text;
            gFormatWide(text, gGetBuildMessageText(number), dir.UPath("A.java").c_str());
            if (number == 104) text += u": " + gSystemErrorText(ENOSPC);  // the short write of a full disk
            expected.push_back(text);
        }
        bool written = false;
        {
            FaultGuard fault(c.fault);
            written = WriteGeneratedText(c.text, dir.UPath("A.java").c_str(), messages);
        }
        EXPECT_EQ(written, !c.there && c.written != nullptr);
        EXPECT_EQ(messages, expected);
        if (c.written) EXPECT_EQ(ReadBytes(dir.Path("A.java")), c.written);
        else EXPECT_TRUE(FolderEntries(dir.Path()).empty());
    }
}

// A save prepared beside a file and never committed (a build that failed
// after its debug information was written) leaves the file as it was and
// nothing beside it; a failed preparation makes the commit fail with its
// reason; a save through a link writes the file the link names.
TEST(SaveFaults, APreparedSaveTakesTheNameOnlyWhenCommitted) {
    CTempDir dir;
    const std::string path = dir.Path("app.dbg");
    ASSERT_TRUE(gWriteFileAtomic(path, "old", 3));
    {
        CPreparedSave dropped;
        ASSERT_TRUE(dropped.Prepare(path, "new", 3));
        EXPECT_EQ(FolderEntries(dir.Path()).size(), 2u);  // the file and its temporary file
        EXPECT_EQ(ReadBytes(path), "old");
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"app.dbg"});
    CPreparedSave save;
    ASSERT_TRUE(save.Prepare(path, "new", 3));
    save.Drop();
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"app.dbg"});

    errno = 0;
    EXPECT_FALSE(save.Prepare(dir.Path("missing/app.dbg"), "new", 3));
    EXPECT_EQ(errno, ENOENT);
    gClearLastSaveError();
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(gLastSaveError(), ENOENT);

    ASSERT_EQ(symlink(path.c_str(), dir.Path("link.dbg").c_str()), 0);
    ASSERT_TRUE(save.Prepare(dir.Path("link.dbg"), "through", 7));
    ASSERT_TRUE(save.Commit());
    EXPECT_EQ(ReadBytes(path), "through");
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"app.dbg", "link.dbg"}));
}

// The write that must not replace a file refuses one that is there when the
// temporary file is moved into place, and leaves it as it was.
TEST(SaveFaults, AWriteOfANewFileNeverReplacesOne) {
    CTempDir dir;
    const std::string path = dir.Path("new.txt");
    ASSERT_TRUE(gWriteFileAtomic(path, "first", 5, AtomicWriteMode::kWriteNewOnly));
    errno = 0;
    EXPECT_FALSE(gWriteFileAtomic(path, "second", 6, AtomicWriteMode::kWriteNewOnly));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(path), "first");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"new.txt"});
}

// A series of saves keeps one temporary file: it trades names with each file
// it replaces and holds the replaced bytes until the next save writes over
// them. Each file gets its new bytes and its mode, a second name of a file
// and the file behind a link keep their bytes, a folder is refused, a
// failing step keeps the old file, and when the series ends nothing but the
// saved files is left.
void CheckSeriesOfSaves(CAtomicFileSeries::Sync sync) {
    CTempDir dir;
    std::filesystem::create_directory(dir.Path("sub"));
    auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir.Path(name), std::ios::binary) << bytes;
    };
    auto inode = [&](const std::string& name) {
        struct stat st {};
        return lstat(dir.Path(name).c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    put("a.qobj", "old a");
    chmod(dir.Path("a.qobj").c_str(), 0640);
    put("sub/b.qobj", "old b, longer than what replaces it");
    chmod(dir.Path("sub/b.qobj").c_str(), 0604);
    const mode_t b_mode = 0604;
    put("linked.qobj", "old linked");
    ASSERT_EQ(link(dir.Path("linked.qobj").c_str(), dir.Path("other-name").c_str()), 0);
    put("victim", "behind the link");
    ASSERT_EQ(symlink(dir.Path("victim").c_str(), dir.Path("link.qobj").c_str()), 0);
    std::filesystem::create_directory(dir.Path("folder.qobj"));
    const std::vector<std::string> top = {"a.qobj", "folder.qobj", "link.qobj", "linked.qobj", "new.qobj", "other-name",
                                          "sub", "victim"};
    {
        CAtomicFileSeries series(sync);
        const ino_t a_before = inode("a.qobj");
        ASSERT_TRUE(series.Write(dir.Path("a.qobj"), "new a", 5));
        EXPECT_EQ(ReadBytes(dir.Path("a.qobj")), "new a");
        struct stat st {};
        ASSERT_EQ(stat(dir.Path("a.qobj").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        // the next save of another file writes over the inode a.qobj had
        ASSERT_TRUE(series.Write(dir.Path("sub/b.qobj"), "new b", 5));
        EXPECT_EQ(ReadBytes(dir.Path("sub/b.qobj")), "new b");
        EXPECT_EQ(inode("sub/b.qobj"), a_before);
        // each file keeps its own mode, whichever file the inode held before
        ASSERT_EQ(stat(dir.Path("sub/b.qobj").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, b_mode);
        EXPECT_EQ(ReadBytes(dir.Path("a.qobj")), "new a");

        ASSERT_TRUE(series.Write(dir.Path("linked.qobj"), "new linked", 10));
        ASSERT_TRUE(series.Write(dir.Path("link.qobj"), "new link", 8));
        ASSERT_TRUE(series.Write(dir.Path("new.qobj"), "new file", 8));
        ASSERT_TRUE(series.Write(dir.Path("a.qobj"), "a again", 7));
        EXPECT_EQ(ReadBytes(dir.Path("linked.qobj")), "new linked");
        EXPECT_EQ(ReadBytes(dir.Path("other-name")), "old linked");
        EXPECT_EQ(ReadBytes(dir.Path("link.qobj")), "new link");
        EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("link.qobj")));
        EXPECT_EQ(ReadBytes(dir.Path("victim")), "behind the link");
        EXPECT_EQ(ReadBytes(dir.Path("new.qobj")), "new file");
        EXPECT_EQ(ReadBytes(dir.Path("a.qobj")), "a again");

        errno = 0;
        EXPECT_FALSE(series.Write(dir.Path("folder.qobj"), "no", 2));
        EXPECT_EQ(errno, EISDIR);
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.qobj")));

        for (const Step& step : kSteps) {
            if (step.fault == AtomicWriteFault::kSync && sync == CAtomicFileSeries::Sync::kNone) continue;
            SCOPED_TRACE(step.name);
            {
                FaultGuard fault(step.fault);
                EXPECT_FALSE(series.Write(dir.Path("a.qobj"), "failed", 6));
            }
            EXPECT_EQ(ReadBytes(dir.Path("a.qobj")), "a again");
            ASSERT_TRUE(series.Write(dir.Path("sub/b.qobj"), step.name, strlen(step.name)));
            EXPECT_EQ(ReadBytes(dir.Path("sub/b.qobj")), step.name);
        }
        // one temporary file at most, beside the files it was made for
        std::vector<std::string> during = FolderEntries(dir.Path());
        EXPECT_LE(during.size(), top.size() + 1);
    }
    EXPECT_EQ(FolderEntries(dir.Path()), top);
    EXPECT_EQ(FolderEntries(dir.Path("sub")), std::vector<std::string>{"b.qobj"});
    EXPECT_EQ(ReadBytes(dir.Path("other-name")), "old linked");
    EXPECT_EQ(ReadBytes(dir.Path("victim")), "behind the link");
}

// Synced or not (compile caches check their own bytes), the series keeps
// the same promises.
TEST(SaveFaults, ASeriesOfSavesTradesOneTemporaryFile) {
    for (const CAtomicFileSeries::Sync sync : {CAtomicFileSeries::Sync::kEachFile, CAtomicFileSeries::Sync::kNone}) {
        SCOPED_TRACE(sync == CAtomicFileSeries::Sync::kNone ? "not synced" : "synced");
        CheckSeriesOfSaves(sync);
    }
}

// The umask of the process while a test runs, put back at the end.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(umask(mask)) {}
    ~UmaskGuard() { umask(old_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t old_;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// A new file gets the mode every new file gets under the umask; a file
// that replaces one gets that one's, also when the series' temporary file
// last held another file's bytes and mode.
TEST(SaveFaults, ANewFileGetsTheUsualModeAndAReplacedFileItsOwn) {
    UmaskGuard mask(027);
    CTempDir dir;
    ASSERT_TRUE(gWriteFileAtomic(dir.Path("new.txt"), "new", 3));
    EXPECT_EQ(ModeOf(dir.Path("new.txt")), 0640u);
    ASSERT_EQ(chmod(dir.Path("new.txt").c_str(), 0600), 0);
    ASSERT_TRUE(gWriteFileAtomic(dir.Path("new.txt"), "again", 5));
    EXPECT_EQ(ModeOf(dir.Path("new.txt")), 0600u);

    std::ofstream(dir.Path("old.qobj"), std::ios::binary) << "old";
    ASSERT_EQ(chmod(dir.Path("old.qobj").c_str(), 0604), 0);
    CAtomicFileSeries series(CAtomicFileSeries::Sync::kNone);
    ASSERT_TRUE(series.Write(dir.Path("first.qobj"), "first", 5));
    EXPECT_EQ(ModeOf(dir.Path("first.qobj")), 0640u);
    ASSERT_TRUE(series.Write(dir.Path("old.qobj"), "replaced", 8));
    EXPECT_EQ(ModeOf(dir.Path("old.qobj")), 0604u);
    // the temporary file now holds the old bytes of old.qobj, with its mode
    ASSERT_TRUE(series.Write(dir.Path("second.qobj"), "second", 6));
    EXPECT_EQ(ModeOf(dir.Path("second.qobj")), 0640u);
    EXPECT_EQ(ReadBytes(dir.Path("second.qobj")), "second");
}

// Saving never changes the umask of the process, not even for an instant:
// a file that another thread makes meanwhile gets its usual mode.
TEST(SaveFaults, SavesLeaveTheUmaskOfOtherThreadsAlone) {
    UmaskGuard mask(022);
    CTempDir dir;
    std::atomic<bool> saving{true};
    std::atomic<int> made{0}, wrong{0};
    std::thread other([&] {
        const std::string path = dir.Path("other.txt");
        while (saving.load()) {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            struct stat st {};
            if (fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0644) wrong.fetch_add(1);
            close(fd);
            unlink(path.c_str());
            made.fetch_add(1);
        }
    });
    {
        CAtomicFileSeries series(CAtomicFileSeries::Sync::kNone);
        for (int k = 0; k < 3000; ++k) {
            const std::string path = dir.Path("saved" + std::to_string(k % 2) + ".qobj");
            unlink(path.c_str());
            if (!series.Write(path, "bytes", 5)) {
                ADD_FAILURE() << "save " << k << " failed";
                break;
            }
        }
    }
    saving.store(false);
    other.join();
    EXPECT_GT(made.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ModeOf(dir.Path("saved0.qobj")), 0644u);
}

}  // namespace

namespace {

// A save through a symbolic link (to a file, to a file not made yet, through
// a chain of links, a relative one) replaces the file the link names: the
// link stays a link and the file gets the new bytes.
TEST(SaveFaults, ASaveThroughALinkWritesTheFileItNames) {
    struct LinkCase {
        const char* name;
        std::string link_text;  // what the link holds
        std::string target;     // the file that gets the bytes, relative to the folder
        bool target_exists;
    };
    const LinkCase cases[] = {
        {"absolute", "", "real/doc.qpg", true},
        {"relative", "real/doc.qpg", "real/doc.qpg", true},
        {"to a file not made yet", "real/new.qpg", "real/new.qpg", false},
        {"through a second link", "chain", "real/doc.qpg", true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        std::filesystem::create_directory(dir.Path("real"));
        if (c.target_exists) std::ofstream(dir.Path(c.target), std::ios::binary) << "old";
        const std::string text = c.link_text.empty() ? dir.Path(c.target) : c.link_text;
        ASSERT_EQ(symlink(text.c_str(), dir.Path("doc.qpg").c_str()), 0);
        if (c.link_text == "chain") {
            ASSERT_EQ(unlink(dir.Path("doc.qpg").c_str()), 0);
            ASSERT_EQ(symlink("real/doc.qpg", dir.Path("chain").c_str()), 0);
            ASSERT_EQ(symlink("chain", dir.Path("doc.qpg").c_str()), 0);
        }
        ASSERT_TRUE(gWriteFileAtomic(dir.Path("doc.qpg"), "new", 3));
        EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("doc.qpg")));
        EXPECT_EQ(ReadBytes(dir.Path(c.target)), "new");
        EXPECT_EQ(ReadBytes(dir.Path("doc.qpg")), "new");
        // the temporary file was beside the target and is gone
        EXPECT_EQ(FolderEntries(dir.Path("real")), std::vector<std::string>{std::filesystem::path(c.target).filename()});
    }
}

// A program document and a solution opened through a link are saved into
// the file the link names.
TEST(SaveFaults, ALinkedDocumentAndSolutionKeepTheirLinks) {
    CTempDir dir;
    std::filesystem::create_directory(dir.Path("real"));
    ASSERT_TRUE(SaveProgramDocument(dir.UPath("real/doc.qpg").c_str(), 0));
    ASSERT_EQ(symlink("real/doc.qpg", dir.Path("doc.qpg").c_str()), 0);
    const std::string before = ReadBytes(dir.Path("real/doc.qpg"));
    ASSERT_TRUE(SaveProgramDocument(dir.UPath("doc.qpg").c_str(), 1));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("doc.qpg")));
    EXPECT_NE(ReadBytes(dir.Path("real/doc.qpg")), before);

    std::ofstream(dir.Path("real/S.qsln"), std::ios::binary) << "old";
    ASSERT_EQ(symlink(dir.Path("real/S.qsln").c_str(), dir.Path("S.qsln").c_str()), 0);
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    solution.SetPath(dir.UPath("S.qsln"));
    solution.SetName(u"Linked");
    ASSERT_TRUE(solution.Save(nullptr, error));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("S.qsln")));
    EXPECT_NE(StoredText(dir.Path("real/S.qsln")).find("Linked"), std::string::npos);
}

// A name as long as a name may be (here 251 and 255 bytes) can be saved: the
// temporary file's name is short whatever the file's is.
TEST(SaveFaults, ALongNameCanBeSaved) {
    for (size_t length : {size_t(249), size_t(251), size_t(255)}) {
        SCOPED_TRACE(length);
        CTempDir dir;
        // three bytes a character, then ASCII to the length, ".qpg" at the end
        std::string name;
        while (name.size() + 3 + 4 <= length) name += "文";
        name += std::string(length - 4 - name.size(), 'a') + ".qpg";
        ASSERT_EQ(name.size(), length);
        ASSERT_TRUE(SaveProgramDocument(dir.UPath(name).c_str(), 0));
        ASSERT_TRUE(SaveProgramDocument(dir.UPath(name).c_str(), 1));
        CAtomicFileSeries series;
        ASSERT_TRUE(series.Write(dir.Path(name), "series", 6));
        EXPECT_EQ(ReadBytes(dir.Path(name)), "series");
    }
}

// The temporary files have a form of their own; what a process that ended
// left is removed, what a running one (this one) writes stays, and so does
// every other file.
TEST(SaveFaults, StaleTemporaryFilesOfEndedProcessesAreRemoved) {
    CTempDir dir;
    const pid_t ended = EndedProcessId();
    ASSERT_GT(ended, 0);
    const std::string stale = ".tessor-save-" + std::to_string(ended) + "-Ab3xYz";
    const std::string mine = ".tessor-save-" + std::to_string(getpid()) + "-Ab3xYz";
    const std::vector<std::string> others = {"doc.qpg", ".tessor-save-" + std::to_string(ended) + "-Ab3x",
                                             ".tessor-save-x-Ab3xYz", "tessor-save-" + std::to_string(ended) + "-Ab3xYz"};
    for (const std::string& name : others) std::ofstream(dir.Path(name)) << "keep";
    std::ofstream(dir.Path(stale)) << "megabytes";
    std::ofstream(dir.Path(mine)) << "being written";
    pid_t pid = 0;
    EXPECT_TRUE(gIsTempFileName(stale.c_str(), &pid));
    EXPECT_EQ(pid, ended);
    EXPECT_EQ(gRemoveStaleTempFiles(dir.Path()), 1);
    std::vector<std::string> expected = others;
    expected.push_back(mine);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(dir.Path()), expected);
    // a save's temporary file has that form
    std::string tmp;
    ASSERT_TRUE(gMakeTempFileBeside(dir.Path("doc.qpg"), tmp));
    EXPECT_TRUE(gIsTempFileName(std::filesystem::path(tmp).filename().c_str(), &pid));
    EXPECT_EQ(pid, getpid());
    EXPECT_EQ(std::filesystem::path(tmp).parent_path(), std::filesystem::path(dir.Path("doc.qpg")).parent_path());
}

// A failed save leaves its reason, the system's, for the message.
TEST(SaveFaults, AFailedSaveTellsTheSystemsReason) {
    CTempDir dir;
    gClearLastSaveError();
    // no such folder
    EXPECT_FALSE(gWriteFileAtomic(dir.Path("missing/doc.qpg"), "x", 1));
    EXPECT_EQ(gLastSaveError(), ENOENT);
    EXPECT_EQ(gSystemErrorText(ENOENT), u"文件或目录不存在");
    {
        FaultGuard fault(AtomicWriteFault::kShortWrite);  // as on a full disk
        EXPECT_FALSE(gWriteFileAtomic(dir.Path("doc.qpg"), "xy", 2));
    }
    EXPECT_EQ(gLastSaveError(), ENOSPC);
    gClearLastSaveError();
    EXPECT_TRUE(gWriteFileAtomic(dir.Path("doc.qpg"), "x", 1));
    EXPECT_EQ(gLastSaveError(), 0);
    // a solution's message names the file and the reason
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    solution.SetPath(dir.UPath("S.qsln"));
    solution.SetName(u"S");
    {
        FaultGuard fault(AtomicWriteFault::kShortWrite);
        EXPECT_FALSE(solution.Save(nullptr, error));
    }
    EXPECT_NE(std::u16string(error.GetText() ? error.GetText() : u"").find(dir.UPath("S.qsln") + u": 磁盘空间不足"),
              std::u16string::npos);
}

// The reasons a user meets are given in the IDE's language; any other
// reason by its number, never in the system's English.
TEST(SaveFaults, SystemReasonsAreGivenInTheIdesLanguage) {
    const struct {
        int error;
        const char16_t* text;
    } cases[] = {
        {ENOSPC, u"磁盘空间不足"},   {EDQUOT, u"超出了磁盘配额"},     {EACCES, u"没有访问权限"},
        {EPERM, u"没有访问权限"},    {ENOENT, u"文件或目录不存在"},   {EEXIST, u"文件已经存在"},
        {EISDIR, u"是一个目录"},     {ENOTDIR, u"路径中有一部分不是目录"}, {ENOTEMPTY, u"目录不为空"},
        {EROFS, u"文件系统为只读"},  {ENAMETOOLONG, u"文件名太长"},     {EIO, u"输入/输出错误"},
        {EBUSY, u"文件正被使用"},    {ETXTBSY, u"文件正被使用"},      {ENOMEM, u"内存不足"},
        {EINVAL, u"系统错误(错误号22)"}, {EXDEV, u"系统错误(错误号18)"},
    };
    for (const auto& c : cases) EXPECT_EQ(gSystemErrorText(c.error), c.text) << c.error;
    for (int error = 0; error < 140; ++error) {
        const std::u16string text = gSystemErrorText(error);
        EXPECT_FALSE(text.empty()) << error;
        for (char16_t unit : text) EXPECT_FALSE((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')) << error;
    }
}

}  // namespace
