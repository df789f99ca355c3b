// A JDK and an Android SDK whose every tool is the recording stand-in
// (RECORD_TOOL), for benchmarks that time our own share of a build, and the
// CPU time of this process or of its ended children.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <string>

// Makes root/jdk and root/sdk; false when the shell failed.
inline bool gMakeStandInTools(const std::string& root) {
    std::string cmd = "cd '" + root + "' && mkdir -p jdk/bin sdk/build-tools/23.0.0/lib sdk/platforms/android-23 "
                      "sdk/tools/lib sdk/platform-tools && for t in java javac jarsigner; do ln -sf '" RECORD_TOOL
                      "' jdk/bin/$t; done && ln -sf '" RECORD_TOOL "' sdk/build-tools/23.0.0/aapt && ln -sf '" RECORD_TOOL
                      "' sdk/build-tools/23.0.0/zipalign && ln -sf '" RECORD_TOOL
                      "' sdk/build-tools/23.0.0/apksigner && touch sdk/build-tools/23.0.0/lib/dx.jar "
                      "sdk/platforms/android-23/android.jar sdk/tools/lib/sdklib.jar sdk/platform-tools/adb";
    return std::system(cmd.c_str()) == 0;
}

// CPU seconds (user and system) of this process (RUSAGE_SELF) or of its
// ended children (RUSAGE_CHILDREN).
inline double gBenchCpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
// Page faults that needed no disk so far.
inline double gBenchMinorFaults(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_minflt);
}
// The part of it spent in the kernel.
inline double gBenchKernelSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}
