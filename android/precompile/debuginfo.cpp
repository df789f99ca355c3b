#include "android/precompile/debuginfo.h"

#include <new>

CPrgGroupDebugInfoObject::CPrgGroupDebugInfoObject(const char16_t* project_folder) {
    project_folder_.SetText(project_folder);
}

void gCreateGroupDebugInfo(START_UP_HOLDER& holder, const char16_t* project_folder) {
    holder.start_class = nullptr;
    holder.start_method = nullptr;
    holder.debug_info = nullptr;
    void* memory = _MAllocMemory_MaybeRetNull(sizeof(CPrgGroupDebugInfoObject));
    if (memory) holder.debug_info = new (memory) CPrgGroupDebugInfoObject(project_folder);
}

void gReleaseGroupDebugInfo(START_UP_HOLDER& holder) {
    if (holder.debug_info) holder.debug_info->Release();
    holder = START_UP_HOLDER{};
}
