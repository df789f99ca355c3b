// An APK build of a small generated project: the whole build on the real
// tools of the SDK folder beside the plug-in, with our own share beside the
// tools' (this process's CPU time against the wall time, the tools' CPU
// time, and the runner's waits that ended idle rather than by an event),
// and the same pipeline on stand-in tools that end at once, which leaves
// our own share (input checks, work folders, the source list, starting and
// watching seven processes).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "android/apk/apkbuilder.h"
#include "foundation/consolerunner.h"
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

// CPU seconds (user and system) of this process or of its ended children.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    const double self_before = CpuSeconds(RUSAGE_SELF), tools_before = CpuSeconds(RUSAGE_CHILDREN);
    const int64_t idle_before = gConsoleRunnerTimedOutWaits();
    const auto wall_before = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CMemBuffer log;
        if (!BuildApk(toolchain, params, &log, nullptr, false, nullptr)) {
            static std::string message;
            message = gUtf16ToUtf8(log.GetText());
            state.SkipWithError(message.c_str());
            break;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double n = double(state.iterations() ? state.iterations() : 1);
    const double self = CpuSeconds(RUSAGE_SELF) - self_before;
    state.counters["our_cpu_ms"] = 1000 * self / n;
    state.counters["tools_cpu_ms"] = 1000 * (CpuSeconds(RUSAGE_CHILDREN) - tools_before) / n;
    state.counters["our_share_pct"] = wall > 0 ? 100 * self / wall : 0;
    state.counters["idle_waits"] = double(gConsoleRunnerTimedOutWaits() - idle_before) / n;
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
