// The layout group: loading every layout variant of a window class from the
// program's attributes, the load check of attribute values, and control ids.
#include <algorithm>
#include <utility>
#include <vector>

#include "android/designer/androidqualifier.h"
#include "android/designer/androidwincontrol.h"
#include "android/designer/dsgmessages.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/numutil.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"

namespace {

// The attribute name that marks a layout variant. The bare name is the default layout; the name
// followed by '.' and a qualifier is a variant.
constexpr const char16_t* kLayoutAttrName = u"@安卓.窗口.布局";
// The character count of kLayoutAttrName. It serves both as the prefix length to compare and as
// the index of the character after the prefix.
constexpr int64_t kLayoutAttrLength = 9;

const char16_t* LabelOf(const char16_t* qualifier) {
    // A null and an empty qualifier both mean the default layout, which is shown under its own
    // label.
    return (!qualifier || !*qualifier) ? gDefaultLayoutLabel() : qualifier;
}

// Fills a control's table from a variant text; a text that does not parse
// leaves the table empty and is reported.
void LoadVariantText(CAndroidWinControl& control, const char16_t* text, IMessageOuter* sink) {
    // The table is emptied first, so a missing or empty text leaves no earlier attributes behind.
    control.attrs.RemoveAll();
    if (!text || !*text) return;
    if (!control.attrs.LoadFromText(text, text + gTextLen(text))) {
        // Emptied again, so a text that fails to load leaves nothing of it in the table. Message
        // 179 carries the layout label and the text.
        control.attrs.RemoveAll();
        gReportDesignerMessage(sink, control.element, 179, control.GetLayoutLabel(), text);
    }
}

// Reads and removes a decimal key; 0 when absent.
int32_t TakeIdKey(CAndroidWinControl& control, const char16_t* key) {
    // The key is removed so it does not stay in the attribute table, which gCheckLayoutAttrs later
    // judges against the class's design attributes.
    const int64_t at = control.attrs.FindKey(key);
    if (at < 0) return 0;
    const int32_t v = gTextToInt32(control.attrs.GetValueAt(at));
    control.attrs.RemoveAt(at);
    return v;
}

bool IsBelow(const CAndroidWinControl* control, const CAndroidWinControl* ancestor) {
    // The walk starts at the control itself, so a control counts as below itself.
    // LoadFromWindowClass uses this to refuse a parent link that would close a loop.
    for (const CAndroidWinControl* p = control; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

// Whether an attribute is a layout variant: 0 not one; 1 with its
// normalised qualifier in `normal` ("" for the default layout); -1 with a
// qualifier that does not parse (the refused part in `rejected`).
int32_t ReadLayoutAttrName(const char16_t* name, CAndroidQualifier& parser, CMemBuffer& normal, CMemBuffer& rejected) {
    // A name that only starts with the layout name but goes on with something other than the end
    // or '.' is not a variant (0).
    if (gTextNCmp(name, kLayoutAttrName, size_t(kLayoutAttrLength)) != 0) return 0;
    if (name[kLayoutAttrLength] == 0) {
        normal.SetText(u"");
        return 1;
    }
    if (name[kLayoutAttrLength] != u'.') return 0;
    // Parse answers where it stopped. A position that is not the terminator means part of the
    // qualifier was refused, and that part is kept in `rejected`.
    if (*parser.Parse(name + kLayoutAttrLength + 1, rejected)) return -1;
    // BuildText writes the parsed qualifier back as text. That text, not the raw attribute name,
    // is what callers compare and store.
    parser.BuildText(normal);
    return 1;
}

}  // namespace

// Answers the indexes of the element's layout attributes whose normalised qualifier appears in
// `qualifiers`, in attribute order. Qualifiers that do not parse and all other attributes are
// skipped.
std::vector<int64_t> gFindLayoutAttrsOf(const CPrgElement* element, const std::vector<std::u16string>& qualifiers) {
    std::vector<int64_t> out;
    if (!element) return out;
    CAndroidQualifier parser(QUALIFIER_MODE_CONFIG);
    CMemBuffer rejected, normal;
    for (int64_t i = 0; i < element->GetAttributeCount(); ++i) {
        if (ReadLayoutAttrName(element->GetAttributeAt(i)->GetName(), parser, normal, rejected) <= 0) continue;
        // A null text from the buffer is taken as the default layout's qualifier.
        const std::u16string q = normal.GetText() ? normal.GetText() : u"";
        if (std::find(qualifiers.begin(), qualifiers.end(), q) != qualifiers.end()) out.push_back(i);
    }
    return out;
}

// The two arrays are kept parallel. Each text is inserted at the index InsertUnique gave its
// qualifier, so texts[i] belongs to qualifiers[i].
int64_t gCollectLayoutTexts(CPrgElement* element, CUniqueStringArray& qualifiers, CMemBlockArray& texts,
                            IMessageOuter* sink) {
    qualifiers.RemoveAll();
    texts.FreeTextArray();
    if (!element) return 0;
    CAndroidQualifier parser(QUALIFIER_MODE_CONFIG);
    CMemBuffer rejected, normal, value;
    for (int64_t i = 0; i < element->GetAttributeCount(); ++i) {
        const PRG_ELEMENT_ATTR* attr = element->GetAttributeAt(i);
        const char16_t* name = attr->GetName();
        const int32_t read = ReadLayoutAttrName(name, parser, normal, rejected);
        if (read == 0) continue;
        if (read < 0) {
            // A qualifier that does not parse is reported with its refused part and left out.
            gReportDesignerMessage(sink, element, 112, name, rejected.GetText());
            continue;
        }
        int64_t at = -1;
        // A negative answer means this normalised qualifier was already collected. The later
        // attribute for the same variant is reported and ignored, so the first one stays.
        if (qualifiers.InsertUnique(normal.GetText(), &at) < 0) {
            gReportDesignerMessage(sink, element, 113, normal.GetText());
            continue;
        }
        // The attribute value is a text literal; its unquoted content becomes the variant text.
        gUnquoteTextLiteral(attr->GetValue(), value);
        texts.InsertTextCopyAt(at, value.GetText());
    }
    // A default variant with a null text is added when none was found. So a non-null element
    // always answers at least 1.
    if (qualifiers.Find(u"") < 0) {
        int64_t at = -1;
        qualifiers.InsertUnique(u"", &at);
        texts.InsertItemAt(at, nullptr);
    }
    return qualifiers.GetCount();
}

void gCheckLayoutAttrs(CAndroidWinControl* control, IMessageOuter* sink) {
    if (!control) return;
    // The loop runs from the end, so RemoveAt(i) only shifts entries already checked.
    for (int64_t i = control->attrs.GetCount() - 1; i >= 0; --i) {
        const char16_t* key = control->attrs.GetKeyAt(i);
        // Keys starting with '@' are skipped without any check.
        if (key[0] == u'@') continue;
        const CWinControlDesignAttr* def = control->FindDesignAttr(key);
        if (!def) {
            gReportDesignerMessage(sink, control->element, 181, control->GetLayoutLabel(), key);
            control->attrs.RemoveAt(i);
        } else if (!def->IsValidValue(control->attrs.GetValueAt(i))) {
            gReportDesignerMessage(sink, control->element, 180, control->GetLayoutLabel(), key,
                                   control->attrs.GetValueAt(i));
            control->attrs.RemoveAt(i);
        } else if (def->flags & DESIGN_ATTR_DISCARD) {
            control->attrs.RemoveAt(i);
        }
    }
    // A non-container with children is only reported; its children stay and are checked like any
    // others.
    if (control->GetChildCount() > 0 && !control->IsContainer())
        gReportDesignerMessage(sink, control->element, 199, control->GetLayoutLabel(),
                               control->element ? control->element->GetText() : u"",
                               control->class_setting ? control->class_setting->GetClassName() : u"");
    // Recurses depth first over the whole tree.
    for (int64_t i = 0; i < control->GetChildCount(); ++i) gCheckLayoutAttrs(control->GetChild(i), sink);
}

int64_t CAndroidWinLayoutGroup::FindLayout(const char16_t* qualifier, uint32_t hash) const {
    for (int64_t i = 0; i < layouts.GetCount(); ++i) {
        const CHashedText& q = layouts.GetAt(i)->qualifier;
        // The hash is compared first to avoid most text compares. A null qualifier matches the
        // default layout's empty text.
        if (q.GetHash() == hash && gTextCmp(q.GetText(), qualifier ? qualifier : u"") == 0) return i;
    }
    return -1;
}

int32_t CAndroidWinLayoutGroup::DrawId() {
    // 0 stands for no id, so after Clear the ids handed out are 1, 2, 3 and so on.
    if (next_id == 0) next_id = 1;
    return next_id++;
}

void CAndroidWinLayoutGroup::Clear() {
    layouts.DestroyAll();
    next_id = 0;
    next_identity = 1;
    loaded_qualifiers.clear();
}

// Numbers every control of the first layout in collection order, root included. Each control of
// the other layouts then reuses the id of the first-layout control with the same program element,
// or draws a fresh id when there is none. One member therefore keeps one id across variants.
void CAndroidWinLayoutGroup::AssignControlIds() {
    if (layouts.GetCount() == 0) return;
    std::vector<std::pair<uint64_t, int32_t>> record;
    CMemBuffer controls;
    CAndroidWinLayout* first = layouts.GetAt(0);
    controls.AppendPointer(first);
    first->CollectDescendants(controls);
    for (int64_t i = 0; i < controls.GetItemCount(); ++i) {
        auto* c = static_cast<CAndroidWinControl*>(controls.GetPointerAt(i));
        c->id = DrawId();
        // Records are keyed by element address, so the other layouts can look controls up by
        // binary search once the records are sorted.
        record.emplace_back(uint64_t(reinterpret_cast<uintptr_t>(c->element)), c->id);
    }
    // stable_sort keeps equal keys in collection order. lower_bound therefore finds the
    // earliest-numbered control when several share one element.
    std::stable_sort(record.begin(), record.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int64_t l = 1; l < layouts.GetCount(); ++l) {
        controls.Free();
        controls.AppendPointer(layouts.GetAt(l));
        layouts.GetAt(l)->CollectDescendants(controls);
        for (int64_t i = 0; i < controls.GetItemCount(); ++i) {
            auto* c = static_cast<CAndroidWinControl*>(controls.GetPointerAt(i));
            const uint64_t ref = uint64_t(reinterpret_cast<uintptr_t>(c->element));
            auto it = std::lower_bound(record.begin(), record.end(), ref,
                                       [](const auto& a, uint64_t v) { return a.first < v; });
            // A control whose element is absent from the first layout gets an id that no other
            // control holds.
            c->id = (it != record.end() && it->first == ref) ? it->second : DrawId();
        }
    }
}

bool CAndroidWinLayoutGroup::LoadFromWindowClass(CPrgElement* window_class, CWinControlSetting* list_setting,
                                                 CWinControlSetting* frame_setting, const LAYOUT_MEMBER* members,
                                                 int64_t member_count, IMessageOuter* sink) {
    // Clear runs first, so every early false leaves the group empty.
    Clear();
    // Each required setting is checked in turn, and the first failure is reported and ends the
    // load. The failures are: no list setting (175), no frame setting (176), a frame setting that
    // is not a container (177), or one whose native class is not FrameLayout (178).
    if (!list_setting) {
        gReportDesignerMessage(sink, window_class, 175);
        return false;
    }
    if (!frame_setting) {
        gReportDesignerMessage(sink, window_class, 176);
        return false;
    }
    if (!frame_setting->IsContainer()) {
        gReportDesignerMessage(sink, window_class, 177);
        return false;
    }
    if (gTextCmp(frame_setting->native_class.GetText(), u"FrameLayout") != 0) {
        gReportDesignerMessage(sink, window_class, 178);
        return false;
    }

    CUniqueStringArray qualifiers;
    CMemBlockArray texts;
    gCollectLayoutTexts(window_class, qualifiers, texts, sink);
    for (int64_t q = 0; q < qualifiers.GetCount(); ++q) loaded_qualifiers.push_back(qualifiers.GetAt(q));
    // All roots share one identity, since they are the same window class in different variants.
    const uint64_t root_identity = NewIdentity();
    for (int64_t q = 0; q < qualifiers.GetCount(); ++q) {
        auto* layout = new CAndroidWinLayout;
        layout->qualifier.SetHashedText(qualifiers.GetAt(q));
        layout->root_parent_class = frame_setting;
        layout->name.SetHashedText(window_class ? window_class->GetText() : u"");
        layout->element = window_class;
        layout->class_setting = list_setting;
        layout->identity = root_identity;
        LoadVariantText(*layout, texts.GetTextAt(q), sink);
        // The root's ctrl_id moves into its id field, and parent_id is dropped because a root
        // takes no parent.
        layout->id = TakeIdKey(*layout, u"ctrl_id");
        layout->attrs.RemoveKey(u"parent_id");
        // The default variant is put at index 0, where AssignControlIds starts its numbering.
        if (layout->qualifier.IsTextEmpty()) layouts.InsertPointerAt(0, layout);
        else layouts.Add(layout);
    }

    // Members: one control per layout, fed by the member's variant of the
    // same qualifier.
    CUniqueStringArray member_qualifiers;
    // Reused for each member; gCollectLayoutTexts empties both arrays before filling them.
    CMemBlockArray member_texts;
    for (int64_t m = 0; m < member_count; ++m) {
        CPrgElement* member = members[m].element;
        gCollectLayoutTexts(member, member_qualifiers, member_texts, sink);
        // Marks which of the member's variants found a layout with the same qualifier. Those left
        // unmarked are listed in message 69.
        std::vector<bool> taken(size_t(member_qualifiers.GetCount()), false);
        // One identity per member, shared by its control in every layout.
        const uint64_t identity = NewIdentity();
        for (int64_t l = 0; l < layouts.GetCount(); ++l) {
            CAndroidWinLayout* layout = layouts.GetAt(l);
            auto* control = new CAndroidWinControl;
            control->name.SetHashedText(member ? member->GetText() : u"");
            control->element = member;
            control->class_setting = members[m].setting;
            control->identity = identity;
            control->layout = layout;
            // Every member gets a control in every layout, even without a variant for it; such a
            // control keeps an empty table.
            layout->AddChild(control);
            // Both qualifier lists come from gCollectLayoutTexts, so the normalised texts can be
            // compared directly.
            const int64_t v = member_qualifiers.Find(layout->qualifier.GetText());
            if (v >= 0) {
                taken[size_t(v)] = true;
                LoadVariantText(*control, member_texts.GetTextAt(v), sink);
            }
            // Taken after loading; a control with no variant text has no key, and its id is 0.
            control->id = TakeIdKey(*control, u"ctrl_id");
        }
        CMemBuffer left;
        for (int64_t v = 0; v < member_qualifiers.GetCount(); ++v) {
            if (taken[size_t(v)]) continue;
            if (!left.IsTextEmpty()) left.AppendText(u", ");
            // Unmatched variants are joined with ", ", the default one under its label. For
            // example, "land" and "port" left over give "land, port".
            left.AppendText(LabelOf(member_qualifiers.GetAt(v)));
        }
        if (!left.IsTextEmpty())
            gReportDesignerMessage(sink, member, 69, window_class ? window_class->GetText() : u"", left.GetText());
    }

    for (int64_t l = 0; l < layouts.GetCount(); ++l) {
        CAndroidWinLayout* layout = layouts.GetAt(l);
        const char16_t* label = layout->GetLayoutLabel();
        std::vector<CAndroidWinControl*> members_here;
        for (int64_t i = 0; i < layout->GetChildCount(); ++i) members_here.push_back(layout->GetChild(i));

        // Ids: a later control that repeats an id loses it.
        for (size_t i = 0; i < members_here.size(); ++i) {
            // Id 0 means none and is never compared. For ids 5, 7, 5, the third control is
            // reported (116), the first is reported as the holder (117), and the third's id
            // becomes 0.
            CAndroidWinControl* c = members_here[i];
            if (c->id == 0) continue;
            for (size_t k = 0; k < i; ++k) {
                if (members_here[k]->id != c->id) continue;
                gReportDesignerMessage(sink, c->element, 116, label, c->id);
                gReportDesignerMessage(sink, members_here[k]->element, 117, label, c->id);
                c->id = 0;
                // Only the first earlier holder is reported, and the id is cleared once.
                break;
            }
        }
        // Parents.
        for (CAndroidWinControl* c : members_here) {
            // parent_id is read only after duplicate ids were cleared. A parent is therefore
            // sought only among the ids that survived.
            const int32_t parent_id = TakeIdKey(*c, u"parent_id");
            if (parent_id == 0) continue;
            CAndroidWinControl* p = nullptr;
            // The candidates are all member controls of this layout, including ones already moved
            // under another parent.
            for (CAndroidWinControl* candidate : members_here)
                if (candidate->id == parent_id) {
                    p = candidate;
                    break;
                }
            if (!p) {
                gReportDesignerMessage(sink, c->element, 118, label, parent_id);
            } else if (IsBelow(p, c)) {
                gReportDesignerMessage(sink, c->element, 119, label, parent_id, p->name.GetText());
            } else if (!p->IsContainer()) {
                gReportDesignerMessage(sink, c->element, 120, label, parent_id, p->name.GetText());
            } else {
                // c is detached from its current parent, the root or an earlier parent, before it
                // is added to p.
                c->parent->DetachChild(c);
                p->AddChild(c);
            }
        }
        // The attribute check runs after the parents are set, so it walks the final tree.
        gCheckLayoutAttrs(layout, sink);
    }
    return true;
}
