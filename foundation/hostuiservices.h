// The IDE's user-interface services, handed to the plug-ins it loads.
//
// Every plug-in module links its own copy of foundation/ and platform/, so a
// message box, clipboard or key-state call made inside a plug-in would reach
// that module's headless stand-in. The IDE's querier (the one handed to
// IComLibLoadAndUnLoad::LoadLib) therefore answers "IComUIServices.1" with
// services that pass every call on to the services installed in the IDE's
// module at the time of the call, and every plug-in installs them into its
// own copy from LoadLib:
//
//     bool LoadLib(IInterfaceQuerier* host) override {
//         gUseHostUiServices(host);
//         ...
//     }
#pragma once

#include "foundation/object.h"
#include "platform/uiservices.h"

class IComUIServices : public IUiServices {
public:
    DECLARE_INTERFACE_ID("IComUIServices.1")
};

// The IDE side: what its querier answers for "IComUIServices.1". The object
// lives as long as the module, whatever services it installs or swaps later.
IComUIServices* gGetUiServicesForPlugins();

// The plug-in side: installs the services that the host's querier offers
// into this module. False (and nothing changed) when the host offers none.
// When host and caller share one module (a plug-in object linked into its
// host) the host's services are this module's already: nothing changes.
bool gUseHostUiServices(IInterfaceQuerier* host);
