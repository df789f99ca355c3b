// Pre-processing and Java generation of a program of about 50,000 and
// 100,000 elements (classes with members, methods, loops, conditions and
// calls), beside the time the JDK's javac takes for the Java it produces
// (several runs each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "android/javagen/javagen.h"
#include "android/names/panames.h"
#include "android/library/outlinereader.h"
#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Compile helper that drops every message and counts only the errors; the benchmarks read errors
// afterwards to skip a run whose program did not check.
class QuietHelper : public ICompileHelper {
public:
    intptr_t OutputMessage(CPrgElement*, int32_t kind, const char16_t*) override {
        if (kind == MESSAGE_KIND_ERROR) ++errors;
        return 0;
    }
    void FlushMessages() override {}
    // Gives the name back unchanged: it is set as out's text and out's text is returned.
    const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) override {
        out.SetText(name);
        return out.GetText();
    }
    // Program also hands this field's address to the pre-processor as request.error_count.
    int64_t errors = 0;
};

// One document per class.
std::u16string ClassOutline(int index) {
    std::string n = std::to_string(index);
    // The index makes each class name distinct (C0, C1, …), so the documents of one program do not
    // clash.
    std::string text = "package bench.gen\nclass public C" + n +
                       "\n  var 整数 total\n  var 整数[16] values\n"
                       "  var 文本型 name\n";
    // 24 methods with the same body; only their names f0 to f23 differ.
    for (int m = 0; m < 24; ++m) {
        std::string k = std::to_string(m);
        text += "  method public 整数 f" + k +
                "(整数 a, 整数 b)\n    var 整数 i\n    var 整数 sum = 0\n"
                "    循环(0, 15, i, 1)\n      values[i] = a * i - (b + i)\n      sum = sum + values[i] / (b + 1)\n"
                "    如果(sum > a)\n      total = total + sum\n    另如(sum < b)\n      total = total - 1\n"
                "    另如\n      total = (total + a) * 2\n    返回(sum + total)\n";
    }
    // The outline is written in UTF-8 because its keywords are Chinese, then converted, since the
    // reader takes UTF-16.
    return gUtf8ToUtf16(text);
}

// Classes for about `elements` elements (each class about 1,470).
int ClassesFor(int64_t elements) { return std::max(1, int(elements / 1470)); }

// One run's program: the outlines read afresh (not timed), then checked and
// translated.
struct Program {
    // Must be declared before context, whose initializer takes &helper: members are built in
    // declaration order.
    QuietHelper helper;
    CPrgDocList documents;
    CCompilePreprocessor context{&helper, &gGetAndroidTargetLanguage(), nullptr};
    // Filled by gCreateGroupDebugInfo in the constructor and given back by gReleaseGroupDebugInfo
    // in the destructor.
    START_UP_HOLDER holder{};
    // Elements over all documents, counted once after reading; reported as the elements counter.
    int64_t elements = 0;

    // Example: ClassesFor(50000) is 50000 / 1470 = 34 classes, about 49,980 elements.
    explicit Program(int classes) {
        context.request.message_sink = &helper;
        context.request.error_count = &helper.errors;
        const PROJECT_DATA_TABLES& data = gGetAndroidProjectData();
        context.request.attribute_descriptors = data.attributes;
        context.request.builtin_class_count = data.builtin_class_count;
        context.request.builtin_classes = data.builtin_classes;
        context.documents = &documents;
        gCreateGroupDebugInfo(holder, u"/bench/");
        for (int c = 0; c < classes; ++c) {
            std::string error;
            CPrgDocData* doc = gReadProgramOutline(ClassOutline(c), error);
            // An outline the reader rejects is skipped, so the program can hold fewer classes than
            // asked; elements then shows the real size.
            if (!doc) continue;
            std::u16string path = u"/bench/c" + gUtf8ToUtf16(std::to_string(c)) + u".qpg";
            // Appended at the end (index = current count), under the same /bench/ prefix given to
            // gCreateGroupDebugInfo.
            documents.Append(doc, documents.GetCount(), path.c_str());
            doc->Release();
        }
        for (int64_t d = 0; d < documents.GetCount(); ++d) Count(&documents.GetAt(d)->doc->GetRootGroup());
    }
    ~Program() { gReleaseGroupDebugInfo(holder); }

    // Each element counts once, then its child groups 0 and 1 are walked; a null group ends the
    // loop at once through the group test.
    void Count(const CPrgElementGroup* group) {
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            ++elements;
            Count(group->GetElementAt(i)->GetChildGroup(0));
            Count(group->GetElementAt(i)->GetChildGroup(1));
        }
    }

    // The pre-processor's full run.
    void Check() {
        // The flag starts at 1 on every call, so repeated Checks pass the same request.
        int rebuild = 1;
        context.Run(&rebuild, &holder);
    }

    // Every class's Java; answers the total number of lines.
    int64_t Generate(std::vector<std::pair<std::string, std::u16string>>* files) {
        JAVA_GEN_SERVICES services;
        // One counter shared through services by every class of a single Generate call, starting
        // at 1.
        int64_t temporaries = 1;
        services.temporary_counter = &temporaries;
        int64_t lines = 0;
        for (int64_t d = 0; d < documents.GetCount(); ++d) {
            CPrgElementGroup& root = documents.GetAt(d)->doc->GetRootGroup();
            for (int64_t i = 0; i < root.GetCount(); ++i) {
                CPrgElement* cls = root.GetElementAt(i);
                // Only class elements of each root group get Java; other top-level elements are
                // skipped.
                if (cls->GetType() != PRG_CLASS) continue;
                JAVA_CLASS_GEN_CONTEXT generation(services, cls);
                CJavaText text;
                gGenerateJavaClass(generation, text);
                lines += text.GetLineCount();
                // Only JavaTree passes files: each class's text is kept under the output name from
                // the class's compiling data.
                if (files)
                    files->emplace_back(gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()), text.GetText());
            }
        }
        return lines;
    }
};

// The generated Java of a program of about `elements` elements in a folder
// of its own, with the javac command line that compiles it; made once per
// size.
class JavaTree {
public:
    // Any early return leaves ok_ false, so callers must test Ok before Compile.
    explicit JavaTree(int64_t elements) {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/tessor-bench-javagen-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        root_ = tmpl;
        // The program is local: once the files are written only they and the command line stay.
        Program program(ClassesFor(elements));
        program.Check();
        // root_ is already set here, so the destructor still removes the folder.
        if (program.helper.errors) return;
        std::vector<std::pair<std::string, std::u16string>> files;
        lines_ = program.Generate(&files);
        CMemBuffer args;
        // -encoding UTF-8 matches the bytes written below; -d puts the class files under
        // root_/classes.
        gAppendQuotedArgument(args, u"-nowarn");
        gAppendQuotedArgument(args, u"-encoding");
        gAppendQuotedArgument(args, u"UTF-8");
        gAppendQuotedArgument(args, u"-d");
        gAppendQuotedArgument(args, gUtf8ToUtf16((fs::path(root_) / "classes").string()).c_str());
        for (const auto& [name, text] : files) {
            fs::path file = fs::path(root_) / (name + ".java");
            // Each class goes to <output name>.java as UTF-8, and its path is added as a javac
            // argument.
            std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
            gAppendQuotedArgument(args, gUtf8ToUtf16(file.string()).c_str());
        }
        gBuildCommandLine(u"/usr/lib/jvm/default-java/bin/javac", args.GetText(), command_);
        // Set only after every file is written and the command is built.
        ok_ = true;
    }
    ~JavaTree() {
        // root_ stays empty when mkdtemp failed, so nothing is removed then.
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }
    bool Ok() const { return ok_; }
    int64_t Lines() const { return lines_; }
    // One javac run over every file; false when it fails.
    bool Compile() {
        CMemBuffer out;
        int32_t exit_code = -1;
        // Standard output and errors both go into out, which is dropped; exit_code starts at -1,
        // so a run that reports no code counts as failed.
        gRunConsoleCommand(command_.GetText(), nullptr, kConsoleUtf8, &out, &out, false, &exit_code, nullptr);
        return exit_code == 0;
    }

private:
    std::string root_;
    CMemBuffer command_;
    int64_t lines_ = 0;
    bool ok_ = false;
};

// Pre-processing and Java generation together, from the documents as read.
void BM_CheckAndGenerateJava(benchmark::State& state) {
    int64_t lines = 0, elements = 0;
    for (auto _ : state) {
        // Reading the outlines is not timed; only Check and Generate are.
        state.PauseTiming();
        auto program = std::make_unique<Program>(ClassesFor(state.range(0)));
        elements = program->elements;
        state.ResumeTiming();
        program->Check();
        benchmark::DoNotOptimize(lines = program->Generate(nullptr));
        state.PauseTiming();
        // Freeing the program and the error test fall outside the timing as well.
        if (program->helper.errors) state.SkipWithError("the program has errors");
        program.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = double(elements);
    state.counters["java_lines"] = double(lines);
}
BENCHMARK(BM_CheckAndGenerateJava)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// javac over the generated Java of the same program (a warm file cache: the
// first run is not timed).
void BM_JavacOnGeneratedJava(benchmark::State& state) {
    // Generating the tree and the first javac run, which checks it and warms the cache, happen
    // before any timed iteration.
    JavaTree tree(state.range(0));
    if (!tree.Ok() || !tree.Compile()) {
        state.SkipWithError("no Java, or javac failed");
        return;
    }
    // Each timed iteration is a full javac run over the same files, writing into the same classes
    // folder.
    for (auto _ : state)
        if (!tree.Compile()) state.SkipWithError("javac failed");
    state.counters["java_lines"] = double(tree.Lines());
}
BENCHMARK(BM_JavacOnGeneratedJava)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
