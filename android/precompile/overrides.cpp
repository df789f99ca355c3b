// Method overrides and name scopes of one class: member names are unique in
// the class and against the public members of its bases, a redefined public
// base method keeps its form, a redefined virtual method becomes virtual,
// and names declared in method bodies hide nothing already in scope.
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/methodchecks.h"
#include "android/precompile/stmtchecks.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"

namespace {

using ScopeList = std::vector<CPrgElement*>;

// Declarations are the element types from PRG_PACKAGE through PRG_METHOD in enum order. Other
// elements are either skipped or, for statements, descended into.
bool IsDeclaration(const CPrgElement* e) { return e->GetType() >= PRG_PACKAGE && e->GetType() <= PRG_METHOD; }

// Same result type and parameter types; the static flag is compared apart.
bool SameForm(const CPrgElement* a, const CPrgElement* b) {
    // Group 0 holds the parameters. The compiling data of each element holds its resolved result
    // type, which is compared together with the parameter count.
    if (a->GetChildCount(0) != b->GetChildCount(0) ||
        !gIsSameResolvedType(a->GetCompilingData(), b->GetCompilingData()))
        return false;
    for (int64_t i = 0; i < a->GetChildCount(0); ++i)
        if (!gIsSameResolvedType(a->GetChildGroup(0)->GetElementAt(i)->GetCompilingData(),
                      b->GetChildGroup(0)->GetElementAt(i)->GetCompilingData()))
            return false;
    return true;
}

void CheckStatementBlockNames(CCompilePreprocessor& context, CPrgElement* statement, ScopeList& scope);

// A declaration whose name is already in scope (a class member, a base member or an earlier local)
// is reported and not added. Later lookups therefore keep finding the first declaration.
void CheckBlockNames(CCompilePreprocessor& context, CPrgElementGroup* group, ScopeList& scope) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (IsDeclaration(e)) {
            const int64_t at = gFindMemberInList(scope, e);
            if (at >= 0) gReportDuplicateName(context, e, scope[at]);
            else scope.push_back(e);
        } else if (e->GetType() == PRG_STATEMENT) {
            CheckStatementBlockNames(context, e, scope);
        }
    }
}

void CheckStatementBlockNames(CCompilePreprocessor& context, CPrgElement* statement, ScopeList& scope) {
    // Cutting the scope back to this length drops the names declared in the statement's group 1.
    // Sibling blocks can then reuse a name without a false duplicate.
    const size_t length = scope.size();
    CheckBlockNames(context, statement->GetChildGroup(1), scope);
    scope.resize(length);
}

// A public member of a base class against the class's scope.
void CheckBaseMember(CCompilePreprocessor& context, CPrgElement* class_element, CPrgElement* base, CPrgElement* m,
                     ScopeList& scope) {
    // A base member not yet in scope is added, so a base further up the chain with the same name
    // is then matched against it.
    const int64_t at = gFindMemberInList(scope, m);
    if (at < 0) {
        scope.push_back(m);
        return;
    }
    CPrgElement* d = scope[at];
    // The match belongs to a nearer base rather than to this class, so that base already shadows
    // this member and nothing is reported.
    if (d->FindEnclosingClass() != class_element) return;  // a nearer base has it
    if (m->GetType() != PRG_METHOD || d->GetType() != PRG_METHOD) {
        gReportDuplicateName(context, m, d);
        return;
    }
    const bool same_static = (m->GetDeclFlags() & PRG_DECL_STATIC) == (d->GetDeclFlags() & PRG_DECL_STATIC);
    const bool virtual_base = m->GetCompilingData() && (m->GetCompilingData()->flags & PRG_CDATA_VIRTUAL);
    // The redefinition passes only with the same static flag and the same form. Over a virtual
    // base method the class method becomes virtual and, after message 8, public. Over a
    // non-virtual one it must already be public.
    if (same_static && SameForm(m, d)) {
        if (virtual_base) {
            gEnsureCompilingData(d).flags |= PRG_CDATA_VIRTUAL;
            if (!(d->GetDeclFlags() & PRG_DECL_PUBLIC)) {
                gReportPreprocessMessage(&context, d, 8);
                d->SetDeclFlags(d->GetDeclFlags() | PRG_DECL_PUBLIC);
            }
            return;
        }
        if (d->GetDeclFlags() & PRG_DECL_PUBLIC) return;
    }
    // Any other clash puts message 63 on the base member and message 64 on the class member.
    gReportPreprocessMessage(&context, m, 63, base->GetText(), m->GetText(), class_element->GetText());
    gReportPreprocessMessage(&context, d, 64, d->GetText());
}

}  // namespace

// Hashes are compared first and texts second. The scan answers the first matching position, or -1.
int64_t gFindMemberInList(const std::vector<CPrgElement*>& scope, const CPrgElement* element) {
    for (size_t i = 0; i < scope.size(); ++i)
        if (scope[i]->GetTextHash() == element->GetTextHash() && gTextCmp(scope[i]->GetText(), element->GetText()) == 0)
            return int64_t(i);
    return -1;
}

// The phases run in order: class members among themselves, then against the class name, then
// against the base chain, then method bodies. Each phase checks against the scope the earlier
// phases built.
int gCheckMethodOverrides(void* context_pointer, CPrgElement* class_element, CPrgElementCompilingData* data, intptr_t,
                          intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    ScopeList scope;
    CPrgElementGroup* members = class_element->GetChildGroup(1);
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        CPrgElement* member = members->GetElementAt(i);
        if (!IsDeclaration(member)) continue;
        const int64_t at = gFindMemberInList(scope, member);
        if (at >= 0) gReportDuplicateName(context, member, scope[at]);
        else scope.push_back(member);
    }
    for (CPrgElement* member : scope)
        if (gTextCmp(member->GetText(), class_element->GetText()) == 0) gReportDuplicateName(context, class_element, member);

    CPrgElement* previous = class_element;
    int steps = 0;
    // The chain is followed at most 4096 steps, so a cycle that never reaches the class's own name
    // still ends.
    for (CPrgElement* base = data ? data->base_class : nullptr; base && steps < 4096; ++steps) {
        if (gTextCmp(base->GetText(), class_element->GetText()) == 0) {
            // A base with the class's own name closes a cycle. Clearing the link that led to it
            // cuts the cycle for later passes.
            gEnsureCompilingData(previous).base_class = nullptr;
            gReportDuplicateName(context, class_element, base);
            break;
        }
        const CPrgElementGroup* base_members = base->GetChildGroup(1);
        for (int64_t i = 0; base_members && i < base_members->GetCount(); ++i) {
            CPrgElement* m = base_members->GetElementAt(i);
            if (IsDeclaration(m) && (m->GetDeclFlags() & PRG_DECL_PUBLIC))
                CheckBaseMember(context, class_element, base, m, scope);
        }
        previous = base;
        base = base->GetCompilingData() ? base->GetCompilingData()->base_class : nullptr;
    }

    // Parameters (group 0) and body (group 1) are checked against the class and base names. The
    // scope is then cut back, so the locals of one method never meet those of the next.
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        CPrgElement* method = members->GetElementAt(i);
        if (method->GetType() != PRG_METHOD) continue;
        const size_t length = scope.size();
        CheckBlockNames(context, method->GetChildGroup(0), scope);
        CheckBlockNames(context, method->GetChildGroup(1), scope);
        scope.resize(length);
    }
    return PRG_WALK_CONTINUE;
}
