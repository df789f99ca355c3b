// The element walk: visits the elements of a group (or of every document of
// a program-document list) in document order and calls back for each.
//
// Callback answers: PRG_WALK_STOP ends the whole walk; PRG_WALK_SKIP skips
// the element's children and, when the walk allows removal, removes the
// element (the walk goes on at the same position); anything else goes on.
#pragma once

#include <cstdint>

class CPrgElement;
class CPrgElementGroup;
class CPrgElementCompilingData;
class CPrgDocList;

enum : int {
    PRG_WALK_CONTINUE = 0,
    PRG_WALK_STOP = 1,
    PRG_WALK_SKIP = 2,
};

// Walk flags.
enum : uint32_t {
    PRG_WALK_ALLOW_REMOVE = 0x1,      // PRG_WALK_SKIP removes the element
    PRG_WALK_PARSE_TREES = 0x2,       // also enter a statement's parse tree (group 0)
    PRG_WALK_DECLARATIONS_ONLY = 0x4, // call back only for types 2..6
};

using PrgWalkCallback = int (*)(void* context, CPrgElement* element, CPrgElementCompilingData* data,
                                intptr_t arg1, intptr_t arg2);

struct PRG_ELEMENT_WALKER {
    PrgWalkCallback callback = nullptr;
    void* context = nullptr;
    // -1 = all types; a package or class filter visits the root level only,
    // a method or comment filter the root level and the classes' children.
    int32_t type_filter = -1;
    uint32_t flags = 0;
    intptr_t arg1 = 0;
    intptr_t arg2 = 0;
};

// Each answers true when the walk was stopped (PRG_WALK_STOP).
bool gWalkGroupElements(const PRG_ELEMENT_WALKER& walker, CPrgElementGroup* group);
// Visits one element and its children. `removed` (optional) tells whether
// the element was removed from its group.
bool gWalkElement(const PRG_ELEMENT_WALKER& walker, CPrgElement* element, bool* removed = nullptr);
// Visits the root group of every listed document in list order; with
// skip_excluded, documents whose flag word has bit 2 (value 4) set are skipped.
bool gWalkDocumentElements(const CPrgDocList& list, const PRG_ELEMENT_WALKER& walker, bool skip_excluded);
