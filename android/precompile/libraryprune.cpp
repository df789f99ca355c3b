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
#include "platform/cpus.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

using ClassSet = CNumUniqueArray<CPrgElement*>;

// What a walk for dependencies collects: the enclosing classes of what is
// referred to, but `leave_out`; with library_only, only those of library
// documents (PRG_DOC_LIBRARY): the only ones the pruning marks.
struct DependencyWalk {
    ClassSet& set;
    const CPrgElement* leave_out;
    bool library_only;

    void AddClassOf(const CPrgElement* target) {
        if (!target) return;
        if (library_only) {
            const CPrgDocData* doc = target->GetDocument();
            if (!doc || !(doc->GetFlagWord() & PRG_DOC_LIBRARY)) return;
        }
        CPrgElement* owner = target->FindEnclosingClass();
        if (owner && owner != leave_out) set.Add(owner);
    }

    void CollectOne(const CPrgElement* element) {
        gForEachCompilingReference(*element, [this](const CPrgElement* target) { AddClassOf(target); });
    }

    // Depth first over both child groups, without recursion.
    void Run(const CPrgElement* element) {
        if (!element) return;
        std::vector<const CPrgElement*> pending{element};
        while (!pending.empty()) {
            const CPrgElement* current = pending.back();
            pending.pop_back();
            CollectOne(current);
            for (int g = 1; g >= 0; --g) {
                const CPrgElementGroup* group = current->GetChildGroup(g);
                for (int64_t i = group ? group->GetCount() : 0; i-- > 0;) pending.push_back(group->GetElementAt(i));
            }
        }
    }
};

// Below this many classes their dependencies are walked one by one.
constexpr size_t kSideBySideClassWalks = 64;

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
    DependencyWalk{set, leave_out, false}.Run(element);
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
    std::vector<bool> library(size_t(documents->GetCount()), false);
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        PRG_DOC_ENTRY* entry = documents->GetAt(d);
        library[size_t(d)] = entry->doc && IsInFolder(entry->GetPath(), library_folder);
        if (library[size_t(d)]) entry->doc->SetFlagWord(entry->doc->GetFlagWord() | PRG_DOC_LIBRARY);
    }
    // Every document marked first: only the library classes among the
    // dependencies are kept.
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        PRG_DOC_ENTRY* entry = documents->GetAt(d);
        if (!entry->doc) continue;
        CPrgElementGroup& root = entry->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            CPrgElement* element = root.GetElementAt(i);
            if (element->GetType() != PRG_CLASS) continue;
            // A restored record may carry the marks of an earlier run.
            CPrgElementCompilingData* data = &gEnsureCompilingData(element);
            data->flags &= ~(PRG_CDATA_LIBRARY_CLASS | PRG_CDATA_LIBRARY_CLASS_USED);
            if (library[size_t(d)]) data->flags |= PRG_CDATA_LIBRARY_CLASS;
            owned.push_back(std::make_unique<ClassSet>(64 * 8));
            classes.push_back({element, owned.back().get()});
        }
    }
    // Each class's walk only reads the program and fills a set of its own:
    // many are walked side by side.
    const size_t workers = classes.size() >= kSideBySideClassWalks ? kBuildStepWorkers : 1;
    gForEachSideBySide(classes.size(), workers, [&classes](size_t k, size_t) {
        DependencyWalk{*classes[k].dependencies, classes[k].element, true}.Run(classes[k].element);
    });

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
            DependencyWalk{set, nullptr, true}.Run(element);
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
