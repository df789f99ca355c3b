// The printf family as the system uses it, for UTF-16 and 8-bit formats.
//
// In a wide format %s takes a UTF-16 text (const char16_t*) and %S an 8-bit
// UTF-8 text; in an 8-bit format it is the other way round. %hs is always
// 8-bit, %ls and %ws always UTF-16. %d, %i, %u, %x, %X, %o and %c take 32-bit
// values, also with 'l' (a long is 32 bits in the stored forms); %I64d, %lld
// and %I (pointer-sized) take 64-bit values. %f, %e, %g, %a and their capitals
// format doubles in the C locale. %p writes 16 upper-case hex digits. Flags,
// widths and precisions (also '*') work as in C. %n is refused.
//
// The results are independent of the process locale.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Formats into `out` (replacing it). Returns the length, or -1 for a bad format.
int gFormatWideV(std::u16string& out, const char16_t* fmt, va_list args);
int gFormatWide(std::u16string& out, const char16_t* fmt, ...);
std::u16string gFormatWideText(const char16_t* fmt, ...);

int gFormatNarrowV(std::string& out, const char* fmt, va_list args);
int gFormatNarrow(std::string& out, const char* fmt, ...);

// Bounded forms: write at most capacity - 1 units and a terminating zero
// (nothing at all when capacity is 0). Answer the full length the result
// needs (so a result >= capacity means it was cut), or -1 for a bad format.
int gFormatWideToArrayV(char16_t* dst, size_t capacity, const char16_t* fmt, va_list args);
int gFormatWideToArray(char16_t* dst, size_t capacity, const char16_t* fmt, ...);
int gFormatNarrowToArray(char* dst, size_t capacity, const char* fmt, ...);
