// An element modifier for write-back tests: it edits free element groups
// directly, as the program viewer edits its document, and records what it
// was asked.
#pragma once

#include "android/designer/layoutwriteback.h"
#include "editor/nepluginpublic.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

class FakeModifier : public IComNEDocModifier {
public:
    CPrgElement* GetElementById(uint64_t) override { return nullptr; }
    int32_t SaveViewState(CMemBuffer* buffer) override {
        buffer->Resize(104);
        ++saved;
        return save_works ? 1 : 0;
    }
    void RestoreViewState(CMemBuffer* buffer) override { restored += buffer->GetLength() == 104 ? 1 : 0; }
    CPrgElement* InsertNewElement(CPrgElement* anchor, int32_t kind) override {
        if (!insert_works) return nullptr;
        // As the program viewer does: kind 9 at the start of the class's
        // members, kind 1 after the anchor, kind 4 before it.
        if (kind == NE_INSERT_MEMBER_INTO) return anchor->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
        CPrgElementGroup* g = anchor->GetParentGroup();
        const int64_t at = g->IndexOfElement(anchor) + (kind == NE_INSERT_AFTER ? 1 : 0);
        return g->InsertNewElement(PRG_VARIABLE, at);
    }
    int32_t RemoveElement(CPrgElement* element) override {
        if (!remove_works) return 0;
        CPrgElementGroup* g = element->GetParentGroup();
        g->RemoveElements(g->IndexOfElement(element), 1);
        ++removed;
        return 1;
    }
    // As the program viewer does: before position `index` counted before the
    // move; the group keeps its one reference.
    int32_t MoveElement(CPrgElement* element, CPrgElement* target, int64_t index) override {
        CPrgElementGroup* g = target->GetChildGroup(1);
        const int64_t from = g->IndexOfElement(element);
        if (from < 0 || index == from || index == from + 1) return 0;
        if (from < index) --index;
        g->MoveElements(from, 1, g, index);
        ++moved;
        return 1;
    }
    void BeginElementChange(CPrgElement*, CMemBuffer*) override { ++begun; }
    void EndElementChange(CPrgElement*, CMemBuffer*) override { ++ended; }

    bool save_works = true;
    bool insert_works = true;
    bool remove_works = true;
    int saved = 0, restored = 0, removed = 0, moved = 0, begun = 0, ended = 0;
};
