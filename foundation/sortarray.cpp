/*
 * Implements sorted arrays of owned text copies. The case-sensitive class compares with gTextCmp;
 * the two case-insensitive classes override Compare with gTextICmp, and the shared insert, search
 * and sort code picks that up through the virtual call. Insertion finds its position with
 * gSortedSearch and stores a copy of the text there.
 */
#include "foundation/sortarray.h"

#include "platform/wtext.h"

int CMStringSortArray::Compare(const char16_t* a, const char16_t* b) const { return gTextCmp(a, b); }

int CIStringSortArray::Compare(const char16_t* a, const char16_t* b) const { return gTextICmp(a, b); }

int CIUniqueStringArray::Compare(const char16_t* a, const char16_t* b) const { return gTextICmp(a, b); }

int64_t CMStringSortArray::Insert(const char16_t* text, bool after_equal) {
    int64_t i = gSortedSearch(GetCount(), [&](int64_t k) { return Compare(text, Raw(k)); }, after_equal, false, nullptr);
    texts_.InsertTextCopyAt(i, text);
    return i;
}

int64_t CMStringSortArray::InsertUnique(const char16_t* text, int64_t* out_index) {
    int64_t equal = -1;
    int64_t i = gSortedSearch(GetCount(), [&](int64_t k) { return Compare(text, Raw(k)); }, false, true, &equal);
    // A negative position means an equal text is already present; its index is reported through
    // out_index, and nothing is inserted.
    if (i < 0) {
        if (out_index) *out_index = equal;
        return -1;
    }
    texts_.InsertTextCopyAt(i, text);
    if (out_index) *out_index = i;
    return i;
}

int64_t CMStringSortArray::Find(const char16_t* text) const {
    return gSortedFind(GetCount(), [&](int64_t k) { return Compare(text, Raw(k)); });
}

int64_t CMStringSortArray::FindFirst(const char16_t* text) const {
    int64_t i = Find(text);
    while (i > 0 && Compare(Raw(i - 1), text) == 0) --i;
    return i;
}

int64_t CMStringSortArray::FindLast(const char16_t* text) const {
    int64_t i = Find(text);
    if (i < 0) return -1;
    while (i + 1 < GetCount() && Compare(Raw(i + 1), text) == 0) ++i;
    return i;
}

void CMStringSortArray::Sort() {
    int64_t n = GetCount();
    void** p = texts_.GetPointers();
    // A Shell sort with gaps n/2, n/4 and so on down to 1 (10 texts use 5, 2, 1) that moves only
    // pointers; it is not stable, so equal texts may change order.
    for (int64_t gap = n / 2; gap > 0; gap /= 2) {
        for (int64_t i = gap; i < n; ++i) {
            void* t = p[i];
            int64_t j = i;
            while (j >= gap && Compare(static_cast<const char16_t*>(t), static_cast<const char16_t*>(p[j - gap])) < 0) {
                p[j] = p[j - gap];
                j -= gap;
            }
            p[j] = t;
        }
    }
}

void CMStringSortArray::CopyFrom(const CMStringSortArray& other) {
    // A self-copy returns early, because RemoveAll would free the texts before they could be
    // copied.
    if (&other == this) return;
    RemoveAll();
    CMemBuffer::AppendTextCopies(texts_, other.texts_);
}
