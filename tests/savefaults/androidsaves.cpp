// The Android plug-in's saves, apart from the solution headers: the build's
// debug information (".dbg"), the object file of the compile cache
// (".qobj"), the preview-size export and a generated source file.
#include <string>
#include <vector>

#include "../android/progbuilder.h"
#include "android/output/paoutputgen.h"
#include "android/plugin/previewsize.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/debuginfo.h"
#include "platform/fileio.h"
#include "foundation/pathutil.h"

bool SaveDebugInfo(const char16_t* path, int version) {
    auto* info = new CPrgGroupDebugInfoObject(u"/p/");
    info->GetDocumentDebugInfo(u"/p/a.q")->SetOutputName(7, version ? u"rg_Second" : u"rg_First");
    const bool saved = info->SaveGroupDebugInfo(path);
    info->Release();
    return saved;
}

namespace {
bool g_object_written = false;
bool RecordObjectFileWrite(CCompilePreprocessor& context, PRG_DOC_ENTRY& entry) {
    g_object_written = gWriteObjectFile(context, entry);
    return g_object_written;
}
}  // namespace

// A full run over the document "proj/doc.q" (built in memory, so that only
// the object file is saved) writes "obj/doc.q.qobj"; answers what writing
// the object file answered (the run itself goes on silently).
bool SaveObjectFile(const std::u16string& folder, int version) {
    const std::u16string project = folder + u"proj/", objects = folder + u"obj/", path = project + u"doc.q";
    gCreateDirectoryPath(project.c_str());
    TestProgram program;
    CCompilePreprocessor& context = program.context;
    context.request.project_type_id = u"zerin.android.project";
    context.request.project_folder = project.c_str();
    context.request.object_folder = objects.c_str();
    context.request.library_object_folder = objects.c_str();
    context.passes.write_compile_cache = RecordObjectFileWrite;
    CPrgDocData* doc = progbuilder::BuildDocument(version ? u"package com.a\nclass 甲\n  var 整数 乙"
                                                          : u"package com.a\nclass 甲\n  var 整数 丙");
    program.documents.Append(doc, 0, path.c_str());
    doc->Release();
    g_object_written = false;
    int rebuild = 1;
    context.Run(&rebuild, &program.holder);
    return g_object_written && program.sink.messages.empty();
}

bool ExportPreviewSizes(const char16_t* path, int version) {
    CPreviewSizeList list;
    list.Append(gMakePreviewSize(u"手机", 480, 800));
    if (version) list.Append(gMakePreviewSize(u"Pad", 800, 1280));
    return gExportPreviewSizes(list, path);
}

namespace {
class MessageList : public IMessageOuter {
public:
    intptr_t OutputMessage(CPrgElement*, int32_t, const char16_t* text) override {
        texts.push_back(text ? text : u"");
        return 0;
    }
    std::vector<std::u16string> texts;
};
}  // namespace

bool WriteGeneratedText(const char16_t* text, const char16_t* path, std::vector<std::u16string>& messages) {
    MessageList list;
    IMessageOuter* sink = &list;
    const bool written = gWriteUtf8File(text, path, &sink, nullptr);
    messages = list.texts;
    return written;
}

bool WriteGeneratedFile(const char16_t* path, std::vector<std::u16string>& messages) {
    return WriteGeneratedText(u"public class A {}\n", path, messages);
}
