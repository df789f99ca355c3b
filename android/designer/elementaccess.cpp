/*
 * Null-tolerant readers of a program element's name and class type.
 */
#include "android/designer/elementaccess.h"

#include "progdoc/prgelement.h"

const char16_t* gDesignElementName(const CPrgElement* element) { return element ? element->GetText() : u""; }

bool gIsClassElement(const CPrgElement* element) { return element && element->GetType() == PRG_CLASS; }
