#include <cstdint>
// The editor plug-in's entry; its object arrives with the editor. Like
// every plug-in object, that one calls gUseHostUiServices(host)
// (foundation/hostuiservices.h) from its LoadLib, so that its message boxes
// and clipboard are the IDE's.
extern "C" __attribute__((visibility("default"))) void* GetComObject(int32_t* result) { return nullptr; }
