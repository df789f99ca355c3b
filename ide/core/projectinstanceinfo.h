// The host's project instance information (projectinfocontract.h): a
// snapshot of a project's documents to compile, each held as the shared
// opened document of its path so that a document shown in a view is the
// very one a plug-in reads.
#pragma once

#include <string>
#include <vector>

#include "ide/core/projectinfocontract.h"

class CQinComDoc;
class CQinComDocTable;
class CQProject;

class CProjectInstanceInfo : public CComObject, public IComProjectInstanceInfo, public IPrgDocumentSource {
    DECLARE_CLASS_INFO(CProjectInstanceInfo, CComObject)

public:
    CProjectInstanceInfo() = default;
    ~CProjectInstanceInfo() override;

    // A new object (one reference) for a project: its compile files, each
    // the table's document of its path (opened and loaded when needed; a
    // file that cannot be loaded stays listed without data; a null table is
    // the project's solution's). Without a project: `only` alone (when
    // given).
    static CProjectInstanceInfo* Create(CQProject* project, CQinComDocTable* table, CQinComDoc* only);
    // Lists the project (or `only`) again.
    void Fill(CQProject* project, CQinComDocTable* table, CQinComDoc* only);
    void Clear();

    // The listed document of an index (no reference added), or null.
    CQinComDoc* GetOpenedDocument(int64_t index) const;

    void* QueryInterface(const HASHED_NAME& name) override;

    // IComProjectInstanceInfo
    const char16_t* GetProjectName() override { return name_.c_str(); }
    const PROJECT_TYPE* GetProjectType() override { return type_; }
    IPrgDocumentSource* GetDocumentSource() override { return this; }

    // IPrgDocumentSource
    int64_t GetDocumentCount() override { return int64_t(paths_.size()); }
    CComDocData* GetDocData(int64_t index, const char16_t* data_id) override;
    const char16_t* GetDocumentPath(int64_t index) override;

private:
    std::u16string name_;
    const PROJECT_TYPE* type_ = nullptr;
    std::vector<std::u16string> paths_;
    std::vector<CQinComDoc*> docs_;  // one reference each, or null
};
