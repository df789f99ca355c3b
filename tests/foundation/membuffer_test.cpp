/*
 * Tests CMemBuffer both as a byte block and as a UTF-16 text, along with the keyed save and load
 * of fields and the pooled texts. Growth allocates in whole steps and frees the block when the
 * buffer empties; text edits keep exactly one terminator, and an empty text holds no block.
 * LoadFile reads only regular files, up to a byte limit. The keyed writers and readers share one
 * running key, so fields must be read in the order and from the key they were written with, and a
 * failed read leaves both the key and the target as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "buffertest.h"
#include "foundation/membuffer.h"
#include "foundation/stream.h"
#include "platform/wtext.h"

namespace {

// --- growth ---

TEST(MemBufferGrowth, CapacityFollowsTheStep) {
    struct Case {
        // Capacity is the smallest multiple of the step that lies above n, and a step of 0 or less
        // is taken as 64. For example, n 25 at step 10 gives 25 / 10 = 2, plus one step, so 30. An
        // exact multiple still gets one more step, so n 64 at step 64 gives 128.
        int64_t step, n, capacity;
    };
    const Case cases[] = {
        {64, 100, 128}, {0, 100, 128}, {-5, 1, 64}, {64, 64, 128}, {64, 63, 64}, {256, 8, 256}, {10, 25, 30},
    };
    for (const auto& c : cases) {
        CMemBuffer b(c.step);
        ASSERT_NE(b.Alloc(c.n), nullptr);
        EXPECT_EQ(b.GetLength(), c.n) << c.step << " " << c.n;
        EXPECT_EQ(b.GetCapacity(), c.capacity) << c.step << " " << c.n;
    }
}

TEST(MemBufferGrowth, ResizeShrinksOnlyWhenTheSlackExceedsAStep) {
    CMemBuffer b(64);
    b.Alloc(100);
    EXPECT_EQ(b.GetCapacity(), 128);
    b.Resize(90);  // slack 38: kept
    EXPECT_EQ(b.GetCapacity(), 128);
    b.Resize(10);  // slack 118 > 64: down to 64
    EXPECT_EQ(b.GetCapacity(), 64);
    EXPECT_EQ(b.GetLength(), 10);
    // Resizing to 0 frees the block instead of keeping one step.
    b.Resize(0);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_EQ(b.GetLength(), 0);
}

TEST(MemBufferGrowth, AppendingFromItsOwnBlockSurvivesTheMove) {
    // With a step of 8 and 8 bytes in, each self-append outgrows the block: 16, then 32, then 64
    // bytes.
    CMemBuffer b(8);
    std::string want = "abcdefgh";
    b.Append(want.data(), 8);
    for (int i = 0; i < 3; ++i) {  // the block grows and moves under its own source
        b.Append(b.GetData(), b.GetLength());
        want += want;
    }
    // The source lies inside the block, past the insert point. The result must match inserting a
    // copy of those 40 bytes taken beforehand, giving 64 + 40 = 104 bytes.
    b.Insert(2, b.GetData() + 4, 40);
    want.insert(2, want.substr(4, 40));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), size_t(b.GetLength())), want);
}

TEST(MemBufferRaw, RemoveReplaceAndInsert) {
    CMemBuffer b;
    b.Append("0123456789", 10);
    b.Remove(-1, 3);  // from the end
    b.Remove(2, 2);
    b.Insert(100, "X", 1);  // past the end appends
    b.ReplaceRange(0, 1, 3);
    // Traced: "0123456789" loses "789", then "23", leaving "01456". It then gains X at the end,
    // and its first byte becomes three zero bytes.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0, 0, 0, '1', '4', '5', '6', 'X'}));
    // Removing more than the length clamps to the whole buffer and frees the block.
    b.Remove(0, 100);
    EXPECT_EQ(b.GetData(), nullptr);
}

// --- texts: exactly one terminator ---

struct TextCase {
    const char* name;
    void (*build)(CMemBuffer&);
    std::u16string units;  // every unit, terminators included
};

// Each case builds a text and is checked unit by unit. AppendText joins onto the single
// terminator, while AppendRawText keeps each piece's own terminator. A char of 0 is dropped, and
// an empty result must leave no block at all.
TEST(MemBufferText, OneTerminatorRule) {
    const TextCase cases[] = {
        {"append on empty", [](CMemBuffer& b) { b.AppendText(u"ab"); }, std::u16string(u"ab\0", 3)},
        {"two appends", [](CMemBuffer& b) { b.AppendText(u"ab"); b.AppendText(u"cd"); }, std::u16string(u"abcd\0", 5)},
        {"raw text of null", [](CMemBuffer& b) { b.AppendRawText(nullptr); }, std::u16string(u"\0", 1)},
        {"raw list", [](CMemBuffer& b) { b.AppendRawText(u"a"); b.AppendRawText(u""); b.AppendRawText(u"b"); },
         std::u16string(u"a\0\0b\0", 5)},
        {"set empty", [](CMemBuffer& b) { b.SetText(u"x"); b.SetText(u""); }, u""},
        {"set N", [](CMemBuffer& b) { b.SetTextN(u"hello", 3); }, std::u16string(u"hel\0", 4)},
        {"char 0 ignored", [](CMemBuffer& b) { b.AppendChar(u'a'); b.AppendChar(0); b.AppendChar(u'b'); },
         std::u16string(u"ab\0", 3)},
        {"init with char 0", [](CMemBuffer& b) { b.InitWithChar(0); }, u""},
        {"init with char", [](CMemBuffer& b) { b.InitWithChar(u'z'); }, std::u16string(u"z\0", 2)},
        {"numbers", [](CMemBuffer& b) { b.AppendInt(-12); b.AppendChar(u','); b.AppendInt64(-9000000000LL); },
         std::u16string(u"-12,-9000000000\0", 16)},
        {"number ends",
         [](CMemBuffer& b) {
             b.AppendInt(0);
             b.AppendInt(INT32_MIN);
             b.AppendChar(u',');
             b.AppendInt64(INT64_MIN);
             b.AppendChar(u',');
             b.AppendInt64(INT64_MAX);
         },
         u"0-2147483648,-9223372036854775808,9223372036854775807" + std::u16string(1, u'\0')},
        {"lower part only", [](CMemBuffer& b) { b.AppendText(u"AB"); b.AppendTextLower(u"CD"); }, std::u16string(u"ABcd\0", 5)},
        {"format replaces", [](CMemBuffer& b) { b.SetText(u"old"); b.Format(u"%s=%d", u"k", 5); }, std::u16string(u"k=5\0", 4)},
        {"format line", [](CMemBuffer& b) { b.AppendFormatLine(u"%02X", 10); }, std::u16string(u"0A\r\n\0", 5)},
        {"trim", [](CMemBuffer& b) { b.SetText(u"  x y \t"); b.TrimLeft(); b.TrimRight(); }, std::u16string(u"x y\0", 4)},
        {"trim to nothing", [](CMemBuffer& b) { b.SetText(u"   "); b.TrimRight(); }, u""},
        {"append own text", [](CMemBuffer& b) { b.SetText(u"ab"); b.AppendText(b.GetText()); }, std::u16string(u"abab\0", 5)},
    };
    for (const auto& c : cases) {
        CMemBuffer b;
        c.build(b);
        // GetLength is in bytes, so halving it gives UTF-16 units.
        std::u16string got(reinterpret_cast<const char16_t*>(b.GetData()), size_t(b.GetLength() / 2));
        EXPECT_EQ(got, c.units) << c.name;
        if (c.units.empty()) {
            EXPECT_EQ(b.GetData(), nullptr) << c.name;
        }
        // GetTextLength excludes the terminator and is 0 for an empty buffer.
        EXPECT_EQ(b.GetTextLength(), c.units.empty() ? 0 : int64_t(c.units.size()) - 1) << c.name;
    }
}

TEST(MemBufferText, EmptyReadsAsSharedEmptyText) {
    CMemBuffer b;
    // Even with no block, GetText gives a readable empty text rather than null.
    ASSERT_NE(b.GetText(), nullptr);
    EXPECT_EQ(b.GetText()[0], 0);
    EXPECT_EQ(b.GetTextLength(), 0);
}

TEST(MemBufferFile, LoadFile) {
    char dir[] = "/tmp/tessor-membuf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string empty = std::string(dir) + "/empty.bin";
    std::FILE* f = std::fopen(empty.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::u16string path = gUtf8ToUtf16(empty);

    CMemBuffer b;
    b.SetText(u"old");
    // LoadFile returns the byte count. An empty file gives 0 and drops the old text, leaving no
    // block.
    EXPECT_EQ(b.LoadFile(path.c_str()), 0);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetLength(), 0);

    std::u16string missing = gUtf8ToUtf16(std::string(dir) + "/missing.bin");
    b.SetText(u"old");
    // A missing file gives -1 and still clears the old contents.
    EXPECT_EQ(b.LoadFile(missing.c_str()), -1);
    EXPECT_EQ(b.GetLength(), 0);

    std::string data(70000, 'q');
    std::u16string full = gUtf8ToUtf16(std::string(dir) + "/full.bin");
    ASSERT_TRUE(gWriteWholeFile(full.c_str(), data.data(), int64_t(data.size())));
    // All 70000 bytes are read and compared byte for byte.
    EXPECT_EQ(b.LoadFile(full.c_str()), 70000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 70000), data);

    // A file whose size says less than it holds (as the kernel's own files
    // do) is still read whole.
    ASSERT_GT(b.LoadFile(u"/proc/self/status"), 64);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 5), "Name:");
    // The last byte must be the file's final newline, which shows the read went all the way to the
    // end.
    EXPECT_EQ(reinterpret_cast<const char*>(b.GetData())[b.GetLength() - 1], '\n');

    std::remove(empty.c_str());
    std::remove((std::string(dir) + "/full.bin").c_str());
    rmdir(dir);
}

// Only regular files are read, and none longer than the caller's limit: a
// name of a device or FIFO must neither exhaust memory nor block.
TEST(MemBufferFile, RefusesWhatIsNotARegularFileOrTooLong) {
    char dir[] = "/tmp/tessor-membuf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string fifo = std::string(dir) + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string data(1000, 'q');
    std::u16string file = gUtf8ToUtf16(std::string(dir) + "/data.bin");
    ASSERT_TRUE(gWriteWholeFile(file.c_str(), data.data(), int64_t(data.size())));

    // The device, the FIFO and the directory are each refused with -1 at the default limit. The
    // limit is inclusive, so the 1000-byte file is refused at 999 and read at 1000.
    struct Case {
        std::u16string path;
        int64_t limit;
        int64_t want;
    } cases[] = {
        {u"/dev/zero", CMemBuffer::kDefaultMaxFileBytes, -1},
        {gUtf8ToUtf16(fifo), CMemBuffer::kDefaultMaxFileBytes, -1},
        {gUtf8ToUtf16(dir), CMemBuffer::kDefaultMaxFileBytes, -1},
        {file, 999, -1},
        {file, 1000, 1000},
    };
    for (const Case& c : cases) {
        CMemBuffer b;
        b.SetText(u"old");
        EXPECT_EQ(b.LoadFile(c.path.c_str(), c.limit), c.want) << gUtf16ToUtf8(c.path) << " " << c.limit;
        if (c.want < 0) {
            // A refused load leaves the buffer empty rather than still holding "old".
            EXPECT_EQ(b.GetLength(), 0);
        }
    }
    std::remove(fifo.c_str());
    std::remove((std::string(dir) + "/data.bin").c_str());
    rmdir(dir);
}

// --- keyed save and load ---

TEST(KeyedXor, WritesTheKnownBytesAndStepsTheKey) {
    CMemBuffer plain;
    const uint8_t data[] = {1, 2, 3, 4, 5};
    plain.Append(data, 5);
    CMemBuffer out;
    CMemoryOutputStream stream(out);
    uint32_t key = 0x11223344u;
    ASSERT_TRUE(plain.WriteXored(stream, key));
    // Nine bytes in all: a 4-byte count of 5, then the five data bytes enciphered.
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{0x05, 0x00, 0x00, 0x00, 0x45, 0x31, 0x21, 0x15, 0x41}));
    // check of the plain data: 0x04030201 ^ 0x05
    EXPECT_EQ(key, 0x11223344u ^ 0x04030204u ^ 5u ^ 0x3FA61C97u);
    EXPECT_EQ(Bytes(plain), (std::vector<uint8_t>{1, 2, 3, 4, 5}));  // the source stays plain
}

TEST(KeyedXor, ZeroKeyLeavesTheBlock) {
    uint8_t block[] = {9, 8, 7};
    // A key of 0 leaves the block unchanged.
    gXorWithKey(block, 3, 0);
    EXPECT_EQ(block[0], 9);
    // The three bytes are packed low byte first, with the missing high byte taken as 0. An empty
    // block gives 0.
    EXPECT_EQ(gXorWords(block, 3), 0x00070809u);
    EXPECT_EQ(gXorWords(block, 0), 0u);
}

TEST(KeyedXor, FieldsReadBackInStep) {
    const char16_t* texts[] = {u"第一", u"", u"third text", u"x"};
    CMemBuffer out;
    CMemoryOutputStream w(out);
    uint32_t wkey = 0xDEADBEEFu;
    // Buffer fields and pooled texts alternate, with the empty text among them, all on one running
    // key.
    for (const char16_t* t : texts) {
        CMemBuffer b;
        b.SetText(t);
        ASSERT_TRUE(b.WriteXored(w, wkey));
        ASSERT_TRUE(gWriteXoredPooledText(t, w, wkey));
    }

    CMemoryInputStream r(out);
    uint32_t rkey = 0xDEADBEEFu;
    // Reading starts from the same key and follows the same field order. After the last field,
    // both keys agree.
    for (const char16_t* t : texts) {
        CMemBuffer b;
        ASSERT_EQ(b.ReadXored(r, rkey), 1);
        EXPECT_EQ(gTextCmp(b.GetText(), t), 0);
        const char16_t* pooled = nullptr;
        ASSERT_TRUE(gReadXoredPooledText(pooled, r, rkey));
        EXPECT_EQ(gTextCmp(pooled, t), 0);
        // Each pooled text that is read is removed again, so the pool goes back to its earlier
        // size.
        gRemoveFromConstTextPool(pooled);
    }
    EXPECT_EQ(rkey, wkey);
    EXPECT_TRUE(r.IsEnd());

    // a wrong starting key garbles the data
    CMemoryInputStream r2(out);
    uint32_t bad = 0xDEADBEEEu;
    CMemBuffer b;
    // A key that is off by one still reads, with result 1. The wrong key is not detected; only the
    // text comes out different.
    ASSERT_EQ(b.ReadXored(r2, bad), 1);
    EXPECT_NE(gTextCmp(b.GetText(), texts[0]), 0);
}

// Read with empty_as_null, the empty text is null and takes no pool entry,
// and the key steps exactly as for the pooled empty text.
TEST(KeyedXor, EmptyPooledTextAsNullKeepsTheKeyInStep) {
    const char16_t* texts[] = {u"", u"名称", u"", u"x"};
    CMemBuffer out;
    CMemoryOutputStream w(out);
    uint32_t wkey = 0x12345678u;
    for (const char16_t* t : texts) ASSERT_TRUE(gWriteXoredPooledText(t, w, wkey));

    for (bool as_null : {false, true}) {
        CMemoryInputStream r(out);
        uint32_t rkey = 0x12345678u;
        // The pool size before this pass, so the check after removal shows that no entry was left
        // behind.
        const size_t pool_before = gConstTextPoolSize();
        const char16_t* read[4] = {};
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(gReadXoredPooledText(read[k], r, rkey, as_null)) << k;
            if (as_null && !*texts[k]) {
                EXPECT_EQ(read[k], nullptr) << k;
            } else {
                EXPECT_EQ(gTextCmp(read[k], texts[k]), 0) << k;
            }
        }
        EXPECT_EQ(rkey, wkey) << as_null;
        EXPECT_TRUE(r.IsEnd());
        if (as_null) {
            // When empty texts come back as null, only the two non-empty texts may add pool
            // entries.
            EXPECT_LE(gConstTextPoolSize(), pool_before + 2);
        }
        for (const char16_t* p : read)
            if (p) gRemoveFromConstTextPool(p);
        EXPECT_EQ(gConstTextPoolSize(), pool_before);
    }
}

TEST(KeyedXor, ReadingAnEmptyBufferStepsTheKeyBySaltOnly) {
    const uint8_t zero_count[] = {0, 0, 0, 0};
    CMemoryInputStream r(zero_count, 4);
    CMemBuffer b;
    b.SetText(u"old");
    uint32_t key = 0x01020304u;
    // A zero count still counts as a successful read.
    ASSERT_EQ(b.ReadXored(r, key), 1);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetData(), nullptr);
    // With nothing to decipher, the key changes only by the same salt word seen in the write test.
    EXPECT_EQ(key, 0x01020304u ^ 0x3FA61C97u);
}

TEST(KeyedXor, FailedReadKeepsKeyAndBuffer) {
    // The count asks for 8 bytes, but only 2 follow.
    const uint8_t short_data[] = {8, 0, 0, 0, 1, 2};
    CMemoryInputStream r(short_data, 6);
    CMemBuffer b;
    b.SetText(u"keep");
    uint32_t key = 77;
    // ReadXored gives 0 and must touch neither the key nor the old text.
    EXPECT_EQ(b.ReadXored(r, key), 0);
    EXPECT_EQ(key, 77u);
    EXPECT_EQ(r.GetError(), STREAM_ERR_SHORT);
    EXPECT_EQ(gTextCmp(b.GetText(), u"keep"), 0);
}

TEST(KeyedXor, PooledTextReaderRefusesBadCounts) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t error;
    };
    // A negative count and an odd count are bad data. A count that runs past the stream's end, or
    // a count that is itself cut short, is short data. In every case the output pointer and the
    // key stay as they were.
    const Case cases[] = {
        {"negative", {0xFE, 0xFF, 0xFF, 0xFF}, STREAM_ERR_BAD_DATA},
        {"odd", {3, 0, 0, 0, 'a', 0, 'b'}, STREAM_ERR_BAD_DATA},
        {"more than the stream holds", {0x00, 0x00, 0x00, 0x40, 'a', 0}, STREAM_ERR_SHORT},
        {"short count", {2, 0}, STREAM_ERR_SHORT},
    };
    for (const auto& c : cases) {
        CMemoryInputStream r(c.bytes.data(), int64_t(c.bytes.size()));
        const char16_t* out = u"unchanged";
        uint32_t key = 5;
        EXPECT_FALSE(gReadXoredPooledText(out, r, key)) << c.name;
        EXPECT_EQ(r.GetError(), c.error) << c.name;
        EXPECT_EQ(key, 5u) << c.name;
        EXPECT_EQ(gTextCmp(out, u"unchanged"), 0) << c.name;
    }
}

TEST(PooledText, TrimReplacesThePooledCopy) {
    const char16_t* t = gAddIntoConstTextPool(u"  name\t", 7);
    size_t before = gConstTextPoolSize();
    // 1 means the text changed, and t now points at the pooled trimmed copy.
    EXPECT_EQ(gTrimPooledText(t), 1);
    EXPECT_EQ(gTextCmp(t, u"name"), 0);
    EXPECT_EQ(gConstTextPoolSize(), before);  // the untrimmed text left the pool
    // The text is already trimmed, so the call gives 0 and leaves t as it is.
    EXPECT_EQ(gTrimPooledText(t), 0);
    gRemoveFromConstTextPool(t);
}

}  // namespace
