// CDebugDocIndex: the consumer's loaded documents by their "*" names, so
// that what the debug information names (a document and an element id) can
// be turned back into an element.
#include <cstring>

#include "android/precompile/debuginfo.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"

// The debug information is held by a reference taken here and given back in the destructor, while
// the document list is only pointed at.
CDebugDocIndex::CDebugDocIndex(const CPrgDocList* documents, CPrgGroupDebugInfoObject* debug_info)
    : documents_(documents), debug_info_(debug_info) {
    if (debug_info_) debug_info_->AddRef();
}

CDebugDocIndex::~CDebugDocIndex() {
    if (debug_info_) debug_info_->Release();
}

// Lists each document's "*" name and its case-insensitive hash in the list's order, so that entry
// i of names_ and hashes_ belongs to documents_->GetAt(i). It has to run again whenever the list
// changes.
void CDebugDocIndex::Rebuild() {
    names_.FreeTextArray();
    hashes_.Free();
    if (!documents_) return;
    const char16_t* folder = debug_info_ ? debug_info_->GetProjectFolder() : u"";
    CMemBuffer name;
    for (int64_t i = 0; i < documents_->GetCount(); ++i) {
        gMakeDebugDocumentName(folder, documents_->GetAt(i)->GetPath(), name);
        names_.AppendTextCopy(name.GetText());
        uint32_t hash = gDebugNameHashNoCase(name.GetText());
        hashes_.Append(&hash, 4);
    }
}

CPrgElement* CDebugDocIndex::FindElement(const char16_t* document_name, uint32_t hash, uint64_t element_id) const {
    // An empty name or element id 0 never matches; 0 is what a lookup of a line or an output name
    // gives when it finds nothing.
    if (!document_name || !*document_name || element_id == 0 || !documents_) return nullptr;
    int64_t count = names_.GetItemCount();
    // A count that differs from the document list means the index was built for another list, so
    // nothing is looked up.
    if (count != documents_->GetCount()) return nullptr;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t stored;
        std::memcpy(&stored, hashes_.GetData() + i * 4, 4);
        // The stored 4-byte hash is compared first, and the text only when the hashes agree.
        if (stored != hash || gTextCmp(names_.GetTextAt(i), document_name) != 0) continue;
        const CPrgDocData* doc = documents_->GetAt(i)->doc;
        return doc ? doc->FindElementById(element_id) : nullptr;
    }
    return nullptr;
}

// A generated file's record names its source document and keeps one element id per generated line;
// GetLineElementId clamps the line into range.
CPrgElement* CDebugDocIndex::FindElementAtLine(const char16_t* package, const char16_t* file_name, int64_t line) const {
    if (!debug_info_) return nullptr;
    const CResultSourceFileDebugInfo* file = debug_info_->FindResultFileDebugInfo(package, file_name);
    if (!file) return nullptr;
    const CHashedText& source = file->GetSourceDocumentName();
    return FindElement(source.GetText(), source.GetHash(), file->GetLineElementId(line));
}

// Searches every document's output names and then resolves the id within the document that holds
// the name.
CPrgElement* CDebugDocIndex::FindElementByOutputName(const char16_t* output_name) const {
    if (!debug_info_) return nullptr;
    uint64_t id = 0;
    const CPrgDebugInfo* info = debug_info_->FindOutputName(output_name, &id);
    if (!info) return nullptr;
    return FindElement(info->GetDocumentName().GetText(), info->GetDocumentName().GetHash(), id);
}
