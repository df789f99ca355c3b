// The reading table built into the plug-in, generated from the Unihan
// readings at build time (see pinyintable.h for its form).
#pragma once

#include <cstddef>

extern const unsigned char gPinyinReadingData[];
extern const size_t gPinyinReadingDataSize;
