#include "progdoc/elementwalk.h"

#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// The walk goes from element to element through memory that is seldom in
// the cache. While one element (and all below it) is dealt with, the one
// after the next is asked for, and the next one's compiling data and the
// heads of its child groups (it is in the cache by then).
[[gnu::always_inline]] inline void WalkPrefetchAhead(const CPrgElementGroup* group, int64_t index) {
    const int64_t count = group->GetCount();
    if (index + 2 < count) {
        const char* later = reinterpret_cast<const char*>(group->GetElementAt(index + 2));
        __builtin_prefetch(later);
        __builtin_prefetch(later + 64);
    }
    if (index + 1 < count) {
        const CPrgElement* next = group->GetElementAt(index + 1);
        __builtin_prefetch(next->GetCompilingData());
        for (int g = 0; g < 2; ++g)
            if (const CPrgElementGroup* child = next->GetChildGroup(g))
                __builtin_prefetch(reinterpret_cast<const char*>(child) + 64);
    }
}

}  // namespace

bool gWalkGroupElements(const PRG_ELEMENT_WALKER& walker, CPrgElementGroup* group) {
    if (!group) return false;
    for (int64_t i = 0; i < group->GetCount();) {
        WalkPrefetchAhead(group, i);
        bool removed = false;
        if (gWalkElement(walker, group->GetElementAt(i), &removed)) return true;
        if (!removed) ++i;
    }
    return false;
}

bool gWalkElement(const PRG_ELEMENT_WALKER& walker, CPrgElement* element, bool* removed) {
    if (removed) *removed = false;
    int32_t type = element->GetType();
    bool passes = (walker.type_filter == -1 || walker.type_filter == type) &&
                  (!(walker.flags & PRG_WALK_DECLARATIONS_ONLY) || (type >= PRG_PACKAGE && type <= PRG_METHOD));
    if (passes && walker.callback) {
        int result = walker.callback(walker.context, element, element->GetCompilingData(), walker.arg1, walker.arg2);
        if (result == PRG_WALK_STOP) return true;
        if (result == PRG_WALK_SKIP) {
            CPrgElementGroup* group = element->GetParentGroup();
            if ((walker.flags & PRG_WALK_ALLOW_REMOVE) && group) {
                int64_t index = group->IndexOfElement(element);
                if (index >= 0) {
                    group->RemoveElements(index, 1);
                    if (removed) *removed = true;
                }
            }
            return false;
        }
    }
    // Packages and classes stand at the root only; methods and comment lines
    // in a class's members (a comment line also at the root): a walk for one
    // of these does not go below where it can stand.
    if (walker.type_filter == PRG_PACKAGE || walker.type_filter == PRG_CLASS) return false;
    if ((walker.type_filter == PRG_METHOD || walker.type_filter == PRG_COMMENT) && type != PRG_CLASS) return false;
    for (int g = 0; g < 2; ++g) {
        if (g == 0 && type == PRG_STATEMENT && !(walker.flags & PRG_WALK_PARSE_TREES)) continue;
        CPrgElementGroup* child = element->GetChildGroup(g);
        if (!child || child->IsEmpty()) continue;
        if (gWalkGroupElements(walker, child)) return true;
        element->ReleaseChildGroupIfEmpty(g);
    }
    return false;
}

bool gWalkDocumentElements(const CPrgDocList& list, const PRG_ELEMENT_WALKER& walker, bool skip_excluded) {
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        CPrgDocData* doc = list.GetAt(i)->doc;
        if (!doc || (skip_excluded && (doc->GetFlagWord() & PRG_DOC_EXCLUDED))) continue;
        if (gWalkGroupElements(walker, &doc->GetRootGroup())) return true;
    }
    return false;
}
