/*
 * Implements the dialog viewer owner's members that do something: the scroll range is empty, tip
 * windows are empty ones, and surface and project information come from what the constructor was
 * given.
 */
#include "ide/ui/dialogviewerowner.h"

#include "ide/core/projectinstanceinfo.h"
#include "ide/ui/listdialog.h"
#include "ide/core/solution/qproject.h"

void CComDialogViewerOwner::GetScrollRange(int32_t, int32_t* minimum, int32_t* maximum) {
    if (minimum) *minimum = 0;
    if (maximum) *maximum = 0;
}

void* CComDialogViewerOwner::GetSharedMemoryDC(int32_t width, int32_t height) {
    // Without a provider there is no surface and callers get null.
    return surface_ ? surface_(surface_context_, width, height) : nullptr;
}

bool CComDialogViewerOwner::CreateTipListWindow(void*, CComTipListWindow** window) {
    // A null out-parameter is refused with false; otherwise a new empty window is always given.
    if (!window) return false;
    *window = new CEmptyTipListWindow;
    return true;
}

bool CComDialogViewerOwner::CreateTipLabelWindow(void*, CComTipLabelWindow** window) {
    if (!window) return false;
    *window = new CEmptyTipLabelWindow;
    return true;
}

bool CComDialogViewerOwner::CreateProjectInstanceInfo(CComObject** info) {
    if (!info) return false;
    *info = CProjectInstanceInfo::Create(project_, nullptr, document_);
    return true;
}

const PROJECT_TYPE* CComDialogViewerOwner::GetProject() { return project_ ? project_->GetProjectType() : nullptr; }
