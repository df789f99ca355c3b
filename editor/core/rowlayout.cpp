/*
 * Maps a program document's elements onto the viewer's rows and fills the cells those rows show. A
 * package, class or method, and the first of a run of same-typed constants or variables, opens
 * with a header row, followed by one row per entry line; a method then adds its return rows before
 * its child groups. gFindRowInGroup turns an absolute row into a RowInfo by a binary search over
 * the first rows the elements already hold, recursing into child groups. gBuildRowCells then picks
 * the row kind's cell-kind table and fills each cell with a caption or text and a style number.
 * The line helpers split remark texts on line feeds and drop a carriage return before each.
 */
#include "editor/core/rowlayout.h"

#include "editor/core/nesettings.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "progdoc/vocabulary.h"

namespace {

// Cells of a method's return rows, which follow its entry lines; a method's type and return-remark
// cells are found here and not in kMethodCells.
const int32_t kReturnCells[] = {NE_CELL_RETURN_TYPE_LABEL, NE_CELL_TYPE, NE_CELL_RETURN_REMARK_LABEL,
                                NE_CELL_RETURN_REMARK};
// Each table lists its cells left to right; gBuildRowCells and gGetCellEdges address cells by
// their position in it.
const int32_t kPackageCells[] = {NE_CELL_NAME, NE_CELL_ATTR_NAME, NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kClassCells[] = {NE_CELL_NAME,      NE_CELL_BASE_CLASS, NE_CELL_PUBLIC,
                               NE_CELL_ATTR_NAME, NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kMemberConstantCells[] = {NE_CELL_NAME,      NE_CELL_TYPE,       NE_CELL_INITIAL_VALUE, NE_CELL_PUBLIC,
                                        NE_CELL_ATTR_NAME, NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kLocalConstantCells[] = {NE_CELL_NAME,      NE_CELL_TYPE,       NE_CELL_INITIAL_VALUE,
                                       NE_CELL_ATTR_NAME, NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kMemberVariableCells[] = {NE_CELL_NAME,          NE_CELL_TYPE,      NE_CELL_PUBLIC,
                                        NE_CELL_STATIC,        NE_CELL_REFERENCE, NE_CELL_INITIAL_VALUE,
                                        NE_CELL_ATTR_NAME,     NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kMethodCells[] = {NE_CELL_NAME,      NE_CELL_PUBLIC,     NE_CELL_CATEGORY, NE_CELL_STATIC,
                                NE_CELL_ATTR_NAME, NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kParameterCells[] = {NE_CELL_NAME, NE_CELL_TYPE, NE_CELL_ATTR_NAME, NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kLocalVariableCells[] = {NE_CELL_NAME,      NE_CELL_TYPE,       NE_CELL_STATIC, NE_CELL_REFERENCE,
                                       NE_CELL_INITIAL_VALUE, NE_CELL_ATTR_NAME, NE_CELL_ATTR_VALUE, NE_CELL_REMARK};
const int32_t kTextCells[] = {NE_CELL_TEXT};

// Takes the count from the array type, so a table and its length cannot disagree.
template <size_t N>
int Cells(const int32_t (&table)[N], const int32_t** kinds) {
    *kinds = table;
    return int(N);
}

// Captions of the header rows 0..7, as label indexes.
const int32_t kHeader0[] = {NE_LABEL_PACKAGE_NAME, NE_LABEL_ATTR_NAME, NE_LABEL_ATTR_VALUE, NE_LABEL_REMARK};
const int32_t kHeader1[] = {NE_LABEL_CLASS_NAME, NE_LABEL_BASE_CLASS, NE_LABEL_PUBLIC,
                            NE_LABEL_ATTR_NAME,  NE_LABEL_ATTR_VALUE, NE_LABEL_REMARK};
const int32_t kHeader2[] = {NE_LABEL_CONSTANT_NAME, NE_LABEL_TYPE,       NE_LABEL_INITIAL_VALUE, NE_LABEL_PUBLIC,
                            NE_LABEL_ATTR_NAME,     NE_LABEL_ATTR_VALUE, NE_LABEL_REMARK};
const int32_t kHeader3[] = {NE_LABEL_LOCAL_CONSTANT_NAME, NE_LABEL_TYPE,       NE_LABEL_INITIAL_VALUE,
                            NE_LABEL_ATTR_NAME,           NE_LABEL_ATTR_VALUE, NE_LABEL_REMARK};
const int32_t kHeader4[] = {NE_LABEL_MEMBER_VARIABLE_NAME, NE_LABEL_TYPE,      NE_LABEL_PUBLIC,
                            NE_LABEL_STATIC,               NE_LABEL_REFERENCE, NE_LABEL_INITIAL_VALUE,
                            NE_LABEL_ATTR_NAME,            NE_LABEL_ATTR_VALUE, NE_LABEL_REMARK};
const int32_t kHeader5[] = {NE_LABEL_METHOD_NAME, NE_LABEL_PUBLIC,     NE_LABEL_CATEGORY, NE_LABEL_STATIC,
                            NE_LABEL_ATTR_NAME,   NE_LABEL_ATTR_VALUE, NE_LABEL_REMARK};
const int32_t kHeader6[] = {NE_LABEL_PARAMETER_NAME, NE_LABEL_TYPE, NE_LABEL_ATTR_NAME, NE_LABEL_ATTR_VALUE,
                            NE_LABEL_REMARK};
const int32_t kHeader7[] = {NE_LABEL_LOCAL_VARIABLE_NAME, NE_LABEL_TYPE,      NE_LABEL_STATIC,
                            NE_LABEL_REFERENCE,           NE_LABEL_INITIAL_VALUE, NE_LABEL_ATTR_NAME,
                            NE_LABEL_ATTR_VALUE,          NE_LABEL_REMARK};
// Indexed by header row kind 0..7; each caption table has exactly as many entries as the cell
// table of kind + 9, because gBuildRowCells walks that cell table's count and reads the caption at
// the same index.
const int32_t* const kHeaderCaptions[8] = {kHeader0, kHeader1, kHeader2, kHeader3,
                                           kHeader4, kHeader5, kHeader6, kHeader7};

// One more than the number of line feeds, so an empty text counts as one line; text must not be
// null.
int64_t CountLines(const char16_t* text) {
    int64_t lines = 1;
    for (; *text; ++text)
        if (*text == u'\n') ++lines;
    return lines;
}

// The second unit is read only when the first is '/', so a one-unit text is not read past its
// terminator.
bool StartsWithComment(const char16_t* text) { return text[0] == u'/' && text[1] == u'/'; }

// Tells whether a constant or variable continues a run of its type that already has a header row.
bool SamePreviousType(const CPrgElementGroup* group, int64_t index, int32_t type) {
    return index > 0 && group->GetElementAt(index - 1)->GetType() == type;
}

// E.g. a class entry (10) gives header 1; only meaningful for elements whose entry kind has a
// header kind.
int32_t HeaderRowKind(const CPrgElement* e) { return gGetEntryRowKind(e) - kNEHeaderToEntry; }

// Caption styles by header kind: both constant tables share one.
int32_t HeaderCaptionStyle(int32_t header_kind) {
    // E.g. package header 0 gives 36, member constant 2 gives 38, local constant 3 also 38, local
    // variable 7 gives 42.
    return header_kind <= NE_ROW_MEMBER_CONSTANT_HEADER ? 36 + header_kind : 35 + header_kind;
}

void SetCaption(RowCell& cell, int32_t caption, int32_t style) {
    cell.caption = caption;
    cell.text.clear();
    cell.style = style;
}

void SetText(RowCell& cell, std::u16string text, int32_t style) {
    cell.caption = -1;
    cell.text = std::move(text);
    cell.style = style;
}

// The keyword test comes before the type switch, so a class or method named like a builtin keyword
// gets 32 rather than 33 or 34.
int32_t NameStyle(const CPrgElement* e) {
    if (e->GetType() >= PRG_PACKAGE && e->IsDeclarationNameEmpty()) return 53;
    const char16_t* text = e->GetText();
    if (*text && gLookupBuiltinKeyword(text, e->GetTextLength(), 0, kBuiltinKeywordCount - 1)) return 32;
    switch (e->GetType()) {
    case PRG_CLASS: return 33;
    case PRG_METHOD: return 34;
    default: return 30;
    }
}

// 50 is the style of the single character 真 or 假, the same style the true/false captions of flag
// cells use; an empty text falls through to 51.
int32_t ValueStyle(const char16_t* text) {
    if (*text >= u'0' && *text <= u'9') return 52;
    if ((text[0] == u'真' || text[0] == u'假') && text[1] == 0) return 50;
    return 51;
}

void FillEntryCell(const RowInfo& info, RowCell& cell) {
    const CPrgElement* e = info.element;
    const int64_t line = info.line;
    const bool first = line == 0;
    const int32_t kind = cell.cell_kind;
    if (!first && kind != NE_CELL_ATTR_NAME && kind != NE_CELL_ATTR_VALUE && kind != NE_CELL_REMARK &&
        kind != NE_CELL_RETURN_REMARK)
        return;
    const bool attrs_hidden = (e->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) != 0;
    switch (kind) {
    case NE_CELL_NAME:
        SetText(cell, e->GetText(), NameStyle(e));
        break;
    case NE_CELL_TYPE:
        SetText(cell, e->GetDataTypeText(), 33);
        break;
    case NE_CELL_INITIAL_VALUE:
        // Initial value and base class both read the remark text, the same field a method's return
        // remark comes from.
        SetText(cell, e->GetRemarkText(), ValueStyle(e->GetRemarkText()));
        break;
    case NE_CELL_BASE_CLASS:
        SetText(cell, e->GetRemarkText(), 33);
        break;
    case NE_CELL_ATTR_NAME:
        if (attrs_hidden) {
            if (line == 0) SetCaption(cell, NE_LABEL_HIDDEN, 60);
        } else if (line < e->GetAttributeCount()) {
            const char16_t* name = e->GetAttributeAt(line)->GetName();
            // An empty name or one starting with // takes the remark style 53; the value cell
            // applies the same test to its name, so the pair is always styled alike.
            SetText(cell, name, (!*name || StartsWithComment(name)) ? 53 : 45);
        }
        break;
    case NE_CELL_ATTR_VALUE:
        if (!attrs_hidden && line < e->GetAttributeCount()) {
            const PRG_ELEMENT_ATTR* a = e->GetAttributeAt(line);
            const char16_t* name = a->GetName();
            SetText(cell, a->GetValue(), (!*name || StartsWithComment(name)) ? 53 : 46);
        }
        break;
    case NE_CELL_REMARK:
        // Empty when the comment has fewer lines than the entry, which happens when attributes
        // outnumber them.
        SetText(cell, gGetTextLine(e->GetCommentText(), line), 53);
        break;
    case NE_CELL_RETURN_REMARK:
        SetText(cell, gGetTextLine(e->GetRemarkText(), line), 53);
        break;
    case NE_CELL_TEXT: {
        if (e->GetType() == PRG_STATEMENT) {
            SetText(cell, e->GetStatementLine(), 30);
        } else {
            SetText(cell, e->GetCommentLineText(), 53);
        }
        break;
    }
    case NE_CELL_CATEGORY: {
        // Subkinds 0, 1 and 2 pick the three captions counted from
        // NE_LABEL_CATEGORY_PROPERTY_WRITE; any other value, negative included, shows the normal
        // category.
        int32_t subkind = e->GetSubkind();
        int32_t label = (subkind >= 0 && subkind <= 2) ? NE_LABEL_CATEGORY_PROPERTY_WRITE + subkind
                                                         : NE_LABEL_CATEGORY_NORMAL;
        SetCaption(cell, label, 32);
        break;
    }
    case NE_CELL_RETURN_TYPE_LABEL:
        SetCaption(cell, NE_LABEL_RETURN_TYPE, 43);
        break;
    case NE_CELL_RETURN_REMARK_LABEL:
        SetCaption(cell, NE_LABEL_RETURN_REMARK, 43);
        break;
    case NE_CELL_PUBLIC:
    case NE_CELL_STATIC:
    case NE_CELL_REFERENCE: {
        int32_t bit = kind == NE_CELL_PUBLIC ? PRG_DECL_PUBLIC : kind == NE_CELL_STATIC ? PRG_DECL_STATIC
                                                                                       : PRG_DECL_REFERENCE;
        SetCaption(cell, (e->GetDeclFlags() & bit) ? NE_LABEL_TRUE : NE_LABEL_FALSE, 50);
        break;
    }
    default:
        break;
    }
}

}  // namespace

std::u16string gGetTextLine(const char16_t* text, int64_t line) {
    if (!text || line < 0) return std::u16string();
    for (; line > 0 && *text; ++text)
        if (*text == u'\n') --line;
    if (line > 0) return std::u16string();
    const char16_t* end = text;
    while (*end && *end != u'\n') ++end;
    if (end > text && end[-1] == u'\r') --end;
    return std::u16string(text, size_t(end - text));
}

// A final line feed yields a last empty line, e.g. "a\r\nb\n" gives {"a", "b", ""}, matching
// CountLines, which counts 3.
std::vector<std::u16string> gSplitTextLines(const char16_t* text) {
    std::vector<std::u16string> lines;
    if (!text || !*text) return lines;
    const char16_t* start = text;
    for (const char16_t* p = text;; ++p) {
        if (*p == u'\n' || *p == 0) {
            const char16_t* end = p;
            if (end > start && end[-1] == u'\r') --end;
            lines.emplace_back(start, size_t(end - start));
            if (*p == 0) break;
            start = p + 1;
        }
    }
    return lines;
}

std::u16string gReplaceTextLine(const char16_t* text, int64_t line, const std::u16string& with,
                                bool drop_empty_tail) {
    // Splitting and rejoining turns every separator in the result into \r\n, whatever the input
    // used.
    std::vector<std::u16string> lines = gSplitTextLines(text);
    while (int64_t(lines.size()) <= line) lines.emplace_back();
    lines[size_t(line)] = with;
    // The first line is always kept; in the example above, an empty `with` shrinks the result back
    // to "a".
    if (drop_empty_tail)
        while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    std::u16string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += u"\r\n";
        out += lines[i];
    }
    return out;
}

// E.g. a two-line comment with three shown attributes takes three rows; with neither, CountLines
// still gives 1.
int64_t gGetEntryLineCount(const CPrgElement* element) {
    int64_t lines = CountLines(element->GetCommentText());
    int64_t attributes = element->GetShownAttributeCount();
    int64_t most = lines > attributes ? lines : attributes;
    return most > 1 ? most : 1;
}

int64_t gGetReturnRemarkLineCount(const CPrgElement* element) { return CountLines(element->GetRemarkText()); }

// Type decides first; constants and variables are told apart by their role, since their type alone
// does not say which table they belong to.
int32_t gGetEntryRowKind(const CPrgElement* element) {
    switch (element->GetType()) {
    case PRG_COMMENT: return NE_ROW_COMMENT;
    case PRG_STATEMENT: return NE_ROW_STATEMENT;
    case PRG_PACKAGE: return NE_ROW_PACKAGE;
    case PRG_CLASS: return NE_ROW_CLASS;
    case PRG_METHOD: return NE_ROW_METHOD;
    default: break;
    }
    switch (element->GetRole()) {
    case PRG_ROLE_MEMBER_CONSTANT: return NE_ROW_MEMBER_CONSTANT;
    case PRG_ROLE_LOCAL_CONSTANT: return NE_ROW_LOCAL_CONSTANT;
    case PRG_ROLE_MEMBER_VARIABLE: return NE_ROW_MEMBER_VARIABLE;
    case PRG_ROLE_PARAMETER: return NE_ROW_PARAMETER;
    case PRG_ROLE_LOCAL_VARIABLE: return NE_ROW_LOCAL_VARIABLE;
    default: return NE_ROW_NONE;
    }
}

// The shift gives a header row the same cells, in the same columns, as the entries beneath it;
// unknown kinds, NE_ROW_NONE included, give a null table and 0.
int gGetRowCellKinds(int32_t row_kind, const int32_t** kinds) {
    if (row_kind >= NE_ROW_PACKAGE_HEADER && row_kind <= NE_ROW_LOCAL_VARIABLE_HEADER) row_kind += kNEHeaderToEntry;
    switch (row_kind) {
    case NE_ROW_RETURN: return Cells(kReturnCells, kinds);
    case NE_ROW_PACKAGE: return Cells(kPackageCells, kinds);
    case NE_ROW_CLASS: return Cells(kClassCells, kinds);
    case NE_ROW_MEMBER_CONSTANT: return Cells(kMemberConstantCells, kinds);
    case NE_ROW_LOCAL_CONSTANT: return Cells(kLocalConstantCells, kinds);
    case NE_ROW_MEMBER_VARIABLE: return Cells(kMemberVariableCells, kinds);
    case NE_ROW_METHOD: return Cells(kMethodCells, kinds);
    case NE_ROW_PARAMETER: return Cells(kParameterCells, kinds);
    case NE_ROW_LOCAL_VARIABLE: return Cells(kLocalVariableCells, kinds);
    case NE_ROW_COMMENT:
    case NE_ROW_STATEMENT: return Cells(kTextCells, kinds);
    default:
        *kinds = nullptr;
        return 0;
    }
}

// A constant or variable has a header only when it opens a run of its type. E.g. two one-line
// member variables at rows 5 and 7: the first's entry is row 6, the second's is row 7 itself.
int64_t gGetFirstEntryRow(const CPrgElement* element) {
    int64_t first = element->GetFirstRow();
    if (first < 0) return -1;
    switch (element->GetType()) {
    case PRG_PACKAGE:
    case PRG_CLASS:
    case PRG_METHOD:
        return first + 1;
    case PRG_CONSTANT:
    case PRG_VARIABLE: {
        const CPrgElementGroup* group = element->GetParentGroup();
        int64_t index = group ? group->IndexOfElement(element) : -1;
        return (group && SamePreviousType(group, index, element->GetType())) ? first : first + 1;
    }
    default:
        return first;
    }
}

// Return rows come right after the entry lines, so the offset is the entry's line count. E.g. a
// method with two entry lines asked for NE_CELL_TYPE gives NE_ROW_RETURN, index 1, offset 2. Each
// output pointer may be null.
bool gGetCellIndexOfKind(const CPrgElement* element, int32_t cell_kind, int32_t* row_kind, int* index,
                         int64_t* row_offset) {
    int32_t kind = gGetEntryRowKind(element);
    int64_t offset = 0;
    if (element->GetType() == PRG_METHOD && (cell_kind == NE_CELL_TYPE || cell_kind == NE_CELL_RETURN_REMARK)) {
        kind = NE_ROW_RETURN;
        offset = gGetEntryLineCount(element);
    }
    const int32_t* kinds = nullptr;
    int n = gGetRowCellKinds(kind, &kinds);
    for (int i = 0; i < n; ++i) {
        if (kinds[i] != cell_kind) continue;
        if (row_kind) *row_kind = kind;
        if (index) *index = i;
        if (row_offset) *row_offset = offset;
        return true;
    }
    return false;
}

// info.row stays an absolute row through the recursion into child groups; the other fields are
// written only by the call that finds the row.
bool gFindRowInGroup(const CPrgElementGroup* group, RowInfo& info, int64_t start) {
    if (!group || start < 0) return false;
    const int64_t row = info.row;
    // Shown elements of a group stand in row order: the last one that
    // begins at or before the row owns it.
    int64_t lo = start, hi = group->GetCount();
    while (lo < hi) {
        int64_t mid = lo + (hi - lo) / 2;
        int64_t first = group->GetElementAt(mid)->GetFirstRow();
        // Hidden elements (first row -1) are treated as starting past the row, so the search moves
        // left of them.
        if (first >= 0 && first <= row) lo = mid + 1;
        else hi = mid;
    }
    int64_t index = lo - 1;
    if (index < start) return false;
    CPrgElement* e = group->GetElementAt(index);
    const int64_t first = e->GetFirstRow();
    if (first < 0) return false;
    const int32_t type = e->GetType();

    auto found = [&](int32_t row_kind, int64_t entry_rows, int64_t line) {
        info.element = e;
        info.index = index;
        info.row_kind = row_kind;
        info.entry_rows = entry_rows;
        info.line = line;
        return true;
    };

    int64_t entry_begin = first;
    // Header rows follow the same rule as gGetFirstEntryRow: always for package, class and method,
    // and for a constant or variable only when the element before it has another type.
    switch (type) {
    case PRG_PACKAGE:
    case PRG_CLASS:
    case PRG_METHOD:
        if (row == first) return found(HeaderRowKind(e), 1, 0);
        entry_begin = first + 1;
        break;
    case PRG_CONSTANT:
    case PRG_VARIABLE:
        if (!SamePreviousType(group, index, type)) {
            if (row == first) return found(HeaderRowKind(e), 1, 0);
            entry_begin = first + 1;
        }
        break;
    case PRG_COMMENT:
    case PRG_STATEMENT:
        if (row == first) return found(gGetEntryRowKind(e), 1, 0);
        // A comment owns only its own row. A statement is followed by its first child group's rows
        // unless it is folded, and then by its second group's rows, folded or not.
        if (type != PRG_STATEMENT) return false;
        if (!(e->GetViewFlags() & PRG_VIEW_FOLDED) && gFindRowInGroup(e->GetChildGroup(0), info, 0)) return true;
        return gFindRowInGroup(e->GetChildGroup(1), info, 0);
    default:
        return false;
    }

    const int64_t entry_rows = gGetEntryLineCount(e);
    if (row < entry_begin + entry_rows) return found(gGetEntryRowKind(e), entry_rows, row - entry_begin);
    const bool folded = (e->GetViewFlags() & PRG_VIEW_FOLDED) != 0;
    if (type == PRG_METHOD) {
        const int64_t return_begin = entry_begin + entry_rows;
        const int64_t return_rows = gGetReturnRemarkLineCount(e);
        if (row < return_begin + return_rows) return found(NE_ROW_RETURN, return_rows, row - return_begin);
        // A method's first child group is searched even when the method is folded, its second only
        // when it is not; a class searches only its second group. Rows past a package's,
        // constant's or variable's entry are not found here.
        if (gFindRowInGroup(e->GetChildGroup(0), info, 0)) return true;
        return !folded && gFindRowInGroup(e->GetChildGroup(1), info, 0);
    }
    if (type == PRG_CLASS) return !folded && gFindRowInGroup(e->GetChildGroup(1), info, 0);
    return false;
}

// Only the element's parent group is used; the scan starts at index + 1 of it. When the group runs
// out it climbs: from a parent's first child group it goes on in the parent's second, then past
// the parent in the grandparent's group. It never steps into a later element's children but
// returns that element.
CPrgElement* gFindNextShownElement(const CPrgElement* element, int64_t index) {
    const CPrgElementGroup* group = element ? element->GetParentGroup() : nullptr;
    while (group) {
        for (int64_t i = index + 1; i < group->GetCount(); ++i) {
            CPrgElement* next = group->GetElementAt(i);
            if (next->GetFirstRow() != -1) return next;
        }
        CPrgElement* parent = group->GetParentElement();
        if (!parent) return nullptr;
        // After a parent's first group comes its second.
        if (group->GetIndexInParent() == 0 && parent->GetChildGroup(1)) {
            const CPrgElementGroup* body = parent->GetChildGroup(1);
            for (int64_t i = 0; i < body->GetCount(); ++i)
                if (body->GetElementAt(i)->GetFirstRow() != -1) return body->GetElementAt(i);
        }
        group = parent->GetParentGroup();
        index = group ? group->IndexOfElement(parent) : -1;
    }
    return nullptr;
}

// Every cell of the table is reset and given its kind, even those cell_filter skips, so the caller
// always gets n cells of the right kinds; `cells` needs room for n. A null element returns 0 and
// leaves cells untouched.
int gBuildRowCells(const RowInfo& info, RowCell* cells, bool with_runs, int cell_filter,
                   const std::vector<BUILTIN_NAME>* names) {
    if (!info.element) return 0;
    const int32_t* kinds = nullptr;
    int n = gGetRowCellKinds(info.row_kind, &kinds);
    const bool header = info.row_kind >= NE_ROW_PACKAGE_HEADER && info.row_kind <= NE_ROW_LOCAL_VARIABLE_HEADER;
    for (int i = 0; i < n; ++i) {
        RowCell& cell = cells[i];
        cell = RowCell{};
        cell.cell_kind = kinds[i];
        if (cell_filter != -1 && cell_filter != i) continue;
        if (header) {
            SetCaption(cell, kHeaderCaptions[info.row_kind][i], HeaderCaptionStyle(info.row_kind));
            continue;
        }
        FillEntryCell(info, cell);
        if (cell.cell_kind == NE_CELL_TEXT && with_runs) {
            // Known names are passed only for statement lines; comment lines are coloured without
            // them.
            const std::vector<BUILTIN_NAME>* known = info.element->GetType() == PRG_STATEMENT ? names : nullptr;
            gColouriseLineText(cell.text.c_str(), int64_t(cell.text.size()), known, cell.runs);
        }
    }
    return n;
}
