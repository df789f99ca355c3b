// Name resolution inside statements: locals, class members along the base
// chain, the readings of a dotted name, and arguments that name a type.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/stmtchecks.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Bounds every walk up a base-class chain, so a chain that loops back on itself still ends.
constexpr int kMaxBaseChain = 4096;

// Searches the whole built-in keyword table.
bool IsKeyword(const char16_t* text) {
    return gLookupBuiltinKeyword(text, -1, 0, kBuiltinKeywordCount - 1) != nullptr;
}

bool NameIs(const CPrgElement* element, const char16_t* name) { return gTextCmp(element->GetText(), name) == 0; }

// A member accessed from a static method must itself be static.
bool IsInStaticMethod(const CPrgElement* element) {
    const CPrgElement* method = element->FindEnclosingMethod();
    return method && (method->GetDeclFlags() & PRG_DECL_STATIC);
}

const CPrgElement* BaseOf(const CPrgElement* class_element) {
    const CPrgElementCompilingData* data = class_element->GetCompilingData();
    return data ? data->base_class : nullptr;
}

// The class of a member's resolved type when it is a class without array
// dimensions; null otherwise.
CPrgElement* ClassTypeOf(const CPrgElement* member) {
    const CPrgElementCompilingData* data = member ? member->GetCompilingData() : nullptr;
    return data && data->class_type && data->dimension_count == 0 ? data->class_type : nullptr;
}

// One reading of a dotted name.
struct Reading {
    // The index of the segment that names the class: 0 for a plain class name, the package's part
    // count for a package-qualified one, and -1 for the variable reading.
    int class_index = -1;
    CPrgElement* class_element = nullptr;
    // The member the last segment reached; null when this reading fails.
    CPrgElement* member = nullptr;
};

// Walks the segments after `from` - 1 starting in `current`; the member the
// last segment reaches, or null.
CPrgElement* WalkMembers(const CPrgElement* element, const char16_t* const* segments, int count, const bool* flags,
                         int from, CPrgElement* current, bool static_first) {
    // Private members are visible only while walking the element's own class. Only the first
    // member after a class name must be static.
    const CPrgElement* own = element->FindEnclosingClass();
    CPrgElement* member = nullptr;
    for (int i = from; i < count && current; ++i) {
        const bool flagged = flags && flags[i];
        const bool public_only = current != own;
        const bool static_only = static_first && i == from;
        member = nullptr;
        // Flagged segments are calls, so they match only methods. Unflagged segments try fields
        // first, and methods only for the last segment and only when no flags array was given.
        if (!flagged)
            member = gFindClassMember(current, segments[i], PRG_CONSTANT, PRG_VARIABLE, public_only, static_only);
        if (flagged || (!member && i == count - 1 && !flags))
            member = gFindClassMember(current, segments[i], PRG_METHOD, PRG_METHOD, public_only, static_only);
        if (!member) return nullptr;
        if (i == count - 1) return member;
        // A method in the middle of the name, or a field that is not a non-array class, ends the
        // walk with null. Example: for "A.b.c" from index 1, field b of A must be of some class
        // that has c.
        current = member->GetType() == PRG_METHOD ? nullptr : ClassTypeOf(member);
    }
    return nullptr;
}

CPrgElement* FindSingleClass(const CPrgDocList& documents, const CPrgElement* element, const char16_t* package,
                             const char16_t* name) {
    CMemBuffer matches(8 * 8);
    gFindClassByQualifiedName(documents, element, package, gPrgTextHash(package), name, gPrgTextHash(name), &matches);
    // Only a unique match counts; zero or several matches answer null.
    return matches.GetItemCount() == 1 ? static_cast<CPrgElement*>(matches.GetPointerAt(0)) : nullptr;
}

}  // namespace

// The distinct package names of a run's documents in the order they first
// appear, each with its dot-separated parts, found by their first part.
class CCompilePackageIndex {
public:
    struct Package {
        std::u16string name;
        std::vector<std::u16string> parts;
    };

    // Duplicate package names are skipped by their full text. Each name is split at its dots and
    // empty parts are dropped. Example: "a.bc" gives "a" (dot at 1) and "bc" (dot at npos, end 4),
    // after which start 5 ends the loop.
    explicit CCompilePackageIndex(const CPrgDocList& documents) : documents_(&documents), count_(documents.GetCount()) {
        std::unordered_map<std::u16string, size_t> seen;
        for (int64_t d = 0; d < documents.GetCount(); ++d) {
            const CPrgDocData* doc = documents.GetAt(d)->doc;
            const CPrgElement* package = doc ? doc->GetPackageElement() : nullptr;
            if (!package) continue;
            std::u16string name = package->GetText();
            if (!seen.emplace(name, packages_.size()).second) continue;
            Package entry{name, {}};
            for (size_t start = 0; start <= name.size();) {
                size_t dot = name.find(u'.', start);
                if (dot == std::u16string::npos) dot = name.size();
                if (dot > start) entry.parts.push_back(name.substr(start, dot - start));
                start = dot + 1;
            }
            // A name with no parts is kept in the list but cannot be found by first part.
            if (!entry.parts.empty()) by_first_part_[entry.parts[0]].push_back(packages_.size());
            packages_.push_back(std::move(entry));
        }
    }
    bool IsFor(const CPrgDocList& documents) const {
        // Reuse is tested by the list object's identity and its document count.
        return documents_ == &documents && count_ == documents.GetCount();
    }
    // The packages whose first part is `first`, in document order; null when none.
    const std::vector<size_t>* WithFirstPart(const char16_t* first) const {
        auto at = by_first_part_.find(std::u16string(first));
        return at == by_first_part_.end() ? nullptr : &at->second;
    }
    const Package& At(size_t i) const { return packages_[i]; }

private:
    const CPrgDocList* documents_;
    int64_t count_;
    std::vector<Package> packages_;
    std::unordered_map<std::u16string, std::vector<size_t>> by_first_part_;
};

CPrgElement* gFindLocalDeclaration(const CPrgElement* element, const char16_t* name) {
    // From an operand up to its statement line.
    const CPrgElement* current = element;
    while (current->IsStatementArgument() && current->GetParentElement()) current = current->GetParentElement();
    // The search climbs one level per round. Within a body (child group 1), only earlier siblings
    // are searched and the nearest one wins, so a declaration after the use is never found.
    for (int depth = 0; current && depth < 100000; ++depth) {
        const CPrgElement* parent = current->GetParentElement();
        const CPrgElementGroup* group = current->GetParentGroup();
        if (!parent || !group) return nullptr;
        if (parent->GetType() == PRG_CLASS) return nullptr;  // a member has no locals
        if (current->GetParentGroupIndex() == 1) {
            for (int64_t i = group->IndexOfElement(current) - 1; i >= 0; --i) {
                CPrgElement* e = group->GetElementAt(i);
                if ((e->GetType() == PRG_CONSTANT || e->GetType() == PRG_VARIABLE) && NameIs(e, name)) return e;
            }
        }
        // At the method, its parameters are searched last, and the search stops there.
        if (parent->GetType() == PRG_METHOD) {
            const CPrgElementGroup* parameters = parent->GetChildGroup(0);
            for (int64_t i = 0; parameters && i < parameters->GetCount(); ++i)
                if (NameIs(parameters->GetElementAt(i), name)) return parameters->GetElementAt(i);
            return nullptr;
        }
        current = parent;
    }
    return nullptr;
}

CPrgElement* gFindClassMember(const CPrgElement* class_element, const char16_t* name, int32_t kind, int32_t kind2,
                              bool public_only, bool static_only) {
    int steps = 0;
    // The search starts at the class itself and follows each base in turn. Within a class, the
    // first member in declaration order wins.
    for (const CPrgElement* c = class_element; c && steps < kMaxBaseChain; c = BaseOf(c), ++steps) {
        const CPrgElementGroup* members = c->GetChildGroup(1);
        for (int64_t i = 0; members && i < members->GetCount(); ++i) {
            CPrgElement* m = members->GetElementAt(i);
            if ((m->GetType() != kind && m->GetType() != kind2) || !NameIs(m, name)) continue;
            // Members of a base class match only when they are public.
            if ((public_only || steps > 0) && !(m->GetDeclFlags() & PRG_DECL_PUBLIC)) continue;
            // Constants pass a static-only search without the static flag.
            if (static_only && m->GetType() != PRG_CONSTANT && !(m->GetDeclFlags() & PRG_DECL_STATIC)) continue;
            return m;
        }
    }
    return nullptr;
}

CPrgElement* gFindVariableInScope(const CPrgElement* element, const char16_t* name) {
    if (CPrgElement* local = gFindLocalDeclaration(element, name)) return local;
    const CPrgElement* class_element = element->FindEnclosingClass();
    if (!class_element) return nullptr;
    // Inside its own class, private fields are visible too.
    return gFindClassMember(class_element, name, PRG_CONSTANT, PRG_VARIABLE, false, IsInStaticMethod(element));
}

bool gResolveMemberName(CCompilePreprocessor& context, CPrgElement* element, const char16_t* const* segments,
                        int count, const bool* call_flags, int* class_index, CPrgElement** class_element) {
    *class_index = -1;
    *class_element = nullptr;
    // Answers false only when the name is ambiguous. A short name, a call as the first segment, or
    // no documents leaves the outputs at -1 and null.
    if (count < 2 || (call_flags && call_flags[0]) || !context.documents) return true;
    for (int i = 0; i < count; ++i)
        if (!gIsValidName(segments[i]) || IsKeyword(segments[i])) return true;

    Reading readings[3];
    // A: the first segment is a class of the element's package context.
    if (CPrgElement* cls = FindSingleClass(*context.documents, element, u"", segments[0])) {
        readings[0] = {0, cls, WalkMembers(element, segments, count, call_flags, 1, cls, true)};
    }
    // B: the leading segments are the package of a document of the run.
    // (The index lasts for a run, whose documents keep their packages;
    // outside a run it is made for the one question.)
    std::shared_ptr<CCompilePackageIndex> packages = context.package_index;
    // The index is rebuilt when it was made for another list. It is kept on the context only when
    // a compile cache is in use.
    if (!packages || !packages->IsFor(*context.documents)) {
        packages = std::make_shared<CCompilePackageIndex>(*context.documents);
        if (context.compile_cache) context.package_index = packages;
    }
    if (const std::vector<size_t>* candidates = packages->WithFirstPart(segments[0])) {
        for (size_t p : *candidates) {
            const CCompilePackageIndex::Package& package = packages->At(p);
            const int k = int(package.parts.size());
            // A package of k parts needs at least a class segment and a member segment after it.
            // Example: package a.b needs four segments, as in a.b.C.m.
            if (count < k + 2) continue;
            bool equal = true;
            for (int i = 0; i < k && equal; ++i)
                equal = package.parts[i] == segments[i] && !(call_flags && call_flags[i]);
            if (!equal) continue;
            if (CPrgElement* cls = FindSingleClass(*context.documents, element, package.name.c_str(), segments[k])) {
                readings[1] = {k, cls, WalkMembers(element, segments, count, call_flags, k + 1, cls, true)};
                // The first package, in document order, that gives a unique class wins.
                break;
            }
        }
    }
    // C: the first segment is a variable, only when a class reading reached a member.
    if (readings[0].member || readings[1].member) {
        // Reading C: the first segment as a variable, starting at that variable's class type
        // without the static rule.
        if (CPrgElement* variable = gFindVariableInScope(element, segments[0]))
            readings[2] = {-1, nullptr,
                           WalkMembers(element, segments, count, call_flags, 1, ClassTypeOf(variable), false)};
    }

    int results = 0;
    for (const Reading& r : readings) results += r.member ? 1 : 0;
    // Two or more readings make the name ambiguous. Message 119 is reported at the use, and 120
    // numbers each candidate member.
    if (results >= 2) {
        gReportPreprocessMessage(&context, element, 119, segments[count - 1]);
        int number = 0;
        for (const Reading& r : readings)
            if (r.member) gReportPreprocessMessage(&context, r.member, 120, ++number, r.member->GetText());
        return false;
    }
    // Only a class reading (A or B) sets the outputs.
    for (int i = 0; i < 2; ++i) {
        if (results == 1 && readings[i].member) {
            *class_index = readings[i].class_index;
            *class_element = readings[i].class_element;
        }
    }
    return true;
}

bool gResolveStatementName(CCompilePreprocessor& context, CPrgElement* statement, int* class_index,
                           CPrgElement** class_element) {
    *class_index = -1;
    *class_element = nullptr;
    const CPrgElementGroup* operands = statement->GetChildGroup(0);
    const int count = operands ? int(operands->GetCount()) : 0;
    if (count < 2) return true;
    std::vector<const char16_t*> segments(count);
    // A non-raw operand is treated as a call segment.
    std::unique_ptr<bool[]> flags(new bool[count]);
    for (int i = 0; i < count; ++i) {
        const CPrgElement* operand = operands->GetElementAt(i);
        segments[i] = operand->GetText();
        flags[i] = operand->GetSubkind() != PRG_SUBKIND_RAW;
    }
    return gResolveMemberName(context, statement, segments.data(), count, flags.get(), class_index, class_element);
}

bool gResolveTypeNameArgument(CCompilePreprocessor& context, CPrgElement* argument, uint32_t flags) {
    CPrgElementCompilingData& data = gEnsureCompilingData(argument);
    const char16_t* text = argument->GetText();
    // An empty argument reports 130.
    if (!text[0]) {
        gReportPreprocessMessage(&context, argument, 130);
        return false;
    }
    const BUILTIN_KEYWORD* keyword = gLookupBuiltinKeyword(text, -1, 0, kBuiltinKeywordCount - 1);
    // A basic type keyword is accepted only when TYPE_ARG_BASIC is set.
    if ((flags & TYPE_ARG_BASIC) && keyword && keyword->id <= kBuiltinLastBasicType) {
        data.basic_type = keyword->id;
        data.flags |= PRG_CDATA_NAMES_TYPE;
        return true;
    }
    if (flags & TYPE_ARG_CLASS) {
        std::u16string name;
        if (argument->GetSubkind() == PRG_SUBKIND_RAW && gIsValidName(text) && !keyword) {
            name = text;
        } else if (keyword && keyword->id == kBuiltinMember) {
            const CPrgElementGroup* parts = argument->GetChildGroup(0);
            const int64_t count = parts ? parts->GetCount() : 0;
            // Fewer than two parts reports 106 with the required count 2 and the count found.
            if (count < 2) {
                gReportPreprocessMessage(&context, argument, 106, keyword->name, 2, int32_t(count));
                return false;
            }
            for (int64_t i = 0; i < count; ++i) {
                CPrgElement* part = parts->GetElementAt(i);
                // A part that is not a raw valid name, or that is a keyword, reports 110 at that
                // part.
                if (part->GetSubkind() != PRG_SUBKIND_RAW || !gIsValidName(part->GetText()) ||
                    IsKeyword(part->GetText())) {
                    gReportPreprocessMessage(&context, part, 110, part->GetText());
                    return false;
                }
                if (i) name += u'.';
                name += part->GetText();
            }
            argument->SetChildGroup(0, nullptr);
            argument->SetSubkind(PRG_SUBKIND_RAW);
            argument->SetText(name.c_str());
        }
        if (!name.empty()) {
            CPrgElement* found = gResolveClassTypeName(context, argument, name.c_str(), argument);
            if (!found) return false;
            // A resolved class clears any basic type on the argument.
            data.basic_type = -1;
            data.class_type = found;
            data.flags |= PRG_CDATA_NAMES_TYPE;
            return true;
        }
    }
    // Also reached by a basic keyword when only classes are allowed, or when no class was
    // requested at all.
    gReportPreprocessMessage(&context, argument, 110, text);
    return false;
}
