// The viewer owner of documents whose viewer is a dialog: no scroll bars, no
// pop-up menus and no tip windows; it gives the shared paint surface and the
// document's project.
#pragma once

#include "ide/core/viewercontract.h"

class CQinComDoc;
class CQProject;

class CComDialogViewerOwner : public IComViewerOwner {
public:
    // `surface` gives the shared paint surface of a size (null: none).
    using SurfaceProvider = void* (*)(void* context, int32_t width, int32_t height);

    CComDialogViewerOwner(CQProject* project, CQinComDoc* document, SurfaceProvider surface = nullptr,
                          void* surface_context = nullptr)
        : project_(project), document_(document), surface_(surface), surface_context_(surface_context) {}
    virtual ~CComDialogViewerOwner() = default;

    CQProject* GetOwnerProject() const { return project_; }
    CQinComDoc* GetOwnerDocument() const { return document_; }

    intptr_t NotifyReserved0() override { return 0; }
    intptr_t NotifyReserved1() override { return 0; }
    int32_t GetScrollPos(int32_t) override { return 0; }
    void SetScrollPos(int32_t, int32_t, bool) override {}
    void GetScrollRange(int32_t, int32_t* minimum, int32_t* maximum) override;
    void SetScrollRange(int32_t, int32_t, int32_t, bool) override {}
    void EnableScrollBar(int32_t, int32_t) override {}
    void SendScroll(int32_t, int32_t, int32_t) override {}
    void* GetSharedMemoryDC(int32_t width, int32_t height) override;
    void PopupPluginFunctionMenu(int32_t, int32_t, const PLUGIN_POPUP_ITEM*, CComObject*) override {}
    bool CreateTipListWindow(void*, CComTipListWindow** window) override;
    bool CreateTipLabelWindow(void*, CComTipLabelWindow** window) override;
    bool CreateProjectInstanceInfo(CComObject** info) override;
    const PROJECT_TYPE* GetProject() override;

private:
    CQProject* project_;
    CQinComDoc* document_;
    SurfaceProvider surface_;
    void* surface_context_;
};
