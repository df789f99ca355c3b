// The numbers that the long-running tests take from the environment (how
// many sequences or batches, for how long, from which seed).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace tessor_test {

// The variable's value as a decimal number; the fallback when it is unset
// or empty.
inline int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoll(value, nullptr, 10) : fallback;
}

}  // namespace tessor_test
