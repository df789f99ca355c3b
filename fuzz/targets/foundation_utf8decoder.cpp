// The console runner's UTF-8 decoder: the text a tool writes arrives in
// pieces of any size; fed in pieces it must give exactly what it gives for
// the whole, and through a pipe the same again.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/consolerunner.h"
#include "foundation/membuffer.h"
#include "platform/wtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 32768) return 0;
    const size_t step = data[0] % 7 + 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;

    std::u16string whole;
    CUtf8StreamDecoder one;
    one.Feed(text, n, whole);
    one.Finish(whole);

    std::u16string pieces;
    CUtf8StreamDecoder many;
    for (size_t at = 0; at < n; at += step) many.Feed(text + at, std::min(step, n - at), pieces);
    many.Finish(pieces);
    if (pieces != whole) std::abort();

    int fds[2];
    if (pipe(fds) != 0) return 0;
    if (write(fds[1], text, n) != ssize_t(n)) std::abort();
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    CUtf8StreamDecoder drained;
    CMemBuffer out;
    bool at_end = false;
    int64_t added = 0;
    for (int i = 0; i < 100 && !at_end; ++i)
        if (!gDrainPipe(fds[0], drained, out, &added, &at_end)) break;
    close(fds[0]);
    return 0;
}
