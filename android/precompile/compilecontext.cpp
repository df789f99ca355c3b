/*
 * Caches the element list of a declaration-only walk over all kinds, so that repeated walks can
 * replay the list instead of walking the documents again. Collection is armed by
 * BeginDeclarationList, fills during the next matching Walk, and only counts when that walk runs
 * to its end; EndDeclarationList turns it off and frees the list. The file also builds the
 * preprocessor's reserved names from the target's keywords, formats a resolved type as text, and
 * finds the variable a statement assigns by following member operands.
 */
#include "android/precompile/compilecontext.h"

#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"
#include "platform/wtext.h"

namespace {

// The walk that makes the list of declarations: each element called back
// for is listed. A walk cut short (an element's children skipped, or the
// walk stopped) leaves the list unfinished.
struct DeclarationCollector {
    // The caller's callback and context, called for each element after it has been listed.
    PrgWalkCallback callback;
    void* context;
    std::vector<CPrgElement*>* declarations;
    bool whole = true;
};

// Lists the element before asking the caller, so even an element whose answer skips or stops is on
// the list; whole is cleared then, and the list is not used.
int CollectDeclaration(void* collector_pointer, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                       intptr_t arg2) {
    auto& collector = *static_cast<DeclarationCollector*>(collector_pointer);
    collector.declarations->push_back(element);
    const int answer = collector.callback(collector.context, element, data, arg1, arg2);
    if (answer == PRG_WALK_SKIP || answer == PRG_WALK_STOP) collector.whole = false;
    return answer;
}

// Climbs through parent groups; false at the top, and false when element is ancestor itself.
bool IsBelow(const CPrgElement* element, const CPrgElement* ancestor) {
    for (const CPrgElementGroup* group = element->GetParentGroup(); group;) {
        const CPrgElement* parent = group->GetParentElement();
        if (parent == ancestor) return true;
        group = parent ? parent->GetParentGroup() : nullptr;
    }
    return false;
}

}  // namespace

// These const members change the list state, so those fields must be mutable. Collection starts
// with the next declaration-only walk over all kinds.
void PRG_ELEMENT_WALK_CONTEXT::BeginDeclarationList() const {
    list_state_ = ListState::kCollect;
    declarations_.clear();
}

// Gives the list's memory back; walks then go to the documents each time.
void PRG_ELEMENT_WALK_CONTEXT::EndDeclarationList() const {
    list_state_ = ListState::kOff;
    declarations_.clear();
    declarations_.shrink_to_fit();
}

// Replays the list with each element's current compiling data. A skip jumps over the following
// entries that lie below the element, which relies on an element's descendants coming directly
// after it. Returns true only when stopped, like Walk.
bool PRG_ELEMENT_WALK_CONTEXT::WalkListedDeclarations(PrgWalkCallback callback, intptr_t arg1, intptr_t arg2) const {
    for (size_t i = 0; i < declarations_.size(); ++i) {
        CPrgElement* element = declarations_[i];
        const int answer = callback(context, element, element->GetCompilingData(), arg1, arg2);
        if (answer == PRG_WALK_STOP) return true;
        if (answer == PRG_WALK_SKIP)
            while (i + 1 < declarations_.size() && IsBelow(declarations_[i + 1], element)) ++i;
    }
    return false;
}

bool PRG_ELEMENT_WALK_CONTEXT::Walk(int32_t kind, uint32_t flags, PrgWalkCallback callback, intptr_t arg1,
                                    intptr_t arg2) const {
    if (!documents || !callback) return false;
    // Only kind -1 with flags exactly PRG_WALK_DECLARATIONS_ONLY uses or builds the list; any
    // other walk goes to the documents.
    const bool over_declarations = kind == -1 && flags == PRG_WALK_DECLARATIONS_ONLY;
    // The list is reused only when it was made with the same skip_restored setting, which decides
    // which elements are visited.
    if (over_declarations && list_state_ == ListState::kListed && list_skip_restored_ == skip_restored)
        return WalkListedDeclarations(callback, arg1, arg2);
    DeclarationCollector collector{callback, context, &declarations_};
    const bool collect = over_declarations && list_state_ == ListState::kCollect;
    if (collect) {
        declarations_.clear();
        // While collecting, the walker calls CollectDeclaration with the collector as its context,
        // which lists the element and then forwards to the caller.
        callback = CollectDeclaration;
    }
    PRG_ELEMENT_WALKER walker;
    walker.callback = callback;
    walker.context = context;
    walker.type_filter = kind;
    walker.flags = flags;
    walker.arg1 = arg1;
    walker.arg2 = arg2;
    if (collect) walker.context = &collector;
    const bool stopped = gWalkDocumentElements(*documents, walker, skip_restored);
    // Only a walk that ran to the end without skips or stops marks the list complete; otherwise
    // the state stays kCollect and the next such walk collects anew.
    if (collect && collector.whole) {
        list_state_ = ListState::kListed;
        list_skip_restored_ = skip_restored;
    }
    return stopped;
}

void CCompilePreprocessor::NoteFinalText(const CPrgElement* element) {
    // A null element or one without a document adds nothing.
    if (const CPrgDocData* doc = element ? element->GetDocument() : nullptr) final_text_documents.insert(doc);
}

CCompilePreprocessor::CCompilePreprocessor(ICompileHelper* compiler, const TARGET_LANGUAGE_DESC* target,
                                           const void* short_names)
    : names(compiler, short_names), passes(gDefaultPreprocessPasses()) {
    walker.context = this;
    request.short_names = short_names;
    request.target_language = target;
    if (target && target->keywords) {
        // Keywords are reserved up to the first entry with a null or empty name; the snapshot is
        // taken only after all of them are in.
        for (const BUILTIN_NAME* entry = target->keywords; entry->name && entry->name[0]; ++entry)
            names.AddReservedName(entry->name);
    }
    names.TakeReservedSnapshot();
}

const char16_t* gFormatResolvedTypeText(const CPrgElementCompilingData& data, CMemBuffer& out) {
    out.Free();
    // A basic type in range prints its keyword name. When gGetBuiltinKeyword gives null, the class
    // type is tried instead.
    if (const BUILTIN_KEYWORD* keyword =
            data.basic_type >= 0 && data.basic_type <= kBuiltinLastBasicType ? gGetBuiltinKeyword(data.basic_type)
                                                                              : nullptr) {
        out.SetText(keyword->name);
    } else if (data.class_type) {
        const char16_t* package = data.class_type->GetPackageName();
        // The package is printed only when it is longer than one unit.
        if (gTextLen(package) > 1) {
            out.SetText(package);
            out.AppendChar(u'.');
        }
        out.AppendText(data.class_type->GetText());
    } else {
        // With neither a keyword nor a class type the text stays empty, and no dimensions are
        // added.
        return out.GetText();
    }
    // Dimensions follow a space, one bracket pair each, with the size only when nonzero, and at
    // most kPrgMaxResolvedDimensions of them: type T with dimensions {3, 0} gives "T [3][]".
    if (data.dimension_count > 0) {
        out.AppendChar(u' ');
        for (int64_t i = 0; i < data.dimension_count && i < kPrgMaxResolvedDimensions; ++i) {
            out.AppendChar(u'[');
            if (data.dimensions[i] != 0) out.AppendInt(data.dimensions[i]);
            out.AppendChar(u']');
        }
    }
    return out.GetText();
}

namespace {

// Operand nesting of a program stays far below this; the bound only keeps a
// damaged tree from running away.
constexpr int kMaxOperandDepth = 256;

// The recorded assigned_variable wins. Otherwise a kBuiltinMember descends into its last operand
// and a kBuiltinArrayMember into its first. No data, fewer than two operands, or a depth beyond
// kMaxOperandDepth gives null.
CPrgElement* AssignedVariable(const CPrgElement* statement, int depth) {
    if (!statement || depth > kMaxOperandDepth) return nullptr;
    const CPrgElementCompilingData* data = statement->GetCompilingData();
    if (!data) return nullptr;
    if (data->assigned_variable) return data->assigned_variable;
    if (data->statement_kind != kBuiltinMember && data->statement_kind != kBuiltinArrayMember) return nullptr;
    const CPrgElementGroup* operands = statement->GetChildGroup(0);
    if (!operands || operands->GetCount() < 2) return nullptr;
    const CPrgElement* operand =
        operands->GetElementAt(data->statement_kind == kBuiltinMember ? operands->GetCount() - 1 : 0);
    return AssignedVariable(operand, depth + 1);
}

}  // namespace

CPrgElement* gGetAssignedVariable(const CPrgElement* statement) { return AssignedVariable(statement, 0); }

// True only when the resolved element is a variable; an assigned element of any other type gives
// false.
bool gAssignsVariable(const CPrgElement* statement) {
    const CPrgElement* variable = gGetAssignedVariable(statement);
    return variable && variable->GetType() == PRG_VARIABLE;
}
