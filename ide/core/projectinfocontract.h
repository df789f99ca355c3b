// The instance information of a project, as the host hands it to plug-ins
// (IComPluginOwner::CreateProjectInstanceInfo, FindProjectByName and
// IComViewerOwner::CreateProjectInstanceInfo): the project's name and type
// and its program documents.
//
// Ask the object for "IComProjectInstanceInfo.1". Its document source lists
// the project's documents to compile in the project's order, each loaded
// (shared with the views that show it); outside a project it lists only the
// viewer's own document. Like the other contract headers, this one is
// included by the plug-ins.
#pragma once

#include "foundation/object.h"
#include "ide/core/plugincontract.h"
#include "progdoc/prgdoclist.h"

class IComProjectInstanceInfo {
public:
    DECLARE_INTERFACE_ID("IComProjectInstanceInfo.1")
    // The project's name, "" outside a project.
    virtual const char16_t* GetProjectName() = 0;
    // The project's type, null outside a project.
    virtual const PROJECT_TYPE* GetProjectType() = 0;
    // The documents; valid as long as the object.
    virtual IPrgDocumentSource* GetDocumentSource() = 0;

protected:
    ~IComProjectInstanceInfo() = default;
};
