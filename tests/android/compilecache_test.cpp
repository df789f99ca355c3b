// The compile cache over documents saved in a temporary project folder and
// loaded afresh for every run, as the compiler driver does: which documents
// are restored, which are checked again, and that every incremental run
// leaves the same names, messages and debug information as a full rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "android/javagen/javagen.h"
#include "android/precompile/cacheform.h"
#include "android/precompile/compilecache.h"
#include "foundation/pathutil.h"
#include "foundation/stream.h"
#include "platform/fileio.h"
#include "javagen_support.h"
#include "progbuilder.h"
#include "progdoc/chunkrecord.h"

namespace {

// Methods pass of these tests: the methods of class 乙 consult class 甲 of
// another document without keeping a pointer there.
int ConsultOtherDocument(void* context, CPrgElement* element, CPrgElementCompilingData*, intptr_t, intptr_t) {
    auto& pre = *static_cast<CCompilePreprocessor*>(context);
    const CPrgElement* owner = element->FindEnclosingClass();
    if (!owner || std::u16string(owner->GetText()) != u"乙") return PRG_WALK_CONTINUE;
    for (int64_t d = 0; d < pre.documents->GetCount(); ++d) {
        const CPrgElementGroup& root = pre.documents->GetAt(d)->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i)
            if (std::u16string(root.GetElementAt(i)->GetText()) == u"甲")
                gRecordCacheDependency(pre, element, root.GetElementAt(i));
    }
    return PRG_WALK_CONTINUE;
}

struct RunResult {
    int answer = 0;
    std::vector<std::string> reports;
    std::vector<bool> restored;  // per document of the request
    std::string snapshot;        // documents, elements, compiling data
    std::string debug_info;      // the ".dbg" form
    std::string java;            // every class's generated Java (a run that passed)
    bool deferred = false;       // Run restored nothing until asked
    bool touched_before_restore = false;  // a document restored before it was asked
};

std::string Utf8(const char16_t* text) { return gUtf16ToUtf8(std::u16string(text ? text : u"")); }

// Where an element reference points: document index and element id.
std::string Where(const CPrgDocList& list, const CPrgElement* element) {
    if (!element) return "-";
    return std::to_string(list.IndexOf(element->GetDocument())) + ":" + std::to_string(element->GetId());
}

void Describe(const CPrgDocList& list, const CPrgElement* e, std::string& out) {
    out += std::to_string(e->GetId()) + " " + std::to_string(e->GetType()) + " " + Utf8(e->GetText()) + " /" +
           Utf8(e->GetCommentText()) + " f" + std::to_string(e->GetDeclFlags()) + " r" +
           std::to_string(e->GetFirstRow());
    if (const CPrgElementCompilingData* d = e->GetCompilingData()) {
        out += " [" + Utf8(d->output_name.GetText()) + " " + std::to_string(d->flags) + " t" +
               std::to_string(d->basic_type) + " c" + Where(list, d->class_type) + " b" + Where(list, d->base_class) +
               " i" + Where(list, d->class_init) + " k" + Where(list, d->const_class_type >= 0 ? e : nullptr) +
               " n" + std::to_string(d->referenced.GetItemCount()) + "]";
    }
    for (int64_t a = 0; a < e->GetAttributeCount(); ++a) {
        const CAttrCompilingData* ad = e->GetAttributeAt(a)->compile_data;
        out += " @" + (ad ? std::to_string(ad->descriptor_id) : std::string("none"));
    }
    out += "\n";
    for (int g = 0; g < 2; ++g)
        if (const CPrgElementGroup* group = e->GetChildGroup(g))
            for (int64_t i = 0; i < group->GetCount(); ++i) Describe(list, group->GetElementAt(i), out);
}

class CompileCacheFixture : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/qobj_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = gUtf8ToUtf16(pattern);
        project_ = root_ + u"/proj/";
        objects_ = root_ + u"/obj/";
        library_objects_ = root_ + u"/libobj/";
        ASSERT_TRUE(gCreateDirectoryPath(project_.c_str()));
    }
    void TearDown() override { gDeleteDirectoryTree(root_.c_str(), 0); }

    // Saves a document built from an outline; `path` inside the project
    // folder unless it begins with "/".
    size_t AddDoc(const std::u16string& path, std::u16string_view outline) {
        std::u16string full = path[0] == u'/' ? root_ + path : project_ + path;
        CMemBuffer folder;
        gCreateDirectoryPath(gGetDirectoryPart(full.c_str(), folder));
        CPrgDocData* doc = progbuilder::BuildDocument(outline);
        EXPECT_TRUE(gSaveObjectToFile(*doc, full.c_str()));
        doc->Release();
        paths_.push_back(full);
        times_.push_back(1000);
        return paths_.size() - 1;
    }
    void Touch(size_t i) { ++times_[i]; }
    // Moves a document to another path inside the project folder.
    void Rename(size_t i, const std::u16string& path) {
        const std::u16string full = project_ + path;
        ASSERT_EQ(std::rename(gNativePath(paths_[i]).c_str(), gNativePath(full).c_str()), 0);
        paths_[i] = full;
    }
    // Saves a new outline over a document and touches it.
    void Replace(size_t i, std::u16string_view outline) {
        CPrgDocData* doc = progbuilder::BuildDocument(outline);
        EXPECT_TRUE(gSaveObjectToFile(*doc, paths_[i].c_str()));
        doc->Release();
        Touch(i);
    }

    // Saves an outline with its first `part` replaced by `with` over a
    // document and touches it.
    void ReplacePart(size_t i, std::u16string_view outline, std::u16string_view part, std::u16string_view with) {
        std::u16string text(outline);
        const size_t at = text.find(part);
        ASSERT_NE(at, std::u16string::npos) << Utf8(std::u16string(part).c_str());
        Replace(i, text.replace(at, part.size(), with));
    }

    std::u16string ObjectFile(size_t i) { return objects_ + paths_[i].substr(project_.size()) + u".qobj"; }

    // One run over freshly loaded documents: incremental (use the caches) or
    // a full rebuild.
    RunResult Run(bool incremental, bool debug = true, const std::function<void(TestProgram&)>& adjust = {}) {
        auto program = std::make_unique<TestProgram>();
        CCompilePreprocessor& context = program->context;
        context.request.project_type_id = u"zerin.android.project";
        context.request.project_folder = project_.c_str();
        context.request.object_folder = objects_.c_str();
        context.request.library_object_folder = library_objects_.c_str();
        context.request.debug_build = debug ? 1 : 0;
        context.request.defer_unchanged = defer_;
        if (consult_) context.passes.methods = ConsultOtherDocument;
        std::vector<CPrgDocData*> loaded;
        for (size_t i = 0; i < paths_.size(); ++i) {
            auto* doc = new CPrgDocData;
            EXPECT_TRUE(gLoadObjectFromFile(*doc, paths_[i].c_str()));
            PRG_DOC_ENTRY* entry = program->documents.Append(doc, int64_t(i), paths_[i].c_str());
            struct stat st;
            stat(gNativePath(paths_[i]).c_str(), &st);
            entry->file_size = uint32_t(st.st_size);
            entry->time_low = times_[i];
            loaded.push_back(doc);
            doc->Release();
        }
        if (adjust) adjust(*program);
        int rebuild = 1;
        RunResult result;
        result.answer = context.Run(incremental ? nullptr : &rebuild, &program->holder);
        result.deferred = context.IsDeferred();
        if (result.deferred) {
            EXPECT_TRUE(incremental);
            for (CPrgDocData* doc : loaded)
                result.touched_before_restore |= (doc->GetFlagWord() & PRG_DOC_EXCLUDED) != 0;
            EXPECT_EQ(program->holder.start_class, nullptr);
            EXPECT_EQ(context.RestoreDeferred(), result.answer);
            EXPECT_FALSE(context.IsDeferred());
        }
        result.reports = program->Reports();
        const CPrgDocList& list = program->documents;
        for (CPrgDocData* doc : loaded) {
            int64_t at = list.IndexOf(doc);
            result.restored.push_back(at >= 0 && (doc->GetFlagWord() & PRG_DOC_EXCLUDED));
        }
        for (int64_t d = 0; d < list.GetCount(); ++d) {
            result.snapshot += "doc " + Utf8(list.GetAt(d)->GetPath()) + "\n";
            const CPrgElementGroup& root = list.GetAt(d)->doc->GetRootGroup();
            for (int64_t i = 0; i < root.GetCount(); ++i) Describe(list, root.GetElementAt(i), result.snapshot);
        }
        if (result.answer == 1) {
            JAVA_GEN_SERVICES services;
            IMessageOuter* sink = &program->sink;
            int64_t temporaries = 1;
            services.sink_holder = &sink;
            services.temporary_counter = &temporaries;
            gGenerateEveryClass(list, services, [&result](const CPrgElement* cls, const CJavaText& text) {
                result.java += "== " + Utf8(cls->GetText()) + "\n" + Utf8(text.GetText());
            });
        }
        CMemBuffer bytes;
        CMemoryOutputStream out(bytes);
        if (program->holder.debug_info && program->holder.debug_info->Save(out))
            result.debug_info.assign(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
        return result;
    }

    // An incremental run, checked against a full rebuild of the same files.
    RunResult RunAndCompare(bool debug = true) {
        RunResult incremental = Run(true, debug);
        RunResult full = Run(false, debug);
        EXPECT_EQ(incremental.answer, full.answer);
        EXPECT_EQ(incremental.reports, full.reports);
        EXPECT_EQ(incremental.snapshot, full.snapshot);
        EXPECT_EQ(incremental.debug_info, full.debug_info);
        EXPECT_FALSE(full.debug_info.empty());
        return incremental;
    }

    std::u16string RunRecordFile() { return objects_ + kRunRecordFileName; }

    std::u16string root_, project_, objects_, library_objects_;
    std::vector<std::u16string> paths_;
    std::vector<uint32_t> times_;
    bool consult_ = false;
    bool defer_ = false;  // runs may defer restoring when nothing changed
};

// Every case with and without deferring: the results are the same.
class CompileCacheTest : public CompileCacheFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        defer_ = GetParam();
        CompileCacheFixture::SetUp();
    }
};
INSTANTIATE_TEST_SUITE_P(Deferring, CompileCacheTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Deferred" : "Immediate";
                         });

class CompileCacheDeferTest : public CompileCacheFixture {
protected:
    void SetUp() override {
        defer_ = true;
        CompileCacheFixture::SetUp();
    }
};

constexpr std::u16string_view kUsed =
    u"package com.a\nclass public 数据\n  var public 整数 数量\n  method public 整数 取数量()\n    返回(数量)";
constexpr std::u16string_view kUser =
    u"package com.b\nclass public 用户\n  var 数据 记录\n  var 整数 次数\n  method public 整数 合计()\n"
    u"    次数 = 记录.取数量()\n    返回(次数)";

TEST_P(CompileCacheTest, SecondRunRestoresBothAndTouchingDecidesWhatIsCheckedAgain) {
    AddDoc(u"used.q", kUsed);
    AddDoc(u"sub/user.q", kUser);
    RunResult first = Run(true);
    EXPECT_EQ(first.restored, (std::vector<bool>{false, false}));
    EXPECT_EQ(first.answer, 1) << ::testing::PrintToString(first.reports);
    EXPECT_TRUE(gPathExists(ObjectFile(0).c_str()));
    EXPECT_TRUE(gPathExists(ObjectFile(1).c_str()));
    // Documents are named by their path inside the project folder.
    CMemBuffer bytes;
    ASSERT_GT(bytes.LoadFile(ObjectFile(1).c_str()), 0);
    const std::string file(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
    for (std::u16string name : {u"*used.q", u"*sub/user.q"}) {
        const std::string units(reinterpret_cast<const char*>(name.c_str()), (name.size() + 1) * 2);
        EXPECT_NE(file.find(units), std::string::npos) << Utf8(name.c_str());
    }

    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true, true}));
    // The user's variable points into the used document.
    Touch(0);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{false, false}));
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true, true}));
    Touch(1);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true, false}));
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true, true}));
}

// Many documents, whose object files are written side by side: the next
// run restores every one of them as a full run would check it, and a
// touched document is checked again with every document that points into
// it, however far down the chain.
TEST_P(CompileCacheTest, ManyDocumentsWrittenSideBySideRestoreAsAFullRun) {
    constexpr int kDocuments = 24;
    for (int k = 0; k < kDocuments; ++k) {
        const std::u16string n = gUtf8ToUtf16(std::to_string(k));
        std::u16string outline = u"package com.p" + n + u"\nclass public 类" + n + u"\n  var public 整数 数量\n";
        if (k > 0) {
            const std::u16string before = gUtf8ToUtf16(std::to_string(k - 1));
            outline += u"  var com.p" + before + u".类" + before + u" 前\n  method public 整数 合计()\n    返回(前.数量)";
        }
        AddDoc(u"d" + n + u".q", outline);
    }
    RunResult first = Run(true);
    EXPECT_EQ(first.answer, 1) << ::testing::PrintToString(first.reports);
    for (size_t k = 0; k < size_t(kDocuments); ++k) EXPECT_TRUE(gPathExists(ObjectFile(k).c_str())) << k;
    EXPECT_EQ(RunAndCompare().restored, std::vector<bool>(kDocuments, true));
    Touch(10);
    std::vector<bool> expected(kDocuments, false);
    std::fill(expected.begin(), expected.begin() + 10, true);
    EXPECT_EQ(RunAndCompare().restored, expected);
    EXPECT_EQ(RunAndCompare().restored, std::vector<bool>(kDocuments, true));
}

// A document that refers to so many others that the names alone take more
// than the head of its object file first read: it is read whole, restored
// like any other, and checked again when one of them changes.
TEST_P(CompileCacheTest, ADocumentReferringToHundredsOfOthersIsRestoredToo) {
    constexpr int kReferred = 200;
    const std::u16string folder = u"一个名字很长很长的文件夹一个名字很长很长的文件夹一个名字很长很长的文件夹/";
    std::u16string outline = u"package com.main\nclass public 总\n";
    size_t name_bytes = 0;
    for (int k = 0; k < kReferred; ++k) {
        const std::u16string n = gUtf8ToUtf16(std::to_string(k));
        AddDoc(folder + u"d" + n + u".q", u"package com.p" + n + u"\nclass public 类" + n + u"\n  var public 整数 数量");
        outline += u"  var com.p" + n + u".类" + n + u" 变量" + n + u"\n";
        name_bytes += (folder.size() + 8) * 2;
    }
    ASSERT_GT(name_bytes, size_t(16 * 1024));
    const size_t main = AddDoc(u"main.q", outline);
    RunResult first = Run(true);
    ASSERT_EQ(first.answer, 1) << ::testing::PrintToString(first.reports);
    EXPECT_EQ(RunAndCompare().restored, std::vector<bool>(kReferred + 1, true));
    Touch(kReferred - 1);
    std::vector<bool> expected(kReferred + 1, true);
    expected[kReferred - 1] = expected[main] = false;
    EXPECT_EQ(RunAndCompare().restored, expected);
}

TEST_P(CompileCacheTest, DebugAndReleaseCachesAreKeptApart) {
    AddDoc(u"used.q", kUsed);
    Run(true, true);
    EXPECT_EQ(RunAndCompare(false).restored, (std::vector<bool>{false}));  // a release build rewrites it
    EXPECT_EQ(RunAndCompare(false).restored, (std::vector<bool>{true}));
    EXPECT_EQ(RunAndCompare(true).restored, (std::vector<bool>{false}));
}

// The ASCII output names come from the pinyin helper: another helper
// module (or none) makes every cache stale, and so no deferring either.
TEST_P(CompileCacheTest, AnotherSourceOfAsciiNamesMakesEveryCacheStale) {
    AddDoc(u"used.q", kUsed);
    auto names_from = [](const char16_t* source) {
        return [source](TestProgram& program) { program.context.request.ascii_name_source = source; };
    };
    Run(true, true, names_from(u"pinyin:module one"));
    RunResult same = Run(true, true, names_from(u"pinyin:module one"));
    EXPECT_EQ(same.restored, (std::vector<bool>{true}));
    RunResult other = Run(true, true, names_from(u"pinyin:module two"));
    EXPECT_FALSE(other.deferred);
    EXPECT_EQ(other.restored, (std::vector<bool>{false}));
    RunResult none = Run(true, true, names_from(u""));
    EXPECT_FALSE(none.deferred);
    EXPECT_EQ(none.restored, (std::vector<bool>{false}));
    EXPECT_EQ(Run(true).restored, (std::vector<bool>{true}));
}

TEST_P(CompileCacheTest, TrailingByteIsRejectedAndTheFileRewritten) {
    AddDoc(u"used.q", kUsed);
    Run(true);
    const std::string file = gNativePath(ObjectFile(0));
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    FILE* f = fopen(file.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    fputc(0, f);
    fclose(f);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{false}));
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true}));
}

TEST_P(CompileCacheTest, DamagedFilesAreRefusedWithoutACrash) {
    AddDoc(u"used.q", kUsed);
    AddDoc(u"user.q", kUser);
    Run(true);
    CMemBuffer good;
    ASSERT_GT(good.LoadFile(ObjectFile(1).c_str()), 0);
    const int64_t size = good.GetLength();
    auto put = [&](const uint8_t* data, int64_t n) {
        ASSERT_TRUE(gWriteFileAtomic(gNativePath(ObjectFile(1)), data, size_t(n)));
    };
    // Cut anywhere: never restored.
    for (int64_t cut : {int64_t(0), int64_t(3), int64_t(20), int64_t(60), size / 3, size / 2, size - 9, size - 1}) {
        put(good.GetData(), cut);
        RunResult r = RunAndCompare();
        EXPECT_FALSE(r.restored[1]) << "cut at " << cut;
    }
    // A flipped byte anywhere fails the check word.
    const std::string original(reinterpret_cast<const char*>(good.GetData()), size_t(size));
    for (int64_t at = 0; at < size; at += size / 25 + 1) {
        std::string bytes = original;
        bytes[size_t(at)] = char(bytes[size_t(at)] ^ 0x5A);
        put(reinterpret_cast<const uint8_t*>(bytes.data()), size);
        EXPECT_FALSE(RunAndCompare().restored[1]) << "flipped at " << at;
    }
    // Behind a check word that holds, flipped bytes and counts out of range
    // reach the reader itself: whatever it restores, the run must not crash.
    auto sealed = [&](std::string bytes) {
        const uint64_t check = gCacheCheckWord(bytes.data(), int64_t(bytes.size()) - 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &check, 8);
        put(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
    };
    for (int64_t at = 0; at + 8 < size; at += size / 60 + 1) {
        std::string bytes = original;
        bytes[size_t(at)] = char(bytes[size_t(at)] ^ 0x5A);
        sealed(bytes);
        Run(true);
        for (int32_t value : {-2, 0x7FFFFFFF}) {
            if (at + 12 > size) break;
            bytes = original;
            std::memcpy(bytes.data() + at, &value, 4);
            sealed(bytes);
            Run(true);
        }
    }
    put(good.GetData(), size);
}

// The check word changes with every kind of damage a file may take: any
// flipped bit, one byte more or less, two words swapped, and the same bit
// flipped in two words that one lane takes (where a plain multiply-and-xor
// chain would let the two cancel).
TEST(CompileCacheCheckWords, ADamagedBlockNeverKeepsItsWord) {
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(31), size_t(32), size_t(33),
                     size_t(63), size_t(300), size_t(4101)}) {
        SCOPED_TRACE(n);
        std::string block(n, '\0');
        for (size_t i = 0; i < n; ++i) block[i] = char((i * 131 + n * 7) & 0xFF);
        auto word = [](const std::string& b) { return gCacheCheckWord(b.data(), int64_t(b.size())); };
        const uint64_t good = word(block);
        EXPECT_EQ(word(block), good);
        std::vector<size_t> places;
        for (size_t at = 0; at < n; at += n > 64 ? 37 : 1) places.push_back(at);
        if (n > 0) places.push_back(n - 1);
        for (size_t at : places) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string damaged = block;
                damaged[at] = char(damaged[at] ^ (1 << bit));
                EXPECT_NE(word(damaged), good) << "bit " << bit << " of byte " << at;
            }
        }
        EXPECT_NE(word(block + '\0'), good);
        if (n > 0) {
            EXPECT_NE(word(block.substr(0, n - 1)), good);
        }
        if (n >= 16) {
            std::string swapped = block.substr(8, 8) + block.substr(0, 8) + block.substr(16);
            if (swapped != block) {
                EXPECT_NE(word(swapped), good);
            }
        }
        if (n >= 40) {
            std::string twice = block;
            twice[7] = char(twice[7] ^ 0x80);
            twice[39] = char(twice[39] ^ 0x80);
            EXPECT_NE(word(twice), good);
        }
    }
}

TEST_P(CompileCacheTest, AnObjectFileThatIsALinkIsNotFollowed) {
    AddDoc(u"used.q", kUsed);
    Run(true);
    const std::string file = gNativePath(ObjectFile(0));
    const std::string moved = gNativePath(root_ + u"/moved.qobj");
    ASSERT_EQ(rename(file.c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink(moved.c_str(), file.c_str()), 0);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{false}));
    // The link itself was replaced by a new file; the target is untouched.
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true}));
}

TEST_P(CompileCacheTest, DocumentWithAWarningGetsNoCache) {
    AddDoc(u"used.q", kUsed);
    AddDoc(u"warn.q", u"package com.c\nclass 提醒\n  method setter 设置(整数 值)");
    RunResult first = Run(true);
    EXPECT_EQ(first.reports.size(), 1u);
    EXPECT_FALSE(gPathExists(ObjectFile(1).c_str()));
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true, false}));
}

TEST_P(CompileCacheTest, ANewClassAnywhereInvalidatesEveryCache) {
    AddDoc(u"used.q", kUsed);
    Run(true);
    AddDoc(u"more.q", u"package com.a\nclass public 数据");
    RunResult r = RunAndCompare();
    EXPECT_EQ(r.restored, (std::vector<bool>{false, false}));
    EXPECT_EQ(r.answer, 0);
}

TEST_P(CompileCacheTest, RestoredClassesStillMeetANewDuplicate) {
    AddDoc(u"used.q", kUsed);
    AddDoc(u"dup.q", u"package com.a\nclass public 数据");
    RunResult full = Run(false);
    ASSERT_EQ(full.answer, 0);
    // The first document stands for a restored one.
    RunResult restored = Run(true, true, [](TestProgram& program) {
        program.context.passes.read_compile_cache = [](CCompilePreprocessor& context) {
            CPrgDocData* doc = context.documents->GetAt(0)->doc;
            doc->SetFlagWord(doc->GetFlagWord() | PRG_DOC_EXCLUDED);
        };
    });
    EXPECT_EQ(restored.reports, full.reports);
    EXPECT_EQ(restored.answer, 0);
}

// Omitted loop variables become new local variables numbered within their
// document, so that a document restored behind one that gained or lost such
// a loop names its variables as a full run does; the statement checks add
// elements to the documents as well.
TEST_P(CompileCacheTest, LoopVariableNumbersAndAddedElementsMatchAFullRun) {
    const std::u16string one =
        u"package com.a\nclass public 甲\n  var 整数 n\n  method public 做()\n    循环()\n      n = n + 1\n"
        u"    循环()\n      n = n + 2";
    AddDoc(u"one.q", one);
    AddDoc(u"two.q", u"package com.a\nclass public 乙\n  var 整数 m\n  method public 做()\n    循环()\n      m = m + 1");
    RunResult first = Run(true);
    ASSERT_EQ(first.answer, 1) << ::testing::PrintToString(first.reports);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true, true}));
    Touch(1);
    RunResult r = RunAndCompare();
    EXPECT_EQ(r.restored, (std::vector<bool>{true, false}));
    EXPECT_NE(r.snapshot.find(" rg_2 "), std::string::npos) << r.snapshot;
    EXPECT_EQ(r.snapshot.find(" rg_3 "), std::string::npos) << r.snapshot;
    Touch(0);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{false, true}));
    // The first document gains a loop and then loses both: the second one,
    // restored, keeps the names a full run gives it.
    ReplacePart(0, one, u"    循环()\n      n = n + 2", u"    循环()\n      n = n + 2\n    循环()\n      n = n + 3");
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{false, true}));
    Replace(0, u"package com.a\nclass public 甲\n  var 整数 n\n  method public 做()\n    n = 1");
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{false, true}));
}

TEST_P(CompileCacheTest, RecordedDependenciesCountAsReferences) {
    consult_ = true;
    AddDoc(u"one.q", u"package com.a\nclass public 甲\n  method public 做()");
    AddDoc(u"two.q", u"package com.a\nclass public 乙\n  method public 做()");
    AddDoc(u"three.q", u"package com.a\nclass public 丙\n  method public 做()");
    Run(true);
    Touch(0);
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{false, false, true}));
}

TEST_P(CompileCacheTest, DocumentsOutsideTheProjectFolder) {
    AddDoc(u"used.q", kUsed);
    size_t outside = AddDoc(u"/lib1/shared.q", u"package com.c\nclass public 外部");
    AddDoc(u"/lib2/shared.q", u"package com.d\nclass public 外部二");
    Run(true);
    // Both write the same object file; the second written wins.
    EXPECT_TRUE(gPathExists((library_objects_ + u"shared.q.qobj").c_str()));
    EXPECT_EQ(RunAndCompare().restored, (std::vector<bool>{true, false, true}));
    (void)outside;
}

TEST_P(CompileCacheTest, ObjectFilePaths) {
    TestProgram program;
    CCompilePreprocessor& context = program.context;
    context.request.project_folder = project_.c_str();
    context.request.object_folder = objects_.c_str();
    context.request.library_object_folder = library_objects_.c_str();
    ASSERT_TRUE(gCreateDirectoryPath((objects_ + u"real").c_str()));
    ASSERT_EQ(symlink(gNativePath(root_).c_str(), gNativePath(objects_ + u"link").c_str()), 0);
    struct Case {
        std::u16string path;
        std::u16string expected;  // "" = refused
    };
    const std::vector<Case> cases = {
        {project_ + u"a.q", objects_ + u"a.q.qobj"},
        {project_ + u"real/b.q", objects_ + u"real/b.q.qobj"},
        {project_ + u"x\\c.q", objects_ + u"x/c.q.qobj"},
        {u"/elsewhere/d.q", library_objects_ + u"d.q.qobj"},
        {project_ + u"../e.q", u""},
        {project_ + u"s/../../e.q", u""},
        {project_ + u"./e.q", u""},
        {project_ + u"link/f.q", u""},
        {u"", u""},
        {u"/elsewhere/", u""},
    };
    for (const Case& c : cases) {
        PRG_DOC_ENTRY entry{nullptr, 0, const_cast<char16_t*>(c.path.c_str()), 0, 0, 0};
        CMemBuffer out;
        bool built = gBuildObjectFilePath(context, entry, out, false);
        EXPECT_EQ(built, !c.expected.empty()) << Utf8(c.path.c_str());
        EXPECT_EQ(Utf8(out.GetText()), Utf8(c.expected.c_str()));
    }
    context.request.object_folder = u"";
    std::u16string inside = project_ + u"a.q";
    PRG_DOC_ENTRY entry{nullptr, 0, inside.data(), 0, 0, 0};
    CMemBuffer out;
    EXPECT_FALSE(gBuildObjectFilePath(context, entry, out, false));
}

// A run over documents that are all as they were in the last run without a
// message restores nothing until asked; what it then restores is what a full
// rebuild makes.
TEST_F(CompileCacheDeferTest, NothingChangedRestoresOnlyWhenAsked) {
    AddDoc(u"used.q", kUsed);
    AddDoc(u"sub/user.q", kUser);
    RunResult first = Run(true);
    EXPECT_FALSE(first.deferred);
    EXPECT_TRUE(gPathExists(RunRecordFile().c_str()));
    for (int round = 0; round < 2; ++round) {
        RunResult again = RunAndCompare();
        EXPECT_TRUE(again.deferred) << round;
        EXPECT_FALSE(again.touched_before_restore) << round;
        EXPECT_EQ(again.restored, (std::vector<bool>{true, true})) << round;
    }
    // A full rebuild leaves a record too.
    Touch(0);
    EXPECT_FALSE(Run(false).deferred);
    EXPECT_TRUE(Run(true).deferred);
    // Without the request's consent nothing is deferred, and the record
    // goes: no run that may defer was checked against these documents.
    defer_ = false;
    EXPECT_FALSE(RunAndCompare().deferred);
    EXPECT_FALSE(gPathExists(RunRecordFile().c_str()));
    defer_ = true;
    EXPECT_FALSE(Run(true).deferred);
    EXPECT_TRUE(Run(true).deferred);
}

// Whatever changed, the passes run and the result is a full rebuild's; the
// next run over the same documents defers again when nothing was reported.
TEST_F(CompileCacheDeferTest, AnyChangeRunsThePasses) {
    // Seals bytes as a record file.
    auto store_record = [](const std::u16string& file, std::string bytes) {
        const uint64_t check = gCacheCheckWord(bytes.data(), int64_t(bytes.size()) - 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &check, 8);
        ASSERT_TRUE(gWriteFileAtomic(gNativePath(file), bytes.data(), bytes.size()));
    };
    auto record_bytes = [](const std::u16string& file) {
        CMemBuffer bytes;
        bytes.LoadFile(file.c_str());
        return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool deferred;  // the record still holds: the restoring finds the fault
        std::vector<bool> restored;
        int answer;
        bool deferred_after;  // the run after that one
    };
    const std::vector<Case> cases = {
        {"a changed document checked against an unchanged one's declarations",
         [&]() { Touch(1); }, false, {true, false, true}, 1, true},
        {"the used document changed: its user is checked again",
         [&]() { Touch(0); }, false, {false, false, true}, 1, true},
        {"a declaration the user needs is gone",
         [&]() {
             Replace(0, u"package com.a\nclass public 数据\n  var public 整数 数量\n"
                          u"  method public 整数 取总数()\n    返回(数量)");
         },
         false, {false, false, true}, 0, false},
        {"a document removed",
         [&]() {
             paths_.pop_back();
             times_.pop_back();
         },
         false, {false, false}, 1, true},
        {"a document added", [&]() { AddDoc(u"more.q", u"package com.e\nclass public 另一"); },
         false, {false, false, false, false}, 1, true},
        {"a document with a warning added",
         [&]() { AddDoc(u"warn.q", u"package com.c\nclass 提醒\n  method setter 设置(整数 值)"); },
         false, {false, false, false, false}, 1, false},
        {"the run record removed",
         [&]() { ASSERT_EQ(unlink(gNativePath(RunRecordFile()).c_str()), 0); },
         false, {true, true, true}, 1, true},
        {"the run record cut short",
         [&]() {
             const std::string bytes = record_bytes(RunRecordFile());
             ASSERT_TRUE(gWriteFileAtomic(gNativePath(RunRecordFile()), bytes.data(), bytes.size() - 9));
         },
         false, {true, true, true}, 1, true},
        {"a byte of the run record flipped",
         [&]() {
             std::string bytes = record_bytes(RunRecordFile());
             bytes[bytes.size() / 2] ^= 0x21;
             ASSERT_TRUE(gWriteFileAtomic(gNativePath(RunRecordFile()), bytes.data(), bytes.size()));
         },
         false, {true, true, true}, 1, true},
        {"a run record of an earlier form",
         [&]() {
             std::string bytes = record_bytes(RunRecordFile());
             bytes[4] = 0;  // the record form
             store_record(RunRecordFile(), bytes);
         },
         false, {true, true, true}, 1, true},
        {"a document's cache damaged behind a record that holds",
         [&]() {
             const std::string file = gNativePath(ObjectFile(1));
             FILE* f = fopen(file.c_str(), "ab");
             ASSERT_NE(f, nullptr);
             fputc(0, f);
             fclose(f);
         },
         true, {true, false, true}, 1, true},
        {"a document's cache of an older compiler behind a record that holds",
         [&]() {
             std::string bytes = record_bytes(ObjectFile(0));
             // Magic, three words, the debug flag, two texts, then the
             // compiler version.
             int32_t type_bytes = 0, name_bytes = 0;
             std::memcpy(&type_bytes, bytes.data() + 20, 4);
             std::memcpy(&name_bytes, bytes.data() + 24 + type_bytes, 4);
             const size_t version_at = 28 + size_t(type_bytes) + size_t(name_bytes);
             const uint32_t older = kCompilerCacheVersion - 1;
             std::memcpy(bytes.data() + version_at, &older, 4);
             store_record(ObjectFile(0), bytes);
         },
         true, {false, false, true}, 1, true},
    };
    AddDoc(u"used.q", kUsed);
    AddDoc(u"user.q", kUser);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (paths_.size() < 3) AddDoc(u"third.q", u"package com.f\nclass public 第三");
        RunResult settled = Run(true);
        if (!settled.deferred) settled = Run(true);
        ASSERT_EQ(settled.answer, 1) << ::testing::PrintToString(settled.reports);
        ASSERT_TRUE(Run(true).deferred);
        c.change();
        RunResult changed = RunAndCompare();
        EXPECT_EQ(changed.deferred, c.deferred);
        EXPECT_EQ(changed.restored, c.restored);
        EXPECT_EQ(changed.answer, c.answer) << ::testing::PrintToString(changed.reports);
        EXPECT_EQ(Run(true).deferred, c.deferred_after);
        // Back to two documents for the next case.
        while (paths_.size() > 2) {
            paths_.pop_back();
            times_.pop_back();
        }
        if (c.answer == 0 || !c.deferred_after) Replace(0, kUsed);
    }
}

// --- an incremental build equals a full one, edit by edit ---

// What an object file holds, readable: its header, the documents it lists
// with their stamps, the document (its elements' texts, flags and
// attributes; the cipher it is stored under differs from file to file) and
// the compiling data's bytes.
std::string ObjectContent(const std::u16string& path) {
    CMemBuffer bytes;
    const int64_t size = bytes.LoadFile(path.c_str()) - int64_t(sizeof(uint64_t));
    if (size <= 0) return "(none)";
    CMemoryInputStream in(bytes.GetData(), size);
    std::string out;
    auto u32 = [&] {
        uint32_t v = 0;
        in.ReadUInt32(v);
        out += std::to_string(v) + " ";
    };
    auto u64 = [&] {
        uint64_t v = 0;
        in.ReadUInt64(v);
        out += std::to_string(v) + " ";
    };
    auto text = [&] {
        CMemBuffer t;
        gReadCacheText(in, t);
        out += Utf8(t.GetText()) + " ";
    };
    auto stamp = [&] {
        u32();
        u64();
        u32();
        u64();
    };
    for (int i = 0; i < 5; ++i) u32();
    text();
    text();
    u32();
    u64();
    u64();
    u64();
    stamp();
    int32_t count = 0;
    in.ReadInt32(count);
    out += "\nreferences " + std::to_string(count) + "\n";
    for (int32_t i = 0; i < count && in.IsOk(); ++i) {
        int32_t marker = 0;
        in.ReadInt32(marker);
        if (marker == 0) {
            text();
            stamp();
        } else {
            out += "(self) ";
        }
        out += "\n";
    }
    auto* doc = new CPrgDocData;
    CMemBuffer folder;
    if (!in.IsOk() || !doc->Load(in, const_cast<char16_t*>(gGetDirectoryPart(path.c_str(), folder)))) {
        doc->Release();
        return out + "(document unreadable)";
    }
    std::vector<const CPrgElementGroup*> groups{&doc->GetRootGroup()};
    while (!groups.empty()) {
        const CPrgElementGroup* group = groups.back();
        groups.pop_back();
        for (int64_t i = 0; i < group->GetCount(); ++i) {
            const CPrgElement* e = group->GetElementAt(i);
            out += std::to_string(e->GetId()) + " " + std::to_string(e->GetType()) + " " + Utf8(e->GetText()) + " :" +
                   Utf8(e->GetTypeText()) + " =" + Utf8(e->GetRemarkText()) + " /" + Utf8(e->GetCommentText()) +
                   " f" + std::to_string(e->GetDeclFlags()) + " s" + std::to_string(e->GetSubkind());
            for (int64_t a = 0; a < e->GetAttributeCount(); ++a)
                out += " @" + Utf8(e->GetAttributeAt(a)->GetName()) + "=" + Utf8(e->GetAttributeAt(a)->GetValue());
            out += "\n";
            for (int g = 0; g < 2; ++g)
                if (const CPrgElementGroup* below = e->GetChildGroup(g)) groups.push_back(below);
        }
    }
    doc->Release();
    static const char kHex[] = "0123456789abcdef";
    for (int64_t left = in.GetBytesLeft(); left > 0; --left) {
        uint8_t b = 0;
        in.ReadExact(&b, 1);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// A small program over several documents: a class of constants and a
// counter, a class named as a local variable's name elsewhere, a class
// with a member of that name, a base class two documents down a chain, a
// constant class kind, one user of all of them, and one that only folds
// a constant of another document.
struct ProgramEdit {
    const char* what;
    // Applied to the fixture after the first build.
    std::function<void(CompileCacheFixture&)> edit;
};

constexpr std::u16string_view kEditData =
    u"package com.a\nclass public 数据\n  const public 整数 K = 1\n  var public 整数 数量\n"
    u"  method public 整数 取数量()\n    返回(数量)";
constexpr std::u16string_view kEditX = u"package com.a\nclass public X\n  var public 整数 其他";
constexpr std::u16string_view kEditY = u"package com.a\nclass public Y\n  var public 整数 C";
constexpr std::u16string_view kEditBase = u"package com.a\nclass public 基\n  var public 整数 值";
constexpr std::u16string_view kEditMiddle = u"package com.a\nclass public 中 : 基\n  var public 整数 中值";
constexpr std::u16string_view kEditColour = u"package com.a\nclass public 色\n  attr @常量类 = 整数";
constexpr std::u16string_view kEditUser =
    u"package com.a\nclass public 用户 : 中\n  var 数据 记录\n  var 色 颜色\n"
    u"  method public 整数 取K()\n    返回(数据.K)\n"
    u"  method public 整数 歧义()\n    var Y X\n    返回(X.C)\n"
    u"  method public 整数 合计()\n    返回(记录.取数量())\n"
    u"  method public 整数 继承()\n    返回(值)\n"
    u"  method public 上色()\n    颜色 = 颜色\n";

void PrintTo(const ProgramEdit& edit, std::ostream* out) { *out << edit.what; }

class IncrementalEqualsFullTest : public CompileCacheFixture, public ::testing::WithParamInterface<ProgramEdit> {};

// After each edit, the incremental build (on the caches of the build
// before it) gives what a full build gives: the same messages and answer,
// the same documents and compiling data, the same debug information and
// generated Java, and object files of the same content; and a build after
// it, restoring from those object files, the same again.
TEST_P(IncrementalEqualsFullTest, TheIncrementalBuildIsTheFullBuild) {
    AddDoc(u"data.q", kEditData);
    AddDoc(u"x.q", kEditX);
    AddDoc(u"y.q", kEditY);
    AddDoc(u"base.q", kEditBase);
    AddDoc(u"sub/middle.q", kEditMiddle);
    AddDoc(u"colour.q", kEditColour);
    AddDoc(u"user.q", kEditUser);
    // A document that uses the other one only through a folded constant.
    AddDoc(u"c.q", u"package com.a\nclass public 丙\n  method public 整数 取()\n    返回(数据.K)");
    RunResult first = Run(false);
    ASSERT_EQ(first.answer, 1) << ::testing::PrintToString(first.reports);
    ASSERT_FALSE(first.java.empty());
    ASSERT_EQ(Run(true).restored, std::vector<bool>(paths_.size(), true));

    GetParam().edit(*this);
    auto objects = [this] {
        std::vector<std::string> contents;
        for (size_t i = 0; i < paths_.size(); ++i) contents.push_back(ObjectContent(ObjectFile(i)));
        return contents;
    };
    RunResult incremental = Run(true);
    const std::vector<std::string> incremental_objects = objects();
    RunResult again = Run(true);
    RunResult full = Run(false);
    const std::vector<std::string> full_objects = objects();
    for (const RunResult* r : {&incremental, &again}) {
        SCOPED_TRACE(r == &incremental ? "the build after the edit" : "the build after that");
        EXPECT_EQ(r->answer, full.answer);
        EXPECT_EQ(r->reports, full.reports);
        EXPECT_EQ(r->snapshot, full.snapshot);
        EXPECT_EQ(r->debug_info, full.debug_info);
        EXPECT_EQ(r->java, full.java);
    }
    for (size_t i = 0; i < paths_.size(); ++i) EXPECT_EQ(incremental_objects[i], full_objects[i]) << Utf8(paths_[i].c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, IncrementalEqualsFullTest,
    ::testing::Values(
        ProgramEdit{"ConstantValue", [](CompileCacheFixture& f) { f.ReplacePart(0, kEditData, u"K = 1", u"K = 2"); }},
        ProgramEdit{"MethodBodyOfTheUsed",
                    [](CompileCacheFixture& f) { f.ReplacePart(0, kEditData, u"返回(数量)", u"返回(数量 + 1)"); }},
        ProgramEdit{"MethodBodyOfTheUserDropsACall",
                    [](CompileCacheFixture& f) { f.ReplacePart(6, kEditUser, u"记录.取数量()", u"3"); }},
        ProgramEdit{"NewMemberMakesANameAmbiguous",
                    [](CompileCacheFixture& f) { f.Replace(1, std::u16string(kEditX) + u"\n  const public 整数 C = 5"); }},
        ProgramEdit{"NewClassMakesANameAmbiguous",
                    [](CompileCacheFixture& f) {
                        f.AddDoc(u"z.q", u"package com.a\nclass public 记录\n  method public static 整数 取数量()\n"
                                         u"    返回(7)");
                    }},
        ProgramEdit{"RemovedMember",
                    [](CompileCacheFixture& f) {
                        f.Replace(0, u"package com.a\nclass public 数据\n  const public 整数 K = 1\n"
                                     u"  var public 整数 数量");
                    }},
        ProgramEdit{"ChangedBaseClass",
                    [](CompileCacheFixture& f) { f.Replace(4, u"package com.a\nclass public 中\n  var public 整数 中值"); }},
        ProgramEdit{"MemberOfABaseFurtherDown",
                    [](CompileCacheFixture& f) { f.Replace(3, u"package com.a\nclass public 基\n  var public 整数 量"); }},
        ProgramEdit{"ChangedAttribute",
                    [](CompileCacheFixture& f) { f.Replace(5, u"package com.a\nclass public 色\n  attr @常量类 = 文本到ID"); }},
        ProgramEdit{"RenamedDocument", [](CompileCacheFixture& f) { f.Rename(0, u"renamed.q"); }}),
    [](const ::testing::TestParamInfo<ProgramEdit>& info) { return std::string(info.param.what); });

// --- the compiler's cache version ---

// The version the build derived, as the build's script derives it from the
// sources below `root`.
uint32_t DeriveCacheVersion(const std::string& root, const std::string& folder) {
    const std::string out = folder + "/version.cpp";
    const std::string command = std::string("'") + CMAKE_PROGRAM + "' -DROOT='" + root + "' -DINPUTS='" +
                                CACHE_VERSION_INPUTS + "' -DOUTPUT='" + out + "' -P '" + SOURCE_ROOT +
                                "/android/precompile/cacheversion.cmake'";
    if (std::system(command.c_str()) != 0) return 0;
    CMemBuffer bytes;
    if (bytes.LoadFile(gUtf8ToUtf16(out).c_str()) <= 0) return 0;
    const std::string text(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
    const size_t at = text.find("= 0x");
    return at == std::string::npos ? 0 : uint32_t(std::stoul(text.substr(at + 4, 8), nullptr, 16));
}

// The version follows the sources that decide what the pre-processor
// leaves in a document: every source of the pre-processor and of the
// libraries below it (the document model, the foundation with its name
// rules, the platform layer that formats folded literals) is listed, the
// built version is the one they give now, and a change to any of them gives
// another.
TEST(CompilerCacheVersionTest, FollowsThePreprocessorsSources) {
    CMemBuffer list_bytes;
    ASSERT_GT(list_bytes.LoadFile(gUtf8ToUtf16(CACHE_VERSION_INPUTS).c_str()), 0);
    std::vector<std::string> listed;
    {
        std::string text(reinterpret_cast<const char*>(list_bytes.GetData()), size_t(list_bytes.GetLength()));
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            if (end > at) listed.push_back(text.substr(at, end - at));
            at = end + 1;
        }
    }
    for (const char* folder : {"android/precompile", "progdoc", "foundation", "platform"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCE_ROOT) + "/" + folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string relative = std::string(folder) + "/" + entry.path().filename().string();
            EXPECT_NE(std::find(listed.begin(), listed.end(), relative), listed.end()) << relative;
        }
    }

    for (const char* named : {"foundation/namecheck.h", "platform/wformat.cpp", "platform/wformat.h"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), named), listed.end()) << named;
    // only what is there
    for (const std::string& relative : listed)
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(SOURCE_ROOT) + "/" + relative)) << relative;

    char pattern[] = "/tmp/qversion_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    EXPECT_EQ(DeriveCacheVersion(SOURCE_ROOT, scratch), kCompilerCacheVersion);
    // The same sources with one changed, in a copy.
    const std::string copy = scratch + "/root";
    for (const std::string& relative : listed) {
        std::filesystem::create_directories(std::filesystem::path(copy + "/" + relative).parent_path());
        std::filesystem::copy_file(std::string(SOURCE_ROOT) + "/" + relative, copy + "/" + relative);
    }
    EXPECT_EQ(DeriveCacheVersion(copy, scratch), kCompilerCacheVersion);
    std::ofstream(copy + "/" + listed.front(), std::ios::app) << "\n// changed\n";
    const uint32_t changed = DeriveCacheVersion(copy, scratch);
    EXPECT_NE(changed, 0u);
    EXPECT_NE(changed, kCompilerCacheVersion);
    std::filesystem::remove_all(scratch);
}

}  // namespace
