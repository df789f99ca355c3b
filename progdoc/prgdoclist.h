// Program-document lists: the open program documents of a project, as the
// compile pre-processor, the code generator and the editor's input
// assistance see them, and the class and package look-ups over such a list.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/membuffer.h"

class CComDocData;
class CPrgClassIndex;
class CPrgDocData;
class CPrgElement;

// One listed document (40 bytes).
struct PRG_DOC_ENTRY {
    CPrgDocData* doc;   // one reference held by the list
    int64_t index;      // position of the document in its project's list
    char16_t* path;     // owned copy, null when the document has none
    uint32_t file_size;  // 0 from the collector; stamps of the compile cache
    uint32_t time_low;
    uint32_t time_high;

    const char16_t* GetPath() const { return path ? path : u""; }
};
static_assert(sizeof(PRG_DOC_ENTRY) == 40);

class CPrgDocList : public CCommonBase {
public:
    CPrgDocList() : entries_(16 * int64_t(sizeof(PRG_DOC_ENTRY))) {}
    CPrgDocList(const CPrgDocList&) = delete;
    CPrgDocList& operator=(const CPrgDocList&) = delete;
    ~CPrgDocList() { ReleaseAll(); }

    int64_t GetCount() const { return entries_.GetLength() / int64_t(sizeof(PRG_DOC_ENTRY)); }
    PRG_DOC_ENTRY* GetAt(int64_t i) const { return reinterpret_cast<PRG_DOC_ENTRY*>(entries_.GetData()) + i; }
    // Appends an entry, taking a reference to the document.
    PRG_DOC_ENTRY* Append(CPrgDocData* doc, int64_t index, const char16_t* path);
    // Releases the entry's document and closes the gap.
    void RemoveAt(int64_t i);
    // Releases every document and frees the list.
    void ReleaseAll();
    // Index of a document in the list, -1 when absent.
    int64_t IndexOf(const CPrgDocData* doc) const;

    // The class look-ups below answer from the index while one is set (and
    // the list holds as many documents as when it was made); whoever sets
    // it keeps the documents' classes and packages as they were, and clears
    // it before they change.
    void SetClassIndex(const CPrgClassIndex* index) { class_index_ = index; }
    const CPrgClassIndex* GetClassIndex() const { return class_index_; }

private:
    CMemBuffer entries_;
    const CPrgClassIndex* class_index_ = nullptr;
};

// The root classes of a list's documents by name, in document order, so that
// a look-up costs the classes of that name rather than every document.
class CPrgClassIndex {
public:
    struct Entry {
        CPrgElement* element;
        const CPrgDocData* doc;
    };
    explicit CPrgClassIndex(const CPrgDocList& list);
    bool IsFor(const CPrgDocList& list) const { return &list == list_ && list.GetCount() == count_; }
    // The classes whose name has this hash (others may share it), in order.
    const std::vector<Entry>* WithHash(uint32_t name_hash) const {
        auto at = by_hash_.find(name_hash);
        return at == by_hash_.end() ? nullptr : &at->second;
    }

private:
    const CPrgDocList* list_;
    int64_t count_;
    std::unordered_map<uint32_t, std::vector<Entry>> by_hash_;
};

// Where the open documents of a project come from (the IDE's project
// instance information answers it).
class IPrgDocumentSource {
public:
    virtual int64_t GetDocumentCount() = 0;
    // The document's data when its data id equals `data_id` exactly, else
    // null; no reference is added.
    virtual CComDocData* GetDocData(int64_t index, const char16_t* data_id) = 0;
    // The document's path, "" when it has none.
    virtual const char16_t* GetDocumentPath(int64_t index) = 0;

protected:
    ~IPrgDocumentSource() = default;
};

// Appends every program document of the source whose root group holds at
// least one element: {document (a reference taken), index, path, 0, 0}.
void gCollectOpenProgramDocuments(IPrgDocumentSource& source, CPrgDocList& list);

// The entry whose package element has this main text and hash; null when none.
PRG_DOC_ENTRY* gFindDocumentByPackage(const CPrgDocList& list, const char16_t* package, uint32_t hash);

// The root class named by a package and a class name across the list. With a
// package: the documents of that package. Without one: the documents of the
// asking element's own package first, then, when nothing is found there, the
// other packages' public classes. The first match is answered; with a match
// list, every match (CPrgElement*) is appended to it.
CPrgElement* gFindClassByQualifiedName(const CPrgDocList& list, const CPrgElement* asking, const char16_t* package,
                                       uint32_t package_hash, const char16_t* name, uint32_t name_hash,
                                       CMemBuffer* matches);

struct DATA_TYPE_REF;

// The class named by a parsed data type (class types only: a basic type or
// an empty class name finds nothing); `asking` is the element whose package
// comes first.
CPrgElement* gFindClassByDataType(const CPrgDocList& list, const CPrgElement* asking, const DATA_TYPE_REF& type,
                                  CMemBuffer* matches);
// Parses the name as a data type, then finds its class.
CPrgElement* gFindClassByName(const CPrgDocList& list, const CPrgElement* asking, const char16_t* name,
                              CMemBuffer* matches);
