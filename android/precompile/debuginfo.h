// The debug information of one build: which generated line and which output
// name belongs to which program element. The driver makes one group object
// per build, the pre-processor fills it with the output names, the code
// generator with the line tables, and the debugger reads it back.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/object.h"
#include "progdoc/chunkrecord.h"

class CPrgElement;

// Base of the debug information objects handed to the host with a build.
class CComDebugBaseInfoObject : public CComObject, public IObjectSerialize {
    DECLARE_CLASS_INFO(CComDebugBaseInfoObject, CComObject)
};

class CPrgGroupDebugInfoObject : public CComDebugBaseInfoObject {
    DECLARE_CLASS_INFO(CPrgGroupDebugInfoObject, CComDebugBaseInfoObject)

public:
    // project_folder: the project's folder, copied.
    explicit CPrgGroupDebugInfoObject(const char16_t* project_folder);
    const char16_t* GetProjectFolder() const { return project_folder_.GetText(); }

private:
    CMemBuffer project_folder_;
};

// What the start-up pass finds, and the build's debug information.
struct START_UP_HOLDER {
    CPrgElement* start_class;
    CPrgElement* start_method;
    CPrgGroupDebugInfoObject* debug_info;  // one reference; null when memory ran out
};

// holder = {null, null, a new debug information object for the project folder}.
void gCreateGroupDebugInfo(START_UP_HOLDER& holder, const char16_t* project_folder);
// Releases the holder's debug information object and clears the holder.
void gReleaseGroupDebugInfo(START_UP_HOLDER& holder);
