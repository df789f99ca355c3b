// An APK build of a small generated project: the whole build on the real
// tools of the SDK folder beside the plug-in, and the same pipeline on
// stand-in tools that end at once, which leaves our own share (input checks,
// work folders, the source list, starting and watching seven processes).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "android/build/apkbuilder.h"
#include "platform/wtext.h"

namespace {

struct Scratch {
    std::string root;
    Scratch() {
        char tmpl[] = "/tmp/tessor-bench-apk-XXXXXX";
        root = mkdtemp(tmpl);
        std::string cmd = "cp -r '" APK_FIXTURE_DIR "' '" + root + "/project' && mkdir -p '" + root + "/work'";
        if (std::system(cmd.c_str()) != 0) root.clear();
    }
    ~Scratch() {
        if (root.empty()) return;
        std::string cmd = "rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
    }
};

// A JDK and SDK whose every tool is the stand-in.
void MakeStandIns(const std::string& root) {
    std::string cmd = "cd '" + root + "' && mkdir -p jdk/bin sdk/build-tools/23.0.0/lib sdk/platforms/android-23 "
                      "sdk/tools/lib sdk/platform-tools && for t in java javac jarsigner; do ln -sf '" RECORD_TOOL
                      "' jdk/bin/$t; done && ln -sf '" RECORD_TOOL "' sdk/build-tools/23.0.0/aapt && ln -sf '" RECORD_TOOL
                      "' sdk/build-tools/23.0.0/zipalign && ln -sf '" RECORD_TOOL
                      "' sdk/build-tools/23.0.0/apksigner && touch sdk/build-tools/23.0.0/lib/dx.jar "
                      "sdk/platforms/android-23/android.jar sdk/tools/lib/sdklib.jar sdk/platform-tools/adb";
    if (std::system(cmd.c_str()) != 0) {
    }
}

void RunBuild(benchmark::State& state, const std::string& jdk, const std::string& sdk) {
    Scratch scratch;
    if (scratch.root.empty()) {
        state.SkipWithError("no fixture copy");
        return;
    }
    std::u16string jdk16 = gUtf8ToUtf16(jdk), jar = gUtf8ToUtf16(sdk + "/platforms/android-23/android.jar");
    std::u16string work = gUtf8ToUtf16(scratch.root + "/work");
    TOOLCHAIN toolchain;
    TOOLCHAIN_INPUT input{jdk16.c_str(), u"", jar.c_str(), u"", work.c_str()};
    CMemBuffer error;
    if (!CheckToolchain(toolchain, input, &error)) {
        static std::string message;
        message = gUtf16ToUtf8(error.GetText());
        state.SkipWithError(message.c_str());
        return;
    }
    std::u16string root = gUtf8ToUtf16(scratch.root + "/project");
    std::u16string keystore = gUtf8ToUtf16(std::string(PLUGIN_DIR) + "keys/qdebug.keystore");
    std::u16string apk = gUtf8ToUtf16(scratch.root + "/out.apk");
    APK_BUILD_PARAMS params{root.c_str(), u"src", u"res", u"assets", u"libs", keystore.c_str(), u"qandroiddebugkey",
                            u"quarnel", u"quarnel", 1, apk.c_str(), u"", u"", 19, 23};
    for (auto _ : state) {
        CMemBuffer log;
        if (!BuildApk(toolchain, params, &log, nullptr, false, nullptr)) {
            static std::string message;
            message = gUtf16ToUtf8(log.GetText());
            state.SkipWithError(message.c_str());
            break;
        }
    }
}

void BM_ApkBuildRealTools(benchmark::State& state) {
    RunBuild(state, "/usr/lib/jvm/default-java", std::string(PLUGIN_DIR) + "sdk/android");
}
BENCHMARK(BM_ApkBuildRealTools)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ApkBuildOwnShare(benchmark::State& state) {
    Scratch tools;
    MakeStandIns(tools.root);
    RunBuild(state, tools.root + "/jdk", tools.root + "/sdk");
}
BENCHMARK(BM_ApkBuildOwnShare)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
