// The pre-processor over a generated project of about 50,000 and 100,000
// elements: a full rebuild against an incremental run that restores every
// document from its compile cache, and one where a single document changed.
// Loading the program files is left out of the times.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "android/names/panames.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"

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

// Document d: classes 类d_c; the odd variables are of a class of the
// document before, and the first statement of every method reads a member
// through one of them.
CPrgDocData* MakeDocument(int d) {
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
            else variable->SetTypeText((u"类" + Number(d - 1) + u"_" + Number(v % kClassesPerDocument)).c_str());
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
        char pattern[] = "/tmp/bench_qobj_XXXXXX";
        root_ = gUtf8ToUtf16(mkdtemp(pattern) ? pattern : "/tmp/bench_qobj");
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
    ~CBenchProject() { gDeleteDirectoryTree(root_.c_str(), 0); }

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

private:
    std::u16string root_, project_, objects_;
    std::vector<std::u16string> paths_;
    std::vector<uint32_t> times_;
};

// The project of about `elements` elements, made once per size.
CBenchProject& Project(int64_t elements) {
    static std::map<int64_t, std::unique_ptr<CBenchProject>> projects;
    std::unique_ptr<CBenchProject>& project = projects[elements];
    if (!project) project = std::make_unique<CBenchProject>(int(std::max<int64_t>(2, elements / kElementsPerDocument)));
    return *project;
}

void RunOnce(benchmark::State& state, bool incremental, bool touch_last) {
    CBenchProject& project = Project(state.range(0));
    int rebuild = 1;
    {
        // Caches of the current files.
        auto warm = project.Load();
        warm->context->Run(nullptr, &warm->holder);
    }
    int64_t elements = 0, restored = 0, errors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (touch_last) project.Touch(project.Count() - 1);
        auto run = project.Load();
        elements = run->elements;
        state.ResumeTiming();
        int answer = run->context->Run(incremental ? nullptr : &rebuild, &run->holder);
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
}

void BM_FullRebuild(benchmark::State& state) { RunOnce(state, false, false); }
void BM_IncrementalAllRestored(benchmark::State& state) { RunOnce(state, true, false); }
void BM_IncrementalOneChanged(benchmark::State& state) { RunOnce(state, true, true); }

BENCHMARK(BM_FullRebuild)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalAllRestored)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalOneChanged)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
