/*
 * Builds a program document around one CNEPrgDocData and serves its data, viewers and finder to
 * the host. The constructor makes the data (with the plugin's undo byte limit and document
 * settings when there is a plugin) and a find-and-replace object over it. Loading and saving go
 * through object file streams and clear the modified mark only on success. Viewers are made on the
 * shared data and registered with it. Clone copies content by saving into a memory buffer and
 * loading a new document from it.
 */
#include "editor/nedocument.h"

#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "foundation/stream.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"

CComNEDocument::CComNEDocument(const DOC_TYPE* type, CComNEDocManager* manager) : type_(type), manager_(manager) {
    CNEComLibPlugin* plugin = manager ? manager->GetPlugin() : nullptr;
    // Without a manager or plugin the undo limit is 0 and the data gets no settings and no
    // reporter.
    int64_t limit = plugin ? plugin->GetGlobalSetting().GetUndoByteLimit() : 0;
    data_ = new CNEPrgDocData(plugin, this, limit, plugin ? &plugin->GetDocSetting() : nullptr);
    if (plugin) data_->SetReporter(plugin);
    find_ = new CNEFindReplace(*data_);
}

CComNEDocument::~CComNEDocument() {
    delete find_;
    data_->Release();
    scratch_.Free();
}

CComObject* CComNEDocument::GetDocData(const char16_t* data_id) {
    if (!data_id || gTextCmp(data_id, data_->GetDataId()) == 0) return data_;
    return nullptr;
}

bool CComNEDocument::LoadDocument(const char16_t* path) {
    // the host's paths are native
    if (!gLoadObjectFromFile(*data_, path)) return false;
    data_->SetModified(0);
    return true;
}

bool CComNEDocument::SaveDocument(const char16_t* path) {
    if (!gSaveObjectToFile(*data_, path)) return false;
    data_->SetModified(0);
    return true;
}

CComQDocViewer* CComNEDocument::CreateViewer(void* parent, IComViewerOwner* owner) {
    CComNEDocViewer* viewer = new CComNEDocViewer(data_, this, owner);
    // A viewer whose window cannot be made is released and never added to the data's viewer list.
    if (!viewer->CreateWindow(static_cast<QWidget*>(parent))) {
        viewer->Release();
        return nullptr;
    }
    data_->AddViewer(viewer);
    return viewer;
}

CComNEDocument* CComNEDocument::Clone() {
    auto* copy = new CComNEDocument(type_, manager_);
    CMemBuffer bytes(4096);
    CMemoryOutputStream out(bytes);
    // Flush must succeed as well; otherwise the buffer may hold only part of the content.
    bool ok = data_->Save(out) && out.Flush();
    if (ok) {
        CMemoryInputStream in(bytes);
        ok = copy->data_->Load(in, nullptr);
    }
    if (!ok) {
        // On failure the half-made copy is released and the caller gets null.
        copy->Release();
        return nullptr;
    }
    return copy;
}

IComQDocManager* CComNEDocument::GetDocManager() { return manager_; }

void CComNEDocument::RefreshViewers() {
    if (data_->GetViewerCount() > 0) data_->UpdateAllViewers(nullptr, false);
}
