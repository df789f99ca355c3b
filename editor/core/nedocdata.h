// The content of one program document opened in the editor: the program
// document data with an undo log of the editor's own change records, the
// list of the document's viewers, and the row layout that the viewers show.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "editor/core/rowlayout.h"
#include "foundation/membuffer.h"
#include "ide/core/viewercontract.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/undolog.h"

class CNEDocSetting;

// The clipboard format of program elements, as a MIME type name.
inline constexpr const char* kNEClipFormatName = "QinNEPrgClipFormat";
// How many times the format was registered in this process (once at most).
int gGetNEClipFormatRegistrations();

// A viewer of an editor document as its data sees it.
class CNEDocViewerBase : public CComQDocViewer {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CNEDocViewerBase");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || CComQDocViewer::IsKindOf(name);
    }
    // Brings the viewer up to date after the rows changed: scroll range,
    // caret, selection (dropped with drop_selection), repaint. changed_here:
    // this viewer made the change and keeps its caret in view.
    virtual void OnDocumentUpdated(bool changed_here, bool drop_selection) = 0;
};

// Where the editor reports an element to the host's output (kind 3 error).
class INEElementReporter {
public:
    virtual void ReportElement(int32_t kind, const char16_t* text, const CPrgElement* element) = 0;
    // A plain line naming an element on the find results page.
    virtual void ReportFindResult(const char16_t* text, const CPrgElement* element) {}

protected:
    ~INEElementReporter() = default;
};

// Undo record kinds of the editor.
enum : int32_t {
    NE_UNDO_COLUMN_VALUE = 1,
    NE_UNDO_CONTENT = 2,
    NE_UNDO_REMOVED = 3,
    NE_UNDO_INSERTED = 4,
    NE_UNDO_DECL_FLAGS = 5,
    NE_UNDO_MOVED = 6,
    NE_UNDO_MEMBERS_MOVED = 7,
};

class CNEPrgDocData : public CPrgDocData, public IDocSupportUndo {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CNEPrgDocData");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || CPrgDocData::IsKindOf(name);
    }

    // owner: the plug-in object; document: the document object that owns
    // this data; undo_byte_limit: below 1 = no limit. settings: the drawing
    // settings the layout measures with (may be null).
    CNEPrgDocData(CComObject* owner, CComQDocument* document, int64_t undo_byte_limit,
                  const CNEDocSetting* settings = nullptr);
    ~CNEPrgDocData() override;

    CComObject* GetOwner() const { return owner_; }
    CComQDocument* GetDocument() const { return document_; }
    const CNEDocSetting* GetSettings() const { return settings_; }
    void SetReporter(INEElementReporter* reporter) { reporter_ = reporter; }
    INEElementReporter* GetReporter() const { return reporter_; }

    // Empties the undo log, then the document (no elements are made).
    void ResetContent() override;
    // On success the rows are laid out again and every viewer refreshed; a
    // failed load touches neither the content nor the viewers.
    bool Load(CBaseInputStream& stream, void* context) override;

    // --- viewers (one reference each) ---
    void AddViewer(CNEDocViewerBase* viewer);
    // Drops the viewer from the list and releases the list's reference.
    void RemoveViewer(CNEDocViewerBase* viewer, intptr_t flag = 0);
    int64_t GetViewerCount() const { return viewers_.GetItemCount(); }
    CNEDocViewerBase* GetViewer(int64_t index) const {
        return static_cast<CNEDocViewerBase*>(viewers_.GetPointerAt(index));
    }
    // Tells every viewer, in order, that the rows changed.
    void UpdateAllViewers(CNEDocViewerBase* changed, bool drop_selection);

    // --- rows ---
    // Renumbers the rows; unless skip_check, only when a change was recorded
    // since the last time (answers whether it renumbered).
    bool LayoutRows(bool skip_check);
    bool GetRowInfo(int64_t row, RowInfo& info) const;
    bool NextRow(RowInfo& info) const;
    bool GetCellAt(int64_t row, int cell, RowInfo* info, int32_t* cell_kind) const;
    void RowToElementPosition(int64_t row, int cell, int64_t character, ElementPosition& out) const;
    bool ElementPositionToRow(const ElementPosition& position, int64_t* row, int* cell, int64_t* character) const;

    // --- row changes, for the viewers' width bookkeeping ---
    // A serial that grows with every noted change. An edit's records name
    // the elements whose rows changed; whatever else lays the rows out
    // anew (folding, loading, inserting, removing, moving), changes their
    // number or refreshes the viewers without naming a change may have
    // changed any row.
    uint64_t GetRowChangeSerial() const { return row_serial_; }
    // The ids of the elements whose rows changed after serial `since` (with
    // repeats); false when that is not known: any row may have changed.
    bool GetRowChangesSince(uint64_t since, std::vector<uint64_t>& ids) const;

    // --- undo records (between SetPendingSnapshot and CommitEdit) ---
    // Kind 1: a column value changed.
    void RecordColumnValue(CPrgElement* element, int32_t selector, int32_t old_value, int32_t new_value);
    // Kind 2: captures the element's content before a change...
    void BeginContentChange(CPrgElement* element);
    // ...and records it after; false when nothing changed. mark_enclosing:
    // the enclosing statements are marked for re-parsing.
    bool CommitContentChange(bool mark_enclosing);
    // An element's content form, and a content record (kind 2) against
    // such a capture when the element changed since.
    void CaptureContent(CPrgElement* element, CMemBuffer& out);
    bool RecordContentSince(CPrgElement* element, const CMemBuffer& before);
    // Kind 5 when the flags differ from old_flags.
    void RecordDeclFlagsChanged(CPrgElement* element, int32_t old_flags);
    // Kind 3, before the element at `index` of its group is removed.
    void RecordElementRemoved(CPrgElement* element, int64_t index);
    // Kind 4, after an element was inserted at `index`.
    void RecordElementInserted(CPrgElement* element, int64_t index);
    // Kind 6, and the move (null parent = the root group); false when refused.
    bool MoveElement(CPrgElement* source_parent, int64_t source_index, CPrgElement* target_parent,
                     int64_t target_index);
    // Kind 7, and the move of every member of source's body into target's
    // body at index; false when there is nothing to move.
    bool MoveAllMembers(CPrgElement* source, CPrgElement* target, int64_t index);
    // Marks the statements around an argument for re-parsing (kind 5 each).
    void MarkEnclosingStatements(CPrgElement* element);
    // Parses a statement's line text into it as a content change; 0 or the
    // parser's result code (reported to the host's output).
    int ReparseStatement(CPrgElement* statement);
    // Tells the host's output that a statement compiled (kind 1).
    void ReportSuccess(const CPrgElement* statement);

    // IDocSupportUndo
    void ApplyUndoRecord(int direction, int32_t kind, const uint8_t* data, int64_t length, void* context) override;
    int32_t MergeUndoRecords(const UNDO_RECORD& previous, const UNDO_RECORD& next, CMemBuffer& out) override;

    // Find state (used by find and replace).
    bool highlight_on = false;
    CMemBuffer find_text{128};
    int32_t find_options = 0;
    int32_t find_scope = -1;

    // Appends a record of the pending edit, noting the rows it changes.
    void AppendRecord(int32_t kind, const void* data, int64_t length);

private:
    CPrgElementGroup* GroupOf(CPrgElement* parent, int group_index, bool create);
    // Notes a record's change of rows: the element of a column-value,
    // content or flags record, any row for the others.
    void NoteRecordRows(int32_t kind, const void* data, int64_t length);
    void NoteAnyRowChanged();
    // Numbers again only the elements of the changes noted since the last
    // layout; false when that cannot keep every other element's numbers.
    bool RenumberNotedRows();
    void ReportParseError(CPrgElement* statement, int result);

    CComObject* owner_;
    CComQDocument* document_;
    const CNEDocSetting* settings_;
    INEElementReporter* reporter_ = nullptr;
    CMemBuffer viewers_;
    CMemBuffer content_scratch_{1024};
    CPrgElement* content_element_ = nullptr;
    uint64_t row_serial_ = 0;
    uint64_t rows_known_from_ = 0;  // changes after this serial are listed
    bool rows_noted_since_layout_ = false;
    uint64_t rows_laid_out_serial_ = 0;  // the row serial at the last layout
    std::vector<std::pair<uint64_t, uint64_t>> row_changes_;  // serial, element id
};
