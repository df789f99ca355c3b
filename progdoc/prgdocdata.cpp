/*
 * Holds one program document's content: a root element group, an id-to-element map, the next id to
 * hand out, and row and serial totals. A new document is seeded with a package element and then a
 * class element and is numbered at once; ResetContent empties everything without reseeding it.
 * CPrgRowCounter walks the element tree in order and gives each element a serial number and a
 * first display row, skipping folded parts, and NumberRows stores the totals. SwapContent
 * exchanges all of this between two documents, then points the root elements and the root group
 * back at their new owner.
 */
#include "progdoc/prgdocdata.h"

#include <utility>

#include "progdoc/rowcounter.h"

void CComDocData::SetReadOnly(bool read_only) {
    uint32_t word = GetFlagWord();
    uint32_t wanted = read_only ? (word | PRG_DOC_READ_ONLY) : (word & ~uint32_t(PRG_DOC_READ_ONLY));
    // The word is written only when the read-only bit actually changes, and it goes through
    // FilterFlags first.
    if (wanted != word) SetFlagWord(FilterFlags(wanted));
}

CPrgDocData::CPrgDocData() : root_(this, nullptr) {
    root_.InsertNewElement(PRG_PACKAGE, 0);
    root_.InsertNewElement(PRG_CLASS, 1);
    NumberRows();
}

CPrgDocData::~CPrgDocData() {
    destroying_ = true;
    root_.RemoveAll();
    id_map_.RemoveAll();
}

void CPrgDocData::ResetContent() {
    destroying_ = true;
    root_.RemoveAll();
    id_map_.RemoveAll();
    SetFlagWord(0);
    root_.SetFlagWord(0);
    next_id_ = 0;
    row_count_ = 0;
    largest_serial_ = 0;
    destroying_ = false;
}

CPrgElement* CPrgDocData::GetPackageElement() const {
    if (root_.IsEmpty()) return nullptr;
    CPrgElement* first = root_.GetElementAt(0);
    return first->GetType() == PRG_PACKAGE ? first : nullptr;
}

uint64_t CPrgDocData::TakeNextId() {
    uint64_t id = uint64_t(next_id_) + 1;
    // When the counter wraps past the largest value it restarts at 1, so id 0 is never handed out.
    if (id == 0) id = 1;
    next_id_ = int64_t(id);
    return id;
}

CPrgElement* CPrgDocData::FindElementById(uint64_t id) const { return id_map_.Get(id); }

// A large document's map grows past its 4093 buckets, so that entering and
// finding an id stays cheap.
void CPrgDocData::EnterElement(CPrgElement* element) { id_map_.SetAtGrowing(element->GetId(), element); }

void CPrgDocData::ReserveIds(int64_t count) { id_map_.ReserveKeys(count); }

void CPrgDocData::DropElement(const CPrgElement* element) {
    // The entry is removed only when the map still points at this element; a different element
    // entered under the same id stays.
    if (id_map_.Get(element->GetId()) == element) id_map_.RemoveKey(element->GetId());
}

int64_t CPrgDocData::GetIdMapCount() const { return id_map_.GetCount(); }

void CPrgDocData::SwapContent(CPrgDocData& other) {
    if (&other == this) return;
    uint32_t word = GetFlagWord();
    SetFlagWord(other.GetFlagWord());
    other.SetFlagWord(word);
    word = root_.GetFlagWord();
    root_.SetFlagWord(other.root_.GetFlagWord());
    other.root_.SetFlagWord(word);
    root_.SwapElements(other.root_);
    std::swap(next_id_, other.next_id_);
    std::swap(row_count_, other.row_count_);
    std::swap(largest_serial_, other.largest_serial_);
    id_map_.Swap(other.id_map_);
    // The root groups' element lists were swapped, so each element's parent pointer and the
    // group's document pointer must be reset to the document that now holds them.
    for (CPrgDocData* doc : {this, &other}) {
        CPrgElementGroup& root = doc->root_;
        for (int64_t i = 0; i < root.GetCount(); ++i) root.GetElementAt(i)->SetParentGroup(&root);
        root.RepointDocument(doc);
    }
}

// --- renumbering ---

namespace {

int64_t LineCount(const CMemBuffer& text) {
    // A text with no line feed still counts as one line, the empty text included.
    int64_t lines = 1;
    for (const char16_t* p = text.GetText(); *p; ++p)
        if (*p == u'\n') ++lines;
    return lines;
}

bool HasLineFeed(const CMemBuffer& text) {
    for (const char16_t* p = text.GetText(); *p; ++p)
        if (*p == u'\n') return true;
    return false;
}

}  // namespace

int64_t CPrgRowCounter::RowsOf(const CPrgElement& e, int32_t previous_type) {
    int32_t type = e.GetType();
    int64_t rows = 0;
    switch (type) {
    case PRG_COMMENT:
    case PRG_STATEMENT:
        rows = 1;
        break;
    case PRG_PACKAGE:
    case PRG_CLASS:
        rows = 2;
        break;
    case PRG_CONSTANT:
    case PRG_VARIABLE:
        // Example: a variable, then two constants, take 2, 2 and 1 rows. previous_type restarts at
        // -1 in every group, so each group's first constant or variable also gets the heading row.
        rows = previous_type != type ? 2 : 1;  // a heading row opens each run
        break;
    case PRG_METHOD:
        rows = 3;
        break;
    default:
        break;
    }
    if (type >= PRG_PACKAGE && type <= PRG_METHOD) {
        int64_t lines = LineCount(e.GetComment());
        int64_t attributes = e.GetShownAttributeCount();
        int64_t most = lines > attributes ? lines : attributes;
        // Extra rows go to the longer of the comment lines and the shown attributes; a method with
        // 3 comment lines and 2 attributes takes 3+2 = 5 rows, and a remark with two line feeds
        // adds 2 more.
        if (most > 1) rows += most - 1;
    }
    if (type == PRG_METHOD && HasLineFeed(e.GetRemark())) rows += LineCount(e.GetRemark()) - 1;
    return rows;
}

void CPrgRowCounter::Number(CPrgElement& e, bool hidden, bool no_serial, int32_t previous_type) {
    // A serial number is taken even for a hidden element; no_serial gives 0 without advancing the
    // counter.
    e.SetSerialNumber(no_serial ? 0 : serial++);
    if (hidden) {
        // Hidden elements get first row -1 and add no rows, so rows after them stay contiguous.
        e.SetFirstRow(-1);
    } else {
        e.SetFirstRow(row);
        row += RowsOf(e, previous_type);
    }
}

void CPrgRowCounter::Walk(CPrgElementGroup* group, bool hidden, bool no_serial) {
    if (!group) return;
    int32_t previous_type = -1;
    for (int64_t i = 0; i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        Number(*e, hidden, no_serial, previous_type);
        previous_type = e->GetType();
        bool folded = hidden || (e->GetViewFlags() & PRG_VIEW_FOLDED);
        switch (e->GetType()) {
        case PRG_STATEMENT:
            // A statement's group 0 never takes serial numbers and is hidden when the statement is
            // folded; its group 1 follows the statement's own visibility.
            Walk(e->GetChildGroup(0), folded, true);
            Walk(e->GetChildGroup(1), hidden, no_serial);
            break;
        case PRG_METHOD:
            Walk(e->GetChildGroup(0), hidden, no_serial);
            Walk(e->GetChildGroup(1), folded, no_serial);
            break;
        case PRG_CLASS:
            // Only group 1 of a class is walked; its group 0 gets no numbers.
            Walk(e->GetChildGroup(1), folded, no_serial);
            break;
        default:
            break;
        }
    }
}

void CPrgDocData::NumberRows() {
    CPrgRowCounter counter;
    counter.Walk(&root_, false, false);
    // counter.serial is the next serial to hand out, so one less is stored as the largest serial
    // used.
    SetRowCount(counter.row, counter.serial - 1);
}
