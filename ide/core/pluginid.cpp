/*
 * Checks a versioned id's shape in one pass over its '.'-separated segments.
 */
#include "ide/core/pluginid.h"

#include "foundation/textutil.h"

bool gIsWellFormedVersionedId(const char16_t* id) {
    if (!id || !gIsAsciiLetter(id[0])) return false;
    int segments = 0;
    const char16_t* p = id;
    while (true) {
        const char16_t* start = p;
        bool digits_only = true;
        for (; *p && *p != u'.'; ++p) {
            if (!gIsAsciiNameChar(*p)) return false;
            if (!gIsAsciiDigit(*p)) digits_only = false;
        }
        if (p == start) return false;  // an empty segment
        ++segments;
        // Only the last segment's digit flag decides here: "a.b.3" passes, while "a.3b" and "abc"
        // fail.
        if (!*p) return segments >= 2 && digits_only;
        ++p;  // past the '.'
    }
}
