/*
 * Builds lists of open program documents and looks up root classes across them.
 * gCollectOpenProgramDocuments fills a CPrgDocList from an IPrgDocumentSource; each entry is a raw
 * PRG_DOC_ENTRY record in a CMemBuffer that holds one document reference and an owned path copy,
 * which RemoveAt and ReleaseAll give back. gFindClassByName parses a name into a DATA_TYPE_REF,
 * gFindClassByDataType passes its package and class on, and gFindClassByQualifiedName answers
 * either from a CPrgClassIndex set on the list or by walking the documents. Both routes search in
 * the same order and so find the same first class.
 */
#include "progdoc/prgdoclist.h"

#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"

PRG_DOC_ENTRY* CPrgDocList::Append(CPrgDocData* doc, int64_t index, const char16_t* path) {
    // The record is built locally and copied bytewise into the buffer, so the returned pointer
    // addresses the copy inside the buffer, not this local. The path is duplicated, and the three
    // stamp fields start at 0.
    PRG_DOC_ENTRY entry = {doc, index, gDupText(path), 0, 0, 0};
    if (doc) doc->AddRef();
    entries_.Append(&entry, sizeof entry);
    return GetAt(GetCount() - 1);
}

void CPrgDocList::RemoveAt(int64_t i) {
    // An index out of range does nothing, so nothing is released twice.
    if (i < 0 || i >= GetCount()) return;
    PRG_DOC_ENTRY* entry = GetAt(i);
    if (entry->doc) entry->doc->Release();
    if (entry->path) MFreeMemory(entry->path);
    // Remove takes a byte offset and length: for i = 2 it drops bytes 80 to 119 and closes the
    // gap.
    entries_.Remove(i * int64_t(sizeof(PRG_DOC_ENTRY)), sizeof(PRG_DOC_ENTRY));
}

void CPrgDocList::ReleaseAll() {
    for (int64_t i = 0; i < GetCount(); ++i) {
        PRG_DOC_ENTRY* entry = GetAt(i);
        if (entry->doc) entry->doc->Release();
        if (entry->path) MFreeMemory(entry->path);
    }
    // The buffer is freed once, after the loop, rather than entry by entry.
    entries_.Free();
}

// Compares pointers only; a document listed twice answers its first position.
int64_t CPrgDocList::IndexOf(const CPrgDocData* doc) const {
    for (int64_t i = 0; i < GetCount(); ++i)
        if (GetAt(i)->doc == doc) return i;
    return -1;
}

void gCollectOpenProgramDocuments(IPrgDocumentSource& source, CPrgDocList& list) {
    int64_t count = source.GetDocumentCount();
    for (int64_t i = 0; i < count; ++i) {
        CComDocData* data = source.GetDocData(i, PRG_DOC_DATA_ID);
        // The static_cast below is only sound because the data id names a CPrgDocData, so a
        // mismatch is skipped here as well.
        if (!data || gTextCmp(data->GetDataId(), PRG_DOC_DATA_ID) != 0) continue;
        auto* doc = static_cast<CPrgDocData*>(data);
        // Skipped documents leave gaps, because each entry keeps the source's index i, not its
        // list position.
        if (doc->GetRootGroup().IsEmpty()) continue;
        list.Append(doc, i, source.GetDocumentPath(i));
    }
}

namespace {

// The hash is a cheap filter and the text decides. A document without a package element counts as
// package "" with hash 0.
bool HasPackage(const CPrgDocData* doc, const char16_t* package, uint32_t hash) {
    const CPrgElement* p = doc->GetPackageElement();
    const char16_t* text = p ? p->GetText() : u"";
    uint32_t text_hash = p ? p->GetTextHash() : 0;
    return text_hash == hash && gTextCmp(text, package) == 0;
}

// Appends the matching root classes of one document; answers the first.
CPrgElement* FindInDocument(const CPrgDocData* doc, const char16_t* name, uint32_t hash, bool public_only,
                            CMemBuffer* matches, CPrgElement* first) {
    const CPrgElementGroup& root = doc->GetRootGroup();
    for (int64_t i = 0; i < root.GetCount(); ++i) {
        CPrgElement* e = root.GetElementAt(i);
        // The caller's `first` is carried across documents, so the answer is the first match in
        // the whole walk.
        if (e->GetType() != PRG_CLASS || e->GetTextHash() != hash || gTextCmp(e->GetText(), name) != 0) continue;
        if (public_only && !(e->GetDeclFlags() & PRG_DECL_PUBLIC)) continue;
        if (!first) first = e;
        if (!matches) return first;
        matches->AppendPointer(e);
    }
    return first;
}

// gFindClassByQualifiedName over the class index: the same classes in the
// same order as the walk over the documents.
CPrgElement* FindIndexedClass(const CPrgClassIndex& index, const CPrgElement* asking, const char16_t* package,
                              uint32_t package_hash, const char16_t* name, uint32_t name_hash, CMemBuffer* matches) {
    // The index is keyed by hash alone, so every entry below still compares its text against the
    // name.
    const std::vector<CPrgClassIndex::Entry>* entries = index.WithHash(name_hash);
    if (!entries) return nullptr;
    CPrgElement* first = nullptr;
    auto take = [&](CPrgElement* e) {
        if (!first) first = e;
        if (matches) matches->AppendPointer(e);
    };
    if (package && *package) {
        for (const CPrgClassIndex::Entry& entry : *entries) {
            if (gTextCmp(entry.element->GetText(), name) != 0 || !HasPackage(entry.doc, package, package_hash))
                continue;
            take(entry.element);
            if (!matches) return first;
        }
        return first;
    }
    // With no asking element, the own package is "" with hash 0, matching only documents without a
    // named package.
    const CPrgElement* own = asking ? asking->GetPackageElement() : nullptr;
    const char16_t* own_name = own ? own->GetText() : u"";
    uint32_t own_hash = own ? own->GetTextHash() : 0;
    for (const CPrgClassIndex::Entry& entry : *entries) {
        if (gTextCmp(entry.element->GetText(), name) != 0 || !HasPackage(entry.doc, own_name, own_hash)) continue;
        take(entry.element);
        if (!matches) return first;
    }
    // Other packages are tried only when the own package gave nothing, even when a match list is
    // being filled.
    if (first) return first;
    for (const CPrgClassIndex::Entry& entry : *entries) {
        // Own-package documents are left out here because the first pass already took all their
        // classes, public or not.
        if (gTextCmp(entry.element->GetText(), name) != 0 || HasPackage(entry.doc, own_name, own_hash)) continue;
        if (!(entry.element->GetDeclFlags() & PRG_DECL_PUBLIC)) continue;
        take(entry.element);
        if (!matches) return first;
    }
    return first;
}

}  // namespace

// Recording the count lets IsFor reject the index once the list grows or shrinks. Entries go in
// document order, then root order, matching the walk.
CPrgClassIndex::CPrgClassIndex(const CPrgDocList& list) : list_(&list), count_(list.GetCount()) {
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        const CPrgDocData* doc = list.GetAt(i)->doc;
        if (!doc) continue;
        const CPrgElementGroup& root = doc->GetRootGroup();
        for (int64_t k = 0; k < root.GetCount(); ++k) {
            CPrgElement* e = root.GetElementAt(k);
            if (e->GetType() == PRG_CLASS) by_hash_[e->GetTextHash()].push_back(Entry{e, doc});
        }
    }
}

PRG_DOC_ENTRY* gFindDocumentByPackage(const CPrgDocList& list, const char16_t* package, uint32_t hash) {
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        PRG_DOC_ENTRY* entry = list.GetAt(i);
        // A null package is compared as "".
        if (entry->doc && HasPackage(entry->doc, package ? package : u"", hash)) return entry;
    }
    return nullptr;
}

CPrgElement* gFindClassByQualifiedName(const CPrgDocList& list, const CPrgElement* asking, const char16_t* package,
                                       uint32_t package_hash, const char16_t* name, uint32_t name_hash,
                                       CMemBuffer* matches) {
    // A null or empty name finds nothing.
    if (!name || !*name) return nullptr;
    // The index is used only when it was built from this very list and the list still holds the
    // same number of documents.
    if (const CPrgClassIndex* index = list.GetClassIndex(); index && index->IsFor(list))
        return FindIndexedClass(*index, asking, package, package_hash, name, name_hash, matches);
    CPrgElement* first = nullptr;
    if (package && *package) {
        for (int64_t i = 0; i < list.GetCount(); ++i) {
            const CPrgDocData* doc = list.GetAt(i)->doc;
            if (!doc || !HasPackage(doc, package, package_hash)) continue;
            first = FindInDocument(doc, name, name_hash, false, matches, first);
            // Without a match list, the first hit ends the search.
            if (first && !matches) return first;
        }
        return first;
    }
    // The asking element's own package first.
    const CPrgElement* own = asking ? asking->GetPackageElement() : nullptr;
    const char16_t* own_name = own ? own->GetText() : u"";
    uint32_t own_hash = own ? own->GetTextHash() : 0;
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        const CPrgDocData* doc = list.GetAt(i)->doc;
        if (!doc || !HasPackage(doc, own_name, own_hash)) continue;
        first = FindInDocument(doc, name, name_hash, false, matches, first);
        if (first && !matches) return first;
    }
    if (first) return first;
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        const CPrgDocData* doc = list.GetAt(i)->doc;
        if (!doc || HasPackage(doc, own_name, own_hash)) continue;
        first = FindInDocument(doc, name, name_hash, true, matches, first);
        if (first && !matches) return first;
    }
    return first;
}

CPrgElement* gFindClassByDataType(const CPrgDocList& list, const CPrgElement* asking, const DATA_TYPE_REF& type,
                                  CMemBuffer* matches) {
    if (!type.IsClassType()) return nullptr;
    return gFindClassByQualifiedName(list, asking, type.GetPackage(), type.package_hash, type.GetClassName(),
                                     type.class_hash, matches);
}

CPrgElement* gFindClassByName(const CPrgDocList& list, const CPrgElement* asking, const char16_t* name,
                              CMemBuffer* matches) {
    DATA_TYPE_REF type;
    CPrgElement* found = nullptr;
    // A parse result of 0 means success. The parsed type is freed whether or not parsing
    // succeeded.
    if (gParseDataTypeName(name, type) == 0) found = gFindClassByDataType(list, asking, type, matches);
    gFreeDataTypeName(type);
    return found;
}
