// Typing on the rows of a definition table (package, class, constants,
// variables, methods, parameters, a method's return rows): text at the
// caret in a cell, new remark lines, new attribute records and new elements
// of the row's kind. Each step writes its undo records into the edit the
// caller opened.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/neviewer.h"
#include "platform/uiservices.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

bool IsTableHeaderRow(int32_t row_kind) {
    return row_kind >= NE_ROW_PACKAGE_HEADER && row_kind <= NE_ROW_LOCAL_VARIABLE_HEADER;
}
bool IsRemarkCellKind(int32_t cell_kind) {
    return cell_kind == NE_CELL_REMARK || cell_kind == NE_CELL_RETURN_REMARK;
}
bool IsAttributeCellKind(int32_t cell_kind) {
    return cell_kind == NE_CELL_ATTR_NAME || cell_kind == NE_CELL_ATTR_VALUE;
}

// The whole multi-line text behind a remark cell.
const char16_t* RemarkTextOf(const CPrgElement* e, int32_t cell_kind) {
    return cell_kind == NE_CELL_REMARK ? e->GetCommentText() : e->GetRemarkText();
}
void SetRemarkTextOf(CPrgElement* e, int32_t cell_kind, const std::u16string& text) {
    if (cell_kind == NE_CELL_REMARK) e->SetCommentText(text.c_str());
    else e->SetRemarkText(text.c_str());
}
std::u16string JoinRemarkLines(const std::vector<std::u16string>& lines) {
    std::u16string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += u"\r\n";
        out += lines[i];
    }
    return out;
}

// The cell index of a cell kind in a row kind's cells; -1 when it has none.
int CellIndexOfKind(int32_t row_kind, int32_t cell_kind) {
    const int32_t* kinds = nullptr;
    const int n = gGetRowCellKinds(row_kind, &kinds);
    for (int i = 0; i < n; ++i)
        if (kinds[i] == cell_kind) return i;
    return -1;
}

constexpr const char16_t* kHeaderTakesNothing = u"表头行没有可删除的文字,请把光标移到下面的行";
constexpr const char16_t* kLaterLineCells = u"表格项的后续行只能输入属性和备注";
constexpr const char16_t* kAttributesFolded = u"属性已折叠,请先展开再输入";
constexpr const char16_t* kCellStart = u"已在本栏文字的开头,前面没有可删除的字符";
constexpr const char16_t* kCellEnd = u"已在本栏文字的末尾,后面没有可删除的字符";

}  // namespace

bool CComNEDocViewer::InsertTableRowText(const RowInfo& info, int32_t cell_kind, const char16_t* text,
                                         int64_t length) {
    CPrgElement* e = info.element;
    const char16_t first = text[0];
    const bool header = IsTableHeaderRow(info.row_kind);
    const int64_t line = info.line;
    const bool remark = IsRemarkCellKind(cell_kind);
    const bool attribute = IsAttributeCellKind(cell_kind);
    const bool attrs_hidden = (e->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) != 0;
    auto place = [&](CPrgElement* element, int32_t row_kind, int64_t at_line, int32_t cell, int64_t character) {
        caret_element_ = element->GetId();
        caret_row_kind_ = row_kind;
        caret_line_ = at_line;
        caret_cell_ = cell;
        caret_character_ = character;
    };

    if (length == 1 && (first == 2 || first == 3 || first == 4 || first == 13)) {
        // A new remark line: the caret's line breaks at the caret.
        if (!header && remark && (first == 13 || first == 4)) {
            std::vector<std::u16string> lines = gSplitTextLines(RemarkTextOf(e, cell_kind));
            while (int64_t(lines.size()) <= line) lines.emplace_back();
            std::u16string& here = lines[size_t(line)];
            const size_t at = size_t(std::clamp<int64_t>(caret_.character, 0, int64_t(here.size())));
            std::u16string tail = here.substr(at);
            here.erase(at);
            lines.insert(lines.begin() + line + 1, std::move(tail));
            data_->BeginContentChange(e);
            SetRemarkTextOf(e, cell_kind, JoinRemarkLines(lines));
            if (!data_->CommitContentChange(false)) return false;
            place(e, info.row_kind, line + 1, caret_.cell, 0);
            return true;
        }
        // A value breaks into lines only by character 4.
        if (!header && (cell_kind == NE_CELL_INITIAL_VALUE || cell_kind == NE_CELL_ATTR_VALUE) && first == 4) {
            // Not in a value that does not show.
            if (line > 0 && !attribute) {
                RefuseEdit(kLaterLineCells);
                return false;
            }
            if (attribute && attrs_hidden) {
                RefuseEdit(kAttributesFolded);
                return false;
            }
            const char16_t feed = u'\n';
            return InsertTableCellText(info, cell_kind, &feed, 1);
        }
        // An empty attribute record before (2) or after the caret's line.
        if (!header && attribute) {
            data_->BeginContentChange(e);
            // The entry's first line always shows a record: one is made
            // for it first, as for every line up to the caret's.
            if (e->GetAttributeCount() <= line) e->AppendAttributes(line + 1 - e->GetAttributeCount());
            const int64_t index = first == 2 ? line : line + 1;
            e->InsertAttribute(index);
            e->SetViewFlags(e->GetViewFlags() & ~PRG_VIEW_ATTRS_COLLAPSED);
            if (!data_->CommitContentChange(false)) return false;
            place(e, info.row_kind, index, CellIndexOfKind(info.row_kind, NE_CELL_ATTR_NAME), 0);
            return true;
        }
        return InsertElementBesideRow(info, first);
    }

    const bool deletion = length == 1 && (first == 8 || first == 1);
    // A check cell toggles by one key; it holds no text.
    if (cell_kind >= NE_CELL_PUBLIC && cell_kind <= NE_CELL_REFERENCE && !header) {
        RefuseEdit(u"选择框没有文字,请按一个键或单击来切换");
        return false;
    }
    // Captions take no text.
    if (header) {
        RefuseEdit(deletion ? kHeaderTakesNothing : WhyCaretTakesNoText());
        return false;
    }
    // Lines after an entry's first show only attributes and remarks.
    if (line > 0 && !attribute && !remark) {
        RefuseEdit(kLaterLineCells);
        return false;
    }
    if (attribute && attrs_hidden) {
        RefuseEdit(kAttributesFolded);
        return false;
    }
    // A backspace at a cell's start or a delete at its end has nothing to
    // take (a remark's lines join there instead).
    if (deletion && !remark) {
        std::u16string cell;
        const bool has_text = gGetNECellText(info, cell_kind, cell);
        const int64_t at = std::clamp<int64_t>(caret_.character, 0, int64_t(cell.size()));
        if (!has_text || (first == 8 ? at == 0 : at >= int64_t(cell.size()))) {
            RefuseEdit(first == 8 ? kCellStart : kCellEnd);
            return false;
        }
    }
    return InsertTableCellText(info, cell_kind, text, length);
}

// Text, a backspace (8) or a forward delete (1) in one cell of a table row.
bool CComNEDocViewer::InsertTableCellText(const RowInfo& info, int32_t cell_kind, const char16_t* text,
                                          int64_t length) {
    CPrgElement* e = info.element;
    const int64_t line = info.line;
    const bool remark = IsRemarkCellKind(cell_kind);
    // Text of several lines goes in whole or not at all: a cell of one
    // line refuses it.
    if (gHasSeveralNELines(std::u16string_view(text, size_t(length))))
        if (const char16_t* reason = gWhyNECellTakesNoLines(info.row_kind, cell_kind)) {
            RefuseEdit(reason);
            return false;
        }
    const bool value = cell_kind == NE_CELL_INITIAL_VALUE || cell_kind == NE_CELL_ATTR_VALUE;
    data_->BeginContentChange(e);
    // A record for the caret's attribute line, made as typing reaches it.
    if (IsAttributeCellKind(cell_kind) && e->GetAttributeCount() <= line)
        e->AppendAttributes(line + 1 - e->GetAttributeCount());
    std::u16string cell;
    if (!gGetNECellText(info, cell_kind, cell)) {
        data_->CommitContentChange(false);
        return false;
    }
    int64_t at = std::clamp<int64_t>(caret_.character, 0, int64_t(cell.size()));
    // Never between the halves of a pair.
    if (at > 0 && at < int64_t(cell.size()) && cell[size_t(at)] >= 0xDC00 && cell[size_t(at)] <= 0xDFFF &&
        cell[size_t(at - 1)] >= 0xD800 && cell[size_t(at - 1)] <= 0xDBFF)
        ++at;
    int64_t caret_line = line, caret_character = at;
    const char16_t first = text[0];

    if (length == 1 && (first == 8 || first == 1)) {
        const bool back = first == 8;
        if (back ? at > 0 : at < int64_t(cell.size())) {
            int64_t from = 0, count = 0;
            gGetNEDeletedCharacter(cell, at, back, &from, &count);
            cell.erase(size_t(from), size_t(count));
            gSetNECellText(e, info, cell_kind, cell);
            caret_character = from;
        } else if (remark) {
            // At a remark line's edge two lines join.
            std::vector<std::u16string> lines = gSplitTextLines(RemarkTextOf(e, cell_kind));
            const int64_t upper = back ? line - 1 : line;
            if (upper < 0 || upper + 1 >= int64_t(lines.size())) {
                data_->CommitContentChange(false);
                RefuseEdit(back ? kCellStart : kCellEnd);
                return false;
            }
            caret_line = upper;
            caret_character = int64_t(lines[size_t(upper)].size());
            lines[size_t(upper)] += lines[size_t(upper + 1)];
            lines.erase(lines.begin() + upper + 1);
            SetRemarkTextOf(e, cell_kind, JoinRemarkLines(lines));
        }
    } else if (remark) {
        // Every line feed of the text starts a new remark line.
        std::vector<std::u16string> pieces(1);
        for (int64_t i = 0; i < length; ++i) {
            const char16_t c = text[i];
            if (c == u'\n') pieces.emplace_back();
            else if (c == u'\t') pieces.back().push_back(u' ');
            else if (c >= 32) pieces.back().push_back(c);
        }
        std::vector<std::u16string> lines = gSplitTextLines(RemarkTextOf(e, cell_kind));
        while (int64_t(lines.size()) <= line) lines.emplace_back();
        const std::u16string tail = cell.substr(size_t(at));
        lines[size_t(line)] = cell.substr(0, size_t(at)) + pieces[0];
        for (size_t i = 1; i < pieces.size(); ++i)
            lines.insert(lines.begin() + line + int64_t(i), pieces[i]);
        caret_line = line + int64_t(pieces.size()) - 1;
        caret_character = int64_t(lines[size_t(caret_line)].size());
        lines[size_t(caret_line)] += tail;
        SetRemarkTextOf(e, cell_kind, JoinRemarkLines(lines));
    } else {
        std::u16string insert;
        for (int64_t i = 0; i < length; ++i) {
            const char16_t c = text[i];
            // A line feed is a value's line break (character 4 too); in a
            // cell of one line only a line's end, which goes.
            if (c == u'\n' && value) insert.push_back(c);
            else if (c >= 32 || c == 9) insert.push_back(c == 9 ? u' ' : c);
        }
        if (insert.empty()) {
            // Only a line's end or control characters (text from outside).
            data_->CommitContentChange(false);
            RefuseEdit(kNEPasteNoCharacters);
            return false;
        }
        cell.insert(size_t(at), insert);
        gSetNECellText(e, info, cell_kind, cell);
        caret_character = at + int64_t(insert.size());
    }
    if (!data_->CommitContentChange(true)) return false;
    caret_element_ = e->GetId();
    caret_row_kind_ = info.row_kind;
    caret_line_ = caret_line;
    caret_cell_ = caret_.cell;
    caret_character_ = caret_character;
    return true;
}

// Character 2 (before), 3 (after), 4 or 13 (a new line) in a table cell
// that is neither a remark nor an attribute: a new element beside the row's
// element, the caret on its first row.
bool CComNEDocViewer::InsertElementBesideRow(const RowInfo& info, char16_t character) {
    CPrgElement* e = info.element;
    CPrgElementGroup* own_group = e->GetParentGroup();
    if (!own_group) return false;
    const int64_t own_index = own_group->IndexOfElement(e);
    const bool before = character == 2, after = character == 3;
    CPrgElementGroup* group = own_group;
    int64_t index = own_index + 1;
    int32_t type = PRG_COMMENT;
    switch (e->GetType()) {
    case PRG_PACKAGE:
        break;
    case PRG_CLASS:
        if (before) {
            index = own_index;
        } else if (!after) {
            group = e->GetOrCreateChildGroup(1);
            index = 0;
        }
        break;
    case PRG_METHOD:
        if (info.row_kind == NE_ROW_RETURN || (!before && !after)) {
            type = PRG_STATEMENT;
            group = e->GetOrCreateChildGroup(1);
            index = 0;
        } else if (before) {
            index = own_index;
        }
        break;
    case PRG_CONSTANT:
    case PRG_VARIABLE:
        type = e->GetType();
        if (!IsTableHeaderRow(info.row_kind)) {
            index = before ? own_index : own_index + 1;
        } else if (!before) {
            // At its place, so that the new element heads the table.
            index = own_index;
        } else {
            index = own_index;
            CPrgElement* parent = e->GetParentElement();
            const bool parameter = e->GetRole() == PRG_ROLE_PARAMETER;
            if (!parent || parent->GetType() == PRG_CLASS) type = PRG_COMMENT;
            else if (!parameter) type = PRG_STATEMENT;
        }
        break;
    default:
        return false;
    }
    CPrgElement* added = group->InsertNewElement(type, index);
    if (!added) return false;
    RecordNewElement(added);
    return true;
}

void CComNEDocViewer::RecordNewElement(CPrgElement* added) {
    data_->RecordElementInserted(added, added->GetParentGroup()->IndexOfElement(added));
    // A folded owner would hide the new element and the caret on it.
    RevealElement(added);
    caret_element_ = added->GetId();
    caret_row_kind_ = gGetEntryRowKind(added);
    caret_line_ = 0;
    caret_cell_ = 0;
    caret_character_ = 0;
}
