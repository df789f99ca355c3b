// Whole-text name checks (defined in textutil.cpp). Kept apart from
// textutil.h, whose character-class helpers the document model defines its
// own way, so that code on the document model can use these too.
#pragma once

bool gIsEmptyText(const char16_t* t);
// A name of 1 to 64 units: an ASCII letter or a unit >= 0x80, then those,
// digits and '_'.
bool gIsValidName(const char16_t* t);
// The whole non-empty text is one dotted name of such names; the full form
// also holds at least one '.' (a package name).
bool gIsDottedName(const char16_t* t);
bool gIsFullDottedName(const char16_t* t);
// The whole text is ASCII names joined by single dots (a Java class name).
bool gIsAsciiDottedName(const char16_t* t);
// The form of generated names ("rg_", "rp_", ...): 'r', any unit, '_'.
bool gHasReservedNamePrefix(const char16_t* t);
