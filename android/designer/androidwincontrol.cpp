/*
 * Maintains a tree of designer controls for an Android layout. Each control holds a hashed name,
 * an id and identity, an element and class setting, its stored attributes, and the children it
 * owns. Reading an attribute falls back to a design default, found first in the control's own
 * class settings and then in what its parent's class gives children. Writing drops values equal to
 * the default, and PrepareOutputAttrs puts the defaults back for output. WriteTo and ReadFrom
 * serialise a subtree, including raw element and setting pointers, which a read accepts only when
 * this process wrote them.
 */
#include "android/designer/androidwincontrol.h"

#include <mutex>
#include <set>

#include "android/messages/pamessages.h"
#include "android/designer/controlhelper.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/stream.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"
#include "android/designer/elementaccess.h"

namespace {

// References that this process wrote into control streams: the reader takes
// no other value for a reference field.
std::mutex& RefMutex() {
    // Every access to the set below goes through this mutex. Entries are never removed here, so a
    // value written once stays accepted for the life of the module.
    static std::mutex m;
    return m;
}
std::set<uint64_t>& WrittenRefs() {
    static std::set<uint64_t> refs;  // freed with the module
    return refs;
}

uint64_t RememberRef(const void* p) {
    // Null is not recorded, since IsWrittenRef accepts 0 on its own.
    const uint64_t v = uint64_t(reinterpret_cast<uintptr_t>(p));
    if (v) {
        std::lock_guard<std::mutex> lock(RefMutex());
        WrittenRefs().insert(v);
    }
    return v;
}

bool IsWrittenRef(uint64_t v) {
    if (!v) return true;
    std::lock_guard<std::mutex> lock(RefMutex());
    return WrittenRefs().count(v) != 0;
}

// Smallest stream form of a control: name count, hash, id, identity, two
// references, two empty text arrays, child count.
constexpr int64_t kMinControlBytes = 4 + 4 + 4 + 8 + 8 + 8 + 4 + 4 + 4;

}  // namespace

const char16_t* gDefaultLayoutLabel() { return gGetBuildMessageText(4); }

const char16_t* gDefaultControlName() { return gGetBuildMessageText(5); }

CAndroidWinControl::~CAndroidWinControl() {
    // The control owns its children, its helper cache and its design data, and all three go with
    // it.
    children.DestroyAll();
    DiscardHelperCache();
    gDestroy(design_data_);
}

CAndroidWinControl* CAndroidWinControl::CopyTo(CAndroidWinControl* target, bool deep, CAndroidWinLayout* to_layout) const {
    // SetHashedText recomputes the name's hash for the copy. The helper cache and the design data
    // are not copied.
    target->name.SetHashedText(name.GetText());
    target->element = element;
    target->class_setting = class_setting;
    target->id = id;
    target->identity = identity;
    target->attrs.GetStore()->CopyFrom(*attrs.GetStore());
    target->layout = to_layout;
    if (deep) {
        for (int64_t i = 0; i < children.GetCount(); ++i) {
            // Each copy is linked to and owned by the target before it is filled, and every
            // control of the copy points at to_layout.
            auto* copy = new CAndroidWinControl;
            copy->parent = target;
            target->children.Add(copy);
            children.GetAt(i)->CopyTo(copy, true, to_layout);
        }
    }
    return target;
}

bool CAndroidWinControl::WriteTo(CBaseOutputStream& stream) const {
    const int64_t units = name.GetTextLength();
    // The count includes the terminating zero: "Button1" has 7 units and writes 16, then its 14
    // bytes and a zero unit. ReadFromDepth requires that last unit to be zero.
    const int32_t bytes = int32_t((units + 1) * 2);
    stream.WriteInt32(bytes);
    stream.WriteBytes(units ? static_cast<const void*>(name.GetText()) : u"", int64_t(units) * 2);
    const char16_t zero = 0;
    stream.WriteBytes(&zero, 2);
    stream.WriteInt32(int32_t(name.GetHash()));
    stream.WriteInt32(id);
    stream.WriteUInt64(identity);
    // The pointers are written out as numbers and remembered, so only a read in this process can
    // turn them back into pointers.
    stream.WriteUInt64(RememberRef(element));
    stream.WriteUInt64(RememberRef(class_setting));
    attrs.GetStore()->Save(stream);
    stream.WriteInt32(int32_t(children.GetCount()));
    // Writing stops at the first child that fails, and the answer is the stream's state.
    for (int64_t i = 0; i < children.GetCount() && stream.IsOk(); ++i)
        if (!children.GetAt(i)->WriteTo(stream)) break;
    return stream.IsOk();
}

bool CAndroidWinControl::ReadFrom(CBaseInputStream& stream, CAndroidWinLayout* to_layout) {
    return ReadFromDepth(stream, to_layout, 0);
}

bool CAndroidWinControl::ReadFromDepth(CBaseInputStream& stream, CAndroidWinLayout* to_layout, int32_t depth) {
    // The layout is set before any check, so even a control that fails to read points at
    // to_layout.
    layout = to_layout;
    // The depth is capped so a deeply nested stream cannot exhaust the call stack.
    if (depth > kMaxControlStreamDepth) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    int32_t bytes = 0;
    if (!stream.ReadInt32(bytes)) return false;
    // An odd or negative byte count cannot be a UTF-16 text with its terminator.
    if (bytes < 0 || bytes % 2 != 0 || !stream.CheckCount(bytes, 1)) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    CMemBuffer raw;
    if (bytes > 0 && (!raw.Alloc(bytes) || !stream.ReadExact(raw.GetData(), bytes))) {
        stream.SetError(STREAM_ERR_SHORT);
        return false;
    }
    const int64_t units = bytes / 2;
    const char16_t* text = reinterpret_cast<const char16_t*>(raw.GetData());
    // The text must end in its zero unit. A count of 0 is accepted and gives an empty name.
    if (units > 0 && text[units - 1] != 0) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    int32_t hash = 0;
    uint64_t element_ref = 0, setting_ref = 0;
    // The stored hash is read to keep the stream in step but is not used; the name is hashed anew
    // below.
    stream.ReadInt32(hash);
    stream.ReadInt32(id);
    stream.ReadUInt64(identity);
    stream.ReadUInt64(element_ref);
    stream.ReadUInt64(setting_ref);
    if (!stream.IsOk()) return false;
    // A reference becomes a pointer again only when it is 0 or a value RememberRef recorded.
    if (!IsWrittenRef(element_ref) || !IsWrittenRef(setting_ref)) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    name.SetTextN(units > 0 ? text : u"", units > 0 ? units - 1 : 0);
    name.Rehash();
    element = reinterpret_cast<CPrgElement*>(uintptr_t(element_ref));
    class_setting = reinterpret_cast<CWinControlSetting*>(uintptr_t(setting_ref));
    if (!attrs.GetStore()->Load(stream)) return false;
    int32_t count = 0;
    if (!stream.ReadInt32(count)) return false;
    // The child count is checked against the stream using kMinControlBytes as the size of each
    // child, before any child is made.
    if (count < 0 || !stream.CheckCount(count, kMinControlBytes)) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A child is added before it is read, so one that fails part-way is still owned by this
        // tree and freed with it. The caller then gets false along with a partial tree.
        auto* child = new CAndroidWinControl;
        child->parent = this;
        children.Add(child);
        if (!child->ReadFromDepth(stream, to_layout, depth + 1)) return false;
    }
    return stream.IsOk();
}

CWinControlSetting* CAndroidWinControl::GetParentClassSetting() const {
    // A root control has no parent; the layout's root_parent_class then stands in for the parent's
    // class.
    if (parent) return parent->class_setting;
    return layout ? layout->root_parent_class : nullptr;
}

const char16_t* CAndroidWinControl::GetLayoutLabel() const {
    if (!layout || layout->qualifier.IsTextEmpty()) return gDefaultLayoutLabel();
    return layout->qualifier.GetText();
}

CWinControlDesignAttr* CAndroidWinControl::FindDesignAttr(const char16_t* attr_name) const {
    if (gIsEmptyText(attr_name)) return nullptr;
    // An attribute with the self flag in the control's own setting comes first. Only when there is
    // none is the parent's class searched for one it gives to children.
    const uint32_t hash = gNameHash(attr_name);
    if (CWinControlDesignAttr* a = CWinControlSetting::FindDesignAttr(class_setting, attr_name, hash, DESIGN_ATTR_SELF))
        return a;
    return CWinControlSetting::FindDesignAttr(GetParentClassSetting(), attr_name, hash, DESIGN_ATTR_CHILD);
}

const char16_t* CAndroidWinControl::GetAttrValue(const char16_t* attr_name) const {
    if (!gIsEmptyText(attr_name)) {
        // A stored value wins. Otherwise the answer is a non-empty design default, else null.
        if (const char16_t* v = gLookupInTableChain(&attrs, attr_name)) return v;
    }
    const CWinControlDesignAttr* def = FindDesignAttr(attr_name);
    if (def && !def->default_value.IsTextEmpty()) return def->GetDefaultValue();
    return nullptr;
}

void CAndroidWinControl::SetAttrValue(const char16_t* attr_name, const char16_t* value) {
    if (gIsEmptyText(attr_name)) return;
    const CWinControlDesignAttr* def = FindDesignAttr(attr_name);
    // Empty values and values equal to the design default are not stored. attrs thus hold only
    // what differs from the defaults, and GetAttrValue returns the default for the rest.
    if (gIsEmptyText(value) || (def && !def->default_value.IsTextEmpty() && gTextCmp(def->GetDefaultValue(), value) == 0))
        attrs.RemoveKey(attr_name);
    else
        attrs.SetValue(attr_name, value);
}

namespace {

// The largest number that a control of the tree adds to `base` (-1 when no
// control's name is the base with or without trailing digits).
void ScanNames(const CAndroidWinControl* control, const char16_t* base, int64_t length, int64_t& largest) {
    const char16_t* text = control->name.GetText();
    int64_t n = control->name.GetTextLength();
    // stem is where the trailing digits begin. The name counts only when the text before them is
    // exactly the base; a name equal to the base counts as 0.
    int64_t stem = n;
    while (stem > 0 && gIsAsciiDigit(text[stem - 1])) --stem;
    if (stem == length && gTextNCmp(text, base, size_t(length)) == 0) {
        int64_t number = 0;
        for (int64_t i = stem; i < n; ++i) {
            // A very long run of digits stops at INT64_MAX - 1 instead of overflowing.
            if (number > (INT64_MAX - 9) / 10) {
                number = INT64_MAX - 1;
                break;
            }
            number = number * 10 + (text[i] - u'0');
        }
        if (number > largest) largest = number;
    }
    for (int64_t i = 0; i < control->children.GetCount(); ++i) ScanNames(control->children.GetAt(i), base, length, largest);
}

}  // namespace

const char16_t* CAndroidWinControl::MakeUniqueName(const char16_t* base, int64_t length, CMemBuffer& out) const {
    if (!base) base = u"";
    if (length < 0) length = int64_t(gTextLen(base));
    out.SetTextN(base, length);
    // A base that is not a program name is replaced by the default control name before the scan.
    if (!gIsProgramName(out.GetText())) out.SetText(gDefaultControlName());
    int64_t largest = -1;
    // The scan covers this control and every descendant. With "Button" and "Button3" present the
    // answer is "Button4"; with only "Button" it is "Button1"; with neither it is the base alone.
    ScanNames(this, out.GetText(), out.GetTextLength(), largest);
    if (largest >= 0) out.AppendInt64(largest + 1 < 1 ? 1 : largest + 1);
    return out.GetText();
}

void CAndroidWinControl::RemoveInvalidAttrs() {
    // The loop walks from the end so that removing an entry does not shift the ones still to
    // visit. It drops keys starting with '@', keys with no design attribute, attributes flagged to
    // discard, and values the attribute does not accept.
    for (int64_t i = attrs.GetCount() - 1; i >= 0; --i) {
        const char16_t* key = attrs.GetKeyAt(i);
        bool remove = key[0] == u'@';
        if (!remove) {
            const CWinControlDesignAttr* def = FindDesignAttr(key);
            remove = !def || (def->flags & DESIGN_ATTR_DISCARD) || !def->IsValidValue(attrs.GetValueAt(i));
        }
        if (remove) attrs.RemoveAt(i);
    }
}

bool CAndroidWinControl::PrepareOutputAttrs(void* context) {
    // Pass 0 walks the control's own class settings along their next links with the self flag;
    // pass 1 walks the parent's class settings with the child flag. Missing defaults are stored
    // into attrs, restoring what SetAttrValue left out, and each setting's helper then gets 1 or 0
    // for the pass. A helper's false ends the whole call with false, keeping the defaults added so
    // far.
    for (int pass = 0; pass < 2; ++pass) {
        const uint64_t mask = pass == 0 ? DESIGN_ATTR_SELF : DESIGN_ATTR_CHILD;
        for (CWinControlSetting* s = pass == 0 ? class_setting : GetParentClassSetting(); s; s = s->next) {
            for (int64_t i = 0; i < s->GetAttrCount(); ++i) {
                const CWinControlDesignAttr* a = s->GetAttr(i);
                if ((a->flags & mask) && !a->default_value.IsTextEmpty() && attrs.FindKey(a->GetName()) < 0)
                    attrs.SetValue(a->GetName(), a->GetDefaultValue());
            }
            if (s->helper && !s->helper->ToOutputAttrs(this, pass == 0 ? 1 : 0, context)) return false;
        }
    }
    return true;
}

void CAndroidWinControl::CollectDescendants(CMemBuffer& array) const {
    // Pre-order: each child comes before its own descendants. The control itself is not included.
    for (int64_t i = 0; i < children.GetCount(); ++i) {
        array.AppendPointer(children.GetAt(i));
        children.GetAt(i)->CollectDescendants(array);
    }
}

CAndroidWinControl* CAndroidWinControl::FindById(int32_t wanted) {
    // A pre-order search starting with this control; the first match is the answer.
    if (id == wanted) return this;
    for (int64_t i = 0; i < children.GetCount(); ++i)
        if (CAndroidWinControl* c = children.GetAt(i)->FindById(wanted)) return c;
    return nullptr;
}

CAndroidWinControl* CAndroidWinControl::FindByElement(const CPrgElement* wanted) {
    if (element == wanted) return this;
    for (int64_t i = 0; i < children.GetCount(); ++i)
        if (CAndroidWinControl* c = children.GetAt(i)->FindByElement(wanted)) return c;
    return nullptr;
}

CAndroidWinControl* CAndroidWinControl::FindByIdentity(uint64_t wanted) {
    if (identity == wanted) return this;
    for (int64_t i = 0; i < children.GetCount(); ++i)
        if (CAndroidWinControl* c = children.GetAt(i)->FindByIdentity(wanted)) return c;
    return nullptr;
}

namespace {

// Depth first; the first control with the name ends the search.
CAndroidWinControl* FirstNamed(CAndroidWinControl* control, const char16_t* wanted, uint32_t hash) {
    if (control->name.GetHash() == hash && gTextCmp(control->name.GetText(), wanted) == 0) return control;
    for (int64_t i = 0; i < control->children.GetCount(); ++i)
        if (CAndroidWinControl* c = FirstNamed(control->children.GetAt(i), wanted, hash)) return c;
    return nullptr;
}

}  // namespace

CAndroidWinControl* CAndroidWinControl::FindByName(const char16_t* wanted, uint32_t hash,
                                                   const CAndroidWinControl* excluded) {
    // Only the first match in pre-order counts: when it is the excluded control, the answer is
    // null even if another control has the same name.
    CAndroidWinControl* found = FirstNamed(this, wanted ? wanted : u"", hash);
    return found == excluded ? nullptr : found;
}

bool CAndroidWinControl::IsContainer() const { return class_setting && class_setting->IsContainer(); }

void CAndroidWinControl::AddChild(CAndroidWinControl* child) {
    child->parent = this;
    children.Add(child);
}

// The child is unlinked, not destroyed, and the caller owns it from then on.
bool CAndroidWinControl::DetachChild(CAndroidWinControl* child) {
    for (int64_t i = 0; i < children.GetCount(); ++i) {
        if (children.GetAt(i) == child) {
            children.RemoveItemsAt(i, 1);
            child->parent = nullptr;
            return true;
        }
    }
    return false;
}

CPropertyArray& CAndroidWinControl::GetHelperCache() {
    // Created on first use and freed by DiscardHelperCache or the destructor.
    if (!helper_cache_) helper_cache_ = new CPropertyArray;
    return *helper_cache_;
}

void CAndroidWinControl::DiscardHelperCache() {
    delete helper_cache_;
    helper_cache_ = nullptr;
}

void CAndroidWinControl::SetDesignData(CCommonBaseWithDestroyer* data) {
    // Passing the current object again keeps it. Otherwise the old one is destroyed and the
    // control owns the new one.
    if (design_data_ != data) gDestroy(design_data_);
    design_data_ = data;
}
