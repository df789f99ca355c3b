/*
 * Releases a finished build's documents on a thread of their own. Each document gets an extra
 * reference before the list lets go of its entries.
 */
#include "android/compiler/docrelease.h"

#include <system_error>
#include <utility>
#include <vector>

#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"

void CDocumentReleaser::ReleaseBeside(CPrgDocList& documents) {
    std::vector<CPrgDocData*> held;
    for (int64_t i = 0; i < documents.GetCount(); ++i) {
        if (CPrgDocData* doc = documents.GetAt(i)->doc) {
            // This reference keeps the document alive after ReleaseAll drops the list's.
            doc->AddRef();
            held.push_back(doc);
        }
    }
    documents.ReleaseAll();
    // Joins the previous thread first, since assigning to a joinable std::thread calls
    // std::terminate.
    Wait();
    if (held.empty()) return;
    // The lambda owns this vector and deletes it after the last Release.
    auto* docs = new std::vector<CPrgDocData*>(std::move(held));
    const auto release = [docs] {
        for (CPrgDocData* doc : *docs) doc->Release();
        delete docs;
    };
    try {
        thread_ = std::thread(release);
    } catch (const std::system_error&) {
        release();  // no thread to be had: released here
    }
}

void CDocumentReleaser::Wait() {
    if (thread_.joinable()) thread_.join();
}
