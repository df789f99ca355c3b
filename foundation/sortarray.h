// Arrays kept sorted by a virtual comparison, with binary search for lookup
// and insertion: sorted arrays allow equal items, unique arrays refuse them.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/membuffer.h"

// The insertion search shared by all sorted arrays. cmp(i) compares the item
// being placed with item i of the n items. Without an equal item the answer is
// the insertion index. With one: `unique` answers -1 (the equal item's index
// in *equal_at when given); otherwise without `after_equal` the index of the
// equal item met, with it the index behind the run of equal items.
template <typename Cmp>
int64_t gSortedSearch(int64_t n, Cmp cmp, bool after_equal, bool unique, int64_t* equal_at) {
    if (n == 0 || cmp(0) < 0) return 0;
    if (cmp(n - 1) > 0) return n;
    int64_t lo = 0, hi = n - 1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        int c = cmp(mid);
        if (c < 0) {
            hi = mid - 1;
        } else if (c > 0) {
            lo = mid + 1;
        } else {
            if (unique) {
                if (equal_at) *equal_at = mid;
                return -1;
            }
            if (!after_equal) return mid;
            if (mid + 1 > hi || cmp(mid + 1) != 0) return mid + 1;
            lo = mid + 1;
        }
    }
    return lo;
}

// Index of an item that compares equal, -1 when none.
template <typename Cmp>
int64_t gSortedFind(int64_t n, Cmp cmp) {
    int64_t lo = 0, hi = n - 1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        int c = cmp(mid);
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

// A sorted array of items of a plain type T (8-byte numbers and pointers;
// larger records such as property records work the same way).
template <typename T>
class CSortArray : public CCommonBase {
    static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");

public:
    explicit CSortArray(int64_t grow_step = 256) : items_(grow_step) {}
    CSortArray(const CSortArray&) = delete;
    CSortArray& operator=(const CSortArray&) = delete;

    // Inserts at the place found by binary search; answers the index.
    virtual int64_t Insert(const T& item, bool after_equal = false) {
        int64_t i = gSortedSearch(GetCount(), [&](int64_t k) { return Compare(&item, &At(k)); }, after_equal, false, nullptr);
        InsertAt(i, item);
        return i;
    }
    virtual int64_t Add(const T& item) { return Insert(item, false); }
    // Negative, 0 or positive.
    virtual int Compare(const T* a, const T* b) const = 0;
    virtual ~CSortArray() = default;

    int64_t Find(const T& item) const {
        return gSortedFind(GetCount(), [&](int64_t k) { return Compare(&item, &At(k)); });
    }
    int64_t GetCount() const { return items_.GetLength() / int64_t(sizeof(T)); }
    bool IsEmpty() const { return items_.GetLength() == 0; }
    const T& GetAt(int64_t i) const { return At(i); }
    T& GetAt(int64_t i) { return reinterpret_cast<T*>(items_.GetData())[i]; }
    const T& operator[](int64_t i) const { return At(i); }
    T* GetData() const { return reinterpret_cast<T*>(items_.GetData()); }
    void RemoveAt(int64_t i, int64_t n = 1) {
        if (i < 0 || n <= 0 || i >= GetCount()) return;
        if (n > GetCount() - i) n = GetCount() - i;
        items_.Remove(i * int64_t(sizeof(T)), n * int64_t(sizeof(T)));
    }
    // Frees the storage (items are not owned).
    void RemoveAll() { items_.Free(); }
    CMemBuffer& GetBuffer() { return items_; }
    const CMemBuffer& GetBuffer() const { return items_; }

protected:
    const T& At(int64_t i) const { return reinterpret_cast<const T*>(items_.GetData())[i]; }
    void InsertAt(int64_t i, const T& item) { items_.Insert(i * int64_t(sizeof(T)), &item, int64_t(sizeof(T))); }

    CMemBuffer items_;
};

// A sorted array that refuses an item equal to one present.
template <typename T>
class CUniqueArray : public CSortArray<T> {
public:
    using CSortArray<T>::CSortArray;
    // -1 when an equal item is present, else the index of the inserted item.
    int64_t Add(const T& item) override { return AddUniqueIndex(item, nullptr); }
    // As Add; *out_index receives the index of the present or the new item.
    int64_t AddUniqueIndex(const T& item, int64_t* out_index) {
        int64_t equal = -1;
        int64_t i = gSortedSearch(this->GetCount(), [&](int64_t k) { return this->Compare(&item, &this->At(k)); }, false, true, &equal);
        if (i < 0) {
            if (out_index) *out_index = equal;
            return -1;
        }
        this->InsertAt(i, item);
        if (out_index) *out_index = i;
        return i;
    }
};

// Orders 8-byte items as unsigned 64-bit numbers (pointers by address).
template <typename T>
inline int gCompareAsU64(const T* a, const T* b) {
    static_assert(sizeof(T) == 8, "numeric arrays hold 8-byte items");
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x < y ? -1 : x > y ? 1 : 0;
}

template <typename T = uint64_t>
class CNumSortArray : public CSortArray<T> {
public:
    using CSortArray<T>::CSortArray;
    int Compare(const T* a, const T* b) const override { return gCompareAsU64(a, b); }
};

template <typename T = uint64_t>
class CNumUniqueArray : public CUniqueArray<T> {
public:
    using CUniqueArray<T>::CUniqueArray;
    int Compare(const T* a, const T* b) const override { return gCompareAsU64(a, b); }
};

// A sorted array of UTF-16 texts that it owns (gDupText copies; an empty
// text is held as null and reads as ""). Equal texts are allowed.
class CMStringSortArray : public CCommonBase {
public:
    explicit CMStringSortArray(int64_t grow_step = 256) : texts_(grow_step) {}
    CMStringSortArray(const CMStringSortArray&) = delete;
    CMStringSortArray& operator=(const CMStringSortArray&) = delete;

    // Inserts a copy at its place; answers the index (-1 when refused).
    virtual int64_t Add(const char16_t* text) { return Insert(text, false); }
    // Unit by unit as unsigned 16-bit values; null reads as "".
    virtual int Compare(const char16_t* a, const char16_t* b) const;
    virtual ~CMStringSortArray() { RemoveAll(); }

    // Inserts a copy; with after_equal behind the run of equal texts.
    int64_t Insert(const char16_t* text, bool after_equal);
    // -1 when an equal text is present (its index in *out_index); otherwise
    // inserts a copy and answers its index (also in *out_index).
    int64_t InsertUnique(const char16_t* text, int64_t* out_index);
    int64_t Find(const char16_t* text) const;
    // The first / last of a run of equal texts; -1 when none.
    int64_t FindFirst(const char16_t* text) const;
    int64_t FindLast(const char16_t* text) const;
    // Shell sort in place (for texts that were put in unsorted).
    void Sort();
    // Frees every text and the storage.
    void RemoveAll() { texts_.FreeTextArray(); }
    void RemoveAt(int64_t i) { texts_.RemoveTextsAt(i, 1); }
    // Replaces the contents by copies of another array's texts, in its order.
    void CopyFrom(const CMStringSortArray& other);
    void Swap(CMStringSortArray& other) { texts_.Swap(other.texts_); }

    int64_t GetCount() const { return texts_.GetItemCount(); }
    const char16_t* GetAt(int64_t i) const { return texts_.GetTextAt(i); }
    CMemBuffer& GetBuffer() { return texts_; }
    const CMemBuffer& GetBuffer() const { return texts_; }

protected:
    const char16_t* Raw(int64_t i) const { return static_cast<const char16_t*>(texts_.GetPointerAt(i)); }
    CMemBuffer texts_;
};

// Ignores the case of ASCII letters.
class CIStringSortArray : public CMStringSortArray {
public:
    using CMStringSortArray::CMStringSortArray;
    int Compare(const char16_t* a, const char16_t* b) const override;
};

// Refuses a text equal to one present (Add answers -1).
class CUniqueStringArray : public CMStringSortArray {
public:
    using CMStringSortArray::CMStringSortArray;
    int64_t Add(const char16_t* text) override { return InsertUnique(text, nullptr); }
};

class CIUniqueStringArray : public CUniqueStringArray {
public:
    using CUniqueStringArray::CUniqueStringArray;
    int Compare(const char16_t* a, const char16_t* b) const override;
};
