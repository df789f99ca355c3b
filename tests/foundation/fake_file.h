// A file in memory for stream tests.
#pragma once

#include <cstring>
#include <vector>

#include "foundation/diskfile.h"

namespace {

// A file in memory that records its reads and can be told to fail.
class CFakeFile : public CBaseFile {
public:
    // Read takes its bytes from here, starting at pos. Write appends here at the end, whatever pos
    // is.
    std::vector<uint8_t> data;
    int64_t pos = 0;
    bool open = true;
    bool fail_write = false;
    bool fail_close = false;
    // Every requested size is logged, even when the file is closed or at its end, so tests can
    // check the block sizes a stream asks for.
    std::vector<int64_t> reads;
    std::vector<int64_t> writes;

    // Gives at most the bytes left after pos. It gives 0 when the file is closed, at its end, or
    // asked for zero or fewer bytes.
    int64_t Read(void* buf, int64_t n) override {
        reads.push_back(n);
        if (!open) return 0;
        int64_t left = int64_t(data.size()) - pos;
        if (n > left) n = left;
        if (n <= 0) return 0;
        std::memcpy(buf, data.data() + pos, size_t(n));
        pos += n;
        return n;
    }
    bool Write(const void* p, int64_t n) override {
        writes.push_back(n);
        if (!open || fail_write) return false;
        data.insert(data.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return true;
    }
    bool Close() override {
        bool was = open;
        open = false;
        // Returns false only on the first close with fail_close set; a second close succeeds.
        return !(was && fail_close);
    }
    bool Seek(int64_t offset, int origin) override {
        // Only relative seeks are taken, and none that would land before 0. A seek past the end is
        // allowed, and later reads then give 0.
        if (!open || origin != FILE_SEEK_CUR || pos + offset < 0) return false;
        pos += offset;
        return true;
    }
    int64_t Tell() override { return pos; }
    bool IsEof() override { return !open || pos >= int64_t(data.size()); }
    int64_t GetSize() override { return int64_t(data.size()); }
    bool Open(const char16_t*, int) override { return false; }
};

}  // namespace
