#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cpus.h"
#include "platform/heapkit.h"
#include "platform/sessionbus.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {

TEST(BlockPool, HandsOutDistinctNodesAndFreesAll) {
    CBlockPoolMem pool(24, 64);
    std::set<void*> seen;
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(seen.insert(pool.AllocBlock()).second);
    EXPECT_EQ(pool.UsedNodes(), 200u);
    EXPECT_EQ(pool.BlockCount(), 4u);
    pool.FreeBlock(*seen.begin());
    EXPECT_EQ(pool.UsedNodes(), 199u);
    pool.FreeAll();
    EXPECT_EQ(pool.BlockCount(), 0u);
    CBlockPoolMem other(16, 8);
    other.AllocBlock();
    pool.Xchg(other);
    EXPECT_EQ(pool.UsedNodes(), 1u);
    EXPECT_EQ(other.UsedNodes(), 0u);
}

// The address-map entry that holds `p`: its size and whether it is
// readable and writable; 0 when none does.
size_t MappingHolding(const void* p, bool& writable) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return 0;
    char line[512];
    size_t size = 0;
    const auto at = reinterpret_cast<uintptr_t>(p);
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        char mode[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &from, &to, mode) == 3 && at >= from && at < to) {
            size = to - from;
            writable = mode[0] == 'r' && mode[1] == 'w';
        }
    }
    std::fclose(maps);
    return size;
}

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm && std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    if (statm) std::fclose(statm);
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

TEST(ThreadHeap, AReservationGrowsTheHeapAtOnceAndKeepsNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has heaps of its own";
#else
    // On a thread of its own, so that the heap is a thread's heap; its
    // first room is 8 MB, and no other test grows one to 40 MB.
    constexpr size_t kReserved = 40 << 20;
    size_t mapping = 0, grown = 0;
    bool writable = false;
    std::thread([&] {
        const size_t before = ResidentBytes();
        gReserveThreadHeap(kReserved);
        grown = ResidentBytes() - std::min(before, ResidentBytes());
        void* block = _MAllocMemory(100);
        mapping = MappingHolding(block, writable);
        MFreeMemory(block);
    }).join();
    EXPECT_TRUE(writable);
    EXPECT_GE(mapping, kReserved);
    // the pages are not touched: at most the blocks' headers are
    EXPECT_LT(grown, size_t(4 << 20));
#endif
}

TEST(ConstTextPool, SharesEqualTextsUntilLastRemove) {
    size_t before = gConstTextPoolSize();
    const char16_t* a = gAddIntoConstTextPool(u"标识符x", 4);
    const char16_t* b = gAddIntoConstTextPool(u"标识符xyz", 4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::u16string(a), u"标识符x");
    EXPECT_EQ(gConstTextPoolSize(), before + 1);
    gRemoveFromConstTextPool(a);
    EXPECT_EQ(gConstTextPoolSize(), before + 1);
    gRemoveFromConstTextPool(b);
    EXPECT_EQ(gConstTextPoolSize(), before);
}

// Within a batch, a text added again is counted there and reaches the pool
// when the batch ends; a removal on the thread hands the batch's uses over
// first, so no text leaves the pool while an element still holds it. A
// second batch on the same thread leaves the first one at work.
TEST(ConstTextPool, ABatchCountsUsesAndHandsThemOver) {
    const size_t before = gConstTextPoolSize();
    const char16_t* first = nullptr;
    {
        CConstTextPoolBatch batch;
        first = gAddIntoConstTextPool(u"整数", 2);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(gAddIntoConstTextPool(u"整数x", 2), first);
        const char16_t* other = gAddIntoConstTextPool(u"参数", 2);
        EXPECT_EQ(gConstTextPoolSize(), before + 2);
        {
            CConstTextPoolBatch inner;
            EXPECT_EQ(gAddIntoConstTextPool(u"整数", 2), first);
        }
        // One removal: the counted uses are in the pool before it is made.
        gRemoveFromConstTextPool(other);
        EXPECT_EQ(gConstTextPoolSize(), before + 1);
        EXPECT_EQ(gConstTextPoolUses(first), 11u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(gAddIntoConstTextPool(u"整数", 2), first);
    }
    EXPECT_EQ(gConstTextPoolUses(first), 14u);
    for (int k = 0; k < 13; ++k) gRemoveFromConstTextPool(first);
    EXPECT_EQ(gConstTextPoolSize(), before + 1);
    EXPECT_EQ(gConstTextPoolUses(first), 1u);
    gRemoveFromConstTextPool(first);
    EXPECT_EQ(gConstTextPoolSize(), before);
    EXPECT_EQ(gConstTextPoolUses(u"整数"), 0u);  // not a pooled copy
}

// A text removed while a batch is at work, on the batch's thread (a read
// that drops a text it just read) or on another one (the last use of a
// text that a document read side by side held too), is never compared
// against or handed out again from the batch once it is freed: the next
// add of the same text gets a pooled copy whose uses count right, and
// removing it leaves every other text's uses alone.
TEST(ConstTextPool, ATextRemovedDuringABatchIsNotHandedOutFreed) {
    const size_t before = gConstTextPoolSize();
    const std::u16string dropped = u"批中删去的文本";
    const std::u16string other = u"另一个文本";
    const char16_t* kept = gAddIntoConstTextPool(other.c_str(), int64_t(other.size()));
    for (bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "removed on another thread" : "removed on the batch's thread");
        {
            CConstTextPoolBatch batch;
            const char16_t* first = gAddIntoConstTextPool(dropped.c_str(), int64_t(dropped.size()));
            if (elsewhere) std::thread([first] { gRemoveFromConstTextPool(first); }).join();
            else gRemoveFromConstTextPool(first);
            const char16_t* again = gAddIntoConstTextPool(dropped.c_str(), int64_t(dropped.size()));
            EXPECT_EQ(std::u16string(again), dropped);
            EXPECT_EQ(gConstTextPoolUses(again), 1u);
            const char16_t* twice = gAddIntoConstTextPool(dropped.c_str(), int64_t(dropped.size()));
            EXPECT_EQ(twice, again);
            gRemoveFromConstTextPool(again);
            EXPECT_EQ(gConstTextPoolUses(twice), 1u);
            gRemoveFromConstTextPool(twice);
        }
        EXPECT_EQ(gConstTextPoolUses(kept), 1u);
        EXPECT_EQ(gConstTextPoolSize(), before + 1);
    }
    gRemoveFromConstTextPool(kept);
    EXPECT_EQ(gConstTextPoolSize(), before);
}

// Many texts through one batch, more than it has room for: each one's
// uses all reach the pool.
TEST(ConstTextPool, ABatchFullOfTextsLosesNoUse) {
    const size_t before = gConstTextPoolSize();
    std::vector<std::u16string> names;
    for (int k = 0; k < 1000; ++k) names.push_back(u"名" + gUtf8ToUtf16(std::to_string(k)));
    std::vector<const char16_t*> pooled(names.size());
    {
        CConstTextPoolBatch batch;
        for (int round = 0; round < 3; ++round)
            for (size_t k = 0; k < names.size(); ++k)
                pooled[k] = gAddIntoConstTextPool(names[k].c_str(), int64_t(names[k].size()));
    }
    EXPECT_EQ(gConstTextPoolSize(), before + names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(gConstTextPoolUses(pooled[k]), 3u) << k;
        for (int round = 0; round < 3; ++round) gRemoveFromConstTextPool(pooled[k]);
    }
    EXPECT_EQ(gConstTextPoolSize(), before);
}

// Threads adding and removing the same texts, some in batches, leave the
// pool as they found it, with every text they held valid while held.
TEST(ConstTextPool, ThreadsShareTextsSafely) {
    const size_t before = gConstTextPoolSize();
    const std::u16string shared[] = {u"整数", u"文本", u"逻辑", u"参数"};
    gForEachSideBySide(8, 8, [&](size_t t, size_t) {
        std::vector<const char16_t*> held;
        for (int round = 0; round < 200; ++round) {
            std::optional<CConstTextPoolBatch> batch;
            if ((round + int(t)) % 2 == 0) batch.emplace();
            for (const std::u16string& text : shared)
                held.push_back(gAddIntoConstTextPool(text.c_str(), int64_t(text.size())));
            const std::u16string own = u"线程" + gUtf8ToUtf16(std::to_string(t * 1000 + size_t(round)));
            held.push_back(gAddIntoConstTextPool(own.c_str(), int64_t(own.size())));
            if (round % 3 == 2) {
                for (const char16_t* text : held) {
                    if (text[0] == 0) ADD_FAILURE() << "a held text was freed";
                    gRemoveFromConstTextPool(text);
                }
                held.clear();
            }
        }
        for (const char16_t* text : held) gRemoveFromConstTextPool(text);
    });
    EXPECT_EQ(gConstTextPoolSize(), before);
}

// Every index once, whatever the number of workers asked for; each worker
// numbered below that number, this thread as worker 0, and no worker
// running two calls at once.
TEST(SideBySide, EveryIndexOnceAndEachWorkerByItself) {
    const std::thread::id self = std::this_thread::get_id();
    for (size_t workers : {size_t(0), size_t(1), size_t(3), size_t(64)}) {
        for (size_t count : {size_t(0), size_t(1), size_t(5), size_t(500)}) {
            std::vector<std::atomic<int>> calls(count);
            std::vector<std::atomic<int>> busy(std::max<size_t>(workers, 1));
            std::atomic<bool> wrong_thread{false}, overlapped{false};
            gForEachSideBySide(count, workers, [&](size_t k, size_t worker) {
                if (worker >= busy.size()) {
                    overlapped = true;
                    return;
                }
                if ((worker == 0) != (std::this_thread::get_id() == self)) wrong_thread = true;
                if (busy[worker].fetch_add(1) != 0) overlapped = true;
                calls[k].fetch_add(1);
                busy[worker].fetch_sub(1);
            });
            for (size_t k = 0; k < count; ++k) EXPECT_EQ(calls[k].load(), 1) << workers << " " << count << " " << k;
            EXPECT_FALSE(wrong_thread) << workers << " " << count;
            EXPECT_FALSE(overlapped) << workers << " " << count;
        }
    }
    EXPECT_GE(gUsableCpuCount(), 1);
}

struct FormatCase {
    const char16_t* expected;
    std::u16string actual;
};

TEST(WideFormat, WindowsConversions) {
    // a precision longer than any number's own digits
    const std::u16string many_zeros = std::u16string(299, u'0') + u"7";
    const FormatCase cases[] = {
        {u"42", gFormatWideText(u"%d", 42)},
        {u"-7", gFormatWideText(u"%ld", -7)},
        {u"  -7", gFormatWideText(u"%4d", -7)},
        {u"-007", gFormatWideText(u"%04d", -7)},
        {u"-2147483648", gFormatWideText(u"%d", int32_t(INT32_MIN))},
        {u"-9223372036854775808", gFormatWideText(u"%I64d", (long long)INT64_MIN)},
        {u"18446744073709551615", gFormatWideText(u"%I64u", (unsigned long long)UINT64_MAX)},
        {u"FF", gFormatWideText(u"%X", 255)},
        {u"0x00ff", gFormatWideText(u"%#06x", 255)},
        {u"文本=中", gFormatWideText(u"%s=%c", u"文本", u'中')},
        {u"utf8 ü", gFormatWideText(u"%S %hs", "utf8", "\xC3\xBC")},
        {u"ab   |", gFormatWideText(u"%-5s|", u"ab")},
        {u"ab", gFormatWideText(u"%.2s", u"abcdef")},
        {u"1.5", gFormatWideText(u"%G", 1.5)},
        {u"1E+20", gFormatWideText(u"%G", 1e20)},
        {u"3.1415927", gFormatWideText(u"%.8G", 3.14159265358)},
        {u"0.500", gFormatWideText(u"%.3f", 0.5)},
        {u"100%", gFormatWideText(u"%d%%", 100)},
        {u"(null)", gFormatWideText(u"%s", (const char16_t*)nullptr)},
        {u"[  5]", gFormatWideText(u"[%*d]", 3, 5)},
        {u"+5", gFormatWideText(u"%+d", 5)},
        {many_zeros.c_str(), gFormatWideText(u"%.300d", 7)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(WideFormat, RefusesUnknownAndN) {
    std::u16string out = u"x";
    int n = 0;
    EXPECT_EQ(gFormatWide(out, u"%n", &n), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(gFormatWide(out, u"%q"), -1);
    EXPECT_EQ(gFormatWide(out, u"abc%"), -1);
}

// Star widths and precisions from the arguments are bounded like written
// ones: INT_MIN is refused, not negated, and a huge precision is cut down.
TEST(WideFormat, StarWidthAndPrecisionAreBounded) {
    std::u16string out;
    EXPECT_EQ(gFormatWide(out, u"%*d", INT_MIN, 1), -1);
    EXPECT_EQ(gFormatWide(out, u"%*d", INT_MAX, 1), -1);
    EXPECT_EQ(gFormatWide(out, u"%.*f", INT_MAX, 1.5), 2 + (1 << 20));
    EXPECT_EQ(gFormatWide(out, u"%.*s", INT_MAX, u"ab"), 2);
    EXPECT_EQ(gFormatWide(out, u"%*d|", -3, 7), 4);
    EXPECT_EQ(out, u"7  |");
}

TEST(WideFormat, BoundedFormNeverWritesPastTheArray) {
    char16_t buf[8];
    for (auto& c : buf) c = u'#';
    int n = gFormatWideToArray(buf, 5, u"%s", u"abcdefgh");
    EXPECT_EQ(n, 8);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    EXPECT_EQ(buf[5], u'#');
    EXPECT_EQ(gFormatWideToArray(buf, 0, u"%d", 1), 1);
    char small[4];
    EXPECT_EQ(gFormatNarrowToArray(small, sizeof small, "%s-%d", "ab", 12), 5);
    EXPECT_STREQ(small, "ab-");
}

TEST(NarrowFormat, WideTextInNarrowFormat) {
    std::string out;
    gFormatNarrow(out, "%s|%S|%ls", "a", u"中", u"b");
    EXPECT_EQ(out, "a|\xE4\xB8\xAD|b");
}

struct Utf8Case {
    std::string bytes;
    std::u16string text;
};

TEST(Utf8, DecodeReplacesBadBytes) {
    const Utf8Case cases[] = {
        {"abc", u"abc"},
        {"\xE4\xB8\xAD", u"中"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFFz", u"a\uFFFDz"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // surrogate
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // 5-byte form
        {"\xE4\xB8", u"\uFFFD"},                           // cut at the end
    };
    for (const auto& c : cases) EXPECT_EQ(gUtf8ToUtf16(c.bytes), c.text) << c.bytes;
}

TEST(Utf8, StreamDecoderCarriesSplitSequences) {
    std::string all = "x\xE4\xB8\xAD\xF0\x9F\x98\x80y";
    for (size_t cut = 0; cut <= all.size(); ++cut) {
        CUtf8StreamDecoder d;
        std::u16string out;
        d.Feed(all.data(), cut, out);
        d.Feed(all.data() + cut, all.size() - cut, out);
        d.Finish(out);
        EXPECT_EQ(out, u"x中\U0001F600y") << "cut at " << cut;
    }
}

// Malformed sequences split between pieces decode as in the whole text (the
// first input was found by the UTF-8 decoder fuzz target).
TEST(Utf8, StreamDecoderGivesTheWholeTextsResultForEverySplit) {
    const char* inputs[] = {"Z\n\xE0\x88", "\xE0\x88\x80x", "\xE4\x41\x42", "\xF0\x9F\x41\x98\x80",
                            "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8\xE4\xB8\xAD"};
    for (const char* input : inputs) {
        const std::string all = input;
        const std::u16string whole = gUtf8ToUtf16(all);
        for (size_t step = 1; step <= all.size(); ++step) {
            CUtf8StreamDecoder d;
            std::u16string out;
            for (size_t at = 0; at < all.size(); at += step) d.Feed(all.data() + at, std::min(step, all.size() - at), out);
            d.Finish(out);
            EXPECT_EQ(out, whole) << all << " in pieces of " << step;
        }
    }
}

TEST(Utf8, RoundTrip) {
    std::u16string t = u"中文 abc \U0001F600";
    EXPECT_EQ(gUtf8ToUtf16(gUtf16ToUtf8(t)), t);
    EXPECT_EQ(gUtf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// The session bus lookup: a bus is to be had from the variable, from "bus"
// in XDG_RUNTIME_DIR or from a dbus-launch (at the library's place or along
// PATH); only without all three is the variable set to "disabled:".
class SessionBusTest : public ::testing::Test {
public:  // the cases' preparations reach in
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = getenv(name);
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sessionbus-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
            else unsetenv(kVariables[i]);
        }
        std::filesystem::remove_all(root_);
    }
    // No variable, an empty runtime folder, PATH of two empty folders.
    void StartAfresh() {
        for (const char* sub : {"/run", "/bin", "/other"}) {
            std::filesystem::remove_all(root_ + sub);
            std::filesystem::create_directory(root_ + sub);
        }
        std::filesystem::remove(Launcher());
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("PATH", (root_ + "/other:" + root_ + "/bin").c_str(), 1);
    }
    void MakeFile(const std::string& path, mode_t mode) {
        int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << path;
        close(fd);
        chmod(path.c_str(), mode);
    }
    std::string Launcher() const { return root_ + "/usr-bin-dbus-launch"; }

    static constexpr const char* kVariables[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"};
    std::vector<std::optional<std::string>> saved_;
    std::string root_;
};

TEST_F(SessionBusTest, DisabledOnlyWhenNoWayToABusIsLeft) {
    struct Case {
        const char* what;
        std::function<void(SessionBusTest&)> prepare;
        bool unreachable;
    };
    const Case cases[] = {
        {"nothing", [](SessionBusTest&) {}, true},
        {"address set", [](SessionBusTest&) { setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/x", 1); }, false},
        {"bus in runtime folder", [](SessionBusTest& t) { t.MakeFile(t.root_ + "/run/bus", 0600); }, false},
        {"launcher at the library's place", [](SessionBusTest& t) { t.MakeFile(t.Launcher(), 0755); }, false},
        {"launcher along PATH", [](SessionBusTest& t) { t.MakeFile(t.root_ + "/bin/dbus-launch", 0755); }, false},
        {"launcher not executable", [](SessionBusTest& t) { t.MakeFile(t.root_ + "/bin/dbus-launch", 0644); }, true},
        {"launcher a folder",
         [](SessionBusTest& t) { std::filesystem::create_directory(t.root_ + "/bin/dbus-launch"); }, true},
        {"runtime folder unset", [](SessionBusTest&) { unsetenv("XDG_RUNTIME_DIR"); }, true},
    };
    for (const Case& c : cases) {
        StartAfresh();
        c.prepare(*this);
        const char* set = getenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string before = set ? set : "(unset)";
        EXPECT_EQ(gSessionBusIsUnreachable(Launcher().c_str()), c.unreachable) << c.what;
        EXPECT_EQ(gDisableUnreachableSessionBus(Launcher().c_str()), c.unreachable) << c.what;
        const char* after = getenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.unreachable) {
            ASSERT_NE(after, nullptr) << c.what;
            EXPECT_STREQ(after, "disabled:") << c.what;
            // Once disabled, the variable is found and left as it is.
            EXPECT_FALSE(gDisableUnreachableSessionBus(Launcher().c_str())) << c.what;
        } else {
            EXPECT_EQ(after ? std::string(after) : std::string("(unset)"), before) << c.what;
        }
    }
}

}  // namespace
