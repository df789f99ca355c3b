// The processors this process may run on, and work spread over them.
#pragma once

#include <cstddef>
#include <functional>

// How many processors the process may be scheduled on (its affinity, not
// the machine's count); at least 1.
int gUsableCpuCount();

// The most workers a build's side-by-side steps (reading the program files,
// reading and writing the compile caches, scanning names, walking the
// library classes' dependencies, generating the classes' Java text, copying
// the generated project) use: each
// takes a few tens of milliseconds on a large program, too little for more
// threads to pay for their start.
inline constexpr size_t kBuildStepWorkers = 8;

// Calls work(k, worker) once for every k below `count`, on up to `workers`
// threads and never more than gUsableCpuCount() (this one among them, as
// worker 0; each other one with a number of its own below `workers`), in
// no set order; returns when every call has. Fewer threads run when no
// more can be started. `work` must not throw.
void gForEachSideBySide(size_t count, size_t workers, const std::function<void(size_t, size_t)>& work);
