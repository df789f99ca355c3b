// Completion candidates of the program editor: whether a cell being typed in
// offers a list, which word is completed, and which names complete it, in
// the order they are gathered. Also the expression chain reading and name
// resolution that the parameter and hover tips share.
//
// Free of Qt: the viewer hands in the caret cell, a name matcher, the
// project's open program documents and the remembered names.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ide/core/inputmethodcomparator.h"
#include "progdoc/vocabulary.h"

class CPrgDocList;
class CPrgElement;
class CNEHistorySetting;

// Candidate kinds (the icon of the list row).
enum : int64_t {
    NE_CAND_CLASS = 0,
    NE_CAND_ATTRIBUTE = 8,
    NE_CAND_BASIC_TYPE = 10,
    NE_CAND_HISTORY = 11,
    NE_CAND_BUILTIN = 13,
    NE_CAND_CHOICE = 14,
};
// At most this many candidates in one list.
inline constexpr int64_t kNEMaxCandidates = 128;

// The candidate kind of an element role 0..13; -1 outside.
int64_t gGetCandidateKindOfRole(int32_t role);

// One candidate (24 bytes, the layout of a list item).
struct NE_CANDIDATE {
    const char16_t* text;
    int64_t kind;
    int64_t extra;
};
static_assert(sizeof(NE_CANDIDATE) == 24);

// The gathered candidates; the texts live as long as the list.
class CNECandidateList {
public:
    bool IsFull() const { return int64_t(items_.size()) >= kNEMaxCandidates; }
    int64_t GetCount() const { return int64_t(items_.size()); }
    const NE_CANDIDATE* GetItems() const { return items_.data(); }
    const NE_CANDIDATE& GetAt(int64_t i) const { return items_[size_t(i)]; }
    // Adds a candidate unless the list is full; false when full. `source`
    // is the element or built-in row it stands for (may be null).
    bool Add(const std::u16string& text, int64_t kind, const void* source = nullptr);
    const void* GetSource(int64_t i) const { return sources_[size_t(i)]; }
    bool HasText(const std::u16string& text) const;
    void Clear();

private:
    std::deque<std::u16string> texts_;
    std::vector<NE_CANDIDATE> items_;
    std::vector<const void*> sources_;
};

// An attribute's description: from the built-in or the project's attribute
// table for "@" names, from a property member of the variable's class for
// other names.
struct NE_ATTR_DESC {
    std::u16string name;
    int32_t value_type = 0;  // 0 a class type (type_text), 1 整数, 2 双精度小数, 3 逻辑型, 4 文本型
    std::u16string type_text;
    int32_t detail_kind = 0;  // 0 none, 1 颜色, 2 文件名, 3 字体, 4 定宽字体
    uint32_t flags = 0;       // 1 a suffix may follow, 2 constant references ignored
    std::u16string remark;
    std::u16string choices;  // line-feed separated
    std::u16string extra_text;
    // The custom picker of a table entry (its edit_hint slot) and its data.
    intptr_t picker = 0;
    intptr_t picker_data = 0;
};

// The language's own "@" attribute table, ended by id 0.
const ATTR_DESCRIPTOR* gGetNEBuiltinAttributeTable();

// Everything gathering needs about the caret.
struct NE_COMPLETION_REQUEST {
    CPrgElement* element = nullptr;  // the caret row's element
    int32_t row_kind = -1;
    int32_t cell_kind = -1;
    int64_t line = 0;      // line in the element's entry (the attribute index in attribute cells)
    std::u16string text;   // the caret cell's text
    int64_t caret = 0;     // character offset in it
    bool read_only = false;
    bool caret_shown = true;
    CInputMethodComparator* comparator = nullptr;
    const CPrgDocList* documents = nullptr;        // the project's open program documents, or null
    const CNEHistorySetting* history = nullptr;    // remembered names, or null
    const ATTR_DESCRIPTOR* project_attributes = nullptr;  // ended by id 0, or null
};

// Gathers the candidates for the caret; false when no list is offered
// (then `out` is empty).
bool gGatherCompletion(const NE_COMPLETION_REQUEST& request, CNECandidateList& out);

// --- name resolution for tips ---

// What a name at a position resolves to: a built-in row or an element.
struct NE_RESOLVED_NAME {
    const BUILTIN_KEYWORD* keyword = nullptr;
    CPrgElement* element = nullptr;
};

// Resolves the identifier around `position` of a statement text (the text
// up to `end`) the way completion reads chains, matching whole names
// ignoring case; false when nothing matches.
bool gResolveNameAt(CPrgElement* context, const std::u16string& text, int64_t end, int64_t position,
                    const CPrgDocList* documents, NE_RESOLVED_NAME& out);

// The index of the argument being typed and the position of its unmatched
// "(" in a statement text before `caret`; false when the caret is not
// inside a call's brackets.
bool gFindCallArgument(const std::u16string& text, int64_t caret, int64_t* open_bracket, int64_t* argument);

// Resolves an attribute of an element by its name; false for an empty name
// or when nothing describes it.
bool gResolveAttribute(const CPrgElement* element, const char16_t* name, const CPrgDocList* documents,
                       const ATTR_DESCRIPTOR* project_attributes, NE_ATTR_DESC& out);

// Identifier characters: letters, digits, "_" and Chinese characters.
inline bool gIsNEIdentChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 128;
}
