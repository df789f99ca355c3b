// The pre-processor over a generated project of about 50,000 and 100,000
// elements: a full rebuild against an incremental run that restores every
// document from its compile cache, and one where a single document changed.
// Loading the program files is left out of the times. With nothing changed
// the run defers the restoring (counter "deferred"); the AllRestored case
// restores all the same, as a build that then generates code does.
//
// F7 through the compiler driver over the same project with the sample's
// start window and the base class library, on stand-in tools that end at
// once: a full build (rebuild) beside a build with nothing changed, which
// brings the generated Android project back from the copy kept in the
// object folder (counters "reused" and "restored") without loading the
// program documents when their files' stamps vouch for them (counter
// "loaded"), and the APK back from the one kept with the last build's
// without running a tool (counter "apk_restored"). These are warm: the same
// process built the project just before. Before each build the Android
// project folder and the linker output are emptied, as the IDE's build
// command does (set aside, and what the last build set aside removed; not
// timed): such builds right after another make their files just after the
// last ones were removed.
// "our_cpu_ms" is this process's CPU time ("our_kernel_ms" the part of it
// spent in the kernel, "our_page_faults" its page faults), "tools_cpu_ms" the stand-in
// tools', "compile_ms" the time from the build's start until the first
// tool starts (loading, pre-processing, and generation or reuse), the whole
// build when no tool runs; "our_share_pct" our CPU time against the build's
// wall time ("wall_ms"). "our_wall_ms" is the time the user waits on the
// build itself: the build's wall time less the spans in which a tool ran
// (each from its start until its end is collected), "our_wall_pct" that
// against the build's wall time.
//
// The same full F7 on the real JDK and the SDK folder beside the plug-in,
// for the sample alone (argument 0) and with the generated project ("tools_cpu_ms"
// then the real tools' CPU time; "compile_ms" the whole build).
//
// The kept copy of a generated Android project of 600 Java files in 500
// package folders, brought up to date after each full generation: deleted
// and copied anew (argument 0) or refreshed in place (1). Each iteration
// first writes the project anew into its emptied folder, as a full build
// does; "write_ms" is that writing, "copy_ms" the kept copy's step.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "android/compiler/pacompiler.h"
#include "android/compiler/pagenrecord.h"
#include "android/names/panames.h"
#include "android/plugin/paplugin.h"
#include "android/plugin/pasettings.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "platform/fileio.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "standintools.h"
#include "tests/android/fakeowner.h"

namespace {

constexpr int kElementsPerDocument = 661;
constexpr int kClassesPerDocument = 4;
constexpr int kVariablesPerClass = 12;
constexpr int kMethodsPerClass = 8;
constexpr int kStatementsPerMethod = 4;
// Per document: the package, per class 1 + 12 variables + 8 methods with a
// parameter and 4 statements (with their parse trees, 76 elements a method):
// 661 elements; 76 documents make about 50,000.

class CQuietSink : public ICompileHelper {
public:
    intptr_t OutputMessage(CPrgElement*, int32_t kind, const char16_t*) override {
        if (kind == MESSAGE_KIND_ERROR) ++errors;
        return 0;
    }
    void FlushMessages() override {}
    const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) override {
        out.SetText(u"N");
        for (const char16_t* p = name; *p; ++p)
            if (*p < 128) out.AppendChar(*p);
            else out.AppendInt(*p);
        return out.GetText();
    }
    int64_t errors = 0;
};

std::u16string Number(int n) { return gUtf8ToUtf16(std::to_string(n)); }

// Document d: classes 类d_c; the odd variables are of a class of document
// `base` (the document before unless given), and the first statement of
// every method reads a member through one of them.
CPrgDocData* MakeDocument(int d, int base = -1) {
    if (base < 0) base = d - 1;
    auto* doc = new CPrgDocData;
    CPrgElementGroup& root = doc->GetRootGroup();
    root.GetElementAt(0)->SetText((u"com.bench.p" + Number(d)).c_str());
    root.RemoveElements(1, 1);
    const std::u16string first = d == 0 ? u"变量0 = 变量2 + 1" : u"变量0 = 变量1.变量2";
    const std::u16string statements[kStatementsPerMethod] = {first, u"变量4 = 变量0 + 参数", u"变量6 = 变量4 * 2",
                                                             u"返回(变量6)"};
    for (int c = 0; c < kClassesPerDocument; ++c) {
        CPrgElement* cls = root.InsertNewElement(PRG_CLASS, -1);
        cls->SetText((u"类" + Number(d) + u"_" + Number(c)).c_str());
        cls->SetDeclFlags(PRG_DECL_PUBLIC);
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        for (int v = 0; v < kVariablesPerClass; ++v) {
            CPrgElement* variable = members->InsertNewElement(PRG_VARIABLE, -1);
            variable->SetText((u"变量" + Number(v)).c_str());
            variable->SetDeclFlags(PRG_DECL_PUBLIC);
            if (v % 2 == 0 || d == 0) variable->SetTypeText(u"整数");
            else variable->SetTypeText((u"类" + Number(base) + u"_" + Number(v % kClassesPerDocument)).c_str());
        }
        for (int m = 0; m < kMethodsPerClass; ++m) {
            CPrgElement* method = members->InsertNewElement(PRG_METHOD, -1);
            method->SetText((u"方法" + Number(m)).c_str());
            method->SetTypeText(u"整数");
            method->SetDeclFlags(PRG_DECL_PUBLIC);
            CPrgElement* parameter = method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
            parameter->SetText(u"参数");
            parameter->SetTypeText(u"整数");
            for (const std::u16string& text : statements)
                method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->ParseStatementText(text.c_str());
        }
    }
    doc->NumberRows();
    return doc;
}

// The generated project on disk, made once.
class CBenchProject {
public:
    explicit CBenchProject(int documents) {
        // Below TMPDIR when it is set, so that the builds can be measured on
        // another file system.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_qobj_XXXXXX";
        root_ = gUtf8ToUtf16(mkdtemp(pattern.data()) ? pattern : "/tmp/bench_qobj");
        project_ = root_ + u"/proj/";
        objects_ = root_ + u"/obj/";
        gCreateDirectoryPath(project_.c_str());
        for (int d = 0; d < documents; ++d) {
            CPrgDocData* doc = MakeDocument(d);
            paths_.push_back(project_ + u"doc" + Number(d) + u".q");
            gSaveObjectToFile(*doc, paths_.back().c_str());
            doc->Release();
            times_.push_back(1);
        }
    }
    // The project another process made below `root`, used as it is and
    // left there.
    CBenchProject(const std::u16string& root, int documents) : root_(root), owned_(false) {
        project_ = root_ + u"/proj/";
        objects_ = root_ + u"/obj/";
        for (int d = 0; d < documents; ++d) {
            paths_.push_back(project_ + u"doc" + Number(d) + u".q");
            times_.push_back(1);
        }
    }
    ~CBenchProject() {
        if (owned_) gDeleteDirectoryTree(root_.c_str(), 0);
    }

    // One loaded run: documents read afresh, context ready.
    struct Loaded {
        CQuietSink sink;
        CPrgDocList documents;
        std::unique_ptr<CCompilePreprocessor> context;
        START_UP_HOLDER holder{};
        int64_t elements = 0;
        ~Loaded() { gReleaseGroupDebugInfo(holder); }
    };

    std::unique_ptr<Loaded> Load() {
        auto run = std::make_unique<Loaded>();
        run->context = std::make_unique<CCompilePreprocessor>(&run->sink, &gGetAndroidTargetLanguage(), nullptr);
        CCompilePreprocessor& context = *run->context;
        context.documents = &run->documents;
        context.request.message_sink = &run->sink;
        context.request.error_count = &run->sink.errors;
        context.request.debug_build = 1;
        context.request.defer_unchanged = true;
        const PROJECT_DATA_TABLES& data = gGetAndroidProjectData();
        context.request.attribute_descriptors = data.attributes;
        context.request.builtin_class_count = data.builtin_class_count;
        context.request.builtin_classes = data.builtin_classes;
        context.request.project_type_id = u"zerin.qproject.mobile.android.1";
        context.request.project_folder = project_.c_str();
        context.request.object_folder = objects_.c_str();
        context.request.library_object_folder = objects_.c_str();
        gCreateGroupDebugInfo(run->holder, project_.c_str());
        for (size_t i = 0; i < paths_.size(); ++i) {
            auto* doc = new CPrgDocData;
            gLoadObjectFromFile(*doc, paths_[i].c_str());
            PRG_DOC_ENTRY* entry = run->documents.Append(doc, int64_t(i), paths_[i].c_str());
            entry->file_size = 1;
            entry->time_low = times_[i];
            run->elements += doc->GetIdMapCount();
            doc->Release();
        }
        return run;
    }

    void Touch(size_t i) { ++times_[i]; }
    size_t Count() const { return paths_.size(); }
    const std::vector<std::u16string>& GetPaths() const { return paths_; }
    const std::u16string& GetRoot() const { return root_; }

private:
    std::u16string root_, project_, objects_;
    bool owned_ = true;
    std::vector<std::u16string> paths_;
    std::vector<uint32_t> times_;
};

// The number of generated documents of a project of about `elements`
// elements (0: none, the sample alone).
int DocumentsFor(int64_t elements) {
    return elements == 0 ? 0 : int(std::max<int64_t>(2, elements / kElementsPerDocument));
}

// The project of about `elements` elements, made once per size.
CBenchProject& Project(int64_t elements) {
    static std::map<int64_t, std::unique_ptr<CBenchProject>> projects;
    std::unique_ptr<CBenchProject>& project = projects[elements];
    // 0 elements: no generated documents, the sample alone.
    if (!project) project = std::make_unique<CBenchProject>(DocumentsFor(elements));
    return *project;
}

void RunOnce(benchmark::State& state, bool incremental, bool touch_last, bool restore = false) {
    CBenchProject& project = Project(state.range(0));
    int rebuild = 1;
    {
        // Caches of the current files.
        auto warm = project.Load();
        warm->context->Run(nullptr, &warm->holder);
    }
    int64_t elements = 0, restored = 0, errors = 0, deferred = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (touch_last) project.Touch(project.Count() - 1);
        auto run = project.Load();
        elements = run->elements;
        state.ResumeTiming();
        int answer = run->context->Run(incremental ? nullptr : &rebuild, &run->holder);
        deferred = run->context->IsDeferred() ? 1 : 0;
        if (restore) answer = run->context->RestoreDeferred();
        benchmark::DoNotOptimize(answer);
        state.PauseTiming();
        restored = 0;
        for (int64_t d = 0; d < run->documents.GetCount(); ++d)
            if (run->documents.GetAt(d)->doc->GetFlagWord() & PRG_DOC_EXCLUDED) ++restored;
        errors = run->sink.errors;
        run.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = double(elements);
    state.counters["restored"] = double(restored);
    state.counters["errors"] = double(errors);
    state.counters["deferred"] = double(deferred);
}

void BM_FullRebuild(benchmark::State& state) { RunOnce(state, false, false); }
void BM_IncrementalNothingChanged(benchmark::State& state) { RunOnce(state, true, false); }
void BM_IncrementalAllRestored(benchmark::State& state) { RunOnce(state, true, false, true); }
void BM_IncrementalOneChanged(benchmark::State& state) { RunOnce(state, true, true); }

// F7 of the project: the plug-in on stand-in tools, a request as the IDE
// makes it (own object, debug-information, Android project and output
// folders below the project's scratch root).
class CBenchF7 {
public:
    // With real_tools, the JDK and the SDK folder beside the plug-in
    // instead of the stand-in tools.
    // With `prepared`, the files another process made for the same project
    // (tools, folders, the sample, the plug-in's copies) are used as they
    // are.
    CBenchF7(CBenchProject& project, bool real_tools, bool prepared = false) {
        const std::u16string root = project.GetRoot();
        tools_ = gUtf16ToUtf8(root) + "/tools";
        if (!prepared) gCreateDirectoryPath(gUtf8ToUtf16(tools_).c_str());
        ok_ = real_tools || prepared || gMakeStandInTools(tools_);
        record_ = tools_ + "/record.txt";
        setenv("TESSOR_RECORD_FILE", record_.c_str(), 1);
        for (const char16_t* name : {u"/f7obj/", u"/f7debug/", u"/f7android/", u"/f7out/"}) {
            folders_.push_back(root + name);
            gCreateDirectoryPath(folders_.back().c_str());
        }
        project_ = root + u"/proj/";
        removed_ = root + u"/removed/";
        plugin_data_ = gUtf8ToUtf16(PLUGIN_DIR);
        files_ = project.GetPaths();
        const std::u16string sample = project_ + u"主窗口.q";
        CMemBuffer sample_bytes;
        ok_ = ok_ && (prepared || (sample_bytes.LoadFile(gUtf8ToUtf16(SAMPLE_DOCUMENT).c_str()) > 0 &&
                                   gWriteFileAtomic(gNativePath(sample), sample_bytes.GetData(),
                                                    size_t(sample_bytes.GetLength()))));
        files_.insert(files_.begin(), sample);
        // Program files saved in the two seconds before a build are always
        // loaded, by their modification and their change time; the
        // project's are dated back, and the change time that dating sets
        // is let grow two seconds old, so that every build measured sees
        // them settled, as a user's would be.
        timespec settled[2] = {};
        clock_gettime(CLOCK_REALTIME, &settled[0]);
        settled[0].tv_sec -= 60;
        settled[1] = settled[0];
        if (!prepared) {
            for (const std::u16string& f : files_) utimensat(AT_FDCWD, gNativePath(f).c_str(), settled, 0);
            const timespec settle{2, 100000000};
            nanosleep(&settle, nullptr);
        }
        files_.push_back(plugin_data_ + u"安卓基本类.q");
        for (const std::u16string& f : files_) paths_.push_back(f.c_str());
        settings_.Add(u"project.out_apk_file_pure_name", u"");
        // The real tools need the plug-in's resources and debug key, and the
        // pinyin plug-in for ASCII file names, offered by a host.
        if (real_tools) {
            std::error_code error;
            if (!prepared) {
                std::filesystem::create_directories(gUtf16ToUtf8(root) + "/plugin", error);
                for (const char* folder : {"res", "keys"})
                    std::filesystem::copy(std::string(PLUGIN_DIR) + folder, gUtf16ToUtf8(root) + "/plugin/" + folder,
                                          std::filesystem::copy_options::recursive, error);
            }
            ok_ = owner_.OfferModule(std::string(PLUGIN_DIR) + "spellin.qmx", kPinyinPluginId);
        }
        plugin_.Initialize((root + u"/plugin/").c_str(), real_tools ? &owner_ : nullptr);
        plugin_.OnAllPluginsLoaded();
        const std::string jdk = real_tools ? "/usr/lib/jvm/default-java" : tools_ + "/jdk";
        const std::string sdk = real_tools ? std::string(PLUGIN_DIR) + "sdk/android" : tools_ + "/sdk";
        plugin_.GetGlobalSetting().SetJavaSdkPath(gUtf8ToUtf16(jdk).c_str());
        plugin_.GetGlobalSetting().SetAndroidSdkPath(gUtf8ToUtf16(sdk).c_str());
        info_ = new CProjectCompileInfoObject;
        COMPILE_REQUEST& r = info_->request;
        r.project_type = &plugin_.GetProjectTypes()[0];
        r.project_name = u"bench";
        r.project_folder = project_.c_str();
        r.solution_folder = project_.c_str();
        r.reserved_folder = u"";
        r.plugin_data_folder = plugin_data_.c_str();
        r.object_folder = folders_[0].c_str();
        r.library_object_folder = folders_[0].c_str();
        r.debug_info_folder = folders_[1].c_str();
        r.target_project_folder = folders_[2].c_str();
        r.output_folder = folders_[3].c_str();
        r.settings = &settings_;
        r.file_count = int64_t(paths_.size());
        r.file_paths = paths_.data();
        r.quiet = 1;
    }
    ~CBenchF7() { info_->Release(); }

    bool IsReady() const { return ok_; }
    // The IDE's build command before every build: the Android project
    // folder and the linker output set aside (moved below "removed"), the
    // stand-in tools' record gone. The IDE removes what it set aside right
    // after each build; here that happens just before the next one, unless
    // `keep_set_aside` (a build long after the last one's removal).
    void EmptyOutput(bool keep_set_aside = false) {
        if (!keep_set_aside) gDeleteDirectoryTree(removed_.c_str(), 0);
        for (size_t f : {size_t(2), size_t(3)}) {
            if (!gMoveFolderAside(folders_[f].c_str(), removed_.c_str())) gDeleteDirectoryTree(folders_[f].c_str(), 0);
            gCreateDirectoryPath(folders_[f].c_str());
        }
        unlink(record_.c_str());
    }
    // One F7; false when it failed.
    bool Build(bool rebuild, bool* reused = nullptr, bool* restored = nullptr, bool* loaded = nullptr,
               bool* apk_restored = nullptr) {
        info_->request.rebuild = rebuild ? 1 : 0;
        CPACompiler compiler(&plugin_, info_, nullptr, nullptr);
        const bool built = compiler.CompileProject() == 1;
        if (reused) *reused = compiler.ReusedGeneratedOutput();
        if (restored) *restored = compiler.RestoredGeneratedCopy();
        if (loaded) *loaded = compiler.GetDocuments().GetCount() > 0;
        if (apk_restored) *apk_restored = compiler.RestoredKeptApk();
        return built;
    }
    // When the first tool of the last build made the record (real time in
    // seconds); 0 when unknown.
    double FirstToolStart() const {
        struct statx st {};
        if (statx(AT_FDCWD, record_.c_str(), 0, STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME)) return 0;
        return double(st.stx_btime.tv_sec) + double(st.stx_btime.tv_nsec) / 1e9;
    }

private:
    CFakeOwner owner_;
    bool ok_ = false;
    std::string tools_, record_;
    std::u16string project_, removed_, plugin_data_;
    std::vector<std::u16string> folders_, files_;
    std::vector<const char16_t*> paths_;
    CNotSortedTextPropertyTable settings_;
    CPAComLibPlugin plugin_;
    CProjectCompileInfoObject* info_ = nullptr;
};

CBenchF7& F7Of(int64_t elements, bool real_tools = false) {
    static std::map<std::pair<int64_t, bool>, std::unique_ptr<CBenchF7>> builds;
    std::unique_ptr<CBenchF7>& build = builds[{elements, real_tools}];
    if (!build) build = std::make_unique<CBenchF7>(Project(elements), real_tools);
    return *build;
}

void RunF7(benchmark::State& state, bool rebuild, bool real_tools = false) {
    CBenchF7& f7 = F7Of(state.range(0), real_tools);
    // The project generated once, and its record stored.
    if (!f7.IsReady()) {
        state.SkipWithError("the stand-in tools are missing");
        return;
    }
    f7.EmptyOutput();
    const bool warm = f7.Build(false);
    f7.EmptyOutput();
    if (!warm || !f7.Build(false)) {
        state.SkipWithError("the warm-up build failed");
        return;
    }
    bool reused = false, restored = false, loaded = false, apk_restored = false, built = true;
    double compile_seconds = 0, self_seconds = 0, kernel_seconds = 0, tools_seconds = 0, wall_seconds = 0, faults = 0;
    double tool_wall_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f7.EmptyOutput();
        state.ResumeTiming();
        const double self_before = gBenchCpuSeconds(RUSAGE_SELF), tools_before = gBenchCpuSeconds(RUSAGE_CHILDREN);
        const double kernel_before = gBenchKernelSeconds(RUSAGE_SELF), faults_before = gBenchMinorFaults(RUSAGE_SELF);
        const int64_t tool_ns_before = gConsoleRunnerToolNanoseconds();
        timespec start{};
        clock_gettime(CLOCK_REALTIME, &start);
        built = f7.Build(rebuild, &reused, &restored, &loaded, &apk_restored) && built;
        self_seconds += gBenchCpuSeconds(RUSAGE_SELF) - self_before;
        kernel_seconds += gBenchKernelSeconds(RUSAGE_SELF) - kernel_before;
        faults += gBenchMinorFaults(RUSAGE_SELF) - faults_before;
        tools_seconds += gBenchCpuSeconds(RUSAGE_CHILDREN) - tools_before;
        tool_wall_seconds += double(gConsoleRunnerToolNanoseconds() - tool_ns_before) / 1e9;
        timespec end{};
        clock_gettime(CLOCK_REALTIME, &end);
        const double first_tool = f7.FirstToolStart();
        const double started = double(start.tv_sec) + double(start.tv_nsec) / 1e9;
        const double ended = double(end.tv_sec) + double(end.tv_nsec) / 1e9;
        compile_seconds += (first_tool > 0 ? first_tool : ended) - started;
        wall_seconds += ended - started;
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["compile_ms"] = 1000 * compile_seconds / n;
    state.counters["restored"] = restored ? 1 : 0;
    state.counters["loaded"] = loaded ? 1 : 0;
    state.counters["our_cpu_ms"] = 1000 * self_seconds / n;
    state.counters["our_kernel_ms"] = 1000 * kernel_seconds / n;
    state.counters["our_page_faults"] = faults / n;
    state.counters["tools_cpu_ms"] = 1000 * tools_seconds / n;
    state.counters["reused"] = reused ? 1 : 0;
    state.counters["apk_restored"] = apk_restored ? 1 : 0;
    state.counters["built"] = built ? 1 : 0;
    state.counters["wall_ms"] = 1000 * wall_seconds / n;
    state.counters["our_share_pct"] = wall_seconds > 0 ? 100 * self_seconds / wall_seconds : 0;
    // The build's own time as the user waits for it: all of F7 but the
    // spans in which a tool ran.
    state.counters["our_wall_ms"] = 1000 * (wall_seconds - tool_wall_seconds) / n;
    state.counters["our_wall_pct"] = wall_seconds > 0 ? 100 * (wall_seconds - tool_wall_seconds) / wall_seconds : 0;
}

// Warm: the same process has built the project before (twice, unmeasured).
void BM_F7WarmFullBuild(benchmark::State& state) { RunF7(state, true); }

// A full F7 on the real tools.
void BM_F7WarmRealTools(benchmark::State& state) { RunF7(state, true, true); }
void BM_F7WarmNothingChanged(benchmark::State& state) { RunF7(state, false); }

double BenchMinimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// One build per repetition, the two cases one after the other at each
// size; min and median over the repetitions.
BENCHMARK(BM_F7WarmFullBuild)->Arg(50000)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", BenchMinimum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F7WarmNothingChanged)->Arg(50000)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", BenchMinimum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F7WarmFullBuild)->Arg(100000)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", BenchMinimum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F7WarmNothingChanged)->Arg(100000)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", BenchMinimum)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_F7WarmRealTools)->Arg(0)->Arg(50000)->Arg(100000)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", BenchMinimum)->Unit(benchmark::kMillisecond);

constexpr int kKeptCopyFiles = 600;
constexpr int kKeptCopyFolders = 500;

double KeptCopySeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The project as a full generation writes it, into its emptied folder.
bool WriteKeptCopyProject(const std::string& project) {
    const std::u16string folder = gUtf8ToUtf16(project);
    if ((gPathExists(folder.c_str()) && gDeleteDirectoryTree(folder.c_str(), 0) != 1) ||
        !gCreateDirectoryPath(folder.c_str()))
        return false;
    const std::string body(3000, 'x');
    for (int f = 0; f < kKeptCopyFiles; ++f) {
        const std::string package = project + "/src/com/example/p" + std::to_string(f % kKeptCopyFolders);
        const std::string path = package + "/C" + std::to_string(f) + ".java";
        const std::string text = "class C" + std::to_string(f) + " { /* " + body + " */ }\n";
        if (!gCreateDirectoryPath(gUtf8ToUtf16(package).c_str())) return false;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
        if (fd < 0 || close(fd) != 0 || !written) return false;
    }
    return true;
}

void BM_KeptCopy(benchmark::State& state) {
    const bool refresh = state.range(0) != 0;
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_kept_XXXXXX";
    if (!mkdtemp(root.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string project = root + "/android", objects = root + "/obj";
    const std::u16string from = gUtf8ToUtf16(project), copy = gUtf8ToUtf16(objects + "/compile.qgen.project");
    gCreateDirectoryPath(gUtf8ToUtf16(objects).c_str());
    bool ok = true;
    double write_seconds = 0, copy_seconds = 0;
    for (auto _ : state) {
        const double start = KeptCopySeconds();
        ok = WriteKeptCopyProject(project) && ok;
        const double written = KeptCopySeconds();
        CGenRecordBytes from_stamp, to_stamp;
        if (refresh) {
            ok = gRefreshGeneratedCopy(from, copy, from_stamp, to_stamp) && ok;
        } else {
            ok = (!gPathExists(copy.c_str()) || gDeleteDirectoryTree(copy.c_str(), 0) == 1) &&
                 gCreateDirectoryPath(copy.c_str()) && gCopyGeneratedTree(from, copy, from_stamp, to_stamp) && ok;
        }
        write_seconds += written - start;
        copy_seconds += KeptCopySeconds() - written;
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["write_ms"] = 1000 * write_seconds / n;
    state.counters["copy_ms"] = 1000 * copy_seconds / n;
    state.counters["copied"] = ok ? 1 : 0;
    gDeleteDirectoryTree(gUtf8ToUtf16(root).c_str(), 0);
}

BENCHMARK(BM_KeptCopy)->Arg(0)->Arg(1)->Iterations(20)->Repetitions(3)->ComputeStatistics("min", BenchMinimum)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FullRebuild)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Each run takes well under a millisecond while loading the project for it
// takes hundreds: a fixed count keeps the benchmark from loading thousands.
BENCHMARK(BM_IncrementalNothingChanged)->Arg(50000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalAllRestored)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalOneChanged)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first F7 after the start, as the user waits for it: each repetition
// starts this program anew as a process of its own, which sets up the
// plug-in as the IDE does at its start and then runs one full F7 of the
// project on the real tools (the project, its files and a first build made
// beforehand, unmeasured). Timed from the moment the key would be handled
// (the Android project folder and the linker output set aside first, as the
// IDE's build command does; what earlier builds set aside is removed only
// at the end, as long before as a user's last build) until the first tool
// starts and until the build's end, each tool's span from its start until
// its end is collected:
//   first_tool_ms       key to the first tool's start;
//   front_ms            key to javac's start less the tools that ran before
//                       it (loading, checking, generation, the kept copy);
//   javac_ms            javac's span; front_beside_javac front_ms against it;
//   wall_ms             the whole build; own_wall_ms its time outside every
//                       tool's span, own_wall_pct that against wall_ms;
//   our_cpu_ms          the process's CPU time over the build (all its
//                       threads), tools_cpu_ms the tools'.
struct FIRST_F7_RESULT {
    double first_tool_ms = 0, front_ms = 0, javac_ms = 0, wall_ms = 0, own_wall_ms = 0, our_cpu_ms = 0,
           tools_cpu_ms = 0;
    int built = 0;
};

constexpr const char* kFirstF7Switch = "--first-f7";

int64_t SteadyNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The child's side: one F7 of the prepared project below `root`; the
// result written to `result_path` as one line of numbers.
int RunFirstF7Child(int64_t elements, const std::string& root, const std::string& result_path) {
    CBenchProject project(gUtf8ToUtf16(root), DocumentsFor(elements));
    CBenchF7 f7(project, true, true);
    if (!f7.IsReady()) return 2;
    gConsoleRunnerKeepToolSpans(true);
    const double self_before = gBenchCpuSeconds(RUSAGE_SELF), tools_before = gBenchCpuSeconds(RUSAGE_CHILDREN);
    const int64_t key = SteadyNs();
    f7.EmptyOutput(true);
    const bool built = f7.Build(true);
    const int64_t end = SteadyNs();
    FIRST_F7_RESULT r;
    r.built = built ? 1 : 0;
    r.our_cpu_ms = 1000 * (gBenchCpuSeconds(RUSAGE_SELF) - self_before);
    r.tools_cpu_ms = 1000 * (gBenchCpuSeconds(RUSAGE_CHILDREN) - tools_before);
    std::vector<CONSOLE_TOOL_SPAN> spans = gConsoleRunnerTakeToolSpans();
    std::sort(spans.begin(), spans.end(),
              [](const CONSOLE_TOOL_SPAN& a, const CONSOLE_TOOL_SPAN& b) { return a.start_ns < b.start_ns; });
    // The union of the tools' spans, before javac's start and in all.
    int64_t javac_start = -1, javac_ns = 0, covered_before_javac = 0, covered = 0, reach = key;
    for (const CONSOLE_TOOL_SPAN& span : spans) {
        const std::string name = span.program.substr(span.program.rfind('/') + 1);
        if (name == "javac" && javac_start < 0) {
            javac_start = span.start_ns;
            javac_ns = span.end_ns - span.start_ns;
            covered_before_javac = covered;
        }
        const int64_t from = std::max(span.start_ns, reach);
        if (span.end_ns > from) covered += span.end_ns - from;
        reach = std::max(reach, span.end_ns);
    }
    r.first_tool_ms = double((spans.empty() ? end : spans.front().start_ns) - key) / 1e6;
    r.front_ms = javac_start < 0 ? 0 : double(javac_start - key - covered_before_javac) / 1e6;
    r.javac_ms = double(javac_ns) / 1e6;
    r.wall_ms = double(end - key) / 1e6;
    r.own_wall_ms = double(end - key - covered) / 1e6;
    FILE* out = std::fopen(result_path.c_str(), "w");
    if (!out) return 3;
    std::fprintf(out, "%d %f %f %f %f %f %f %f\n", r.built, r.first_tool_ms, r.front_ms, r.javac_ms, r.wall_ms,
                 r.own_wall_ms, r.our_cpu_ms, r.tools_cpu_ms);
    return std::fclose(out) == 0 && built ? 0 : 4;
}

// The parent's side: the child started and waited for; false when it
// failed.
bool RunFirstF7Process(int64_t elements, const std::u16string& root, FIRST_F7_RESULT& r) {
    const std::string result = gUtf16ToUtf8(root) + "/first-f7.txt";
    unlink(result.c_str());
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe " + kFirstF7Switch + " " +
                                std::to_string(elements) + " '" + gUtf16ToUtf8(root) + "' '" + result + "'";
    if (std::system(command.c_str()) != 0) return false;
    FILE* in = std::fopen(result.c_str(), "r");
    if (!in) return false;
    const int read = std::fscanf(in, "%d %lf %lf %lf %lf %lf %lf %lf", &r.built, &r.first_tool_ms, &r.front_ms,
                                 &r.javac_ms, &r.wall_ms, &r.own_wall_ms, &r.our_cpu_ms, &r.tools_cpu_ms);
    std::fclose(in);
    return read == 8 && r.built == 1;
}

void BM_F7FirstAfterStart(benchmark::State& state) {
    const int64_t elements = state.range(0);
    CBenchF7& f7 = F7Of(elements, true);  // the project and its files, made once
    FIRST_F7_RESULT r;
    // A first build in a process of its own: the object files, the caches
    // and the tools' files as a user's earlier build left them.
    if (!f7.IsReady() || !RunFirstF7Process(elements, Project(elements).GetRoot(), r)) {
        state.SkipWithError("the first build failed");
        return;
    }
    for (auto _ : state) {
        if (!RunFirstF7Process(elements, Project(elements).GetRoot(), r)) {
            state.SkipWithError("the build failed");
            return;
        }
        state.SetIterationTime(r.wall_ms / 1000);
    }
    state.counters["first_tool_ms"] = r.first_tool_ms;
    state.counters["front_ms"] = r.front_ms;
    state.counters["javac_ms"] = r.javac_ms;
    state.counters["front_beside_javac"] = r.javac_ms > 0 ? r.front_ms / r.javac_ms : 0;
    state.counters["wall_ms"] = r.wall_ms;
    state.counters["own_wall_ms"] = r.own_wall_ms;
    state.counters["own_wall_pct"] = r.wall_ms > 0 ? 100 * r.own_wall_ms / r.wall_ms : 0;
    state.counters["our_cpu_ms"] = r.our_cpu_ms;
    state.counters["tools_cpu_ms"] = r.tools_cpu_ms;
}
BENCHMARK(BM_F7FirstAfterStart)->Arg(0)->Arg(100000)->Iterations(1)->Repetitions(5)->UseManualTime()
    ->ComputeStatistics("min", BenchMinimum)->Unit(benchmark::kMillisecond);

// A solution for timing the real IDE (bench/ide-f7-outside.sh): the
// sample's solution and project with generated program files beside its
// start window, about `elements` elements in all. "公用.q" holds the classes
// that every other generated document uses (its members' types, the member
// each method reads first), as a widely used program file would.
constexpr const char* kMakeSolutionSwitch = "--make-solution";

bool WriteUtf16Text(const std::string& path, const std::u16string& text) {
    std::u16string bytes = u"\xfeff";
    for (char16_t c : text) {
        if (c == u'\n') bytes += u'\r';
        bytes += c;
    }
    return gWriteFileAtomic(path, bytes.data(), bytes.size() * sizeof(char16_t));
}

int MakeSolution(const std::string& folder, int64_t elements) {
    const int documents = DocumentsFor(elements);
    if (documents < 2) return 2;
    const std::string project = folder + "/你好安卓/";
    if (!gCreateDirectoryPath(gUtf8ToUtf16(project).c_str())) return 3;
    const std::string sample = SAMPLE_DOCUMENT;
    const std::string sample_folder = sample.substr(0, sample.rfind('/'));
    std::error_code error;
    std::filesystem::copy_file(sample, project + "主窗口.q", std::filesystem::copy_options::overwrite_existing, error);
    if (error) return 4;
    std::filesystem::copy_file(sample_folder + "/../示例.qsln", folder + "/示例.qsln",
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return 4;
    std::u16string files = u"                file1.file_name = \"主窗口.q\"\n";
    for (int d = 0; d < documents; ++d) {
        const std::u16string name = d == 0 ? u"公用.q" : u"程序" + Number(d) + u".q";
        CPrgDocData* doc = MakeDocument(d, 0);
        const bool saved = gSaveObjectToFile(*doc, gUtf8ToUtf16(project).append(name).c_str());
        doc->Release();
        if (!saved) return 5;
        files += u"                file" + Number(d + 2) + u".file_name = \"" + name + u"\"\n";
    }
    files += u"                num_files = " + Number(documents + 1) + u"\n";
    const std::u16string text = u"doc_format_version = 1\n"
                                u"project_identifier = \"zerin.qproject.mobile.android.1\"\n\n"
                                u"root_filter\n{\n    child_filter\n    {\n        filter1\n        {\n"
                                u"            files\n            {\n" +
                                files +
                                u"            }\n\n            name = 源代码\n        }\n\n"
                                u"        filter2\n        {\n            child_filter\n            {\n"
                                u"                filter1\n                {\n                    collapsed = true\n\n"
                                u"                    files\n                    {\n"
                                u"                        file1.file_name = \"*plugins\\\\安卓基本类.q\"\n"
                                u"                        num_files = 1\n                    }\n\n"
                                u"                    name = 安卓基本类\n                }\n\n"
                                u"                num_child_filters = 1\n            }\n\n"
                                u"            collapsed = true\n            name = 系统\n        }\n\n"
                                u"        num_child_filters = 2\n    }\n\n    name = 你好安卓\n    type = project\n}\n\n"
                                u"settings.project.app_caption = 你好安卓\n";
    return WriteUtf16Text(project + "你好安卓.qprj", text) ? 0 : 6;
}

}  // namespace

int main(int argc, char** argv) {
    // bench_compilecache --make-solution FOLDER ELEMENTS
    if (argc == 4 && std::string(argv[1]) == kMakeSolutionSwitch) {
        const int made = MakeSolution(argv[2], std::atoll(argv[3]));
        if (made != 0) std::fprintf(stderr, "the solution could not be made in %s (%d)\n", argv[2], made);
        return made;
    }
    // A child started by BM_F7FirstAfterStart.
    if (argc == 5 && std::string(argv[1]) == kFirstF7Switch)
        return RunFirstF7Child(std::atoll(argv[2]), argv[3], argv[4]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
