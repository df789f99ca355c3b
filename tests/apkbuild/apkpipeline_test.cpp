// The APK pipeline on stand-in tools that record their argument vectors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "android/apk/apkbuilder.h"
#include "platform/fileio.h"
#include "tests/common/childprocess.h"
#include "tests/common/testtext.h"
#include "toolfarm.h"

namespace {

class ApkPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        jdk_ = farm_.W(farm_.jdk);
        jar_ = farm_.W(farm_.AndroidJar());
        work_ = farm_.W(farm_.work);
        TOOLCHAIN_INPUT input{jdk_.c_str(), u"", jar_.c_str(), u"", work_.c_str()};
        CMemBuffer error;
        ASSERT_EQ(CheckToolchain(toolchain_, input, &error), 1) << U8(error.GetText());
        setenv("TESSOR_RECORD_FILE", farm_.record.c_str(), 1);
        unsetenv("TESSOR_RECORD_FAIL");
        root_ = farm_.W(farm_.project);
        keystore_ = farm_.W(farm_.root + "/keys/qdebug.keystore");
        apk_ = farm_.W(farm_.root + "/out/示例.apk");
        CToolFarm::MakeDirs(farm_.root + "/out");
    }
    void TearDown() override { unsetenv("TESSOR_RECORD_FILE"); }

    // A minimum of 19 and a target of 23: jarsigner signs.
    APK_BUILD_PARAMS Params(int debug, int32_t min_level = 19, int32_t target_level = 23) const {
        return APK_BUILD_PARAMS{root_.c_str(),     u"src",         u"res", u"assets", u"libs", keystore_.c_str(),
                                u"qandroiddebugkey", u"s3cret-store", u"",    debug,     apk_.c_str(), u"", u"",
                                min_level,         target_level};
    }
    // The recorded vectors, then the record is emptied. The build's own
    // folder that the tools write into is given as kTools.
    std::string TakeRecord() {
        std::string r = CToolFarm::Read(farm_.record);
        unlink(farm_.record.c_str());
        return WithToolsFolder(r);
    }
    static std::string WithToolsFolder(const std::string& text) {
        return std::regex_replace(text, std::regex("/\\.tessor-build-[0-9]+-[A-Za-z0-9]{6}/"), "/" + kTools + "/");
    }
    // The names in the APK's folder.
    std::vector<std::string> OutputFolder() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(farm_.root + "/out"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static inline const std::string kTools = "<tools>";

    CToolFarm farm_;
    std::u16string jdk_, jar_, work_, root_, keystore_, apk_;
    TOOLCHAIN toolchain_;
};

std::string Expected(const CToolFarm& f, bool debug, const std::string& libs_javac = "",
                     const std::string& libs_dx = "", const std::string& libs_apk = "") {
    // the tools write below the folder that holds the work folder
    const std::string tools = f.root + "/<tools>";
    const std::string gen = tools + "/_temp_gen_", bin = tools + "/_temp_bin_";
    std::string r;
    r += "aapt\n  p\n  -f\n  -m\n  -J\n  " + gen + "\n  -S\n  res\n  -M\n  AndroidManifest.xml\n  -I\n  " +
         f.AndroidJar() + "\n";
    r += "javac\n  " + std::string(debug ? "-g" : "-g:none") +
         "\n  -proc:none\n  -encoding\n  utf-8\n  -source\n  1.7\n  -target\n  1.7\n  -bootclasspath\n  " +
         f.AndroidJar() + "\n  -sourcepath\n  src\n  -d\n  " + bin + "\n" + libs_javac + "  @" + tools +
         "/_src_files_lst_.txt\n";
    r += "java\n  -jar\n  " + f.sdk + "/build-tools/23.0.0/lib/dx.jar\n" + std::string(debug ? "  --debug\n" : "") +
         "  --dex\n  --output=" + gen + "/classes.dex\n  " + bin + "\n" + libs_dx;
    r += "aapt\n  p\n  -f\n  -S\n  res\n  -F\n  " + gen + "/resources.ap_\n  -M\n  AndroidManifest.xml\n  -I\n  " +
         f.AndroidJar() + "\n";
    r += "java\n  -cp\n  " + f.sdk + "/tools/lib/sdklib.jar\n  com.android.sdklib.build.ApkBuilderMain\n  " + gen +
         "/_unsigned.apk\n  -u\n  -z\n  " + gen + "/resources.ap_\n  -f\n  " + gen + "/classes.dex\n  -rf\n  src\n" +
         std::string(debug ? "  -d\n" : "") + libs_apk;
    r += "jarsigner\n  -digestalg\n  SHA1\n  -sigalg\n  SHA1withRSA\n  -keystore\n  " + f.root +
         "/keys/qdebug.keystore\n  -signedjar\n  " + gen + "/_unaligned.apk\n  " + gen +
         "/_unsigned.apk\n  -storepass:env\n  TESSOR_STORE_PASSWORD\n  -keypass:env\n  TESSOR_KEY_PASSWORD\n"
         "  qandroiddebugkey\n  env TESSOR_STORE_PASSWORD=s3cret-store\n  env TESSOR_KEY_PASSWORD=s3cret-store\n";
    r += "zipalign\n  -f\n  4\n  " + gen + "/_unaligned.apk\n  " + tools + "/示例.apk\n";
    return r;
}

// The tools after the unsigned APK when apksigner signs: alignment first,
// then signing for the minimum level (passwords in its environment only),
// then the check up to level 35 (or the minimum, when that is higher).
std::string ApkSignerTail(const CToolFarm& f, const std::string& min, const std::string& max) {
    const std::string gen = f.root + "/<tools>/_temp_gen_", bt = f.sdk + "/build-tools/23.0.0/";
    const std::string apk = f.root + "/<tools>/示例.apk";
    return "zipalign\n  -f\n  4\n  " + gen + "/_unsigned.apk\n  " + gen + "/_aligned.apk\n" +
           "apksigner\n  sign\n  --ks\n  " + f.root + "/keys/qdebug.keystore\n  --ks-key-alias\n  qandroiddebugkey\n"
           "  --ks-pass\n  env:TESSOR_STORE_PASSWORD\n  --key-pass\n  env:TESSOR_KEY_PASSWORD\n  --min-sdk-version\n  " +
           min + "\n  --v4-signing-enabled\n  false\n  --out\n  " + apk + "\n  " + gen + "/_aligned.apk\n" +
           "  env TESSOR_STORE_PASSWORD=s3cret-store\n  env TESSOR_KEY_PASSWORD=s3cret-store\n" +
           "apksigner\n  verify\n  --min-sdk-version\n  " + min + "\n  --max-sdk-version\n  " + max + "\n  " + apk +
           "\n";
}

// The part of a record after the APK builder's arguments.
std::string SigningTail(const std::string& record) {
    size_t builder = record.find("com.android.sdklib.build.ApkBuilderMain");
    if (builder == std::string::npos) return "";
    size_t tool = record.find("\n", builder);
    while (tool != std::string::npos && record.compare(tool + 1, 2, "  ") == 0) tool = record.find("\n", tool + 1);
    return tool == std::string::npos ? "" : record.substr(tool + 1);
}

// The tools of a record, each apksigner with its command ("apksigner sign").
std::string ToolNames(const std::string& record) {
    std::string names;
    bool after_apksigner = false;
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) != 0) {
            names += (names.empty() ? "" : " ") + line;
            after_apksigner = line == "apksigner";
        } else if (after_apksigner) {
            names += " " + line.substr(2);
            after_apksigner = false;
        }
    }
    return names;
}

TEST_F(ApkPipelineTest, DebugAndReleaseVectors) {
    for (int debug : {1, 0}) {
        CMemBuffer log;
        int64_t offset = 5;
        APK_BUILD_PARAMS p = Params(debug);
        ASSERT_EQ(BuildApk(toolchain_, p, &log, &offset, false, nullptr), 1) << U8(log.GetText());
        EXPECT_EQ(offset, -1);
        EXPECT_EQ(TakeRecord(), Expected(farm_, debug));
        EXPECT_EQ(U8(log.GetText()).find("s3cret"), std::string::npos);
        // the source list: one quoted path per line, R.java last
        // what the tools left is in the work folder once the build is over,
        // and their own folder is gone
        EXPECT_EQ(WithToolsFolder(CToolFarm::Read(farm_.work + "/_src_files_lst_.txt")),
                  "\"src/com/example/Main.java\"\r\n\"../<tools>/_temp_gen_/com/example/R.java\"\r\n");
        EXPECT_EQ(CToolFarm::Read(farm_.work + "/_temp_gen_/classes.dex"), "x");
        for (const auto& e : std::filesystem::directory_iterator(farm_.root))
            EXPECT_EQ(e.path().filename().string().rfind(".tessor-build-", 0), std::string::npos) << e.path();
    }
}

// The tools' folder of a build whose process has ended (an IDE killed
// while building) goes with the next build; one of a process that runs
// stays, and so does a link of that form and what it leads to.
TEST_F(ApkPipelineTest, AToolsFolderThatAnEndedProcessLeftIsRemoved) {
    const pid_t ended = EndedProcessId();
    ASSERT_GT(ended, 0);
    const std::string stale = farm_.root + "/.tessor-build-" + std::to_string(ended) + "-abcdef";
    const std::string running = farm_.root + "/.tessor-build-1-abcdef";
    const std::string link = farm_.root + "/.tessor-build-" + std::to_string(ended) + "-linked";
    CToolFarm::Write(stale + "/_temp_gen_/classes.dex", "old");
    CToolFarm::Write(running + "/_temp_gen_/classes.dex", "in use");
    CToolFarm::Write(farm_.root + "/user/keep", "kept");
    ASSERT_EQ(symlink((farm_.root + "/user").c_str(), link.c_str()), 0);
    CMemBuffer log;
    ASSERT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, false, nullptr), 1) << U8(log.GetText());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stale)));
    EXPECT_EQ(CToolFarm::Read(running + "/_temp_gen_/classes.dex"), "in use");
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    EXPECT_EQ(CToolFarm::Read(farm_.root + "/user/keep"), "kept");
    TakeRecord();
}

TEST_F(ApkPipelineTest, LibrariesAddClassPathDexInputAndApkOptions) {
    CToolFarm::Write(farm_.project + "/libs/b.jar", "jar");
    CToolFarm::Write(farm_.project + "/libs/a.jar", "jar");
    CToolFarm::Write(farm_.project + "/libs/armeabi/libx.so", "so");
    CToolFarm::Write(farm_.project + "/assets/data.txt", "data");
    CMemBuffer log;
    ASSERT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, false, nullptr), 1) << U8(log.GetText());
    std::string expected = Expected(farm_, true, "  -classpath\n  libs/a.jar:libs/b.jar\n", "  libs\n",
                                    "  -rj\n  libs\n  -nf\n  libs\n");
    // the resource package takes the assets
    size_t at = expected.find("AndroidManifest.xml\n  -I\n  " + farm_.AndroidJar() + "\njava\n  -cp");
    ASSERT_NE(at, std::string::npos);
    expected.insert(expected.find("\njava\n  -cp", at) + 1, "  -A\n  assets\n");
    EXPECT_EQ(TakeRecord(), expected);

    // native libraries without jars: " -nf" only
    unlink((farm_.project + "/libs/a.jar").c_str());
    unlink((farm_.project + "/libs/b.jar").c_str());
    ASSERT_EQ(BuildApk(toolchain_, Params(0), &log, nullptr, false, nullptr), 1) << U8(log.GetText());
    std::string record = TakeRecord();
    EXPECT_EQ(record.find("-classpath"), std::string::npos);
    EXPECT_EQ(record.find("-rj"), std::string::npos);
    EXPECT_NE(record.find("  src\n  -nf\n  libs\njarsigner"), std::string::npos) << record;
}

TEST_F(ApkPipelineTest, FailingStepsStopThePipeline) {
    const struct {
        const char* tool;
        std::string log;
        const char* last_tool;
    } cases[] = {
        {"javac", "步骤\"编译Java源文件\"执行失败\r\n", "javac"},
        {"zipalign", "步骤\"对齐APK文件\"执行失败\r\n", "zipalign"},
    };
    for (const auto& c : cases) {
        setenv("TESSOR_RECORD_FAIL", c.tool, 1);
        CToolFarm::Write(farm_.root + "/out/示例.apk", "stale");
        CMemBuffer log;
        int64_t offset = -5;
        EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, &offset, false, nullptr), 0);
        std::string text = U8(log.GetText());
        EXPECT_EQ(text.substr(0, c.log.size()), c.log);
        EXPECT_NE(text.find("Main.java:3: error: failing as asked"), std::string::npos);
        std::string record = TakeRecord();
        // the failing tool was the last one started: only its arguments follow it
        size_t last = record.rfind(std::string("\n") + c.last_tool + "\n");
        ASSERT_NE(last, std::string::npos);
        for (size_t at = record.find('\n', last + 1); at + 1 < record.size(); at = record.find('\n', at + 1))
            EXPECT_EQ(record.compare(at + 1, 2, "  "), 0) << record.substr(at + 1);
        if (std::string(c.tool) == "javac") {
            ASSERT_GE(offset, 0);
            ASSERT_LT(offset, log.GetTextLength());
            EXPECT_EQ(gUtf16ToUtf8(std::u16string(log.GetText() + offset)).rfind("Main.java:3:", 0), 0u);
        } else {
            EXPECT_EQ(offset, -1);
        }
        // the APK there before is left as it was, and nothing beside it
        EXPECT_EQ(CToolFarm::Read(farm_.root + "/out/示例.apk"), "stale");
        EXPECT_EQ(OutputFolder(), std::vector<std::string>{"示例.apk"});
    }
    unsetenv("TESSOR_RECORD_FAIL");
}

// Makes the disk full (as the file writers and the room check see it) when
// a step of that name starts.
class CDiskFullsAt : public IBuildStepObserver {
public:
    explicit CDiskFullsAt(const char16_t* step) : step_(step) {}
    ~CDiskFullsAt() { gSetAtomicWriteFault(AtomicWriteFault::kNone); }
    void OnBuildStep(const char16_t* step_name, const char16_t*) override {
        if (step_ == step_name) gSetAtomicWriteFault(AtomicWriteFault::kShortWrite);
    }

private:
    std::u16string step_;
};

// On a full disk the pipeline's failures name the file and the system's
// reason: the source list it writes itself, and the unsigned APK, the
// signed and the aligned one, whose tools say only "Failed to seal APK" or
// nothing of the kind. Each is named as the user knows it (the APK, or the
// work folder's file), and the file the tool wrote in the build's own
// folder after it. A tool that fails with room left gets no such line.
TEST_F(ApkPipelineTest, AFullDiskNamesTheFileAndTheReason) {
    const std::string gen = "/_temp_gen_/", apk = farm_.root + "/out/示例.apk";
    const std::string tools = farm_.root + "/" + kTools;
    const struct {
        const char16_t* full_at;  // the step at whose start the disk is full
        const char* fail;         // TESSOR_RECORD_FAIL
        int32_t target_level;
        std::string file;         // what the last line names
        std::string written;      // and the file written, after it
    } cases[] = {
        {u"生成资源ID", "", 23, farm_.work + "/_src_files_lst_.txt", tools + "/_src_files_lst_.txt"},
        {u"生成APK文件", "java -cp", 23, farm_.work + gen + "_unsigned.apk", tools + gen + "_unsigned.apk"},
        {u"签名APK文件", "jarsigner", 23, farm_.work + gen + "_unaligned.apk", tools + gen + "_unaligned.apk"},
        {u"对齐APK文件", "zipalign", 23, apk, tools + "/示例.apk"},
        {u"对齐APK文件", "zipalign", 30, farm_.work + gen + "_aligned.apk", tools + gen + "_aligned.apk"},
        {u"签名APK文件", "apksigner sign", 30, apk, tools + "/示例.apk"},
    };
    for (const auto& c : cases) {
        CDiskFullsAt full(c.full_at);
        toolchain_.observer = &full;
        setenv("TESSOR_RECORD_FAIL", c.fail, 1);
        CMemBuffer log;
        EXPECT_EQ(BuildApk(toolchain_, Params(1, 19, c.target_level), &log, nullptr, false, nullptr), 0);
        gSetAtomicWriteFault(AtomicWriteFault::kNone);
        const std::string text = WithToolsFolder(U8(log.GetText()));
        const std::string last = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        const std::string what = c.fail[0] ? "写出文件\"" + c.file + "\"(临时文件\"" + c.written + "\")失败"
                                           : "写出待编译源文件列表失败: \"" + c.file + "\"(临时文件\"" + c.written + "\")";
        EXPECT_EQ(last, what + ": 磁盘空间不足") << U8(c.full_at) << " " << c.target_level << "\n" << text;
        toolchain_.observer = nullptr;

        // with room left, the tool's own words only
        CMemBuffer roomy;
        EXPECT_EQ(BuildApk(toolchain_, Params(1, 19, c.target_level), &roomy, nullptr, false, nullptr),
                  c.fail[0] ? 0 : 1);
        EXPECT_EQ(U8(roomy.GetText()).find("写出文件"), std::string::npos) << U8(roomy.GetText());
        TakeRecord();
    }
    unsetenv("TESSOR_RECORD_FAIL");
}

// java runs three steps (DEX, the APK builder and, through apksigner, the
// signing): a java that hangs in one of them is ended at the time limit,
// and the message names the step beside the tool.
// A tool that ends with status 0 without writing what its step must write
// is found at its own step: the log's last line names the step, the tool
// and the file as the user knows it (and the one the tool was to write in
// the build's own folder), no later tool runs, and the APK there before is
// left as it was.
TEST_F(ApkPipelineTest, AToolThatWritesNothingIsNamedAtItsStep) {
    const std::string gen = "/_temp_gen_/", apk = farm_.root + "/out/示例.apk";
    const std::string tools = farm_.root + "/" + kTools;
    const std::string sdklib = U8(toolchain_.tools[TOOL_SDKLIB_JAR].GetText());
    const std::string dx = U8(toolchain_.tools[TOOL_DX_JAR].GetText());
    const struct {
        const char* silent;  // TESSOR_RECORD_SILENT
        int32_t target_level;
        std::string step, tool;
        std::string what;  // after "结束时报告成功,但"
    } cases[] = {
        {"aapt", 23, "生成资源ID", farm_.sdk + "/build-tools/23.0.0/aapt",
         "没有写出文件\"" + farm_.work + gen + "com/example/R.java\"(临时文件\"" + tools + gen +
             "com/example/R.java\")"},
        {"javac", 23, "编译Java源文件", farm_.jdk + "/bin/javac",
         "没有在目录\"" + farm_.work + "/_temp_bin_\"中写出任何类文件(临时文件\"" + tools + "/_temp_bin_\")"},
        {"java -jar", 23, "生成DEX文件", dx,
         "没有写出文件\"" + farm_.work + gen + "classes.dex\"(临时文件\"" + tools + gen + "classes.dex\")"},
        {"java -cp", 23, "生成APK文件", sdklib,
         "没有写出文件\"" + farm_.work + gen + "_unsigned.apk\"(临时文件\"" + tools + gen + "_unsigned.apk\")"},
        {"jarsigner", 23, "签名APK文件", farm_.jdk + "/bin/jarsigner",
         "没有写出文件\"" + farm_.work + gen + "_unaligned.apk\"(临时文件\"" + tools + gen + "_unaligned.apk\")"},
        {"zipalign", 23, "对齐APK文件", farm_.sdk + "/build-tools/23.0.0/zipalign",
         "没有写出文件\"" + apk + "\"(临时文件\"" + tools + "/示例.apk\")"},
        {"zipalign", 30, "对齐APK文件", farm_.sdk + "/build-tools/23.0.0/zipalign",
         "没有写出文件\"" + farm_.work + gen + "_aligned.apk\"(临时文件\"" + tools + gen + "_aligned.apk\")"},
        {"apksigner sign", 30, "签名APK文件", farm_.sdk + "/build-tools/23.0.0/apksigner",
         "没有写出文件\"" + apk + "\"(临时文件\"" + tools + "/示例.apk\")"},
    };
    // aapt writes R.java below the folder of the manifest's package
    CToolFarm::Write(farm_.project + "/AndroidManifest.xml", "<manifest package=\"com.example\"/>");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.silent) + " " + std::to_string(c.target_level));
        setenv("TESSOR_RECORD_SILENT", c.silent, 1);
        CToolFarm::Write(apk, "stale");
        CMemBuffer log;
        int64_t offset = -5;
        EXPECT_EQ(BuildApk(toolchain_, Params(1, 19, c.target_level), &log, &offset, false, nullptr), 0);
        EXPECT_EQ(offset, -1);
        const std::string text = WithToolsFolder(U8(log.GetText()));
        const std::string last = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        EXPECT_EQ(last, "步骤\"" + c.step + "\"中工具软件\"" + c.tool + "\"结束时报告成功,但" + c.what) << text;
        // the silent tool was the last one started
        const std::string record = "\n" + TakeRecord();
        const std::string name = std::string(c.silent).substr(0, std::string(c.silent).find(' '));
        const size_t at = record.rfind("\n" + name + "\n");
        ASSERT_NE(at, std::string::npos) << record;
        for (size_t line = record.find('\n', at + 1); line + 1 < record.size(); line = record.find('\n', line + 1))
            EXPECT_EQ(record.compare(line + 1, 2, "  "), 0) << record.substr(line + 1);
        EXPECT_EQ(CToolFarm::Read(apk), "stale");
        EXPECT_EQ(OutputFolder(), std::vector<std::string>{"示例.apk"});
    }
    unsetenv("TESSOR_RECORD_SILENT");
}

// Links planted in the build's own folder while the tools run, by a
// stand-in javac that plants them (in the folder its arguments name) before
// it runs the recording javac: a symbolic link or a second name of a file
// of the user's where a later tool writes (the stand-in tools write through
// links, as real ones do), or where javac's output and the work files are
// moved from. The build fails naming the step and the path (as the user
// knows it, then where it is), no later tool runs, the user's file keeps
// its bytes, the APK there before stays, and nothing planted reaches the
// work folder or the APK's place.
TEST_F(ApkPipelineTest, LinksPlantedInTheBuildsOwnFolderAreNeverWrittenThroughNorMoved) {
    const std::string gen = "/_temp_gen_/", apk = farm_.root + "/out/示例.apk";
    const std::string tools = farm_.root + "/" + kTools;
    const std::string user = farm_.root + "/user/file";
    const std::string bt = farm_.sdk + "/build-tools/23.0.0/";
    const auto before = [](const std::string& step, const std::string& tool, const std::string& known,
                           const std::string& written) {
        return "步骤\"" + step + "\"开始前,工具软件\"" + tool + "\"将要写出的文件\"" + known + "\"(临时文件\"" + written +
               "\")已经存在,它不是本次编译写出的";
    };
    const auto not_own = [](const std::string& known, const std::string& written) {
        return "所生成的文件\"" + known + "\"(临时文件\"" + written + "\")不是本次编译写出的只有一个文件名的普通文件,未将其移动到位";
    };
    const std::string dx = U8(toolchain_.tools[TOOL_DX_JAR].GetText());
    const std::string sdklib = U8(toolchain_.tools[TOOL_SDKLIB_JAR].GetText());
    const struct {
        const char* link;  // "ln -s" or "ln"
        std::string at;    // below the build's own folder
        int32_t target_level;
        std::string last;  // the log's last line
    } cases[] = {
        {"ln -s", "示例.apk", 23, before("对齐APK文件", bt + "zipalign", apk, tools + "/示例.apk")},
        {"ln", "示例.apk", 23, before("对齐APK文件", bt + "zipalign", apk, tools + "/示例.apk")},
        {"ln -s", "示例.apk", 30, before("签名APK文件", bt + "apksigner", apk, tools + "/示例.apk")},
        {"ln -s", "_temp_gen_/classes.dex", 23,
         before("生成DEX文件", dx, farm_.work + gen + "classes.dex", tools + gen + "classes.dex")},
        {"ln", "_temp_gen_/classes.dex", 23,
         before("生成DEX文件", dx, farm_.work + gen + "classes.dex", tools + gen + "classes.dex")},
        {"ln -s", "_temp_gen_/_unsigned.apk", 23,
         before("生成APK文件", sdklib, farm_.work + gen + "_unsigned.apk", tools + gen + "_unsigned.apk")},
        {"ln", "_temp_gen_/_unaligned.apk", 23,
         before("签名APK文件", farm_.jdk + "/bin/jarsigner", farm_.work + gen + "_unaligned.apk",
                tools + gen + "_unaligned.apk")},
        {"ln -s", "_temp_gen_/_aligned.apk", 30,
         before("对齐APK文件", bt + "zipalign", farm_.work + gen + "_aligned.apk", tools + gen + "_aligned.apk")},
        // where no tool writes: found before anything moves into place
        {"ln -s", "_temp_bin_/com/Planted.class", 23,
         not_own(farm_.work + "/_temp_bin_/com/Planted.class", tools + "/_temp_bin_/com/Planted.class")},
        {"ln", "_temp_gen_/com/example/Planted.java", 30,
         not_own(farm_.work + gen + "com/example/Planted.java", tools + gen + "com/example/Planted.java")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + c.at + " " + std::to_string(c.target_level));
        CToolFarm::Write(user, "the user's file");
        CToolFarm::Write(apk, "stale");
        std::filesystem::remove_all(farm_.work);
        CToolFarm::MakeDirs(farm_.work);
        farm_.PlantBeforeJavac(c.link, user, c.at);
        CMemBuffer log;
        EXPECT_EQ(BuildApk(toolchain_, Params(1, 19, c.target_level), &log, nullptr, false, nullptr), 0);
        const std::string text = WithToolsFolder(U8(log.GetText()));
        EXPECT_EQ(text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1), c.last) << text;
        EXPECT_EQ(CToolFarm::Read(user), "the user's file");
        EXPECT_EQ(CToolFarm::Read(apk), "stale");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(apk)));
        EXPECT_EQ(OutputFolder(), std::vector<std::string>{"示例.apk"});
        // nothing planted reached the work folder, and the build's own folder is gone
        for (auto it = std::filesystem::recursive_directory_iterator(farm_.work);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const auto status = it->symlink_status();
            EXPECT_TRUE(std::filesystem::is_directory(status) ||
                        (std::filesystem::is_regular_file(status) && std::filesystem::hard_link_count(it->path()) == 1))
                << it->path();
        }
        for (const auto& e : std::filesystem::directory_iterator(farm_.root))
            EXPECT_EQ(e.path().filename().string().rfind(".tessor-build-", 0), std::string::npos) << e.path();
        TakeRecord();
    }
    // without a planted link the same build succeeds
    farm_.WrapTool(farm_.jdk + "/bin/javac", ":");
    CMemBuffer log;
    EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, false, nullptr), 1) << U8(log.GetText());
    EXPECT_EQ(CToolFarm::Read(apk), "x");
}

// javac and dx saying that the disk is full (or a quota reached) is a
// failed write of the build's output, named as the build's own failed
// writes are, with the step: none of the tool's words, and nothing in the
// log for the compiler to place on a line of the program.
TEST_F(ApkPipelineTest, AToolOnAFullDiskIsAFailedWriteOfTheBuildsOutput) {
    const std::string tools = farm_.root + "/" + kTools;
    const struct {
        const char* fail;
        const char* said;
        std::string log;
    } cases[] = {
        {"javac", "src/com/example/Main.java:1: error: error while writing Main: No space left on device",
         "步骤\"编译Java源文件\"执行失败\r\n写出文件\"" + farm_.work + "/_temp_bin_/\"(临时文件\"" + tools +
             "/_temp_bin_/\")失败: 磁盘空间不足"},
        {"javac", "src/com/example/Main.java:1: error: error while writing Main: Disk quota exceeded",
         "步骤\"编译Java源文件\"执行失败\r\n写出文件\"" + farm_.work + "/_temp_bin_/\"(临时文件\"" + tools +
             "/_temp_bin_/\")失败: 超出了磁盘配额"},
        {"java -jar", "UNEXPECTED TOP-LEVEL EXCEPTION:\njava.io.IOException: No space left on device\n\tat dx.Main",
         "步骤\"生成DEX文件\"执行失败\r\n写出文件\"" + farm_.work + "/_temp_gen_/classes.dex\"(临时文件\"" + tools +
             "/_temp_gen_/classes.dex\")失败: 磁盘空间不足"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        setenv("TESSOR_RECORD_FAIL", c.fail, 1);
        setenv("TESSOR_RECORD_FAIL_TEXT", c.said, 1);
        for (bool detail : {false, true}) {
            CMemBuffer log;
            int64_t offset = -5;
            EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, &offset, detail, nullptr), 0);
            EXPECT_EQ(WithToolsFolder(U8(log.GetText())), c.log) << detail;
            EXPECT_EQ(offset, -1) << detail;
            TakeRecord();
        }
    }
    // a failure that names no want of room keeps the tool's words
    setenv("TESSOR_RECORD_FAIL", "javac", 1);
    setenv("TESSOR_RECORD_FAIL_TEXT", "src/com/example/Main.java:1: error: cannot find symbol", 1);
    CMemBuffer log;
    int64_t offset = -5;
    EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, &offset, false, nullptr), 0);
    EXPECT_NE(U8(log.GetText()).find("cannot find symbol"), std::string::npos);
    EXPECT_GE(offset, 0);
    TakeRecord();
    unsetenv("TESSOR_RECORD_FAIL");
    unsetenv("TESSOR_RECORD_FAIL_TEXT");
}

TEST_F(ApkPipelineTest, AToolPastItsTimeLimitIsNamedWithItsStep) {
    const std::string java = farm_.jdk + "/bin/java";
    const struct {
        const char* step;
        const char* hangs_at;  // an argument of the hanging run
    } cases[] = {
        {"生成DEX文件", "--dex"},
        {"生成APK文件", "com.android.sdklib.build.ApkBuilderMain"},
    };
    setenv("TESSOR_TOOL_TIME_LIMIT", "1", 1);
    for (const auto& c : cases) {
        farm_.WrapTool(java, std::string("case \" $* \" in *\" ") + c.hangs_at + " \"*) exec sleep 100000 ;; esac");
        CMemBuffer log;
        EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, false, nullptr), 0);
        const std::string text = U8(log.GetText());
        EXPECT_NE(text.find(std::string("步骤\"") + c.step + "\"中工具软件\"" + java + "\"运行超过1秒仍未结束,已将其终止"),
                  std::string::npos)
            << text;
        TakeRecord();
    }
    unsetenv("TESSOR_TOOL_TIME_LIMIT");
}

TEST_F(ApkPipelineTest, DetailModeShowsEachStepWithoutPasswords) {
    CMemBuffer log;
    ASSERT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, true, nullptr), 1);
    // each step empties the log: what is left is the last step's
    std::string text = U8(log.GetText());
    EXPECT_EQ(text.rfind("\r\n--> 当前处理阶段: 对齐APK文件\r\n[命令行]: " + farm_.sdk + "/build-tools/23.0.0/zipalign -f 4 ",
                         0),
              0u)
        << text;
    setenv("TESSOR_RECORD_FAIL", "jarsigner", 1);
    EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, true, nullptr), 0);
    text = U8(log.GetText());
    EXPECT_NE(text.find("-storepass:env TESSOR_STORE_PASSWORD -keypass:env TESSOR_KEY_PASSWORD qandroiddebugkey"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[错误输出]:\r\nMain.java:3: error: failing as asked"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    unsetenv("TESSOR_RECORD_FAIL");
}

TEST_F(ApkPipelineTest, InputChecksRunNoTool) {
    const std::string root = farm_.project;
    const struct {
        void (*spoil)(APK_BUILD_PARAMS&);
        const char* setup;  // a path under the project to delete first, or null
        std::string log;
    } cases[] = {
        {[](APK_BUILD_PARAMS& p) { p.project_root = u"/no/project"; }, nullptr,
         "所提供的项目根目录\"/no/project\"为空或不存在"},
        {[](APK_BUILD_PARAMS& p) { p.source_dir = u"code"; }, nullptr,
         "项目根目录下所指定的程序源文件子目录\"code\"为空或不存在"},
        {[](APK_BUILD_PARAMS& p) { p.resource_dir = u""; }, nullptr,
         "项目根目录下所指定的程序资源子目录\"\"为空或不存在"},
        {[](APK_BUILD_PARAMS& p) { p.output_apk = u""; }, nullptr, "所欲输出的APK文件名不能为空"},
        {[](APK_BUILD_PARAMS& p) { p.keystore = u"/no/keystore"; }, nullptr,
         "所提供的签名证书文件名\"/no/keystore\"为空或不存在"},
        {[](APK_BUILD_PARAMS& p) { p.key_alias = u""; }, nullptr, "未提供签名证书的别名"},
        {[](APK_BUILD_PARAMS& p) { p.store_password = u""; }, nullptr, "未提供签名证书的访问密码"},
    };
    for (const auto& c : cases) {
        APK_BUILD_PARAMS p = Params(1);
        c.spoil(p);
        CMemBuffer log;
        EXPECT_EQ(BuildApk(toolchain_, p, &log, nullptr, false, nullptr), 0);
        EXPECT_EQ(U8(log.GetText()), c.log);
    }
    unlink((root + "/AndroidManifest.xml").c_str());
    CMemBuffer log;
    EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, false, nullptr), 0);
    EXPECT_EQ(U8(log.GetText()), "在项目根目录下未找到Android清单文件\"AndroidManifest.xml\"");
    TOOLCHAIN invalid;
    EXPECT_EQ(BuildApk(invalid, Params(1), &log, nullptr, false, nullptr), 0);
    EXPECT_EQ(U8(log.GetText()), "");
    EXPECT_EQ(TakeRecord(), "");
}

TEST_F(ApkPipelineTest, TwoRJavaFilesStopAfterTheFirstStep) {
    setenv("TESSOR_RECORD_TWO_R", "1", 1);
    CMemBuffer log;
    EXPECT_EQ(BuildApk(toolchain_, Params(1), &log, nullptr, false, nullptr), 0);
    unsetenv("TESSOR_RECORD_TWO_R");
    EXPECT_EQ(U8(log.GetText()), "步骤\"生成资源ID\"执行后未找到所生成的\"R.java\"文件或找到多个");
    std::string record = TakeRecord();
    EXPECT_EQ(record.rfind("aapt\n", 0), 0u);
    EXPECT_EQ(record.find("javac"), std::string::npos);
}

// jarsigner's v1 signature holds from level 19 and only for targets below
// 30; every other app is signed by apksigner and checked.
TEST_F(ApkPipelineTest, TheLevelsChooseTheSigner) {
    const struct {
        int32_t min, target;
        APK_SIGNER signer;
    } cases[] = {
        {0, 0, APK_SIGNER_APKSIGNER},     // no levels: minimum 1
        {1, 24, APK_SIGNER_APKSIGNER},    // the usual app without a minimum
        {14, 24, APK_SIGNER_APKSIGNER},
        {18, 29, APK_SIGNER_APKSIGNER},
        {19, 23, APK_SIGNER_JARSIGNER},
        {19, 24, APK_SIGNER_JARSIGNER},
        {19, 29, APK_SIGNER_JARSIGNER},
        {19, 30, APK_SIGNER_APKSIGNER},   // Android 11 wants v2 from such apps
        {24, 0, APK_SIGNER_JARSIGNER},    // no target: the minimum
        {29, 29, APK_SIGNER_JARSIGNER},
        {30, 0, APK_SIGNER_APKSIGNER},
        {30, 30, APK_SIGNER_APKSIGNER},
        {21, 35, APK_SIGNER_APKSIGNER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.min << ", target " << c.target);
        EXPECT_EQ(gChooseApkSigner(c.min, c.target), c.signer);
        CMemBuffer log;
        ASSERT_EQ(BuildApk(toolchain_, Params(1, c.min, c.target), &log, nullptr, false, nullptr), 1)
            << U8(log.GetText());
        const std::string tools = ToolNames(SigningTail(TakeRecord()));
        EXPECT_EQ(tools, c.signer == APK_SIGNER_JARSIGNER ? "jarsigner zipalign"
                                                          : "zipalign apksigner sign apksigner verify");
    }
}

TEST_F(ApkPipelineTest, ApkSignerVectorsForTheMinimumLevel) {
    const struct {
        int32_t min, target;
        std::string min_text, max_text;
    } cases[] = {
        {0, 24, "1", "35"},
        {14, 24, "14", "35"},
        {24, 30, "24", "35"},
        {36, 36, "36", "36"},  // a minimum above 35 is checked on itself
    };
    for (const auto& c : cases) {
        CMemBuffer log;
        ASSERT_EQ(BuildApk(toolchain_, Params(1, c.min, c.target), &log, nullptr, false, nullptr), 1)
            << U8(log.GetText());
        std::string record = TakeRecord();
        std::string jarsigner_free = Expected(farm_, true);
        // the first five tools are those of a jarsigner build
        jarsigner_free.resize(jarsigner_free.find("jarsigner\n"));
        EXPECT_EQ(record, jarsigner_free + ApkSignerTail(farm_, c.min_text, c.max_text)) << c.min;
        EXPECT_EQ(access((farm_.root + "/out/示例.apk").c_str(), F_OK), 0);
    }
}

// A tool of the last steps that runs out of space has written part of its
// output: the APK's name holds the previous APK or nothing, never that
// part, and the log carries what the tool said.
TEST_F(ApkPipelineTest, ATornLastStepLeavesThePreviousApkOrNone) {
    const struct {
        const char* fail;
        int32_t min_level, target_level;
    } cases[] = {{"zipalign", 19, 23}, {"zipalign", 1, 24}, {"apksigner sign", 1, 24}};
    setenv("TESSOR_RECORD_TORN", "1", 1);
    for (const auto& c : cases) {
        for (bool previous : {true, false}) {
            SCOPED_TRACE(std::string(c.fail) + (previous ? ", a previous APK" : ", no previous APK"));
            setenv("TESSOR_RECORD_FAIL", c.fail, 1);
            unlink((farm_.root + "/out/示例.apk").c_str());
            if (previous) CToolFarm::Write(farm_.root + "/out/示例.apk", "previous");
            CMemBuffer log;
            EXPECT_EQ(BuildApk(toolchain_, Params(1, c.min_level, c.target_level), &log, nullptr, false, nullptr), 0);
            EXPECT_NE(U8(log.GetText()).find("write failed: No space left on device"), std::string::npos)
                << U8(log.GetText());
            if (previous) {
                EXPECT_EQ(CToolFarm::Read(farm_.root + "/out/示例.apk"), "previous");
                EXPECT_EQ(OutputFolder(), std::vector<std::string>{"示例.apk"});
            } else {
                EXPECT_TRUE(OutputFolder().empty());
            }
            TakeRecord();
        }
    }
    unsetenv("TESSOR_RECORD_TORN");
    unsetenv("TESSOR_RECORD_FAIL");
    // without a fault the APK takes the place of the previous one
    ASSERT_EQ(BuildApk(toolchain_, Params(1), nullptr, nullptr, false, nullptr), 1);
    EXPECT_EQ(CToolFarm::Read(farm_.root + "/out/示例.apk"), "x");
    EXPECT_EQ(OutputFolder(), std::vector<std::string>{"示例.apk"});
}

TEST_F(ApkPipelineTest, ApkSignerFailuresLeaveThePreviousApk) {
    const struct {
        const char* fail;  // TESSOR_RECORD_FAIL
        std::string log;   // its start
        const char* last;  // the last tool started, with its command
    } cases[] = {
        {"zipalign", "步骤\"对齐APK文件\"执行失败\r\n", "zipalign\n"},
        {"apksigner sign", "步骤\"签名APK文件\"执行失败\r\n", "apksigner\n  sign\n"},
        {"apksigner verify",
         "所生成的APK文件\"" + farm_.root + "/out/示例.apk\"的签名未能通过安卓API级别1至35的校验,已将其删除\r\n"
         "步骤\"校验APK签名\"执行失败\r\nMain.java:3: error: failing as asked",
         "apksigner\n  verify\n"},
    };
    for (const auto& c : cases) {
        setenv("TESSOR_RECORD_FAIL", c.fail, 1);
        CToolFarm::Write(farm_.root + "/out/示例.apk", "stale");
        CMemBuffer log;
        EXPECT_EQ(BuildApk(toolchain_, Params(1, 1, 24), &log, nullptr, false, nullptr), 0) << c.fail;
        EXPECT_EQ(U8(log.GetText()).substr(0, c.log.size()), c.log) << U8(log.GetText());
        EXPECT_EQ(CToolFarm::Read(farm_.root + "/out/示例.apk"), "stale") << c.fail;
        EXPECT_EQ(OutputFolder(), std::vector<std::string>{"示例.apk"}) << c.fail;
        std::string record = TakeRecord();
        size_t last = record.rfind(std::string("\n") + c.last);
        ASSERT_NE(last, std::string::npos) << record;
        EXPECT_EQ(record.find("apksigner", last + 1 + std::string(c.last).size()), std::string::npos) << c.fail;
        EXPECT_EQ(record.find("jarsigner"), std::string::npos);
    }
    unsetenv("TESSOR_RECORD_FAIL");

    // the detail log names the password variables, never the passwords
    setenv("TESSOR_RECORD_FAIL", "apksigner sign", 1);
    CMemBuffer log;
    EXPECT_EQ(BuildApk(toolchain_, Params(1, 1, 24), &log, nullptr, true, nullptr), 0);
    unsetenv("TESSOR_RECORD_FAIL");
    std::string text = U8(log.GetText());
    EXPECT_NE(text.find("--ks-pass env:TESSOR_STORE_PASSWORD --key-pass env:TESSOR_KEY_PASSWORD"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    TakeRecord();

    // no apksigner: the tool is named before any tool runs; jarsigner's apps
    // still build
    unlink((farm_.sdk + "/build-tools/23.0.0/apksigner").c_str());
    TOOLCHAIN without;
    TOOLCHAIN_INPUT input{jdk_.c_str(), u"", jar_.c_str(), u"", work_.c_str()};
    ASSERT_EQ(CheckToolchain(without, input, nullptr), 1);
    TakeRecord();
    EXPECT_EQ(BuildApk(without, Params(1, 1, 24), &log, nullptr, false, nullptr), 0);
    EXPECT_EQ(U8(log.GetText()), "所指定的工具软件\"apksigner\"不存在");
    EXPECT_EQ(TakeRecord(), "");
    EXPECT_EQ(BuildApk(without, Params(1, 19, 24), &log, nullptr, false, nullptr), 1) << U8(log.GetText());
}

}  // namespace
