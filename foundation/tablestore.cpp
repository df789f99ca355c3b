/*
 * Implements the row operations shared by all table stores and the `Add` and look-up of each kind.
 * The base class holds the values in `values_` and reaches each kind's key array through the
 * virtual `Keys()`. Removal, swapping and copying therefore act on both parallel arrays in step.
 * The bulk adders feed every row through the kind's own `Add`, so sorting and uniqueness still
 * apply. `WriteText` turns sorted rows into the braced text form by recursing once per shared key
 * segment. The not-sorted kind looks keys up through a hash index that is built lazily and marked
 * stale whenever a non-const caller takes its key array.
 */
#include "foundation/tablestore.h"

#include <algorithm>

#include <cstring>

#include "foundation/stream.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"

namespace {
// Deeper groups are written as dotted keys on one level; the text reads back
// to the same rows and the writer's recursion stays shallow.
constexpr int kMaxWriteDepth = 32;

// Compares the last m units of out's text with tail byte by byte; it is false when out holds fewer
// units than tail.
bool EndsWith(const CMemBuffer& out, const char16_t* tail) {
    int64_t n = out.GetTextLength();
    int64_t m = int64_t(gTextLen(tail));
    return n >= m && std::memcmp(out.GetText() + (n - m), tail, size_t(m) * 2) == 0;
}


// A number as the reader takes it: an optional sign, digits, and at most one
// '.' with digits on both sides.
bool IsPlainNumber(const char16_t* t) {
    // For example, "-12.5" passes, while "1.", ".5" and "+" fail. Such values are written bare,
    // which matches how the reader takes numbers.
    if (*t == u'+' || *t == u'-') ++t;
    if (!gIsAsciiDigit(*t)) return false;
    while (gIsAsciiDigit(*t)) ++t;
    if (*t == u'.') {
        ++t;
        if (!gIsAsciiDigit(*t)) return false;
        while (gIsAsciiDigit(*t)) ++t;
    }
    return *t == 0;
}

void AppendValue(CMemBuffer& out, const char16_t* value) {
    // An empty value writes only the line end, so the row reads back as a key with no '='.
    if (!*value) {
        out.AppendText(u"\r\n");
        return;
    }
    if (gIsValidName(value) || IsPlainNumber(value)) {
        out.AppendText(u" = ");
        out.AppendText(value);
        out.AppendText(u"\r\n");
        return;
    }
    out.AppendText(u" = \"");
    const char16_t* run = value;
    for (const char16_t* p = value;; ++p) {
        if (*p == u'"' || *p == u'\\' || *p == 0) {
            // For example, a"b first flushes a, then writes a backslash, and the run restarts at
            // the quote, giving "a\"b".
            out.AppendTextN(run, p - run);
            if (*p == 0) break;
            out.AppendChar(u'\\');
            run = p;  // the quote or backslash itself starts the next run
        }
    }
    out.AppendText(u"\"\r\n");
}

// The rows of a store, copied, so that a store can add rows of its own.
struct RowSnapshot {
    CMemBlockArray keys;
    CMemBlockArray values;
    // Copies the key and value of every row by index, in the store's current order.
    explicit RowSnapshot(const CTableStore& store) {
        for (int64_t i = 0; i < store.GetCount(); ++i) {
            keys.AppendTextCopy(store.GetKeyAt(i));
            values.AppendTextCopy(store.GetValueAt(i));
        }
    }
};
}  // namespace

// The caller owns the new store and frees it with delete.
CTableStore* gNewTableStore(int kind) {
    switch (kind) {
    case TABLE_STORE_NOT_SORTED:
        return new CNotSortedTableStore;
    case TABLE_STORE_SORTED:
        return new CSortedTableStore;
    case TABLE_STORE_UNIQUE:
        return new CUniqueTableStore;
    default:
        return nullptr;
    }
}

// Goes through `Keys()`, which for the not-sorted kind also marks its index stale.
void CTableStore::RemoveAll() {
    Keys().FreeTextArray();
    values_.FreeTextArray();
}

bool CTableStore::SwapWith(CTableStore& other) {
    // The kind check keeps both key arrays of the same type before their buffers are exchanged.
    if (other.GetStoreKind() != GetStoreKind()) return false;
    Keys().Swap(other.Keys());
    values_.Swap(other.values_);
    return true;
}

bool CTableStore::CopyFrom(const CTableStore& other) {
    if (other.GetStoreKind() != GetStoreKind()) return false;
    // Without this early return, `RemoveAll` would empty the source before it was copied.
    if (&other == this) return true;
    RemoveAll();
    CMemBuffer::AppendTextCopies(Keys(), other.Keys());
    CMemBuffer::AppendTextCopies(values_, other.values_);
    return true;
}

void CTableStore::AddAll(const CTableStore& other) {
    if (&other == this) {
        // Adding a store to itself while reading its rows would never end for the not-sorted kind,
        // since each `Add` raises `GetCount`. The snapshot fixes the rows to be added.
        RowSnapshot rows(other);
        for (int64_t i = 0; i < rows.keys.GetCount(); ++i) Add(rows.keys.GetTextAt(i), rows.values.GetTextAt(i));
        return;
    }
    for (int64_t i = 0; i < other.GetCount(); ++i) Add(other.GetKeyAt(i), other.GetValueAt(i));
}

void CTableStore::AddAllWithPrefix(const char16_t* prefix, const CTableStore& other) {
    RowSnapshot rows(other);
    CMemBuffer key;
    for (int64_t i = 0; i < rows.keys.GetCount(); ++i) {
        // For example, prefix "a" and key "b" give the key "a.b".
        key.SetText(prefix);
        key.AppendChar(u'.');
        key.AppendText(rows.keys.GetTextAt(i));
        Add(key.GetText(), rows.values.GetTextAt(i));
    }
}

void CTableStore::AddGroup(const char16_t* prefix, const CTableStore& other) {
    RowSnapshot rows(other);
    size_t n = gTextLen(prefix);
    for (int64_t i = 0; i < rows.keys.GetCount(); ++i) {
        const char16_t* key = rows.keys.GetTextAt(i);
        // With prefix "win", the key "win.w" adds "w". The key "window" fails because `key[3]` is
        // 'd', and "win" fails because `key[3]` is 0.
        if (gTextNCmp(key, prefix ? prefix : u"", n) == 0 && key[n] == u'.') Add(key + n + 1, rows.values.GetTextAt(i));
    }
}

void CTableStore::RemoveAt(int64_t i) {
    if (i < 0 || i >= GetCount()) return;
    Keys().RemoveTextsAt(i, 1);
    values_.RemoveTextsAt(i, 1);
}

void CTableStore::SetValueAt(int64_t i, const char16_t* value) {
    if (i < 0 || i >= GetCount()) return;
    char16_t* copy = gDupText(value);  // before the free: value may be the old text
    // A null slot is an empty text, so there is nothing to free.
    if (void* old = values_.GetPointerAt(i)) MFreeMemory(old);
    values_.SetPointerAt(i, copy);
}

int64_t CTableStore::SetValue(const char16_t* key, const char16_t* value) {
    int64_t i = FindKey(key);
    // When the key repeats, only the row `FindKey` answers (the first) gets the new value.
    if (i < 0) return Add(key, value);
    SetValueAt(i, value);
    return i;
}

bool CTableStore::Save(CBaseOutputStream& stream) const {
    stream.WriteTextArray(Keys());
    stream.WriteTextArray(values_);
    return stream.IsOk();
}

bool CTableStore::Load(CBaseInputStream& stream) {
    CMemBlockArray keys, values;
    // Both arrays are read into locals first, so a failed read leaves the store unchanged.
    if (!stream.ReadTextArray(keys) || !stream.ReadTextArray(values)) return false;
    if (keys.GetCount() != values.GetCount()) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    RemoveAll();
    // Rows are re-added through `Add`, so the order of this store's kind applies.
    for (int64_t i = 0; i < keys.GetCount(); ++i) Add(keys.GetTextAt(i), values.GetTextAt(i));
    return true;
}

void CTableStore::WriteText(CMemBuffer& out, int64_t first, int64_t count, const char16_t* prefix, int depth) const {
    if (!prefix) prefix = u"";
    if (first < 0) first = 0;
    // A count past the end stops at `GetCount`. For example, with 10 rows, first 8 and count 5: 5
    // > 2, so last is 10.
    int64_t last = count > GetCount() - first ? GetCount() : first + count;
    size_t prefix_len = gTextLen(prefix);
    // The key less the prefix.
    auto relative = [&](const char16_t* key) {
        // A key that does not start with the prefix is written whole.
        return gTextNCmp(key, prefix, prefix_len) == 0 ? key + prefix_len : key;
    };
    CMemBuffer indent;
    indent.AppendSpaces(int64_t(depth) * 4);
    CMemBuffer sub_prefix;

    for (int64_t i = first; i < last;) {
        const char16_t* key = GetKeyAt(i);
        const char16_t* rel = relative(key);
        // At depth 0, a key that starts with '.' keeps that dot in its first segment; for example,
        // ".Condition" is one segment.
        const char16_t* seg_end = rel + ((depth == 0 && *rel == u'.') ? 1 : 0);
        while (*seg_end && *seg_end != u'.') ++seg_end;
        bool has_dot = *seg_end == u'.';
        size_t seg_len = size_t(seg_end - rel);
        int64_t j = i + 1;
        // Past `kMaxWriteDepth`, j stays at i + 1, so each row is written alone with its full
        // remaining dotted key.
        if (depth < kMaxWriteDepth) {
            for (; j < last; ++j) {
                const char16_t* other = relative(GetKeyAt(j));
                // Sorted order keeps a group's rows together. For example, with segment "a", "a.c"
                // joins the group and "ab" ends it.
                if (gTextNCmp(other, rel, seg_len) != 0 || other[seg_len] != u'.') break;
            }
        }
        // Keys of the rows below start with this row's key up to its segment and '.'.
        sub_prefix.SetTextN(key, (rel - key) + int64_t(seg_len));
        sub_prefix.AppendChar(u'.');
        // Here row i itself lies inside the group: "a.b" and "a.c" become the heading "a" over a
        // block holding "b" and "c". A lone "a.b" is instead written whole by the else branch.
        if (j - i > 1 && has_dot) {
            // rows sharing a first segment that has no row of its own
            if (!EndsWith(out, u"{\r\n")) out.AppendText(u"\r\n");
            out.AppendText(indent.GetText());
            out.AppendTextN(rel, int64_t(seg_len));
            out.AppendText(u"\r\n");
            out.AppendText(indent.GetText());
            out.AppendText(u"{\r\n");
            WriteText(out, i, j - i, sub_prefix.GetText(), depth + 1);
            out.AppendText(indent.GetText());
            out.AppendText(u"}\r\n");
        } else {
            bool children = j - i > 1;
            // A blank line separates a block from what came before, except directly after an
            // opening brace.
            if ((children && !EndsWith(out, u"{\r\n")) || EndsWith(out, u"}\r\n")) out.AppendText(u"\r\n");
            out.AppendText(indent.GetText());
            out.AppendText(rel);
            AppendValue(out, GetValueAt(i));
            if (children) {
                out.AppendText(indent.GetText());
                out.AppendText(u"{\r\n");
                WriteText(out, i + 1, j - i - 1, sub_prefix.GetText(), depth + 1);
                out.AppendText(indent.GetText());
                out.AppendText(u"}\r\n");
            }
        }
        i = j;
    }
}

// ---------------------------------------------------------------------------
// Kinds

int64_t CUniqueTableStore::Add(const char16_t* key, const char16_t* value) {
    int64_t at = -1;
    // A negative answer means the key was present and `at` names its row, whose value is replaced
    // in place.
    if (keys_.InsertUnique(key ? key : u"", &at) < 0) {
        SetValueAt(at, value);
        return at;
    }
    // The value goes in at the key's index, so the two arrays stay parallel.
    values_.InsertPointerAt(at, gDupText(value));
    return at;
}

int64_t CSortedTableStore::Add(const char16_t* key, const char16_t* value) {
    int64_t at = keys_.Insert(key ? key : u"", true);
    values_.InsertPointerAt(at, gDupText(value));
    return at;
}

int64_t CNotSortedTableStore::Add(const char16_t* key, const char16_t* value) {
    // Long tables grow by half their size at a time, not by a fixed step,
    // so that reading many rows costs no more than linear copying.
    int64_t step = std::max<int64_t>(256, keys_.GetLength() / 2);
    keys_.SetGrowStep(step);
    values_.SetGrowStep(step);
    keys_.AppendTextCopy(key);
    values_.AppendPointer(gDupText(value));
    int64_t row = keys_.GetCount() - 1;
    // A valid index is kept current: the first row of a key sets both first and last, and each
    // repeat moves only last. A stale index is left for `FindRows` to rebuild.
    if (index_valid_) {
        // The view points at the key copy just stored in `keys_`, not at the caller's text.
        auto [it, added] = index_.try_emplace(std::u16string_view(keys_.GetTextAt(row)), Rows{row, row});
        if (!added) it->second.last = row;
    }
    return row;
}

const CNotSortedTableStore::Rows* CNotSortedTableStore::FindRows(const char16_t* key) const {
    if (!index_valid_) {
        // Rebuilds in row order, so first is the lowest row of each key and last the highest.
        index_.clear();
        int64_t n = keys_.GetCount();
        index_.reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i) {
            auto [it, added] = index_.try_emplace(std::u16string_view(keys_.GetTextAt(i)), Rows{i, i});
            if (!added) it->second.last = i;
        }
        index_valid_ = true;
    }
    // A null key is looked up as "".
    auto it = index_.find(std::u16string_view(key ? key : u""));
    return it == index_.end() ? nullptr : &it->second;
}

int64_t CNotSortedTableStore::FindKey(const char16_t* key) const {
    const Rows* rows = FindRows(key);
    return rows ? rows->first : -1;
}

int64_t CNotSortedTableStore::FindLastKey(const char16_t* key) const {
    const Rows* rows = FindRows(key);
    return rows ? rows->last : -1;
}
