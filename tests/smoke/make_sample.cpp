// Writes the bundled sample solution (samplewriter.h) into a folder:
//   build/tests/smoke/make_sample resources/samples/示例
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/wtext.h"
#include "samplewriter.h"

int main(int argc, char** argv) {
    // Exits with 2 on a wrong argument count and with 1 when writing fails, so a script can tell
    // the two apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <folder>\n");
        return 2;
    }
    std::error_code ignored;
    std::string folder = std::filesystem::absolute(argv[1], ignored).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    CMemBuffer error;
    // The writer takes a folder ending in '/', so trailing slashes are trimmed first and exactly
    // one is appended here; a lone "/" is never trimmed.
    if (!gWriteSampleSolution(gUtf8ToUtf16(folder) + u"/", error)) {
        std::fprintf(stderr, "make_sample: %s\n", gUtf16ToUtf8(error.GetText()).c_str());
        return 1;
    }
    return 0;
}
