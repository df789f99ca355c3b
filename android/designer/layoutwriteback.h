// Writing a designed window layout back into the program: the layout texts
// of the window class and of its widget member variables (one attribute per
// layout variant), new member variables for new controls (of any variant),
// removed ones for deleted controls, and the members in the order of the
// controls: the default layout's, depth first, where the order of siblings
// in the other variants allows it. Every change goes through the program viewer's IComNEDocModifier
// (editor/nepluginpublic.h), so that one write-back is one undo step there.
#pragma once

#include <cstdint>
#include <vector>

#include "android/designer/androidwincontrol.h"

class CPrgDocList;
class IComNEDocModifier;
class IMessageOuter;
struct ATTR_DESCRIPTOR;

// Insert kinds of IComNEDocModifier::InsertNewElement that create a member
// variable.
enum : int32_t {
    NE_INSERT_AFTER = 1,          // after the anchor, of the anchor's kind
    NE_INSERT_MEMBER_BEFORE = 4,  // in front of the anchor member
    NE_INSERT_MEMBER_INTO = 9,    // at the start of the anchor class's members
};

// The "@安卓.窗口.布局" descriptor.
const ATTR_DESCRIPTOR* gWindowLayoutDescriptor();

// The identities of the controls below the roots of every variant, in the
// order the write-back gives their members.
std::vector<uint64_t> gMemberOrder(const CAndroidWinLayoutGroup& group);

// Rewrites the layout attributes of one element from the controls of that
// identity: every attribute of a qualifier the group's load read or the
// group has now is replaced (repeated ones too), the others the load
// refused are kept as they are. The window class keeps its name.
void gWriteElementLayouts(const CPrgDocList* documents, CPrgElement* element, uint64_t identity,
                          CAndroidWinLayoutGroup& group, IComNEDocModifier* modifier);

// The whole write-back after OK. Answers false, after reporting through the
// sink, when the view state could not be saved (nothing written), a
// control's member could not be inserted or a deleted control's member
// could not be removed (the rest is written).
bool gWriteBackLayouts(const CPrgDocList* documents, CAndroidWinLayoutGroup& group, CPrgElement* window_class,
                       const LAYOUT_MEMBER* pairs, int64_t pair_count, IComNEDocModifier* modifier,
                       IMessageOuter* sink);
