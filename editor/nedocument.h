// A program document opened in the editor: it owns the document data and
// makes the viewers that show it.
#pragma once

#include <cstdint>

#include "editor/core/nedocdata.h"
#include "editor/core/nefind.h"
#include "foundation/membuffer.h"
#include "ide/core/documentcontract.h"
#include "ide/core/plugincontract.h"

class CComNEDocManager;

class CComNEDocument : public CComQDocument {
    DECLARE_CLASS_INFO(CComNEDocument, CComQDocument)

public:
    CComNEDocument(const DOC_TYPE* type, CComNEDocManager* manager);
    ~CComNEDocument() override;

    // "IComDocFindReplace.1": find and replace over the document's elements.
    void* QueryInterface(const HASHED_NAME& name) override {
        return find_ ? gAnswerInterface<IComDocFindReplace>(find_, name) : nullptr;
    }

    // The data when id is null or equals its data id exactly.
    CComObject* GetDocData(const char16_t* data_id) override;
    bool HasViewer() override { return true; }
    bool LoadDocument(const char16_t* path) override;
    bool SaveDocument(const char16_t* path) override;
    bool IsModified() override { return data_->IsModified(); }
    // Program documents open in views that can be split.
    int64_t GetViewerKind() override { return kViewerKindSplitView; }
    CComQDocViewer* CreateViewer(void* parent, IComViewerOwner* owner) override;
    bool IsReadOnly() override { return data_->IsReadOnly(); }
    void SetReadOnly(bool read_only) override { data_->SetReadOnly(read_only); }

    // A new document of the same type and manager holding a copy of this
    // one's content; null when it cannot be made.
    CComNEDocument* Clone();
    IComQDocManager* GetDocManager();
    CComNEDocManager* GetManager() const { return manager_; }
    const DOC_TYPE* GetDocType() const { return type_; }
    CNEPrgDocData& GetData() { return *data_; }
    // Tells every viewer to update.
    void RefreshViewers();

private:
    CNEPrgDocData* data_;
    const DOC_TYPE* type_;
    CComNEDocManager* manager_;
    CMemBuffer scratch_{128};
    CNEFindReplace* find_ = nullptr;
};
