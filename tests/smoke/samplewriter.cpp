#include "samplewriter.h"

#include <filesystem>

#include "android/plugin/paplugin.h"
#include "android/library/outlinereader.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"

namespace {

constexpr const char16_t* kSolutionName = u"示例";
constexpr const char16_t* kProjectName = u"你好安卓";
constexpr const char16_t* kFilterName = u"源代码";

bool Fail(CMemBuffer& error, const char16_t* what) {
    if (error.IsTextEmpty()) error.SetText(what);
    return false;
}

// The program: the package and the start window, whose default layout holds
// the button 确定; the window answers the button's click.
std::u16string ProgramOutline(const char16_t* package, const char16_t* handler_code) {
    std::u16string outline = u"package ";
    outline += package;
    // the package's Java name is its own text, not a generated one
    outline += u"\n  attr @输出名 = \"";
    outline += package;
    outline +=
        u"\"\n"
        u"class public 启动类 : 窗口\n"
        u"  attr @安卓.系统需求 = 19\n"
        u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
        u"  var 按钮 确定\n"
        u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 确定\n"
        u"  method receiver 整数 按钮_被单击(按钮 来源)\n"
        u"    来源.置文本(\"好\")\n";
    if (handler_code) outline += u"    " + std::u16string(handler_code) + u"\n";
    outline += u"    返回(0)\n";
    return outline;
}

bool WriteProgramDocument(const std::u16string& path, const char16_t* package, const char16_t* handler_code) {
    std::string reason;
    CPrgDocData* doc = gReadProgramOutline(ProgramOutline(package, handler_code), reason);
    if (!doc) return false;
    CPrgElementGroup& root = doc->GetRootGroup();
    bool ok = root.GetCount() == 2;
    if (ok) {
        CPrgElement* window = root.GetElementAt(1);
        window->SetCommentText(u"程序启动时显示的窗口");
        doc->NumberRows();
        ok = gCheckElementTree(window, nullptr) && gSaveObjectToFile(*doc, path.c_str());
    }
    doc->Release();
    return ok;
}

// The writer's stand-in for the IDE: paths below its program folder are
// stored as "*" and the rest of the path, as the IDE stores the documents
// that come with it.
class CSampleSolutionHost : public ISolutionHost {
public:
    std::u16string GetProgramFolder() override { return kProgramFolder; }
    const PROJECT_TYPE* FindProjectType(const char16_t*) override { return nullptr; }
    CQinComDocTable* GetOpenDocTable() override { return nullptr; }
    static constexpr const char16_t* kProgramFolder = u"/tessor/";
};

}  // namespace

bool gWriteSampleSolution(const std::u16string& folder, CMemBuffer& error, const char16_t* package,
                          const char16_t* handler_code, const std::vector<std::u16string>& more_documents) {
    std::error_code ignored;
    std::filesystem::create_directories(gUtf16ToUtf8(folder + kProjectName), ignored);

    PROJECT_TYPE type{};
    type.id = kAndroidProjectTypeId;
    type.version = u"1.0";
    type.doc_extension = u"q";

    CSampleSolutionHost host;
    CQSolution solution(&host);
    if (!solution.CreateNew(kSolutionName, folder + kSampleSolutionFile, error)) return Fail(error, u"solution");
    CQProject* project =
        solution.GetRoot().CreateProject(&solution, &type, kProjectName, folder + kSampleProjectFile, error);
    if (!project) return Fail(error, u"project");
    // the app's label
    project->GetSettings().SetValue(u"project.app_caption", kProjectName);
    CQFilter* sources = project->AddChildFilter(kFilterName, &error);
    if (!sources) return Fail(error, u"filter");
    std::u16string document = folder + kSampleDocumentFile;
    if (!WriteProgramDocument(document, package, handler_code)) return Fail(error, u"program document");
    if (!sources->AddDocFileByName(document, error)) return Fail(error, u"document entry");
    for (const std::u16string& more : more_documents)
        if (!sources->AddDocFileByName(more, error)) return Fail(error, u"document entry");
    // The base class library, as a new Android project adds its document
    // group: the filter 系统/安卓基本类 with the document beside the plug-in.
    CQFilter* library = project->FindOrAddFilterPath(kLibraryFilterPath, nullptr, true);
    if (!library) return Fail(error, u"library filter");
    if (!library->AddDocFileByName(std::u16string(CSampleSolutionHost::kProgramFolder) + kLibraryDocument, error))
        return Fail(error, u"library entry");
    solution.SetActiveProject(project);
    return solution.Save(nullptr, error) || Fail(error, u"save");
}
