// Base classes: the base named by a class is resolved and checked against
// it, and cycles in the chains are reported and cut, so that every class
// ends with a finite chain of base classes.
#include <unordered_set>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"

namespace {

bool IsConstantClass(const CPrgElement* class_element) {
    const CPrgElementCompilingData* data = class_element->GetCompilingData();
    return data && data->const_class_type >= 0;
}

}  // namespace

void gCheckBaseClassName(CCompilePreprocessor& context, CPrgElement* class_element, CPrgElementCompilingData& data) {
    const char16_t* base_name = class_element->GetRemarkText();
    bool support[8];
    DATA_TYPE_REF type;
    int result = gParseDataTypeName(base_name, type, gGetBasicTypeSupport(context, support), true);
    CPrgElement* base = nullptr;
    if (result != kParseOk)
        gReportPreprocessMessage(&context, class_element, result);
    else if (!type.IsClassType())
        gReportPreprocessMessage(&context, class_element, 69, class_element->GetText(), base_name);
    else
        base = gFindClassForType(context, class_element, type, class_element);
    gFreeDataTypeName(type);
    if (!base) return;

    const bool constant = IsConstantClass(class_element);
    if (!constant && IsConstantClass(base))
        gReportPreprocessMessage(&context, class_element, 70, base->GetText());
    else if (constant && !IsConstantClass(base))
        gReportPreprocessMessage(&context, class_element, 71, class_element->GetText());
    else
        data.base_class = base;
}

int gCheckBaseClassCycle(void* context_pointer, CPrgElement* class_element, CPrgElementCompilingData*, intptr_t,
                         intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    std::vector<CPrgElement*> chain;
    std::unordered_set<const CPrgElement*> seen;
    for (CPrgElement* current = class_element; current;) {
        if (!seen.insert(current).second) {
            // The cycle runs from the repeated class to the end of the chain;
            // the classes that only lead into it are not part of it.
            size_t first = 0;
            while (chain[first] != current) ++first;
            for (size_t i = first; i < chain.size(); ++i) {
                CPrgElement* base = chain[i]->GetCompilingData()->base_class;
                gReportPreprocessMessage(&context, chain[i], i == first ? 74 : 75, chain[i]->GetText(),
                                         base->GetText());
            }
            chain.back()->GetCompilingData()->base_class = nullptr;
            break;
        }
        chain.push_back(current);
        const CPrgElementCompilingData* data = current->GetCompilingData();
        current = data ? data->base_class : nullptr;
    }
    return PRG_WALK_CONTINUE;
}
