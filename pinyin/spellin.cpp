#include <cstdint>
// The pinyin plug-in's entry; its object arrives with the reading table.
extern "C" __attribute__((visibility("default"))) void* GetComObject(int32_t* result) { return nullptr; }
