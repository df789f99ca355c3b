// The ".qobj" object files of the compile cache: the object file of one of
// two documents (the first input byte says which) is replaced by the input
// and its check word, so that the reading gets past the check, and an
// incremental run restores what it accepts and checks the rest again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../cacheproject.h"

namespace {
fuzz::CacheProject* g_project = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    if (!g_project) {
        g_project = new fuzz::CacheProject;
        std::atexit([] { delete g_project; });
        g_project->Run();  // writes both object files
        if (g_project->Run() != fuzz::CacheProject::kDocuments) abort();  // and they are taken
    }
    if (!g_project->WriteObjectFile(data[0] & 1, data + 1, size - 1)) return 0;
    const int restored = g_project->Run();
    // FUZZ_REPORT=1 shows what a run over given inputs restored
    if (std::getenv("FUZZ_REPORT")) std::fprintf(stderr, "restored %d of %d\n", restored, fuzz::CacheProject::kDocuments);
    return 0;
}
