// Find and replace over the elements of a program document: the scopes the
// find bar offers, the texts of each element in the order its rows show
// them, the match test, the walk in document order, and the document's
// IComDocFindReplace.
//
// A program is not one text: a search visits the elements in document order
// (an element, its group 0, then its group 1; never a statement's parse
// tree) and looks into each element's texts. A text is one "slot": a column
// of the element (name, data type, initial value, base class, attribute name
// or value, one line of a remark, or the whole line of a comment or
// statement line).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "ide/core/documentcontract.h"

class CPrgElement;
class CPrgDocData;
class CNEPrgDocData;
class CComQDocViewer;

// Column kinds of the searched texts (the cell kinds of the row layout).
enum : int32_t {
    NE_FIND_NAME = 0,
    NE_FIND_TYPE = 1,
    NE_FIND_INITIAL_VALUE = 2,
    NE_FIND_BASE_CLASS = 3,
    NE_FIND_ATTR_NAME = 4,
    NE_FIND_ATTR_VALUE = 5,
    NE_FIND_REMARK = 6,         // the element's remark (one slot per line)
    NE_FIND_RETURN_REMARK = 7,  // a method's return-value remark (one slot per line)
    NE_FIND_LINE = 8,           // the whole line of a comment or statement line
};

inline constexpr int32_t kNEFindScopeCount = 34;

// One searched text of an element.
struct NE_FIND_SLOT {
    CPrgElement* element = nullptr;
    int32_t column = 0;
    // The attribute index (attribute columns), the line (remarks), else 0.
    int64_t part = 0;
    // Where the rows show it: the row line counted from the element's first
    // entry row (return rows follow the entry rows) and the cell index.
    int64_t row_line = 0;
    int32_t cell = 0;
    // The row kind and the line within the rows of that kind (entry or
    // return rows).
    int32_t row_kind = 0;
    int64_t line = 0;
};

// One match.
struct NE_FIND_HIT {
    NE_FIND_SLOT slot;
    int64_t start = 0;
    int64_t length = 0;
};

// The scope list for the find bar: the names joined by "|", ">" marks giving
// each name's depth.
const char16_t* gGetNEFindScopeNames();
// Whether a scope searches a column of an element (any scope outside
// 0..33 searches everything).
bool gNEFindScopeAccepts(int32_t scope, const CPrgElement* element, int32_t column);

// The slots of an element in row order (scope -1: all of them).
void gCollectNEFindSlots(CPrgElement* element, int32_t scope, std::vector<NE_FIND_SLOT>& slots);
// The text of a slot.
std::u16string gGetNEFindSlotText(const NE_FIND_SLOT& slot);
// Writes a slot's text back into its element (a changed statement line
// becomes a draft that is parsed again). The caller records the change.
void gSetNEFindSlotText(const NE_FIND_SLOT& slot, const std::u16string& text);

// Where `what` occurs in `text` under the options (kFindMatchCase,
// kFindWholeWord): forward, the first match starting at `from` or later;
// backward, the last one starting before `from`. -1 when none.
int64_t gNEFindInText(const std::u16string& text, const std::u16string& what, int32_t options, int64_t from,
                      bool backward);

// The elements of a document in document order.
void gCollectNEFindElements(const CPrgDocData& doc, std::vector<CPrgElement*>& out);

// What is searched.
struct NE_FIND_QUERY {
    std::u16string text;
    int32_t options = 0;
    int32_t scope = -1;
};

// Calls `found` for every match of the document in document order; a false
// answer stops the walk. Answers the number of matches visited.
int64_t gNEForEachMatch(const CPrgDocData& doc, const NE_FIND_QUERY& query,
                        const std::function<bool(const NE_FIND_HIT&)>& found);

// The next match from a place: an element (null: the document's start),
// the row order key of the slot there (row_line, cell) and the character.
// Forward finds the first match at or after the place, backward the last one
// before it; the walk wraps around the document once (setting *wrapped).
struct NE_FIND_PLACE {
    CPrgElement* element = nullptr;
    int64_t row_line = 0;
    int32_t cell = 0;
    int64_t character = 0;
};
bool gNEFindFrom(const CPrgDocData& doc, const NE_FIND_QUERY& query, const NE_FIND_PLACE& place, bool backward,
                 NE_FIND_HIT& hit, bool* wrapped);

// A viewer's part in find and replace: one step from its caret.
class INEFindStepper {
public:
    // mode kFindModeNext / kFindModePrevious: finds (and with a replacement
    // first replaces the selected match); kFindModeAll with a replacement:
    // replaces every match. Answers the matches handled.
    virtual int64_t RunFindStep(int32_t mode, const char16_t* replacement, int32_t* edge_reached) = 0;

protected:
    ~INEFindStepper() = default;
};

// The find and replace service of an editor document (the document answers
// "IComDocFindReplace.1" with it). The find state lives in the data.
class CNEFindReplace final : public IComDocFindReplace {
public:
    explicit CNEFindReplace(CNEPrgDocData& data) : data_(data) {}

    const char16_t* GetFindText() override;
    int32_t GetFindOptions() override;
    int32_t GetFindScope() override;
    const char16_t* GetScopeNames() override { return gGetNEFindScopeNames(); }
    int64_t FindNext(const char16_t* text, const char16_t* replacement, int32_t mode, int32_t options, int32_t scope,
                     CComQDocViewer* viewer, int32_t* edge_reached) override;
    bool FindAll(const char16_t* text, int32_t options, int32_t scope) override;
    void EndFind() override;

    NE_FIND_QUERY GetQuery() const;

private:
    CNEPrgDocData& data_;
};

// The matches to mark in a shown cell text while the document's highlight
// mode is on (start, length pairs); none when it is off or the scope does
// not search the cell.
struct RowInfo;
std::vector<std::pair<int64_t, int64_t>> gGetNEFindMarks(const CNEPrgDocData& data, const RowInfo& info,
                                                         int32_t cell_kind, const std::u16string& text);

// Replaces every match of the query in the document, reporting each changed
// element to the find results; one content record per changed text (the
// caller has an edit open). Answers the number of replacements.
int64_t gNEReplaceAll(CNEPrgDocData& data, const NE_FIND_QUERY& query, const std::u16string& replacement);
