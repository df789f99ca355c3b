// F7 through the compiler driver on the stand-in tools (no Android tools and
// no device: every Java and Android tool is the recording tool): a build
// whose documents and generation inputs are all unchanged leaves the
// generated Android project in place and still builds the APK, and every
// change the generation depends on makes the next build generate again,
// with a project byte for byte as a full build's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../android/elementtree.h"
#include "../android/fakeowner.h"
#include "android/compiler/pacompiler.h"
#include "android/apk/keypasswords.h"
#include "android/compiler/pagenrecord.h"
#include "android/plugin/paplugin.h"
#include "android/plugin/pasettings.h"
#include "foundation/textproptable.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "toolfarm.h"

namespace {

namespace fs = std::filesystem;

// A fixed instant for the debug version code, so that two generations
// write the same manifest.
int64_t F7ReuseClock() { return 133500000000000000LL; }

// A real-time clock an hour ahead: every program file looks as if it had
// held still long enough for its stamp to vouch for its content.
int64_t F7LaterClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (int64_t(now.tv_sec) + 3600) * 1000000000 + now.tv_nsec;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> ReadTree(const std::string& folder) {
    std::map<std::string, std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out[fs::relative(entry.path(), folder).string()] = CToolFarm::Read(entry.path().string());
    return out;
}

// Every file below a folder with its modification time.
std::map<std::string, int64_t> TreeTimes(const std::string& folder) {
    std::map<std::string, int64_t> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (entry.is_regular_file() && stat(entry.path().c_str(), &st) == 0)
            out[fs::relative(entry.path(), folder).string()] = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return out;
}

// Sets a file's modification time to the given second.
void SetModificationTime(const std::string& path, int64_t seconds) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The sample's program document and the base class library beside the
// plug-in, built for the tool farm's SDK with an icon from the project and
// a configured resource folder.
class F7ReuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_ = farm_.root + "/工程/";
        android_ = farm_.root + "/android/";
        objects_ = farm_.root + "/obj/";
        debug_ = farm_.root + "/debug/";
        output_ = farm_.root + "/out/";
        for (const std::string& f : {project_, android_, objects_, debug_, output_}) CToolFarm::MakeDirs(f);
        document_ = project_ + "主窗口.q";
        fs::copy_file(APK_FIXTURE_DIR "../../../resources/samples/示例/你好安卓/主窗口.q", document_);
        library_ = std::string(PLUGIN_DIR) + "安卓基本类.q";
        CToolFarm::Write(project_ + "图片/icon.png", "png one");
        CToolFarm::Write(project_ + "资源/values/extra.xml", "<resources/>");

        settings_.Add(u"project.out_apk_file_pure_name", u"");
        settings_.Add(u"project.icon_file_name", u"图片/icon.png");
        settings_.Add(u"project.res_dir", u"资源");
        settings_.Add(u"project.target_sdk_version", u"");

        AddPlugins();
        plugin_.Initialize(farm_.W(farm_.root + "/plugin/").c_str(), &owner_);
        plugin_.OnAllPluginsLoaded();
        plugin_.GetGlobalSetting().SetJavaSdkPath(farm_.W(farm_.jdk).c_str());
        plugin_.GetGlobalSetting().SetAndroidSdkPath(farm_.W(farm_.sdk).c_str());

        for (const std::string& s : {project_, std::string(PLUGIN_DIR), objects_, debug_, android_, output_})
            texts_.push_back(farm_.W(s));
        files_ = {farm_.W(document_), farm_.W(library_)};
        paths_ = {files_[0].c_str(), files_[1].c_str()};
        info_ = new CProjectCompileInfoObject;
        COMPILE_REQUEST& r = info_->request;
        r.project_type = &plugin_.GetProjectTypes()[0];
        r.project_name = u"你好安卓";
        r.project_folder = texts_[0].c_str();
        r.solution_folder = texts_[0].c_str();
        r.reserved_folder = u"";
        r.plugin_data_folder = texts_[1].c_str();
        r.object_folder = texts_[2].c_str();
        r.library_object_folder = texts_[2].c_str();
        r.debug_info_folder = texts_[3].c_str();
        r.target_project_folder = texts_[4].c_str();
        r.output_folder = texts_[5].c_str();
        r.settings = &settings_;
        r.file_count = 2;
        r.file_paths = paths_.data();
        setenv("TESSOR_RECORD_FILE", farm_.record.c_str(), 1);
        unsetenv("TESSOR_RECORD_FAIL");
        // the password file of the test's own
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) saved_config_ = config;
        had_config_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
        setenv("XDG_CONFIG_HOME", (farm_.root + "/config").c_str(), 1);
    }
    void TearDown() override {
        info_->Release();
        unsetenv("TESSOR_RECORD_FILE");
        if (had_config_) setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }

    struct Build {
        int result = 0;
        bool reused = false;
        bool tools_ran = false;
        bool restored = false;
        bool loaded = false;  // the program documents were loaded
        bool apk_restored = false;
        bool early_probe = false;  // the check took the probe started with the build
        std::string tool_record;  // what the stand-in tools recorded
        std::vector<std::u16string> messages;
        std::vector<std::u16string> all_lines;  // every output line, of any kind
        // the result record
        std::u16string result_path, launch_component, main_package;
        bool holds_debug_info = false;
    };
    // Other plug-ins the host offers, before the Android plug-in starts.
    virtual void AddPlugins() {}
    // F7 (rebuild: the full build of 项目 > 重新生成).
    Build F7(bool rebuild = false) {
        owner_.lines.clear();
        fs::remove(farm_.record);
        if (empty_folders_) {
            // as the IDE's build command does before every build
            fs::remove_all(android_);
            fs::remove_all(output_);
            CToolFarm::MakeDirs(android_);
            CToolFarm::MakeDirs(output_);
        }
        info_->request.rebuild = rebuild ? 1 : 0;
        Build b;
        auto* result = new CCompileResultInfoObject;
        {
            CPACompiler compiler(&plugin_, info_, nullptr, result);
            compiler.SetGenerationClock(F7ReuseClock);
            compiler.SetFileClock(file_clock_);
            b.result = compiler.CompileProject();
            b.loaded = compiler.GetDocuments().GetCount() > 0;
            b.reused = compiler.ReusedGeneratedOutput();
            b.restored = compiler.RestoredGeneratedCopy();
            b.apk_restored = compiler.RestoredKeptApk();
            b.early_probe = compiler.TookEarlyJdkProbe();
        }
        b.result_path = result->result.result_path;
        b.launch_component = result->result.launch_component;
        b.main_package = result->result.main_package;
        b.holds_debug_info = result->result.held_object != nullptr;
        result->Release();
        b.tool_record = CToolFarm::Read(farm_.record);
        b.tools_ran = b.tool_record.find("javac\n") != std::string::npos;
        for (const auto& line : owner_.lines) {
            b.all_lines.push_back(line.text);
            if (line.kind >= 2) b.messages.push_back(line.text);
        }
        return b;
    }
    // F7 with one stand-in tool failing.
    Build F7FailingIn(const char* tool, bool rebuild = false) {
        setenv("TESSOR_RECORD_FAIL", tool, 1);
        Build b = F7(rebuild);
        unsetenv("TESSOR_RECORD_FAIL");
        return b;
    }
    // The generated project and the debug information as they stand.
    std::map<std::string, std::string> Output() {
        std::map<std::string, std::string> out = ReadTree(android_);
        out["<dbg>"] = CToolFarm::Read(debug_ + "你好安卓.dbg");
        return out;
    }
    std::string Messages(const Build& b) {
        std::string out;
        for (const std::u16string& m : b.messages) out += gUtf16ToUtf8(m) + "\n";
        return out;
    }
    void SetSetting(const char16_t* key, const char16_t* value) {
        settings_.RemoveKey(key);
        settings_.Add(key, value);
    }
    // The sample's window class gets one more member variable.
    void EditTheDocument() {
        auto* doc = new CPrgDocData;
        ASSERT_TRUE(gLoadObjectFromFile(*doc, farm_.W(document_).c_str()));
        Add(doc->GetRootGroup().GetElementAt(1), 1, PRG_VARIABLE, u"计数")->SetTypeText(u"整数");
        doc->NumberRows();
        ASSERT_TRUE(gSaveObjectToFile(*doc, farm_.W(document_).c_str()));
        doc->Release();
    }
    // A byte of a file changed, its modification time kept.
    static void EditKeepingTheTime(const std::string& path) {
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        std::string text = CToolFarm::Read(path);
        text[text.size() / 2] = text[text.size() / 2] == 'x' ? 'y' : 'x';
        std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << text;
        struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    std::string RecordFile() const { return objects_ + gUtf16ToUtf8(kGenerationRecordFileName); }
    void CutTheRecordShort() {
        const std::string bytes = CToolFarm::Read(RecordFile());
        std::ofstream(RecordFile(), std::ios::binary) << bytes.substr(0, bytes.size() - 9);
    }
    std::string Copy() const { return objects_ + gUtf16ToUtf8(kGeneratedCopyFolderName) + "/"; }

    struct Change {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;  // after the build that follows it; may be empty
    };
    // Each change, after a build that reused the generated project: the
    // next build generates again, as a full build would, and the one after
    // it reuses again (from the kept copy when the folder is emptied, and
    // without loading a document when the file clock lets the stamps vouch).
    void ExpectEachChangeGeneratesAgain(const std::vector<Change>& changes) {
        Build build = F7();
        ASSERT_EQ(build.result, 1) << Messages(build);
        build = F7();
        ASSERT_TRUE(build.reused);
        for (const Change& c : changes) {
            SCOPED_TRACE(c.name);
            c.change();
            const Build changed = F7();
            EXPECT_EQ(changed.result, 1) << Messages(changed);
            EXPECT_FALSE(changed.reused);
            EXPECT_TRUE(changed.tools_ran);
            if (c.check) c.check();
            const std::map<std::string, std::string> incremental = Output();
            if (empty_folders_) {
                EXPECT_EQ(ReadTree(Copy()), ReadTree(android_));
            }
            const Build full = F7(true);
            EXPECT_EQ(full.result, 1) << Messages(full);
            EXPECT_FALSE(full.reused);
            EXPECT_EQ(incremental, Output());
            const Build again = F7();
            EXPECT_TRUE(again.reused);
            EXPECT_EQ(again.restored, empty_folders_);
            if (file_clock_) {
                EXPECT_FALSE(again.loaded);
            }
            EXPECT_EQ(Output(), incremental);
        }
    }

    // The program files of the build: the project's documents, then the
    // base class library.
    void SetDocuments(const std::vector<std::string>& documents) {
        files_.clear();
        for (const std::string& d : documents) files_.push_back(farm_.W(d));
        files_.push_back(farm_.W(library_));
        paths_.clear();
        for (const std::u16string& f : files_) paths_.push_back(f.c_str());
        info_->request.file_count = int64_t(paths_.size());
        info_->request.file_paths = paths_.data();
    }

    bool empty_folders_ = false;
    int64_t (*file_clock_)() = nullptr;
    std::string saved_config_;
    bool had_config_ = false;
    CToolFarm farm_;
    std::string project_, android_, objects_, debug_, output_, document_, library_;
    CFakeOwner owner_;
    CPAComLibPlugin plugin_;
    CNotSortedTextPropertyTable settings_;
    std::vector<std::u16string> texts_, files_;
    std::vector<const char16_t*> paths_;
    CProjectCompileInfoObject* info_ = nullptr;
};

// How often the JDK's version was probed ("java -version", "javac -version").
int F7VersionProbes(const std::string& record) {
    int n = 0;
    for (const char* probe : {"java\n  -version\n", "javac\n  -version\n"})
        for (size_t at = record.find(probe); at != std::string::npos; at = record.find(probe, at + 1)) ++n;
    return n;
}

// The first build after a start probes the JDK's version once, from the
// build's start beside the loading and checking, and its check takes that
// result; a build whose toolchain holds probes nothing; a build after the
// JDK changed probes the new one; a JDK whose probe fails fails the build
// with the check's own message, and the next build probes it again.
TEST_F(F7ReuseTest, TheJdkIsProbedOnceFromTheBuildsStart) {
    Build first = F7();
    ASSERT_EQ(first.result, 1) << Messages(first);
    EXPECT_TRUE(first.early_probe);
    EXPECT_EQ(F7VersionProbes(first.tool_record), 1) << first.tool_record;
    EXPECT_EQ(first.tool_record.rfind("java\n  -version\n", 0), 0u) << first.tool_record;
    EXPECT_TRUE(first.tools_ran);

    EditTheDocument();
    const Build held = F7();
    ASSERT_EQ(held.result, 1) << Messages(held);
    const std::map<std::string, std::string> output = Output();
    EXPECT_FALSE(held.early_probe);
    EXPECT_EQ(F7VersionProbes(held.tool_record), 0) << held.tool_record;

    // another JDK
    const std::string jdk2 = farm_.root + "/jdk two";
    for (const char* tool : {"java", "javac", "jarsigner"}) CToolFarm::Link(jdk2 + "/bin/" + tool);
    plugin_.GetGlobalSetting().SetJavaSdkPath(farm_.W(jdk2).c_str());
    const Build other = F7(true);
    ASSERT_EQ(other.result, 1) << Messages(other);
    EXPECT_TRUE(other.early_probe);
    EXPECT_EQ(F7VersionProbes(other.tool_record), 1) << other.tool_record;

    // a JDK whose probe fails, once with the probe taken, once checked anew
    const std::string broken = farm_.root + "/jdk broken";
    for (const char* tool : {"java", "javac"}) {
        CToolFarm::Write(broken + "/bin/" + tool, "#!/bin/sh\necho \"$0 $*\" >> '" + farm_.record + "'\nexit 1\n");
        chmod((broken + "/bin/" + tool).c_str(), 0755);
    }
    CToolFarm::Link(broken + "/bin/jarsigner");
    plugin_.GetGlobalSetting().SetJavaSdkPath(farm_.W(broken).c_str());
    for (int i = 0; i < 2; ++i) {
        const Build failed = F7();
        EXPECT_EQ(failed.result, 0);
        EXPECT_TRUE(failed.early_probe);
        EXPECT_NE(Messages(failed).find("获取当前所使用JDK版本失败"), std::string::npos) << Messages(failed);
        // java, then javac: as the check's own probe runs them
        EXPECT_EQ(failed.tool_record, broken + "/bin/java -version\n" + broken + "/bin/javac -version\n");
    }

    // back to the first JDK: probed again, and the same project as before
    plugin_.GetGlobalSetting().SetJavaSdkPath(farm_.W(farm_.jdk).c_str());
    const Build back = F7(true);
    ASSERT_EQ(back.result, 1) << Messages(back);
    EXPECT_TRUE(back.early_probe);
    EXPECT_EQ(F7VersionProbes(back.tool_record), 1);
    EXPECT_EQ(Output(), output);
}

TEST_F(F7ReuseTest, NothingChangedLeavesTheGeneratedProjectAndStillBuildsTheApk) {
    const Build first = F7();
    ASSERT_EQ(first.result, 1) << Messages(first);
    EXPECT_FALSE(first.reused);
    EXPECT_TRUE(first.tools_ran);
    ASSERT_TRUE(fs::exists(objects_ + gUtf16ToUtf8(kGenerationRecordFileName)));
    const std::map<std::string, int64_t> times = TreeTimes(android_);
    const std::map<std::string, std::string> generated = Output();
    ASSERT_GT(generated.size(), 3u);
    EXPECT_TRUE(generated.count("AndroidManifest.xml"));
    EXPECT_TRUE(generated.count("res/drawable/icon.png"));
    EXPECT_TRUE(generated.count("res/values/extra.xml"));
    struct stat dbg_before;
    ASSERT_EQ(stat((debug_ + "你好安卓.dbg").c_str(), &dbg_before), 0);

    const Build second = F7();
    EXPECT_EQ(second.result, 1) << Messages(second);
    EXPECT_TRUE(second.reused);
    EXPECT_FALSE(second.tools_ran);  // the kept APK comes back
    EXPECT_TRUE(second.apk_restored);
    EXPECT_EQ(TreeTimes(android_), times);  // nothing was written again
    struct stat dbg_after;
    ASSERT_EQ(stat((debug_ + "你好安卓.dbg").c_str(), &dbg_after), 0);
    EXPECT_EQ(dbg_after.st_mtim.tv_nsec, dbg_before.st_mtim.tv_nsec);
    EXPECT_EQ(dbg_after.st_ino, dbg_before.st_ino);
    EXPECT_EQ(Output(), generated);

    // A full build generates the very same project.
    const Build full = F7(true);
    EXPECT_EQ(full.result, 1) << Messages(full);
    EXPECT_FALSE(full.reused);
    EXPECT_EQ(Output(), generated);
}

// Each change, after a build that left everything in place: the next build
// generates again, as a full build would, and the one after it reuses
// again.
TEST_F(F7ReuseTest, EveryChangeTheGenerationDependsOnGeneratesAgain) {
    const std::string record = RecordFile();
    ExpectEachChangeGeneratesAgain({
        {"a document edited", [&] { EditTheDocument(); }, nullptr},
        {"a setting the generation reads", [&] { SetSetting(u"project.target_sdk_version", u"25"); }, nullptr},
        {"a setting added", [&] { SetSetting(u"project.app_ver_name", u"2.0"); }, nullptr},
        {"a generated file deleted", [&] { fs::remove(android_ + "AndroidManifest.xml"); }, nullptr},
        {"a generated file edited by hand, its time kept", [&] { EditKeepingTheTime(android_ + "AndroidManifest.xml"); },
         nullptr},
        {"a file added to the generated project", [&] { CToolFarm::Write(android_ + "src/Stray.java", "class Stray {}"); },
         nullptr},
        {"the icon changed",
         [&] {
             CToolFarm::Write(project_ + "图片/icon.png", "png two");
             SetModificationTime(project_ + "图片/icon.png", 1600000000);
         },
         nullptr},
        {"an alternative of the icon added", [&] { CToolFarm::Write(project_ + "图片/icon-hdpi.png", "png hdpi"); },
         nullptr},
        {"a file added to the configured resource folder",
         [&] { CToolFarm::Write(project_ + "资源/values/more.xml", "<resources/>"); }, nullptr},
        {"a configured resource file changed",
         [&] {
             CToolFarm::Write(project_ + "资源/values/extra.xml", "<resources></resources>");
             SetModificationTime(project_ + "资源/values/extra.xml", 1600000000);
         },
         nullptr},
        {"the debug information deleted", [&] { fs::remove(debug_ + "你好安卓.dbg"); }, nullptr},
        {"the record damaged",
         [&] {
             std::string bytes = CToolFarm::Read(record);
             bytes[bytes.size() / 2] ^= 1;
             std::ofstream(record, std::ios::binary) << bytes;
         },
         nullptr},
        {"the record cut short", [&] { CutTheRecordShort(); }, nullptr},
    });
}

// Release and debug builds each generate their own project; each leaves
// its own in place while nothing changes. A release build keeps its debug
// information beside the record, and a build that reuses the project hands
// that on in the result record.
TEST_F(F7ReuseTest, ReleaseAndDebugEachGenerateTheirOwnProject) {
    ASSERT_EQ(F7().result, 1);
    ASSERT_TRUE(F7().reused);
    info_->request.release = 1;
    const Build release = F7();
    EXPECT_EQ(release.result, 1) << Messages(release);
    EXPECT_FALSE(release.reused);
    const std::map<std::string, std::string> released = ReadTree(android_);
    const std::string copy = objects_ + gUtf16ToUtf8(kGenerationRecordFileName) + ".dbg";
    ASSERT_TRUE(fs::exists(copy));
    const Build release_again = F7();
    EXPECT_EQ(release_again.result, 1) << Messages(release_again);
    EXPECT_TRUE(release_again.reused);
    EXPECT_FALSE(release_again.tools_ran);
    EXPECT_TRUE(release_again.apk_restored);
    EXPECT_EQ(ReadTree(android_), released);
    const Build release_full = F7(true);
    EXPECT_FALSE(release_full.reused);
    EXPECT_EQ(ReadTree(android_), released);

    // The result record of a reusing build holds the saved debug information.
    {
        info_->request.rebuild = 0;
        auto* result = new CCompileResultInfoObject;
        CPACompiler compiler(&plugin_, info_, nullptr, result);
        compiler.SetGenerationClock(F7ReuseClock);
        EXPECT_EQ(compiler.CompileProject(), 1);
        EXPECT_TRUE(compiler.ReusedGeneratedOutput());
        auto* held = dynamic_cast<CPrgGroupDebugInfoObject*>(result->result.held_object);
        ASSERT_NE(held, nullptr);
        auto* saved = new CPrgGroupDebugInfoObject(u"");
        ASSERT_TRUE(saved->LoadGroupDebugInfo(farm_.W(copy).c_str()));
        EXPECT_GT(held->GetDocumentCount(), 0);
        EXPECT_EQ(held->GetDocumentCount(), saved->GetDocumentCount());
        EXPECT_EQ(held->GetResultFileCount(), saved->GetResultFileCount());
        saved->Release();
        result->Release();
    }
    // The copy damaged: the release build generates again.
    std::ofstream(copy, std::ios::binary | std::ios::app) << "x";
    EXPECT_FALSE(F7().reused);
    EXPECT_EQ(ReadTree(android_), released);

    info_->request.release = 0;
    const Build debug = F7();
    EXPECT_EQ(debug.result, 1) << Messages(debug);
    EXPECT_FALSE(debug.reused);
    const std::map<std::string, std::string> debugged = Output();
    EXPECT_NE(ReadTree(android_), released);
    EXPECT_EQ(F7(true).result, 1);
    EXPECT_EQ(Output(), debugged);
    EXPECT_TRUE(F7().reused);
}

// A generation with a message (here: an icon that is not there) stores no
// record: the next build generates again and says it again.
TEST_F(F7ReuseTest, AGenerationWithAMessageIsNeverReused) {
    SetSetting(u"project.icon_file_name", u"图片/没有.png");
    const Build first = F7();
    ASSERT_FALSE(first.messages.empty());
    EXPECT_FALSE(fs::exists(objects_ + gUtf16ToUtf8(kGenerationRecordFileName)));
    const Build second = F7();
    EXPECT_FALSE(second.reused);
    EXPECT_EQ(second.messages, first.messages);
}

// A build whose APK step fails saves no debug information, so it stores no
// record: the next build generates again.
TEST_F(F7ReuseTest, AFailedApkStepLeavesNoRecord) {
    ASSERT_EQ(F7().result, 1);
    ASSERT_TRUE(F7().reused);
    // without the kept APK the step runs
    fs::remove(objects_ + gUtf16ToUtf8(kKeptApkFileName));
    const Build failed = F7FailingIn("javac");
    EXPECT_EQ(failed.result, 0);
    EXPECT_TRUE(failed.reused);  // the project was in place; only the tool failed
    const Build again = F7();
    EXPECT_EQ(again.result, 1) << Messages(again);
    EXPECT_TRUE(again.reused);

    // A generating build that fails in the APK step.
    SetSetting(u"project.app_ver_name", u"3.0");
    const Build generated_and_failed = F7FailingIn("javac");
    EXPECT_EQ(generated_and_failed.result, 0);
    EXPECT_FALSE(generated_and_failed.reused);
    EXPECT_FALSE(fs::exists(objects_ + gUtf16ToUtf8(kGenerationRecordFileName)));
    const Build next = F7();
    EXPECT_EQ(next.result, 1) << Messages(next);
    EXPECT_FALSE(next.reused);
    EXPECT_TRUE(F7().reused);
}

// The debug information is written beside the APK step and takes its name
// only when the build succeeds: a build that fails in a tool leaves the
// last one's file as it was and nothing beside it. A debug build keeps it
// in the debug folder, a release build a copy beside its generation record.
TEST_F(F7ReuseTest, TheDebugInformationTakesItsPlaceOnlyWhenTheBuildSucceeds) {
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "debug");
        info_->request.release = release ? 1 : 0;
        const std::string dbg =
            release ? objects_ + gUtf16ToUtf8(kGenerationRecordFileName) + ".dbg" : debug_ + "你好安卓.dbg";
        const std::string folder = fs::path(dbg).parent_path().string();
        const auto entries = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().rfind(".tessor-save-", 0) == 0) names.push_back(e.path().filename().string());
            return names;
        };
        ASSERT_EQ(F7().result, 1);
        const std::string first = CToolFarm::Read(dbg);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(entries().empty());

        // a member more: the debug information differs
        auto* doc = new CPrgDocData;
        ASSERT_TRUE(gLoadObjectFromFile(*doc, farm_.W(document_).c_str()));
        Add(doc->GetRootGroup().GetElementAt(1), 1, PRG_VARIABLE, release ? u"发布计数" : u"调试计数")
            ->SetTypeText(u"整数");
        doc->NumberRows();
        ASSERT_TRUE(gSaveObjectToFile(*doc, farm_.W(document_).c_str()));
        doc->Release();
        const Build failed = F7FailingIn("javac");
        EXPECT_EQ(failed.result, 0);
        EXPECT_FALSE(failed.reused);
        EXPECT_EQ(CToolFarm::Read(dbg), first);
        EXPECT_TRUE(entries().empty());  // no temporary file left behind

        const Build built = F7();
        ASSERT_EQ(built.result, 1) << Messages(built);
        const std::string second = CToolFarm::Read(dbg);
        EXPECT_NE(second, first);
        EXPECT_TRUE(entries().empty());
        // what was written is the whole form, which loads
        auto* loaded = new CPrgGroupDebugInfoObject(u"");
        EXPECT_TRUE(loaded->LoadGroupDebugInfo(farm_.W(dbg).c_str()));
        EXPECT_GT(loaded->GetResultFileCount(), 0);
        loaded->Release();
    }
}

// Every file below a folder with its inode, link count and modification time.
std::map<std::string, std::vector<int64_t>> TreeStats(const std::string& folder) {
    std::map<std::string, std::vector<int64_t>> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (entry.is_regular_file() && stat(entry.path().c_str(), &st) == 0)
            out[fs::relative(entry.path(), folder).string()] = {
                int64_t(st.st_ino), int64_t(st.st_nlink), int64_t(st.st_mode),
                int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return out;
}

// A folder's path without a trailing '/', so that a link there is not
// followed.
std::string FolderWithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Every regular file below a folder (none through a link) held open as it
// stands, so that one removed or replaced afterwards can still be checked.
class CHeldFiles {
public:
    explicit CHeldFiles(const std::string& folder) : folder_(FolderWithoutSlash(folder)) {
        if (!fs::is_directory(fs::symlink_status(folder_))) return;
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            struct stat st;
            const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0) continue;
            if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                close(fd);
                continue;
            }
            files_[fs::relative(entry.path(), folder_).string()] = {fd, st.st_nlink,
                                                                     CToolFarm::Read(entry.path().string())};
        }
    }
    ~CHeldFiles() {
        for (const auto& [name, file] : files_) close(file.fd);
    }
    CHeldFiles(const CHeldFiles&) = delete;
    CHeldFiles& operator=(const CHeldFiles&) = delete;
    size_t Count() const { return files_.size(); }
    // The held files no longer in their place (removed, or another inode
    // under the name), each checked to have lost that name and to hold the
    // bytes it held: nothing was written through it.
    std::set<std::string> Renewed() const {
        std::set<std::string> out;
        for (const auto& [name, file] : files_) {
            struct stat held, now;
            if (fstat(file.fd, &held) != 0) {
                ADD_FAILURE() << name;
                continue;
            }
            if (lstat((folder_ + "/" + name).c_str(), &now) == 0 && now.st_ino == held.st_ino &&
                now.st_dev == held.st_dev)
                continue;
            out.insert(name);
            EXPECT_EQ(held.st_nlink + 1, file.links) << name;
            std::string bytes(file.bytes.size() + 1, '\0');
            const ssize_t n = pread(file.fd, bytes.data(), bytes.size(), 0);
            bytes.resize(n > 0 ? size_t(n) : 0);
            EXPECT_EQ(bytes, file.bytes) << name;
        }
        return out;
    }

private:
    struct Held {
        int fd;
        nlink_t links;
        std::string bytes;
    };
    std::string folder_;
    std::map<std::string, Held> files_;
};

// The IDE's build command empties the Android project folder and the linker
// output before every build; the host offers the pinyin plug-in (a copy of
// the real module, loaded from the test's folder), so the output names are
// ASCII names made from pinyin.
class F7KeptCopyTest : public F7ReuseTest {
protected:
    void AddPlugins() override {
        empty_folders_ = true;
        file_clock_ = F7LaterClock;
        pinyin_module_ = farm_.root + "/spellin.qmx";
        fs::copy_file(std::string(PLUGIN_DIR) + "spellin.qmx", pinyin_module_);
        std::string error;
        ASSERT_TRUE(owner_.OfferModule(pinyin_module_, kPinyinPluginId, &error)) << error;
    }
    // A program document with one more window class, made from the sample's.
    void WriteSecondWindow(const std::string& path, const char16_t* name) {
        auto* doc = new CPrgDocData;
        ASSERT_TRUE(gLoadObjectFromFile(*doc, farm_.W(document_).c_str()));
        doc->GetRootGroup().GetElementAt(1)->SetText(name);
        doc->NumberRows();
        ASSERT_TRUE(gSaveObjectToFile(*doc, farm_.W(path).c_str()));
        doc->Release();
    }
    std::string pinyin_module_;
};

TEST_F(F7KeptCopyTest, NothingChangedRestoresTheKeptCopyIntoTheEmptiedFolder) {
    const Build first = F7();
    ASSERT_EQ(first.result, 1) << Messages(first);
    EXPECT_FALSE(first.reused);
    ASSERT_TRUE(fs::is_directory(Copy()));
    const std::map<std::string, std::string> generated = Output();
    ASSERT_GT(generated.size(), 3u);
    const bool ascii = std::any_of(generated.begin(), generated.end(), [](const auto& file) {
        return file.first.find("rg_QiDongLei.java") != std::string::npos;
    });
    EXPECT_TRUE(ascii) << "the output names come from the pinyin plug-in";
    // The copy holds the generated project only (made before the APK step).
    EXPECT_EQ(ReadTree(Copy()), ReadTree(android_));
    const std::map<std::string, std::vector<int64_t>> kept = TreeStats(Copy());
    const std::map<std::string, int64_t> times = TreeTimes(android_);

    const Build second = F7();
    EXPECT_EQ(second.result, 1) << Messages(second);
    EXPECT_TRUE(second.reused);
    EXPECT_TRUE(second.restored);
    EXPECT_FALSE(second.loaded);     // the files' stamps vouch for the documents
    EXPECT_FALSE(second.tools_ran);  // the kept APK comes back
    EXPECT_TRUE(second.apk_restored);
    EXPECT_EQ(Output(), generated);
    EXPECT_EQ(TreeTimes(android_), times);  // modification times as generated
    EXPECT_EQ(TreeStats(Copy()), kept);     // the copy is left as it was
    // Real copies, never links to the kept files.
    for (const auto& [name, stat] : TreeStats(android_)) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(kept.count(name));
        EXPECT_NE(stat[0], kept.at(name)[0]);
        EXPECT_EQ(stat[1], 1);
        EXPECT_EQ(stat[2], kept.at(name)[2]);
    }

    // Left in place when the folder is not emptied; a rebuild always
    // generates, the very same project.
    empty_folders_ = false;
    const Build in_place = F7();
    EXPECT_TRUE(in_place.reused);
    EXPECT_FALSE(in_place.restored);
    EXPECT_EQ(Output(), generated);
    empty_folders_ = true;
    const Build full = F7(true);
    EXPECT_EQ(full.result, 1) << Messages(full);
    EXPECT_FALSE(full.reused);
    EXPECT_EQ(Output(), generated);
    EXPECT_TRUE(F7().restored);

    // A document saved again with the same bytes and time: its stamp no
    // longer vouches, so the next build loads the documents, finds them
    // unchanged and restores; the one after it needs no document again.
    const std::string bytes = CToolFarm::Read(document_);
    struct stat st;
    ASSERT_EQ(stat(document_.c_str(), &st), 0);
    fs::remove(document_);
    CToolFarm::Write(document_, bytes);
    const struct timespec same_time[2] = {{0, UTIME_OMIT}, st.st_mtim};
    utimensat(AT_FDCWD, document_.c_str(), same_time, 0);
    const Build saved_again = F7();
    EXPECT_TRUE(saved_again.loaded);
    EXPECT_TRUE(saved_again.restored);
    EXPECT_EQ(Output(), generated);
    const Build after = F7();
    EXPECT_FALSE(after.loaded);
    EXPECT_TRUE(after.restored);
    EXPECT_EQ(Output(), generated);

    // With the real clock, files changed in the last two seconds never
    // vouch: the documents are loaded every time, the copy restored all
    // the same.
    file_clock_ = nullptr;
    fs::remove(document_);
    CToolFarm::Write(document_, bytes);
    utimensat(AT_FDCWD, document_.c_str(), same_time, 0);
    for (int i = 0; i < 2; ++i) {
        const Build recent = F7();
        EXPECT_TRUE(recent.loaded);
        EXPECT_TRUE(recent.restored);
        EXPECT_EQ(Output(), generated);
    }
}

// A Java compiler error after a build that loaded no document: the
// documents are loaded then, to place the error on its element.
TEST_F(F7KeptCopyTest, AJavaErrorLoadsTheDocumentsToPlaceIt) {
    ASSERT_EQ(F7().result, 1);
    ASSERT_FALSE(F7().loaded);
    // without the kept APK the step runs
    fs::remove(objects_ + gUtf16ToUtf8(kKeptApkFileName));
    const Build failed = F7FailingIn("javac");
    EXPECT_EQ(failed.result, 0);
    EXPECT_TRUE(failed.restored);
    EXPECT_TRUE(failed.loaded);
    EXPECT_NE(Messages(failed).find("failing as asked"), std::string::npos) << Messages(failed);
}

// The kept APK: with the Android project folder and the linker output
// emptied before every build, a build with nothing changed brings the APK
// of the last build back from the object folder and runs no tool; the
// keystores are the test's own.
class F7KeptApkTest : public F7KeptCopyTest {
protected:
    void SetUp() override {
        F7KeptCopyTest::SetUp();
        debug_keystore_ = farm_.root + "/keys/qdebug.keystore";
        release_keystore_ = farm_.root + "/keys/qrelease.keystore";
        CToolFarm::Write(release_keystore_, "release keys");
        CPAGlobalSetting& global = plugin_.GetGlobalSetting();
        global.debug_keystore.SetText(farm_.W(debug_keystore_).c_str());
        global.release_keystore.SetText(farm_.W(release_keystore_).c_str());
    }
    std::string Apk() const { return output_ + "你好安卓.apk"; }
    std::string KeptApk() const { return objects_ + gUtf16ToUtf8(kKeptApkFileName); }
    std::string ApkRecord() const { return objects_ + gUtf16ToUtf8(kApkRecordFileName); }
    // The build restored the kept APK: no tool ran, the APK in the linker
    // output is a real copy of the kept one, and the result record is the
    // step's.
    void ExpectRestored(const Build& b, const Build& built) {
        EXPECT_EQ(b.result, 1) << Messages(b);
        EXPECT_TRUE(b.apk_restored);
        EXPECT_EQ(b.tool_record, "");
        const std::string path = gUtf16ToUtf8(b.result_path);
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(CToolFarm::Read(path), CToolFarm::Read(KeptApk()));
        struct stat apk, kept;
        ASSERT_EQ(stat(path.c_str(), &apk), 0);
        ASSERT_EQ(stat(KeptApk().c_str(), &kept), 0);
        EXPECT_NE(apk.st_ino, kept.st_ino);
        EXPECT_EQ(apk.st_nlink, 1u);
        EXPECT_EQ(apk.st_size, kept.st_size);
        EXPECT_EQ(apk.st_mtim.tv_nsec, kept.st_mtim.tv_nsec);
        EXPECT_EQ(b.result_path, built.result_path);
        EXPECT_EQ(b.launch_component, built.launch_component);
        EXPECT_EQ(b.main_package, built.main_package);
        EXPECT_TRUE(b.holds_debug_info);
        EXPECT_EQ(b.messages, built.messages);
    }
    // The build ran the APK step.
    void ExpectBuilt(const Build& b) {
        EXPECT_EQ(b.result, 1) << Messages(b);
        EXPECT_FALSE(b.apk_restored);
        EXPECT_TRUE(b.tools_ran);
        EXPECT_NE(b.tool_record.find("zipalign\n"), std::string::npos);
        const std::string path = gUtf16ToUtf8(b.result_path);
        EXPECT_EQ(path.rfind(output_, 0), 0u) << path;
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(CToolFarm::Read(path), CToolFarm::Read(KeptApk()));
    }
    std::string debug_keystore_, release_keystore_;
};

TEST_F(F7KeptApkTest, NothingChangedRestoresTheKeptApkAndRunsNoTool) {
    const Build first = F7();
    ASSERT_EQ(first.result, 1) << Messages(first);
    ExpectBuilt(first);
    ASSERT_TRUE(fs::exists(ApkRecord()));
    EXPECT_EQ(first.result_path, farm_.W(Apk()));
    EXPECT_FALSE(first.main_package.empty());
    EXPECT_FALSE(first.launch_component.empty());
    // No password in the record.
    EXPECT_EQ(CToolFarm::Read(ApkRecord()).find("quarnel"), std::string::npos);
    const std::u16string password = kDefaultKeyPassword;
    EXPECT_EQ(CToolFarm::Read(ApkRecord())
                  .find(std::string(reinterpret_cast<const char*>(password.data()), password.size() * 2)),
              std::string::npos);

    const Build second = F7();
    ExpectRestored(second, first);
    EXPECT_TRUE(second.restored);
    EXPECT_FALSE(second.loaded);
    // The restore writes no tool step's message; every line it writes the
    // step wrote too.
    EXPECT_LT(second.all_lines.size(), first.all_lines.size());
    for (const std::u16string& line : second.all_lines)
        EXPECT_NE(std::find(first.all_lines.begin(), first.all_lines.end(), line), first.all_lines.end())
            << gUtf16ToUtf8(line);
    // Again, and with the folders left as they are.
    ExpectRestored(F7(), first);
    empty_folders_ = false;
    ExpectRestored(F7(), first);
    empty_folders_ = true;

    // The first build after a start checks the toolchain as the step
    // would (only the version probes run), then restores.
    plugin_.GetToolchainInputs().Clear();
    const Build after_start = F7();
    EXPECT_EQ(after_start.result, 1) << Messages(after_start);
    EXPECT_TRUE(after_start.apk_restored);
    // every tool that ran was started with "-version" alone
    std::istringstream record(after_start.tool_record);
    std::vector<std::string> runs;
    for (std::string line; std::getline(record, line);) {
        if (line.rfind("  ", 0) != 0) runs.push_back(line + ":");
        else if (!runs.empty()) runs.back() += line;
    }
    EXPECT_FALSE(runs.empty());
    for (const std::string& run : runs) EXPECT_EQ(run.substr(run.find(':')), ":  -version") << run;
    ExpectRestored(F7(), first);
}

// Each change the APK depends on: the next build runs the APK step and keeps
// its APK, and the one after it restores that again.
TEST_F(F7KeptApkTest, EveryChangeTheApkDependsOnRunsTheStepAgain) {
    struct ApkChange {
        const char* name;
        std::function<void()> change;
        bool rebuild;
    };
    CPAGlobalSetting& global = plugin_.GetGlobalSetting();
    const std::string other_keystore = farm_.root + "/keys/other.keystore";
    CToolFarm::Write(other_keystore, "other keys");
    auto replace_file = [](const std::string& path, const std::string& bytes) {
        fs::remove(path);
        CToolFarm::Write(path, bytes);
    };
    // the link to the recording tool becomes a copy of it
    auto replace_tool = [](const std::string& path) {
        fs::remove(path);
        fs::copy_file(RECORD_TOOL, path);
        fs::permissions(path, fs::perms::owner_all);
    };
    const std::vector<ApkChange> changes = {
        {"a tool binary replaced", [&] { replace_tool(farm_.jdk + "/bin/javac"); }, false},
        {"a build tool replaced", [&] { replace_tool(farm_.sdk + "/build-tools/23.0.0/zipalign"); }, false},
        {"the ApkBuilder's jar changed", [&] { replace_file(farm_.sdk + "/tools/lib/sdklib.jar", "jar two"); }, false},
        {"android.jar changed", [&] { replace_file(farm_.AndroidJar(), "jar two"); }, false},
        {"the keystore replaced", [&] { replace_file(debug_keystore_, "new keys"); }, false},
        {"the keystore edited, its time kept", [&] { EditKeepingTheTime(debug_keystore_); }, false},
        {"the password file changed", [&] { ASSERT_TRUE(gSetKeyPassword(KEY_PASSWORD_DEBUG, u"另一个口令")); }, false},
        {"the password back to the default", [&] { ASSERT_TRUE(gSetKeyPassword(KEY_PASSWORD_DEBUG, u"")); }, false},
        {"the key alias", [&] { global.debug_key_alias.SetText(u"otheralias"); }, false},
        {"the keystore path", [&] { global.debug_keystore.SetText(farm_.W(other_keystore).c_str()); }, false},
        {"the signature algorithm", [&] { global.sign_signature_algorithm.SetText(u"SHA256withRSA"); }, false},
        {"the tools' detail messages", [&] { global.out_compiling_detail_msg = !global.out_compiling_detail_msg; },
         false},
        {"the APK's name", [&] { SetSetting(u"project.out_apk_file_pure_name", u"别名"); }, false},
        {"the APK's name back", [&] { SetSetting(u"project.out_apk_file_pure_name", u""); }, false},
        {"the kept APK deleted", [&] { fs::remove(KeptApk()); }, false},
        {"the kept APK cut short", [&] { std::ofstream(KeptApk(), std::ios::binary) << ""; }, false},
        {"the kept APK edited, its time kept", [&] { EditKeepingTheTime(KeptApk()); }, false},
        {"the kept APK's record damaged",
         [&] {
             std::string bytes = CToolFarm::Read(ApkRecord());
             bytes[bytes.size() / 2] ^= 1;
             std::ofstream(ApkRecord(), std::ios::binary) << bytes;
         },
         false},
        {"the kept APK's record deleted", [&] { fs::remove(ApkRecord()); }, false},
        {"a document edited", [&] { EditTheDocument(); }, false},
        {"a rebuild", [] {}, true},
        {"a release build", [&] { info_->request.release = 1; }, false},
        {"a debug build again", [&] { info_->request.release = 0; }, false},
    };
    Build built = F7();
    ASSERT_EQ(built.result, 1) << Messages(built);
    ExpectRestored(F7(), built);
    for (const ApkChange& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        const Build changed = F7(c.rebuild);
        ExpectBuilt(changed);
        if (HasFailure()) return;
        // a password reaches the signer, and never the record
        EXPECT_EQ(CToolFarm::Read(ApkRecord()).find("另一个口令"), std::string::npos);
        ExpectRestored(F7(), changed);
        if (HasFailure()) return;
    }
    // The signer got the new password when it was set.
    ASSERT_TRUE(gSetKeyPassword(KEY_PASSWORD_DEBUG, u"第三个口令"));
    const Build signed_again = F7();
    ExpectBuilt(signed_again);
    EXPECT_NE(signed_again.tool_record.find("第三个口令"), std::string::npos);
}

// A failed APK step leaves no kept APK, and the next build runs the tools.
TEST_F(F7KeptApkTest, AFailedStepKeepsNoApk) {
    ASSERT_EQ(F7().result, 1);
    ASSERT_TRUE(fs::exists(KeptApk()));
    CToolFarm::Write(debug_keystore_ + ".new", "changed keys");
    fs::rename(debug_keystore_ + ".new", debug_keystore_);
    for (const char* tool : {"javac", "jarsigner", "zipalign"}) {
        SCOPED_TRACE(tool);
        const Build failed = F7FailingIn(tool);
        EXPECT_EQ(failed.result, 0);
        EXPECT_FALSE(failed.apk_restored);
        EXPECT_FALSE(fs::exists(KeptApk()));
        EXPECT_FALSE(fs::exists(ApkRecord()));
        const Build next = F7();
        ExpectBuilt(next);
        EXPECT_TRUE(next.reused);
        const Build after = F7();
        ExpectRestored(after, next);
        // the next failure needs the step to run
        fs::remove(KeptApk());
    }
}

// A build that dies while it restores the kept APK (here: half of it
// copied) leaves the APK of the last build, or none where the linker output
// was emptied, never a part of one.
void CutTheCopyAndDie(const std::u16string& to) {
    const std::string path = gUtf16ToUtf8(to);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && truncate(path.c_str(), st.st_size / 2) == 0) _exit(7);
    _exit(8);
}

TEST_F(F7KeptApkTest, ABuildThatDiesRestoringTheApkLeavesNoPartOfOne) {
    const Build first = F7();
    ExpectBuilt(first);
    const std::string whole = CToolFarm::Read(KeptApk());
    ASSERT_FALSE(whole.empty());  // half of it is less
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "emptied" : "left");
        empty_folders_ = emptied;
        // (the documents of the build before are released on a thread of
        // the plug-in's: the death test forks this process, and a child
        // forked while that thread frees memory would wait for its
        // allocator's lock for ever)
        plugin_.GetDocumentReleaser().Wait();
        EXPECT_EXIT(
            {
                gSetKeptFileCopyHook(CutTheCopyAndDie);
                F7();
                _exit(9);
            },
            ::testing::ExitedWithCode(7), "");
        if (emptied) {
            EXPECT_TRUE(!fs::exists(Apk()) || CToolFarm::Read(Apk()) == whole);
        } else {
            ASSERT_TRUE(fs::exists(Apk()));
            EXPECT_EQ(CToolFarm::Read(Apk()), whole);
        }
    }
    // what the dead build left beside the APK does not stop the next one
    empty_folders_ = true;
    ExpectRestored(F7(), first);
}

// The program files' stamps vouch for their content only when no file
// changed (content or status) within the margin before they were stamped.
TEST(F7SourceStamps, FilesChangedJustBeforeDoNotVouch) {
    CToolFarm farm;
    const std::string a = farm.root + "/a.q", b = farm.root + "/b.q";
    CToolFarm::Write(a, "one");
    CToolFarm::Write(b, "two");
    SetModificationTime(a, 1600000000);
    SetModificationTime(b, 1600000000);
    const std::u16string wa = farm.W(a), wb = farm.W(b), missing = farm.W(farm.root + "/c.q");
    const char16_t* both[] = {wa.c_str(), wb.c_str()};
    // the later of the two files' status changes
    int64_t changed = 0;
    for (const std::string& path : {a, b}) {
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        changed = std::max(changed, int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);
    }
    CGenRecordBytes later, at_change, no_check;
    EXPECT_TRUE(gStampGenSources(both, 2, changed + 1, later));
    // the modification times are old, but a status changed at that instant
    EXPECT_FALSE(gStampGenSources(both, 2, changed, at_change));
    EXPECT_TRUE(gStampGenSources(both, 2, 0, no_check));
    EXPECT_EQ(later.bytes, at_change.bytes);
    const char16_t* with_missing[] = {wa.c_str(), missing.c_str()};
    CGenRecordBytes gone;
    EXPECT_FALSE(gStampGenSources(with_missing, 2, 0, gone));
    // The same bytes written again: another stamp.
    fs::remove(b);
    CToolFarm::Write(b, "two");
    SetModificationTime(b, 1600000000);
    CGenRecordBytes again;
    gStampGenSources(both, 2, 0, again);
    EXPECT_NE(again.bytes, no_check.bytes);
}

// Every entry below a folder (never through a link): its kind and mode, and
// a file's modification time and bytes, a link's target; for anything but
// a folder, what stands there.
std::map<std::string, std::string> CopyEntries(const std::string& folder_path) {
    const std::string folder = FolderWithoutSlash(folder_path);
    std::map<std::string, std::string> out;
    if (!fs::is_directory(fs::symlink_status(folder))) {
        out[""] = fs::exists(fs::symlink_status(folder)) ? "not a folder" : "missing";
        return out;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        std::ostringstream d;
        if (lstat(entry.path().c_str(), &st) != 0) {
            d << "?";
        } else {
            d << std::oct << (st.st_mode & 07777) << std::dec;
            if (S_ISDIR(st.st_mode))
                d << " folder";
            else if (S_ISLNK(st.st_mode))
                d << " link to " << fs::read_symlink(entry.path()).string();
            else
                d << " file " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << " "
                  << CToolFarm::Read(entry.path().string());
        }
        out[fs::relative(entry.path(), folder).string()] = d.str();
    }
    return out;
}

// A copy's two stamps are what gStampGenTree gives of both trees now.
void ExpectTreeStamps(const CToolFarm& farm, const std::string& source, const CGenRecordBytes& from_stamp,
                      const std::string& copy, const CGenRecordBytes& to_stamp) {
    CGenRecordBytes source_now, copy_now;
    gStampGenTree(farm.W(source), source_now);
    gStampGenTree(farm.W(copy), copy_now);
    EXPECT_EQ(from_stamp.bytes, source_now.bytes);
    EXPECT_EQ(to_stamp.bytes, copy_now.bytes);
}

// The kept copy brought up to date in place, case by case, each from a
// copy made where none was: what matches stays (the same inode, given the
// source's mode and time), everything else is removed or made anew, never
// through a link, and both stamps are what gStampGenTree gives afterwards.
TEST(F7RefreshCopy, KeepsWhatMatchesAndRenewsTheRest) {
    struct RefreshCase {
        const char* name;
        // source, copy and a folder beside them, each ending in '/'
        std::function<void(const std::string&, const std::string&, const std::string&)> change;
        std::set<std::string> renewed;  // files of the copy removed or replaced
        // the first refresh fails (the source changes under it) and leaves
        // the source as it was; the next one succeeds
        bool fails_once = false;
    };
    const auto write_at = [](const std::string& path, const std::string& bytes, int64_t seconds) {
        CToolFarm::Write(path, bytes);
        SetModificationTime(path, seconds);
    };
    const std::vector<RefreshCase> cases = {
        {"nothing changed", [](auto&, auto&, auto&) {}, {}},
        {"a file's time and mode, a folder's mode",
         [](const std::string& source, auto&, auto&) {
             SetModificationTime(source + "a.txt", 1700000000);
             chmod((source + "a.txt").c_str(), 0600);
             chmod((source + "pkg").c_str(), 0750);
         },
         {}},
        {"the same size, other bytes",
         [&](const std::string& source, auto&, auto&) { write_at(source + "a.txt", "alphA", 1600000001); },
         {"a.txt"}},
        {"the copy's file edited, its size and time kept",
         [&](auto&, const std::string& copy, auto&) { write_at(copy + "b.txt", "bytes of b.txT", 1600000002); },
         {"b.txt"}},
        {"another size",
         [](const std::string& source, auto&, auto&) { CToolFarm::Write(source + "b.txt", "bravo two"); },
         {"b.txt"}},
        {"a file removed", [](const std::string& source, auto&, auto&) { fs::remove(source + "old/e.txt"); },
         {"old/e.txt"}},
        {"a folder removed", [](const std::string& source, auto&, auto&) { fs::remove_all(source + "old"); },
         {"old/e.txt", "old/deep/f.txt"}},
        {"a stray file and folder in the copy",
         [](auto&, const std::string& copy, auto&) {
             CToolFarm::Write(copy + "stray.txt", "stray");
             CToolFarm::Write(copy + "pkg/stray/g.txt", "golf");
         },
         {"stray.txt", "pkg/stray/g.txt"}},
        {"a new folder and file",
         [](const std::string& source, auto&, auto&) {
             CToolFarm::Write(source + "new/deeper/h.txt", "hotel");
             CToolFarm::Write(source + "i.txt", "india");
             CToolFarm::MakeDirs(source + "empty");
         },
         {}},
        {"a file where the copy has a folder",
         [](const std::string& source, auto&, auto&) {
             fs::remove_all(source + "pkg/sub");
             CToolFarm::Write(source + "pkg/sub", "now a file");
         },
         {"pkg/sub/d.java"}},
        {"a folder where the copy has a file",
         [](const std::string& source, auto&, auto&) {
             fs::remove(source + "a.txt");
             CToolFarm::Write(source + "a.txt/j.txt", "juliet");
         },
         {"a.txt"}},
        {"a link in the copy to a file with the same bytes and time",
         [&](auto&, const std::string& copy, const std::string& beside) {
             write_at(beside + "a.txt", "alpha", 1600000001);
             fs::remove(copy + "a.txt");
             fs::create_symlink(beside + "a.txt", copy + "a.txt");
         },
         {}},
        {"a link in the copy to a folder with the same files",
         [](auto&, const std::string& copy, const std::string& beside) {
             fs::copy(copy + "pkg", beside + "pkg", fs::copy_options::recursive);
             fs::remove_all(copy + "pkg");
             fs::create_symlink(beside + "pkg", copy + "pkg");
         },
         {}},
        {"a second name in the copy of a file with the same bytes and time",
         [&](const std::string& source, const std::string& copy, const std::string& beside) {
             chmod((source + "a.txt").c_str(), 0600);
             write_at(beside + "a.txt", "alpha", 1600000001);
             fs::remove(copy + "a.txt");
             fs::create_hard_link(beside + "a.txt", copy + "a.txt");
         },
         {"a.txt"}},
        {"the copy's file a second name of the source's",
         [](const std::string& source, const std::string& copy, auto&) {
             chmod((source + "a.txt").c_str(), 0600);
             fs::remove(copy + "a.txt");
             fs::create_hard_link(source + "a.txt", copy + "a.txt");
         },
         {"a.txt"}, true},
        {"the copy deleted", [](auto&, const std::string& copy, auto&) { fs::remove_all(copy); }, {}},
        {"a file in place of the copy",
         [](auto&, const std::string& copy, auto&) {
             fs::remove_all(copy);
             CToolFarm::Write(copy.substr(0, copy.size() - 1), "not a folder");
         },
         {}},
        {"a link in place of the copy",
         [](auto&, const std::string& copy, const std::string& beside) {
             const std::string folder = copy.substr(0, copy.size() - 1);
             fs::rename(folder, beside + "kept");
             fs::create_symlink(beside + "kept", folder);
         },
         {}},
    };
    CToolFarm farm;
    int index = 0;
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = farm.root + "/refresh" + std::to_string(index++) + "/";
        const std::string source = base + "project/", copy = base + "kept/", beside = base + "beside/";
        CToolFarm::MakeDirs(beside);
        int64_t second = 1600000000;
        for (const char* file : {"a.txt", "b.txt", "run.sh", "pkg/c.java", "pkg/sub/d.java", "old/e.txt",
                                 "old/deep/f.txt"})
            write_at(source + file, std::string(file) == "a.txt" ? "alpha" : std::string("bytes of ") + file, ++second);
        chmod((source + "run.sh").c_str(), 0755);
        chmod((source + "pkg/c.java").c_str(), 0666);  // more than the usual umask lets a new file have
        CGenRecordBytes made_from, made;
        ASSERT_TRUE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), made_from, made));
        ASSERT_EQ(CopyEntries(copy), CopyEntries(source));

        c.change(source, copy, beside);
        const std::map<std::string, std::string> beside_before = CopyEntries(beside);
        const CHeldFiles held(copy);
        CGenRecordBytes from_stamp, to_stamp;
        if (c.fails_once) {
            const std::map<std::string, std::string> source_before = CopyEntries(source);
            EXPECT_FALSE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), from_stamp, to_stamp));
            EXPECT_EQ(CopyEntries(source), source_before);
            from_stamp = to_stamp = CGenRecordBytes{};
        }
        EXPECT_TRUE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), from_stamp, to_stamp));
        EXPECT_EQ(CopyEntries(copy), CopyEntries(source));
        EXPECT_EQ(held.Renewed(), c.renewed);
        EXPECT_EQ(CopyEntries(beside), beside_before);  // nothing written through a link
        ExpectTreeStamps(farm, source, from_stamp, copy, to_stamp);
    }
}

// What the refresh cannot copy fails it, as the copy fails: a link or a
// file of another kind in the generated project.
TEST(F7RefreshCopy, ALinkInTheSourceFails) {
    CToolFarm farm;
    const std::string source = farm.root + "/project/", copy = farm.root + "/kept/";
    CToolFarm::Write(source + "a.txt", "alpha");
    CGenRecordBytes from_stamp, to_stamp;
    ASSERT_TRUE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), from_stamp, to_stamp));
    fs::create_symlink(source + "a.txt", source + "b.txt");
    EXPECT_FALSE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), from_stamp, to_stamp));
    fs::remove(source + "b.txt");
    ASSERT_EQ(mkfifo((source + "b.txt").c_str(), 0600), 0);
    EXPECT_FALSE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), from_stamp, to_stamp));
}

// A refresh of a project of many packages takes its folders side by side:
// what changed in them is copied anew, what the copy holds and the source
// does not goes (whatever it is), what stayed the same keeps its file, and
// both stamps are those of a refresh one by one. A folder it cannot copy
// fails the refresh.
TEST(F7RefreshCopy, ManyFoldersRefreshedSideBySideAsOneByOne) {
    CToolFarm farm;
    const std::string source = farm.root + "/project/", copy = farm.root + "/kept/";
    int64_t second = 1600000000;
    const auto write = [&](const std::string& path, const std::string& bytes) {
        CToolFarm::Write(path, bytes);
        SetModificationTime(path, ++second);
    };
    for (int p = 0; p < 12; ++p) {
        const std::string package = source + "src/p" + std::to_string(p) + "/";
        for (const char* file : {"A.java", "B.java", "inner/C.java"}) write(package + file, package + file);
    }
    write(source + "AndroidManifest.xml", "manifest");
    CGenRecordBytes made_from, made;
    ASSERT_TRUE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), made_from, made));
    ASSERT_EQ(CopyEntries(copy), CopyEntries(source));

    write(source + "src/p2/A.java", "changed");              // changed in place
    fs::remove_all(source + "src/p4");                        // a package gone
    write(source + "src/p12/N.java", "new");                  // a package new
    fs::remove_all(copy + "src/p6/inner");                    // in the copy: a file where a folder belongs,
    CToolFarm::Write(copy + "src/p6/inner", "not a folder");
    fs::remove_all(copy + "src/p7");                          // a file where a package belongs,
    CToolFarm::Write(copy + "src/p7", "not a folder");
    write(copy + "src/p8/Stale.java", "stale");               // a file the source does not have,
    write(copy + "src/zz/Old.java", "old");                   // and a package
    chmod((source + "src/p9").c_str(), 0750);                 // a folder's mode changed
    const CHeldFiles held(copy);
    CGenRecordBytes from_stamp, to_stamp;
    ASSERT_TRUE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), from_stamp, to_stamp));
    EXPECT_EQ(CopyEntries(copy), CopyEntries(source));
    EXPECT_EQ(held.Renewed(), (std::set<std::string>{"src/p2/A.java", "src/p4/A.java", "src/p4/B.java",
                                                    "src/p4/inner/C.java", "src/p6/inner", "src/p7",
                                                    "src/p8/Stale.java", "src/zz/Old.java"}));
    ExpectTreeStamps(farm, source, from_stamp, copy, to_stamp);

    fs::create_symlink(source + "src/p0/A.java", source + "src/p10/L.java");
    CGenRecordBytes from_again, to_again;
    EXPECT_FALSE(gRefreshGeneratedCopy(farm.W(source), farm.W(copy), from_again, to_again));
}

// A generated project of many packages: its folders are copied side by
// side, and the copy and both stamps are those of a copy made one by one
// (the stamps are what gStampGenTree gives, in the listing's order). What
// cannot be copied in any of those folders fails the whole copy.
TEST(F7RestoreCopy, ManyFoldersCopiedSideBySideAsOneByOne) {
    CToolFarm farm;
    const std::string source = farm.root + "/kept/", target = farm.root + "/project/";
    int64_t second = 1600000000;
    for (int p = 0; p < 12; ++p) {
        const std::string package = source + "src/p" + std::to_string(p) + "/";
        for (const char* file : {"A.java", "B.java", "inner/C.java"}) {
            CToolFarm::Write(package + file, package + file);
            SetModificationTime(package + file, ++second);
        }
        if (p % 3 == 0) chmod((package + "A.java").c_str(), 0640);
        if (p == 5) chmod((package + "inner").c_str(), 0750);
    }
    CToolFarm::Write(source + "src/Top.java", "top");
    CToolFarm::Write(source + "AndroidManifest.xml", "manifest");
    CToolFarm::MakeDirs(target);
    CGenRecordBytes from_stamp, to_stamp;
    ASSERT_TRUE(gCopyGeneratedTree(farm.W(source), farm.W(target), from_stamp, to_stamp));
    EXPECT_EQ(CopyEntries(target), CopyEntries(source));
    ExpectTreeStamps(farm, source, from_stamp, target, to_stamp);

    fs::create_symlink(source + "src/p0/A.java", source + "src/p9/L.java");
    const std::string again = farm.root + "/again/";
    CToolFarm::MakeDirs(again);
    CGenRecordBytes from_again, to_again;
    EXPECT_FALSE(gCopyGeneratedTree(farm.W(source), farm.W(again), from_again, to_again));
}

// Each change, with the Android project folder emptied before every build:
// the next build generates again, as a full build would, and the one after
// it restores the new kept copy.
TEST_F(F7KeptCopyTest, EveryChangeGeneratesAgain) {
    const std::string second = project_ + "第二窗口.q", renamed = project_ + "另一窗口.q";
    std::map<std::string, std::string> before_added;
    ExpectEachChangeGeneratesAgain({
        {"a document edited", [&] { EditTheDocument(); }, [&] { EXPECT_NE(ReadTree(android_).size(), 0u); }},
        {"a document added",
         [&] {
             before_added = ReadTree(android_);
             WriteSecondWindow(second, u"第二窗口");
             SetDocuments({document_, second});
         },
         [&] { EXPECT_GT(ReadTree(android_).size(), before_added.size()); }},
        {"a document renamed, its class too",
         [&] {
             fs::remove(second);
             WriteSecondWindow(renamed, u"另一窗口");
             SetDocuments({document_, renamed});
         },
         [&] {
             for (const auto& [file, bytes] : ReadTree(android_)) EXPECT_EQ(file.find("DiEr"), std::string::npos) << file;
         }},
        {"a document removed",
         [&] {
             fs::remove(renamed);
             SetDocuments({document_});
         },
         // its generated files do not come back from the kept copy
         [&] { EXPECT_EQ(ReadTree(android_), before_added); }},
        {"a project setting changed", [&] { SetSetting(u"project.app_ver_name", u"2.0"); }, nullptr},
        {"the pinyin plug-in's module file replaced",
         [&] {
             const std::string fresh = pinyin_module_ + ".new";
             fs::copy_file(pinyin_module_, fresh);
             fs::rename(fresh, pinyin_module_);
         },
         nullptr},
        {"a kept file edited, its time kept", [&] { EditKeepingTheTime(Copy() + "AndroidManifest.xml"); }, nullptr},
        {"a kept file deleted", [&] { fs::remove(Copy() + "AndroidManifest.xml"); }, nullptr},
        {"the kept copy partly deleted", [&] { fs::remove_all(Copy() + "src"); }, nullptr},
        {"a file added to the kept copy", [&] { CToolFarm::Write(Copy() + "src/Stray.java", "class Stray {}"); },
         nullptr},
        {"the kept copy deleted", [&] { fs::remove_all(Copy()); }, nullptr},
        {"a link in place of a kept file",
         [&] {
             const std::string manifest = Copy() + "AndroidManifest.xml";
             const std::string moved = objects_ + "manifest.moved";
             fs::rename(manifest, moved);
             fs::create_symlink(moved, manifest);
         },
         nullptr},
        {"the record cut short", [&] { CutTheRecordShort(); }, nullptr},
    });
}

// A generation brings the kept copy up to date in place: after a rebuild
// with nothing changed every file of it stays (with the new modification
// times), after a change that alters one generated file that file alone is
// new; a build with nothing changed after either restores the project as
// it was generated.
TEST_F(F7KeptCopyTest, AGenerationRenewsOnlyTheChangedFilesOfTheKeptCopy) {
    struct CopyChange {
        const char* name;
        std::function<void()> change;
        bool rebuild;
        std::set<std::string> renewed;  // files of the kept copy made anew
    };
    const std::vector<CopyChange> changes = {
        {"a rebuild, nothing changed", [] {}, true, {}},
        {"a configured resource file changed",
         [&] { CToolFarm::Write(project_ + "资源/values/extra.xml", "<resources></resources>"); }, false,
         {"res/values/extra.xml"}},
        {"the icon changed", [&] { CToolFarm::Write(project_ + "图片/icon.png", "png two"); }, false,
         {"res/drawable/icon.png"}},
        {"a rebuild after changes", [] {}, true, {}},
    };
    const Build first = F7();
    ASSERT_EQ(first.result, 1) << Messages(first);
    for (const CopyChange& c : changes) {
        SCOPED_TRACE(c.name);
        const CHeldFiles held(Copy());
        ASSERT_GT(held.Count(), 3u);
        c.change();
        const Build generated = F7(c.rebuild);
        ASSERT_EQ(generated.result, 1) << Messages(generated);
        EXPECT_FALSE(generated.reused);
        EXPECT_EQ(held.Renewed(), c.renewed);
        const std::map<std::string, std::string> project = Output();
        const std::map<std::string, int64_t> times = TreeTimes(android_);
        EXPECT_EQ(ReadTree(Copy()), ReadTree(android_));
        EXPECT_EQ(TreeTimes(Copy()), times);

        const Build restored = F7();
        EXPECT_TRUE(restored.restored);
        EXPECT_EQ(Output(), project);
        EXPECT_EQ(TreeTimes(android_), times);  // modification times as generated
    }
}

}  // namespace
