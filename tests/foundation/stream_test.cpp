#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "buffertest.h"
#include "foundation/diskfile.h"
#include "foundation/rc4.h"
#include "foundation/stream.h"
#include "platform/wtext.h"
#include "fake_file.h"
#include "tests/common/fifoguard.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + 7);
    return v;
}

// --- error codes ---

TEST(StreamErrors, ShortReadIsStickyAndLaterReadsGiveNothing) {
    const uint8_t three[] = {1, 2, 3};
    CMemoryInputStream r(three, 3);
    int32_t v = 0;
    EXPECT_FALSE(r.ReadInt32(v));
    EXPECT_EQ(r.GetError(), STREAM_ERR_SHORT);
    uint8_t b[4];
    EXPECT_EQ(r.ReadBytes(b, 1), 0);
    EXPECT_FALSE(r.ReadExact(b, 1));
    EXPECT_FALSE(r.SkipBuffered(0));
    EXPECT_FALSE(r.Flush());
}

TEST(StreamErrors, TheFirstFailureKeepsItsCode) {
    const uint8_t odd_text[] = {3, 0, 0, 0, 'a', 0, 0, 1, 2, 3, 4};
    CMemoryInputStream r(odd_text, sizeof odd_text);
    CHashedText t;
    EXPECT_FALSE(r.ReadHashedText(t));
    EXPECT_EQ(r.GetError(), STREAM_ERR_BAD_DATA);
    int32_t v;
    EXPECT_FALSE(r.ReadInt32(v));
    EXPECT_EQ(r.GetError(), STREAM_ERR_BAD_DATA);
}

TEST(StreamErrors, SkipErrors) {
    const uint8_t data[] = {1, 2, 3, 4};
    {
        CMemoryInputStream r(data, 4);
        EXPECT_FALSE(r.SkipBuffered(-1));
        EXPECT_EQ(r.GetError(), STREAM_ERR_SKIP);
    }
    {
        CMemoryInputStream r(data, 4);
        EXPECT_TRUE(r.SkipBuffered(3));
        EXPECT_FALSE(r.SkipBuffered(2));
        EXPECT_EQ(r.GetError(), STREAM_ERR_SKIP);
    }
}

TEST(StreamErrors, FailedWritesGiveMinus3) {
    CFakeFile f;
    f.fail_write = true;
    {
        CFileOutputStream w(&f);
        EXPECT_TRUE(w.WriteInt32(7));  // still in the block
        EXPECT_FALSE(w.Flush());
        EXPECT_EQ(w.GetError(), STREAM_ERR_WRITE);
        EXPECT_FALSE(w.WriteInt32(8));
    }
    CFakeFile g;
    g.fail_write = true;
    CFileOutputStream w(&g);
    std::vector<uint8_t> big(10000);
    EXPECT_FALSE(w.WriteBytes(big.data(), int64_t(big.size())));  // larger than the block: a direct write
    EXPECT_EQ(w.GetError(), STREAM_ERR_WRITE);
}

TEST(StreamErrors, HugeCountsAreRefusedBeforeAllocating) {
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    CMemoryInputStream r(huge, sizeof huge);
    CMemBuffer b;
    b.SetText(u"keep");
    EXPECT_FALSE(r.ReadBuffer(b));
    EXPECT_EQ(r.GetError(), STREAM_ERR_SHORT);
    EXPECT_EQ(gTextCmp(b.GetText(), u"keep"), 0);

    const uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFF};
    CMemoryInputStream r2(negative, 4);
    EXPECT_FALSE(r2.ReadBuffer(b));
    EXPECT_EQ(r2.GetError(), STREAM_ERR_SHORT);

    // a file stream counts what the file holds behind its position
    CFakeFile f;
    f.data = {0x00, 0x10, 0x00, 0x00};  // 4096
    f.data.resize(4 + 4095);
    CFileInputStream fr(&f);
    EXPECT_FALSE(fr.ReadBuffer(b));
    EXPECT_EQ(fr.GetError(), STREAM_ERR_SHORT);
    f.data.push_back(9);
    f.pos = 0;
    f.open = true;
    CFileInputStream fr2(&f);
    EXPECT_TRUE(fr2.ReadBuffer(b));
    EXPECT_EQ(b.GetLength(), 4096);
}

// --- buffers, texts and arrays ---

TEST(Streams, EmptyBufferIsFourZeroBytes) {
    CMemBuffer out;
    CMemoryOutputStream w(out);
    CMemBuffer empty;
    ASSERT_TRUE(w.WriteBuffer(empty));
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(Streams, TextsRoundTrip) {
    CMemBuffer out;
    CMemoryOutputStream w(out);
    CHashedText name(u"名字");
    CMemBlockArray arr;
    arr.AppendTextCopy(u"one");
    arr.AppendPointer(nullptr);
    arr.AppendTextCopy(u"三");
    w.WriteHashedText(name);
    w.WriteTextArray(arr);
    w.WriteInt64(-5);
    ASSERT_TRUE(w.Close());

    CMemoryInputStream r(out);
    CHashedText name2;
    CMemBlockArray arr2;
    arr2.AppendTextCopy(u"old");
    int64_t tail = 0;
    ASSERT_TRUE(r.ReadHashedText(name2));
    ASSERT_TRUE(r.ReadTextArray(arr2));
    ASSERT_TRUE(r.ReadInt64(tail));
    EXPECT_TRUE(name2.IsSame(name));
    ASSERT_EQ(arr2.GetCount(), 3);
    EXPECT_EQ(gTextCmp(arr2.GetTextAt(0), u"one"), 0);
    EXPECT_EQ(arr2.GetPointerAt(1), nullptr);
    EXPECT_EQ(gTextCmp(arr2.GetTextAt(2), u"三"), 0);
    EXPECT_EQ(tail, -5);
    EXPECT_TRUE(r.IsEnd());
}

TEST(Streams, TextArrayReaderRefusesTextsWithoutTerminator) {
    const uint8_t data[] = {1, 0, 0, 0, 2, 0, 0, 0, 'a', 0};
    CMemoryInputStream r(data, sizeof data);
    CMemBlockArray arr;
    arr.AppendTextCopy(u"kept");
    EXPECT_FALSE(r.ReadTextArray(arr));
    EXPECT_EQ(r.GetError(), STREAM_ERR_BAD_DATA);
    ASSERT_EQ(arr.GetCount(), 1);
    EXPECT_EQ(gTextCmp(arr.GetTextAt(0), u"kept"), 0);
}

// --- buffered file streams ---

TEST(FileStreams, LongReadsGoAroundTheWindow) {
    CFakeFile f;
    f.data = Pattern(9000);
    CFileInputStream r(&f);
    std::vector<uint8_t> got(5000);
    ASSERT_EQ(r.ReadBytes(got.data(), 5000), 5000);
    // 4096 straight into the destination, then one block into the window for the other 904
    EXPECT_EQ(f.reads, (std::vector<int64_t>{4096, 4096}));
    std::vector<uint8_t> rest(4000);
    EXPECT_EQ(r.ReadBytes(rest.data(), 4000), 4000);
    got.insert(got.end(), rest.begin(), rest.end());
    std::vector<uint8_t> last(100);
    EXPECT_EQ(r.ReadBytes(last.data(), 100), 0);
    EXPECT_EQ(got, Pattern(9000));
    EXPECT_EQ(r.GetBytesTaken(), 9000);
}

TEST(FileStreams, SkipUsesTheWindowFirst) {
    CFakeFile f;
    f.data = Pattern(10000);
    CFileInputStream r(&f);
    uint8_t b[10];
    ASSERT_TRUE(r.ReadExact(b, 10));
    EXPECT_EQ(r.GetBytesLeft(), 9990);
    ASSERT_TRUE(r.SkipBuffered(5000));
    ASSERT_TRUE(r.ReadExact(b, 1));
    EXPECT_EQ(b[0], Pattern(10000)[5010]);
    EXPECT_EQ(r.GetBytesLeft(), 10000 - 5011);
}

TEST(FileStreams, OutputIsFlushedBeforeTheFileCloses) {
    CFakeFile f;
    {
        CFileOutputStream w(&f);
        w.WriteInt32(0x04030201);
        EXPECT_TRUE(f.data.empty());  // still in the block
        EXPECT_TRUE(w.Close());
    }
    EXPECT_EQ(f.data, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(f.open);

    CFakeFile g;
    {
        CFileOutputStream w(&g);
        w.WriteInt32(9);
    }  // the destructor flushes too
    EXPECT_EQ(g.data.size(), 4u);
    EXPECT_FALSE(g.open);

    CFakeFile h;
    h.fail_close = true;
    CFileOutputStream w(&h);
    w.WriteInt32(9);
    EXPECT_FALSE(w.Close());
    EXPECT_EQ(w.GetError(), STREAM_ERR_WRITE);
}

TEST(FileStreams, AFailedFlushAtCloseIsReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    CDiskFile file;
    ASSERT_TRUE(file.Open(u"/dev/full", FILE_OPEN_WRITE));
    CFileOutputStream w(&file);
    std::vector<uint8_t> data(100, 1);
    EXPECT_TRUE(w.WriteBytes(data.data(), 100));  // in the block
    EXPECT_FALSE(w.Close());
    EXPECT_EQ(w.GetError(), STREAM_ERR_WRITE);
}

class DiskFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char t[] = "/tmp/tessor-stream-XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir_ = t;
    }
    void TearDown() override {
        std::remove((dir_ + "/a.bin").c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
};

TEST_F(DiskFileTest, OpenModesAndPaths) {
    CDiskFile f;
    std::u16string fwd = gUtf8ToUtf16(dir_ + "/a.bin");
    EXPECT_FALSE(f.Open(fwd.c_str(), 2));
    EXPECT_NE(access((dir_ + "/a.bin").c_str(), F_OK), 0);  // nothing created
    EXPECT_EQ(f.Read(nullptr, 5), 0);
    EXPECT_TRUE(f.IsEof());
    EXPECT_FALSE(f.Seek(0, FILE_SEEK_SET));

    ASSERT_TRUE(f.Open(fwd.c_str(), FILE_OPEN_WRITE));
    CFileOutputStream w(&f);
    std::vector<uint8_t> data = Pattern(6000);
    w.WriteBytes(data.data(), 6000);
    w.WriteInt32(77);
    ASSERT_TRUE(w.Close());

    // '\\' is a character of a name, as Linux has it: the path with '\\'
    // for its separators names no file here
    std::u16string back = fwd;
    for (auto& c : back)
        if (c == u'/') c = u'\\';
    CDiskFile missing;
    EXPECT_FALSE(missing.Open(back.c_str(), FILE_OPEN_READ));
    CDiskFile g;
    ASSERT_TRUE(g.Open(fwd.c_str(), FILE_OPEN_READ));
    EXPECT_TRUE(g.IsKindOf(CBaseFile::ClassName()));
    EXPECT_TRUE(g.IsKindOf(gMakeHashedName("CDiskFile")));
    EXPECT_EQ(g.GetSize(), 6004);
    CFileInputStream r(&g);
    std::vector<uint8_t> got(6000);
    int32_t tail = 0;
    ASSERT_TRUE(r.ReadExact(got.data(), 6000));
    ASSERT_TRUE(r.ReadInt32(tail));
    EXPECT_EQ(got, data);
    EXPECT_EQ(tail, 77);
    EXPECT_EQ(r.GetBytesLeft(), 0);
    EXPECT_FALSE(r.ReadInt32(tail));
    EXPECT_EQ(r.GetError(), STREAM_ERR_SHORT);
    EXPECT_TRUE(r.IsEnd());
}

// Only a regular file opens for reading, and opening never waits: a FIFO
// (which would wait for a writer) and a folder are refused at once. A
// thread lets a waiting reader go, and tells whether one waited.
TEST_F(DiskFileTest, OnlyRegularFilesOpenForReadingAndNothingWaits) {
    const std::string fifo = dir_ + "/p.q";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        CFifoGuard guard(fifo);
        CDiskFile f;
        EXPECT_FALSE(f.Open(gUtf8ToUtf16(fifo).c_str(), FILE_OPEN_READ));
        EXPECT_FALSE(f.Open(gUtf8ToUtf16(dir_).c_str(), FILE_OPEN_READ));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_FALSE(guard.ReaderWaited());
    }
    std::remove(fifo.c_str());
}

// --- RC4 ---

std::string Hex(const std::vector<uint8_t>& v) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : v) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

TEST(Rc4, PublishedVectors) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
    };
    for (const auto& c : cases) {
        RC4_STATE s;
        gRc4SetKey(&s, c.key, std::strlen(c.key));
        std::vector<uint8_t> buf(c.plain, c.plain + std::strlen(c.plain));
        gRc4Crypt(buf.data(), int64_t(buf.size()), &s);
        EXPECT_EQ(Hex(buf), c.cipher) << c.key;
    }
}

// The inline form used for short field reads runs the same keystream as the
// byte loop: same output and same state, at every short length and offset.
TEST(Rc4, InlineFormMatchesTheLoop) {
    RC4_STATE a;
    gRc4SetKey(&a, "inline", 6);
    RC4_STATE b = a;
    uint8_t data[24], x[24], y[24];
    for (int k = 0; k < 24; ++k) data[k] = uint8_t(k * 37 + 5);
    for (int round = 0; round < 40; ++round) {
        for (int64_t n = 1; n <= 8; ++n) {
            for (int offset = 0; offset < 8; ++offset) {
                std::memcpy(x, data, sizeof x);
                std::memcpy(y, data, sizeof y);
                gRc4Crypt(x + offset, n, &a);
                gRc4CryptInline(y + offset, n, &b);
                ASSERT_EQ(std::memcmp(x, y, sizeof x), 0) << n << " at " << offset;
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << n << " at " << offset;
            }
        }
    }
}

TEST(Rc4, StreamLayerEnciphersEveryByte) {
    RC4_STATE s;
    gRc4SetKey(&s, "Key", 3);
    CMemBuffer out;
    CMemoryOutputStream w(out);
    w.SetCipherState(&s);
    w.WriteBytes("Plain", 5);
    w.WriteBytes("text", 4);
    EXPECT_EQ(Hex(Bytes(out)), "BBF316E8D940AF0AD3");
    w.SetCipherState(nullptr);
    w.WriteBytes("!", 1);
    EXPECT_EQ(out.GetData()[9], '!');
}

TEST(Rc4, SkippingKeepsTheKeystreamInStep) {
    RC4_STATE s;
    gRc4SetKey(&s, "skip", 4);
    std::vector<uint8_t> plain = Pattern(7000);
    CMemBuffer out;
    CMemoryOutputStream w(out);
    w.SetCipherState(&s);
    w.WriteBytes(plain.data(), 7000);

    for (int64_t skip : {0, 1, 100, 4094, 4095, 4096, 5000, 6998}) {
        CFakeFile f;
        f.data = Bytes(out);
        CFileInputStream r(&f);
        r.SetCipherState(&s);
        uint8_t first = 0;
        ASSERT_TRUE(r.ReadExact(&first, 1));
        EXPECT_EQ(first, plain[0]);
        ASSERT_TRUE(r.SkipBuffered(skip));
        uint8_t next = 0;
        ASSERT_TRUE(r.ReadExact(&next, 1)) << skip;
        EXPECT_EQ(next, plain[size_t(1 + skip)]) << skip;
    }
}

// --- the keystream made ahead on a helper thread ---

// A read plan: field sizes read in turn (negative = a keystream skip of that
// many bytes), repeated until the data runs out.
struct AheadCase {
    const char* name;
    std::vector<int64_t> plan;
};

// Reads `plain` enciphered through a stream by `plan`, with or without the
// keystream running ahead; answers what was read.
std::vector<uint8_t> ReadByPlan(const std::vector<uint8_t>& cipher, const RC4_STATE& key,
                                const std::vector<int64_t>& plan, bool ahead, bool from_file) {
    CFakeFile file;
    file.data = cipher;
    CMemoryInputStream memory(cipher.data(), int64_t(cipher.size()));
    CFileInputStream windowed(&file, 4096);
    CBaseInputStream& r = from_file ? static_cast<CBaseInputStream&>(windowed) : memory;
    r.SetCipherState(&key);
    if (ahead) {
        EXPECT_TRUE(r.RunKeystreamAhead());
    }
    std::vector<uint8_t> got;
    std::vector<uint8_t> field;
    size_t step = 0;
    while (r.GetBytesLeft() > 0) {
        int64_t n = plan[step++ % plan.size()];
        if (n < 0) {
            r.SkipKeystream(-n);
            continue;
        }
        n = std::min<int64_t>(n, r.GetBytesLeft());
        field.assign(size_t(n), 0);
        EXPECT_TRUE(r.ReadExact(field.data(), n));
        got.insert(got.end(), field.begin(), field.end());
    }
    return got;
}

// The keystream alone, and the cipher over a buffer, at every length around
// the eight-byte steps: both the byte loop's bytes and its final state.
TEST(Rc4, KeystreamAndBulkFormsMatchTheByteLoop) {
    RC4_STATE key;
    gRc4SetKey(&key, "bulk", 4);
    for (int64_t n = 0; n <= 41; ++n) {
        std::vector<uint8_t> plain = Pattern(size_t(n) + 1);
        RC4_STATE loop = key, keys = key, bulk = key;
        std::vector<uint8_t> expected = plain, stream(size_t(n) + 1, 0xEE), crypted = plain;
        for (int64_t k = 0; k < n; ++k) expected[size_t(k)] ^= gRc4Step(loop.s, loop.i, loop.j);
        gRc4Keystream(stream.data(), n, &keys);
        gRc4Crypt(crypted.data(), n, &bulk);
        for (int64_t k = 0; k < n; ++k) ASSERT_EQ(uint8_t(plain[size_t(k)] ^ stream[size_t(k)]), expected[size_t(k)]) << n;
        EXPECT_EQ(stream[size_t(n)], 0xEE) << n;  // nothing written past the end
        EXPECT_EQ(crypted, expected) << n;
        EXPECT_EQ(std::memcmp(&keys, &loop, sizeof loop), 0) << n;
        EXPECT_EQ(std::memcmp(&bulk, &loop, sizeof loop), 0) << n;
        key = loop;  // the next length starts elsewhere in the keystream
    }
}

// A stream makes its keystream a block at a time. Whatever the mix of
// fields, long writes and skips, and whether the bytes go to memory or
// through a file's block, the stored bytes are those of the cipher run a
// byte at a time, and both kinds of reader give the plain bytes back. A
// state detached in the middle of a block and attached again starts afresh.
TEST(Rc4, StreamsRunTheKeystreamOfTheByteLoop) {
    const std::vector<int64_t> plans[] = {
        {4, 8, 4, 4, 1, 2, 8, 3},
        {4, 8, -7, 4, 20, -38, 2, 130, -3},
        {511, 1, 512, 513, -511, 8, -512, 4, -1537, 1025},
        {3, 4093, 4, 4096, 8, 4097, -5000, 12},
    };
    RC4_STATE key;
    gRc4SetKey(&key, "blocks", 6);
    const std::vector<uint8_t> plain = Pattern(40000);
    for (size_t p = 0; p < std::size(plans); ++p) {
        const std::vector<int64_t>& plan = plans[p];
        // What the byte loop makes of the plan.
        std::vector<uint8_t> expected;
        RC4_STATE loop = key;
        size_t at = 0, step = 0;
        while (at < plain.size()) {
            int64_t n = plan[step++ % plan.size()];
            if (n < 0) {
                for (int64_t k = 0; k < -n; ++k) gRc4Step(loop.s, loop.i, loop.j);
                continue;
            }
            n = std::min<int64_t>(n, int64_t(plain.size() - at));
            for (int64_t k = 0; k < n; ++k) expected.push_back(uint8_t(plain[at + size_t(k)] ^ gRc4Step(loop.s, loop.i, loop.j)));
            at += size_t(n);
        }
        // The keystream shared by the writers that take it from one source;
        // each reads it from its start.
        CRc4SharedKeystream shared(key);
        for (int kind = 0; kind < 4; ++kind) {
            const bool to_file = kind % 2 == 1;
            CMemBuffer out;
            CMemoryOutputStream memory(out);
            CFakeFile file;
            CFileOutputStream windowed(&file, 4096);
            CBaseOutputStream& w = to_file ? static_cast<CBaseOutputStream&>(windowed) : memory;
            if (kind < 2) w.SetCipherState(&key);
            else w.SetSharedCipher(&shared);
            at = 0;
            step = 0;
            while (at < plain.size()) {
                int64_t n = plan[step++ % plan.size()];
                if (n < 0) {
                    w.SkipKeystream(-n);
                    continue;
                }
                n = std::min<int64_t>(n, int64_t(plain.size() - at));
                if (n == 4) {
                    uint32_t v;
                    std::memcpy(&v, plain.data() + at, 4);
                    w.WriteUInt32(v);
                } else if (n == 8) {
                    uint64_t v;
                    std::memcpy(&v, plain.data() + at, 8);
                    w.WriteUInt64(v);
                } else {
                    w.WriteBytes(plain.data() + at, n);
                }
                at += size_t(n);
            }
            ASSERT_TRUE(w.Flush());
            const std::vector<uint8_t> stored = to_file ? file.data : Bytes(out);
            EXPECT_EQ(stored, expected) << "plan " << p << (to_file ? " (file)" : " (memory)")
                                        << (kind < 2 ? "" : ", shared keystream");
            for (bool from_file : {false, true})
                EXPECT_EQ(ReadByPlan(stored, key, plan, false, from_file), plain) << "plan " << p;
        }
    }

    // Two streams taking one shared keystream by turns each get it whole.
    {
        CRc4SharedKeystream shared(key);
        CMemBuffer one_out, two_out, alone_out;
        CMemoryOutputStream one(one_out), two(two_out), alone(alone_out);
        one.SetSharedCipher(&shared);
        two.SetSharedCipher(&shared);
        alone.SetCipherState(&key);
        for (size_t at = 0; at + 700 <= plain.size(); at += 700) {
            one.WriteBytes(plain.data() + at, 700);
            for (size_t k = 0; k < 700; k += 4) two.WriteBytes(plain.data() + at + k, 4);
            alone.WriteBytes(plain.data() + at, 700);
        }
        EXPECT_EQ(Bytes(one_out), Bytes(alone_out));
        EXPECT_EQ(Bytes(two_out), Bytes(alone_out));
        // a shared keystream is never run ahead from its start state
        CMemoryInputStream r(alone_out);
        r.SetSharedCipher(&shared);
        uint8_t first[4];
        ASSERT_TRUE(r.ReadExact(first, 4));
        EXPECT_FALSE(r.RunKeystreamAhead());
        EXPECT_EQ(std::memcmp(first, plain.data(), 4), 0);
    }

    // Detached in the middle of a block, then the same key again.
    CMemBuffer out;
    CMemoryOutputStream w(out);
    w.SetCipherState(&key);
    w.WriteUInt32(0x01020304);
    w.SetCipherState(nullptr);
    w.WriteUInt32(0x05060708);
    w.SetCipherState(&key);
    w.WriteUInt32(0x01020304);
    const std::vector<uint8_t> stored = Bytes(out);
    ASSERT_EQ(stored.size(), 12u);
    EXPECT_EQ(std::memcmp(stored.data(), stored.data() + 8, 4), 0);
    const uint32_t plain_middle = 0x05060708;
    EXPECT_EQ(std::memcmp(stored.data() + 4, &plain_middle, 4), 0);
}

// Whatever the reads and skips, the keystream made ahead deciphers exactly
// as the cipher run in place: fields inside a chunk, across chunk and ring
// boundaries, longer than the ring, and skips of every size.
TEST(KeystreamAhead, DeciphersAsTheCipherInPlace) {
    const int64_t chunk = CKeystreamAhead::kChunkBytes;
    const int64_t ring = CKeystreamAhead::kRingBytes;
    const AheadCase cases[] = {
        {"fields", {4, 8, 4, 4, 1, 2, 8, 3}},
        {"fields and skips", {4, 8, -7, 4, 20, -38, 2, 130, -3}},
        {"texts across chunks", {chunk - 3, 6, 4, chunk + 5, 8}},
        {"longer than the ring", {ring + 17, 4, -ring, 8}},
        {"skips across chunks", {2 * chunk + 4, -(chunk - 2), chunk + 8, -(2 * chunk + 1), 1}},
    };
    RC4_STATE key;
    gRc4SetKey(&key, "ahead", 5);
    // Enough to go round the ring a few times.
    std::vector<uint8_t> plain = Pattern(size_t(3 * ring + 12345));
    for (const AheadCase& c : cases) {
        // The writer passes over the same keystream the plan skips.
        CMemBuffer out(1 << 20);
        CMemoryOutputStream w(out);
        w.SetCipherState(&key);
        size_t at = 0, step = 0;
        while (at < plain.size()) {
            int64_t n = c.plan[step++ % c.plan.size()];
            if (n < 0) {
                w.SkipKeystream(-n);
                continue;
            }
            n = std::min<int64_t>(n, int64_t(plain.size() - at));
            w.WriteBytes(plain.data() + at, n);
            at += size_t(n);
        }
        std::vector<uint8_t> cipher = Bytes(out);
        for (bool from_file : {false, true}) {
            EXPECT_EQ(ReadByPlan(cipher, key, c.plan, false, from_file), plain) << c.name;
            EXPECT_EQ(ReadByPlan(cipher, key, c.plan, true, from_file), plain)
                << c.name << (from_file ? " (file)" : " (memory)");
        }
    }
}

// The helper stops wherever the reader leaves off: a stream dropped early,
// a state detached or replaced, Close; reading on after a detach gives the
// bytes as stored.
TEST(KeystreamAhead, StopsWhereverTheReaderLeavesOff) {
    RC4_STATE key;
    gRc4SetKey(&key, "stop", 4);
    std::vector<uint8_t> plain = Pattern(size_t(2 * CKeystreamAhead::kRingBytes));
    CMemBuffer out(1 << 20);
    CMemoryOutputStream w(out);
    w.SetCipherState(&key);
    w.WriteBytes(plain.data(), 100);
    w.SetCipherState(nullptr);
    w.WriteBytes(plain.data() + 100, int64_t(plain.size()) - 100);
    std::vector<uint8_t> stored = Bytes(out);

    {  // dropped before anything was read, and after a little
        CMemoryInputStream r(stored.data(), int64_t(stored.size()));
        r.SetCipherState(&key);
        EXPECT_TRUE(r.RunKeystreamAhead());
    }
    {
        CMemoryInputStream r(stored.data(), int64_t(stored.size()));
        r.SetCipherState(&key);
        ASSERT_TRUE(r.RunKeystreamAhead());
        EXPECT_TRUE(r.RunKeystreamAhead());  // a second call keeps the running one
        std::vector<uint8_t> got(100);
        ASSERT_TRUE(r.ReadExact(got.data(), 100));
        EXPECT_EQ(got, std::vector<uint8_t>(plain.begin(), plain.begin() + 100));
        r.SetCipherState(nullptr);
        uint8_t next[4];
        ASSERT_TRUE(r.ReadExact(next, 4));
        EXPECT_EQ(std::memcmp(next, plain.data() + 100, 4), 0);
        // A new state starts in place again.
        r.SetCipherState(&key);
        EXPECT_TRUE(r.RunKeystreamAhead());
        EXPECT_TRUE(r.Close());
        EXPECT_FALSE(r.IsCipherActive());
    }
    {  // no cipher: nothing to run ahead
        CMemoryInputStream r(stored.data(), int64_t(stored.size()));
        EXPECT_FALSE(r.RunKeystreamAhead());
        uint8_t first = 0;
        ASSERT_TRUE(r.ReadExact(&first, 1));
        EXPECT_EQ(first, stored[0]);
    }
}

TEST(Rc4, NewRandomStatesArePermutationsAndDiffer) {
    RC4_STATE a, b;
    ASSERT_TRUE(gRc4NewRandomState(&a));
    ASSERT_TRUE(gRc4NewRandomState(&b));
    int seen[256] = {};
    for (uint8_t x : a.s) ++seen[x];
    for (int n : seen) EXPECT_EQ(n, 1);
    EXPECT_EQ(a.i, 0u);
    EXPECT_EQ(a.j, 0u);
    EXPECT_NE(std::memcmp(a.s, b.s, 256), 0);
}

}  // namespace
