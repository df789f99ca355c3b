#include <cstdint>
// The editor plug-in's entry; its object arrives with the editor.
extern "C" __attribute__((visibility("default"))) void* GetComObject(int32_t* result) { return nullptr; }
