// Java generation of a checked program of about 50,000 elements (classes
// with members, methods, loops, conditions and calls), beside the time the
// JDK's javac takes for the Java it produces (one javac run, reported as a
// counter of the same benchmark).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "android/build/javagen.h"
#include "android/build/panames.h"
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

class QuietHelper : public ICompileHelper {
public:
    intptr_t OutputMessage(CPrgElement*, int32_t kind, const char16_t*) override {
        if (kind == MESSAGE_KIND_ERROR) ++errors;
        return 0;
    }
    void FlushMessages() override {}
    const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) override {
        out.SetText(name);
        return out.GetText();
    }
    int64_t errors = 0;
};

// One document per class.
std::u16string ClassOutline(int index) {
    std::string n = std::to_string(index);
    std::string text = "package bench.gen\nclass public C" + n +
                       "\n  var 整数 total\n  var 整数[16] values\n"
                       "  var 文本型 name\n";
    for (int m = 0; m < 24; ++m) {
        std::string k = std::to_string(m);
        text += "  method public 整数 f" + k +
                "(整数 a, 整数 b)\n    var 整数 i\n    var 整数 sum = 0\n"
                "    循环(0, 15, i, 1)\n      values[i] = a * i - (b + i)\n      sum = sum + values[i] / (b + 1)\n"
                "    如果(sum > a)\n      total = total + sum\n    另如(sum < b)\n      total = total - 1\n"
                "    另如\n      total = (total + a) * 2\n    返回(sum + total)\n";
    }
    return gUtf8ToUtf16(text);
}

struct Program {
    QuietHelper helper;
    CPrgDocList documents;
    CCompilePreprocessor context{&helper, &gGetAndroidTargetLanguage(), nullptr};
    START_UP_HOLDER holder{};
    int64_t elements = 0;

    Program() {
        context.request.message_sink = &helper;
        context.request.error_count = &helper.errors;
        const PROJECT_DATA_TABLES& data = gGetAndroidProjectData();
        context.request.attribute_descriptors = data.attributes;
        context.request.builtin_class_count = data.builtin_class_count;
        context.request.builtin_classes = data.builtin_classes;
        context.documents = &documents;
        gCreateGroupDebugInfo(holder, u"/bench/");
        for (int c = 0; c < 34; ++c) {
            std::string error;
            CPrgDocData* doc = gReadProgramOutline(ClassOutline(c), error);
            if (!doc) continue;
            std::u16string path = u"/bench/c" + gUtf8ToUtf16(std::to_string(c)) + u".qpg";
            documents.Append(doc, documents.GetCount(), path.c_str());
            doc->Release();
        }
        int rebuild = 1;
        context.Run(&rebuild, &holder);
        for (int64_t d = 0; d < documents.GetCount(); ++d) Count(&documents.GetAt(d)->doc->GetRootGroup());
    }
    ~Program() { gReleaseGroupDebugInfo(holder); }

    void Count(const CPrgElementGroup* group) {
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            ++elements;
            Count(group->GetElementAt(i)->GetChildGroup(0));
            Count(group->GetElementAt(i)->GetChildGroup(1));
        }
    }

    // Every class's Java; answers the total number of lines.
    int64_t Generate(std::vector<std::pair<std::string, std::u16string>>* files) {
        JAVA_GEN_SERVICES services;
        int64_t temporaries = 1;
        services.temporary_counter = &temporaries;
        int64_t lines = 0;
        for (int64_t d = 0; d < documents.GetCount(); ++d) {
            CPrgElementGroup& root = documents.GetAt(d)->doc->GetRootGroup();
            for (int64_t i = 0; i < root.GetCount(); ++i) {
                CPrgElement* cls = root.GetElementAt(i);
                if (cls->GetType() != PRG_CLASS) continue;
                JAVA_CLASS_GEN_CONTEXT generation(services, cls);
                CJavaText text;
                gGenerateJavaClass(generation, text);
                lines += text.GetLineCount();
                if (files)
                    files->emplace_back(gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()), text.GetText());
            }
        }
        return lines;
    }
};

// The seconds javac takes for the generated files (-1 when it fails).
double TimeJavac(const std::vector<std::pair<std::string, std::u16string>>& files) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/tessor-bench-javagen-XXXXXX";
    if (!mkdtemp(tmpl)) return -1;
    const fs::path root(tmpl);
    CMemBuffer args, line, out;
    gAppendQuotedArgument(args, u"-nowarn");
    gAppendQuotedArgument(args, u"-encoding");
    gAppendQuotedArgument(args, u"UTF-8");
    gAppendQuotedArgument(args, u"-d");
    gAppendQuotedArgument(args, gUtf8ToUtf16((root / "classes").string()).c_str());
    for (const auto& [name, text] : files) {
        fs::path file = root / (name + ".java");
        std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
        gAppendQuotedArgument(args, gUtf8ToUtf16(file.string()).c_str());
    }
    int32_t exit_code = -1;
    auto start = std::chrono::steady_clock::now();
    gRunConsoleCommand(gBuildCommandLine(u"/usr/lib/jvm/default-java/bin/javac", args.GetText(), line), nullptr,
                       kConsoleUtf8, &out, &out, false, &exit_code, nullptr);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(root);
    return exit_code == 0 ? seconds : -1;
}

void BM_GenerateJava(benchmark::State& state) {
    static Program program;
    if (program.helper.errors) {
        state.SkipWithError("the program has errors");
        return;
    }
    int64_t lines = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lines = program.Generate(nullptr));
    std::vector<std::pair<std::string, std::u16string>> files;
    program.Generate(&files);
    state.counters["elements"] = double(program.elements);
    state.counters["java_lines"] = double(lines);
    state.counters["javac_seconds"] = TimeJavac(files);
}
BENCHMARK(BM_GenerateJava)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
