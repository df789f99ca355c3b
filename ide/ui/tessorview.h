// The view of a document window: hosts the plug-in's viewer window, owns its
// scroll bars and offers the viewer the host's IComViewerOwner.
//
// The viewer never scrolls by itself: it sets the bars' range and position
// through its owner, and every movement of a bar (by the user or through
// SendScroll) reaches it as OnOwnerScroll.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

#include "ide/core/viewercontract.h"

class CMainFrame;
class CTessorDoc;
class QScrollBar;

class CTessorView : public QWidget, public IComViewerOwner {
public:
    CTessorView(CTessorDoc* doc, CMainFrame* frame, QWidget* parent = nullptr);
    ~CTessorView() override;

    CTessorDoc* GetDoc() const { return doc_; }
    CMainFrame* GetFrame() const { return frame_; }
    // A split box above the vertical scroll bar that runs `on_split` when
    // pressed; null removes it.
    void SetSplitBox(std::function<void()> on_split);
    QWidget* GetSplitBox() const { return split_box_; }
    CComQDocViewer* GetViewer() const { return viewer_; }
    QWidget* GetViewerWindow() const;
    QScrollBar* GetScrollBarControl(int32_t bar) const;

    // The first update: the plug-in document makes its viewer inside this
    // view. False when it made none.
    bool CreateViewer();
    // Closes the viewer (the document is closing).
    void DetachViewer();

    // The view's command routing: the standard edit commands and the
    // viewer's own plug-in's functions go to the viewer. True when handled.
    bool RouteCommand(uint32_t command, FUNCTION_STATE* state);
    // A key press (hot-key code) while the focus is in this view: the
    // command of that hot key runs through the viewer, else through the
    // application's table. True when a command ran.
    bool TranslateKey(uint32_t code);

    // IComNotify
    intptr_t NotifyReserved0() override { return 0; }
    intptr_t NotifyReserved1() override { return 0; }
    // IComViewerOwner
    int32_t GetScrollPos(int32_t bar) override;
    void SetScrollPos(int32_t bar, int32_t position, bool redraw) override;
    void GetScrollRange(int32_t bar, int32_t* minimum, int32_t* maximum) override;
    void SetScrollRange(int32_t bar, int32_t minimum, int32_t maximum, bool redraw) override;
    void EnableScrollBar(int32_t bars, int32_t arrows) override;
    void SendScroll(int32_t bar, int32_t code, int32_t position) override;
    void* GetSharedMemoryDC(int32_t width, int32_t height) override;
    void PopupPluginFunctionMenu(int32_t x, int32_t y, const PLUGIN_POPUP_ITEM* items, CComObject* plugin) override;
    bool CreateTipListWindow(void* owner_data, CComTipListWindow** window) override;
    bool CreateTipLabelWindow(void* owner_data, CComTipLabelWindow** window) override;
    bool CreateProjectInstanceInfo(CComObject** info) override;
    const PROJECT_TYPE* GetProject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void OnScroll(int32_t bar, int32_t code, int32_t position);
    void OnBarAction(int32_t bar, int action);
    void LayoutViewer();
    bool RunFindCommand(bool forward, FUNCTION_STATE* state);

    CTessorDoc* doc_;
    CMainFrame* frame_;
    CComQDocViewer* viewer_ = nullptr;
    QScrollBar* bars_[2];
    QWidget* split_box_ = nullptr;
    bool bar_enabled_[2] = {true, true};
};
