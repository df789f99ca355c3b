// Text property tables: rows of dotted keys and value texts, read from and
// written to a small text language.
//
//   ; a comment runs to the end of the line
//   name = value              a row; a key alone gets the empty value
//   group = 1 { item = 2 }    rows group (1) and group.item (2)
//   quoted = "a \"b\" \\ c"   only \" and \\ are escapes
//   joined = "x" + 12 + abc   terms joined with '+'
//   copy = #quoted            the value of another key (inner blocks first)
//   sum = nAdd(1, #copy, 3)   a function of the table or a built-in one
//   .Condition = IsTrue(#x) { ... }   the block is read only when true
//
// The file form is UTF-16 little-endian behind the two bytes FF FE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/membuffer.h"
#include "foundation/tablestore.h"

class CTextPropertyTable;

// A function that values may call: gets the calling table, the argument
// texts (a null entry reads as "") and the result buffer (emptied before the
// call), and writes its result text there.
using PropTableFunction = void (*)(CTextPropertyTable* table, const CMemBlockArray& args, CMemBuffer& result);

// One entry of a function table; a table ends with an entry whose callback
// is null. arg_count n >= 0 takes exactly n arguments, -n at least n.
struct PROPTABLE_FUNCTION {
    const char16_t* name;
    int64_t name_length;
    uint32_t name_hash;  // gNameHash over the UTF-16 units
    int32_t arg_count;
    PropTableFunction callback;
};

// The 27 built-in functions every table sees behind its own ones.
const PROPTABLE_FUNCTION* gGetBuiltinPropTableFunctions();

class CTextPropertyTable : public CCommonBaseWithDestroyer {
public:
    // Takes the store over.
    explicit CTextPropertyTable(CTableStore* store) : store_(store) {}
    CTextPropertyTable(const CTextPropertyTable&) = delete;
    CTextPropertyTable& operator=(const CTextPropertyTable&) = delete;
    ~CTextPropertyTable() override { delete store_; }

    // Removes the row (or rows) of a key; true when one was removed.
    virtual bool RemoveKey(const char16_t* key) = 0;

    CTableStore* GetStore() const { return store_; }
    // Lookups that miss go on in the parent table (not owned).
    CTextPropertyTable* GetParent() const { return parent_; }
    void SetParent(CTextPropertyTable* parent) { parent_ = parent; }
    // The side table of SetCook, GetCook, IsHasCook and RemoveCook (not owned).
    CTextPropertyTable* GetCookTable() const { return cook_; }
    void SetCookTable(CTextPropertyTable* cook) { cook_ = cook; }
    // The table's own functions, tried before the built-in ones (not owned).
    const PROPTABLE_FUNCTION* GetFunctionTable() const { return functions_; }
    void SetFunctionTable(const PROPTABLE_FUNCTION* functions) { functions_ = functions; }

    // Rows of the store.
    int64_t Add(const char16_t* key, const char16_t* value) { return store_->Add(key, value); }
    int64_t SetValue(const char16_t* key, const char16_t* value) { return store_->SetValue(key, value); }
    int64_t FindKey(const char16_t* key) const { return store_->FindKey(key); }
    int64_t FindLastKey(const char16_t* key) const { return store_->FindLastKey(key); }
    int64_t GetCount() const { return store_->GetCount(); }
    const char16_t* GetKeyAt(int64_t i) const { return store_->GetKeyAt(i); }
    const char16_t* GetValueAt(int64_t i) const { return store_->GetValueAt(i); }
    void RemoveAt(int64_t i) { store_->RemoveAt(i); }
    void RemoveAll() { store_->RemoveAll(); }

    // The value of the last row with the key, here or along the parent
    // chain; the default when there is none or the key is empty.
    const char16_t* GetText(const char16_t* key, const char16_t* default_value = u"") const;
    // That value read as a 32-bit decimal number, else the default.
    int32_t GetInt(const char16_t* key, int32_t default_value = 0) const;
    // That value read by gParseBoolText; false when absent.
    bool GetBool(const char16_t* key) const;
    // Adds a row holding the decimal text of the value.
    void SetInt64(const char16_t* key, int64_t value);

    // Reads entries of [begin, end) into the table, with `prefix` (may be
    // empty) in front of every key read. A key, reference or function name
    // may carry prefix_char (0 for none) in front. 1 on success, 0 on a
    // syntax error (rows added before the error stay).
    static int ParseText(CTextPropertyTable* table, const char16_t* begin, const char16_t* end,
                         const char16_t* prefix = u"", char16_t prefix_char = 0);
    // Replaces the rows by those read from a text; on a syntax error the
    // table keeps its rows and 0 is answered.
    int LoadFromText(const char16_t* begin, const char16_t* end, char16_t prefix_char = 0);
    // The same from a file in the file form (a leading U+FEFF is skipped);
    // 0 also when the file cannot be read. An empty file gives an empty table.
    int LoadFromFile(const char16_t* path, char16_t prefix_char = 0);
    // Writes every row in the text form; an empty table writes an empty
    // file. The old file stays whole when the save fails.
    bool SaveToFile(const char16_t* path) const;
    // Whether the file holds, byte for byte, what SaveToFile would write.
    bool FileMatches(const char16_t* path) const;
    // The bytes SaveToFile would write.
    void GetFileBytes(CMemBuffer& bytes) const;

    // Why the last ParseText, LoadFromText or LoadFromFile failed, and the
    // line (from 1) of the entry that failed; line 0 when no entry did.
    enum LoadError { LOAD_OK, LOAD_UNREADABLE, LOAD_SYNTAX, LOAD_TOO_LARGE };
    LoadError GetLoadError() const { return load_error_; }
    // With KeepRowLines(true) before a read, the reads keep the line (from
    // 1) of each row's entry, for messages about a value that reads but is
    // wrong: GetRowLine answers it for the last row of a key; for a key that
    // no row has, the one row whose key differs from it in one unit (a
    // byte changed by damage; a digit for a digit is another numbered row,
    // not damage); 0 when there is none or lines are not kept.
    // GetTextLineCount the lines of the text read, GetRowSource the path
    // LoadFromFile read.
    void KeepRowLines(bool keep);
    int64_t GetRowLine(const char16_t* key) const;
    int64_t GetTextLineCount() const { return text_lines_; }
    const std::u16string& GetRowSource() const { return row_source_; }
    int64_t GetLoadErrorLine() const { return load_error_line_; }
    void SetLoadError(LoadError error, int64_t line) {
        load_error_ = error;
        load_error_line_ = line;
    }

private:
    CTableStore* store_;
    CTextPropertyTable* parent_ = nullptr;
    CTextPropertyTable* cook_ = nullptr;
    const PROPTABLE_FUNCTION* functions_ = nullptr;
    LoadError load_error_ = LOAD_OK;
    int64_t load_error_line_ = 0;
    std::unique_ptr<std::unordered_map<std::u16string, int64_t>> row_lines_;
    int64_t text_lines_ = 0;
    std::u16string row_source_;
};

// Keys sorted and unique; RemoveKey removes the one row of the key.
class CUniqueTextPropertyTable : public CTextPropertyTable {
public:
    CUniqueTextPropertyTable() : CTextPropertyTable(new CUniqueTableStore) {}
    bool RemoveKey(const char16_t* key) override;
};

// Rows in the order read; RemoveKey removes every row of the key.
class CNotSortedTextPropertyTable : public CTextPropertyTable {
public:
    CNotSortedTextPropertyTable() : CTextPropertyTable(new CNotSortedTableStore) {}
    bool RemoveKey(const char16_t* key) override;
};

// Keys sorted, repeats kept; RemoveKey removes every row of the key.
class CSortedTextPropertyTable : public CTextPropertyTable {
public:
    CSortedTextPropertyTable() : CTextPropertyTable(new CSortedTableStore) {}
    bool RemoveKey(const char16_t* key) override;
};

// Moves p to the '}' that closes the block p is in (nested braces counted,
// quoted texts and ';' comments skipped as the reader skips them); 1 when
// found, else 0 and p is left alone.
int gFindBlockEnd(const char16_t*& p, const char16_t* end);
// "1", "true", "真", null and "" give true; "0", "false", "假" give false;
// both answer 1. Any other text gives false and answers 0.
int gParseBoolText(const char16_t* text, bool& out);
// The value of the last row with the key in the table's store, else in its
// parent's, and so on; null when not found or the key is empty.
const char16_t* gLookupInTableChain(const CTextPropertyTable* table, const char16_t* key);
