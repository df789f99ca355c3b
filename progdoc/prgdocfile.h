// The program document file form: a plain header carrying a freshly made
// RC4 state, then a body enciphered with it that holds the next-id counter
// and the root element group (element group form). CPrgDocData::Save and
// CPrgDocData::Load write and read it.
#pragma once

#include <cstdint>

inline constexpr uint32_t PRG_DOC_MAGIC = 0x00E6AC07;
inline constexpr int32_t PRG_DOC_VERSION = 0;
// Bytes before the enciphered body: magic, extension block count, version,
// the RC4 permutation, i, reserved, j, reserved.
inline constexpr int64_t PRG_DOC_HEADER_BYTES = 12 + 256 + 16;
