// Stores of rows {key text, value text} behind the text property tables.
//
// Keys and values are owned heap copies held in two parallel pointer arrays
// (an empty text is held as null and reads as ""). The kinds differ in how
// they keep the keys: in insertion order (a key may repeat), sorted with
// repeats, or sorted and unique.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "foundation/membuffer.h"
#include "foundation/sortarray.h"

class CBaseInputStream;
class CBaseOutputStream;

enum : int {
    TABLE_STORE_NOT_SORTED = 0,
    TABLE_STORE_SORTED = 1,
    TABLE_STORE_UNIQUE = 2,
};

class CTableStore : public CCommonBase {
public:
    CTableStore() : values_(256) {}
    CTableStore(const CTableStore&) = delete;
    CTableStore& operator=(const CTableStore&) = delete;
    // Frees the values; each kind's key array frees the keys.
    virtual ~CTableStore() { values_.FreeTextArray(); }

    // Empties both arrays.
    virtual void RemoveAll();
    // Swaps / replaces the contents with those of a store of the same kind;
    // false (nothing done) for another kind.
    virtual bool SwapWith(CTableStore& other);
    virtual bool CopyFrom(const CTableStore& other);
    // Adds every row of another store through Add.
    virtual void AddAll(const CTableStore& other);
    // Adds every row of another store with its key turned into prefix.key.
    virtual void AddAllWithPrefix(const char16_t* prefix, const CTableStore& other);
    // Adds the rows of another store whose key starts with prefix and '.',
    // with that part removed.
    virtual void AddGroup(const char16_t* prefix, const CTableStore& other);
    // Adds a row as the kind does; answers its index.
    virtual int64_t Add(const char16_t* key, const char16_t* value) = 0;
    virtual void RemoveAt(int64_t i);
    virtual int64_t GetCount() const { return values_.GetItemCount(); }
    // "" for none.
    virtual const char16_t* GetKeyAt(int64_t i) const { return Keys().GetTextAt(i); }
    virtual const char16_t* GetValueAt(int64_t i) const { return values_.GetTextAt(i); }
    virtual void SetValueAt(int64_t i, const char16_t* value);
    // FindKey, then SetValueAt, or Add when absent; answers the row's index.
    virtual int64_t SetValue(const char16_t* key, const char16_t* value);
    // Index of the first / last row with the key, -1 when absent.
    virtual int64_t FindKey(const char16_t* key) const = 0;
    virtual int64_t FindLastKey(const char16_t* key) const = 0;
    // The key array, then the value array, as text arrays; answers whether
    // the stream is good.
    virtual bool Save(CBaseOutputStream& stream) const;
    // Reads what Save wrote. On failure the store is unchanged and the stream
    // holds the error (two arrays of different lengths are bad data).
    virtual bool Load(CBaseInputStream& stream);
    virtual int GetStoreKind() const = 0;

    // Appends rows first .. first + count - 1 in the text form of a property
    // table: rows sharing a first key segment go into a braced block under
    // that segment, 4 blanks of indent per depth, every line ended by CR LF.
    // The rows' keys must be in sorted order and begin with `prefix` (which
    // is empty or ends with '.').
    void WriteText(CMemBuffer& out, int64_t first, int64_t count, const char16_t* prefix, int depth) const;

protected:
    virtual CMemBuffer& Keys() = 0;
    virtual const CMemBuffer& Keys() const = 0;

    CMemBuffer values_;
};

// A new empty store of a kind (TABLE_STORE_*); null for an unknown kind.
CTableStore* gNewTableStore(int kind);

// Keys sorted by UTF-16 unit values, each once: Add of a present key
// replaces its value.
class CUniqueTableStore : public CTableStore {
public:
    int64_t Add(const char16_t* key, const char16_t* value) override;
    int64_t FindKey(const char16_t* key) const override { return keys_.Find(key ? key : u""); }
    int64_t FindLastKey(const char16_t* key) const override { return FindKey(key); }
    int GetStoreKind() const override { return TABLE_STORE_UNIQUE; }

protected:
    CMemBuffer& Keys() override { return keys_.GetBuffer(); }
    const CMemBuffer& Keys() const override { return keys_.GetBuffer(); }

private:
    CUniqueStringArray keys_{256};
};

// Keys sorted, repeats allowed: a new row goes behind the rows of an equal
// key.
class CSortedTableStore : public CTableStore {
public:
    int64_t Add(const char16_t* key, const char16_t* value) override;
    int64_t FindKey(const char16_t* key) const override { return keys_.FindFirst(key ? key : u""); }
    int64_t FindLastKey(const char16_t* key) const override { return keys_.FindLast(key ? key : u""); }
    int GetStoreKind() const override { return TABLE_STORE_SORTED; }

protected:
    CMemBuffer& Keys() override { return keys_.GetBuffer(); }
    const CMemBuffer& Keys() const override { return keys_.GetBuffer(); }

private:
    CMStringSortArray keys_{256};
};

// Rows in insertion order; a key may repeat. Look-ups go through an index
// of the keys (first and last row of each), kept up to date by Add and built
// again after any other change of the keys.
class CNotSortedTableStore : public CTableStore {
public:
    CNotSortedTableStore() { keys_.SetGrowStep(256); }
    int64_t Add(const char16_t* key, const char16_t* value) override;
    int64_t FindKey(const char16_t* key) const override;
    int64_t FindLastKey(const char16_t* key) const override;
    int GetStoreKind() const override { return TABLE_STORE_NOT_SORTED; }

protected:
    CMemBuffer& Keys() override {
        index_valid_ = false;  // the caller may change the keys
        return keys_;
    }
    const CMemBuffer& Keys() const override { return keys_; }

private:
    struct Rows {
        int64_t first;
        int64_t last;
    };
    const Rows* FindRows(const char16_t* key) const;

    CMemBlockArray keys_;
    // Views of the key texts, which stay in place until a key is removed.
    mutable std::unordered_map<std::u16string_view, Rows> index_;
    mutable bool index_valid_ = false;
};
