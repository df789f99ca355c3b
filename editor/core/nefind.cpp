/*
 * Finds and replaces text across a program document's element tree rather than one flat buffer.
 * gCollectNEFindElements flattens the tree in document order, and gCollectNEFindSlots lists each
 * element's searchable texts, already filtered by scope through gNEFindScopeAccepts.
 * gGetNEFindSlotText and gNEFindInText read and scan those texts, while gNEFindFrom,
 * gNEForEachMatch and gNEReplaceAll drive the walk over them. CNEFindReplace keeps the query
 * (text, options, scope) and the highlight flag in the document data, and hands single steps to
 * the matching viewer's INEFindStepper. gGetNEFindMarks derives the painted highlight runs from
 * that same stored state.
 */
#include "editor/core/nefind.h"

#include <algorithm>

#include "editor/core/necolouredtext.h"
#include "editor/core/nedocdata.h"
#include "editor/core/rowlayout.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"

namespace {

// Holds 34 names joined by "|", one per scope 0..33, so the count matches kNEFindScopeCount. The
// numeric scope cases in gNEFindScopeAccepts and PassesTableFilter rely on each name keeping its
// position.
const char16_t kScopeNames[] =
    u"类注释语句行及方法体|非定义表|定义表|> 包定义表|> 类定义表|> 方法定义表|> 常量定义表|>> 类成员常量定义表|"
    u">> 局部常量定义表|> 参数及变量定义表|>> 参数定义表|>> 变量定义表|>>> 类成员变量定义表|>>> 局部变量定义表|"
    u"> 名称列|>> 包名|>> 类名|>> 方法名|>> 常量名|>>> 类成员常量名|>>> 局部常量名|>> 参数及变量名|>>> 参数名|"
    u">>> 变量名|>>>> 类成员变量名|>>>> 局部变量名|>> 属性名|> 数据类型列|> 基础类列|> 初始值列|> 属性值列|"
    u"> 备注列|方法外注释行|方法内语句行";

// Whether a declaration passes the element filter of a table scope: the
// filters of scopes 2..13 (14..25 name the same filters for the name column).
bool PassesTableFilter(int32_t filter, const CPrgElement* e) {
    const int32_t type = e->GetType();
    const int32_t role = e->GetRole();
    // Filter 2 accepts any declaration. Filters 3..6 and 9 test only the element type, and 7, 8,
    // 10, 12 and 13 test only the role. Filter 11 combines both: variables that are not
    // parameters.
    switch (filter) {
    case 2: return true;
    case 3: return type == PRG_PACKAGE;
    case 4: return type == PRG_CLASS;
    case 5: return type == PRG_METHOD;
    case 6: return type == PRG_CONSTANT;
    case 7: return role == PRG_ROLE_MEMBER_CONSTANT;
    case 8: return role == PRG_ROLE_LOCAL_CONSTANT;
    case 9: return type == PRG_VARIABLE;
    case 10: return role == PRG_ROLE_PARAMETER;
    case 11: return type == PRG_VARIABLE && role != PRG_ROLE_PARAMETER;
    case 12: return role == PRG_ROLE_MEMBER_VARIABLE;
    case 13: return role == PRG_ROLE_LOCAL_VARIABLE;
    default: return false;
    }
}

// Folds case when match-case is off by adding 32 to ASCII A–Z, full-width A–Z (U+FF21..U+FF3A) and
// Latin-1 capitals U+00C0..U+00DE except U+00D7. For example 'A' (0x41) becomes 'a' (0x61) and
// U+FF21 becomes U+FF41; every other character compares exactly.
char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 32);  // full-width letters
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
    return c;
}

// Two differing characters still match when match-case is off and both fold to the same value.
// Whole-word also requires that the characters just outside the match are not name characters; the
// start and end of the text count as boundaries.
bool MatchesAt(const std::u16string& text, const std::u16string& what, size_t at, int32_t options) {
    // Checks the bounds first, so a caller may pass any offset and get false instead of reading
    // past the end.
    if (at + what.size() > text.size()) return false;
    const bool match_case = (options & kFindMatchCase) != 0;
    for (size_t i = 0; i < what.size(); ++i) {
        char16_t a = text[at + i], b = what[i];
        if (a != b && (match_case || Fold(a) != Fold(b))) return false;
    }
    if (options & kFindWholeWord) {
        if (at > 0 && gIsNameChar(text[at - 1])) return false;
        size_t end = at + what.size();
        if (end < text.size() && gIsNameChar(text[end])) return false;
    }
    return true;
}

// Walks pre-order (element, then its group 0, then its group 1), which defines document order for
// every search. A null group ends the recursion.
void Collect(CPrgElementGroup* group, std::vector<CPrgElement*>& out) {
    if (!group) return;
    for (int64_t i = 0; i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        out.push_back(e);
        // A statement's group 0 is its parse tree: never searched.
        if (e->GetType() != PRG_STATEMENT) Collect(e->GetChildGroup(0), out);
        Collect(e->GetChildGroup(1), out);
    }
}

// Orders slots by row line, then by cell, the same row-major order that gCollectNEFindSlots emits.
bool KeyBefore(int64_t line_a, int32_t cell_a, int64_t line_b, int32_t cell_b) {
    return line_a < line_b || (line_a == line_b && cell_a < cell_b);
}

// Searches the slots of one element in walk order. `limit`: the place inside
// this element where the search starts (null: the whole element).
bool SearchElement(CPrgElement* e, const NE_FIND_QUERY& query, bool backward, const NE_FIND_PLACE* limit,
                   NE_FIND_HIT& hit) {
    std::vector<NE_FIND_SLOT> slots;
    gCollectNEFindSlots(e, query.scope, slots);
    // Reversing makes a backward search visit the element's last slot first.
    if (backward) std::reverse(slots.begin(), slots.end());
    for (const NE_FIND_SLOT& slot : slots) {
        int64_t from = backward ? INT64_MAX : 0;
        // With a limit, the slot at the limit is searched from limit->character. Forward skips
        // slots that come before the limit, and backward skips slots that come after it.
        if (limit) {
            const bool before = KeyBefore(slot.row_line, slot.cell, limit->row_line, limit->cell);
            const bool same = slot.row_line == limit->row_line && slot.cell == limit->cell;
            if (same) from = limit->character;
            else if (before != backward) continue;
        }
        std::u16string text = gGetNEFindSlotText(slot);
        // Turns the sentinel into size+1, so gNEFindInText starts at min(size, last). For example,
        // a 5-char text and a 2-char query give from 6 and a first try at offset 3.
        if (from == INT64_MAX) from = int64_t(text.size()) + 1;
        int64_t at = gNEFindInText(text, query.text, query.options, from, backward);
        if (at >= 0) {
            hit.slot = slot;
            hit.start = at;
            hit.length = int64_t(query.text.size());
            return true;
        }
    }
    return false;
}

}  // namespace

const char16_t* gGetNEFindScopeNames() { return kScopeNames; }

// Any scope outside 0..33, such as the query default -1, accepts every column of every element.
bool gNEFindScopeAccepts(int32_t scope, const CPrgElement* e, int32_t column) {
    if (!e) return false;
    if (scope < 0 || scope >= kNEFindScopeCount) return true;
    const int32_t type = e->GetType();
    // Comment and statement lines only have the whole-line column. Scopes 0 and 1 take both kinds,
    // 32 takes comments only and 33 statements only.
    if (type == PRG_COMMENT || type == PRG_STATEMENT) {
        if (column != NE_FIND_LINE) return false;
        if (scope == 0 || scope == 1) return true;
        if (scope == 32) return type == PRG_COMMENT;
        if (scope == 33) return type == PRG_STATEMENT;
        return false;
    }
    // Declarations never have a whole-line slot.
    if (column == NE_FIND_LINE) return false;
    // Under scope 0, a declaration counts only when it sits in group 1 of a method or statement.
    if (scope == 0) {
        const CPrgElement* parent = e->GetParentElement();
        return parent && e->GetParentGroupIndex() == 1 &&
               (parent->GetType() == PRG_METHOD || parent->GetType() == PRG_STATEMENT);
    }
    if (scope == 1 || scope >= 32) return false;
    // Scopes 2..13 filter the whole declaration, so every column of an accepted element is
    // searched.
    if (scope <= 13) return PassesTableFilter(scope, e);
    // Scopes 14..25 search only the name column. Scope 14 takes any declaration, and 15..25 reuse
    // filters 3..13, so scope 17 uses filter 5 (methods).
    if (scope <= 25) return column == NE_FIND_NAME && (scope == 14 || PassesTableFilter(scope - 12, e));
    // Scopes 26..31 choose a column whatever the element is; 31 covers both the remark and the
    // return remark.
    switch (scope) {
    case 26: return column == NE_FIND_ATTR_NAME;
    case 27: return column == NE_FIND_TYPE;
    case 28: return column == NE_FIND_BASE_CLASS;
    case 29: return column == NE_FIND_INITIAL_VALUE;
    case 30: return column == NE_FIND_ATTR_VALUE;
    case 31: return column == NE_FIND_REMARK || column == NE_FIND_RETURN_REMARK;
    default: return false;
    }
}

void gCollectNEFindSlots(CPrgElement* e, int32_t scope, std::vector<NE_FIND_SLOT>& slots) {
    // Clears the vector first so callers can reuse one vector across elements.
    slots.clear();
    if (!e) return;
    const int32_t type = e->GetType();
    // Parse-tree nodes are never searched.
    if (type == PRG_STATEMENT && e->GetParentGroupIndex() == 0 && e->GetParentElement() &&
        e->GetParentElement()->GetType() == PRG_STATEMENT)
        return;
    const int32_t entry_kind = gGetEntryRowKind(e);
    // Scope filtering happens per column here, so the list only ever holds accepted slots. The
    // cell kinds double as find column values.
    auto add = [&](int32_t column, int64_t part, int64_t row_line, int32_t cell, int32_t row_kind, int64_t line) {
        if (!gNEFindScopeAccepts(scope, e, column)) return;
        NE_FIND_SLOT slot;
        slot.element = e;
        slot.column = column;
        slot.part = part;
        slot.row_line = row_line;
        slot.cell = cell;
        slot.row_kind = row_kind;
        slot.line = line;
        slots.push_back(slot);
    };
    if (type == PRG_COMMENT || type == PRG_STATEMENT) {
        // A comment or statement line has one slot, with every position set to 0.
        add(NE_FIND_LINE, 0, 0, 0, entry_kind, 0);
        return;
    }
    const int32_t* kinds = nullptr;
    const int n = gGetRowCellKinds(entry_kind, &kinds);
    const int64_t attributes = e->GetAttributeCount();
    const int64_t remark_lines = int64_t(gSplitTextLines(e->GetCommentText()).size());
    int64_t lines = std::max<int64_t>(std::max(attributes, remark_lines), 1);
    for (int64_t line = 0; line < lines; ++line) {
        for (int cell = 0; cell < n; ++cell) {
            switch (kinds[cell]) {
            case NE_CELL_NAME:
            case NE_CELL_TYPE:
            case NE_CELL_INITIAL_VALUE:
            case NE_CELL_BASE_CLASS:
                // Single-value columns appear only on the first row.
                if (line == 0) add(kinds[cell], 0, 0, cell, entry_kind, 0);
                break;
            case NE_CELL_ATTR_NAME:
            case NE_CELL_ATTR_VALUE:
                if (line < attributes) add(kinds[cell], line, line, cell, entry_kind, line);
                break;
            case NE_CELL_REMARK:
                // Remark cells are recorded as NE_FIND_REMARK, with the remark line as part.
                if (line < remark_lines) add(NE_FIND_REMARK, line, line, cell, entry_kind, line);
                break;
            default:
                break;
            }
        }
    }
    if (type == PRG_METHOD) {
        // The return rows below the entry: the data type, then the return
        // remark's lines.
        const int64_t entry_rows = gGetEntryLineCount(e);
        // Return-row slots start at row_line entry_rows, so they sort after every entry row.
        const int32_t* return_kinds = nullptr;
        const int rn = gGetRowCellKinds(NE_ROW_RETURN, &return_kinds);
        // At least one return line is counted, so the data type slot exists even when the remark
        // is empty.
        const int64_t return_lines = std::max<int64_t>(int64_t(gSplitTextLines(e->GetRemarkText()).size()), 1);
        for (int64_t line = 0; line < return_lines; ++line)
            for (int cell = 0; cell < rn; ++cell) {
                if (return_kinds[cell] == NE_CELL_TYPE && line == 0)
                    add(NE_FIND_TYPE, 0, entry_rows, cell, NE_ROW_RETURN, 0);
                else if (return_kinds[cell] == NE_CELL_RETURN_REMARK && *e->GetRemarkText())
                    add(NE_FIND_RETURN_REMARK, line, entry_rows + line, cell, NE_ROW_RETURN, line);
            }
    }
}

// Returns an empty string for a null element or an unknown column.
std::u16string gGetNEFindSlotText(const NE_FIND_SLOT& slot) {
    const CPrgElement* e = slot.element;
    if (!e) return std::u16string();
    switch (slot.column) {
    case NE_FIND_NAME: return e->GetText();
    case NE_FIND_TYPE: return e->GetDataTypeText();
    // The initial value and base class columns both read the element's remark text.
    case NE_FIND_INITIAL_VALUE:
    case NE_FIND_BASE_CLASS: return e->GetRemarkText();
    case NE_FIND_ATTR_NAME:
        // An attribute index past the end gives an empty text.
        return slot.part < e->GetAttributeCount() ? e->GetAttributeAt(slot.part)->GetName() : u"";
    case NE_FIND_ATTR_VALUE:
        return slot.part < e->GetAttributeCount() ? e->GetAttributeAt(slot.part)->GetValue() : u"";
    // A remark slot holds only its own line, the part-th line of the text.
    case NE_FIND_REMARK: return gGetTextLine(e->GetCommentText(), slot.part);
    case NE_FIND_RETURN_REMARK: return gGetTextLine(e->GetRemarkText(), slot.part);
    case NE_FIND_LINE:
        if (e->GetType() == PRG_STATEMENT) return e->GetStatementLineText().GetText();
        return e->GetCommentLineText();
    default: return std::u16string();
    }
}

// Mirrors gGetNEFindSlotText column by column.
void gSetNEFindSlotText(const NE_FIND_SLOT& slot, const std::u16string& text) {
    CPrgElement* e = slot.element;
    if (!e) return;
    switch (slot.column) {
    case NE_FIND_NAME: e->SetText(text.c_str()); break;
    case NE_FIND_TYPE: e->SetTypeText(text.c_str()); break;
    case NE_FIND_INITIAL_VALUE:
    case NE_FIND_BASE_CLASS: e->SetRemarkText(text.c_str()); break;
    case NE_FIND_ATTR_NAME:
        if (slot.part < e->GetAttributeCount()) e->SetAttributeName(e->GetAttributeAt(slot.part), text.c_str());
        break;
    case NE_FIND_ATTR_VALUE:
        if (slot.part < e->GetAttributeCount()) e->SetAttributeValue(e->GetAttributeAt(slot.part), text.c_str());
        break;
    // Swaps just the part-th line and writes the whole remark back.
    case NE_FIND_REMARK: e->SetCommentText(gReplaceTextLine(e->GetCommentText(), slot.part, text, false).c_str()); break;
    case NE_FIND_RETURN_REMARK: e->SetRemarkText(gReplaceTextLine(e->GetRemarkText(), slot.part, text, false).c_str()); break;
    case NE_FIND_LINE:
        if (e->GetType() == PRG_STATEMENT) {
            // The changed line is parsed again in place (a tree that was
            // shown stays shown); a line that no longer parses is kept as a
            // draft, marked for re-parsing.
            const int32_t view_flags = e->GetViewFlags();
            const bool had_tree = e->GetChildCount(0) > 0;
            // A result of 0 means the new text parsed.
            if (e->ParseStatementText(text.c_str()) == 0) {
                // Restores the view flags saved before parsing when a tree already existed.
                if (had_tree) e->SetViewFlags(view_flags);
            } else {
                // On a failed parse the content is cleared and the raw text is kept. The element
                // is marked for re-parsing unless the text is empty.
                e->ClearContent();
                e->SetSubkind(text.empty() ? PRG_SUBKIND_NONE : PRG_SUBKIND_REPARSE);
                e->SetText(text.c_str());
            }
        } else {
            e->SetCommentLineText(text.c_str());
        }
        break;
    default: break;
    }
}

// An empty query gives -1 here, which keeps the callers' advance-by-query-length loops from
// spinning.
int64_t gNEFindInText(const std::u16string& text, const std::u16string& what, int32_t options, int64_t from,
                      bool backward) {
    if (what.empty() || what.size() > text.size()) return -1;
    const int64_t last = int64_t(text.size() - what.size());
    if (!backward) {
        // Clamps a negative start to 0.
        for (int64_t at = std::max<int64_t>(from, 0); at <= last; ++at)
            if (MatchesAt(text, what, size_t(at), options)) return at;
    } else {
        // Starts at from-1, capped at the last fitting offset. For example, "abab" searched
        // backward for "ab" from 3 tries offset 2 first and matches there.
        for (int64_t at = std::min<int64_t>(from - 1, last); at >= 0; --at)
            if (MatchesAt(text, what, size_t(at), options)) return at;
    }
    return -1;
}

void gCollectNEFindElements(const CPrgDocData& doc, std::vector<CPrgElement*>& out) {
    out.clear();
    // The const_cast exists only because Collect takes a non-const group; it hands out mutable
    // element pointers.
    Collect(const_cast<CPrgElementGroup*>(&doc.GetRootGroup()), out);
}

int64_t gNEForEachMatch(const CPrgDocData& doc, const NE_FIND_QUERY& query,
                        const std::function<bool(const NE_FIND_HIT&)>& found) {
    if (query.text.empty()) return 0;
    std::vector<CPrgElement*> elements;
    gCollectNEFindElements(doc, elements);
    std::vector<NE_FIND_SLOT> slots;
    int64_t count = 0;
    for (CPrgElement* e : elements) {
        gCollectNEFindSlots(e, query.scope, slots);
        for (const NE_FIND_SLOT& slot : slots) {
            const std::u16string text = gGetNEFindSlotText(slot);
            // Matches do not overlap, because the next search starts at the end of the match. "aa"
            // in "aaaa" gives offsets 0 and 2.
            for (int64_t at = 0; (at = gNEFindInText(text, query.text, query.options, at, false)) >= 0;
                 at += int64_t(query.text.size())) {
                ++count;
                NE_FIND_HIT hit{slot, at, int64_t(query.text.size())};
                // The count includes the hit that stopped the walk.
                if (!found(hit)) return count;
            }
        }
    }
    return count;
}

bool gNEFindFrom(const CPrgDocData& doc, const NE_FIND_QUERY& query, const NE_FIND_PLACE& place, bool backward,
                 NE_FIND_HIT& hit, bool* wrapped) {
    if (wrapped) *wrapped = false;
    if (query.text.empty()) return false;
    std::vector<CPrgElement*> elements;
    gCollectNEFindElements(doc, elements);
    const int64_t count = int64_t(elements.size());
    if (count == 0) return false;
    int64_t start = -1;
    // The place's element is found by a linear scan of the flattened list.
    if (place.element)
        for (int64_t i = 0; i < count; ++i)
            if (elements[size_t(i)] == place.element) start = i;
    // Without a known start element the search runs once from the document's edge, with no wrap
    // and no wrapped flag.
    if (start < 0) {
        // From the document's edge.
        for (int64_t k = 0; k < count; ++k)
            if (SearchElement(elements[size_t(backward ? count - 1 - k : k)], query, backward, nullptr, hit))
                return true;
        return false;
    }
    // The start element is searched first, limited to the part beyond the place.
    if (SearchElement(elements[size_t(start)], query, backward, &place, hit)) return true;
    // k runs up to count, so the start element is searched again in full. That covers its part on
    // the far side of the place.
    for (int64_t k = 1; k <= count; ++k) {
        int64_t i = backward ? start - k : start + k;
        const bool past_edge = backward ? i < 0 : i >= count;
        // Folds the index back into range. For example, count 5, start 1, backward, k=2 gives
        // i=-1, which becomes 4 with past_edge true.
        i = ((i % count) + count) % count;
        if (SearchElement(elements[size_t(i)], query, backward, nullptr, hit)) {
            if (wrapped) *wrapped = past_edge;
            return true;
        }
    }
    return false;
}

// --- the document's service ---

NE_FIND_QUERY CNEFindReplace::GetQuery() const {
    NE_FIND_QUERY query;
    query.text = data_.find_text.GetText();
    query.options = data_.find_options;
    query.scope = data_.find_scope;
    return query;
}

const char16_t* CNEFindReplace::GetFindText() { return data_.find_text.GetText(); }
int32_t CNEFindReplace::GetFindOptions() { return data_.find_options; }
int32_t CNEFindReplace::GetFindScope() { return data_.find_scope; }

int64_t CNEFindReplace::FindNext(const char16_t* text, const char16_t* replacement, int32_t mode, int32_t options,
                                 int32_t scope, CComQDocViewer* viewer, int32_t* edge_reached) {
    if (edge_reached) *edge_reached = 0;
    const char16_t* what = text ? text : u"";
    bool state_changed = false;
    // The stored state changes only on a real difference, and an empty text frees the buffer.
    // state_changed then decides the repaint.
    if (gTextCmp(what, data_.find_text.GetText()) != 0 || options != data_.find_options ||
        scope != data_.find_scope) {
        if (*what) data_.find_text.SetText(what);
        else data_.find_text.Free();
        data_.find_options = options;
        data_.find_scope = scope;
        state_changed = true;
    }
    const bool highlight_before = data_.highlight_on;
    int64_t result = 0;
    // Update mode only switches highlighting on.
    if (mode == kFindModeUpdate) {
        data_.highlight_on = true;
    } else if (replacement && data_.IsReadOnly()) {
        result = 0;
    } else if (mode == kFindModeAll && !replacement) {
        INEElementReporter* reporter = data_.GetReporter();
        const NE_FIND_QUERY query = GetQuery();
        std::vector<NE_FIND_SLOT> slots;
        std::vector<CPrgElement*> elements;
        gCollectNEFindElements(data_, elements);
        for (CPrgElement* e : elements) {
            gCollectNEFindSlots(e, query.scope, slots);
            for (const NE_FIND_SLOT& slot : slots) {
                const std::u16string slot_text = gGetNEFindSlotText(slot);
                int64_t found = 0;
                for (int64_t at = 0; (at = gNEFindInText(slot_text, query.text, query.options, at, false)) >= 0;
                     at += int64_t(query.text.size()))
                    ++found;
                if (found == 0) continue;
                if (reporter) reporter->ReportFindResult(slot_text.c_str(), e);
                result += found;
            }
        }
    } else if (viewer) {
        // Other modes go only to the given viewer, and only if it implements INEFindStepper;
        // otherwise the result stays 0.
        for (int64_t i = 0; i < data_.GetViewerCount(); ++i) {
            CNEDocViewerBase* its = data_.GetViewer(i);
            if (static_cast<CComQDocViewer*>(its) != viewer) continue;
            if (auto* stepper = dynamic_cast<INEFindStepper*>(its)) result = stepper->RunFindStep(mode, replacement, edge_reached);
            break;
        }
    }
    // Repaints when highlighting toggled, or when the query changed while highlighting was on.
    if (data_.highlight_on != highlight_before || (data_.highlight_on && state_changed))
        data_.UpdateAllViewers(nullptr, false);
    return result;
}

bool CNEFindReplace::FindAll(const char16_t* text, int32_t options, int32_t scope) {
    // Only tests whether any match exists, stopping at the first one, and leaves the stored find
    // state untouched.
    if (!text || !*text) return false;
    NE_FIND_QUERY query;
    query.text = text;
    query.options = options;
    query.scope = scope;
    bool any = false;
    gNEForEachMatch(data_, query, [&any](const NE_FIND_HIT&) {
        any = true;
        return false;
    });
    return any;
}

void CNEFindReplace::EndFind() {
    const bool was_on = data_.highlight_on;
    data_.highlight_on = false;
    // Repaints only when highlighting was actually on.
    if (was_on) data_.UpdateAllViewers(nullptr, false);
}

int64_t gNEReplaceAll(CNEPrgDocData& data, const NE_FIND_QUERY& query, const std::u16string& replacement) {
    if (query.text.empty() || data.IsReadOnly()) return 0;
    INEElementReporter* reporter = data.GetReporter();
    std::vector<CPrgElement*> elements;
    gCollectNEFindElements(data, elements);
    std::vector<NE_FIND_SLOT> slots;
    int64_t count = 0;
    for (CPrgElement* e : elements) {
        gCollectNEFindSlots(e, query.scope, slots);
        for (const NE_FIND_SLOT& slot : slots) {
            std::u16string text = gGetNEFindSlotText(slot);
            // Slots without a match are neither reported nor recorded as changed.
            int64_t at = gNEFindInText(text, query.text, query.options, 0, false);
            if (at < 0) continue;
            // The reported text is the slot text before the replacement.
            if (reporter) reporter->ReportFindResult(text.c_str(), e);
            // Searching resumes after the inserted replacement, so the replacement is never
            // matched again. Replacing "a" with "aa" in "a" gives "aa" and a count of 1.
            for (; at >= 0; at = gNEFindInText(text, query.text, query.options, at, false)) {
                text.replace(size_t(at), query.text.size(), replacement);
                at += int64_t(replacement.size());
                ++count;
            }
            // Each changed slot gets its own content change on its element.
            data.BeginContentChange(e);
            gSetNEFindSlotText(slot, text);
            data.CommitContentChange(false);
        }
    }
    return count;
}

std::vector<std::pair<int64_t, int64_t>> gGetNEFindMarks(const CNEPrgDocData& data, const RowInfo& info,
                                                         int32_t cell_kind, const std::u16string& text) {
    std::vector<std::pair<int64_t, int64_t>> marks;
    const std::u16string what = data.find_text.GetText();
    // Returns no marks when highlighting is off, the query is empty, the row has no element, or
    // the cell kind is outside the find columns.
    if (!data.highlight_on || what.empty() || !info.element || cell_kind < NE_FIND_NAME || cell_kind > NE_FIND_LINE)
        return marks;
    if (info.row_kind < NE_ROW_RETURN) return marks;  // header rows show captions
    // Uses the same scope test as the search, so only cells the search would visit are marked.
    if (!gNEFindScopeAccepts(data.find_scope, info.element, cell_kind)) return marks;
    // The hits as the painter colours them: over the whole cell text.
    CNEColouredText coloured(text);
    coloured.MarkHits(coloured.GetLength(), what, (data.find_options & kFindMatchCase) != 0,
                      (data.find_options & kFindWholeWord) != 0, -1);
    for (const CNEColouredText::RUN& run : coloured.GetRuns())
        if (run.colours.background == NE_COLOUR_HIT_BACKGROUND) marks.emplace_back(run.start, run.length);
    return marks;
}
