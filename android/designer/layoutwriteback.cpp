#include "android/designer/layoutwriteback.h"

#include <algorithm>
#include <vector>

#include "android/names/panames.h"
#include "android/designer/wincontrolsetting.h"
#include "android/precompile/messageouter.h"
#include "editor/nepluginpublic.h"
#include "foundation/tablestore.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

enum : uint32_t { kWindowLayoutDescriptorId = 5 };

// The attribute table as quoted text-property-table text: carriage returns
// removed, blanks trimmed.
void LayoutText(const CAndroidWinControl* control, CMemBuffer& out) {
    CMemBuffer text;
    const CTableStore* store = control->attrs.GetStore();
    store->WriteText(text, 0, store->GetCount(), u"", 0);
    std::u16string s;
    for (const char16_t* p = text.GetText() ? text.GetText() : u""; *p; ++p)
        if (*p != u'\r') s.push_back(*p);
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    gQuoteTextLiteral(s.substr(b, e - b).c_str(), out, true);
}

CPrgElementGroup* MemberGroup(CPrgElement* window_class) { return window_class->GetChildGroup(1); }

}  // namespace

const ATTR_DESCRIPTOR* gWindowLayoutDescriptor() {
    for (const ATTR_DESCRIPTOR* d = gGetAndroidAttributeDescriptors(); d->id; ++d)
        if (d->id == kWindowLayoutDescriptorId) return d;
    return nullptr;
}

void gWriteElementLayouts(const CPrgDocList* documents, CPrgElement* element, uint64_t identity,
                          CAndroidWinLayoutGroup& group, IComNEDocModifier* modifier) {
    const ATTR_DESCRIPTOR* descriptor = gWindowLayoutDescriptor();
    if (!element || !descriptor) return;
    CMemBuffer state;
    modifier->BeginElementChange(element, &state);
    // Only what the designer read is rewritten: a variant the load refused
    // stays as it is, behind the written ones.
    const std::vector<int64_t> loaded = gFindLoadedLayoutAttrs(element, group.loaded_qualifiers);
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) element->RemoveAttributes(*it, 1);
    const bool is_class = element->GetType() == PRG_CLASS;
    int64_t k = 0;
    for (int64_t j = 0; j < group.GetLayoutCount(); ++j) {
        CAndroidWinLayout* layout = group.GetLayout(j);
        CAndroidWinControl* control = layout->FindByIdentity(identity);
        if (!control) continue;
        if (j == 0 && !is_class) {
            element->SetText(control->name.GetText());
            if (element->IsTypeTextEmpty() && control->class_setting && control->class_setting->class_element) {
                CPrgElement* widget = control->class_setting->class_element;
                const char16_t* class_name = widget->GetText();
                bool plain = gTextCmp(widget->GetPackageName(), element->GetPackageName()) == 0;
                if (!plain && documents) plain = gFindClassByName(*documents, element, class_name, nullptr) == widget;
                if (plain) {
                    element->SetTypeText(class_name);
                } else {
                    std::u16string full = widget->GetPackageName();
                    full += u".";
                    full += class_name;
                    element->SetTypeText(full.c_str());
                }
            }
        }
        const bool qualified = !layout->qualifier.IsTextEmpty();
        if (control->attrs.GetCount() == 0 && !(is_class && qualified)) continue;
        std::u16string name = descriptor->name.name;
        if (qualified) {
            name += u".";
            name += layout->qualifier.GetText();
        }
        CMemBuffer value;
        LayoutText(control, value);
        PRG_ELEMENT_ATTR* a = element->InsertAttribute(k++);
        element->SetAttributeName(a, name.c_str());
        element->SetAttributeValue(a, value.GetText());
    }
    modifier->EndElementChange(element, &state);
}

bool gWriteBackLayouts(const CPrgDocList* documents, CAndroidWinLayoutGroup& group, CPrgElement* window_class,
                       const LAYOUT_MEMBER* pairs, int64_t pair_count, IComNEDocModifier* modifier,
                       IMessageOuter* sink) {
    if (group.GetLayoutCount() == 0 || !window_class || !modifier) return true;
    CMemBuffer view;
    if (!modifier->SaveViewState(&view)) {
        if (sink)
            sink->OutputMessage(window_class, 3, u"无法保存程序视图的状态,布局设计结果未写回程序");
        return false;
    }
    bool ok = true;
    CAndroidWinLayout* root = group.GetLayout(0);
    CMemBuffer collected;
    root->CollectDescendants(collected);
    std::vector<CAndroidWinControl*> controls;
    for (int64_t i = 0; i < collected.GetItemCount(); ++i)
        controls.push_back(static_cast<CAndroidWinControl*>(collected.GetPointerAt(i)));

    gWriteElementLayouts(documents, window_class, root->identity, group, modifier);

    std::vector<CPrgElement*> kept;
    for (int64_t p = 0; p < pair_count; ++p) {
        CPrgElement* member = pairs[p].element;
        auto it = std::find_if(controls.begin(), controls.end(),
                               [&](const CAndroidWinControl* c) { return c->element == member; });
        if (it != controls.end()) {
            gWriteElementLayouts(documents, member, (*it)->identity, group, modifier);
            kept.push_back(member);
        } else if (!modifier->RemoveElement(member)) {
            ok = false;
            if (sink) {
                CMemBuffer text;
                text.Format(u"无法删除成员变量\"%s\",其组件已从布局中删除", member->GetText());
                sink->OutputMessage(member, 3, text.GetText());
            }
        }
    }
    // A new member goes in front of the next kept member still to be placed;
    // once every kept member is placed, right behind the member placed last
    // (taken after the moves so far, so that it follows the controls'
    // order); with no member placed yet, in front of the class's first
    // member, or into the class when it has none.
    CPrgElement* placed = nullptr;
    for (CAndroidWinControl* control : controls) {
        if (!control->element) {
            CPrgElement* anchor = window_class;
            int32_t kind = NE_INSERT_MEMBER_INTO;
            if (!kept.empty()) {
                anchor = kept.front();
                kind = NE_INSERT_MEMBER_BEFORE;
            } else if (placed) {
                anchor = placed;
                kind = NE_INSERT_AFTER;
            } else if (CPrgElementGroup* members = MemberGroup(window_class); members && members->GetCount() > 0) {
                anchor = members->GetElementAt(0);
                kind = NE_INSERT_MEMBER_BEFORE;
            }
            CPrgElement* created = modifier->InsertNewElement(anchor, kind);
            if (!created) {
                ok = false;
                if (sink) {
                    CMemBuffer text;
                    text.Format(u"无法为组件\"%s\"插入成员变量,该组件未写回程序", control->name.GetText());
                    sink->OutputMessage(window_class, 3, text.GetText());
                }
                continue;
            }
            gWriteElementLayouts(documents, created, control->identity, group, modifier);
            placed = created;
            continue;
        }
        auto it = std::find(kept.begin(), kept.end(), control->element);
        if (it == kept.end()) continue;
        if (it != kept.begin()) {
            CPrgElementGroup* members = MemberGroup(window_class);
            const int64_t index = members ? members->IndexOfElement(kept.front()) : -1;
            if (index >= 0) modifier->MoveElement(control->element, window_class, index);
        }
        placed = control->element;
        kept.erase(it);
    }
    modifier->RestoreViewState(&view);
    return ok;
}
