// Designed controls: one layout of a window class is a tree of controls
// whose root stands for the window and whose other controls stand for the
// window's member variables of window-component classes. A layout group
// holds every layout (one per resource qualifier) of one window class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "foundation/propvalue.h"
#include "foundation/textproptable.h"
#include "platform/uiservices.h"

class CAndroidWinLayout;
class CBaseInputStream;
class CBaseOutputStream;
class CPrgElement;
class CWinControlDesignAttr;
class CWinControlSetting;
class IMessageOuter;

// Label of the layout without qualifier ("<默认布局>") and the base of a
// control name that is no program name ("组件"), from the message table.
const char16_t* gDefaultLayoutLabel();
const char16_t* gDefaultControlName();
// Nesting that the stream reader accepts.
inline constexpr int32_t kMaxControlStreamDepth = 256;

class CAndroidWinControl : public CCommonBaseWithDestroyer {
public:
    CAndroidWinControl() = default;
    CAndroidWinControl(const CAndroidWinControl&) = delete;
    CAndroidWinControl& operator=(const CAndroidWinControl&) = delete;
    ~CAndroidWinControl() override;

    // Copies name, element, class setting, id, identity and attributes into
    // `target`, whose layout becomes `layout`; with `deep` the children too.
    CAndroidWinControl* CopyTo(CAndroidWinControl* target, bool deep, CAndroidWinLayout* layout) const;
    // The in-memory stream form, read back only in the writing process
    // (undo snapshots, the designer's clipboard): name byte count with its
    // terminator (i32), the UTF-16 name, name hash (i32), id (i32), identity
    // (u64), element and class-setting references (8 bytes each), the
    // attribute store, child count (i32), then each child the same way. The
    // reader refuses references this process never wrote, negative or
    // impossible counts and nesting deeper than kMaxControlStreamDepth.
    bool WriteTo(CBaseOutputStream& stream) const;
    bool ReadFrom(CBaseInputStream& stream, CAndroidWinLayout* layout);

    CWinControlSetting* GetParentClassSetting() const;
    const char16_t* GetLayoutLabel() const;
    // Own class chain (self attributes), then the parent's (child ones).
    CWinControlDesignAttr* FindDesignAttr(const char16_t* name) const;
    // Own value, else the parent table's, else a non-empty default; null.
    const char16_t* GetAttrValue(const char16_t* name) const;
    // Empty or default values remove the key.
    void SetAttrValue(const char16_t* name, const char16_t* value);
    // A name for a new control in this tree: the base (or "组件" when it is
    // not a program name), followed by the largest number used with that
    // base plus one when the base is taken. `length` < 0: the whole base.
    const char16_t* MakeUniqueName(const char16_t* base, int64_t length, CMemBuffer& out) const;
    void RemoveInvalidAttrs();
    // Adds defaults and lets the helpers make the output attributes; false
    // when a helper refuses.
    bool PrepareOutputAttrs(void* context);
    // Every descendant, depth first, appended to an array of pointers.
    void CollectDescendants(CMemBuffer& array) const;
    CAndroidWinControl* FindById(int32_t id);
    CAndroidWinControl* FindByElement(const CPrgElement* element);
    CAndroidWinControl* FindByIdentity(uint64_t identity);
    CAndroidWinControl* FindByName(const char16_t* name, uint32_t hash, const CAndroidWinControl* excluded);

    bool IsContainer() const;
    int64_t GetChildCount() const { return children.GetCount(); }
    CAndroidWinControl* GetChild(int64_t i) const { return children.GetAt(i); }
    // Appends a child it takes over (parent and layout set).
    void AddChild(CAndroidWinControl* child);
    // Takes a child out of the list (not destroyed); false when not a child.
    bool DetachChild(CAndroidWinControl* child);

    // The helpers' per-control cache (made on first use) and its ending.
    CPropertyArray& GetHelperCache();
    void DiscardHelperCache();
    // The design surface's per-control data (owned).
    void SetDesignData(CCommonBaseWithDestroyer* data);
    CCommonBaseWithDestroyer* GetDesignData() const { return design_data_; }

    CHashedText name;
    CPrgElement* element = nullptr;              // not owned
    CWinControlSetting* class_setting = nullptr;  // not owned
    CUniqueTextPropertyTable attrs;
    CAndroidWinControl* parent = nullptr;
    CMemObjectArray<CAndroidWinControl> children;
    CAndroidWinLayout* layout = nullptr;
    int32_t id = 0;
    // Names one control across the variants of a layout group; kept by
    // copies and the stream form.
    uint64_t identity = 0;

    // Design-time: layout size (>= 0 pixels, -1 wrap, -2 match parent),
    // measured size and the rectangle relative to the parent.
    int64_t layout_width = 0;
    int64_t layout_height = 0;
    int32_t measured_width = 0;
    int32_t measured_height = 0;
    UI_RECT rect;

private:
    bool ReadFromDepth(CBaseInputStream& stream, CAndroidWinLayout* layout, int32_t depth);
    CPropertyArray* helper_cache_ = nullptr;
    CCommonBaseWithDestroyer* design_data_ = nullptr;
};

// The root of one layout.
class CAndroidWinLayout : public CAndroidWinControl {
public:
    CAndroidWinLayout() { layout = this; }
    CHashedText qualifier;                          // normalised; empty for the default layout
    CWinControlSetting* root_parent_class = nullptr;  // the implicit FrameLayout parent
};

// A member variable offered to the loader with its class setting.
struct LAYOUT_MEMBER {
    CPrgElement* element;
    CWinControlSetting* setting;
};

class CAndroidWinLayoutGroup : public CCommonBaseWithDestroyer {
public:
    int64_t GetLayoutCount() const { return layouts.GetCount(); }
    CAndroidWinLayout* GetLayout(int64_t i) const { return layouts.GetAt(i); }
    int64_t FindLayout(const char16_t* qualifier, uint32_t hash) const;
    // Gives every control an id from the counter; a member keeps one id in
    // every variant.
    void AssignControlIds();
    // Builds every layout of a window class from the program's attributes;
    // false only without a usable list or frame class.
    bool LoadFromWindowClass(CPrgElement* window_class, CWinControlSetting* list_setting,
                             CWinControlSetting* frame_setting, const LAYOUT_MEMBER* members, int64_t member_count,
                             IMessageOuter* sink);
    // A fresh control identity.
    uint64_t NewIdentity() { return next_identity++; }
    int32_t DrawId();
    void Clear();

    CMemObjectArray<CAndroidWinLayout> layouts;
    int32_t next_id = 0;
    uint64_t next_identity = 1;
    // The qualifiers of the variants read from the window class ("" for the
    // default layout). The write-back rewrites the layout attributes of these
    // qualifiers and of the variants written, and keeps the others the load
    // refused.
    std::vector<std::u16string> loaded_qualifiers;
};

// The layout variants an element carries: sorted normalised qualifiers and
// the trimmed, unquoted texts at the same indexes (null for the default
// variant added when missing). Answers the qualifier count.
int64_t gCollectLayoutTexts(CPrgElement* element, CUniqueStringArray& qualifiers, CMemBlockArray& texts, IMessageOuter* sink);
// The indexes, in order, of every layout attribute of the element whose
// normalised qualifier is one of these, repeated ones included. Those whose
// qualifier does not parse are left out.
std::vector<int64_t> gFindLayoutAttrsOf(const CPrgElement* element, const std::vector<std::u16string>& qualifiers);
// Reports and removes keys without a definition or with invalid values,
// removes discarded ones, and reports children under a non-container, over
// the control and its descendants.
void gCheckLayoutAttrs(CAndroidWinControl* control, IMessageOuter* sink);
