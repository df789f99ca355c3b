// Element groups: the ordered lists that hold program elements. A group
// belongs to a document (null for a free group) and to a parent element
// (null for the document's root group); each element pointer in it holds one
// reference.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "progdoc/chunkrecord.h"

class CPrgElement;
class CPrgDocData;

class CPrgElementGroup : public CComObjectFS {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CPrgElementGroup");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || CComObjectFS::IsKindOf(name);
    }

    CPrgElementGroup(CPrgDocData* owner, CPrgElement* parent);
    ~CPrgElementGroup() override;

    CPrgDocData* GetOwnerDocument() const { return owner_; }
    void SetOwnerDocument(CPrgDocData* owner) { owner_ = owner; }
    CPrgElement* GetParentElement() const { return parent_; }
    void SetParentElement(CPrgElement* parent) { parent_ = parent; }

    int64_t GetCount() const { return elements_.GetItemCount(); }
    bool IsEmpty() const { return elements_.GetItemCount() == 0; }
    // The element at a valid index.
    CPrgElement* GetElementAt(int64_t index) const {
        return static_cast<CPrgElement*>(elements_.GetPointerAt(index));
    }
    int64_t IndexOfElement(const CPrgElement* element) const;
    // 0 or 1 = which child group of its parent element this group is; -1 for
    // a root or free group.
    int GetIndexInParent() const;

    // Creates an element with the document's next id (0 in a free group),
    // inserts it at index (appends at or past the end) and enters it into the
    // document's id map. The group holds the one reference.
    CPrgElement* InsertNewElement(int32_t type, int64_t index);
    // Inserts elements whose references the group takes over (parent group set
    // here), entering each into the document's id map in order.
    void InsertElements(int64_t index, CPrgElement* const* elements, int64_t count);
    // Drops the ids from the document's map (not while the document is being
    // torn down), releases the elements and closes the gap.
    void RemoveElements(int64_t start, int64_t count);
    void RemoveAll() { RemoveElements(0, GetCount()); }
    // Moves a run of elements to another group at index.
    void MoveElements(int64_t start, int64_t count, CPrgElementGroup* target, int64_t index);
    // Drops the ids of every element of this group and below from the owner
    // document's map and makes this group and all below it free (no owner).
    // Used before a group or element leaves its document.
    void ForgetDocument();
    // Drops the ids of an element and all below it from `doc` (when the
    // document is not being torn down) and makes its child groups free.
    static void ForgetElementTree(CPrgElement* element, CPrgDocData* doc);
    // Makes this group and all below it belong to `owner`, entering every id
    // into its map.
    void AdoptDocument(CPrgDocData* owner);
    // Re-points the owner document of this group and all below it (ids untouched).
    void RepointDocument(CPrgDocData* owner);
    // Exchanges the element arrays of two groups (no re-pointing).
    void SwapElements(CPrgElementGroup& other) { elements_.Swap(other.elements_); }

private:
    void MakeRoomFor(int64_t count);

    CPrgDocData* owner_;
    CPrgElement* parent_;
    CMemBuffer elements_;  // CPrgElement*; grows as MakeRoomFor says
};
