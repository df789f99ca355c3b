// What typing does to a program document: text at the caret in a comment or
// statement line or a table cell, new lines, joined lines, removed
// characters, toggled flags and the deletion of a selection in one cell.
// Each step writes its undo records into the edit the caller opened.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/neclip.h"
#include "editor/neviewer.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 127; }
bool IsWordChar(char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }

bool IsTextRow(int32_t row_kind) { return row_kind == NE_ROW_COMMENT || row_kind == NE_ROW_STATEMENT; }

constexpr const char16_t* kArgumentRowNoLines = u"语句的参数行不能分行或合并,请在语句行上修改";

// The editable text of a cell; false for captions and cells without text.
bool GetCellText(const RowInfo& info, int32_t cell_kind, std::u16string& out) {
    const CPrgElement* e = info.element;
    switch (cell_kind) {
    case NE_CELL_TEXT:
        if (e->GetType() == PRG_STATEMENT) out = e->GetStatementLineText().GetText();
        else out = e->GetCommentLineText();
        return true;
    case NE_CELL_NAME: out = e->GetText(); return info.line == 0;
    case NE_CELL_TYPE: out = e->GetDataTypeText(); return info.line == 0 && e->GetType() >= PRG_CLASS + 1;
    case NE_CELL_INITIAL_VALUE:
    case NE_CELL_BASE_CLASS: out = e->GetRemarkText(); return info.line == 0;
    case NE_CELL_REMARK: out = gGetTextLine(e->GetCommentText(), info.line); return true;
    case NE_CELL_RETURN_REMARK: out = gGetTextLine(e->GetRemarkText(), info.line); return true;
    case NE_CELL_ATTR_NAME:
    case NE_CELL_ATTR_VALUE:
        if ((e->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) || info.line >= e->GetAttributeCount()) return false;
        out = cell_kind == NE_CELL_ATTR_NAME ? e->GetAttributeAt(info.line)->GetName()
                                             : e->GetAttributeAt(info.line)->GetValue();
        return true;
    default: return false;
    }
}

// Sets a statement line's text: a changed statement is a draft that the
// compiler (or the editor) parses again.
void SetStatementLine(CPrgElement* e, const std::u16string& text) {
    e->ClearContent();
    e->SetSubkind(text.empty() ? PRG_SUBKIND_NONE : PRG_SUBKIND_REPARSE);
    e->SetText(text.c_str());
}

void SetCellText(CPrgElement* e, const RowInfo& info, int32_t cell_kind, const std::u16string& text) {
    switch (cell_kind) {
    case NE_CELL_TEXT:
        if (e->GetType() == PRG_STATEMENT) SetStatementLine(e, text);
        else e->SetCommentLineText(text.c_str());
        break;
    case NE_CELL_NAME: e->SetText(text.c_str()); break;
    case NE_CELL_TYPE: e->SetTypeText(text.c_str()); break;
    case NE_CELL_INITIAL_VALUE:
    case NE_CELL_BASE_CLASS: e->SetRemarkText(text.c_str()); break;
    case NE_CELL_REMARK: e->SetCommentText(gReplaceTextLine(e->GetCommentText(), info.line, text, true).c_str()); break;
    case NE_CELL_RETURN_REMARK: e->SetRemarkText(gReplaceTextLine(e->GetRemarkText(), info.line, text, true).c_str()); break;
    case NE_CELL_ATTR_NAME: e->SetAttributeName(e->GetAttributeAt(info.line), text.c_str()); break;
    case NE_CELL_ATTR_VALUE: e->SetAttributeValue(e->GetAttributeAt(info.line), text.c_str()); break;
    default: break;
    }
}

// Whether a statement's text before the caret starts with a built-in word
// that opens a block.
bool OpensBlock(const std::u16string& text) {
    if (text.empty() || !IsLetter(text[0])) return false;
    size_t end = 1;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    const BUILTIN_KEYWORD* word = gLookupBuiltinKeyword(text.c_str(), int64_t(end), 0, kBuiltinKeywordCount - 1);
    return word && (word->flags & kBuiltinOpensBlock) != 0;
}

// Whether a statement line's text takes a body of child statements: an
// empty line or a comment (a plain block), or a built-in word that opens a
// block.
bool TakesBody(const std::u16string& text) {
    size_t start = 0;
    while (start < text.size() && text[start] == u' ') ++start;
    if (start == text.size() || text.compare(start, 2, u"//") == 0) return true;
    return OpensBlock(text.substr(start));
}

// --- text of several lines ---

// One line of pasted text: its text without its indentation (TAB a blank),
// the indentation's width, and where it goes: into the body of an earlier
// pasted line, or beside the caret's line (-1).
struct PASTED_LINE {
    std::u16string text;
    int64_t indent = 0;
    bool blanks_only = false;  // blanks or TABs and nothing else
    int64_t parent = -1;
};

// The width of a TAB in indentation: to the next multiple of it.
constexpr int64_t kPastedTabWidth = 4;

std::u16string Decimal(int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// A line named in a refusal: its first characters.
std::u16string Quoted(const std::u16string& text) {
    size_t shown = 24;
    if (text.size() <= shown) return u"\"" + text + u"\"";
    if (IsHigh(text[shown - 1])) --shown;  // never half a pair
    return u"\"" + text.substr(0, shown) + u"...\"";
}

// The reason of the last refused text (the refusal shows it after the edit
// was dropped).
std::u16string g_lines_reason;

const char16_t* LinesRefused(std::u16string reason) {
    g_lines_reason = std::move(reason);
    return g_lines_reason.c_str();
}

// Splits text into lines (a final line feed makes no line) and, when
// `structured` (statement lines), places each by its indentation: deeper
// than the line above it goes into that line's body, the indentation of an
// earlier line beside that line; the first line's indentation is the
// caret's level. An empty line stands at the indentation of the next line
// with text (after the last one, at the first line's level); a line of
// blanks only at its own where that fits, else as an empty line. Null, or
// why the text cannot go in (a line deeper than a line that takes no body,
// a line at no earlier line's indentation, too many levels).
const char16_t* PlanPastedLines(const std::u16string& text, bool structured, std::vector<PASTED_LINE>& lines) {
    lines.clear();
    const size_t size = text.size() - (!text.empty() && text.back() == u'\n' ? 1 : 0);
    for (size_t start = 0;;) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos || end > size) end = size;
        PASTED_LINE line;
        size_t from = start;
        if (structured)
            for (; from < end && (text[from] == u' ' || text[from] == u'\t'); ++from)
                line.indent = text[from] == u'\t' ? (line.indent / kPastedTabWidth + 1) * kPastedTabWidth : line.indent + 1;
        line.text = text.substr(from, end - from);
        line.blanks_only = line.text.empty() && from > start;
        std::replace(line.text.begin(), line.text.end(), u'\t', u' ');
        lines.push_back(std::move(line));
        if (end >= size) break;
        start = end + 1;
    }
    if (!structured) return nullptr;
    const int64_t n = int64_t(lines.size());
    // The next line with text from each line on (n: none).
    std::vector<int64_t> next_text(size_t(n) + 1, n);
    for (int64_t i = n - 1; i >= 0; --i) next_text[size_t(i)] = lines[size_t(i)].text.empty() ? next_text[size_t(i) + 1] : i;
    // The open levels: each one's indentation, the line whose body it is
    // (-1: beside the caret's line) and its last line so far.
    struct Level {
        int64_t indent, owner, last;
    };
    std::vector<Level> open;
    auto fits = [&](int64_t indent) {
        if (indent > open.back().indent) return TakesBody(lines[size_t(open.back().last)].text);
        for (const Level& level : open)
            if (level.indent == indent) return true;
        return false;
    };
    for (int64_t i = 0; i < n; ++i) {
        PASTED_LINE& line = lines[size_t(i)];
        // The line a refusal names: an empty line stands for the next with text.
        int64_t named = i;
        if (line.text.empty() && !(line.blanks_only && (open.empty() || fits(line.indent)))) {
            const int64_t next = next_text[size_t(i)];
            if (next < n) line.indent = lines[size_t(next)].indent, named = next;
            else line.indent = open.empty() ? 0 : open.front().indent;
        }
        if (open.empty()) open.push_back({line.indent, -1, i});
        auto prefix = [&] {
            return u"粘贴的文字没有放进去:第" + Decimal(named + 1) + u"行" + Quoted(lines[size_t(named)].text);
        };
        if (line.indent > open.back().indent) {
            const int64_t owner = open.back().last;
            if (!TakesBody(lines[size_t(owner)].text))
                return LinesRefused(prefix() + u"比它上面的" + Quoted(lines[size_t(owner)].text) +
                                    u"缩进更深,但那一行不能带子语句;请改正它的缩进再粘贴");
            if (int64_t(open.size()) > kNEClipMaxDepth)
                return LinesRefused(u"粘贴的文字没有放进去:它的缩进超过" + Decimal(kNEClipMaxDepth) + u"层");
            open.push_back({line.indent, owner, i});
        } else {
            while (open.size() > 1 && open.back().indent > line.indent) open.pop_back();
            if (open.back().indent != line.indent)
                return LinesRefused(prefix() + u"的缩进与它前面的各行都对不齐,看不出它属于哪一层;请改正它的缩进再粘贴");
            open.back().last = i;
        }
        line.parent = open.back().owner;
    }
    return nullptr;
}

constexpr const char16_t* kNothingBefore = u"本行前面没有可与之合并的同类行";
constexpr const char16_t* kNothingAfter = u"本行后面没有可与之合并的同类行";
constexpr const char16_t* kJoinGivesBody =
    u"合并后的语句不能带子语句,不能合并这两行;要删除带子语句的行,请用\"删除当前行\",它的子语句上移一层";
constexpr const char16_t* kBothHaveBodies = u"两行都带有子语句,不能合并";
constexpr const char16_t* kJoinWithOwner = u"本行带有子语句,不能与它所在的语句行合并";

// The last line at or below a statement (a statement's child statements
// always show; its fold flag hides only its arguments).
CPrgElement* LastShownDescendant(CPrgElement* e) {
    while (e->GetType() == PRG_STATEMENT && e->GetChildCount(1) > 0)
        e = e->GetChildGroup(1)->GetElementAt(e->GetChildCount(1) - 1);
    return e;
}

}  // namespace

// Deletes one element: a package is emptied instead, a statement hands its
// child statements to its parent first, and an emptied top level gets an
// empty comment line.
bool CComNEDocViewer::DeleteElement(CPrgElement* e) {
    if (!e || !e->GetParentGroup()) return false;
    if (e->GetType() == PRG_PACKAGE) {
        data_->BeginContentChange(e);
        e->ClearContent();
        return data_->CommitContentChange(false);
    }
    CPrgElement* parent = e->GetParentElement();
    CPrgElementGroup* group = e->GetParentGroup();
    if (e->GetType() == PRG_STATEMENT && e->GetChildCount(1) > 0 && parent && e->GetParentGroupIndex() == 1)
        data_->MoveAllMembers(e, parent, group->IndexOfElement(e) + 1);
    const int group_index = e->GetParentGroupIndex();
    data_->RecordElementRemoved(e, group->IndexOfElement(e));
    e->RemoveFromParent();
    if (parent) parent->ReleaseChildGroupIfEmpty(group_index);
    CPrgElementGroup& root = data_->GetRootGroup();
    if (root.IsEmpty()) {
        CPrgElement* line = root.InsertNewElement(PRG_COMMENT, 0);
        data_->RecordElementInserted(line, 0);
    }
    return true;
}

std::u16string gCleanNEPastedText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A line ends in CR LF, a lone CR or LF, whichever program wrote it.
        if (c == u'\r') {
            out.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c >= 32 || c == u'\n' || c == u'\t') {
            out.push_back(c);
        }
    }
    return out;
}

bool gHasSeveralNELines(std::u16string_view text) {
    const size_t feed = text.find(u'\n');
    return feed != std::u16string_view::npos && feed + 1 < text.size();
}

const char16_t* gWhyNECellTakesNoLines(int32_t row_kind, int32_t cell_kind) {
    if (row_kind < NE_ROW_RETURN || row_kind > NE_ROW_LOCAL_VARIABLE) return nullptr;
    // Remarks and values have lines; every other cell of a table row one.
    const bool lines = cell_kind == NE_CELL_REMARK || cell_kind == NE_CELL_RETURN_REMARK ||
                       cell_kind == NE_CELL_INITIAL_VALUE || cell_kind == NE_CELL_ATTR_VALUE;
    return lines ? nullptr : kNECellTakesOneLine;
}

const CPrgElement* gFindElementAfterDeletion(const CPrgElement* e) {
    // An emptied package stays.
    if (e->GetType() == PRG_PACKAGE) return e;
    // A statement's first child statement takes its place.
    if (e->GetType() == PRG_STATEMENT && e->GetChildCount(1) > 0 && e->GetParentGroupIndex() == 1)
        return e->GetChildGroup(1)->GetElementAt(0);
    const CPrgElementGroup* group = e->GetParentGroup();
    return group ? gFindNextShownElement(e, group->IndexOfElement(e)) : nullptr;
}

CPrgElement* gGetNEArgumentLine(CPrgElement* element) {
    while (element && element->IsStatementArgument() && element->GetParentElement() &&
           element->GetParentElement()->GetType() == PRG_STATEMENT)
        element = element->GetParentElement();
    return element;
}

const char16_t* gWhyNERowTakesNoLines(const RowInfo& info) {
    return IsTextRow(info.row_kind) && info.element && info.element->IsStatementArgument() ? kArgumentRowNoLines
                                                                                           : nullptr;
}

bool gGetNECellText(const RowInfo& info, int32_t cell_kind, std::u16string& out) {
    return GetCellText(info, cell_kind, out);
}

void gGetNEDeletedCharacter(const std::u16string& text, int64_t at, bool back, int64_t* from, int64_t* count) {
    *from = back ? at - 1 : at;
    *count = 1;
    // A surrogate pair goes whole.
    if (back && *from > 0 && IsLow(text[size_t(*from)]) && IsHigh(text[size_t(*from - 1)])) --*from, ++*count;
    if (!back && *from + 1 < int64_t(text.size()) && IsHigh(text[size_t(*from)]) && IsLow(text[size_t(*from + 1)]))
        ++*count;
}

void gSetNECellText(CPrgElement* element, const RowInfo& info, int32_t cell_kind, const std::u16string& text) {
    SetCellText(element, info, cell_kind, text);
}

// Deletes the selection: its whole elements, then its partial piece (the
// attribute records or the part of a cell's text); false when nothing
// changed.
bool CComNEDocViewer::DeleteSelection() {
    if (!HasSelection()) return false;
    const NE_SELECTION_PIECES pieces = CollectSelection();
    const NE_CARET lo = gOrderNECarets(anchor_, caret_).first;
    // The caret goes back to where the selection starts; when that place
    // goes with a deleted element, to what follows the element.
    ElementPosition noted;
    data_->RowToElementPosition(lo.row, lo.cell, lo.character, noted);
    bool changed = false;
    std::vector<uint64_t> whole;
    for (CPrgElement* e : pieces.whole) whole.push_back(e->GetId());
    const uint64_t partial_id = pieces.element ? pieces.element->GetId() : 0;
    for (uint64_t id : whole) {
        CPrgElement* e = data_->FindElementById(id);
        if (!e) continue;
        const CPrgElement* next = gFindElementAfterDeletion(e);
        const uint64_t next_id = next ? next->GetId() : 0;
        const int32_t next_row_kind = next ? gGetEntryRowKind(next) : NE_ROW_NONE;
        if (!DeleteElement(e)) continue;
        changed = true;
        if (noted.element_id > 0 && !data_->FindElementById(uint64_t(noted.element_id))) {
            // The last row when nothing follows.
            noted = ElementPosition{};
            noted.element_id = next_id ? int64_t(next_id) : -1;
            noted.row_kind = next_row_kind;
        }
    }
    if (changed) {
        data_->LayoutRows(true);
        int64_t row = 0, character = 0;
        int cell = 0;
        if (data_->ElementPositionToRow(noted, &row, &cell, &character)) caret_ = NE_CARET{row, cell, character};
        else caret_ = NE_CARET{lo.row, 0, 0};
        ClampCaret(caret_);
    }
    CPrgElement* e = partial_id ? data_->FindElementById(partial_id) : nullptr;
    if (e && pieces.partial_kind != NE_CLIP_PARTIAL_NONE) {
        RowInfo info;
        info.element = e;
        info.row_kind = pieces.row_kind;
        info.line = pieces.line;
        int64_t line = pieces.line, character = 0;
        bool cut = false;
        if (pieces.partial_kind == NE_CLIP_PARTIAL_ATTRIBUTES) {
            // The caret goes to the first removed line (or the entry's last).
            data_->BeginContentChange(e);
            e->RemoveAttributes(pieces.from, pieces.to - pieces.from);
            cut = data_->CommitContentChange(false);
            line = pieces.from;
        } else {
            std::u16string text;
            if (GetCellText(info, pieces.cell_kind, text) && pieces.from < pieces.to &&
                pieces.to <= int64_t(text.size())) {
                data_->BeginContentChange(e);
                SetCellText(e, info, pieces.cell_kind, text.erase(size_t(pieces.from), size_t(pieces.to - pieces.from)));
                cut = data_->CommitContentChange(true);
                character = pieces.from;
            }
        }
        if (cut) {
            changed = true;
            caret_element_ = partial_id;
            caret_row_kind_ = pieces.row_kind;
            caret_line_ = line;
            caret_cell_ = pieces.cell;
            caret_character_ = character;
            ResolveCaret();
        }
    }
    anchor_ = caret_;
    selection_marked_ = false;
    return changed;
}

bool CComNEDocViewer::InsertText(const char16_t* text, int64_t length) {
    RowInfo info;
    if (length <= 0 || !data_->GetRowInfo(caret_.row, info)) return false;
    CPrgElement* e = info.element;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    if (caret_.cell >= n) return false;
    const int32_t cell_kind = cells[caret_.cell].cell_kind;
    const char16_t first = text[0];

    // Check cells take any printable key as a toggle.
    if (length == 1 && first >= 32 && info.row_kind >= NE_ROW_PACKAGE && info.row_kind <= NE_ROW_LOCAL_VARIABLE &&
        info.line == 0 && cell_kind >= NE_CELL_PUBLIC && cell_kind <= NE_CELL_REFERENCE) {
        const int32_t bit = cell_kind == NE_CELL_PUBLIC ? 1 : cell_kind == NE_CELL_STATIC ? 4 : 8;
        const int32_t old_flags = e->GetDeclFlags();
        e->SetDeclFlags(old_flags ^ bit);
        data_->RecordDeclFlagsChanged(e, old_flags);
        return true;
    }
    // Table rows have cells of their own kinds (netablerowedit.cpp).
    if (!IsTextRow(info.row_kind)) return InsertTableRowText(info, cell_kind, text, length);
    std::u16string cell;
    if (!GetCellText(info, cell_kind, cell)) return false;
    int64_t at = std::min<int64_t>(caret_.character, int64_t(cell.size()));
    auto place = [&](CPrgElement* element, int32_t row_kind, int32_t cell_index, int64_t character) {
        caret_element_ = element->GetId();
        caret_line_ = element == e && row_kind == info.row_kind ? info.line : 0;
        caret_row_kind_ = row_kind;
        caret_cell_ = cell_index;
        caret_character_ = character;
    };
    auto set_text = [&](CPrgElement* element, const std::u16string& value) {
        data_->BeginContentChange(element);
        SetCellText(element, info, cell_kind, value);
        return data_->CommitContentChange(true);
    };
    const bool text_row = IsTextRow(info.row_kind);
    const bool statement = e->GetType() == PRG_STATEMENT;

    if (length == 1 && (first == 13 || first == 4 || first == 2 || first == 3)) {
        if (!text_row) return false;
        // An argument of a statement is no line of its own.
        if (e->IsStatementArgument()) {
            RefuseEdit(kArgumentRowNoLines);
            return false;
        }
        CPrgElementGroup* group = e->GetParentGroup();
        const int64_t index = group->IndexOfElement(e);
        if (index < 0) return false;
        if (first == 2 || first == 3 || (at == 0 && !cell.empty())) {
            // A new empty line before (after) this one. The commands that
            // insert it (Insert, Ctrl+Insert) take the caret there, so that
            // what is typed next goes into it; a line break at the text's
            // start leaves the caret on that text.
            CPrgElement* added = group->InsertNewElement(e->GetType(), first == 3 ? index + 1 : index);
            data_->RecordElementInserted(added, group->IndexOfElement(added));
            const bool to_new = first == 2 || first == 3;
            place(to_new ? added : e, info.row_kind, caret_.cell, to_new ? 0 : at);
            return true;
        }
        const std::u16string before = cell.substr(0, size_t(at)), after = cell.substr(size_t(at));
        CPrgElementGroup* target = group;
        int64_t target_index = index + 1;
        bool move_out = first == 4 && statement;
        if (statement && e->GetChildCount(1) > 0) {
            if (first == 13) {
                target = e->GetChildGroup(1);
                target_index = 0;
            }
            move_out = false;
        } else if (statement && OpensBlock(before)) {
            if (first == 13) {
                target = e->GetOrCreateChildGroup(1);
                target_index = 0;
            }
            move_out = false;
        }
        if (after.size() > 0) set_text(e, before);
        CPrgElement* added = target->InsertNewElement(e->GetType(), target_index);
        if (statement) SetStatementLine(added, after);
        else added->SetCommentLineText(after.c_str());
        data_->RecordElementInserted(added, target_index);
        if (statement && e->NeedsReparse()) CompileStatement(e);
        CPrgElement* parent = e->GetParentElement();
        if (move_out && parent && parent->GetType() != PRG_METHOD && e->GetParentGroupIndex() == 1) {
            CPrgElement* outer = parent->GetParentElement();
            CPrgElementGroup* outer_group = parent->GetParentGroup();
            int64_t to = outer_group->IndexOfElement(parent) + 1;
            for (int64_t from = target_index; from < group->GetCount();) {
                if (!data_->MoveElement(parent, from, outer, to)) break;
                ++to;
                if (!parent->GetChildGroup(1)) break;
            }
        }
        place(added, info.row_kind, caret_.cell, 0);
        return true;
    }

    if (length == 1 && (first == 8 || first == 1)) {
        const bool back = first == 8;
        if (back ? at > 0 : at < int64_t(cell.size())) {
            int64_t from = 0, count = 0;
            gGetNEDeletedCharacter(cell, at, back, &from, &count);
            // "//" at the start of a comment line goes with one blank.
            if (e->GetType() == PRG_COMMENT && text_row && from < 2 && cell.size() >= 2 && cell[0] != u'@' &&
                cell[0] == u'/' && cell[1] == u'/') {
                from = 0;
                count = cell.size() > 2 && cell[2] == u' ' ? 3 : 2;
            }
            set_text(e, cell.erase(size_t(from), size_t(count)));
            place(e, info.row_kind, caret_.cell, from);
            return true;
        }
        if (!text_row) return false;
        // Joining two lines. An argument row joins with nothing: its text
        // is part of its statement's line.
        if (e->IsStatementArgument()) {
            RefuseEdit(kArgumentRowNoLines);
            return false;
        }
        CPrgElementGroup* group = e->GetParentGroup();
        const int64_t index = group->IndexOfElement(e);
        CPrgElement* partner = nullptr;
        if (back) {
            if (index > 0) partner = LastShownDescendant(group->GetElementAt(index - 1));
            else partner = e->GetParentElement();
        } else {
            // The next line after this one's shown arguments.
            RowInfo next;
            for (int64_t row = caret_.row + 1; data_->GetRowInfo(row, next); ++row)
                if (!next.element->IsStatementArgument()) {
                    partner = next.element;
                    break;
                }
        }
        if (!partner || partner->GetType() != e->GetType()) {
            // No partner: an empty line goes as one element does (its
            // child statements move up in its place).
            if (!cell.empty()) {
                RefuseEdit(back ? kNothingBefore : kNothingAfter);
                return false;
            }
            if (!DeleteElement(e)) return false;
            if (caret_.row > 0) caret_ = NE_CARET{caret_.row - 1, 2147483647, 2147483647};
            return true;
        }
        CPrgElement* upper = back ? partner : e;
        CPrgElement* lower = back ? e : partner;
        const bool upper_kids = upper->GetChildCount(1) > 0, lower_kids = lower->GetChildCount(1) > 0;
        if (upper_kids && lower_kids && upper != lower->GetParentElement()) {
            RefuseEdit(kBothHaveBodies);
            return false;
        }
        if (lower_kids && upper == lower->GetParentElement()) {
            RefuseEdit(kJoinWithOwner);
            return false;
        }
        std::u16string top, bottom;
        RowInfo upper_info = info, lower_info = info;
        upper_info.element = upper;
        lower_info.element = lower;
        GetCellText(upper_info, NE_CELL_TEXT, top);
        GetCellText(lower_info, NE_CELL_TEXT, bottom);
        if (upper->GetType() == PRG_COMMENT && bottom.rfind(u"//", 0) == 0)
            bottom.erase(0, bottom.size() > 2 && bottom[2] == u' ' ? 3 : 2);
        CPrgElement* keep = lower_kids ? lower : upper;
        CPrgElement* drop = keep == upper ? lower : upper;
        // The kept line keeps its child statements: never under a line
        // that takes none (a call, an assignment...).
        const int64_t kept_children = keep->GetChildCount(1) - (drop->GetParentElement() == keep ? 1 : 0);
        if (statement && kept_children > 0 && !TakesBody(top + bottom)) {
            RefuseEdit(kJoinGivesBody);
            return false;
        }
        const int64_t joint = int64_t(top.size());
        CPrgElementGroup* drop_group = drop->GetParentGroup();
        data_->RecordElementRemoved(drop, drop_group->IndexOfElement(drop));
        drop->RemoveFromParent();
        set_text(keep, top + bottom);
        place(keep, info.row_kind, caret_.cell, joint);
        return true;
    }

    // Several lines into a text line: each a line of its own, placed as its
    // indentation shows (InsertLines below).
    if (text_row && std::u16string_view(text, size_t(length)).find(u'\n') != std::u16string_view::npos) {
        // They go in whole or not at all: refused before the first changes.
        if (const char16_t* reason = gWhyNERowTakesNoLines(info)) {
            RefuseEdit(reason);
            return false;
        }
        // Every control character but TAB and the line feed goes before any
        // line is made, so that no line of one acts as a key.
        return InsertLines(info, gCleanNEPastedText(std::u16string_view(text, size_t(length))));
    }
    // Plain text: no line breaks inside a cell.
    std::u16string insert;
    for (int64_t i = 0; i < length; ++i) {
        if (text[i] == u'\n' && text_row) break;
        if (text[i] >= 32 || text[i] == 9) insert.push_back(text[i] == 9 ? u' ' : text[i]);
    }
    if (insert.empty()) {
        // Only line breaks or control characters (text from outside).
        if (length > 1 || text[0] == u'\n') RefuseEdit(kNEPasteNoCharacters);
        return false;
    }
    // Never between the halves of a pair.
    if (at > 0 && at < int64_t(cell.size()) && IsLow(cell[size_t(at)]) && IsHigh(cell[size_t(at - 1)])) ++at;
    cell.insert(size_t(at), insert);
    if (!set_text(e, cell)) return false;
    place(e, info.row_kind, caret_.cell, at + int64_t(insert.size()));
    return true;
}

// Lines of text at the caret's comment or statement line. They never join
// the caret's line: each is a line of its own, put in where a line break at
// the caret would put a new line -- before the caret's line when the caret
// stands at its start, in its place when it is empty, else after it (into
// its body when it opens a block, as Enter does). Statement lines follow
// their indentation (PlanPastedLines); comment lines have no bodies and keep
// it as blanks. Refused whole, before anything changes, when a line cannot
// stand where its indentation puts it.
bool CComNEDocViewer::InsertLines(const RowInfo& info, const std::u16string& text) {
    CPrgElement* e = info.element;
    const bool statement = e->GetType() == PRG_STATEMENT;
    std::vector<PASTED_LINE> lines;
    if (const char16_t* reason = PlanPastedLines(text, statement, lines)) {
        RefuseEdit(reason);
        return false;
    }
    std::u16string cell;
    CPrgElementGroup* group = e->GetParentGroup();
    int64_t index = group ? group->IndexOfElement(e) : -1;
    if (lines.empty() || index < 0 || !GetCellText(info, NE_CELL_TEXT, cell)) return false;
    const int64_t at = std::min<int64_t>(caret_.character, int64_t(cell.size()));
    const bool has_body = statement && e->GetChildCount(1) > 0;
    // An empty line takes the first pasted line's text (and its body).
    const bool fill = cell.empty() && !has_body && !lines[0].text.empty();
    if (fill) {
        ++index;
    } else if (at == 0 && !cell.empty()) {
        // Before the line.
    } else if (statement && (has_body || OpensBlock(cell))) {
        group = e->GetOrCreateChildGroup(1);
        index = 0;
    } else {
        ++index;
    }
    // Each line as an element of the caret line's kind; the bodies are
    // filled before their lines go in, so that each insertion record holds
    // its line whole.
    std::vector<CPrgElement*> made(lines.size(), nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (fill && i == 0) {
            made[i] = e;
            continue;
        }
        made[i] = new CPrgElement(e->GetType(), data_->TakeNextId(), nullptr);
        if (statement) SetStatementLine(made[i], lines[i].text);
        else made[i]->SetCommentLineText(lines[i].text.c_str());
        const int64_t parent = lines[i].parent;
        if (parent >= 0 && made[size_t(parent)] != e)
            made[size_t(parent)]->GetOrCreateChildGroup(1)->InsertElements(-1, &made[i], 1);
    }
    if (fill) {
        data_->BeginContentChange(e);
        SetCellText(e, info, NE_CELL_TEXT, lines[0].text);
        data_->CommitContentChange(true);
    }
    for (size_t i = fill ? 1 : 0; i < lines.size(); ++i) {
        const int64_t parent = lines[i].parent;
        CPrgElementGroup* into = parent < 0 ? group : made[size_t(parent)] == e ? e->GetOrCreateChildGroup(1) : nullptr;
        if (!into) continue;  // inside a new line's body already
        const int64_t to = parent < 0 ? index++ : into->GetCount();
        into->InsertElements(to, &made[i], 1);
        data_->RecordElementInserted(made[i], to);
    }
    // The caret at the end of the last line.
    caret_element_ = made.back()->GetId();
    caret_row_kind_ = info.row_kind;
    caret_line_ = 0;
    caret_cell_ = caret_.cell;
    caret_character_ = int64_t(lines.back().text.size());
    return true;
}

bool CComNEDocViewer::InsertNewRow(int32_t kind) {
    RowInfo info;
    if (!data_->GetRowInfo(caret_.row, info)) return false;
    // On an argument row the new line stands by the statement that holds it.
    CPrgElement* e = gGetNEArgumentLine(info.element);
    CPrgElement* method = e->GetType() == PRG_METHOD ? e : e->FindEnclosingMethod();
    CPrgElementGroup* group = nullptr;
    int64_t index = 0;
    int32_t type = PRG_STATEMENT;
    CPrgElement* parent = e->GetParentElement();
    switch (kind) {
    case 0:
    case 1:
        // A method's return rows open its body; its other rows stand
        // beside it in the class like any member.
        if (e->GetType() == PRG_METHOD && info.row_kind == NE_ROW_RETURN) {
            group = e->GetOrCreateChildGroup(1);
        } else if (parent && parent->GetType() != PRG_CLASS) {
            if (e->GetParentGroupIndex() == 1 && e->GetType() == PRG_STATEMENT) {
                group = e->GetParentGroup();
                index = group->IndexOfElement(e) + kind;
            } else if (method) {
                group = method->GetOrCreateChildGroup(1);
            }
        } else {
            type = PRG_COMMENT;
            group = e->GetParentGroup();
            index = group->IndexOfElement(e) + kind;
            if (index == 0 && !parent && group->GetCount() > 0 && group->GetElementAt(0)->GetType() == PRG_PACKAGE)
                index = 1;
        }
        break;
    case 2: {
        type = PRG_CLASS;
        CPrgElement* top = e;
        while (top->GetParentElement()) top = top->GetParentElement();
        group = top->GetParentGroup();
        if (group) index = group->IndexOfElement(top) + 1;
        break;
    }
    case 3:
    case 4:
        type = kind == 3 ? PRG_CONSTANT : PRG_VARIABLE;
        if (e->GetType() == PRG_CLASS) {
            group = e->GetOrCreateChildGroup(1);
        } else if (parent && (parent->GetType() == PRG_CLASS || e->GetParentGroupIndex() == 1)) {
            group = e->GetParentGroup();
            index = group->IndexOfElement(e);
        } else if (method) {
            group = method->GetOrCreateChildGroup(1);
        }
        break;
    case 5:
        type = PRG_VARIABLE;
        if (e->GetType() == PRG_VARIABLE && parent && parent->GetType() == PRG_METHOD && e->GetParentGroupIndex() == 0) {
            group = e->GetParentGroup();
            index = group->IndexOfElement(e);
        } else if (method) {
            group = method->GetOrCreateChildGroup(0);
            index = e == method ? 0 : group->GetCount();
        }
        break;
    case 6: {
        type = PRG_METHOD;
        if (e->GetType() == PRG_CLASS) {
            group = e->GetOrCreateChildGroup(1);
        } else {
            CPrgElement* in_class = e;
            while (in_class && in_class->GetParentElement() && in_class->GetParentElement()->GetType() != PRG_CLASS)
                in_class = in_class->GetParentElement();
            if (!in_class || !in_class->GetParentElement()) return false;
            group = in_class->GetParentGroup();
            index = group->IndexOfElement(in_class) + 1;
        }
        break;
    }
    default:
        return false;
    }
    if (!group) return false;
    CPrgElement* added = group->InsertNewElement(type, index);
    if (type == PRG_METHOD) added->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    if (type == PRG_CLASS) added->GetOrCreateChildGroup(1)->InsertNewElement(PRG_COMMENT, 0);
    RecordNewElement(added);
    return true;
}

bool CComNEDocViewer::DeleteCurrentRow() {
    RowInfo info;
    int32_t cell_kind = -1;
    if (!data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind) || info.row_kind < NE_ROW_PACKAGE) return false;
    CPrgElement* e = info.element;
    // On an attribute line only that attribute record goes.
    if (info.row_kind <= NE_ROW_LOCAL_VARIABLE && (cell_kind == NE_CELL_ATTR_NAME || cell_kind == NE_CELL_ATTR_VALUE) &&
        !(e->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) && info.line < e->GetAttributeCount()) {
        data_->BeginContentChange(e);
        e->RemoveAttributes(info.line, 1);
        if (!data_->CommitContentChange(false)) return false;
        // The same line, or the entry's last one when that line is gone.
        caret_element_ = e->GetId();
        caret_row_kind_ = info.row_kind;
        caret_line_ = std::min<int64_t>(info.line, gGetEntryLineCount(e) - 1);
        caret_cell_ = caret_.cell;
        caret_character_ = 0;
        return true;
    }
    // An argument is part of its statement's line: removing it alone would
    // leave a line that no longer reads.
    if (e->IsStatementArgument()) {
        RefuseEdit(u"语句的参数行不能单独删除,请在语句行上修改或删除整个语句");
        return false;
    }
    CPrgElementGroup* group = e->GetParentGroup();
    const int64_t index = group ? group->IndexOfElement(e) : -1;
    if (index < 0) return false;
    // The caret goes to what follows the element once it is gone: its
    // first child statement (which takes its place), else the next shown
    // element; an emptied package keeps it.
    const CPrgElement* next = gFindElementAfterDeletion(e);
    const uint64_t next_id = next ? next->GetId() : 0;
    // Its entry row, below a table's header row.
    const int32_t next_row_kind = next ? gGetEntryRowKind(next) : NE_ROW_NONE;
    if (!DeleteElement(e)) {
        // A package stays; one without content has nothing to lose.
        if (e->GetType() == PRG_PACKAGE) RefuseEdit(u"程序包行不能删除,它的内容已经是空的");
        return false;
    }
    caret_element_ = next_id;
    caret_row_kind_ = next_row_kind;
    caret_line_ = 0;
    caret_cell_ = 0;
    caret_character_ = 0;
    if (!next_id) caret_ = NE_CARET{data_->GetRowCount(), 0, 0};  // clamped to the last row
    return true;
}

namespace {

void CollectDrafts(CPrgElementGroup* group, std::vector<uint64_t>& out) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() == PRG_STATEMENT && e->NeedsReparse()) out.push_back(e->GetId());
        CollectDrafts(e->GetChildGroup(1), out);
    }
}

}  // namespace

bool CComNEDocViewer::CompileAllDrafts() {
    std::vector<uint64_t> drafts;
    CollectDrafts(&data_->GetRootGroup(), drafts);
    bool all = true;
    for (uint64_t id : drafts)
        if (CPrgElement* e = data_->FindElementById(id)) all = CompileStatement(e) && all;
    return all;
}

// The statement lines of the selection (or the caret's), in row order.
std::vector<uint64_t> CComNEDocViewer::SelectedStatements() {
    std::vector<uint64_t> ids;
    int64_t lo = caret_.row, hi = caret_.row;
    if (HasSelection()) {
        lo = std::min(anchor_.row, caret_.row);
        hi = std::max(anchor_.row, caret_.row);
    }
    RowInfo info;
    for (int64_t row = lo; row <= hi && data_->GetRowInfo(row, info); ++row)
        if (info.row_kind == NE_ROW_STATEMENT && info.element->GetParentGroupIndex() == 1)
            ids.push_back(info.element->GetId());
    return ids;
}

bool CComNEDocViewer::IndentStatements(bool inward) {
    std::vector<uint64_t> ids = SelectedStatements();
    if (ids.empty()) {
        RefuseEdit(u"只有方法中的语句行才能缩进,请把光标移到语句行上");
        return false;
    }
    RowInfo info;
    data_->GetRowInfo(caret_.row, info);
    const uint64_t caret_id = info.element ? info.element->GetId() : 0;
    bool changed = false;
    if (inward) {
        for (uint64_t id : ids) {
            CPrgElement* e = data_->FindElementById(id);
            CPrgElementGroup* group = e ? e->GetParentGroup() : nullptr;
            if (!group) continue;
            const int64_t index = group->IndexOfElement(e);
            CPrgElement* parent = e->GetParentElement();
            CPrgElement* before = index > 0 ? group->GetElementAt(index - 1) : nullptr;
            // A line that takes no child statements (a call, an assignment)
            // never gets one: an empty line (a plain block) does instead.
            if (!before || before->GetType() != PRG_STATEMENT ||
                !TakesBody(before->GetStatementLineText().GetText())) {
                // An empty line takes its place and receives it.
                before = group->InsertNewElement(PRG_STATEMENT, index);
                data_->RecordElementInserted(before, index);
            }
            const int64_t from = group->IndexOfElement(e);
            changed = data_->MoveElement(parent, from, before, before->GetChildCount(1)) || changed;
        }
    } else {
        bool outermost = false;
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            CPrgElement* e = data_->FindElementById(*it);
            CPrgElement* parent = e ? e->GetParentElement() : nullptr;
            if (parent && parent->GetType() == PRG_METHOD) outermost = true;
            if (!parent || parent->GetType() != PRG_STATEMENT || !parent->GetParentGroup()) continue;
            CPrgElementGroup* outer = parent->GetParentGroup();
            changed = data_->MoveElement(parent, e->GetParentGroup()->IndexOfElement(e), parent->GetParentElement(),
                                         outer->IndexOfElement(parent) + 1) ||
                      changed;
        }
        // Lines directly in the method's body have no outer line to go to.
        if (!changed && outermost) RefuseEdit(u"方法体最外层的语句不能再向内缩进");
    }
    if (changed && caret_id) {
        caret_element_ = caret_id;
        caret_row_kind_ = NE_ROW_STATEMENT;
        caret_cell_ = caret_.cell;
        caret_character_ = caret_.character;
    }
    return changed;
}
