// Versioned ids of plug-ins, project types and document types.
//
// A versioned id is a dotted name whose last segment is its version number:
// "zerin.plugin.mobile.android.1". An id satisfies a wanted id when the parts
// before the last '.' are equal and its version is at least the wanted one
// (gVersionedNameSatisfies of foundation/textutil.h), so a.b.3 satisfies
// a.b.2 but neither a.b.1 nor a.c.3 does. Plug-in display names follow the
// name rule of gIsValidName (1 to 64 name characters).
#pragma once

// Two or more non-empty segments of ASCII letters, digits and '_' joined by
// '.', the first beginning with a letter and the last made of digits only.
bool gIsWellFormedVersionedId(const char16_t* id);
