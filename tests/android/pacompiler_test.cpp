#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "android/compiler/pacompiler.h"
#include "android/messages/pamessages.h"
#include "android/messages/paoutput.h"
#include "android/plugin/paplugin.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/diagnostics.h"
#include "elementtree.h"
#include "fakeowner.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "tests/common/testtext.h"

namespace {

namespace fs = std::filesystem;

// A request over program files in a scratch folder, and the plug-in with a
// host stand-in.
class PaCompilerTest : public ::testing::Test {
protected:
    PaCompilerTest() {
        char pattern[] = "/tmp/tessor-pacompiler-XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
        fs::create_directories(folder_ + "debug");
        plugin_.Initialize(U16(folder_ + "plugin/").c_str(), &owner_);
        info_ = new CProjectCompileInfoObject;
        debug_folder_ = U16(folder_ + "debug/");
        project_folder_ = U16(folder_);
        COMPILE_REQUEST& r = info_->request;
        r.project_type = &plugin_.GetProjectTypes()[0];
        r.release = 0;
        r.project_name = u"项目";
        r.project_folder = project_folder_.c_str();
        r.solution_folder = project_folder_.c_str();
        r.reserved_folder = u"";
        r.plugin_data_folder = u"";
        r.object_folder = u"";
        r.library_object_folder = u"";
        r.debug_info_folder = debug_folder_.c_str();
        r.target_project_folder = u"";
        r.output_folder = u"";
    }
    ~PaCompilerTest() override {
        info_->Release();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // A program document with the package, one class holding a method with
    // a statement that has one argument (a call of the class's other method
    // with the first method's parameter); answers its path.
    std::u16string WriteDocument(const std::string& name, const char16_t* package,
                                 const std::function<void(CPrgElement* statement)>& change = nullptr) {
        auto* doc = new CPrgDocData;
        doc->GetPackageElement()->SetText(package);
        CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
        cls->SetText(u"甲");
        CPrgElement* method = Add(cls, 1, PRG_METHOD, u"方法");
        Add(method, 0, PRG_VARIABLE, u"参数")->SetTypeText(u"整数");
        CPrgElement* statement = Add(method, 1, PRG_STATEMENT, u"语句");
        Add(statement, 0, PRG_STATEMENT, u"参数")->SetSubkind(PRG_SUBKIND_RAW);
        // The statement calls this method of the class with the parameter.
        Add(Add(cls, 1, PRG_METHOD, u"语句"), 0, PRG_VARIABLE, u"值")->SetTypeText(u"整数");
        if (change) change(statement);
        doc->NumberRows();
        std::u16string path = U16(folder_ + name);
        EXPECT_TRUE(gSaveObjectToFile(*doc, path.c_str()));
        doc->Release();
        return path;
    }
    void SetFiles(const std::vector<std::u16string>& files) {
        files_ = files;
        pointers_.clear();
        for (const std::u16string& f : files_) pointers_.push_back(f.c_str());
        info_->request.file_count = int64_t(pointers_.size());
        info_->request.file_paths = pointers_.data();
    }
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> texts;
        for (const auto& line : owner_.lines) texts.push_back(line.text);
        return texts;
    }

    std::string folder_;
    CFakeOwner owner_;
    CPAComLibPlugin plugin_;
    CProjectCompileInfoObject* info_;
    std::u16string debug_folder_, project_folder_;
    std::vector<std::u16string> files_;
    std::vector<const char16_t*> pointers_;
};

// The tests below that expect a build to succeed have no Android tools and
// no Android project folder: they only check the program.
void MakeCheckOnly(CPACompiler& compiler, void*) { compiler.SetCheckOnly(true); }

// --- passes the tests put into the pre-processor ---

struct CompileReports {
    int count = 0;
    int number = 51;
    bool same_element = true;
};
CompileReports* g_reports = nullptr;

// Reports g_reports->count errors on the first document's package element
// (or on alternating elements).
void ReportErrors(CCompilePreprocessor& context) {
    PRG_DOC_ENTRY* entry = context.documents->GetAt(0);
    CPrgElement* package = entry->doc->GetRootGroup().GetElementAt(0);
    CPrgElement* cls = entry->doc->GetRootGroup().GetElementAt(1);
    for (int i = 0; i < g_reports->count; ++i) {
        CPrgElement* element = g_reports->same_element || i % 2 == 0 ? package : cls;
        gReportPreprocessMessage(&context, element, g_reports->number, u"abc");
    }
}

void InstallReporter(CCompilePreprocessor& preprocessor, void* reports) {
    g_reports = static_cast<CompileReports*>(reports);
    preprocessor.passes.check_package_names = ReportErrors;
}

// What the pre-processor is given.
struct Seen {
    PREPROCESS_REQUEST request;
    int64_t documents = 0;
    int cache_reads = 0;
};
Seen* g_seen = nullptr;
void CountCacheRead(CCompilePreprocessor&) { ++g_seen->cache_reads; }
void Capture(CCompilePreprocessor& preprocessor, void* seen) {
    g_seen = static_cast<Seen*>(seen);
    g_seen->request = preprocessor.request;
    g_seen->documents = preprocessor.documents->GetCount();
    preprocessor.passes.read_compile_cache = CountCacheRead;
}

TEST_F(PaCompilerTest, ThePreprocessorGetsTheRequestsSettings) {
    SetFiles({WriteDocument("a.q", u"com.a"), WriteDocument("b.q", u"com.b")});
    // The Android project folder is a real scratch folder: generation runs
    // into it (and reports that the program has no start class).
    const std::u16string names[] = {u"/s/", u"/r/", u"/plugin/", u"/obj/", u"/lib/", U16(folder_ + "prj/"), u"/out/"};
    COMPILE_REQUEST& r = info_->request;
    r.solution_folder = names[0].c_str();
    r.reserved_folder = names[1].c_str();
    r.plugin_data_folder = names[2].c_str();
    r.object_folder = names[3].c_str();
    r.library_object_folder = names[4].c_str();
    r.target_project_folder = names[5].c_str();
    r.output_folder = names[6].c_str();
    struct Case {
        int32_t release;
        int64_t short_names;
        int64_t rebuild;
        const char16_t* preview;
    } cases[] = {{0, 0, 0, nullptr}, {1, 1, 1, u"预览窗口"}};
    for (const Case& c : cases) {
        r.release = c.release;
        r.short_names = c.short_names;
        r.rebuild = c.rebuild;
        Seen seen;
        CPACompiler compiler(&plugin_, info_, c.preview, nullptr);
        compiler.SetPreprocessorHook(Capture, &seen);
        EXPECT_EQ(compiler.CompileProject(), 0);
        EXPECT_EQ(compiler.GetErrorCount(), 1);  // 81: no start class
        const PREPROCESS_REQUEST& p = seen.request;
        EXPECT_EQ(seen.documents, 2);
        EXPECT_EQ(std::u16string(p.project_type_id), u"zerin.qproject.mobile.android.1");
        EXPECT_EQ(p.target_language, plugin_.GetProjectTypes()[0].target_language);
        EXPECT_EQ(p.message_sink, static_cast<IMessageOuter*>(&compiler));
        EXPECT_EQ(p.debug_build, c.release ? 0 : 1);
        EXPECT_EQ(p.short_names != nullptr, c.short_names != 0);
        EXPECT_EQ(std::u16string(p.start_class_name), c.preview ? c.preview : u"");
        EXPECT_EQ(seen.cache_reads, c.rebuild ? 0 : 1);
        // Only a build for an APK (no preview) may leave its generated
        // project in place, so only such a build lets the pre-processor defer.
        EXPECT_EQ(p.defer_unchanged, !c.preview);
        const PROJECT_DATA_TABLES* tables = plugin_.GetProjectTypes()[0].project_data.tables;
        EXPECT_EQ(compiler.GetProjectData(), tables);
        EXPECT_EQ(p.attribute_descriptors, tables->attributes);
        EXPECT_EQ(p.builtin_class_count, tables->builtin_class_count);
        EXPECT_EQ(p.builtin_classes, tables->builtin_classes);
        EXPECT_EQ(std::u16string(p.project_folder), project_folder_);
        EXPECT_EQ(std::u16string(p.reserved_folder1), names[0]);
        EXPECT_EQ(std::u16string(p.reserved_folder2), names[1]);
        EXPECT_EQ(std::u16string(p.plugin_data_folder), names[2]);
        EXPECT_EQ(std::u16string(p.object_folder), names[3]);
        EXPECT_EQ(std::u16string(p.library_object_folder), names[4]);
        EXPECT_EQ(std::u16string(p.debug_info_folder), debug_folder_);
        EXPECT_EQ(std::u16string(p.target_project_folder), names[5]);
        EXPECT_EQ(std::u16string(p.output_folder), names[6]);
        // No "res" beside the plug-in here.
        EXPECT_EQ(std::u16string(compiler.GetPluginResourceFolder()), u"");
    }
}

TEST_F(PaCompilerTest, ThePluginsResourceFolderWhenItIsThere) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    fs::create_directories(folder_ + "plugin/res");
    const std::u16string plugin = U16(folder_ + "plugin/");
    info_->request.plugin_data_folder = plugin.c_str();
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    compiler.SetCheckOnly(true);
    EXPECT_EQ(compiler.CompileProject(), 1);
    EXPECT_EQ(std::u16string(compiler.GetPluginResourceFolder()), plugin + u"res/");
}

TEST_F(PaCompilerTest, AMissingFileEndsTheLoading) {
    std::u16string a = WriteDocument("a.q", u"com.a");
    std::u16string missing = U16(folder_ + "没有.q");
    std::u16string b = WriteDocument("b.q", u"com.b");
    SetFiles({a, missing, b});
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    EXPECT_EQ(compiler.CompileProject(), 0);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"未找到欲编译文件\"" + missing + u"\""});
    EXPECT_EQ(owner_.lines[0].kind, 3);
    EXPECT_EQ(owner_.lines[0].location, u"");
    // The first document was loaded with its stamps; nothing after the gap.
    ASSERT_EQ(compiler.GetDocuments().GetCount(), 1);
    const PRG_DOC_ENTRY* entry = compiler.GetDocuments().GetAt(0);
    EXPECT_EQ(entry->index, 0);
    EXPECT_EQ(std::u16string(entry->GetPath()), a);
    struct stat st;
    ASSERT_EQ(stat(U8(a).c_str(), &st), 0);
    EXPECT_EQ(entry->file_size, uint32_t(st.st_size));
    const uint64_t time = (uint64_t(entry->time_high) << 32) | entry->time_low;
    EXPECT_EQ(time, uint64_t(st.st_mtim.tv_sec + 11644473600LL) * 10000000ULL + uint64_t(st.st_mtim.tv_nsec / 100));
    // No debug information for a failed build.
    EXPECT_FALSE(fs::exists(folder_ + "debug/项目.dbg"));
}

// A file that is no program document ends the loading with a message that
// says which way and where: not a program document, empty, cut off (at its
// end), a damaged record (at its start), or that what is there is no
// regular file (a folder, a FIFO), as opening it says.
TEST_F(PaCompilerTest, ADamagedFileEndsTheLoadingAndSaysWhyAndWhere) {
    std::u16string a = WriteDocument("a.q", u"com.a");
    std::u16string b = WriteDocument("b.q", u"com.b");
    std::ifstream whole_in(U8(b), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(whole_in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 64u);
    // two equal entries in the stored cipher state, which must be a permutation
    std::string damaged_bytes = whole;
    damaged_bytes[13] = damaged_bytes[12];
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        std::u16string why_head, why_tail;  // the reason: its start and end
    } cases[] = {
        {"坏.q", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "not a program document"; },
         u"不是程序文档", u""},
        {"空.q", [](const std::string& p) { std::ofstream(p, std::ios::binary); }, u"文件为空", u""},
        {"截断.q",
         [&](const std::string& p) { std::ofstream(p, std::ios::binary) << whole.substr(0, whole.size() - 7); },
         u"文件在第" + U16(std::to_string(whole.size() - 7)) + u"字节处被截断", u""},
        {"损坏.q", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << damaged_bytes; }, u"文件第",
         u"字节处的数据已损坏"},
        {"目录.q", [](const std::string& p) { fs::create_directory(p); }, kNotRegularFileReason, u""},
        {"管道.q", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, kNotRegularFileReason, u""},
    };
    for (const auto& c : cases) {
        const std::u16string path = U16(folder_ + c.name);
        c.make(U8(path));
        SetFiles({a, path, b});
        owner_.lines.clear();
        CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
        EXPECT_EQ(compiler.CompileProject(), 0) << c.name;
        ASSERT_EQ(Texts().size(), 1u) << c.name;
        const std::u16string head = u"载入欲编译文件\"" + path + u"\"失败: " + c.why_head;
        const std::u16string text = Texts()[0];
        EXPECT_EQ(text.substr(0, head.size()), head) << c.name << ": " << U8(text);
        if (c.why_tail.empty()) EXPECT_EQ(text, head) << c.name;
        else EXPECT_EQ(text.substr(text.size() - c.why_tail.size()), c.why_tail) << c.name << ": " << U8(text);
        EXPECT_EQ(compiler.GetDocuments().GetCount(), 1) << c.name;
    }
}

// Many program files are read side by side, and the load ends as one file
// after another would: at the first file in order that is missing or
// damaged, with the documents before it in the files' order.
TEST_F(PaCompilerTest, ManyFilesLoadAsOneByOne) {
    struct Case {
        int missing, damaged;  // -1: none
    };
    for (const Case c : {Case{-1, -1}, Case{14, 9}, Case{5, 12}, Case{0, 19}}) {
        SCOPED_TRACE(std::to_string(c.missing) + " " + std::to_string(c.damaged));
        std::vector<std::u16string> files;
        for (int k = 0; k < 20; ++k) {
            const std::string name = "doc" + std::to_string(k) + ".q";
            if (k == c.missing) {
                files.push_back(U16(folder_ + "没有" + name));
            } else if (k == c.damaged) {
                files.push_back(U16(folder_ + "坏" + name));
                std::ofstream(U8(files.back()), std::ios::binary) << "not a program document";
            } else {
                files.push_back(WriteDocument(name, (u"com.p" + U16(std::to_string(k))).c_str()));
            }
        }
        SetFiles(files);
        owner_.lines.clear();
        CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
        compiler.SetCheckOnly(true);
        const int first = c.missing < 0 ? c.damaged : c.damaged < 0 ? c.missing : std::min(c.missing, c.damaged);
        EXPECT_EQ(compiler.CompileProject(), first < 0 ? 1 : 0);
        if (first == c.missing && first >= 0) {
            EXPECT_EQ(Texts(), std::vector<std::u16string>{u"未找到欲编译文件\"" + files[size_t(first)] + u"\""});
        } else if (first >= 0) {
            EXPECT_EQ(Texts(),
                      std::vector<std::u16string>{u"载入欲编译文件\"" + files[size_t(first)] + u"\"失败: 不是程序文档"});
        }
        const int64_t loaded = first < 0 ? 20 : first;
        ASSERT_EQ(compiler.GetDocuments().GetCount(), loaded);
        for (int64_t k = 0; k < loaded; ++k) {
            const PRG_DOC_ENTRY* entry = compiler.GetDocuments().GetAt(k);
            EXPECT_EQ(entry->index, k);
            EXPECT_EQ(std::u16string(entry->GetPath()), files[size_t(k)]);
            EXPECT_EQ(std::u16string(entry->doc->GetPackageElement()->GetText()), u"com.p" + U16(std::to_string(k)));
            struct stat st;
            ASSERT_EQ(stat(U8(files[size_t(k)]).c_str(), &st), 0);
            EXPECT_EQ(entry->file_size, uint32_t(st.st_size));
        }
        for (const std::u16string& file : files) fs::remove(U8(file));
    }
}

// A program document always starts with its package (the reader refuses
// one without), so only a project without program files has no document.
TEST_F(PaCompilerTest, NoProgramDocumentBuildsNothing) {
    SetFiles({});
    CompileReports reports{1};
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    compiler.SetPreprocessorHook(InstallReporter, &reports);
    EXPECT_EQ(compiler.CompileProject(), 0);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"项目内没有提供任何有效待编译程序文件"});
    EXPECT_EQ(compiler.GetErrorCount(), 1);  // the pre-processor did not run
    EXPECT_FALSE(fs::exists(folder_ + "debug/项目.dbg"));
}

// The pre-processor's own checks report through the compiler.
TEST_F(PaCompilerTest, APackageWithoutADotIsReportedAtTheDocumentsFirstRow) {
    std::u16string path = WriteDocument("a.q", u"abc");
    SetFiles({path, WriteDocument("b.q", u"com.b")});
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    EXPECT_EQ(compiler.CompileProject(), 0);
    ASSERT_EQ(owner_.lines.size(), 1u);
    EXPECT_EQ(owner_.lines[0].text, u"无效的包名称\"abc\",必须为有效的全名称且中间至少包括一个句点分隔符.");
    EXPECT_EQ(owner_.lines[0].kind, 3);
    EXPECT_EQ(owner_.lines[0].location, path);
    EXPECT_EQ(owner_.lines[0].position, 1);
    EXPECT_FALSE(fs::exists(folder_ + "debug/项目.dbg"));
}

TEST_F(PaCompilerTest, TooManyErrorsAreReportedOnceAtTheEnd) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    for (int count : {99, 100, 150}) {
        owner_.lines.clear();
        CompileReports reports{count, 51, false};
        CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
        compiler.SetPreprocessorHook(InstallReporter, &reports);
        EXPECT_EQ(compiler.CompileProject(), 0) << count;
        int too_many = 0;
        for (const auto& line : owner_.lines) too_many += line.text == u"找到了太多错误";
        EXPECT_EQ(too_many, count >= 100 ? 1 : 0) << count;
        if (count >= 100) {
            EXPECT_EQ(owner_.lines.back().text, u"找到了太多错误");
            EXPECT_EQ(owner_.lines.back().kind, 3);
        }
        EXPECT_EQ(compiler.GetErrorCount(), count + (count >= 100 ? 1 : 0));
    }
}

TEST_F(PaCompilerTest, TheSameTextOnTheSameElementIsShownOnceInARow) {
    std::u16string path = WriteDocument("a.q", u"com.a");
    SetFiles({path});
    info_->request.release = 1;
    CompileReports reports{2};
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    compiler.SetPreprocessorHook(InstallReporter, &reports);
    EXPECT_EQ(compiler.CompileProject(), 0);
    EXPECT_EQ(compiler.GetErrorCount(), 2);
    ASSERT_EQ(owner_.lines.size(), 1u);
    const auto& line = owner_.lines[0];
    EXPECT_EQ(line.text, u"无效的包名称\"abc\",必须为有效的全名称且中间至少包括一个句点分隔符.");
    EXPECT_EQ(line.kind, 3);
    EXPECT_EQ(line.location, path);
    EXPECT_EQ(line.position, 1);  // the package, the first element in document order

    // Alternating elements: every message is shown.
    owner_.lines.clear();
    CompileReports alternating{4, 51, false};
    CPACompiler second(&plugin_, info_, nullptr, nullptr);
    second.SetPreprocessorHook(InstallReporter, &alternating);
    EXPECT_EQ(second.CompileProject(), 0);
    ASSERT_EQ(owner_.lines.size(), 4u);
    EXPECT_EQ(owner_.lines[1].position, 2);  // the class, the second element in document order
}

TEST_F(PaCompilerTest, AQuietRequestShowsNothingAndStillFails) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    info_->request.quiet = 1;
    CompileReports reports{3};
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    compiler.SetPreprocessorHook(InstallReporter, &reports);
    EXPECT_EQ(compiler.CompileProject(), 0);
    compiler.FlushMessages();
    EXPECT_TRUE(owner_.lines.empty());
    EXPECT_EQ(owner_.updates, 0);
    EXPECT_EQ(compiler.GetErrorCount(), 3);

    info_->request.quiet = 0;
    CPACompiler loud(&plugin_, info_, nullptr, nullptr);
    loud.FlushMessages();
    EXPECT_EQ(owner_.updates, 1);
}

TEST_F(PaCompilerTest, WarningsAndInformationCountAsTheyShould) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    compiler.OutputMessage(nullptr, 2, u"w");
    compiler.OutputMessage(nullptr, 1, u"i");
    compiler.OutputMessage(nullptr, 0, u"p");
    compiler.OutputMessage(nullptr, 3, nullptr);  // counted, not shown
    EXPECT_EQ(compiler.GetWarningCount(), 1);
    EXPECT_EQ(compiler.GetErrorCount(), 1);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"w", u"i", u"p"}));
    // The plug-in's messages reach the same sink with their kinds.
    gReportBuildMessage(compiler.GetSinkHolder(), nullptr, 65, u"x");
    EXPECT_EQ(compiler.GetWarningCount(), 2);
}

// The documents a build loaded are released beside the IDE once the build
// is over; the next build waits for that before it loads anew.
TEST_F(PaCompilerTest, TheDocumentsOfABuildAreReleasedBesideIt) {
    SetFiles({WriteDocument("a.q", u"com.a"), WriteDocument("b.q", u"com.b")});
    std::vector<CPrgDocData*> held;
    for (int build = 0; build < 2; ++build) {
        CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
        compiler.SetCheckOnly(true);
        ASSERT_EQ(compiler.CompileProject(), 1);
        // the last build's documents went before this one's were loaded
        for (CPrgDocData* doc : held) EXPECT_EQ(doc->RefCount(), 1);
        for (CPrgDocData* doc : held) doc->Release();
        held.clear();
        for (int64_t i = 0; i < compiler.GetDocuments().GetCount(); ++i) {
            held.push_back(compiler.GetDocuments().GetAt(i)->doc);
            held.back()->AddRef();
        }
        ASSERT_EQ(held.size(), 2u);
    }
    plugin_.GetDocumentReleaser().Wait();
    for (CPrgDocData* doc : held) {
        EXPECT_EQ(doc->RefCount(), 1);  // the test's own
        doc->Release();
    }

    // Handed over, the list is left empty; the releaser's end waits for it.
    CPrgDocList list;
    auto* doc = new CPrgDocData;
    list.Append(doc, 0, u"/p/a.q");  // the list's reference beside the test's
    {
        CDocumentReleaser releaser;
        releaser.ReleaseBeside(list);
        EXPECT_EQ(list.GetCount(), 0);
    }
    EXPECT_EQ(doc->RefCount(), 1);
    doc->Release();
}

TEST_F(PaCompilerTest, ADebugBuildSavesItsDebugInformation) {
    SetFiles({WriteDocument("a.q", u"com.a"), WriteDocument("b.q", u"com.b")});
    const std::u16string dbg = debug_folder_ + u"项目.dbg";
    auto* loaded = new CPrgGroupDebugInfoObject(u"");
    {
        CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
        compiler.SetCheckOnly(true);
        EXPECT_EQ(compiler.CompileProject(), 1);
        const CPrgGroupDebugInfoObject* built = compiler.GetStartUp().debug_info;
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(std::u16string(built->GetProjectFolder()), project_folder_);
        ASSERT_TRUE(fs::exists(U8(dbg)));

        // What was saved loads back equal.
        ASSERT_TRUE(loaded->LoadGroupDebugInfo(dbg.c_str()));
        EXPECT_GT(built->GetDocumentCount(), 0);
        ASSERT_EQ(loaded->GetDocumentCount(), built->GetDocumentCount());
        for (int64_t i = 0; i < built->GetDocumentCount(); ++i) {
            const CPrgDebugInfo* a = built->GetDocumentAt(i);
            const CPrgDebugInfo* b = loaded->GetDocumentAt(i);
            EXPECT_EQ(std::u16string(b->GetDocumentName().GetText()), std::u16string(a->GetDocumentName().GetText()));
            EXPECT_EQ(b->GetNameCount(), a->GetNameCount());
            const CMemBuffer& names = a->GetNameBuffer();
            const CMemBuffer& loaded_names = b->GetNameBuffer();
            ASSERT_EQ(loaded_names.GetLength(), names.GetLength());
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(loaded_names.GetData()),
                                     size_t(loaded_names.GetLength()) / 2),
                      std::u16string(reinterpret_cast<const char16_t*>(names.GetData()), size_t(names.GetLength()) / 2));
        }
        EXPECT_EQ(loaded->GetResultFileCount(), built->GetResultFileCount());
    }
    loaded->Release();
    EXPECT_TRUE(owner_.lines.empty());

    // A release build writes none.
    fs::remove(U8(dbg));
    info_->request.release = 1;
    CPACompiler release(&plugin_, info_, nullptr, nullptr);
    release.SetCheckOnly(true);
    EXPECT_EQ(release.CompileProject(), 1);
    EXPECT_FALSE(fs::exists(U8(dbg)));
}

TEST_F(PaCompilerTest, ADebugInformationFileThatCannotBeWrittenIsAWarning) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    const std::u16string folder = U16(folder_ + "没有的目录/");
    info_->request.debug_info_folder = folder.c_str();
    CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
    compiler.SetCheckOnly(true);
    EXPECT_EQ(compiler.CompileProject(), 1);
    ASSERT_EQ(owner_.lines.size(), 1u);
    EXPECT_EQ(owner_.lines[0].kind, 2);
    EXPECT_EQ(owner_.lines[0].text, u"保存调试信息文件\"" + folder + u"项目.dbg\"失败: 文件或目录不存在");
}

TEST_F(PaCompilerTest, TheResultRecordIsClearedAndStaysEmpty) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    auto* result = new CCompileResultInfoObject;
    result->result.result_path[0] = u'x';
    auto* held = new CPrgGroupDebugInfoObject(u"");
    result->result.held_object = held;  // the record's reference
    {
        CPACompiler compiler(&plugin_, info_, nullptr, result);
        EXPECT_EQ(result->result.held_object, nullptr);
        compiler.SetCheckOnly(true);
        EXPECT_EQ(compiler.CompileProject(), 1);
    }
    EXPECT_EQ(result->result.result_path[0], 0);
    EXPECT_EQ(result->result.held_object, nullptr);
    result->Release();
}

TEST_F(PaCompilerTest, ThePluginBuildsThroughTheCompiler) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    plugin_.SetCompilerHook(MakeCheckOnly, nullptr);
    EXPECT_TRUE(plugin_.CompileProject(info_, nullptr));
    SetFiles({U16(folder_ + "没有.q")});
    EXPECT_FALSE(plugin_.CompileProject(info_, nullptr));
    ASSERT_EQ(owner_.lines.size(), 1u);
    EXPECT_EQ(owner_.lines[0].kind, 3);
}

// A build asks for an APK: without an Android project folder there is
// nowhere to generate one, so the build fails with the folder's message
// (the empty path), saves no debug information and leaves the result record
// empty; the plug-in's build says the same.
TEST_F(PaCompilerTest, ABuildWithoutAnAndroidProjectFolderFails) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    const std::u16string no_folder = u"创建目录\"\"失败";
    for (const char16_t* folder : {u"", static_cast<const char16_t*>(nullptr)}) {
        owner_.lines.clear();
        info_->request.target_project_folder = folder;
        auto* result = new CCompileResultInfoObject;
        {
            CPACompiler compiler(&plugin_, info_, nullptr, result);
            EXPECT_EQ(compiler.CompileProject(), 0);
            EXPECT_GE(compiler.GetErrorCount(), 1);
        }
        const std::vector<std::u16string> texts = Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), no_folder);
        EXPECT_EQ(owner_.lines.back().kind, 3);
        EXPECT_EQ(result->result.result_path[0], 0);
        EXPECT_EQ(result->result.held_object, nullptr);
        result->Release();
        EXPECT_FALSE(fs::exists(folder_ + "debug/项目.dbg"));

        owner_.lines.clear();
        EXPECT_FALSE(plugin_.CompileProject(info_, nullptr));
        EXPECT_EQ(Texts().back(), no_folder);
    }
}

// A call that holds lines of its own (a file may carry such a tree) stops
// the build at that call: no Java is written, where the lines would have run
// as a plain block after the call.
TEST_F(PaCompilerTest, AStatementWithABodyItCannotTakeStopsTheBuild) {
    const std::u16string path = WriteDocument("a.q", u"com.a", [](CPrgElement* call) {
        CPrgElement* inner = Add(call, 1, PRG_STATEMENT, u"语句");
        Add(inner, 0, PRG_STATEMENT, u"参数")->SetSubkind(PRG_SUBKIND_RAW);
    });
    SetFiles({path});
    const std::u16string android = U16(folder_ + "android/");
    info_->request.target_project_folder = android.c_str();
    auto* result = new CCompileResultInfoObject;
    {
        CPACompiler compiler(&plugin_, info_, nullptr, result);
        EXPECT_EQ(compiler.CompileProject(), 0);
        EXPECT_EQ(compiler.GetErrorCount(), 1);
    }
    result->Release();
    bool reported = false;
    for (const auto& line : owner_.lines)
        if (line.text.find(u"语句\"语句(参数)\"不能拥有子语句") != std::u16string::npos) reported = line.kind == 3;
    EXPECT_TRUE(reported) << U8(Texts().empty() ? u"" : Texts().back());
    int java_files = 0;
    if (fs::exists(folder_ + "android"))
        for (const auto& entry : fs::recursive_directory_iterator(folder_ + "android"))
            java_files += entry.path().extension() == ".java";
    EXPECT_EQ(java_files, 0);
}

// Without the plug-in a build has no tools to make an APK with: it fails
// before anything is generated. Checking the program needs no plug-in.
TEST_F(PaCompilerTest, ABuildWithoutThePluginFailsAndACheckStillRuns) {
    SetFiles({WriteDocument("a.q", u"com.a")});
    const std::u16string android = U16(folder_ + "prj/");
    info_->request.target_project_folder = android.c_str();
    {
        CPACompiler compiler(nullptr, info_, nullptr, nullptr);
        EXPECT_EQ(compiler.CompileProject(), 0);
        EXPECT_EQ(compiler.GetErrorCount(), 1);
    }
    EXPECT_FALSE(fs::exists(folder_ + "prj/src"));
    CPACompiler check(nullptr, info_, nullptr, nullptr);
    check.SetCheckOnly(true);
    EXPECT_EQ(check.CompileProject(), 1);
    EXPECT_EQ(check.GetErrorCount(), 0);
    EXPECT_FALSE(fs::exists(folder_ + "prj/src"));
}

// --- rows of element messages ---

// Counts the documents the compile cache restored.
int g_restored = 0;
void ReadAndCount(CCompilePreprocessor& context) {
    gReadObjectFiles(context);
    for (int64_t d = 0; d < context.documents->GetCount(); ++d)
        if (context.documents->GetAt(d)->doc->GetFlagWord() & PRG_DOC_EXCLUDED) ++g_restored;
}
void CountRestored(CCompilePreprocessor& preprocessor, void*) { preprocessor.passes.read_compile_cache = ReadAndCount; }

TEST_F(PaCompilerTest, AnIncrementalBuildRestoresWhatTheLastBuildCached) {
    fs::create_directories(folder_ + "sub");
    SetFiles({WriteDocument("a.q", u"com.a"), WriteDocument("sub/b.q", u"com.b")});
    const std::u16string objects = project_folder_ + u"obj/";
    info_->request.object_folder = objects.c_str();
    info_->request.library_object_folder = objects.c_str();
    const std::u16string dbg = debug_folder_ + u"项目.dbg";
    std::vector<std::string> saved;
    for (int64_t rebuild : {1, 0, 0}) {
        info_->request.rebuild = rebuild;
        g_restored = 0;
        CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
        compiler.SetPreprocessorHook(CountRestored, nullptr);
        compiler.SetCheckOnly(true);
        EXPECT_EQ(compiler.CompileProject(), 1);
        EXPECT_EQ(g_restored, rebuild ? 0 : 2);
        std::ifstream in(U8(dbg), std::ios::binary);
        saved.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_TRUE(fs::exists(U8(objects + u"a.q.qobj")));
    EXPECT_TRUE(fs::exists(U8(objects + u"sub/b.q.qobj")));
    EXPECT_FALSE(saved[0].empty());
    EXPECT_EQ(saved[1], saved[0]);
    EXPECT_EQ(saved[2], saved[0]);
}

TEST(ElementMessageRowTest, ArgumentsStandForTheirStatementAndRowsAreSerialNumbers) {
    auto* doc = new CPrgDocData;
    CPrgElement* package = doc->GetPackageElement();
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* method = Add(cls, 1, PRG_METHOD, u"方法");
    CPrgElement* statement = Add(method, 1, PRG_STATEMENT, u"语句");
    CPrgElement* argument = Add(statement, 0, PRG_STATEMENT, u"参数");
    CPrgElement* inner = Add(argument, 0, PRG_STATEMENT, u"内层");
    CPrgElement* body = Add(statement, 1, PRG_STATEMENT, u"体");
    doc->NumberRows();
    ASSERT_EQ(package->GetSerialNumber(), 1);

    const CPrgElement* shown = nullptr;
    EXPECT_EQ(gGetElementMessageRow(package, &shown), 1);
    EXPECT_EQ(shown, package);
    EXPECT_EQ(gGetElementMessageRow(cls), 2);
    EXPECT_EQ(gGetElementMessageRow(method), 3);
    EXPECT_EQ(gGetElementMessageRow(body), body->GetSerialNumber());
    EXPECT_EQ(gGetElementMessageRow(inner, &shown), statement->GetSerialNumber());
    EXPECT_EQ(shown, statement);
    EXPECT_EQ(gGetElementMessageRow(argument), statement->GetSerialNumber());
    EXPECT_EQ(gGetElementMessageRow(nullptr, &shown), 0);
    EXPECT_EQ(shown, nullptr);

    // A folded method still numbers its body: a message about a hidden
    // statement names that statement, and the editor unfolds to show it.
    method->SetViewFlags(PRG_VIEW_FOLDED);
    doc->NumberRows();
    ASSERT_EQ(body->GetFirstRow(), -1);
    EXPECT_EQ(gGetElementMessageRow(body, &shown), body->GetSerialNumber());
    EXPECT_EQ(shown, body);
    // An element added after numbering (as the checks add loop variables)
    // has no serial number yet and is shown at its parent.
    CPrgElement* added = Add(method, 1, PRG_STATEMENT, u"新");
    EXPECT_EQ(gGetElementMessageRow(added, &shown), method->GetSerialNumber());
    EXPECT_EQ(shown, method);
    method->SetViewFlags(0);
    doc->NumberRows();

    CFakeOwner owner;
    gOutputElementMessage(&owner, u"/p/a.q", 0, 3, u"错", inner);
    gOutputElementMessage(&owner, u"/p/a.q", 0, 2, u"警", nullptr);
    gOutputElementMessage(nullptr, u"/p/a.q", 0, 2, u"警", nullptr);
    ASSERT_EQ(owner.lines.size(), 2u);
    EXPECT_EQ(owner.lines[0].location, u"/p/a.q");
    EXPECT_EQ(owner.lines[0].position, statement->GetSerialNumber());
    EXPECT_EQ(owner.lines[1].position, -1);
    doc->Release();
}

TEST(ElementMessageRowTest, FormattedMessages) {
    CFakeOwner owner;
    gOutputMessageFormat(&owner, 0, 1, u"%s: %d", u"行", 12);
    gOutputMessageFormat(&owner, 1, 3, u"%s", nullptr);
    gOutputMessageFormat(&owner, 0, 1, u"");
    ASSERT_EQ(owner.lines.size(), 3u);
    EXPECT_EQ(owner.lines[0].text, u"行: 12");
    EXPECT_EQ(owner.lines[0].position, -1);
    EXPECT_EQ(owner.lines[1].page, 1);
    EXPECT_EQ(owner.lines[2].text, u"");
}

}  // namespace
