#include "samplewriter.h"

#include <filesystem>

#include "android/build/paplugin.h"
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

// A new program document: its package and one class, named.
bool WriteProgramDocument(const std::u16string& path, const char16_t* package) {
    auto* doc = new CPrgDocData;
    CPrgElementGroup& root = doc->GetRootGroup();
    bool ok = root.GetCount() == 2;
    if (ok) {
        root.GetElementAt(0)->SetText(package);
        CPrgElement* window = root.GetElementAt(1);
        window->SetText(u"主窗口");
        window->SetCommentText(u"程序启动时显示的窗口");
        doc->NumberRows();
        ok = gCheckElementTree(window, nullptr) && gSaveObjectToFile(*doc, path.c_str());
    }
    doc->Release();
    return ok;
}

}  // namespace

bool gWriteSampleSolution(const std::u16string& folder, CMemBuffer& error, const char16_t* package) {
    std::error_code ignored;
    std::filesystem::create_directories(gUtf16ToUtf8(folder + kProjectName), ignored);

    PROJECT_TYPE type{};
    type.id = kAndroidProjectTypeId;
    type.version = u"1.0";
    type.doc_extension = u"q";

    CQSolution solution;
    if (!solution.CreateNew(kSolutionName, folder + kSampleSolutionFile, error)) return Fail(error, u"solution");
    CQProject* project =
        solution.GetRoot().CreateProject(&solution, &type, kProjectName, folder + kSampleProjectFile, error);
    if (!project) return Fail(error, u"project");
    CQFilter* sources = project->AddChildFilter(kFilterName, &error);
    if (!sources) return Fail(error, u"filter");
    std::u16string document = folder + kSampleDocumentFile;
    if (!WriteProgramDocument(document, package)) return Fail(error, u"program document");
    if (!sources->AddDocFileByName(document, error)) return Fail(error, u"document entry");
    solution.SetActiveProject(project);
    return solution.Save(nullptr, error) || Fail(error, u"save");
}
