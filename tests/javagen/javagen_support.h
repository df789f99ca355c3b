// Generation of a whole test program's Java: a test program run through the
// pre-processor, its statement trees resolved, and each class generated.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "android/javagen/javagen.h"
#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "foundation/stream.h"
#include "progbuilder.h"

// --- the JDK's tools ---

inline std::string gTextWithoutCarriageReturns(const std::u16string& text) {
    std::string out;
    for (char c : gUtf16ToUtf8(text))
        if (c != '\r') out += c;
    return out;
}

// Each line of a text (without its line end).
template <typename Each>
void gForEachTextLine(const std::string& text, Each&& each) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        each(text.substr(start, end - start));
        start = end + 1;
    }
}

// Runs a tool of the JDK; answers its output (with its errors when asked).
inline std::string gRunJdkTool(const char* tool, const CMemBuffer& args, bool with_errors, int32_t* exit_code) {
    CMemBuffer line, out;
    *exit_code = -1;
    gRunConsoleCommand(
        gBuildCommandLine(gUtf8ToUtf16(std::string("/usr/lib/jvm/default-java/bin/") + tool).c_str(), args.GetText(),
                          line),
        nullptr, kConsoleUtf8, &out, with_errors ? &out : nullptr, false, exit_code, nullptr);
    return gTextWithoutCarriageReturns(out.GetText());
}

// One javac call for all the sources, into a class folder; answers its
// messages.
inline std::string gCompileJava(const std::vector<std::string>& sources, const std::string& classes,
                                int32_t* exit_code) {
    CMemBuffer args;
    for (const char16_t* a : {u"-encoding", u"UTF-8", u"-nowarn", u"-Xmaxerrs", u"100000", u"-d"})
        gAppendQuotedArgument(args, a);
    gAppendQuotedArgument(args, gUtf8ToUtf16(classes).c_str());
    for (const std::string& source : sources) gAppendQuotedArgument(args, gUtf8ToUtf16(source).c_str());
    return gRunJdkTool("javac", args, true, exit_code);
}

// The main method of a class in a class folder, on the JVM; answers what
// it printed.
inline std::string gRunJavaMain(const std::string& classes, const char16_t* main_class, int32_t* exit_code) {
    CMemBuffer args;
    for (const char16_t* a : {u"-Dfile.encoding=UTF-8", u"-Dstdout.encoding=UTF-8", u"-cp"})
        gAppendQuotedArgument(args, a);
    gAppendQuotedArgument(args, gUtf8ToUtf16(classes).c_str());
    gAppendQuotedArgument(args, main_class);
    return gRunJdkTool("java", args, false, exit_code);
}

// --- program documents ---

// A program document read from a file (the base class library's); null
// when it cannot be read.
inline CPrgDocData* gLoadProgramDocument(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return nullptr;
    auto* doc = new CPrgDocData;
    CMemoryInputStream stream(bytes.data(), int64_t(bytes.size()));
    if (!doc->Load(stream, nullptr)) {
        doc->Release();
        return nullptr;
    }
    return doc;
}

// --- generated programs ---

// Generates the Java of every class of the listed documents as they are
// now, in list order: `each` gets the class and its generated text.
template <typename Each>
void gGenerateEveryClass(const CPrgDocList& documents, JAVA_GEN_SERVICES& services, Each&& each) {
    for (int64_t d = 0; d < documents.GetCount(); ++d) {
        CPrgElementGroup& root = documents.GetAt(d)->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            CPrgElement* cls = root.GetElementAt(i);
            if (cls->GetType() != PRG_CLASS) continue;
            JAVA_CLASS_GEN_CONTEXT context(services, cls);
            CJavaText text;
            gGenerateJavaClass(context, text);
            each(cls, text);
        }
    }
}

// Where a generated class's Java goes below a source folder: the folder of
// its package (made) and the file of its output name.
inline std::filesystem::path gJavaSourceFile(const std::filesystem::path& src, const CPrgElement* cls) {
    CMemBuffer package;
    gGetJavaClassName(nullptr, cls->GetDocument()->GetPackageElement(), package);
    const std::filesystem::path dir = src / gUtf16ToUtf8(package.GetText());
    std::filesystem::create_directories(dir);
    return dir / (gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()) + ".java");
}

class GeneratedProgram {
public:
    // Adds a document from an outline.
    GeneratedProgram& Add(std::u16string_view outline) {
        program.Add(outline);
        return *this;
    }
    // Runs the pre-processor (a debug build, or a release one), resolves
    // the trees and generates every class. Answers the pre-processor's answer.
    int Generate(bool debug = true) {
        const int answer = program.Run(debug);
        Emit();
        return answer;
    }
    // Generates every class of the program as it is now.
    void Emit() {
        services.sink_holder = &sink_pointer;
        services.temporary_counter = &temporaries;
        gGenerateEveryClass(program.documents, services, [this](const CPrgElement* cls, const CJavaText& text) {
            std::u16string name = cls->GetText();
            files[name] = text.GetText();
            texts[name].reset(new CJavaText);
            texts[name]->AppendIndented(text, 0);
        });
    }
    // The generated file of a class, with "\n" line ends.
    std::string Java(const std::u16string& name) const {
        auto found = files.find(name);
        if (found == files.end()) return "(no class)";
        std::string text = gUtf16ToUtf8(found->second);
        std::string out;
        for (char c : text)
            if (c != '\r') out += c;
        return out;
    }

    TestProgram program;
    IMessageOuter* sink_pointer = &program.sink;
    JAVA_GEN_SERVICES services;
    int64_t temporaries = 1;
    std::map<std::u16string, std::u16string> files;
    std::map<std::u16string, std::unique_ptr<CJavaText>> texts;
};
