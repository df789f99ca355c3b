// The interfaces through which plug-ins use the IDE.
//
// The application hands IComPluginOwner to every plug-in's Initialize, its
// IInterfaceQuerier to LoadLib (it answers "IComPluginOwner.1",
// "IComIDEMisc.1" and "IComUIServices.1", the IDE's user-interface services
// that every plug-in installs with gUseHostUiServices from
// foundation/hostuiservices.h), IDebugListener to every project debugger, and
// IControlColorProvider to the controls that draw in the IDE's colours.
// Operations are declared in slot order. Like the plug-in contract, this
// header is included by the plug-ins and depends on foundation/ only.
#pragma once

#include <cstdint>

#include "foundation/hostuiservices.h"
#include "foundation/membuffer.h"
#include "foundation/object.h"
#include "ide/core/plugincontract.h"

// The two reserved operations in front of the host's interfaces; both
// answer 0.
class IComNotify {
public:
    virtual intptr_t NotifyReserved0() = 0;
    virtual intptr_t NotifyReserved1() = 0;

protected:
    ~IComNotify() = default;
};

// A font as the host describes it (in place of a LOGFONT): height in pixels
// (negative: the character height without internal leading), weight 400
// regular and 700 bold, italic 0 or 1, face name with terminator.
inline constexpr int kFontFaceSize = 32;
struct HOST_FONT {
    int32_t height;
    int32_t weight;
    int32_t italic;
    char16_t face_name[kFontFaceSize];
};

// A size in points as a font height in pixels at a resolution (dots per
// inch), and back. Both round to the nearest, so that at 72 dpi and above
// every whole size in points reads back as itself (10 pt at 96 dpi is 13
// pixels, which is 10 pt again; truncating gave 9).
inline int64_t gFontPointsToPixels(int64_t points, int64_t dpi) {
    if (dpi <= 0) return 0;
    const int64_t magnitude = points < 0 ? -points : points;
    return (magnitude * dpi + 36) / 72;
}
inline int64_t gFontPixelsToPoints(int64_t pixels, int64_t dpi) {
    if (dpi <= 0) return 0;
    const int64_t magnitude = pixels < 0 ? -pixels : pixels;
    return (magnitude * 72 + dpi / 2) / dpi;
}

// Kinds of IComPluginOwner::GetPathText.
enum : int32_t {
    PATH_PROGRAM_FOLDER = 0,
    PATH_USER_DATA_FOLDER = 1,
    PATH_PLUGINS_FOLDER = 2,
    PATH_PLUGIN_SETTINGS_FOLDER = 3,
    PATH_PLUGIN_MODULE_FOLDER = 4,
};
// Size of the buffer GetPathText fills: at most 259 units and the terminator.
inline constexpr int kPathTextSize = 260;

class IComPluginOwner : public IComNotify {
public:
    DECLARE_INTERFACE_ID("IComPluginOwner.1")
    // kHostVersion, kHostLanguageId, kHostKind and a version label; any out
    // pointer may be null.
    virtual void GetHostVersion(int32_t* version, int32_t* language_id, int32_t* kind,
                                const char16_t** label) = 0;
    // The first loaded plug-in whose id satisfies `id`; null for a null or
    // empty id and until all plug-ins are loaded.
    virtual CComObject* FindPluginById(const char16_t* id) = 0;
    virtual int64_t GetPluginCount() = 0;
    // Null when the index is out of range.
    virtual CComObject* GetPlugin(int64_t index) = 0;
    // Writes a message to an output page (0 general, 1 debug, 2 find
    // results) with a kind (0 plain, 1 information, 2 warning, 3 error). The
    // first argument counts as a document only when it is an open plug-in
    // document; its path then replaces the location text. A position above 0
    // is shown after the location; -1 for none.
    virtual void OutputMessage(void* document, const char16_t* location, int32_t page, int32_t kind,
                               const char16_t* text, int64_t position, intptr_t extra) = 0;
    // Repaints a page of the output pane at once.
    virtual void UpdateOutputWindow(int32_t page) = 0;
    // 0 the text colour, 1 the background colour (0x00BBGGRR); else 0.
    virtual uint32_t GetColor(int32_t kind) = 0;
    // The main window (QWidget*) or null.
    virtual void* GetMainWindow() = 0;
    // Fills the default user-interface font; answers the bytes copied.
    virtual int32_t GetDefaultFont(HOST_FONT* font) = 0;
    // A name matcher with one reference for the caller (also stored in *out
    // when given): the selected input method's, else the first input
    // method's, else the host's plain one.
    virtual CInputMethodComparator* GetInputMethodComparator(CInputMethodComparator** out) = 0;
    // The message number of the tip window's hover requests.
    virtual uint32_t GetTipWindowMessage() = 0;
    // A folder with a trailing '/' into a buffer of kPathTextSize units
    // (PATH_* kinds; kind 4 names the folder of `plugin`'s module); an
    // unknown kind or an empty path gives the empty text. Answers `buffer`.
    virtual const char16_t* GetPathText(int32_t kind, char16_t* buffer, CComObject* plugin) = 0;
    // The plug-in viewer of the active document window, or null.
    virtual CComObject* GetActiveViewer() = 0;
    // The instance information of the open solution's project of that name
    // (one reference for the caller); false and null when there is none.
    virtual bool CreateProjectInstanceInfo(const char16_t* project_name, CComObject** info) = 0;
    // The plug-in side project object of a project of the open solution, or null.
    virtual CComObject* FindProjectByName(const char16_t* name) = 0;

protected:
    ~IComPluginOwner() = default;
};

// The IDE's status bar. The IDE's querier answers it for plug-ins.
class IStateBar {
public:
    DECLARE_INTERFACE_ID("IStateBar.1")
    // A leading beep mark (character 7) beeps and is not shown.
    virtual void SetStatusText(const char16_t* text) = 0;
    // Copies the status text into `out`; answers its text.
    virtual const char16_t* GetStatusText(CMemBuffer* out) = 0;
    // Shows a progress bar after `delay_ms` (at once up to 100 ms); false
    // while another progress is pending or showing.
    virtual bool BeginProgress(const char16_t* text, int32_t delay_ms, bool wait_cursor) = 0;
    // 0..100; values outside are clamped.
    virtual void StepProgress(int32_t position) = 0;
    virtual void EndProgress() = 0;

protected:
    ~IStateBar() = default;
};

// Receives a debugger's texts. OnDebugOutput may be called from any thread.
class IDebugListener {
public:
    virtual void DebugReserved(intptr_t value) = 0;
    // kind 1 information, 2 warning, 3 error; an empty text is ignored.
    virtual void OnDebugOutput(int32_t kind, const char16_t* text) = 0;

protected:
    ~IDebugListener() = default;
};

// Colours for controls that draw in the IDE's colours (0x00BBGGRR).
class IControlColorProvider {
public:
    virtual uint32_t GetTextColor() = 0;
    virtual uint32_t GetBackColor() = 0;
    // The background brush (a QBrush* in the user interface), or null: draw
    // with GetBackColor.
    virtual void* GetBackBrush() = 0;

protected:
    ~IControlColorProvider() = default;
};

// Services for plug-ins that build and run the active project.
class IComIDEMisc {
public:
    DECLARE_INTERFACE_ID("IComIDEMisc.1")
    // True when a project is active and its project type entry is this one.
    virtual bool IsActiveProject(const PROJECT_TYPE* type) = 0;
    // Builds the active project and starts it when it is of that type.
    // Without a result record a missing or foreign project is reported.
    virtual bool BuildAndRunProject(const PROJECT_TYPE* type, int32_t mode, CCompileResultInfoObject* result) = 0;

protected:
    ~IComIDEMisc() = default;
};

// Showing a place in a document of the open solution, as a double-click on
// an output line does. The running IDE's querier answers it; a host without
// document windows answers null.
class IComDocumentNavigator {
public:
    DECLARE_INTERFACE_ID("IComDocumentNavigator.1")
    // Brings the document window of `path` to the front, opening the
    // document quietly when no window shows it, and moves its viewer to
    // `position` (a value of that document's viewer, as its
    // CComQDocViewer::GetCurrentPosition gives it, viewercontract.h).
    // Only a document that a window shows already or a document file of a
    // project of the open solution is opened; any other path, an empty one
    // or a position below 1 answers false and opens nothing. A document
    // that does not open, or a position its viewer cannot show, is reported
    // in the status bar and answers false.
    virtual bool ShowDocumentPosition(const char16_t* path, int64_t position) = 0;

protected:
    ~IComDocumentNavigator() = default;
};
