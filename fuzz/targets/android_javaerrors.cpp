// The build's reading of javac and tool output: error lines mapped back to
// program elements through the debug information of a small program.
#include <cstddef>
#include <cstdint>

#include "../../tests/android/progbuilder.h"
#include "../fuzzinput.h"
#include "android/apk/paapksteps.h"
#include "android/names/panames.h"

namespace {

// Counts the messages it is handed and ignores their element, kind and text; it returns 0 for
// every message.
class CCountingSink : public IMessageOuter {
public:
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override {
        ++count;
        return 0;
    }
    int64_t count = 0;
};

// Built once and shared by every input. It holds a program with one class, one method and one
// variable, each given an output name, and one result file, rg_JiaLei.java in package com.demo.
struct Program {
    TestProgram program;
    COMPILE_REQUEST request{};
    Program() {
        program.Add(u"package com.demo\nclass 甲类\n  method 方法()\n  var 整数 数值\n");
        CPrgElement* cls = program.Find(u"甲类");
        CPrgElement* method = program.Find(u"甲类/方法");
        CPrgElement* var = program.Find(u"甲类/数值");
        CPrgGroupDebugInfoObject* info = program.holder.debug_info;
        const char16_t* doc = program.documents.GetAt(0)->GetPath();
        CPrgDebugInfo* names = info->GetDocumentDebugInfo(doc);
        names->SetOutputName(cls->GetId(), u"rg_JiaLei");
        names->SetOutputName(method->GetId(), u"rg_fangFa");
        names->SetOutputName(var->GetId(), u"rg_shuZhi");
        CResultSourceFileDebugInfo* file = info->GetResultFileDebugInfo(u"com.demo", u"rg_JiaLei.java", doc);
        // The result file's four lines map in order to the class, the method, the method again and
        // the variable, so error lines in that file can be mapped back to these elements.
        for (CPrgElement* e : {cls, method, method, var}) file->AppendLine(e->GetId());
        request.target_project_folder = u"/t/gen/";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs need two header bytes before the log text; inputs longer than 32768 bytes are
    // skipped.
    if (size < 2 || size > 32768) return 0;
    // Static, so the program and its debug information are built on the first input and kept for
    // all later ones.
    static Program* p = new Program;
    const std::u16string log = fuzz::UpToZero(fuzz::Text(data + 2, size - 2));
    CCountingSink sink;
    // The context takes the address of an IMessageOuter pointer, so the pointer needs a variable
    // of its own that lives until the call ends.
    IMessageOuter* holder = &sink;
    APK_STEP_CONTEXT c{};
    c.sink = &holder;
    c.request = &p->request;
    // When bit 0 of the first byte is clear, Java errors are translated; when it is set, they are
    // not.
    c.translate_java_error = !(data[0] & 1);
    c.debug_info = p->program.holder.debug_info;
    c.documents = &p->program.documents;
    c.project_data = &gGetAndroidProjectData();
    // The last argument is data[1] × log length / 256. With a 10-unit log and data[1] = 128 it is
    // 5, and for a non-empty log it stays below the log's length.
    gMapJavaErrors(c, MESSAGE_KIND_ERROR, log.c_str(), int64_t(data[1]) * int64_t(log.size()) / 256);
    return 0;
}
