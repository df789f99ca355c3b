// The input-assistance windows a program viewer keeps: the completion list
// and the tip label its owner offers. Made on first use, released with the
// viewer.
#pragma once

#include "ide/core/viewercontract.h"

class CNEComLibPlugin;
class CNEPrgDocData;
class CPrgDocList;
struct ATTR_DESCRIPTOR;

// The editor plug-in object that owns a document's data; null when none.
CNEComLibPlugin* gNEPluginOf(CNEPrgDocData* data);
// The open program documents of the owner's project (added to `documents`)
// and the project's attribute table (null when its type has none).
void gCollectNEProjectView(IComViewerOwner* owner, CPrgDocList& documents, const ATTR_DESCRIPTOR** attributes);

struct NE_ASSIST_WINDOWS {
    CComTipListWindow* list = nullptr;
    CComTipLabelWindow* label = nullptr;
    bool list_tried = false;
    bool label_tried = false;

    NE_ASSIST_WINDOWS() = default;
    NE_ASSIST_WINDOWS(const NE_ASSIST_WINDOWS&) = delete;
    NE_ASSIST_WINDOWS& operator=(const NE_ASSIST_WINDOWS&) = delete;
    ~NE_ASSIST_WINDOWS() {
        if (list) {
            list->HideList();
            list->Release();
        }
        if (label) {
            label->HideTip();
            label->Release();
        }
    }
    bool IsListShown() { return list && list->GetListWindow() != nullptr; }
    void HideList() {
        if (list) list->HideList();
    }
    void HideTip() {
        if (label) label->HideTip();
    }
};
