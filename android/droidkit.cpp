#include <cstdint>
// The Android plug-in's entry; its object arrives with the Android subsystems.
extern "C" __attribute__((visibility("default"))) void* GetComObject(int32_t* result) { return nullptr; }
