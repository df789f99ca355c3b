#include "progdoc/prgelementgroup.h"

#include <algorithm>

#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace {

constexpr int64_t kPointer = static_cast<int64_t>(sizeof(void*));
// Room for this many elements when a group gets its first one.
constexpr int64_t kGroupFirstRoom = 4;
// Past this many elements the array grows by this many at a time.
constexpr int64_t kGroupGrowStep = 256;

// Drops the ids of an element and everything below it from `doc` and frees
// its child groups from the document.
void ForgetElement(CPrgElement* element, CPrgDocData* doc) {
    if (doc && !doc->IsDestroying()) doc->DropElement(element);
    for (int i = 0; i < 2; ++i)
        if (CPrgElementGroup* child = element->GetChildGroup(i)) child->ForgetDocument();
}

void AdoptElement(CPrgElement* element, CPrgDocData* doc) {
    if (doc) doc->EnterElement(element);
    for (int i = 0; i < 2; ++i)
        if (CPrgElementGroup* child = element->GetChildGroup(i)) child->AdoptDocument(doc);
}

}  // namespace

void CPrgElementGroup::ForgetElementTree(CPrgElement* element, CPrgDocData* doc) { ForgetElement(element, doc); }

CPrgElementGroup::CPrgElementGroup(CPrgDocData* owner, CPrgElement* parent)
    : owner_(owner), parent_(parent), elements_(kGroupGrowStep * kPointer) {}

CPrgElementGroup::~CPrgElementGroup() {
    for (int64_t i = 0; i < GetCount(); ++i) {
        CPrgElement* element = GetElementAt(i);
        // An element that someone else still holds must not point at this group.
        if (element->RefCount() > 1 && element->GetParentGroup() == this) element->SetParentGroup(nullptr);
        element->Release();
    }
    elements_.Free();
}

int64_t CPrgElementGroup::IndexOfElement(const CPrgElement* element) const {
    for (int64_t i = 0; i < GetCount(); ++i)
        if (GetElementAt(i) == element) return i;
    return -1;
}

int CPrgElementGroup::GetIndexInParent() const {
    if (!parent_) return -1;
    if (parent_->GetChildGroup(0) == this) return 0;
    if (parent_->GetChildGroup(1) == this) return 1;
    return -1;
}

// Most groups hold one or two elements (a statement's arguments): the array
// starts with room for a few and doubles up to the full grow step, so that
// a small group does not take a block of 256 pointers.
void CPrgElementGroup::MakeRoomFor(int64_t count) {
    const int64_t wanted = GetCount() + count;
    if (wanted * kPointer <= elements_.GetCapacity()) return;
    elements_.SetGrowStep(kPointer * std::clamp(wanted, kGroupFirstRoom, kGroupGrowStep));
}

CPrgElement* CPrgElementGroup::InsertNewElement(int32_t type, int64_t index) {
    MakeRoomFor(1);
    uint64_t id = owner_ ? owner_->TakeNextId() : 0;
    CPrgElement* element = new CPrgElement(type, id, this);
    if (index < 0 || index > GetCount()) index = GetCount();
    elements_.InsertPointerAt(index, element);
    if (owner_) owner_->EnterElement(element);
    return element;
}

void CPrgElementGroup::InsertElements(int64_t index, CPrgElement* const* elements, int64_t count) {
    if (count <= 0) return;
    if (index < 0 || index > GetCount()) index = GetCount();
    // A group filled in one go (a group read from a stream) gets room for
    // exactly its elements rather than a whole grow step; later inserts grow
    // it by the step as usual.
    if (elements_.GetCapacity() == 0) {
        const int64_t step = elements_.GetGrowStep();
        elements_.SetGrowStep(kPointer);
        elements_.Append(elements, count * kPointer);
        elements_.SetGrowStep(step);
    } else {
        MakeRoomFor(count);
        elements_.Insert(index * kPointer, elements, count * kPointer);
    }
    for (int64_t i = 0; i < count; ++i) {
        CPrgElement* element = elements[i];
        element->SetParentGroup(this);
        if (owner_) owner_->EnterElement(element);
        // Child groups that do not yet belong to this document join it.
        for (int g = 0; g < 2; ++g) {
            CPrgElementGroup* child = element->GetChildGroup(g);
            if (child && child->GetOwnerDocument() != owner_) {
                child->ForgetDocument();
                child->AdoptDocument(owner_);
            }
        }
    }
}

void CPrgElementGroup::RemoveElements(int64_t start, int64_t count) {
    int64_t total = GetCount();
    if (start < 0 || start >= total || count <= 0) return;
    if (count > total - start) count = total - start;
    bool keep_map = !owner_ || owner_->IsDestroying();
    for (int64_t i = start; i < start + count; ++i) {
        CPrgElement* element = GetElementAt(i);
        if (!keep_map) ForgetElement(element, owner_);
        // An element that someone else still holds no longer points here.
        if (element->RefCount() > 1) element->SetParentGroup(nullptr);
        element->Release();
    }
    elements_.Remove(start * kPointer, count * kPointer);
}

void CPrgElementGroup::MoveElements(int64_t start, int64_t count, CPrgElementGroup* target, int64_t index) {
    int64_t total = GetCount();
    if (!target || start < 0 || start >= total || count <= 0) return;
    if (count > total - start) count = total - start;
    CMemBuffer moving;
    moving.Append(elements_.GetData() + start * kPointer, count * kPointer);
    elements_.Remove(start * kPointer, count * kPointer);
    auto** items = reinterpret_cast<CPrgElement**>(moving.GetData());
    if (target->owner_ != owner_)
        for (int64_t i = 0; i < count; ++i) ForgetElement(items[i], owner_);
    target->InsertElements(index, items, count);
}

void CPrgElementGroup::ForgetDocument() {
    if (!owner_) return;
    for (int64_t i = 0; i < GetCount(); ++i) ForgetElement(GetElementAt(i), owner_);
    owner_ = nullptr;
}

void CPrgElementGroup::AdoptDocument(CPrgDocData* owner) {
    owner_ = owner;
    for (int64_t i = 0; i < GetCount(); ++i) AdoptElement(GetElementAt(i), owner);
}

void CPrgElementGroup::RepointDocument(CPrgDocData* owner) {
    owner_ = owner;
    for (int64_t i = 0; i < GetCount(); ++i) {
        CPrgElement* element = GetElementAt(i);
        for (int g = 0; g < 2; ++g)
            if (CPrgElementGroup* child = element->GetChildGroup(g)) child->RepointDocument(owner);
    }
}
