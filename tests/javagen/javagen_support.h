// Generation of a whole test program's Java: a test program run through the
// pre-processor, its statement trees resolved, and each class generated.
#pragma once

#include <map>
#include <string>

#include "android/javagen/javagen.h"
#include "progbuilder.h"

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

class GeneratedProgram {
public:
    // Adds a document from an outline.
    GeneratedProgram& Add(std::u16string_view outline) {
        program.Add(outline);
        return *this;
    }
    // Runs the pre-processor, resolves the trees and generates every class.
    // Answers the pre-processor's answer.
    int Generate() {
        const int answer = program.Run();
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
