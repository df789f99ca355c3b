/*
 * Tests the debug-info store that links a program's documents and element ids to generated output
 * names, and links generated source files to one element id per line. It also covers the store's
 * byte form, its file save and load, and the index that maps these records back to live elements.
 * The helpers work as a set: DebugInfoRef holds one object, Fill builds a known state of two
 * documents and two generated files, SaveToBytes and LoadFromBytes pass that state through memory
 * streams, and ExpectFilled checks it afterwards. Form writes a stream by hand so that each damage
 * case can spoil one field. The tests expect a failed load to leave earlier content as it was, and
 * expect an index to answer nothing until Rebuild has run after its list changed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "android/precompile/debuginfo.h"
#include "foundation/stream.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"

namespace {

// Paths under this folder get names made of '*' followed by the rest of the path, as in
// "*src/甲.prg".
constexpr const char16_t* kFolder = u"/home/u/proj/";

// Holds the one reference made by new and releases it when the scope ends, so the object lives
// exactly as long as the DebugInfoRef.
struct DebugInfoRef {
    CPrgGroupDebugInfoObject* object;
    explicit DebugInfoRef(const char16_t* folder = kFolder) : object(new CPrgGroupDebugInfoObject(folder)) {}
    ~DebugInfoRef() { object->Release(); }
    CPrgGroupDebugInfoObject* operator->() const { return object; }
};

// Uses EXPECT rather than ASSERT, so a failed save still returns whatever bytes were written and
// the calling test goes on.
CMemBuffer SaveToBytes(CPrgGroupDebugInfoObject& info) {
    CMemBuffer bytes;
    CMemoryOutputStream stream(bytes);
    EXPECT_TRUE(info.Save(stream));
    return bytes;
}

// The size can be shorter than the buffer; the truncation test relies on this to load every prefix
// of a saved stream.
bool LoadFromBytes(CPrgGroupDebugInfoObject& info, const void* data, int64_t size) {
    CMemoryInputStream stream(data, size);
    return info.Load(stream, nullptr);
}

// Two documents with names, two generated files.
void Fill(CPrgGroupDebugInfoObject& info) {
    // Lies inside kFolder, so the stored name becomes "*src/甲.prg"; element ids 1 to 3 get output
    // names.
    CPrgDebugInfo* a = info.GetDocumentDebugInfo(u"/home/u/proj/src/甲.prg");
    a->SetOutputName(1, u"com.demo");
    a->SetOutputName(2, u"rg_JiaLei");
    a->SetOutputName(3, u"rg_fangfa");
    // Lies outside kFolder, so the full path is kept as the name.
    CPrgDebugInfo* b = info.GetDocumentDebugInfo(u"/lib/乙.prg");
    b->SetOutputName(9, u"Lib");
    // Only the file-name part of the output path is kept, which is why ExpectFilled finds this
    // file as "rg_JiaLei.java".
    CResultSourceFileDebugInfo* file =
        info.GetResultFileDebugInfo(u"com.demo", u"/out/src/com/demo/rg_JiaLei.java", u"/home/u/proj/src/甲.prg");
    const uint64_t lines[] = {1, 2, 2, 3};
    file->AppendLines(lines, 4);
    // This second file becomes GetResultFileAt(1), because records keep the order in which they
    // were added.
    info.GetResultFileDebugInfo(u"lib", u"Lib.java", u"/lib/乙.prg")->AppendLine(9);
}

// Checks exactly what Fill built, in Fill's order; tests call it after round trips and after
// refused loads.
void ExpectFilled(const CPrgGroupDebugInfoObject& info) {
    ASSERT_EQ(info.GetDocumentCount(), 2);
    ASSERT_EQ(info.GetResultFileCount(), 2);
    const CPrgDebugInfo* a = info.GetDocumentAt(0);
    // The name stays relative to the folder that saved it, even when it is loaded into an object
    // made with another folder.
    EXPECT_EQ(std::u16string(a->GetDocumentName().GetText()), u"*src/甲.prg");
    EXPECT_EQ(a->GetDocumentName().GetHash(), gDebugNameHashNoCase(u"*src/甲.prg"));
    EXPECT_EQ(std::u16string(a->GetOutputName(2)), u"rg_JiaLei");
    EXPECT_EQ(a->FindOutputName(u"rg_fangfa"), 3u);
    EXPECT_EQ(std::u16string(info.GetDocumentAt(1)->GetDocumentName().GetText()), u"/lib/乙.prg");
    uint64_t id = 0;
    // Searches every document in list order, and reports both the document and the element id it
    // found.
    EXPECT_EQ(info.FindOutputName(u"Lib", &id), info.GetDocumentAt(1));
    EXPECT_EQ(id, 9u);
    const CResultSourceFileDebugInfo* file = info.FindResultFileDebugInfo(u"com.demo", u"rg_JiaLei.java");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLineCount(), 4);
    // Index 2 returns lines[2], which is 2.
    EXPECT_EQ(file->GetLineElementId(2), 2u);
    EXPECT_EQ(std::u16string(file->GetSourceDocumentName().GetText()), u"*src/甲.prg");
    EXPECT_EQ(file->GetSourceDocumentName().GetHash(), gDebugNameHashNoCase(u"*src/甲.prg"));
}

// A path gets the '*' form only when the folder (given with or without its closing slash) ends at
// a separator inside the path, so "/home/u/project2" does not match "/home/u/proj". A path equal
// to the folder stays whole.
TEST(DebugInfoTest, DocumentNames) {
    struct Case {
        const char16_t* folder;
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        {u"/home/u/proj/", u"/home/u/proj/src/a.prg", u"*src/a.prg"},
        {u"/home/u/proj", u"/home/u/proj/a.prg", u"*a.prg"},
        {u"/home/u/proj", u"/home/u/project2/a.prg", u"/home/u/project2/a.prg"},
        {u"/home/u/proj/", u"/home/u/Proj/a.prg", u"/home/u/Proj/a.prg"},  // paths are case-sensitive
        {u"/home/u/proj/", u"/elsewhere/a.prg", u"/elsewhere/a.prg"},      // never the bare file name
        {u"", u"/x/a.prg", u"/x/a.prg"},
        {u"/home/u/proj/", u"/home/u/proj/", u"/home/u/proj/"},
    };
    for (const Case& c : cases) {
        // The returned text is compared directly, and the folder and path are printed when a case
        // fails.
        CMemBuffer out;
        EXPECT_EQ(std::u16string(gMakeDebugDocumentName(c.folder, c.path, out)), c.name)
            << gUtf16ToUtf8(c.folder) << " " << gUtf16ToUtf8(c.path);
    }
}

// By the expectations: each character is upper-cased and folded in as hash*5+c, and a non-empty
// result has its low bit set. So "a" gives 65|1=65, and "ab" gives (325+66)|1=391. The top bit
// stays clear even for a non-ASCII character.
TEST(DebugInfoTest, CaseInsensitiveHash) {
    EXPECT_EQ(gDebugNameHashNoCase(u""), 0u);
    EXPECT_EQ(gDebugNameHashNoCase(u"a"), 65u);  // 'A' | 1
    EXPECT_EQ(gDebugNameHashNoCase(u"ab"), (65u * 5 + 66) | 1);
    EXPECT_EQ(gDebugNameHashNoCase(u"*Src/A.prg"), gDebugNameHashNoCase(u"*src/a.PRG"));
    EXPECT_NE(gDebugNameHashNoCase(u"*src/a.prg"), gDebugNameHashNoCase(u"*src/b.prg"));
    EXPECT_EQ(gDebugNameHashNoCase(u"中") & 0x80000000u, 0u);
}

TEST(DebugInfoTest, DocumentRecordsAndOutputNames) {
    DebugInfoRef info;
    CPrgDebugInfo* a = info->GetDocumentDebugInfo(u"/home/u/proj/a.prg");
    a->SetOutputName(5, u"first");
    // Setting the same id twice adds a second name rather than replacing the first.
    a->SetOutputName(5, u"second");
    // Both names stay and map to the element; the element points at the later one.
    EXPECT_EQ(a->GetNameBuffer().GetLength(), int64_t(sizeof(u"first") + sizeof(u"second")));
    EXPECT_EQ(a->FindOutputName(u"first"), 5u);
    EXPECT_EQ(a->FindOutputName(u"second"), 5u);
    EXPECT_EQ(std::u16string(a->GetOutputName(5)), u"second");
    EXPECT_EQ(a->FindOutputName(u"third"), 0u);
    EXPECT_EQ(a->FindOutputName(u""), 0u);

    // Asked again, the same record comes back empty.
    EXPECT_EQ(info->GetDocumentDebugInfo(u"/home/u/proj/a.prg"), a);
    EXPECT_EQ(a->GetNameCount(), 0);
    EXPECT_EQ(a->FindOutputName(u"first"), 0u);
    EXPECT_EQ(info->GetDocumentCount(), 1);

    // Same file name in two folders outside the project: two records.
    CPrgDebugInfo* x = info->GetDocumentDebugInfo(u"/one/lib.prg");
    CPrgDebugInfo* y = info->GetDocumentDebugInfo(u"/two/lib.prg");
    EXPECT_NE(x, y);
    x->SetOutputName(7, u"Same");
    y->SetOutputName(8, u"Same");
    uint64_t id = 0;
    // When two documents share an output name, the first document in list order wins.
    EXPECT_EQ(info->FindOutputName(u"Same", &id), x);  // list order
    EXPECT_EQ(id, 7u);
    // A search that finds nothing resets the id to 0.
    EXPECT_EQ(info->FindOutputName(u"", &id), nullptr);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(info->FindOutputName(u"none", &id), nullptr);

    // Many names: the map's chains hold them all.
    for (uint64_t i = 1; i <= 3000; ++i) {
        std::u16string name = u"rg_n" + gUtf8ToUtf16(std::to_string(i));
        a->SetOutputName(i, name.c_str());
    }
    EXPECT_EQ(a->FindOutputName(u"rg_n2999"), 2999u);
    EXPECT_EQ(std::u16string(a->GetOutputName(1234)), u"rg_n1234");
}

TEST(DebugInfoTest, GeneratedFilesAndLines) {
    DebugInfoRef info;
    CResultSourceFileDebugInfo* file =
        info->GetResultFileDebugInfo(u"com.a", u"/out/com/a/Main.java", u"/home/u/proj/main.prg");
    ASSERT_NE(file, nullptr);
    // Only the file-name part of the path is stored.
    EXPECT_EQ(std::u16string(file->GetFileName()), u"Main.java");
    EXPECT_EQ(std::u16string(file->GetSourceDocumentName().GetText()), u"*main.prg");
    // An empty table answers 0 for any line.
    EXPECT_EQ(file->GetLineElementId(0), 0u);  // an empty table
    EXPECT_EQ(file->GetLineElementId(5), 0u);
    const uint64_t lines[] = {10, 11, 12};
    file->AppendLines(lines, 3);
    EXPECT_EQ(file->GetLineElementId(0), 10u);
    EXPECT_EQ(file->GetLineElementId(2), 12u);
    // Indexes are clamped: any index past the end gives the last entry, and a negative index gives
    // the first.
    EXPECT_EQ(file->GetLineElementId(3), 12u);  // past the end: the last line
    EXPECT_EQ(file->GetLineElementId(1000), 12u);
    EXPECT_EQ(file->GetLineElementId(-1), 10u);

    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.a", u"Main.java"), file);
    // The lookup compares only the file-name part, so the directory is ignored; package and file
    // name must match exactly, including case.
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.a", u"/elsewhere/Main.java"), file);
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.a", u"main.java"), nullptr);  // file names are exact
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.A", u"Main.java"), nullptr);
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.b", u"Main.java"), nullptr);

    // Asked again: the new source document and an empty table.
    EXPECT_EQ(info->GetResultFileDebugInfo(u"com.a", u"Main.java", u"/home/u/proj/other.prg"), file);
    EXPECT_EQ(file->GetLineCount(), 0);
    EXPECT_EQ(std::u16string(file->GetSourceDocumentName().GetText()), u"*other.prg");
    EXPECT_EQ(info->GetResultFileCount(), 1);

    // Records added later are found too; a load replaces what is found.
    CResultSourceFileDebugInfo* later = info->GetResultFileDebugInfo(u"com.b", u"Main.java", u"/home/u/proj/b.prg");
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.b", u"Main.java"), later);
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.a", u"Main.java"), file);
    DebugInfoRef other;
    Fill(*other.object);
    CMemBuffer bytes = SaveToBytes(*other.object);
    // A load replaces the whole content, so records that existed before the load are no longer
    // found.
    ASSERT_TRUE(LoadFromBytes(*info.object, bytes.GetData(), bytes.GetLength()));
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.a", u"Main.java"), nullptr);
    EXPECT_EQ(info->FindResultFileDebugInfo(u"com.b", u"Main.java"), nullptr);
    const CResultSourceFileDebugInfo* loaded = info->FindResultFileDebugInfo(u"lib", u"Lib.java");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, info->GetResultFileAt(1));
}

TEST(DebugInfoTest, RoundTrip) {
    DebugInfoRef info;
    Fill(*info.object);
    CMemBuffer bytes = SaveToBytes(*info.object);

    // The object loaded here was made with another folder, but the saved names load unchanged.
    DebugInfoRef loaded(u"/elsewhere/");
    ASSERT_TRUE(LoadFromBytes(*loaded.object, bytes.GetData(), bytes.GetLength()));
    ExpectFilled(*loaded.object);
    // The same bytes again.
    CMemBuffer again = SaveToBytes(*loaded.object);
    // Saving the loaded object again must give byte-identical output.
    ASSERT_EQ(again.GetLength(), bytes.GetLength());
    EXPECT_EQ(std::memcmp(again.GetData(), bytes.GetData(), size_t(bytes.GetLength())), 0);
    // A loaded record keeps taking names.
    loaded->GetDocumentAt(1)->SetOutputName(10, u"More");
    EXPECT_EQ(loaded->GetDocumentAt(1)->FindOutputName(u"Lib"), 9u);
    EXPECT_EQ(loaded->GetDocumentAt(1)->FindOutputName(u"More"), 10u);

    // An empty object too.
    DebugInfoRef empty;
    CMemBuffer empty_bytes = SaveToBytes(*empty.object);
    // 16 bytes of header (magic, version and the two counts, four 32-bit words) plus one 24-byte
    // block, the same layout that Form writes.
    EXPECT_EQ(empty_bytes.GetLength(), 16 + 24);
    // Loading the empty stream clears the filled object.
    ASSERT_TRUE(LoadFromBytes(*loaded.object, empty_bytes.GetData(), empty_bytes.GetLength()));
    EXPECT_EQ(loaded->GetDocumentCount(), 0);
}

TEST(DebugInfoTest, FileRoundTripAndVersions) {
    namespace fs = std::filesystem;
    // The process id keeps the directories of parallel test runs apart.
    fs::path dir = fs::temp_directory_path() / ("debuginfo_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::u16string path = gUtf8ToUtf16((dir / "app.dbg").string());

    DebugInfoRef info;
    Fill(*info.object);
    ASSERT_TRUE(info->SaveGroupDebugInfo(path.c_str()));
    DebugInfoRef loaded;
    ASSERT_TRUE(loaded->LoadGroupDebugInfo(path.c_str()));
    ExpectFilled(*loaded.object);
    // The save replaced the file in one step: no temporary file stays.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(loaded->LoadGroupDebugInfo((path + u".missing").c_str()));

    CMemBuffer bytes = SaveToBytes(*info.object);
    // The version sits at byte offset 4, right after the magic; only versions 0 and 1 load.
    for (uint32_t version : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
        std::memcpy(bytes.GetData() + 4, &version, 4);
        DebugInfoRef probe;
        EXPECT_EQ(LoadFromBytes(*probe.object, bytes.GetData(), bytes.GetLength()), version <= 1) << version;
    }
    fs::remove_all(dir);
}

// --- damaged input ---

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// count INT32_MIN: the text's own byte count.
void PutText(std::vector<uint8_t>& out, const std::u16string& text, int32_t count = INT32_MIN) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    Put32(out, uint32_t(count != INT32_MIN ? count : int32_t(bytes.size())));
    out.insert(out.end(), bytes.begin(), bytes.end());
}
// The six-word block that comes before the object, each document and each generated file; these
// values are the ones HandMadeFormLoads shows a load accepts.
void PutBlock(std::vector<uint8_t>& out) {
    Put32(out, 0x012D12AB);
    Put32(out, 0xFFFFFFFFu);
    Put32(out, 1);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
}

// A hand-made ".dbg" with one document ("*a.prg": element 7 named "x") and
// one generated file, whose every field a case can spoil.
struct Form {
    uint32_t magic = kDebugInfoMagic;
    uint32_t version = 1;
    int32_t documents = 1;
    int32_t files = 1;
    // Ends with a zero unit; several cases drop it.
    std::u16string name = std::u16string(u"*a.prg") + u'\0';
    int64_t name_hash = -1;  // -1: the right one
    std::u16string names = std::u16string(u"x") + u'\0';
    // INT32_MIN writes the text's own byte count, which is 4 for "x\0".
    int32_t names_count = INT32_MIN;
    // Entry size, bucket count and entry count of the element map. The chain list gives one length
    // per bucket, and the lengths must add up to the count; the cases show 20 accepted here and 24
    // in the output-name map.
    uint32_t element_node = 20, element_buckets = 1, element_count = 1;
    std::vector<int32_t> element_chains = {1};
    // A byte offset into the name buffer; 0 points at "x". A load refuses an odd offset, a
    // negative one, or one that lies past the names.
    int32_t element_offset = 0;
    uint32_t outname_node = 24, outname_buckets = 1, outname_count = 1;
    std::vector<int32_t> outname_chains = {1};
    int32_t outname_offset = 0;
    std::u16string package = std::u16string(u"p") + u'\0';
    std::u16string source = std::u16string(u"*a.prg") + u'\0';
    // A byte length: 16 bytes hold two 8-byte ids, 12 bytes would split an id, and 24 bytes run
    // past the written data.
    int32_t lines_count = 16;
    std::vector<uint8_t> trailer;

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        Put32(out, magic);
        Put32(out, version);
        Put32(out, uint32_t(documents));
        Put32(out, uint32_t(files));
        PutBlock(out);
        // document
        PutBlock(out);
        PutText(out, name);
        Put32(out, uint32_t(name_hash >= 0 ? name_hash : gDebugNameHashNoCase(name.c_str())));
        PutText(out, names, names_count);
        Put32(out, element_node);
        Put32(out, element_buckets);
        Put32(out, element_count);
        // The byte length of the chain array, 4 bytes per bucket, is written before the array.
        Put32(out, uint32_t(element_chains.size() * 4));
        for (int32_t c : element_chains) Put32(out, uint32_t(c));
        Put64(out, 7);
        Put32(out, uint32_t(element_offset));
        Put32(out, outname_node);
        Put32(out, outname_buckets);
        Put32(out, outname_count);
        Put32(out, uint32_t(outname_chains.size() * 4));
        for (int32_t c : outname_chains) Put32(out, uint32_t(c));
        Put32(out, uint32_t(outname_offset));
        Put32(out, 0);
        Put64(out, 7);
        // generated file
        PutBlock(out);
        PutText(out, package);
        PutText(out, std::u16string(u"A.java") + u'\0');
        PutText(out, source);
        // Always computed from the source text, so no case can spoil this hash.
        Put32(out, gDebugNameHashNoCase(source.c_str()));
        Put32(out, uint32_t(lines_count));
        // Two lines, both mapped to element 7.
        Put64(out, 7);
        Put64(out, 7);
        // Any bytes after the form make a load fail.
        out.insert(out.end(), trailer.begin(), trailer.end());
        return out;
    }
};

TEST(DebugInfoTest, HandMadeFormLoads) {
    std::vector<uint8_t> bytes = Form().Bytes();
    DebugInfoRef info;
    ASSERT_TRUE(LoadFromBytes(*info.object, bytes.data(), int64_t(bytes.size())));
    uint64_t id = 0;
    EXPECT_EQ(info->FindOutputName(u"x", &id), info->GetDocumentAt(0));
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(std::u16string(info->GetDocumentAt(0)->GetOutputName(7)), u"x");
    ASSERT_NE(info->FindResultFileDebugInfo(u"p", u"A.java"), nullptr);
    EXPECT_EQ(info->FindResultFileDebugInfo(u"p", u"A.java")->GetLineElementId(9), 7u);
}

TEST(DebugInfoTest, DamagedFormsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Form&)> spoil;
    } cases[] = {
        {"magic", [](Form& f) { f.magic = 0x9912ACDF; }},
        {"version 2", [](Form& f) { f.version = 2; }},
        {"negative document count", [](Form& f) { f.documents = -1; }},
        {"negative file count", [](Form& f) { f.files = -1; }},
        {"huge document count", [](Form& f) { f.documents = 0x7FFFFFFF; }},
        {"one document too many", [](Form& f) { f.documents = 2; }},
        {"document name hash", [](Form& f) { f.name_hash = 12345; }},
        {"document name not ended", [](Form& f) { f.name = u"*a.prg"; }},
        {"name buffer of an odd length",
         [](Form& f) {
             // Without a terminator, "x" is 2 bytes, and a count of 3 is odd and also one byte
             // longer than the data.
             f.names = u"x";
             f.names_count = 3;
         }},
        {"name buffer count past the end", [](Form& f) { f.names_count = 0x7FFFFFF0; }},
        {"negative name buffer count", [](Form& f) { f.names_count = -4; }},
        {"name buffer not ended", [](Form& f) { f.names = u"xy"; }},
        {"element node size", [](Form& f) { f.element_node = 24; }},
        {"output-name node size", [](Form& f) { f.outname_node = 20; }},
        {"no buckets",
         [](Form& f) {
             // Zero buckets are written, with no chain lengths.
             f.element_buckets = 0;
             f.element_chains = {};
         }},
        {"negative bucket count", [](Form& f) { f.outname_buckets = 0x80000000u; }},
        {"negative element count", [](Form& f) { f.element_count = 0xFFFFFFFFu; }},
        {"negative chain",
         [](Form& f) {
             // Two buckets whose chain lengths 2 and -1 sum to the count of 1, so only the
             // negative length is wrong.
             f.element_buckets = 2;
             f.element_chains = {2, -1};
         }},
        {"chains that do not add up",
         [](Form& f) {
             // The chain lengths agree with a count of 2, but only one entry follows.
             f.outname_count = 2;
             f.outname_chains = {2};
         }},
        {"chain lengths of another bucket count",
         [](Form& f) {
             // Two chain lengths are written where the bucket count says there is one.
             f.element_chains = {1, 0};
         }},
        {"element offset past the names", [](Form& f) { f.element_offset = 4; }},
        {"negative element offset", [](Form& f) { f.element_offset = -2; }},
        {"odd element offset", [](Form& f) { f.element_offset = 1; }},
        {"output-name offset past the names", [](Form& f) { f.outname_offset = 100; }},
        {"odd output-name offset", [](Form& f) { f.outname_offset = 1; }},
        {"output-name probe key", [](Form& f) { f.outname_offset = -1; }},
        {"package not ended", [](Form& f) { f.package = u"p"; }},
        {"source name not ended", [](Form& f) { f.source = u"*a"; }},
        {"line table of a partial id", [](Form& f) { f.lines_count = 12; }},
        {"line table past the end", [](Form& f) { f.lines_count = 24; }},
        {"a byte behind the form", [](Form& f) { f.trailer = {0}; }},
    };
    std::vector<uint8_t> good_bytes = Form().Bytes();
    for (const Case& c : cases) {
        Form form;
        // Each case spoils a copy of the default Form, so only one field differs from a stream
        // that loads.
        c.spoil(form);
        std::vector<uint8_t> bytes = form.Bytes();
        DebugInfoRef info;
        Fill(*info.object);
        EXPECT_FALSE(LoadFromBytes(*info.object, bytes.data(), int64_t(bytes.size()))) << c.what;
        // The object still holds Fill's content afterwards.
        ExpectFilled(*info.object);  // a failed load changes nothing
    }
}

TEST(DebugInfoTest, TruncatedAndFlippedStreamsNeverCrash) {
    DebugInfoRef info;
    Fill(*info.object);
    CMemBuffer bytes = SaveToBytes(*info.object);
    const auto* data = bytes.GetData();
    int64_t size = bytes.GetLength();
    // Every prefix shorter than the full stream must be refused and must leave the object empty.
    for (int64_t cut = 0; cut < size; ++cut) {
        DebugInfoRef probe;
        EXPECT_FALSE(LoadFromBytes(*probe.object, data, cut)) << cut;
        EXPECT_EQ(probe->GetDocumentCount(), 0);
    }
    std::vector<uint8_t> copy(data, data + size);
    for (int64_t at = 0; at < size; ++at) {
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            // Each byte is flipped with three masks in turn; the second XOR at the end of the loop
            // puts the byte back.
            copy[size_t(at)] ^= mask;
            DebugInfoRef probe;
            if (LoadFromBytes(*probe.object, copy.data(), size)) {
                // What loads must still answer without crashing.
                uint64_t id = 0;
                probe->FindOutputName(u"rg_JiaLei", &id);
                // Output-name lookup, name lookup by id and line lookup with clamping must all run
                // on whatever content loaded.
                for (int64_t i = 0; i < probe->GetDocumentCount(); ++i) probe->GetDocumentAt(i)->GetOutputName(2);
                for (int64_t i = 0; i < probe->GetResultFileCount(); ++i)
                    probe->GetResultFileAt(i)->GetLineElementId(100);
            } else {
                EXPECT_EQ(probe->GetDocumentCount(), 0);
            }
            copy[size_t(at)] ^= mask;
        }
    }
}

// --- mapping back to elements ---

TEST(DebugInfoTest, DocIndexMapsBack) {
    auto* a = new CPrgDocData;
    auto* b = new CPrgDocData;
    // One element taken from each new document's root group; its id links the debug records to it.
    CPrgElement* class_a = a->GetRootGroup().GetElementAt(1);
    CPrgElement* class_b = b->GetRootGroup().GetElementAt(1);
    CPrgDocList list;
    list.Append(a, 0, u"/home/u/proj/a.prg");
    list.Append(b, 1, u"/lib/b.prg");
    // The test keeps using these elements after the releases, so it relies on the list keeping the
    // documents.
    a->Release();
    b->Release();

    DebugInfoRef info;
    info->GetDocumentDebugInfo(u"/home/u/proj/a.prg")->SetOutputName(class_a->GetId(), u"rg_A");
    info->GetDocumentDebugInfo(u"/lib/b.prg")->SetOutputName(class_b->GetId(), u"rg_B");
    info->GetResultFileDebugInfo(u"pk", u"rg_B.java", u"/lib/b.prg")->AppendLine(class_b->GetId());

    CDebugDocIndex index(&list, info.object);
    // Before Rebuild has run, the index finds nothing.
    EXPECT_EQ(index.FindElement(u"*a.prg", gDebugNameHashNoCase(u"*a.prg"), class_a->GetId()), nullptr);  // not built
    index.Rebuild();
    // Names follow list order and are made from the paths by the same '*' rule.
    ASSERT_EQ(index.GetNameCount(), 2);
    EXPECT_EQ(std::u16string(index.GetNameAt(0)), u"*a.prg");
    EXPECT_EQ(std::u16string(index.GetNameAt(1)), u"/lib/b.prg");
    EXPECT_EQ(index.FindElement(u"*a.prg", gDebugNameHashNoCase(u"*a.prg"), class_a->GetId()), class_a);
    // The hash ignores case, but the name text must still match exactly.
    EXPECT_EQ(index.FindElement(u"*A.prg", gDebugNameHashNoCase(u"*A.prg"), class_a->GetId()), nullptr);
    EXPECT_EQ(index.FindElement(u"*a.prg", gDebugNameHashNoCase(u"*a.prg"), 0), nullptr);
    EXPECT_EQ(index.FindElement(u"", 0, class_a->GetId()), nullptr);
    EXPECT_EQ(index.FindElement(u"*a.prg", gDebugNameHashNoCase(u"*a.prg"), 999), nullptr);
    EXPECT_EQ(index.FindElementByOutputName(u"rg_A"), class_a);
    EXPECT_EQ(index.FindElementByOutputName(u"rg_B"), class_b);
    EXPECT_EQ(index.FindElementByOutputName(u"rg_C"), nullptr);
    EXPECT_EQ(index.FindElementAtLine(u"pk", u"rg_B.java", 40), class_b);
    EXPECT_EQ(index.FindElementAtLine(u"pk", u"rg_A.java", 0), nullptr);

    // The list changed since the index was built: nothing maps until Rebuild.
    list.RemoveAt(0);
    EXPECT_EQ(index.FindElementByOutputName(u"rg_B"), nullptr);
    index.Rebuild();
    EXPECT_EQ(index.FindElementByOutputName(u"rg_B"), class_b);
    EXPECT_EQ(index.FindElementByOutputName(u"rg_A"), nullptr);

    // With no debug info, Rebuild still runs, but output-name and line lookups find nothing.
    CDebugDocIndex without_info(&list, nullptr);
    without_info.Rebuild();
    EXPECT_EQ(without_info.FindElementByOutputName(u"rg_B"), nullptr);
    EXPECT_EQ(without_info.FindElementAtLine(u"pk", u"rg_B.java", 0), nullptr);
}

}  // namespace
