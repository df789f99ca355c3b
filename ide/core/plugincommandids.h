// Command ids of plug-in functions.
//
// The function processor at position k of the processor list owns the block
// 0x4000 + 200 * (k + 1) + item, item 0-199 being the index of the entry in
// its function table. Ids 0x4000-0x40C7 name nothing.
#pragma once

#include <cstdint>

enum : uint32_t {
    PLUGIN_COMMAND_BASE = 0x4000,
    PLUGIN_COMMAND_BLOCK = 200,
    MAX_FUNCTION_PROCESSORS = 80,
    MAX_FUNCTIONS_PER_PROCESSOR = 200,
};

inline uint32_t gMakePluginCommandId(int processor, int item) {
    return PLUGIN_COMMAND_BASE + PLUGIN_COMMAND_BLOCK * uint32_t(processor + 1) + uint32_t(item);
}

// True when the id lies in the plug-in range 0x4000-0x7FFF.
inline bool gIsPluginCommandRange(uint32_t id) { return (id & 0xFFFFC000u) == PLUGIN_COMMAND_BASE; }

// Splits an id of the plug-in range into processor and item; false when it
// is outside the range or names no processor of `processor_count`.
inline bool gDecodePluginCommandId(uint32_t id, int processor_count, int* processor, int* item) {
    if (!gIsPluginCommandRange(id)) return false;
    uint32_t n = id & ~uint32_t(PLUGIN_COMMAND_BASE);
    int k = int(n / PLUGIN_COMMAND_BLOCK) - 1;
    if (k < 0 || k >= processor_count) return false;
    if (processor) *processor = k;
    if (item) *item = int(n % PLUGIN_COMMAND_BLOCK);
    return true;
}
