/*
 * Holds the editing state of a group of layout variants (the current variant, a sorted selection
 * and a preview size) and carries out structural, naming and attribute edits so that they reach
 * every variant holding the same control identity. Each public edit wraps its work in BeginEdit
 * and CommitEdit: the outermost pair stores view snapshots in the undo log, and the Record helpers
 * and the rename, attribute and qualifier paths append byte records in between. ApplyUndoRecord
 * replays those records in either direction, and RestoreSnapshot then puts back the variant,
 * preview size and selection. Copy, cut and paste go through a Clipboard of deep copies, one per
 * variant, which PasteControls renumbers, renames and arranges per variant before inserting them.
 * Controls are found across variants by identity, while the selection holds pointers into the
 * current variant only.
 */
#include "android/designer/qt/layouteditmodel.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "android/designer/layoutdesigner.h"
#include "android/designer/layoutwriteback.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/namecheck.h"
#include "foundation/stream.h"
#include "platform/wtext.h"
#include "foundation/textutil.h"

namespace {

// Writes the text and its terminating zero as UTF-16 code units, two bytes each, so u"ab" appends
// 6 bytes. A null text writes only the terminator, and TakeText reads that back as an empty
// string.
void PutText(CMemBuffer& out, const char16_t* text) {
    const char16_t* t = text ? text : u"";
    out.Append(t, int64_t(gTextLen(t) + 1) * 2);
}

// Reads a UTF-16 text with its terminator; false past the data's end.
bool TakeText(const uint8_t*& p, const uint8_t* end, std::u16string& text) {
    text.clear();
    for (;;) {
        // Fewer than two bytes left means no terminator was reached. The characters read so far
        // stay in `text`, but the caller only sees false.
        if (end - p < 2) return false;
        char16_t c;
        std::memcpy(&c, p, 2);
        p += 2;
        if (c == 0) return true;
        text.push_back(c);
    }
}

// Copies a fixed-size value out of the byte stream with memcpy, so no alignment is needed, and
// advances p past it. With too few bytes nothing is read and p stays where it was, which lets a
// loop such as RestoreSnapshot's stop cleanly at the end.
template <typename T>
bool Take(const uint8_t*& p, const uint8_t* end, T& value) {
    if (end - p < int64_t(sizeof(T))) return false;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return true;
}

// Appends the raw bytes of the value in the host's in-memory layout, which is the layout Take
// expects when it reads the value back.
template <typename T>
void Put(CMemBuffer& out, T value) {
    out.Append(&value, sizeof(T));
}

// Position among the parent's children, found by a linear scan. Gives -1 for a control without a
// parent or one its parent does not list. RecordControl stores this index so that undo can
// reinsert the control at the same spot.
int64_t IndexInParent(const CAndroidWinControl* control) {
    if (!control->parent) return -1;
    for (int64_t i = 0; i < control->parent->GetChildCount(); ++i)
        if (control->parent->GetChild(i) == control) return i;
    return -1;
}

// The index is clamped to 0..child count, so an index past the end appends. For example, index 7
// with 3 children inserts at 3. The child's parent pointer is set here, but its layout pointer is
// left to the caller.
void InsertChild(CAndroidWinControl* parent, int64_t index, CAndroidWinControl* child) {
    index = std::clamp<int64_t>(index, 0, parent->GetChildCount());
    parent->children.InsertPointerAt(index, child);
    child->parent = parent;
}

// Where controls go relative to a target: into it as its first children
// (only a container takes children; into any other control means behind
// it, as a drop there does), or in front of or behind it under its parent.
void InsertionPoint(const CAndroidWinLayout* layout, CAndroidWinControl* target, int32_t mode,
                    CAndroidWinControl*& parent, int64_t& position) {
    parent = target;
    position = 0;
    // INSERT_INTO on a non-container becomes INSERT_AFTER. The layout root, or a target with no
    // parent, receives the controls as its first children whatever the mode, since there is no
    // parent to stand beside.
    const int32_t place = mode == INSERT_INTO && !target->IsContainer() ? INSERT_AFTER : mode;
    if (place != INSERT_INTO && target != layout && target->parent) {
        parent = target->parent;
        // With the target at index 2, INSERT_BEFORE gives position 2 and INSERT_AFTER gives 3.
        // Callers increment the position after each inserted control, so several controls keep
        // their relative order.
        position = IndexInParent(target) + (place == INSERT_AFTER ? 1 : 0);
    }
}

// A control counts as inside itself, because the walk starts at the control. DragTo and
// MoveControls use this to refuse putting a control into its own subtree.
bool IsInside(const CAndroidWinControl* control, const CAndroidWinControl* ancestor) {
    for (const CAndroidWinControl* c = control; c; c = c->parent)
        if (c == ancestor) return true;
    return false;
}

// Points the control and its whole subtree at one layout. This is needed after a subtree is copied
// or read, so that no node keeps pointing at the variant it came from.
void SetLayoutRecursive(CAndroidWinControl* control, CAndroidWinLayout* layout) {
    control->layout = layout;
    for (int64_t i = 0; i < control->GetChildCount(); ++i) SetLayoutRecursive(control->GetChild(i), layout);
}


// A name that no name in `taken` has: the name itself, else its prefix
// without trailing digits ("组件" when that is no program name of at most 64
// characters) and one more than the highest number any taken name carries
// directly after that prefix (a name equal to the prefix counts as 0).
std::u16string UniqueName(const std::u16string& name, const std::set<std::u16string>& taken) {
    if (!name.empty() && !taken.count(name)) return name;
    std::u16string prefix = name;
    while (!prefix.empty() && gIsAsciiDigit(prefix.back())) prefix.pop_back();
    if (prefix.size() > 64 || !gIsValidName(prefix.c_str())) prefix = gDefaultControlName();
    int64_t highest = 0;
    for (const std::u16string& other : taken) {
        if (other.size() < prefix.size() || other.compare(0, prefix.size(), prefix) != 0) continue;
        bool digits = true;
        int64_t n = 0;
        // Digits after the prefix are accumulated with a cap at 2^40, so a long run of digits
        // cannot overflow, and any non-digit makes that name not count. For example, with
        // "Button2" requested and taken names {"Button", "Button2", "Button7x", "ButtonBar"}, the
        // prefix is "Button" (if it passes the name check), the highest number is 2, and the
        // result is "Button3".
        for (size_t i = prefix.size(); i < other.size() && digits; ++i) {
            if (!gIsAsciiDigit(other[i])) digits = false;
            else n = std::min<int64_t>(n * 10 + (other[i] - u'0'), int64_t(1) << 40);
        }
        if (digits) highest = std::max(highest, n);
    }
    std::u16string number;
    // Builds the decimal text of highest+1 by prepending digits. The max with 1 keeps the loop
    // from producing an empty number.
    for (int64_t n = std::max<int64_t>(highest + 1, 1); n > 0; n /= 10) number.insert(number.begin(), char16_t(u'0' + n % 10));
    return prefix + number;
}

// Whether a control other than `except` carries the name.
bool NameTaken(const CAndroidWinControl* control, const char16_t* name, const CAndroidWinControl* except) {
    // A null name compares as empty text. The search is depth first over the given control and its
    // whole subtree, and it stops at the first match.
    if (control != except && gTextCmp(control->name.GetText() ? control->name.GetText() : u"", name) == 0) return true;
    for (int64_t i = 0; i < control->GetChildCount(); ++i)
        if (NameTaken(control->GetChild(i), name, except)) return true;
    return false;
}

// Builds a new, owned control and has CopyTo fill it from the source, passing the source's layout.
// Paste code later points each node at the layout of the variant it enters.
std::unique_ptr<CAndroidWinControl> DeepCopy(const CAndroidWinControl* control) {
    auto copy = std::make_unique<CAndroidWinControl>();
    control->CopyTo(copy.get(), true, control->layout);
    return copy;
}

// A null qualifier reads as empty text. Variants are matched against VariantCopy qualifiers in
// this form.
std::u16string QualifierOf(const CAndroidWinLayout* layout) {
    return layout->qualifier.GetText() ? layout->qualifier.GetText() : u"";
}

// An attribute's own row in a control's table: present or not, and its text.
struct StoredValue {
    bool present = false;
    std::u16string text;

    // Looks the key up in attrs directly, so an absent row is told apart from a row holding empty
    // text. A row whose value is null is recorded as present with empty text.
    static StoredValue Of(const CAndroidWinControl* control, const char16_t* key) {
        StoredValue v;
        const int64_t at = control->attrs.FindKey(key);
        if (at >= 0) {
            v.present = true;
            v.text = control->attrs.GetValueAt(at) ? control->attrs.GetValueAt(at) : u"";
        }
        return v;
    }
    // Puts the table back exactly as it was: an absent row is removed rather than set to empty.
    void StoreIn(CAndroidWinControl* control, const char16_t* key) const {
        if (present) control->attrs.SetValue(key, text.c_str());
        else control->attrs.RemoveKey(key);
    }
    // Writes one flag byte, then the text with its terminator; ReadFrom expects exactly this
    // order.
    void WriteTo(CMemBuffer& out) const {
        Put<uint8_t>(out, present ? 1 : 0);
        PutText(out, text.c_str());
    }
    // When reading fails, present keeps its old value, though text may already have been cleared.
    bool ReadFrom(const uint8_t*& p, const uint8_t* end) {
        uint8_t flag = 0;
        if (!Take(p, end, flag) || !TakeText(p, end, text)) return false;
        present = flag != 0;
        return true;
    }
};

// A control that comes under a container of a class unrelated to the one
// it left loses the layout attributes it held for that container.
void DropForeignLayoutAttrs(CAndroidWinControl* control, CWinControlSetting* old_container,
                            const CAndroidWinControl* parent) {
    // Without the old container's setting (a new control from the palette is pasted with a null
    // one) there is nothing to drop.
    if (!old_container) return;
    // Follows the chain of settings through next, starting at the old container's. If the new
    // parent's class setting is on that chain, the attributes still apply and none are removed.
    for (const CWinControlSetting* s = old_container; s; s = s->next)
        if (s == parent->class_setting) return;
    // Runs backwards so that RemoveAt does not shift rows still to be checked. Only keys the old
    // container declares with DESIGN_ATTR_CHILD are removed.
    for (int64_t i = control->attrs.GetCount() - 1; i >= 0; --i) {
        const char16_t* key = control->attrs.GetKeyAt(i);
        if (CWinControlSetting::FindDesignAttr(old_container, key, gNameHash(key), DESIGN_ATTR_CHILD))
            control->attrs.RemoveAt(i);
    }
}

}  // namespace

CLayoutEditModel::~CLayoutEditModel() = default;

// Null when current_ is out of range, as with an empty group or while DeleteVariant holds current_
// at -1.
CAndroidWinLayout* CLayoutEditModel::GetCurrent() const {
    return current_ >= 0 && current_ < group_.GetLayoutCount() ? group_.GetLayout(current_) : nullptr;
}

// Out-of-range indices and the index already current do nothing, and the view hears nothing then.
// A real switch replaces the selection with the new variant's root, because the selected pointers
// belong to the old variant's tree.
void CLayoutEditModel::SetCurrentVariant(int64_t index) {
    if (index < 0 || index >= group_.GetLayoutCount()) return;
    if (index != current_) {
        current_ = index;
        selection_.clear();
        selection_.push_back(group_.GetLayout(index));
        if (view_) {
            view_->OnVariantsChanged();
            view_->OnSelectionChanged();
        }
    }
}

// The view is notified only when the size really changes.
void CLayoutEditModel::SetPreviewSize(int64_t size) {
    if (size == preview_size_) return;
    preview_size_ = size;
    if (view_) view_->OnPreviewSizeChanged();
}

// Matches by pointer; gives -1 for a layout that is not in the group.
int64_t CLayoutEditModel::FindVariantIndex(const CAndroidWinLayout* layout) const {
    for (int64_t i = 0; i < group_.GetLayoutCount(); ++i)
        if (group_.GetLayout(i) == layout) return i;
    return -1;
}

// ---- selection

void CLayoutEditModel::SetSelection(std::vector<CAndroidWinControl*> controls) {
    // The selection is kept sorted by pointer, free of duplicates and without null, which
    // IsSelected's binary search depends on. Input that equals the current selection after this
    // normalising does not notify the view.
    std::sort(controls.begin(), controls.end());
    controls.erase(std::unique(controls.begin(), controls.end()), controls.end());
    std::erase(controls, nullptr);
    if (controls == selection_) return;
    selection_ = std::move(controls);
    if (view_) view_->OnSelectionChanged();
}

bool CLayoutEditModel::IsSelected(const CAndroidWinControl* control) const {
    // Depends on selection_ being sorted by SetSelection. The const_cast only matches the element
    // type for the comparison.
    return std::binary_search(selection_.begin(), selection_.end(), const_cast<CAndroidWinControl*>(control));
}

// Collects selected controls in tree order without descending into a selected one. A selected
// child of a selected parent is therefore left out, and each subtree is handled once by delete,
// copy and move. The root is never returned, even when it is selected.
std::vector<CAndroidWinControl*> CLayoutEditModel::GetTopMostSelection() const {
    std::vector<CAndroidWinControl*> out;
    CAndroidWinLayout* root = GetCurrent();
    if (!root) return out;
    auto walk = [&](auto&& self, CAndroidWinControl* c) -> void {
        for (int64_t i = 0; i < c->GetChildCount(); ++i) {
            CAndroidWinControl* child = c->GetChild(i);
            if (IsSelected(child)) out.push_back(child);
            else self(self, child);
        }
    };
    walk(walk, root);
    return out;
}

// Selects the root as well as every descendant. Without a current variant the selection becomes
// empty.
void CLayoutEditModel::SelectAll() {
    std::vector<CAndroidWinControl*> all;
    if (CAndroidWinLayout* root = GetCurrent()) {
        auto walk = [&](auto&& self, CAndroidWinControl* c) -> void {
            all.push_back(c);
            for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
        };
        walk(walk, root);
    }
    SetSelection(std::move(all));
}

// Drops the control and any selected descendant of it, as they are about to leave the tree. The
// view hears of it only when something was removed.
void CLayoutEditModel::RemoveFromSelection(CAndroidWinControl* control) {
    const size_t before = selection_.size();
    std::erase_if(selection_, [&](CAndroidWinControl* c) { return IsInside(c, control); });
    if (before != selection_.size() && view_) view_->OnSelectionChanged();
}

// ---- edits

void CLayoutEditModel::Snapshot(CMemBuffer& out) const {
    // Stores view state only, not the tree: preview size, current variant, then one uint64
    // identity per selected control up to the end of the buffer. BeginEdit and CommitEdit store
    // one snapshot before and one after an edit, and RestoreSnapshot reads them back after undo or
    // redo.
    out.Resize(0);
    Put<int64_t>(out, preview_size_);
    Put<int64_t>(out, current_);
    for (CAndroidWinControl* c : selection_) Put<uint64_t>(out, c->identity);
}

// A buffer too short for the two leading values changes nothing. The variant is switched before
// identities are resolved, because they are looked up in the current variant's tree. Identities no
// longer present are skipped.
void CLayoutEditModel::RestoreSnapshot(const CMemBuffer& data) {
    const uint8_t* p = data.GetData();
    const uint8_t* end = p + data.GetLength();
    int64_t size = 0, variant = -1;
    if (!Take(p, end, size) || !Take(p, end, variant)) return;
    if (variant >= 0 && variant < group_.GetLayoutCount()) SetCurrentVariant(variant);
    SetPreviewSize(size);
    std::vector<CAndroidWinControl*> selected;
    uint64_t identity;
    while (Take(p, end, identity))
        if (CAndroidWinLayout* root = GetCurrent())
            if (CAndroidWinControl* c = root->FindByIdentity(identity)) selected.push_back(c);
    SetSelection(std::move(selected));
}

// Calls nest, and only the outermost stores the before-snapshot. The return value is the pending
// buffer's length on entry. For example, if an outer edit starts at length 0 and an inner one at
// 40, the inner CommitEdit reports true only if the length has grown past 40.
int64_t CLayoutEditModel::BeginEdit() {
    if (edit_depth_++ == 0) {
        CMemBuffer snap;
        Snapshot(snap);
        SetPendingSnapshot(snap.GetData(), snap.GetLength());
        pending_marker_ = GetUndoLog().GetPendingBuffer().GetLength();
    }
    return GetUndoLog().GetPendingBuffer().GetLength();
}

// Reports whether any record was appended since the marker, at any nesting depth. Only the
// outermost commit closes the edit in the undo log with an after-snapshot and tells the view the
// modified state may have changed.
bool CLayoutEditModel::CommitEdit(int64_t marker) {
    const bool added = GetUndoLog().GetPendingBuffer().GetLength() > marker;
    if (edit_depth_ > 0 && --edit_depth_ == 0) {
        CMemBuffer snap;
        Snapshot(snap);
        IDocSupportUndo::CommitEdit(snap.GetData(), snap.GetLength(), false);
        if (view_) view_->OnModifiedChanged();
    }
    return added;
}

// refresh is a bit mask of LAYOUT_REFRESH_ flags passed through to the view unchanged.
void CLayoutEditModel::Changed(int32_t refresh) {
    if (view_) view_->OnLayoutChanged(refresh);
}

// Records nothing outside an open edit. The record holds the variant, identity, byte length of the
// serialised subtree, parent identity (0 for none), index in the parent, then the subtree bytes,
// in the order ApplyUndoRecord reads them. It must run while the control stands in place: before
// detaching for a delete and after inserting for an insert.
void CLayoutEditModel::RecordControl(int64_t variant, CAndroidWinControl* control, int32_t kind) {
    if (!GetUndoLog().IsEditPending()) return;
    CMemBuffer stream_bytes;
    CMemoryOutputStream stream(stream_bytes);
    if (!control->WriteTo(stream)) return;
    CMemBuffer data;
    Put<int64_t>(data, variant);
    Put<uint64_t>(data, control->identity);
    Put<int64_t>(data, stream_bytes.GetLength());
    Put<uint64_t>(data, control->parent ? control->parent->identity : 0);
    Put<int64_t>(data, IndexInParent(control));
    data.Append(stream_bytes.GetData(), stream_bytes.GetLength());
    AppendRecord(kind, data.GetData(), data.GetLength());
}

// Writes an int32 count of qualifier code units, the units without a terminator, then the layout's
// own stream. ReadVariant reads the same sequence.
bool CLayoutEditModel::WriteVariant(const CAndroidWinLayout* layout, CMemBuffer& out) const {
    out.Resize(0);
    CMemoryOutputStream stream(out);
    const char16_t* q = layout->qualifier.GetText() ? layout->qualifier.GetText() : u"";
    const int32_t n = int32_t(gTextLen(q));
    return stream.WriteInt32(n) && stream.WriteBytes(q, int64_t(n) * 2) && layout->WriteTo(stream);
}

// Rejects a negative count, or one larger than the bytes left, before allocating. The caller owns
// the new layout; on a failed read it is destroyed and null is returned. When the group has a
// variant, root_parent_class is copied from the first one.
CAndroidWinLayout* CLayoutEditModel::ReadVariant(const uint8_t* data, int64_t length) {
    CMemoryInputStream stream(data, length);
    int32_t n = 0;
    if (!stream.ReadInt32(n) || n < 0 || int64_t(n) * 2 > stream.SourceBytesLeft()) return nullptr;
    std::u16string q(size_t(n), u'\0');
    if (stream.ReadBytes(q.data(), int64_t(n) * 2) != int64_t(n) * 2) return nullptr;
    auto* layout = new CAndroidWinLayout;
    if (!layout->ReadFrom(stream, layout)) {
        layout->Destroy();
        return nullptr;
    }
    layout->qualifier.SetHashedText(q.c_str());
    if (group_.GetLayoutCount() > 0) layout->root_parent_class = group_.GetLayout(0)->root_parent_class;
    return layout;
}

// The record holds the variant index, a byte count and WriteVariant's bytes. Nothing is recorded
// outside an open edit or when serialising fails.
void CLayoutEditModel::RecordVariant(int64_t variant, int32_t kind) {
    if (!GetUndoLog().IsEditPending()) return;
    CMemBuffer bytes;
    if (!WriteVariant(group_.GetLayout(variant), bytes)) return;
    CMemBuffer data;
    Put<int64_t>(data, variant);
    Put<int64_t>(data, bytes.GetLength());
    data.Append(bytes.GetData(), bytes.GetLength());
    AppendRecord(kind, data.GetData(), data.GetLength());
}

void CLayoutEditModel::DeleteControls(const std::vector<uint64_t>& given) {
    // A deleted control goes with everything it holds in any variant, in
    // every variant: a control that one variant has inside it and another
    // beside it does not stay behind in some variants only.
    std::set<uint64_t> gone(given.begin(), given.end());
    // Repeats until a pass adds nothing, so the result does not depend on variant order. For
    // example, A is deleted, variant 2 has C inside B, and only variant 1 has B inside A. If
    // variant 2 is walked first, C joins only on the second pass.
    for (bool grew = true; grew;) {
        grew = false;
        for (int64_t v = 0; v < group_.GetLayoutCount(); ++v) {
            auto walk = [&](auto&& self, const CAndroidWinControl* c, bool inside) -> void {
                if (inside && gone.insert(c->identity).second) grew = true;
                inside = inside || gone.count(c->identity) > 0;
                for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i), inside);
            };
            CAndroidWinLayout* root = group_.GetLayout(v);
            for (int64_t i = 0; i < root->GetChildCount(); ++i) walk(walk, root->GetChild(i), false);
        }
    }
    // The given identities are deleted first, then the extra ones. A control already destroyed
    // with its parent in a variant is simply not found there, so each one is recorded and removed
    // at most once per variant, and its parent's record restores it on undo.
    std::vector<uint64_t> identities(given);
    for (uint64_t id : gone)
        if (std::find(given.begin(), given.end(), id) == given.end()) identities.push_back(id);
    for (int64_t v = 0; v < group_.GetLayoutCount(); ++v) {
        CAndroidWinLayout* layout = group_.GetLayout(v);
        for (uint64_t id : identities) {
            CAndroidWinControl* c = layout->FindByIdentity(id);
            // The root and parentless controls are never deleted.
            if (!c || c == layout || !c->parent) continue;
            RecordControl(v, c, LAYOUT_UNDO_DELETE);
            RemoveFromSelection(c);
            c->parent->DetachChild(c);
            c->Destroy();
            MarkChanged();
        }
    }
}

// Each item holds a deep copy of the control, its container's class setting, copies of the same
// identity from every other variant (with their qualifiers and container settings), and the rank
// of every identity in the group's member order. PasteControls uses the ranks to order pasted
// controls alike in every variant.
void CLayoutEditModel::FillClipboard(Clipboard& clip, const std::vector<CAndroidWinControl*>& controls) const {
    clip.clear();
    std::map<uint64_t, int64_t> ranks;
    const std::vector<uint64_t> order = gMemberOrder(group_);
    for (size_t i = 0; i < order.size(); ++i) ranks[order[i]] = int64_t(i);
    for (CAndroidWinControl* c : controls) {
        ClipItem item{DeepCopy(c), c->GetParentClassSetting(), {}, ranks};
        for (int64_t v = 0; v < group_.GetLayoutCount(); ++v) {
            CAndroidWinLayout* layout = group_.GetLayout(v);
            if (layout == c->layout) continue;
            CAndroidWinControl* own = layout->FindByIdentity(c->identity);
            if (!own || own == layout) continue;
            item.variants.push_back({QualifierOf(layout), DeepCopy(own), own->GetParentClassSetting()});
        }
        clip.push_back(std::move(item));
    }
}

// One map is shared across all copies, so a control copied in several variants gets the same new
// identity in each. An identity seen for the first time draws a fresh one from the group.
void CLayoutEditModel::GiveFreshIdentities(CAndroidWinControl* control, std::map<uint64_t, uint64_t>& renumbered) {
    auto [at, added] = renumbered.try_emplace(control->identity, 0);
    if (added) at->second = group_.NewIdentity();
    control->identity = at->second;
    for (int64_t i = 0; i < control->GetChildCount(); ++i) GiveFreshIdentities(control->GetChild(i), renumbered);
}

bool CLayoutEditModel::PasteControls(Clipboard& clip, uint64_t target_identity, int32_t mode) {
    // Returns false with nothing done for an empty clipboard or group. Otherwise the result is
    // true when at least one variant holds the target identity.
    if (clip.empty() || group_.GetLayoutCount() == 0) return false;
    // One control keeps one identity in every variant's copy.
    std::map<uint64_t, uint64_t> renumbered;
    for (ClipItem& item : clip) GiveFreshIdentities(item.control.get(), renumbered);
    for (ClipItem& item : clip)
        for (VariantCopy& own : item.variants) GiveFreshIdentities(own.control.get(), renumbered);
    // The copies' places in the order of members as they were copied: every
    // variant orders the pasted controls by them, so that the variants agree
    // with one order of members.
    std::map<uint64_t, int64_t> ranks;
    for (const ClipItem& item : clip)
        for (const auto& [old_identity, rank] : item.ranks)
            if (auto fresh = renumbered.find(old_identity); fresh != renumbered.end()) ranks[fresh->second] = rank;

    // Every copy of the clipboard, the edited variant's first: each pasted
    // control has one name and one member link in every variant. A name
    // taken by a control of any variant is replaced; a member link that a
    // control of any variant holds is dropped (the copy becomes a new member
    // on write-back), so that a cut control pasted again keeps its member.
    std::vector<const CAndroidWinControl*> sources;
    for (const ClipItem& item : clip) sources.push_back(item.control.get());
    for (const ClipItem& item : clip)
        for (const VariantCopy& own : item.variants) sources.push_back(own.control.get());
    // Collects the names and member links of every control in every variant, roots included.
    std::set<std::u16string> taken;
    std::set<const CPrgElement*> linked;
    for (int64_t v = 0; v < group_.GetLayoutCount(); ++v) {
        auto walk = [&](auto&& self, const CAndroidWinControl* c) -> void {
            taken.insert(c->name.GetText() ? c->name.GetText() : u"");
            if (c->element) linked.insert(c->element);
            for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
        };
        walk(walk, group_.GetLayout(v));
    }
    std::map<uint64_t, std::u16string> names;
    std::set<uint64_t> unlinked;
    // Names are decided once per identity, and the first copy seen wins. Each new name joins
    // `taken`, so two pasted controls never receive the same one. For example, two copies named
    // Button1 pasted while Button1..Button3 exist become Button4 and Button5.
    for (const CAndroidWinControl* source : sources) {
        auto walk = [&](auto&& self, const CAndroidWinControl* c) -> void {
            if (!names.count(c->identity)) {
                names[c->identity] = UniqueName(c->name.GetText() ? c->name.GetText() : u"", taken);
                taken.insert(names[c->identity]);
            }
            if (c->element && linked.count(c->element)) unlinked.insert(c->identity);
            for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
        };
        walk(walk, source);
    }

    std::vector<CAndroidWinControl*> inserted;
    bool any = false;
    for (int64_t v = 0; v < group_.GetLayoutCount(); ++v) {
        CAndroidWinLayout* layout = group_.GetLayout(v);
        CAndroidWinControl* target = layout->FindByIdentity(target_identity);
        // A variant without the target gets no copy.
        if (!target) continue;
        CAndroidWinControl* parent = target;
        int64_t position = 0;
        InsertionPoint(layout, target, mode, parent, position);
        // This variant's own copies, arranged as the variant had them.
        std::vector<PastedTree> trees = ArrangeForVariant(clip, QualifierOf(layout), sources, ranks);
        for (PastedTree& tree : trees) {
            // The tree gives up ownership here, and InsertChild below links the control into the
            // variant.
            CAndroidWinControl* copy = tree.control.release();
            // Applies the per-identity name and link decisions to this variant's copy and points
            // each node at this variant's layout.
            auto finish = [&](auto&& self, CAndroidWinControl* c) -> void {
                c->layout = layout;
                c->name.SetHashedText(names[c->identity].c_str());
                if (unlinked.count(c->identity)) c->element = nullptr;
                for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
            };
            finish(finish, copy);
            InsertChild(parent, position++, copy);
            // Runs after the copy is inserted, comparing the new parent with the setting of the
            // container the copy came from.
            DropForeignLayoutAttrs(copy, tree.container_setting, parent);
            RecordControl(v, copy, LAYOUT_UNDO_INSERT);
            MarkChanged();
            // Only copies in the current variant are selected, because the selection holds that
            // variant's pointers.
            if (v == current_) inserted.push_back(copy);
        }
        any = true;
    }
    if (!inserted.empty()) SetSelection(inserted);
    return any;
}

std::vector<CLayoutEditModel::PastedTree> CLayoutEditModel::ArrangeForVariant(
    const Clipboard& clip, const std::u16string& qualifier, const std::vector<const CAndroidWinControl*>& sources,
    const std::map<uint64_t, int64_t>& ranks) {
    // Each item contributes the copy whose qualifier matches this variant, or else its main copy.
    // That copy is deep-copied again, so the clipboard keeps its own.
    std::vector<PastedTree> trees;
    for (const ClipItem& item : clip) {
        const CAndroidWinControl* source = item.control.get();
        CWinControlSetting* container_setting = item.container_setting;
        for (const VariantCopy& own : item.variants)
            if (own.qualifier == qualifier) {
                source = own.control.get();
                container_setting = own.container_setting;
                break;
            }
        trees.push_back({DeepCopy(source), container_setting});
    }
    // A copied control that this variant holds inside another copied one
    // comes inside that one only (copying a box and the control beside it
    // where another variant has the control in the box gives each variant
    // one copy of it, arranged as that variant had it).
    auto holds = [](const CAndroidWinControl* top, uint64_t identity) {
        for (int64_t i = 0; i < top->GetChildCount(); ++i)
            if (top->GetChild(i)->FindByIdentity(identity)) return true;
        return false;
    };
    // A tree is dropped when another tree holds its identity somewhere below that tree's top.
    // holds looks only below the top, so a tree never counts as inside itself.
    std::vector<bool> inside(trees.size(), false);
    for (size_t i = 0; i < trees.size(); ++i)
        for (size_t k = 0; k < trees.size() && !inside[i]; ++k)
            inside[i] = k != i && holds(trees[k].control.get(), trees[i].control->identity);
    std::vector<PastedTree> kept;
    for (size_t i = 0; i < trees.size(); ++i)
        if (!inside[i]) kept.push_back(std::move(trees[i]));
    // Any control left there twice stays where it stands first.
    std::set<uint64_t> seen;
    // `seen` spans all kept trees in order, so a later duplicate anywhere is removed. Children are
    // scanned backwards so that detaching one does not skip the next.
    for (PastedTree& tree : kept) {
        auto dedupe = [&](auto&& self, CAndroidWinControl* c) -> void {
            seen.insert(c->identity);
            for (int64_t i = c->GetChildCount() - 1; i >= 0; --i) {
                CAndroidWinControl* child = c->GetChild(i);
                if (seen.count(child->identity)) {
                    c->DetachChild(child);
                    child->Destroy();
                }
            }
            for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
        };
        dedupe(dedupe, tree.control.get());
    }
    // Every control of the paste stands in every variant: one this variant's
    // copies lack comes under its parent as the copy that has it shows it
    // (put in order below).
    auto find = [&](uint64_t identity) -> CAndroidWinControl* {
        for (PastedTree& tree : kept)
            if (CAndroidWinControl* c = tree.control->FindByIdentity(identity)) return c;
        return nullptr;
    };
    // Walks every source copy from every variant. A child whose identity these trees lack is
    // copied, with CopyTo's second argument false, under the node matching its source parent, and
    // the recursion then adds its missing children the same way. It is skipped when its parent is
    // missing here too.
    for (const CAndroidWinControl* source : sources) {
        auto complete = [&](auto&& self, const CAndroidWinControl* c) -> void {
            for (int64_t i = 0; i < c->GetChildCount(); ++i) {
                const CAndroidWinControl* child = c->GetChild(i);
                if (!find(child->identity)) {
                    CAndroidWinControl* under = find(c->identity);
                    if (!under) continue;
                    auto* added = new CAndroidWinControl;
                    child->CopyTo(added, false, under->layout);
                    InsertChild(under, under->GetChildCount(), added);
                }
                self(self, child);
            }
        };
        complete(complete, source);
    }
    // Children, and the copies themselves, in the order of members the
    // copied controls had (one order for every variant); a control without
    // one (a new one from the palette) keeps its place.
    auto rank = [&](const CAndroidWinControl* c) {
        auto found = ranks.find(c->identity);
        return found == ranks.end() ? INT64_MAX : found->second;
    };
    auto by_rank = [&](const CAndroidWinControl* a, const CAndroidWinControl* b) { return rank(a) < rank(b); };
    for (PastedTree& tree : kept) {
        // Detaches all children and reinserts them in sorted order instead of swapping in place,
        // then recurses into each one.
        auto arrange = [&](auto&& self, CAndroidWinControl* c) -> void {
            std::vector<CAndroidWinControl*> children;
            for (int64_t i = 0; i < c->GetChildCount(); ++i) children.push_back(c->GetChild(i));
            std::stable_sort(children.begin(), children.end(), by_rank);
            for (CAndroidWinControl* child : children) c->DetachChild(child);
            for (CAndroidWinControl* child : children) InsertChild(c, c->GetChildCount(), child);
            for (CAndroidWinControl* child : children) self(self, child);
        };
        arrange(arrange, tree.control.get());
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const PastedTree& a, const PastedTree& b) { return by_rank(a.control.get(), b.control.get()); });
    return kept;
}

// Builds a one-item clipboard holding a fresh control of the class, named after the class with "1"
// appended unless the name already ends in a digit, and pastes it at the anchor in every variant
// that has the anchor. PasteControls then makes the name unique, so with "Button1" taken a
// "Button" class gives "Button2".
bool CLayoutEditModel::InsertNewControl(CWinControlSetting* setting, CAndroidWinControl* anchor, int32_t mode) {
    if (!setting || !anchor || !GetCurrent()) return false;
    std::u16string name = setting->GetClassName() ? setting->GetClassName() : u"";
    if (name.empty()) name = std::u16string(gDefaultControlName()) + u"1";
    else if (!gIsAsciiDigit(name.back())) name += u"1";
    Clipboard clip;
    auto control = std::make_unique<CAndroidWinControl>();
    control->class_setting = setting;
    control->name.SetHashedText(name.c_str());
    control->layout = GetCurrent();
    clip.push_back({std::move(control), nullptr, {}, {}});
    // The root only takes children, so any mode becomes INSERT_INTO there.
    if (anchor == GetCurrent()) mode = INSERT_INTO;
    const int64_t marker = BeginEdit();
    PasteControls(clip, anchor->identity, mode);
    const bool changed = CommitEdit(marker);
    if (changed) Changed(LAYOUT_REFRESH_STRUCTURE);
    return changed;
}

// Moves each variant's own controls, keeping their attributes and children, and records each move
// as a delete followed by an insert. A variant lacking the target is left alone.
bool CLayoutEditModel::MoveControls(const std::vector<uint64_t>& identities, uint64_t target_identity, int32_t mode) {
    std::vector<CAndroidWinControl*> moved_here;
    bool any = false;
    for (int64_t v = 0; v < group_.GetLayoutCount(); ++v) {
        CAndroidWinLayout* layout = group_.GetLayout(v);
        CAndroidWinControl* target = layout->FindByIdentity(target_identity);
        if (!target) continue;
        std::vector<CAndroidWinControl*> moving;
        for (uint64_t id : identities) {
            CAndroidWinControl* c = layout->FindByIdentity(id);
            if (c && c != layout && c->parent) moving.push_back(c);
        }
        // A variant whose tree puts the target inside a moved control keeps
        // its arrangement.
        if (moving.empty() || std::any_of(moving.begin(), moving.end(),
                                          [&](CAndroidWinControl* c) { return IsInside(target, c); }))
            continue;
        // Container settings are captured before detaching, while each control still has its old
        // parent.
        std::vector<CWinControlSetting*> old_containers;
        for (CAndroidWinControl* c : moving) {
            old_containers.push_back(c->GetParentClassSetting());
            RecordControl(v, c, LAYOUT_UNDO_DELETE);
            // All moving controls are detached before the insertion point is worked out, so the
            // target's index reflects the tree without them. For example, a sibling standing
            // before the target no longer counts.
            c->parent->DetachChild(c);
        }
        CAndroidWinControl* parent = target;
        int64_t position = 0;
        InsertionPoint(layout, target, mode, parent, position);
        for (size_t i = 0; i < moving.size(); ++i) {
            InsertChild(parent, position++, moving[i]);
            DropForeignLayoutAttrs(moving[i], old_containers[i], parent);
            RecordControl(v, moving[i], LAYOUT_UNDO_INSERT);
            MarkChanged();
            if (v == current_) moved_here.push_back(moving[i]);
        }
        any = true;
    }
    // The same controls stay selected; their container may have changed,
    // and with it the rows that show them.
    if (!moved_here.empty()) {
        selection_.clear();
        SetSelection(moved_here);
    }
    return any;
}

// A move into a selected control's own subtree is refused; a copy may go anywhere.
bool CLayoutEditModel::DragTo(CAndroidWinControl* target, int32_t mode, bool copy, Clipboard* given) {
    if (!target || !GetCurrent()) return false;
    if (!copy)
        for (CAndroidWinControl* s : selection_)
            if (s != GetCurrent() && IsInside(target, s)) return false;
    const std::vector<CAndroidWinControl*> top = GetTopMostSelection();
    if (top.empty()) return false;
    // Nor onto a control that another variant has inside a moved one: the
    // variants would then order the same controls differently, which the
    // program (one member order for every variant) cannot keep.
    if (!copy)
        for (int64_t v = 0; v < group_.GetLayoutCount(); ++v) {
            CAndroidWinLayout* layout = group_.GetLayout(v);
            const CAndroidWinControl* there = layout->FindByIdentity(target->identity);
            for (const CAndroidWinControl* c : top) {
                const CAndroidWinControl* moved = layout->FindByIdentity(c->identity);
                if (there && moved && moved != layout && IsInside(there, moved)) return false;
            }
        }
    if (target == GetCurrent()) mode = INSERT_INTO;
    const uint64_t target_identity = target->identity;
    // One edit covers the whole drop, so a single undo step reverses it in every variant.
    const int64_t marker = BeginEdit();
    if (copy) {
        Clipboard clip;
        FillClipboard(clip, top);
        PasteControls(clip, target_identity, mode);
    } else {
        // A move keeps each variant's own control, with its attributes and
        // children, and only changes where it stands.
        std::vector<uint64_t> ids;
        for (CAndroidWinControl* c : top) ids.push_back(c->identity);
        MoveControls(ids, target_identity, mode);
    }
    const bool changed = CommitEdit(marker);
    if (changed) Changed(LAYOUT_REFRESH_STRUCTURE);
    return changed;
}

// Moves or copies the selection as a drag onto the anchor would.
bool CLayoutEditModel::MoveSelection(CAndroidWinControl* anchor, int32_t mode, bool copy) {
    return DragTo(anchor, mode, copy, nullptr);
}

bool CLayoutEditModel::DeleteSelection() {
    // Only top-most controls are passed, since descendants go with their ancestors; DeleteControls
    // widens this across variants.
    std::vector<uint64_t> ids;
    for (CAndroidWinControl* c : GetTopMostSelection()) ids.push_back(c->identity);
    if (ids.empty()) return false;
    const int64_t marker = BeginEdit();
    DeleteControls(ids);
    const bool changed = CommitEdit(marker);
    if (changed) Changed(LAYOUT_REFRESH_STRUCTURE);
    return changed;
}

void CLayoutEditModel::CopySelection() { FillClipboard(clipboard_, GetTopMostSelection()); }

// The clipboard is filled before the delete, so it still holds the controls' member links. A later
// paste finds those links free again and keeps them.
bool CLayoutEditModel::CutSelection() {
    CopySelection();
    return DeleteSelection();
}

// A negative mode chooses INSERT_INTO for a container and INSERT_BEFORE otherwise. Pasting onto
// the root needs a container root and always goes into it.
bool CLayoutEditModel::Paste(int32_t mode) {
    if (clipboard_.empty() || selection_.size() != 1) return false;
    CAndroidWinControl* target = selection_[0];
    if (mode < 0) mode = target->IsContainer() ? INSERT_INTO : INSERT_BEFORE;
    if (target == GetCurrent()) {
        if (!target->IsContainer()) return false;
        mode = INSERT_INTO;
    }
    // The clipboard keeps its identities for the next paste.
    Clipboard clip;
    // PasteControls renumbers, renames and unlinks what it receives, so it is given deep copies of
    // every item and variant copy.
    for (ClipItem& item : clipboard_) {
        ClipItem taken{DeepCopy(item.control.get()), item.container_setting, {}, item.ranks};
        for (const VariantCopy& own : item.variants)
            taken.variants.push_back({own.qualifier, DeepCopy(own.control.get()), own.container_setting});
        clip.push_back(std::move(taken));
    }
    const int64_t marker = BeginEdit();
    PasteControls(clip, target->identity, mode);
    const bool changed = CommitEdit(marker);
    if (changed) Changed(LAYOUT_REFRESH_STRUCTURE);
    return changed;
}

// Rejects empty, unchanged, invalid and duplicate names, with an error shown for the last two.
// Duplicates are looked for only in the control's own layout. The new name then goes to the
// control of the same identity in every variant, and the record keeps the identity, old name and
// new name.
bool CLayoutEditModel::RenameControl(CAndroidWinControl* control, const char16_t* name) {
    if (!control || gIsEmptyText(name) || gTextCmp(name, control->name.GetText()) == 0) return false;
    // The root stands for the window class, whose name the designer never changes.
    if (control == control->layout || !control->parent) return false;
    std::u16string text;
    if (!gIsValidName(name)) {
        if (view_) view_->ReportError(u"所欲设置的组件名称\"" + std::u16string(name) + u"\"不为有效名称");
        return false;
    }
    if (control->layout && NameTaken(control->layout, name, control)) {
        if (view_) view_->ReportError(u"所欲设置的组件名称\"" + std::u16string(name) + u"\"已经存在");
        return false;
    }
    const int64_t marker = BeginEdit();
    CMemBuffer data;
    Put<uint64_t>(data, control->identity);
    PutText(data, control->name.GetText());
    PutText(data, name);
    AppendRecord(LAYOUT_UNDO_RENAME, data.GetData(), data.GetLength());
    const uint64_t identity = control->identity;
    for (int64_t v = 0; v < group_.GetLayoutCount(); ++v)
        if (CAndroidWinControl* c = group_.GetLayout(v)->FindByIdentity(identity)) c->name.SetHashedText(name);
    MarkChanged();
    const bool changed = CommitEdit(marker);
    Changed(LAYOUT_REFRESH_ATTRIBUTES | LAYOUT_REFRESH_STRUCTURE);
    return changed;
}

// Values are compared as GetAttrValue reads them, with null as empty, and an equal value does
// nothing. The record holds the variant, identity, the attribute as a raw pointer (so it is only
// read back within this process), the old and new text, and then the raw before and after rows
// that undo and redo store back.
void CLayoutEditModel::SetAttributeOn(CAndroidWinControl* control, const CWinControlDesignAttr* attr,
                                      const char16_t* value, bool record) {
    const char16_t* old = control->GetAttrValue(attr->GetName());
    const std::u16string old_text = old ? old : u"";
    const std::u16string new_text = value ? value : u"";
    if (old_text == new_text) return;
    // The table's own row before and after, so that undo and redo give back
    // exactly what was stored (a stored value equal to the default too).
    const StoredValue before = StoredValue::Of(control, attr->GetName());
    control->SetAttrValue(attr->GetName(), new_text.c_str());
    const StoredValue after = StoredValue::Of(control, attr->GetName());
    if (record && GetUndoLog().IsEditPending()) {
        CMemBuffer data;
        Put<int64_t>(data, FindVariantIndex(control->layout));
        Put<uint64_t>(data, control->identity);
        Put<const void*>(data, attr);
        PutText(data, old_text.c_str());
        PutText(data, new_text.c_str());
        before.WriteTo(data);
        after.WriteTo(data);
        AppendRecord(LAYOUT_UNDO_ATTRIBUTE, data.GetData(), data.GetLength());
    }
    MarkChanged();
}

// Applies the change to every selected control that knows the attribute, in one edit. With item >=
// 0 the value is a |-separated flag set, and text "true" adds the item's name while any other text
// removes it. For example, old "left|top" with item "top" and text "false" gives "left"; empty
// parts such as those from "||" vanish.
bool CLayoutEditModel::SetControlAttribute(const CWinControlDesignAttr* attr, int64_t item, const char16_t* text) {
    if (!attr || selection_.empty()) return false;
    const int64_t marker = BeginEdit();
    for (CAndroidWinControl* control : std::vector<CAndroidWinControl*>(selection_)) {
        // a control whose class (or container) has no such attribute keeps
        // its table as it is
        if (!control->FindDesignAttr(attr->GetName())) continue;
        const char16_t* old = control->GetAttrValue(attr->GetName());
        std::u16string value = text ? text : u"";
        if (item >= 0) {
            if (item >= attr->GetItemCount()) continue;
            const std::u16string flag = attr->GetItem(item)->name.GetText();
            std::vector<std::u16string> parts;
            std::u16string part;
            for (const char16_t* p = old ? old : u"";; ++p) {
                if (*p == u'|' || *p == 0) {
                    if (!part.empty()) parts.push_back(part);
                    part.clear();
                    if (*p == 0) break;
                } else {
                    part.push_back(*p);
                }
            }
            const bool want = value == u"true";
            const bool has = std::find(parts.begin(), parts.end(), flag) != parts.end();
            if (want == has) continue;
            if (want) parts.push_back(flag);
            else std::erase(parts, flag);
            value.clear();
            for (const std::u16string& s : parts) value += (value.empty() ? u"" : u"|") + s;
        }
        // A veto applies per control: that control keeps its value and the others are still set.
        if (services_ && !services_->CanChangeAttr(control, attr, value.c_str())) continue;
        SetAttributeOn(control, attr, value.c_str(), true);
    }
    const bool changed = CommitEdit(marker);
    if (changed) Changed(LAYOUT_REFRESH_ATTRIBUTES);
    return changed;
}

// ---- variants

bool CLayoutEditModel::AddVariantCopy(int64_t source, const char16_t* qualifier) {
    // Appends a full copy of the source variant with the new qualifier and makes it current. The
    // layout is added before the edit opens, and the record stores the finished layout, so undo
    // removes it and redo rebuilds it.
    if (source < 0 || source >= group_.GetLayoutCount()) return false;
    CAndroidWinLayout* from = group_.GetLayout(source);
    auto* layout = new CAndroidWinLayout;
    // The copy's layout pointer is the copy itself, and SetLayoutRecursive then points every
    // copied control at it.
    from->CopyTo(layout, true, layout);
    SetLayoutRecursive(layout, layout);
    layout->qualifier.SetHashedText(qualifier);
    layout->root_parent_class = from->root_parent_class;
    group_.layouts.Add(layout);
    const int64_t index = group_.GetLayoutCount() - 1;
    const int64_t marker = BeginEdit();
    RecordVariant(index, LAYOUT_UNDO_VARIANT_ADDED);
    MarkChanged();
    SetCurrentVariant(index);
    CommitEdit(marker);
    if (view_) view_->OnVariantsChanged();
    return true;
}

bool CLayoutEditModel::DeleteVariant(int64_t index) {
    // Variant 0, and the only variant, cannot be deleted. When the current variant is deleted, the
    // next one is the variant that slides into its place, or the one before if it was last;
    // deleting an earlier one shifts current down by one. For example, with current 2 of 4,
    // deleting 2 gives next 2 (the old 3); with current 3 of 4, deleting 3 gives 2.
    if (group_.GetLayoutCount() < 2 || index <= 0 || index >= group_.GetLayoutCount()) return false;
    const int64_t marker = BeginEdit();
    RecordVariant(index, LAYOUT_UNDO_VARIANT_DELETED);
    int64_t next = current_;
    if (index == current_) next = index + 1 < group_.GetLayoutCount() ? index : index - 1;
    else if (index < current_) next = current_ - 1;
    CAndroidWinLayout* gone = group_.GetLayout(index);
    group_.layouts.RemoveItemsAt(index, 1);
    // -1 makes SetCurrentVariant see a change and reset the selection, whose pointers lay in the
    // destroyed variant.
    if (index == current_) current_ = -1;
    else current_ = next;
    gone->Destroy();
    MarkChanged();
    if (current_ < 0) SetCurrentVariant(next);
    CommitEdit(marker);
    if (view_) view_->OnVariantsChanged();
    return true;
}

bool CLayoutEditModel::SetVariantQualifier(int64_t index, const char16_t* qualifier) {
    if (index < 0 || index >= group_.GetLayoutCount()) return false;
    CAndroidWinLayout* layout = group_.GetLayout(index);
    // An unchanged qualifier records nothing and returns false. Otherwise the record keeps the
    // index, old qualifier and new qualifier.
    if (gTextCmp(layout->qualifier.GetText() ? layout->qualifier.GetText() : u"", qualifier) == 0) return false;
    const int64_t marker = BeginEdit();
    CMemBuffer data;
    Put<int64_t>(data, index);
    PutText(data, layout->qualifier.GetText());
    PutText(data, qualifier);
    AppendRecord(LAYOUT_UNDO_QUALIFIER, data.GetData(), data.GetLength());
    layout->qualifier.SetHashedText(qualifier);
    MarkChanged();
    CommitEdit(marker);
    if (view_) view_->OnVariantsChanged();
    return true;
}

// ---- undo

bool CLayoutEditModel::UndoStep() {
    // The undo log replays this step's records through ApplyUndoRecord, collecting refresh bits in
    // `refresh`, and returns the snapshot stored for that side of the edit. RestoreSnapshot then
    // brings back variant, preview size and selection.
    if (!CanUndo()) {
        if (view_) view_->Beep();
        return false;
    }
    int32_t refresh = 0;
    CMemBuffer snap;
    IDocSupportUndo::Undo(&refresh, snap);
    RestoreSnapshot(snap);
    Changed(refresh);
    if (view_) view_->OnModifiedChanged();
    return true;
}

bool CLayoutEditModel::RedoStep() {
    if (!CanRedo()) {
        if (view_) view_->Beep();
        return false;
    }
    // Mirrors UndoStep, with the records applied forward and the after-snapshot restored.
    int32_t refresh = 0;
    CMemBuffer snap;
    IDocSupportUndo::Redo(&refresh, snap);
    RestoreSnapshot(snap);
    Changed(refresh);
    if (view_) view_->OnModifiedChanged();
    return true;
}

// Called once per record. A direction of 1 means undo and any other value redo. context must point
// at the int32 refresh mask, into which bits are OR-ed. Each case parses the record in its
// writer's order and returns silently on short data or an out-of-range index.
void CLayoutEditModel::ApplyUndoRecord(int direction, int32_t kind, const uint8_t* data, int64_t length,
                                       void* context) {
    int32_t& refresh = *static_cast<int32_t*>(context);
    const uint8_t* p = data;
    const uint8_t* end = data + length;
    const bool undo = direction == 1;
    switch (kind) {
    case LAYOUT_UNDO_ATTRIBUTE: {
        int64_t variant;
        uint64_t identity;
        const CWinControlDesignAttr* attr;
        std::u16string old_text, new_text;
        StoredValue before, after;
        if (!Take(p, end, variant) || !Take(p, end, identity) || !Take(p, end, attr) || !TakeText(p, end, old_text) ||
            !TakeText(p, end, new_text) || !before.ReadFrom(p, end) || !after.ReadFrom(p, end))
            return;
        if (variant < 0 || variant >= group_.GetLayoutCount()) return;
        // Switches to the record's variant so the change shows where it happened.
        if (variant != current_) SetCurrentVariant(variant);
        // The recorded control, whatever is selected now.
        if (CAndroidWinControl* c = group_.GetLayout(variant)->FindByIdentity(identity)) {
            (undo ? before : after).StoreIn(c, attr->GetName());
            MarkChanged();
            refresh |= LAYOUT_REFRESH_ATTRIBUTES;
        }
        return;
    }
    case LAYOUT_UNDO_RENAME: {
        uint64_t identity;
        std::u16string old_name, new_name;
        if (!Take(p, end, identity) || !TakeText(p, end, old_name) || !TakeText(p, end, new_name)) return;
        for (int64_t v = 0; v < group_.GetLayoutCount(); ++v)
            if (CAndroidWinControl* c = group_.GetLayout(v)->FindByIdentity(identity))
                c->name.SetHashedText(undo ? old_name.c_str() : new_name.c_str());
        refresh |= LAYOUT_REFRESH_ATTRIBUTES | LAYOUT_REFRESH_STRUCTURE;
        return;
    }
    case LAYOUT_UNDO_DELETE:
    case LAYOUT_UNDO_INSERT: {
        int64_t variant, n, index;
        uint64_t identity, parent_identity;
        if (!Take(p, end, variant) || !Take(p, end, identity) || !Take(p, end, n) || !Take(p, end, parent_identity) ||
            !Take(p, end, index) || n < 0 || n > end - p)
            return;
        if (variant < 0 || variant >= group_.GetLayoutCount()) return;
        CAndroidWinLayout* layout = group_.GetLayout(variant);
        // An undone delete or a redone insert rebuilds the control from its bytes; the other two
        // directions remove it by identity.
        const bool recreate = (kind == LAYOUT_UNDO_DELETE) == undo;
        if (recreate) {
            CAndroidWinControl* parent = layout->FindByIdentity(parent_identity);
            // index may equal the child count, which appends.
            if (!parent || index < 0 || index > parent->GetChildCount()) return;
            auto* control = new CAndroidWinControl;
            CMemoryInputStream stream(p, n);
            if (!control->ReadFrom(stream, layout)) {
                control->Destroy();
                return;
            }
            SetLayoutRecursive(control, layout);
            InsertChild(parent, index, control);
        } else {
            CAndroidWinControl* control = layout->FindByIdentity(identity);
            if (!control || control == layout || !control->parent) return;
            RemoveFromSelection(control);
            control->parent->DetachChild(control);
            control->Destroy();
        }
        refresh |= LAYOUT_REFRESH_STRUCTURE;
        return;
    }
    case LAYOUT_UNDO_VARIANT_DELETED:
    case LAYOUT_UNDO_VARIANT_ADDED: {
        int64_t index, n;
        if (!Take(p, end, index) || !Take(p, end, n) || n < 0 || n > end - p) return;
        // An undone deletion or a redone addition rebuilds the layout; the other two remove it.
        const bool recreate = (kind == LAYOUT_UNDO_VARIANT_DELETED) == undo;
        if (recreate) {
            if (index < 0 || index > group_.GetLayoutCount()) return;
            CAndroidWinLayout* layout = ReadVariant(p, n);
            if (!layout) return;
            group_.layouts.InsertPointerAt(index, layout);
            // The current index shifts with the inserted layout, so it keeps naming the same
            // variant.
            if (current_ >= index) ++current_;
        } else {
            // Variant 0 is never removed here either.
            if (index <= 0 || index >= group_.GetLayoutCount()) return;
            CAndroidWinLayout* gone = group_.GetLayout(index);
            // The selection's pointers belong to the variant about to be destroyed, so it is
            // cleared and the previous variant becomes current.
            if (index == current_) {
                selection_.clear();
                current_ = index - 1;
            } else if (index < current_) {
                --current_;
            }
            group_.layouts.RemoveItemsAt(index, 1);
            gone->Destroy();
        }
        if (view_) view_->OnVariantsChanged();
        refresh |= LAYOUT_REFRESH_STRUCTURE;
        return;
    }
    case LAYOUT_UNDO_QUALIFIER: {
        int64_t index;
        std::u16string old_text, new_text;
        if (!Take(p, end, index) || !TakeText(p, end, old_text) || !TakeText(p, end, new_text)) return;
        if (index < 0 || index >= group_.GetLayoutCount()) return;
        // Only the qualifier text changes, so no refresh bits are added; the view hears through
        // OnVariantsChanged.
        group_.GetLayout(index)->qualifier.SetHashedText(undo ? old_text.c_str() : new_text.c_str());
        if (view_) view_->OnVariantsChanged();
        return;
    }
    default:
        return;
    }
}

// Renumbers every variant of the edited group.
void CLayoutEditModel::NumberControls() { gNumberLayoutControls(group_); }

// In each variant, numbers every non-root control that has children 1, 2, 3… in depth-first
// pre-order and stores the number as ctrl_id. Every control whose parent is not the root gets
// parent_id with that parent's number. For example, root>Box>(Label, Panel>Text) gives Box 1 and
// Panel 2; Label and Panel get parent_id 1 and Text gets 2. Numbering restarts at 1 in each
// variant.
void gNumberLayoutControls(CAndroidWinLayoutGroup& group) {
    for (int64_t v = 0; v < group.GetLayoutCount(); ++v) {
        CAndroidWinLayout* root = group.GetLayout(v);
        int32_t next = 1;
        auto walk = [&](auto&& self, CAndroidWinControl* c, int32_t parent_number) -> void {
            int32_t number = 0;
            if (c != root && c->GetChildCount() > 0) {
                number = next++;
                CMemBuffer t;
                t.AppendInt(number);
                c->attrs.SetValue(u"ctrl_id", t.GetText());
            }
            if (c != root && c->parent && c->parent != root) {
                CMemBuffer t;
                t.AppendInt(parent_number);
                c->attrs.SetValue(u"parent_id", t.GetText());
            }
            for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i), number);
        };
        walk(walk, root, 0);
    }
}
