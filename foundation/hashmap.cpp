/*
 * Compiles the two map kinds that have a stream form once, and hashes keys with the 64-bit mix
 * modulo the bucket count.
 */
#include "foundation/hashmap.h"

template class CMHashMap<int32_t, uint64_t>;
template class CMHashMap<uint64_t, int32_t>;

int64_t CMHashMap32To64::HashKey(const int32_t& key) const {
    // The key goes through uint32_t first, so a negative key is not sign-extended: -1 is mixed as
    // 0xFFFFFFFF.
    return int64_t(gMixHash64(uint32_t(key)) % uint64_t(GetBucketCount()));
}

int64_t CMNumHashSet::HashKey(const uint64_t& key) const {
    return int64_t(gMixHash64(key) % uint64_t(GetBucketCount()));
}
