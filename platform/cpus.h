// The processors this process may run on.
#pragma once

// How many processors the process may be scheduled on (its affinity, not
// the machine's count); at least 1.
int gUsableCpuCount();
