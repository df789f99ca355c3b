// Library pruning: a project is compiled together with the library documents
// of the plug-in data folder, but only the library classes it uses, directly
// or through other used library classes, may reach code generation. Uses are
// read from the compiling data the checks left: resolved types, the single
// element references, the referenced and inline-code lists, and what the
// attributes' values name.
#include <memory>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/prepasses.h"
#include "android/precompile/stmtchecks.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

using ClassSet = CNumUniqueArray<CPrgElement*>;

void AddClassOf(const CPrgElement* target, ClassSet& set, const CPrgElement* leave_out) {
    CPrgElement* owner = target ? target->FindEnclosingClass() : nullptr;
    if (owner && owner != leave_out) set.Add(owner);
}

void AddClassesOf(const CMemBuffer& list, ClassSet& set, const CPrgElement* leave_out) {
    for (int64_t i = 0; i < list.GetItemCount(); ++i)
        AddClassOf(static_cast<const CPrgElement*>(list.GetPointerAt(i)), set, leave_out);
}

void CollectOne(const CPrgElement* element, ClassSet& set, const CPrgElement* leave_out) {
    if (const CPrgElementCompilingData* data = element->GetCompilingData()) {
        const CPrgElement* singles[] = {data->class_type,        data->constant_class,     data->base_class,
                                        data->class_init,        data->class_cleanup,      data->event_definition,
                                        data->assigned_variable, data->referenced_element, data->output_name_class};
        for (const CPrgElement* target : singles) AddClassOf(target, set, leave_out);
        AddClassesOf(data->referenced, set, leave_out);
        AddClassesOf(data->inline_references, set, leave_out);
    }
    for (int64_t i = 0; i < element->GetAttributeCount(); ++i) {
        const CAttrCompilingData* attribute = element->GetAttributeAt(i)->compile_data;
        if (!attribute) continue;
        AddClassOf(attribute->property_member, set, leave_out);
        AddClassOf(attribute->value_class, set, leave_out);
        AddClassOf(attribute->value_constant, set, leave_out);
    }
}

uint32_t FlagsOf(const CPrgElement* element) {
    const CPrgElementCompilingData* data = element->GetCompilingData();
    return data ? data->flags : 0;
}

// Marks every library class of the set that is not in use yet; true when one was.
bool MarkUsed(const ClassSet& set) {
    bool changed = false;
    for (int64_t i = 0; i < set.GetCount(); ++i) {
        CPrgElement* target = set[i];
        uint32_t flags = FlagsOf(target);
        if ((flags & PRG_CDATA_LIBRARY_CLASS) && !(flags & PRG_CDATA_LIBRARY_CLASS_USED)) {
            gEnsureCompilingData(target).flags |= PRG_CDATA_LIBRARY_CLASS_USED;
            changed = true;
        }
    }
    return changed;
}

// A path inside the folder (matched exactly, up to a separator).
bool IsInFolder(const char16_t* path, const char16_t* folder) {
    size_t length = gTextLen(folder);
    if (length == 0 || gTextNCmp(path, folder, length) != 0) return false;
    char16_t last = folder[length - 1];
    return last == u'/' || last == u'\\' || path[length] == u'/' || path[length] == u'\\';
}

}  // namespace

void gCollectClassDependencies(const CPrgElement* element, ClassSet& set, const CPrgElement* leave_out) {
    if (!element) return;
    // Depth first over both child groups, without recursion.
    std::vector<const CPrgElement*> pending{element};
    while (!pending.empty()) {
        const CPrgElement* current = pending.back();
        pending.pop_back();
        CollectOne(current, set, leave_out);
        for (int g = 1; g >= 0; --g) {
            const CPrgElementGroup* group = current->GetChildGroup(g);
            for (int64_t i = group ? group->GetCount() : 0; i-- > 0;) pending.push_back(group->GetElementAt(i));
        }
    }
}

void gRemoveUnusedLibraryClasses(CCompilePreprocessor& context) {
    CPrgDocList* documents = context.documents;
    if (!documents) return;
    const char16_t* library_folder = context.request.plugin_data_folder;

    // Library documents; the root classes of every document, restored ones
    // included, in document order, with the classes each depends on.
    struct ClassEntry {
        CPrgElement* element;
        ClassSet* dependencies;
    };
    std::vector<ClassEntry> classes;
    std::vector<std::unique_ptr<ClassSet>> owned;
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        PRG_DOC_ENTRY* entry = documents->GetAt(d);
        if (!entry->doc) continue;
        bool library = IsInFolder(entry->GetPath(), library_folder);
        if (library) entry->doc->SetFlagWord(entry->doc->GetFlagWord() | PRG_DOC_LIBRARY);
        CPrgElementGroup& root = entry->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            CPrgElement* element = root.GetElementAt(i);
            if (element->GetType() != PRG_CLASS) continue;
            // A restored record may carry the marks of an earlier run.
            CPrgElementCompilingData* data = &gEnsureCompilingData(element);
            data->flags &= ~(PRG_CDATA_LIBRARY_CLASS | PRG_CDATA_LIBRARY_CLASS_USED);
            if (library) data->flags |= PRG_CDATA_LIBRARY_CLASS;
            owned.push_back(std::make_unique<ClassSet>(64 * 8));
            gCollectClassDependencies(element, *owned.back(), element);
            classes.push_back({element, owned.back().get()});
        }
    }

    // What project classes and top-level inline code use.
    for (const ClassEntry& entry : classes)
        if (!(FlagsOf(entry.element) & PRG_CDATA_LIBRARY_CLASS)) MarkUsed(*entry.dependencies);
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        CPrgDocData* doc = documents->GetAt(d)->doc;
        if (!doc) continue;
        const CPrgElementGroup& root = doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            const CPrgElement* element = root.GetElementAt(i);
            if (!element->IsRawTextLine()) continue;
            ClassSet set(64 * 8);
            gCollectClassDependencies(element, set, nullptr);
            MarkUsed(set);
        }
    }

    // What used library classes use, until nothing changes.
    std::vector<const ClassEntry*> work;
    for (const ClassEntry& entry : classes)
        if (FlagsOf(entry.element) & PRG_CDATA_LIBRARY_CLASS) work.push_back(&entry);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < work.size();) {
            if (FlagsOf(work[i]->element) & PRG_CDATA_LIBRARY_CLASS_USED) {
                MarkUsed(*work[i]->dependencies);
                work.erase(work.begin() + int64_t(i));
                changed = true;
            } else {
                ++i;
            }
        }
    }

    for (const ClassEntry& entry : classes) {
        uint32_t flags = FlagsOf(entry.element);
        if ((flags & PRG_CDATA_LIBRARY_CLASS) && !(flags & PRG_CDATA_LIBRARY_CLASS_USED))
            entry.element->RemoveFromParent();
    }
}
