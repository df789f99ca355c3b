// Writes the seed corpora of the fuzz targets with the project's own
// writers: fuzz_seedgen <folder> makes <folder>/<target>/<seed> files.
// The committed seeds in fuzz/corpus/ were made by it.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/android/progbuilder.h"
#include "cacheproject.h"
#include "../tests/designer/designertesting.h"
#include "android/plugin/previewsize.h"
#include "android/designer/androidwincontrol.h"
#include "editor/core/neclip.h"
#include "foundation/hashmap.h"
#include "foundation/membuffer.h"
#include "foundation/rc4.h"
#include "foundation/stream.h"
#include "foundation/textproptable.h"
#include "pinyin/pinyindata.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/elementgroupform.h"

// The IDE's table files (seedgen_ide.cpp); answers the number written.
int gWriteIdeSeeds(const std::filesystem::path& root, const std::string& folder);

namespace {

using Bytes = std::string;
// Folder named on the command line; set in main before any seed is written, and each target gets
// its own subfolder below it.
std::filesystem::path g_root;
// Counts every seed written. Texts also uses it as the file name of a seed, and because each Seed
// call raises it, those numbered names never repeat within a run.
int g_count = 0;

// Creates the target's folder if needed and writes the bytes unchanged in binary mode. A file that
// already has the name is truncated and replaced.
void Seed(const char* target, const std::string& name, const Bytes& bytes) {
    std::filesystem::path folder = g_root / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
    ++g_count;
}

// Copies all the buffer's bytes, embedded zeros included, since the length is given and not found
// by a terminator.
Bytes Of(const CMemBuffer& b) { return Bytes(reinterpret_cast<const char*>(b.GetData()), size_t(b.GetLength())); }
Bytes Utf8(const std::u16string& s) { return gUtf16ToUtf8(s); }
// One-byte prefix: many targets take their first input byte as a selector, so seeds below begin
// with Byte(k) for the mode they aim at.
Bytes Byte(int b) { return Bytes(1, char(b)); }

// Runs a writer against a memory stream and answers what it produced.
template <typename Writer>
Bytes Written(Writer write, const RC4_STATE* cipher = nullptr) {
    CMemBuffer b;
    CMemoryOutputStream out(b);
    // The cipher is set before the writer runs, so every byte written passes through it.
    if (cipher) out.SetCipherState(cipher);
    write(out);
    // Flushed before the buffer is copied, so bytes still held by the stream reach it.
    out.Flush();
    return Of(b);
}

// Seven stream writers, each used in three modes; the leading byte is r + 7 * mode, so the 21
// seeds carry distinct bytes 0 to 20 (writer 3 in mode 2 gives 17). Modes 0 and 1 write the same
// bytes and differ only in that byte; mode 2 writes through the RC4 state.
void Streams() {
    std::vector<std::function<void(CBaseOutputStream&)>> writers = {
        [](CBaseOutputStream& s) {
            CMemBuffer b;
            b.Append("some bytes of a buffer", 22);
            s.WriteBuffer(b);
        },
        [](CBaseOutputStream& s) { s.WriteHashedText(CHashedText(u"类名称")); },
        [](CBaseOutputStream& s) {
            CMemBlockArray a;
            a.AppendTextCopy(u"key");
            a.AppendPointer(nullptr);
            a.AppendTextCopy(u"值");
            s.WriteTextArray(a);
        },
        [](CBaseOutputStream& s) {
            // The same key variable is passed to both calls, so whatever WriteXored does with it
            // carries over from the first text to the second.
            uint32_t key = 0x5A5A1234;
            CMemBuffer b;
            b.SetText(u"first");
            b.WriteXored(s, key);
            b.SetText(u"second");
            b.WriteXored(s, key);
        },
        [](CBaseOutputStream& s) {
            uint32_t key = 99;
            // Includes an empty text among the pooled ones.
            for (const char16_t* t : {u"pooled", u"文本", u"", u"x"}) gWriteXoredPooledText(t, s, key);
        },
        [](CBaseOutputStream& s) {
            // Keys are multiples of 37 (39 * 37 = 1443 for the last) and values are i shifted up
            // 40 bits, so they use the high half of the 64-bit value.
            CMHashMap32To64 m(300);
            for (int i = 0; i < 40; ++i) m.SetAt(i * 37, uint64_t(i) << 40);
            m.WriteToStream(s);
        },
        [](CBaseOutputStream& s) {
            CMHashMap64To32 m;
            // Starts from a single bucket. Each key i * 0x100000001 has equal high and low words,
            // for example 0x200000002 for i = 2.
            m.InitBuckets(1);
            for (int i = 0; i < 40; ++i) m.SetAt(uint64_t(i) * 0x100000001ull, i);
            m.WriteToStream(s);
        },
    };
    // One RC4 state, keyed once with the 4 bytes of "fuzz", is handed to every mode-2 seed.
    RC4_STATE state;
    gRc4SetKey(&state, "fuzz", 4);
    for (int r = 0; r < 7; ++r) {
        for (int mode = 0; mode < 3; ++mode)
            Seed("foundation_streams", "r" + std::to_string(r) + "m" + std::to_string(mode),
                 Byte(r + 7 * mode) + Written(writers[r], mode == 2 ? &state : nullptr));
    }
}

// The stored form of a table written by SaveToFile, without its mark.
Bytes SavedTable(const CTextPropertyTable& table, const std::string& folder) {
    // Saves into the scratch folder made by main and reads the whole file back. Each call
    // overwrites the same t.tbl.
    std::string path = folder + "/t.tbl";
    table.SaveToFile(gUtf8ToUtf16(path).c_str());
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Tables(const std::string& dir) {
    CNotSortedTextPropertyTable t;
    t.Add(u"doc_format_version", u"1");
    t.Add(u"name", u"带 \"引号\" 的名称");
    t.Add(u"root_filter.project0.name", u"App");
    t.Add(u"list", u"a, b,\tc");
    t.SetInt64(u"number", -42);
    Bytes stored = SavedTable(t, dir);
    // The first two stored bytes are replaced by one selector byte 0x40, 0x41 or 0x42, so the
    // table body follows the selector directly.
    for (int kind = 0; kind < 3; ++kind) Seed("foundation_textproptable", "k" + std::to_string(kind), Byte(0x40 | kind) + stored.substr(2));
    // Selector 0 with hand-written table text instead of saved bytes: blocks, a quoted value and a
    // reference.
    Seed("foundation_textproptable", "utf8", Byte(0) + "a = 1\nb = \"two\"\nc { d = 3 }\n@e = $a\n");
}

void Texts() {
    // Decoder seeds with selector 3: ASCII, Chinese text with CRLF, and entries whose escaped
    // bytes the decoder meets as raw input.
    for (const char* s : {"plain ascii\n", "中文文本\r\n第二行", "\xF0\x9F\x98\x80 emoji", "\xE4\xB8", "bad \xFF\xFE bytes"})
        Seed("foundation_utf8decoder", std::to_string(g_count), Byte(3) + s);
    // Statement-parser seeds behind selector 0, named by the running count.
    for (const char* s : {"a = 1", "如果 (a > 1)", "返回 (取整数(3.5) + 数组[1][2])", "  @ raw ((\"line", "b = \"文本\\n\" // 注释",
                          "c = 方法(1, 'x', {1, 2}, 真)", "对象.属性.方法()"})
        Seed("progdoc_stmtparser", std::to_string(g_count), Byte(0) + s);
    // Literal seeds carry no selector byte, and include the edges of 32- and 64-bit integers and a
    // large double.
    for (const char* s : {"整数", "com.example.类名", "整数[3][4]", "0x7FFFFFFF", "-9223372036854775808", "1.5e308", "'a'",
                          "\"a\\tb\\u4E2D\"", "{ {1, 2}, {3, 4} }", "{真, 假}", "真"})
        Seed("progdoc_literals", std::to_string(g_count), s);
    // Preview sizes as name|width|height groups; the first line holds two groups.
    for (const char* s : {"Pad|800|1280|Tiny|240|320", "手机|480|800"}) Seed("android_previewsize", std::to_string(g_count), s);
    CPreviewSizeList builtin;
    // Copies every built-in size and prints the list in the same text form the hand-written seeds
    // use.
    for (int i = 0; i < kBuiltinPreviewSizeCount; ++i) builtin.Append(gGetBuiltinPreviewSizes()[i]);
    CMemBuffer text;
    gPreviewSizesToText(builtin, text);
    Seed("android_previewsize", "builtin", Utf8(text.GetText()));
    // Qualifier seeds with selector 2; the abi seed uses selector 1.
    for (const char* s : {"en-rUS-land-hdpi", "sw600dp-v21", "zh-rCN-port-night-xxhdpi-v28", "layout-large-land.xml",
                          "icon.9.png", "drawable-mdpi"})
        Seed("android_qualifier", std::to_string(g_count), Byte(2) + s);
    Seed("android_qualifier", "abi", Byte(1) + "armeabi-v7a");
    // adb's own output, as the stand-in adb of the device tests gives it
    Seed("android_adboutput", "devices",
         "List of devices attached\nSER1\tdevice usb:1-1 product:x model:Pixel_5 device:redfin transport_id:3\n"
         "emulator-5554 offline\n\n");
    Seed("android_adboutput", "ps",
         "USER PID PPID VSZ RSS WCHAN ADDR S NAME\nu0_a55 4567 300 1234 5678 0 0 S com.example.app\n"
         "root 1 0 0 0 0 0 S init\n");
    // the device log as "logcat -v brief" prints it; the first byte cuts it
    // into the two pieces the reader is given
    Seed("android_logcat", "crash",
         Byte(100) +
             "E/AndroidRuntime( 4567): FATAL EXCEPTION: main\n"
             "E/AndroidRuntime( 4567): Process: com.example.app, PID: 4567\n"
             "E/AndroidRuntime( 4567): java.lang.RuntimeException: rg_JiaLei broke\n"
             "E/AndroidRuntime( 4567): \tat pkg.rg_JiaLei.rg_f(rg_JiaLei.java:12)\n"
             "E/AndroidRuntime( 4567): \tat pkg.rg_JiaLei$1.run(rg_JiaLei.java:3)\n"
             "E/AndroidRuntime( 4567): \tat pkg.Other.g(Other.java:3)\n"
             "E/AndroidRuntime( 4567): \tat dalvik.system.NativeStart.main(Native Method)\r\n"
             "D/Tessor( 4567): done\n");
    // The leading 30 is where the reader's input is cut in two. The lines include messages that
    // are not log records and a record with spaces around its tag and pid.
    Seed("android_logcat", "notes",
         Byte(30) +
             "int logctl_get(): open '/dev/hwlog_switch' fail -1, 13. Permission denied\n"
             "Unable to open log device '/dev/log/main': No such file or directory\n"
             "D/Tessor   (4567):   spaced\nW/Tessor( 4567): warning\nF/libc( 4567): AT the end\n");
    // "java -version" as JDKs print it, and android.jar paths
    for (const char* s : {"java version \"1.8.0_151\"\nJava(TM) SE Runtime Environment (build 1.8.0_151-b12)\n",
                          "Picked up JAVA_TOOL_OPTIONS: -Xmx2g\nopenjdk version \"17.0.15\" 2025-04-15\n",
                          "openjdk version \"21\" 2023-09-19\n", "/sdk/android/platforms/android-25/android.jar",
                          "D:\\sdk\\android\\platforms\\android-33\\android.jar"})
        Seed("android_tooloutput", std::to_string(g_count), s);
    // The pinyin reading table's raw bytes, as the program holds them.
    Seed("pinyin_table", "readings",
         Bytes(reinterpret_cast<const char*>(gPinyinReadingData), gPinyinReadingDataSize));
}

void Requests() {
    // Builds a request: the "TSI1" mark, then two 32-bit words (kind and path length in bytes) in
    // host byte order, then the path as UTF-16LE. The query path has 18 units, so its length word
    // is 36.
    auto request = [](char kind, const std::u16string& path) {
        Bytes b = "TSI1";
        uint32_t words[2] = {uint32_t(kind), uint32_t(path.size() * 2)};
        b.append(reinterpret_cast<const char*>(words), 8);
        for (char16_t c : path) b += Bytes{char(c & 0xFF), char(c >> 8)};
        return b;
    };
    Seed("idecore_instancerequest", "query", request('Q', u"/home/用户/项目/S.qsln"));
    // An empty path gives a length word of 0 and a 12-byte request.
    Seed("idecore_instancerequest", "activate", request('A', u""));
}

// Two classes, the first with a method and a variable, used both for the document seeds and for
// the debug information.
constexpr const char16_t* kProgram =
    u"package com.demo\nclass 甲类\n  method 方法()\n  var 整数 数值\nclass 乙类\n  var 文本 名称\n";

// Operation series of the pooled texts' target (fuzz/targets/
// foundation_textpool.cpp): texts removed while a batch is at work.
void TextPool() {
    // Turns each operation number into one byte (only its low 8 bits are kept).
    auto ops = [](std::initializer_list<int> bytes) {
        Bytes out;
        for (int b : bytes) out += char(b);
        return out;
    };
    // Open a batch; add "甲" and drop it at once; add it again and hold it;
    // check its uses; remove it; close the batch.
    Seed("foundation_textpool", "dropped_in_batch", ops({2, 3, 0, 1, 0, 0, 1, 5, 0, 1, 0, 2}));
    // The same text's last use removed on another thread while the batch
    // keeps it at hand.
    Seed("foundation_textpool", "removed_elsewhere", ops({2, 0, 0, 1, 4, 0, 0, 0, 1, 5, 0, 2}));
    // Two texts of a single 0 unit read and dropped in one batch, then a
    // third held: as a document read with two such stored texts.
    Seed("foundation_textpool", "two_zero_texts", ops({2, 3, 8, 0, 3, 8, 0, 0, 8, 0, 5, 0, 2}));
}

void Documents() {
    // The built document is shared by every seed up to the Release call near the end of the first
    // part.
    CPrgDocData* doc = progbuilder::BuildDocument(kProgram);
    Seed("progdoc_prgdocfile", "doc", Written([&](CBaseOutputStream& s) { doc->Save(s); }));
    CPrgElementGroup& root = doc->GetRootGroup();
    Seed("progdoc_elementforms", "group", Byte(0) + Written([&](CBaseOutputStream& s) { gWriteElementGroup(s, root); }));
    Seed("progdoc_elementforms", "list", Byte(1) + Written([&](CBaseOutputStream& s) { gWriteElementList(s, root); }));
    // The group again, read under a batch of pooled texts as a document is.
    Seed("progdoc_elementforms", "group_batch",
         Byte(8) + Written([&](CBaseOutputStream& s) { gWriteElementGroup(s, root); }));
    // Record and content seeds are made only when the root group has elements; they use the last
    // one.
    if (root.GetCount() > 0) {
        CPrgElement* e = root.GetElementAt(root.GetCount() - 1);
        Seed("progdoc_elementforms", "record", Byte(2) + Written([&](CBaseOutputStream& s) { gWriteElementRecord(s, *e); }));
        Seed("progdoc_elementforms", "content", Byte(3) + Written([&](CBaseOutputStream& s) { gWriteElementContent(s, *e); }));
    }
    {
        // Clipboard forms: the classes whole, then one with a text piece.
        std::vector<CPrgElement*> whole;
        for (int64_t i = 0; i < root.GetCount(); ++i) whole.push_back(root.GetElementAt(i));
        std::string bytes;
        // Each clip form is seeded only when its writer succeeds, and the byte string is cleared
        // before each further write.
        if (gWriteNEClipForm(whole, false, nullptr, bytes)) Seed("editor_clipform", "elements", bytes);
        const std::u16string text = u"数值";
        bytes.clear();
        if (gWriteNEClipForm(whole, true, &text, bytes)) Seed("editor_clipform", "elements_text", bytes);
        // A run of attribute records after the elements.
        CPrgElement* holder = new CPrgElement(PRG_VARIABLE, 0, nullptr);
        for (int i = 0; i < 2; ++i) {
            PRG_ELEMENT_ATTR* a = holder->InsertAttribute(i);
            holder->SetAttributeName(a, i ? u"@宽度" : u"@说明");
            holder->SetAttributeValue(a, i ? u"100" : u"数值");
        }
        NE_CLIP_PARTIAL records;
        records.kind = NE_CLIP_PARTIAL_ATTRIBUTES;
        records.element = holder;
        records.count = 2;
        bytes.clear();
        if (gWriteNEClipForm(whole, false, records, bytes)) Seed("editor_clipform", "elements_attributes", bytes);
        // Released once the last clip form using it is written.
        holder->Release();
    }
    Seed("progdoc_chunkrecord", "doc", Byte(1) + Written([&](CBaseOutputStream& s) { gWriteChunkBlock(s, *doc); }));
    // An empty chunk block followed by an extra word, so the reader meets trailing bytes after the
    // block.
    Seed("progdoc_chunkrecord", "empty", Byte(0) + Written([&](CBaseOutputStream& s) {
                                             gWriteEmptyChunkBlock(s);
                                             s.WriteUInt32(7);
                                         }));
    doc->Release();

    TestProgram program;
    program.Add(kProgram);
    // Debug information of the second program: class 甲类 gets the output name rg_JiaLei and a line
    // in rg_JiaLei.java of package com.demo. These are the names the debug-info target looks up
    // after loading.
    CPrgGroupDebugInfoObject* info = program.holder.debug_info;
    const char16_t* path = program.documents.GetAt(0)->GetPath();
    CPrgElement* cls = program.Find(u"甲类");
    CPrgDebugInfo* names = info->GetDocumentDebugInfo(path);
    names->SetOutputName(cls->GetId(), u"rg_JiaLei");
    CResultSourceFileDebugInfo* file = info->GetResultFileDebugInfo(u"com.demo", u"rg_JiaLei.java", path);
    file->AppendLine(cls->GetId());
    Seed("android_debuginfo", "dbg", Written([&](CBaseOutputStream& s) { info->Save(s); }));
    // Two leading bytes, 0 and 40, then a build log mixing a step failure, a relative and an
    // absolute source path, an error and a warning.
    Seed("android_javaerrors", "log",
         Byte(0) + Byte(40) +
             "步骤\"编译Java源文件\"执行失败\r\nsrc/com/demo/rg_JiaLei.java:2: error: cannot find symbol\n"
             "    rg_fangFa(rg_shuZhi);\n    ^\n/t/gen/src/com/demo/rg_JiaLei.java:4: warning: x\n1 error\n");
}

// Object files of the compile cache as an incremental run writes them,
// without their check word (the fuzz target appends it).
void CompileCache() {
    // One incremental run writes both object files into the project's temporary folder; the folder
    // is deleted when project goes out of scope.
    fuzz::CacheProject project;
    project.Run();
    for (int i = 0; i < fuzz::CacheProject::kDocuments; ++i) {
        const Bytes bytes = project.ReadObjectFile(i);
        // Empty means the object file was missing or no longer than its check word. The generator
        // stops with status 1 rather than write a useless seed.
        if (bytes.empty()) {
            std::fprintf(stderr, "no object file written for document %d\n", i);
            std::exit(1);
        }
        // The leading byte i matches the target's data[0] & 1, so each seed replaces the object
        // file it came from.
        Seed("android_compilecache", i ? "user" : "used", Byte(i) + bytes);
    }
}

void Designer() {
    Seed("android_widgetdef", "button", Byte(0) + Utf8(
        u"native_class = \"android.widget.Button\"\nhelper = \"layout_helper.TextView.1\"\ncategory = 按钮类\n"
        u"icon = \"icons/button.png\"\nself {\n  attr { name = \"@text\"  shown_name = 文本  data_type = string  desc = 显示的文本 }\n"
        u"  attr { name = gravity_mode  shown_name = 对齐  data_type = string  detail_type = enum\n"
        u"         default_value = left\n         item { name = left  shown_name = 左 }\n"
        u"         item { name = right  shown_name = 右 } }\n}\n"
        u"child { attr { name = layout_weight  shown_name = 权重  data_type = double  hidden = 1 } }\n"));
    Seed("android_widgetdef", "layout", Byte(1) + Utf8(
        u"native_class = LinearLayout\nhelper = \"layout_helper.LinearLayout.1\"\n"
        u"self { attr { name = \"@orientation\" shown_name = 方向 data_type = string\n"
        u"  detail_type = enum default_value = vertical\n"
        u"  item { name = vertical shown_name = 纵向 } item { name = horizontal shown_name = 横向 } } }\n"
        u"child { attr { name = \"@layout_weight\" shown_name = 权重 data_type = double min_value = 0 } }"));
    // Rows separated by 0x01 bytes: three controls (the third a child of the second), then the
    // same ids again with a land qualifier and a weight.
    Seed("android_layouttext", "three",
         "ctrl_id = 1\x01" "ctrl_id = 2 orientation = horizontal\x01" "ctrl_id = 3 parent_id = 2 text = Go\x01"
         "ctrl_id = 1 qualifier = land\x01" "ctrl_id = 2\x01" "ctrl_id = 3 parent_id = 2 layout_weight = 1.5");

    // the control stream form is read back only in the writing process: a
    // tree without element and class references
    CAndroidWinLayout layout;
    // A default layout with no controls, written as is.
    Seed("android_controlstream", "empty", Written([&](CBaseOutputStream& s) { layout.WriteTo(s); }));
}

// Statement lines whose printed form once read back as another tree.
void ReadBackLines() {
    // Numbered from 0 by their own counter, so their names don't depend on g_count.
    int n = 0;
    for (const char* s :
         {"如果 a = 1", "x = 如果 a = b = 1 + 2", "如果()", "判断循环()", "整数()", "本对象()", "x = (真)[0]"})
        Seed("progdoc_stmtparser", "readback-" + std::to_string(n++), Byte(0) + s);
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument is required; anything else exits with status 2 before any seed is
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seedgen <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    // Scratch folder for files the writers can only save to disk: Tables and the IDE seeds use it,
    // and it is removed before exit.
    char folder[] = "/tmp/tessor-seeds-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    Streams();
    Tables(folder);
    Texts();
    Requests();
    TextPool();
    Documents();
    CompileCache();
    Designer();
    // The IDE seeds keep their own count, so it is added here to make the final total right.
    g_count += gWriteIdeSeeds(g_root, folder);
    ReadBackLines();
    std::filesystem::remove_all(folder);
    std::printf("%d seeds written below %s\n", g_count, argv[1]);
    return 0;
}
