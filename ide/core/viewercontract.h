// Viewers of plug-in documents and the host side that owns them.
//
// A document plug-in shows a document in a viewer: a window of its own
// (a QWidget) that the host places inside an MDI view, or a dialog of its own
// for documents of the dialog kind. The host hands the viewer an
// IComViewerOwner. The owner keeps the scroll bars: a viewer never scrolls
// itself but sets the bars' range and position through its owner and asks
// the owner to scroll (SendScroll); the movement comes back to the viewer as
// OnOwnerScroll, exactly as when the user moves a bar.
//
// Like the plug-in contract, this header is included by the plug-ins and
// depends on foundation/ and the contract headers only.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/object.h"
#include "ide/core/documentcontract.h"
#include "ide/core/hostinterfaces.h"
#include "ide/core/plugincontract.h"

struct PLUGIN_POPUP_ITEM;  // an item of a plug-in function pop-up menu

// Scroll bars of SetScrollPos and friends.
enum : int32_t { SCROLL_BAR_HORZ = 0, SCROLL_BAR_VERT = 1, SCROLL_BAR_BOTH = 3 };
// Scroll codes of SendScroll and OnOwnerScroll.
enum : int32_t {
    SCROLL_LINE_UP = 0,
    SCROLL_LINE_DOWN = 1,
    SCROLL_PAGE_UP = 2,
    SCROLL_PAGE_DOWN = 3,
    SCROLL_THUMB_POSITION = 4,
    SCROLL_THUMB_TRACK = 5,
    SCROLL_TOP = 6,
    SCROLL_BOTTOM = 7,
    SCROLL_END = 8,
};
// Arrows of EnableScrollBar: both enabled, or both disabled.
enum : int32_t { SCROLL_ENABLE_BOTH = 0, SCROLL_DISABLE_BOTH = 3 };

// --- completion list and tip label windows offered to viewers ---

// One item of a completion list (24 bytes): its name, its image in the
// caller's image list (-1 none) and the caller's value for it.
struct TIP_LIST_ITEM {
    const char16_t* text;
    int64_t image;
    int64_t value;
};
static_assert(sizeof(TIP_LIST_ITEM) == 24);

// A point in screen pixels.
struct TIP_POINT {
    int32_t x;
    int32_t y;
};

// A hover request of the host's tip window (ide/ui/tiphoverevent.h): the
// mouse position in the asked window's coordinates, the buffer the window
// writes its tip text to, and the distance in pixels between the mouse and
// the tip (preset 20).
struct TIP_HOVER_REQUEST {
    TIP_POINT point;
    CMemBuffer* text;
    int64_t offset;
};

// A rectangle in screen pixels (the anchor of a completion list).
struct TIP_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The caller's side of a shown completion list. The list keeps the sink
// until the list hides or another list is shown, then calls Release(1)
// exactly once. OnChoose gets the chosen item's name and value and the
// caller's data; the caller may show or hide the list from inside it.
class ITipListSink {
public:
    virtual void Release(intptr_t flag) = 0;
    virtual void OnChoose(const char16_t* name, int64_t value, void* data) = 0;

protected:
    ~ITipListSink() = default;
};

// The completion list window a viewer owner offers.
class CComTipListWindow : public CComObject {
    DECLARE_CLASS_INFO(CComTipListWindow, CComObject)

public:
    // Shows the list below the anchor (above it near the monitor's bottom).
    // `image_list` is a QPixmap* strip of square images or null; at most 127
    // items are listed (then "..."), items with empty names are dropped.
    // `list_choice` picks one of two list styles. With `require_items` an
    // empty list hides and answers false. The list takes over the sink: a
    // refused call releases it at once.
    virtual bool ShowList(const TIP_RECT& anchor, void* image_list, const TIP_LIST_ITEM* items, int64_t count,
                          int32_t list_choice, bool require_items, ITipListSink* sink, void* sink_data) = 0;
    // Releases the sink and closes the list window.
    virtual void HideList() = 0;
    // The list window (a QWidget*), null while none shows.
    virtual void* GetListWindow() = 0;
    // The viewer passes every event it receives (a QEvent*) while the list
    // may show; key presses steer the list. True when the event was used up.
    virtual bool FilterMessage(void* event) = 0;
};

// The tip label window a viewer owner offers; the text is tip mark-up.
class CComTipLabelWindow : public CComObject {
    DECLARE_CLASS_INFO(CComTipLabelWindow, CComObject)

public:
    // Shows the text at a screen point (null: at the cursor) `offset`
    // pixels below it; `keep_position` keeps a shown tip where it is. An
    // empty text hides the tip and answers false.
    virtual bool ShowTip(const char16_t* text, const TIP_POINT* point, int32_t offset, bool keep_position) = 0;
    virtual void HideTip() = 0;
    virtual bool IsTipVisible() = 0;
};

class IComViewerOwner : public IComNotify {
public:
    DECLARE_INTERFACE_ID("IComViewerOwner.1")
    virtual int32_t GetScrollPos(int32_t bar) = 0;
    // Sets the position only when it differs.
    virtual void SetScrollPos(int32_t bar, int32_t position, bool redraw) = 0;
    virtual void GetScrollRange(int32_t bar, int32_t* minimum, int32_t* maximum) = 0;
    // Sets the range only when a bound differs.
    virtual void SetScrollRange(int32_t bar, int32_t minimum, int32_t maximum, bool redraw) = 0;
    // `bars` SCROLL_BAR_*, `arrows` SCROLL_ENABLE_BOTH or SCROLL_DISABLE_BOTH.
    virtual void EnableScrollBar(int32_t bars, int32_t arrows) = 0;
    // Scrolls: the viewer receives OnOwnerScroll(bar, code, position).
    virtual void SendScroll(int32_t bar, int32_t code, int32_t position) = 0;
    // A painting surface shared by all viewers, at least width by height
    // (a QPaintDevice*); null for an empty size or when there is none.
    virtual void* GetSharedMemoryDC(int32_t width, int32_t height) = 0;
    // Shows the pop-up menu of plug-in functions (items ended by id 0) at a
    // screen point; `plugin` is the viewer's plug-in object.
    virtual void PopupPluginFunctionMenu(int32_t x, int32_t y, const PLUGIN_POPUP_ITEM* items,
                                         CComObject* plugin) = 0;
    // New tip windows with one reference for the caller; false (and null)
    // when the owner offers none.
    virtual bool CreateTipListWindow(void* owner_data, CComTipListWindow** window) = 0;
    virtual bool CreateTipLabelWindow(void* owner_data, CComTipLabelWindow** window) = 0;
    // The instance information of the document's project (one reference for
    // the caller); false and null when the owner cannot give it.
    virtual bool CreateProjectInstanceInfo(CComObject** info) = 0;
    // The project type of the document's project, null outside a project.
    virtual const PROJECT_TYPE* GetProject() = 0;

protected:
    ~IComViewerOwner() = default;
};

// A viewer of a document. The host holds one reference from creation until
// it closes the viewer with Close.
class CComQDocViewer : public CComObject {
    DECLARE_CLASS_INFO(CComQDocViewer, CComObject)

public:
    // Leaves the document's list of viewers and drops the reference the
    // host held; the window goes with the viewer.
    virtual void Close(intptr_t flag) = 0;
    // The viewer's window (a QWidget*).
    virtual void* GetWindowHandle() = 0;
    virtual CComQDocument* GetDocument() = 0;
    virtual bool HasSelection() = 0;
    virtual IComViewerOwner* GetViewerOwner() = 0;
    // The caret's line, 1-based; below 1 for none.
    virtual int64_t GetCurrentLine() = 0;
    // Shows a position (a value the viewer gave by GetCurrentPosition);
    // false when it cannot.
    virtual bool GoToPosition(int64_t position) = 0;
    // The caret's position, a value only the viewer understands; 0 for none.
    virtual int64_t GetCurrentPosition() = 0;
    // The text the find dialog starts with; false (and an empty text) for none.
    virtual bool GetTextAtCaret(CMemBuffer& text) = 0;
    // Runs a command (state null) or reports its state; negative ids are the
    // standard edit commands (kEdit*), others the plug-in's function ids.
    // False when the viewer does not know the command.
    virtual bool RunCommand(int64_t id, FUNCTION_STATE* state) = 0;
    // The caret's column, 1-based; below 1 for none.
    virtual int64_t GetCurrentColumn() = 0;
    // A move of the owner's scroll bar (SCROLL_BAR_HORZ or _VERT, SCROLL_*
    // code, position for the thumb codes).
    virtual void OnOwnerScroll(int32_t bar, int32_t code, int32_t position) = 0;
    // The line number the status bar shows for the caret, 1-based; below 1
    // for none. The caret's line unless the viewer numbers its lines
    // otherwise (the program editor shows the number of its line-number
    // band, which messages name too).
    virtual int64_t GetStatusLine() { return GetCurrentLine(); }
};
