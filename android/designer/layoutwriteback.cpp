#include "android/designer/layoutwriteback.h"

#include <algorithm>
#include <map>
#include <set>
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

// One control of the group below the roots, whichever variants hold it, and
// the member it stands for (the first one a copy of it links to).
struct DesignedControl {
    uint64_t identity;
    const char16_t* name;
    CPrgElement* element;
};

// Every control below the roots, each identity once, in an order that keeps
// the order of siblings in every variant (reading the layouts back puts a
// member's controls in member order under their parents): the default
// layout's depth-first order, a control of another variant only behind the
// control before it there, wherever the siblings of another variant ask
// for another order.
std::vector<DesignedControl> OrderedControls(const CAndroidWinLayoutGroup& group) {
    std::vector<DesignedControl> nodes;
    std::map<uint64_t, size_t> index;
    // The preferred order: the default layout's controls depth first; a
    // control of another variant only right behind the control before it
    // in that variant's depth-first order.
    std::vector<size_t> preferred;
    for (int64_t l = 0; l < group.GetLayoutCount(); ++l) {
        CMemBuffer collected;
        group.GetLayout(l)->CollectDescendants(collected);
        size_t behind = 0;  // where the next new control of this variant goes
        for (int64_t i = 0; i < collected.GetItemCount(); ++i) {
            const auto* c = static_cast<const CAndroidWinControl*>(collected.GetPointerAt(i));
            auto [at, added] = index.try_emplace(c->identity, nodes.size());
            if (added) {
                nodes.push_back({c->identity, c->name.GetText(), c->element});
                preferred.insert(preferred.begin() + int64_t(behind), at->second);
            } else if (!nodes[at->second].element) {
                nodes[at->second].element = c->element;
            }
            behind = size_t(std::find(preferred.begin(), preferred.end(), at->second) - preferred.begin()) + 1;
        }
    }
    const size_t n = nodes.size();
    std::vector<size_t> rank(n);
    for (size_t i = 0; i < n; ++i) rank[preferred[i]] = i;
    std::vector<std::vector<size_t>> after(n);
    std::vector<int64_t> before_count(n, 0);
    for (int64_t l = 0; l < group.GetLayoutCount(); ++l) {
        auto walk = [&](auto&& self, const CAndroidWinControl* c) -> void {
            for (int64_t i = 0; i < c->GetChildCount(); ++i) {
                if (i + 1 < c->GetChildCount()) {
                    const size_t a = index[c->GetChild(i)->identity], b = index[c->GetChild(i + 1)->identity];
                    if (a != b) {
                        after[a].push_back(b);
                        ++before_count[b];
                    }
                }
                self(self, c->GetChild(i));
            }
        };
        walk(walk, group.GetLayout(l));
    }
    // Earliest first (by preferred rank) among those whose earlier siblings
    // are placed; where the variants disagree (a cycle), the earliest left.
    std::set<size_t> ready;
    for (size_t i = 0; i < n; ++i)
        if (before_count[i] == 0) ready.insert(rank[i]);
    std::vector<bool> placed(n, false);
    std::vector<DesignedControl> order;
    size_t scan = 0;
    while (order.size() < n) {
        size_t pick;
        if (!ready.empty()) {
            pick = preferred[*ready.begin()];
            ready.erase(ready.begin());
        } else {
            while (placed[preferred[scan]]) ++scan;
            pick = preferred[scan];
        }
        if (placed[pick]) continue;
        placed[pick] = true;
        order.push_back(nodes[pick]);
        for (size_t b : after[pick])
            if (--before_count[b] == 0 && !placed[b]) ready.insert(rank[b]);
    }
    return order;
}

}  // namespace

std::vector<uint64_t> gMemberOrder(const CAndroidWinLayoutGroup& group) {
    std::vector<uint64_t> order;
    for (const DesignedControl& c : OrderedControls(group)) order.push_back(c.identity);
    return order;
}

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
    // What the designer read and what it writes is rewritten, every
    // attribute of such a qualifier (a repeated one too, so that a deleted
    // or renamed variant stays gone and no element ends up with two layouts
    // of one qualifier); a variant the load refused for its qualifier stays
    // as it is, behind the written ones.
    std::vector<std::u16string> qualifiers = group.loaded_qualifiers;
    for (int64_t j = 0; j < group.GetLayoutCount(); ++j) {
        const CHashedText& q = group.GetLayout(j)->qualifier;
        qualifiers.push_back(q.GetText() ? q.GetText() : u"");
    }
    const std::vector<int64_t> replaced = gFindLayoutAttrsOf(element, qualifiers);
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) element->RemoveAttributes(*it, 1);
    const bool is_class = element->GetType() == PRG_CLASS;
    int64_t k = 0;
    bool named = is_class;
    for (int64_t j = 0; j < group.GetLayoutCount(); ++j) {
        CAndroidWinLayout* layout = group.GetLayout(j);
        CAndroidWinControl* control = layout->FindByIdentity(identity);
        if (!control) continue;
        // The member takes its name and type from the first variant that
        // holds its control (the default layout unless the control was
        // pasted into other variants only).
        if (!named) {
            named = true;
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
    // The controls of every variant: one pasted into some variants only gets
    // its member too.
    const std::vector<DesignedControl> controls = OrderedControls(group);

    gWriteElementLayouts(documents, window_class, group.GetLayout(0)->identity, group, modifier);

    std::vector<CPrgElement*> kept;
    for (int64_t p = 0; p < pair_count; ++p) {
        CPrgElement* member = pairs[p].element;
        auto it = std::find_if(controls.begin(), controls.end(),
                               [&](const DesignedControl& c) { return c.element == member; });
        if (it != controls.end()) {
            gWriteElementLayouts(documents, member, it->identity, group, modifier);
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
    for (const DesignedControl& control : controls) {
        if (!control.element) {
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
                    text.Format(u"无法为组件\"%s\"插入成员变量,该组件未写回程序", control.name);
                    sink->OutputMessage(window_class, 3, text.GetText());
                }
                continue;
            }
            gWriteElementLayouts(documents, created, control.identity, group, modifier);
            placed = created;
            continue;
        }
        auto it = std::find(kept.begin(), kept.end(), control.element);
        if (it == kept.end()) continue;
        if (it != kept.begin()) {
            CPrgElementGroup* members = MemberGroup(window_class);
            const int64_t index = members ? members->IndexOfElement(kept.front()) : -1;
            if (index >= 0) modifier->MoveElement(control.element, window_class, index);
        }
        placed = control.element;
        kept.erase(it);
    }
    modifier->RestoreViewState(&view);
    return ok;
}
