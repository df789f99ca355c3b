// Every reader of a stored form is given truncated and bit-flipped copies of
// a good stream, over memory and over a file: each is refused cleanly (false
// with error -2 or -6), never with a crash or an allocation the stream
// cannot back.
#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <vector>

#include "fake_file.h"
#include "foundation/hashmap.h"
#include "foundation/membuffer.h"
#include "foundation/stream.h"

namespace {

// One stored form under test: write puts a good copy of it on an output stream, and read tries to
// read it back from an input stream and returns whether it succeeded. Each lambda builds its own
// objects, so no state carries over from one run to the next.
struct Reader {
    const char* name;
    std::function<void(CBaseOutputStream&)> write;
    std::function<bool(CBaseInputStream&)> read;
};

// Builds a fresh list of seven writer and reader pairs. Within each pair both sides must use the
// same form and, for the keyed forms, the same starting key, since the key changes with every
// field written or read.
std::vector<Reader> Readers() {
    std::vector<Reader> r;
    r.push_back({"buffer",
                 [](CBaseOutputStream& s) {
                     CMemBuffer b;
                     // 22 is the length of the literal without its terminator, so only those bytes
                     // are stored.
                     b.Append("some bytes of a buffer", 22);
                     s.WriteBuffer(b);
                 },
                 [](CBaseInputStream& s) {
                     CMemBuffer b;
                     return s.ReadBuffer(b);
                 }});
    r.push_back({"hashed text",
                 [](CBaseOutputStream& s) { s.WriteHashedText(CHashedText(u"类名称")); },
                 [](CBaseInputStream& s) {
                     CHashedText t;
                     return s.ReadHashedText(t);
                 }});
    r.push_back({"text array",
                 [](CBaseOutputStream& s) {
                     CMemBlockArray a;
                     a.AppendTextCopy(u"key");
                     // A null entry sits between the two texts, so the reader's handling of it is
                     // also put through the damage runs.
                     a.AppendPointer(nullptr);
                     a.AppendTextCopy(u"值");
                     s.WriteTextArray(a);
                 },
                 [](CBaseInputStream& s) {
                     CMemBlockArray a;
                     return s.ReadTextArray(a);
                 }});
    r.push_back({"keyed buffers",
                 [](CBaseOutputStream& s) {
                     uint32_t key = 0x5A5A1234;
                     CMemBuffer b;
                     b.SetText(u"first");
                     // Each WriteXored changes the key, so the second field is enciphered with the
                     // key the first one left behind. The reader below must step through the
                     // fields the same way.
                     b.WriteXored(s, key);
                     b.SetText(u"second");
                     b.WriteXored(s, key);
                 },
                 [](CBaseInputStream& s) {
                     uint32_t key = 0x5A5A1234;
                     CMemBuffer b;
                     // ReadXored gives 1 on success, and both fields must read for the form to
                     // count as read.
                     return b.ReadXored(s, key) == 1 && b.ReadXored(s, key) == 1;
                 }});
    r.push_back({"pooled texts",
                 [](CBaseOutputStream& s) {
                     uint32_t key = 99;
                     gWriteXoredPooledText(u"pooled", s, key);
                     // Long enough to be read through the heap, not the stack.
                     gWriteXoredPooledText(std::u16string(200, u'文').c_str(), s, key);
                 },
                 [](CBaseInputStream& s) {
                     uint32_t key = 99;
                     for (int i = 0; i < 2; ++i) {
                         const char16_t* t = nullptr;
                         if (!gReadXoredPooledText(t, s, key)) return false;
                         // Each text that is read is taken out of the pool again, so the many
                         // damaged runs leave the pool as they found it.
                         gRemoveFromConstTextPool(t);
                     }
                     return true;
                 }});
    r.push_back({"map of 32-bit keys",
                 [](CBaseOutputStream& s) {
                     CMHashMap32To64 m(300);
                     // The values are shifted into the upper half, so the 64-bit value field
                     // carries bits beyond its low word.
                     for (int i = 0; i < 40; ++i) m.SetAt(i * 37, uint64_t(i) << 40);
                     m.WriteToStream(s);
                 },
                 [](CBaseInputStream& s) {
                     // The reading map starts with its own default buckets, so the read has to
                     // take the bucket count from the stream.
                     CMHashMap32To64 m;
                     return m.ReadFromStream(s);
                 }});
    r.push_back({"map of 64-bit keys",
                 [](CBaseOutputStream& s) {
                     CMHashMap64To32 m;
                     m.InitBuckets(1);
                     // Each key sets bits in both 32-bit halves of the 64-bit key.
                     for (int i = 0; i < 40; ++i) m.SetAt(uint64_t(i) * 0x100000001ull, i);
                     m.WriteToStream(s);
                 },
                 [](CBaseInputStream& s) {
                     CMHashMap64To32 m;
                     return m.ReadFromStream(s);
                 }});
    return r;
}

// Reads the bytes once from memory and once through a file stream.
void ReadBoth(const Reader& reader, const std::vector<uint8_t>& bytes, bool& ok_memory, int32_t& err_memory, bool& ok_file,
              int32_t& err_file) {
    CMemoryInputStream m(bytes.data(), int64_t(bytes.size()));
    ok_memory = reader.read(m);
    // The error is taken right after the read, so it belongs to this run alone. The file run below
    // gets its own stream and its own error.
    err_memory = m.GetError();
    CFakeFile f;
    // The fake file gets its own copy of the bytes and starts reading at position 0.
    f.data = bytes;
    CFileInputStream fs(&f, 64);  // a small block, so the window is crossed often
    ok_file = reader.read(fs);
    err_file = fs.GetError();
}

// While it lives, the allocation that may fail refuses blocks above a limit.
class AllocLimit {
public:
    // The limit is set on construction and put back to 0 on destruction, so it holds for exactly
    // this object's scope.
    explicit AllocLimit(size_t bytes) { gSetMaybeNullAllocLimit(bytes); }
    ~AllocLimit() { gSetMaybeNullAllocLimit(0); }
};

// Only a false result with one of the two stream errors counts as a clean refusal. A refusal with
// any other code, such as no memory, fails the test.
bool IsCleanRefusal(bool ok, int32_t err) { return !ok && (err == STREAM_ERR_SHORT || err == STREAM_ERR_BAD_DATA); }

TEST(DamagedInput, EveryReaderRefusesTruncatedAndFlippedStreams) {
    // every good stream here is small: a reader that asks for more than
    // 64 KiB asked for what its input cannot back, and fails with -5
    AllocLimit limit(64 * 1024);
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        CMemBuffer out;
        CMemoryOutputStream w(out);
        reader.write(w);
        ASSERT_TRUE(w.IsOk());
        // The good stream is kept as plain bytes, so every damaged copy starts from the same
        // bytes.
        std::vector<uint8_t> good(out.GetData(), out.GetData() + out.GetLength());

        bool okm, okf;
        int32_t em, ef;
        ReadBoth(reader, good, okm, em, okf, ef);
        // Both stream kinds must accept the undamaged form before any damage run. An ASSERT
        // failure ends the whole test here, so the remaining readers are not tried.
        ASSERT_TRUE(okm && okf) << em << " " << ef;

        // Every proper prefix, from zero bytes up to one byte short of the whole, must be refused
        // on both streams.
        for (size_t cut = 0; cut < good.size(); ++cut) {
            std::vector<uint8_t> bytes(good.begin(), good.begin() + cut);
            ReadBoth(reader, bytes, okm, em, okf, ef);
            EXPECT_TRUE(IsCleanRefusal(okm, em)) << "cut at " << cut << " error " << em;
            EXPECT_TRUE(IsCleanRefusal(okf, ef)) << "cut at " << cut << " error " << ef;
        }
        for (size_t at = 0; at < good.size(); ++at) {
            // Flipping three bits per byte rather than all eight keeps the number of runs at three
            // times the stream length.
            for (int bit : {0, 6, 7}) {
                std::vector<uint8_t> bytes = good;
                bytes[at] ^= uint8_t(1u << bit);
                ReadBoth(reader, bytes, okm, em, okf, ef);
                // a flip inside the data itself may go unnoticed; anything refused is refused cleanly
                EXPECT_TRUE(okm || IsCleanRefusal(okm, em)) << "byte " << at << " bit " << bit << " error " << em;
                EXPECT_TRUE(okf || IsCleanRefusal(okf, ef)) << "byte " << at << " bit " << bit << " error " << ef;
                // Whether damage is caught must not depend on the stream kind or on where the
                // 64-byte file blocks fall.
                EXPECT_EQ(okm, okf) << "byte " << at << " bit " << bit;
            }
        }
    }
}

// With the limit at 2 bytes, each reader's good stream must need a larger allocation and must
// report no memory on both streams.
TEST(DamagedInput, ShortMemoryGivesMinus5) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        CMemBuffer out;
        CMemoryOutputStream w(out);
        reader.write(w);
        std::vector<uint8_t> good(out.GetData(), out.GetData() + out.GetLength());
        // The limit is set only after writing, so the writer is not limited. It lasts until the
        // end of this pass of the loop.
        AllocLimit limit(2);
        bool okm, okf;
        int32_t em, ef;
        ReadBoth(reader, good, okm, em, okf, ef);
        EXPECT_FALSE(okm);
        EXPECT_EQ(em, STREAM_ERR_NO_MEMORY);
        EXPECT_FALSE(okf);
        EXPECT_EQ(ef, STREAM_ERR_NO_MEMORY);
    }
}

}  // namespace
