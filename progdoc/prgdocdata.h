// The in-memory content of one program document: the root element group
// with all elements, the map from element id to element, the id counter and
// the display-row count. Its serialiser reads and writes the program
// document file form (prgdocfile.cpp).
#pragma once

#include <cstdint>

#include "foundation/hashmap.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

class CRc4SharedKeystream;

// Content object of a document, asked for by its data id.
class CComDocData : public CComObjectFS {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CComDocData");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || CComObjectFS::IsKindOf(name);
    }

    virtual const char16_t* GetDataId() const = 0;
    virtual void ResetContent() = 0;
    // Sets or clears bit 0 of the flag word; a changed word passes FilterFlags.
    virtual void SetReadOnly(bool read_only);
    virtual bool IsReadOnly() const { return (GetFlagWord() & 1) != 0; }
};

// Flag word bits of a program document.
enum : uint32_t {
    PRG_DOC_READ_ONLY = 0x1,
    PRG_DOC_EXCLUDED = 0x4,  // walks over a document list may skip it
};

inline constexpr const char16_t* PRG_DOC_DATA_ID = u"zerin.prg_doc_data.mem.1";

class CPrgDocData : public CComDocData {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CPrgDocData");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || CComDocData::IsKindOf(name);
    }

    // A new document holds a package (id 1) and a class (id 2), renumbered.
    CPrgDocData();
    ~CPrgDocData() override;

    const char16_t* GetDataId() const override { return PRG_DOC_DATA_ID; }
    // Removes every element; flag word, next id and row count become 0.
    void ResetContent() override;

    // The program document file form. A failed Load changes nothing.
    bool Load(CBaseInputStream& stream, void* context) override;
    bool Save(CBaseOutputStream& stream) override;
    // Save with the start state of a shared keystream in place of a fresh
    // state (null: a fresh state, as Save): for many documents saved at once,
    // where making each one's keystream anew would cost more than the rest
    // of the save.
    bool SaveSharingKeystream(CBaseOutputStream& stream, CRc4SharedKeystream* shared);

    CPrgElementGroup& GetRootGroup() { return root_; }
    const CPrgElementGroup& GetRootGroup() const { return root_; }
    CPrgElement* GetPackageElement() const;

    // The last id given; the next element gets next id + 1.
    int64_t GetNextId() const { return next_id_; }
    void SetNextId(int64_t next_id) { next_id_ = next_id; }
    // Advances the counter and answers the new id (never 0: -1 wraps to 1).
    uint64_t TakeNextId();
    int64_t GetRowCount() const { return row_count_; }

    // --- id map ---
    CPrgElement* FindElementById(uint64_t id) const;
    // Enters an element under its id (an id present is given to the new element).
    void EnterElement(CPrgElement* element);
    // Makes the id map ready for about `count` elements (a reader that
    // knows how many may come).
    void ReserveIds(int64_t count);
    // Drops the id when it maps to this very element.
    void DropElement(const CPrgElement* element);
    int64_t GetIdMapCount() const;
    bool IsDestroying() const { return destroying_; }

    // Exchanges the whole content (flags, root elements, counters, id maps)
    // with another document and re-points the root elements' owner.
    void SwapContent(CPrgDocData& other);
    // Gives every element its serial number and first display row.
    void NumberRows();
    // The row count and the largest serial number that a reader that
    // numbered the elements as it read them found.
    void SetRowCount(int64_t rows, int64_t largest_serial) {
        row_count_ = rows;
        largest_serial_ = largest_serial;
    }
    // The largest serial number the last numbering gave (0 when none): the
    // widest line number a viewer of the document shows.
    int64_t GetLargestSerialNumber() const { return largest_serial_; }

private:
    CPrgElementGroup root_;
    int64_t next_id_ = 0;
    int64_t row_count_ = 0;
    int64_t largest_serial_ = 0;
    // Ids are handed out one after another, so the id map puts them in
    // buckets one after another: a map filled while a document is read then
    // writes its buckets in order instead of all over the array.
    class CIdMap final : public CMPtrHashMap<CPrgElement> {
    public:
        using CMPtrHashMap::CMPtrHashMap;
        int64_t HashKey(const uint64_t& id) const override { return int64_t(id % uint64_t(GetBucketCount())); }
    };
    // Every element of the document, parse-tree sub-elements included.
    CIdMap id_map_{HASH_BUCKETS_LARGE, 128};
    bool destroying_ = false;
};

// Whether an element and everything below it stands where it may. With a
// list (of CPrgElement*), every failing element is appended and the check
// goes on; without one, the first failure ends it.
bool gCheckElementTree(const CPrgElement* element, CMemBuffer* failures);
