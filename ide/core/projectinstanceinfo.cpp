/*
 * Builds the instance information of a project for plug-ins: Fill takes the project's name, type
 * and compile documents, holding a reference on each document, and Clear drops them. docs_ and
 * paths_ run in parallel by index, so a document that could not be opened still keeps its path.
 * Outside a project only the given document is listed.
 */
#include "ide/core/projectinstanceinfo.h"

#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"

CProjectInstanceInfo::~CProjectInstanceInfo() { Clear(); }

CProjectInstanceInfo* CProjectInstanceInfo::Create(CQProject* project, CQinComDocTable* table, CQinComDoc* only) {
    auto* info = new CProjectInstanceInfo;
    info->Fill(project, table, only);
    return info;
}

// The list is swapped out before any Release, so the object is already empty while the references
// are dropped.
void CProjectInstanceInfo::Clear() {
    std::vector<CQinComDoc*> docs;
    docs.swap(docs_);
    paths_.clear();
    name_.clear();
    type_ = nullptr;
    for (CQinComDoc* doc : docs)
        if (doc) doc->Release();
}

void CProjectInstanceInfo::Fill(CQProject* project, CQinComDocTable* table, CQinComDoc* only) {
    // Clearing first makes a refill release the documents of the previous fill.
    Clear();
    if (!project) {
        if (only) {
            only->AddRef();
            docs_.push_back(only);
            paths_.push_back(only->GetPath());
        }
        return;
    }
    // Without a table the solution host's open-document table is used; with neither, files not
    // already open get a null entry.
    if (!table) {
        CQSolution* solution = project->GetSolution();
        ISolutionHost* host = solution ? solution->GetHost() : nullptr;
        table = host ? host->GetOpenDocTable() : nullptr;
    }
    name_ = project->GetName();
    type_ = project->GetProjectType();
    std::vector<CQDocFile*> files;
    project->CollectCompileFiles(type_, files);
    for (CQDocFile* file : files) {
        CQinComDoc* doc = file->GetOpenDocument();
        if (doc) {
            doc->AddRef();
        } else if (table) {
            CMemBuffer error;
            doc = table->FindOrOpen(file->GetPath().c_str(), error);
        }
        // A null document is still pushed to keep the indexes aligned: for files A, B, C with B
        // not openable, docs_ is {A, null, C} and paths_ holds all three.
        docs_.push_back(doc);
        paths_.push_back(file->GetPath());
    }
}

CQinComDoc* CProjectInstanceInfo::GetOpenedDocument(int64_t index) const {
    return index >= 0 && index < int64_t(docs_.size()) ? docs_[size_t(index)] : nullptr;
}

void* CProjectInstanceInfo::QueryInterface(const HASHED_NAME& name) {
    return gAnswerInterface<IComProjectInstanceInfo>(this, name);
}

CComDocData* CProjectInstanceInfo::GetDocData(int64_t index, const char16_t* data_id) {
    CQinComDoc* doc = GetOpenedDocument(index);
    CComQDocument* document = doc ? doc->GetDocument() : nullptr;
    CComObject* data = document ? document->GetDocData(data_id) : nullptr;
    // Only a document data object of the program-document model is handed
    // out, and only under the id it was asked for.
    if (!data || !data->IsKindOf(CComDocData::ClassName())) return nullptr;
    auto* doc_data = static_cast<CComDocData*>(data);
    if (data_id && gTextCmp(doc_data->GetDataId(), data_id) != 0) return nullptr;
    return doc_data;
}

const char16_t* CProjectInstanceInfo::GetDocumentPath(int64_t index) {
    return index >= 0 && index < int64_t(paths_.size()) ? paths_[size_t(index)].c_str() : u"";
}
