// Whole methods after their statements are typed: what is referenced at
// all, unused locals, event definition bodies, return paths, locals read
// before any assignment, and event receivers bound to their events.
#include <functional>
#include <string>

#include "android/precompile/compilecontext.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/methodchecks.h"
#include "android/precompile/stmtchecks.h"
#include "android/precompile/stmtinternal.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Only elements whose type lies from PRG_PACKAGE to PRG_METHOD get PRG_CDATA_REFERENCED; a null
// target or any other kind is ignored. IsUnusedLocal reads this flag, so a local that was never
// marked here is deleted.
void Mark(CPrgElement* target) {
    if (target && target->GetType() >= PRG_PACKAGE && target->GetType() <= PRG_METHOD)
        gEnsureCompilingData(target).flags |= PRG_CDATA_REFERENCED;
}

// The constant condition of a statement: 1 真, 0 假, -1 none or not constant.
int ConstantCondition(const CPrgElement* statement) {
    // Reads only the first operand's compiling data: both the constant flag and a statement_kind
    // of the true or false keyword are needed. A constant of any other kind answers -1, the same
    // as no condition at all.
    if (statement->GetChildCount(0) < 1) return -1;
    const CPrgElementCompilingData* data = statement->GetChildGroup(0)->GetElementAt(0)->GetCompilingData();
    if (!data || !(data->flags & PRG_CDATA_CONSTANT)) return -1;
    return data->statement_kind == kBuiltinTrue ? 1 : data->statement_kind == kBuiltinFalse ? 0 : -1;
}

// A condition is present when the first operand has text or has operands of its own. FlowWalk uses
// this to treat an "另如" without one as the final branch, which is always entered.
bool HasCondition(const CPrgElement* statement) {
    if (statement->GetChildCount(0) < 1) return false;
    const CPrgElement* condition = statement->GetChildGroup(0)->GetElementAt(0);
    return condition->GetText()[0] || condition->GetChildCount(0) > 0;
}

// --- lines after a statement that never ends normally ---

// Whether a "跳出循环" in the body leaves this loop (not one inside it).
bool BreaksOut(const CPrgElementGroup* body) {
    // Recursion goes into the bodies of branches and plain blocks but not into nested "判断循环" or
    // for-loops, because a break inside them leaves only the inner loop. A null body answers
    // false.
    for (int64_t i = 0; body && i < body->GetCount(); ++i) {
        const CPrgElement* e = body->GetElementAt(i);
        if (e->GetType() != PRG_STATEMENT) continue;
        const int32_t id = gBuiltinKeywordOf(e);
        if (id == kBuiltinBreak) return true;
        if (id != kBuiltinWhile && id != kBuiltinFor && BreaksOut(e->GetChildGroup(1))) return true;
    }
    return false;
}

// Empties the lines of a block that follow a statement Java finds never
// ending normally (a "返回", a jump, a branch chain with a final "另如"
// whose every branch so ends, a "判断循环(真)" that nothing leaves, a plain
// block that so ends): Java refuses such lines as unreachable, as the
// checks empty the lines after a "返回". Bodies first. Answers whether the
// block can end normally.
bool EmptyLinesAfterAbruptEnds(CPrgElementGroup* group) {
    // Carried from line to line through one "如果"/"另如" chain. Each "如果" starts it again, and any
    // branch whose body can end normally clears it for the rest of the chain.
    bool chain_abrupt = false;  // every branch of the chain so far never ends normally
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() != PRG_STATEMENT) continue;
        // Bodies are emptied before their owner is judged, so body_ends already reflects inner
        // returns. It is false when the body can never end normally.
        const bool body_ends = EmptyLinesAfterAbruptEnds(e->GetChildGroup(1));
        const int32_t id = e->IsTextEmptyOrComment() ? -1 : gBuiltinKeywordOf(e);
        // Lines that are comments, or were emptied earlier, take no part in the chain. The
        // exception is such a line with a body, which is a plain block.
        if (e->IsTextEmptyOrComment() && e->GetChildCount(1) == 0) continue;  // a comment or an emptied line
        bool abrupt = false;
        if (id == kBuiltinIf || id == kBuiltinElseIf) {
            // Example: "如果 a {返回}" sets it to true; a following "另如 b {x = 1}" has a body that
            // ends normally, so it becomes false and stays false to the chain's end.
            chain_abrupt = (id == kBuiltinIf || chain_abrupt) && !body_ends;
            CPrgElement* next = nullptr;
            // Finds the next real statement, skipping comments and emptied lines, to learn whether
            // the chain continues.
            for (int64_t j = i + 1; group && j < group->GetCount() && !next; ++j) {
                CPrgElement* candidate = group->GetElementAt(j);
                if (candidate->GetType() == PRG_STATEMENT &&
                    !(candidate->IsTextEmptyOrComment() && candidate->GetChildCount(1) == 0))
                    next = candidate;
            }
            // The chain is judged only at its last branch.
            if (next && gBuiltinKeywordOf(next) == kBuiltinElseIf) continue;  // the chain goes on
            // Only a final "另如" without a condition covers every case. Example: "如果 a {返回} 另如
            // {返回}" is abrupt, while a chain that ends in a conditional "另如", or a lone "如果", can
            // fall through.
            abrupt = id == kBuiltinElseIf && e->GetChildCount(0) == 0 && chain_abrupt;
        } else if (id == kBuiltinReturn || id == kBuiltinBreak || id == kBuiltinContinue) {
            abrupt = true;
        } else if (id == kBuiltinWhile) {
            // A true-constant loop that no "跳出循环" leaves never ends normally.
            abrupt = ConstantCondition(e) == 1 && !BreaksOut(e->GetChildGroup(1));
        } else if (id < 0) {
            // A comment-text line that still has a body is a block that always runs, so it is
            // abrupt exactly when its body is.
            abrupt = !body_ends;  // a plain block
        }
        if (!abrupt) continue;
        // Every later statement line in the same block is emptied, not removed. Non-statement
        // elements after it are left alone.
        for (int64_t j = i + 1; j < group->GetCount(); ++j) {
            CPrgElement* later = group->GetElementAt(j);
            if (later->GetType() == PRG_STATEMENT) stmt::EmptyStatement(later);
        }
        // The block cannot end normally, so the caller's body_ends becomes false.
        return false;
    }
    return true;
}

// --- the control-flow walk ---

enum Step { kNothing, kAssigned, kReadFirst };

// step(statement) for each statement on a path; step(nullptr) at the end of
// a path through the top group (false: the path fails).
struct FlowWalk {
    // The group whose end is the end of a whole path. Reaching the end of any other body continues
    // after that body's owner.
    CPrgElementGroup* top;
    // Marks each statement this walk has visited. A statement is stepped at most once per walk,
    // which is what ends the walk around loops.
    uint64_t stamp;
    // Called for every statement on a path, and with null at the end of a path through the top
    // group.
    std::function<Step(CPrgElement*)> step;
    // Current recursion depth, checked against a bound so that a damaged tree cannot exhaust the
    // stack.
    int depth = 0;

    // Answers false as soon as any path gets kReadFirst. True means every path from `start` was
    // cut by kAssigned or a return, or reached the end without kReadFirst.
    bool Walk(CPrgElementGroup* group, int64_t start) {
        if (++depth > 4000) return true;  // a tree this deep is damaged; stop quietly
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        for (int64_t i = start; group && i < group->GetCount(); ++i) {
            CPrgElement* e = group->GetElementAt(i);
            if (e->GetType() != PRG_STATEMENT) continue;
            CPrgElementCompilingData& data = gEnsureCompilingData(e);
            // A statement already stamped is already being explored by an earlier path, so this
            // path counts as fine. For example, a continue that re-enters its loop stops here.
            if (data.flow_stamp == stamp) return true;
            data.flow_stamp = stamp;
            const Step found = step(e);
            // The variable is assigned on this path, so nothing later on it can read it
            // unassigned.
            if (found == kAssigned) return true;
            if (found == kReadFirst) return false;
            const int32_t kind = gBuiltinKeywordOf(e);
            CPrgElementGroup* body = e->GetChildGroup(1);
            switch (kind) {
            case kBuiltinReturn:
                return true;
            case kBuiltinContinue:
            case kBuiltinBreak: {
                // A break or continue outside any loop simply ends the path.
                CPrgElement* loop = EnclosingLoop(e);
                if (!loop) return true;
                // A break continues after the loop. A continue walks again from the loop line
                // itself, whose stamp usually stops it at once.
                if (kind == kBuiltinBreak) return ContinueAfter(loop);
                return Walk(loop->GetParentGroup(), loop->GetParentGroup()->IndexOfElement(loop));
            }
            case kBuiltinIf:
            case kBuiltinWhile:
            case kBuiltinElseIf: {
                // A final "另如" is entered like a plain block. The end of its body continues after
                // the chain through ContinueAfter.
                if (kind == kBuiltinElseIf && !HasCondition(e)) {
                    if (body && !body->IsEmpty()) return Walk(body, 0);
                    break;
                }
                const int constant = ConstantCondition(e);
                // A false-constant condition skips the body, and the walk goes on to the next
                // line.
                if (constant == 0) break;
                // With a true-constant condition only the body runs. An empty "判断循环(真)" never
                // ends, so the path stops without failing.
                if (constant == 1) {
                    if (body && !body->IsEmpty()) return Walk(body, 0);
                    if (kind == kBuiltinWhile) return true;
                    break;
                }
                // A condition that is not constant has two paths: the body is walked first, then
                // the walk falls through to the next line. For a "如果", the following "另如" lines
                // are then walked one after another, so each branch is tried.
                if (body && !body->IsEmpty() && !Walk(body, 0)) return false;
                break;
            }
            // A for-loop body may run or not, so both the body and the following line are walked.
            case kBuiltinFor:
                if (body && !body->IsEmpty() && !Walk(body, 0)) return false;
                break;
            default:
                // A plain block (a branch that always runs) is entered.
                if (e->IsTextEmptyOrComment() && body && !body->IsEmpty()) return Walk(body, 0);
                break;
            }
        }
        // The end of the method's path is judged by step(nullptr). The read check treats it as
        // nothing; the return check answers kReadFirst there, so falling off the end fails.
        if (group == top) return step(nullptr) != kReadFirst;
        CPrgElement* owner = group ? group->GetParentElement() : nullptr;
        // Ending a group that no statement owns, such as a method's parameter side, ends the path
        // without failing.
        if (!owner || owner->GetType() != PRG_STATEMENT) return true;
        // The end of a "判断循环(真)" body loops back rather than leaving, and the loop line is already
        // stamped.
        if (gBuiltinKeywordOf(owner) == kBuiltinWhile && ConstantCondition(owner) == 1) return true;
        return ContinueAfter(owner);
    }

    static CPrgElement* EnclosingLoop(const CPrgElement* e) {
        for (CPrgElement* p = e->GetParentElement(); p && p->GetType() == PRG_STATEMENT; p = p->GetParentElement())
            if (gBuiltinKeywordOf(p) == kBuiltinWhile || gBuiltinKeywordOf(p) == kBuiltinFor) return p;
        return nullptr;
    }

    // After a statement: comment lines and the "另如" lines of its chain skipped.
    bool ContinueAfter(CPrgElement* statement) {
        CPrgElementGroup* group = statement->GetParentGroup();
        // Lines of the same chain are skipped, so the end of one branch's body never enters a
        // sibling "另如" branch.
        int64_t i = group->IndexOfElement(statement) + 1;
        while (i < group->GetCount()) {
            const CPrgElement* e = group->GetElementAt(i);
            if (e->GetType() == PRG_STATEMENT && !gIsCommentLine(e) && gBuiltinKeywordOf(e) != kBuiltinElseIf) break;
            ++i;
        }
        return Walk(group, i);
    }
};

// --- reads before assignment ---

bool IsObjectOfAccess(const CPrgElement* node) {
    // The node must be the first operand of a member or array-member access statement, that is,
    // the object being accessed.
    const CPrgElement* parent = node->GetParentElement();
    if (!node->IsStatementArgument() || !parent || !node->IsFirstInGroup()) return false;
    const int32_t kind = gBuiltinKeywordOf(parent);
    return kind == kBuiltinMember || kind == kBuiltinArrayMember;
}

bool Reads(CCompilePreprocessor& context, const CPrgElement* node, CPrgElement* variable) {
    const CPrgElementCompilingData* data = node->GetCompilingData();
    // A raw operand whose compiling data resolved to this variable is a read. Message 143 is
    // reported when a reference variable is the object of an access, and the node still counts as
    // a read.
    if (node->GetSubkind() == PRG_SUBKIND_RAW && data && data->assigned_variable == variable) {
        if ((variable->GetDeclFlags() & PRG_DECL_REFERENCE) && IsObjectOfAccess(node))
            gReportPreprocessMessage(&context, const_cast<CPrgElement*>(node), 143, variable->GetText());
        return true;
    }
    // The search goes depth-first through nested operands, and the first hit ends it.
    for (int64_t i = 0; i < node->GetChildCount(0); ++i)
        if (Reads(context, node->GetChildGroup(0)->GetElementAt(i), variable)) return true;
    return false;
}

Step ReadStep(CCompilePreprocessor& context, CPrgElement* statement, CPrgElement* variable) {
    // At the end of a path there is nothing to read.
    if (!statement) return kNothing;
    const int64_t count = statement->GetChildCount(0);
    const int32_t kind = gBuiltinKeywordOf(statement);
    auto operand = [&](int64_t i) { return statement->GetChildGroup(0)->GetElementAt(i); };
    // The right side, the last operand, is read before anything is stored. For example, "x = x +
    // 1" with x unassigned answers kReadFirst.
    if (kind == kBuiltinAssign && count >= 2) {
        if (Reads(context, operand(count - 1), variable)) return kReadFirst;
        // Targets are checked left to right. The bare variable as a target assigns it, while the
        // variable inside a target (for instance an index) is a read.
        for (int64_t i = 0; i + 1 < count; ++i) {
            CPrgElement* target = operand(i);
            const CPrgElementCompilingData* data = target->GetCompilingData();
            if (target->GetSubkind() == PRG_SUBKIND_RAW && data && data->assigned_variable == variable) return kAssigned;
            if (Reads(context, target, variable)) return kReadFirst;
        }
        return kNothing;
    }
    // Operand 2 is the loop variable, which the loop head assigns. Every other operand is checked
    // for reads first.
    if (kind == kBuiltinFor && count >= 3) {
        // The loop variable is assigned by the loop head.
        for (int64_t i = 0; i < count; ++i)
            if (i != 2 && Reads(context, operand(i), variable)) return kReadFirst;
        const CPrgElementCompilingData* data = operand(2)->GetCompilingData();
        return data && data->assigned_variable == variable ? kAssigned : kNothing;
    }
    for (int64_t i = 0; i < count; ++i)
        if (Reads(context, operand(i), variable)) return kReadFirst;
    return kNothing;
}

// Recurses into every statement body. Each qualifying variable is checked from the line after its
// declaration to the ends of all paths.
void CheckLocalReads(CCompilePreprocessor& context, CPrgElementGroup* top, CPrgElementGroup* group) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() == PRG_STATEMENT) {
            CheckLocalReads(context, top, e->GetChildGroup(1));
            continue;
        }
        if (e->GetType() != PRG_VARIABLE) continue;
        CPrgElementCompilingData& data = gEnsureCompilingData(e);
        const bool reference = (e->GetDeclFlags() & PRG_DECL_REFERENCE) != 0;
        const bool plain = data.basic_type >= 0 && !data.class_type && data.dimension_count == 0 && !e->GetRemarkText()[0];
        // Only reference variables and plain basic-typed variables without remark text are
        // checked. PRG_CDATA_NO_ASSIGN_CHECK opts a variable out.
        if ((data.flags & PRG_CDATA_NO_ASSIGN_CHECK) || !(reference || plain)) continue;
        // A new stamp per variable keeps one walk's marks from cutting short the next.
        FlowWalk walk{top, ++context.flow_walk_stamp,
                      [&context, e](CPrgElement* statement) { return ReadStep(context, statement, e); }};
        if (walk.Walk(group, i + 1)) continue;
        // When a read may come first, a reference variable is flagged. A plain variable instead
        // gets an initial value: "0" for types up to kBuiltinDouble, the false keyword for
        // booleans, and an empty string literal for text. Other basic types are left as they are.
        if (reference) data.flags |= PRG_CDATA_MAY_READ_UNASSIGNED;
        else if (data.basic_type <= kBuiltinDouble) e->SetValueText(u"0");
        else if (data.basic_type == kBuiltinBool) e->SetValueText(gGetBuiltinKeyword(kBuiltinFalse)->name);
        else if (data.basic_type == kBuiltinText) e->SetValueText(u"\"\"");
    }
}

// --- event receivers ---

bool BindEventReceiver(CCompilePreprocessor& context, CPrgElement* receiver, CPrgElementCompilingData& data) {
    // The first parameter must be of a non-array class type, and that class is where the event is
    // sought. Message 171 is reported otherwise.
    const CPrgElementGroup* parameters = receiver->GetChildGroup(0);
    const CPrgElementCompilingData* first =
        parameters && !parameters->IsEmpty() ? parameters->GetElementAt(0)->GetCompilingData() : nullptr;
    if (!first || !first->class_type || first->dimension_count > 0) {
        gReportPreprocessMessage(&context, receiver, 171);
        return false;
    }
    CPrgElement* event_class = first->class_type;
    const std::u16string name = receiver->GetText();
    const std::u16string prefix = std::u16string(event_class->GetText()) + u"_";
    // The receiver's name must be the class's name plus "_" plus a non-empty event name. Example:
    // class 按钮 and receiver 按钮_被单击 give the event 被单击; a receiver named just 按钮_ reports 172.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        gReportPreprocessMessage(&context, receiver, 172, receiver->GetText(), event_class->GetText());
        return false;
    }
    const std::u16string event = name.substr(prefix.size());
    // The event must be a public method of subkind 1, searched along the base chain.
    CPrgElement* definition = gFindClassMember(event_class, event.c_str(), PRG_METHOD, PRG_METHOD, true, false);
    if (!definition || definition->GetSubkind() != 1) {
        gReportPreprocessMessage(&context, receiver, 173, event_class->GetText(), event.c_str());
        return false;
    }
    const int64_t count = definition->GetChildCount(0);
    // The definition takes every receiver parameter except the first one, the sender.
    if (count != parameters->GetCount() - 1) {
        gReportPreprocessMessage(&context, receiver, 174, event_class->GetText(), event.c_str());
        return false;
    }
    for (int64_t k = 0; k < count; ++k) {
        CPrgElement* defined = definition->GetChildGroup(0)->GetElementAt(k);
        CPrgElement* received = parameters->GetElementAt(k + 1);
        // Parameters are compared pairwise by resolved type, and the first mismatch reports 175
        // naming both parameters.
        if (!gIsSameResolvedType(defined->GetCompilingData(), received->GetCompilingData())) {
            gReportPreprocessMessage(&context, receiver, 175, event_class->GetText(), event.c_str(), defined->GetText(),
                                     received->GetText());
            return false;
        }
    }
    // Success is recorded only after every check has passed.
    data.event_definition = definition;
    return true;
}

bool IsUnusedLocal(const CPrgElement* e) {
    // Constants and variables that carry attributes are always kept.
    if ((e->GetType() != PRG_CONSTANT && e->GetType() != PRG_VARIABLE) || e->GetAttributeCount() > 0) return false;
    const CPrgElementCompilingData* data = e->GetCompilingData();
    if (data && (data->flags & PRG_CDATA_REFERENCED)) return false;
    // Without compiling data, or with an array or basic type, an unmarked local is unused.
    if (!data || data->dimension_count > 0 || !data->class_type) return true;
    // Java runs the initialiser of every base class when it makes the
    // object: one anywhere up the chain keeps the local. The bound only
    // guards a chain the base-class check never saw.
    int steps = 0;
    for (const CPrgElement* c = data->class_type; c && steps < 4096; ++steps) {
        const CPrgElementCompilingData* class_data = c->GetCompilingData();
        if (!class_data) break;
        if (class_data->class_init || class_data->class_cleanup) return false;
        c = class_data->base_class;
    }
    return true;
}

// Nested statement bodies are cleaned first, then this body.
void RemoveUnusedIn(CCompilePreprocessor& context, CPrgElement* owner) {
    CPrgElementGroup* body = owner->GetChildGroup(1);
    if (!body) return;
    for (int64_t i = 0; i < body->GetCount(); ++i)
        if (body->GetElementAt(i)->GetType() == PRG_STATEMENT) RemoveUnusedIn(context, body->GetElementAt(i));
    // The index advances only when nothing was removed, so the element that moves into slot i is
    // also checked.
    for (int64_t i = 0; i < body->GetCount();) {
        CPrgElement* e = body->GetElementAt(i);
        if (IsUnusedLocal(e)) {
            // Only variables are reported. Unused constants are deleted without a message.
            if (e->GetType() == PRG_VARIABLE) gReportPreprocessMessage(&context, e, 6, e->GetText());
            body->RemoveElements(i, 1);
        } else {
            ++i;
        }
    }
    // A body emptied by the removals loses its group.
    owner->ReleaseChildGroupIfEmpty(1);
}

}  // namespace

bool gIsSameResolvedType(const CPrgElementCompilingData* a, const CPrgElementCompilingData* b) {
    // Both records null count as the same type; exactly one null does not.
    if (!a || !b) return a == b;
    if (a->basic_type != b->basic_type || a->class_type != b->class_type || a->dimension_count != b->dimension_count)
        return false;
    // All kPrgMaxResolvedDimensions slots are compared, not only the first dimension_count, so
    // unused slots must match too.
    for (int i = 0; i < kPrgMaxResolvedDimensions; ++i)
        if (a->dimensions[i] != b->dimensions[i]) return false;
    return true;
}

int gMarkReferences(void*, CPrgElement* element, CPrgElementCompilingData*, intptr_t, intptr_t) {
    // Only inside the element's own document: the mark serves the check of
    // unused locals, and a mark set from another document would stay in
    // this one's object file after the user of it changed.
    const CPrgDocData* own = element->GetDocument();
    gForEachCompilingReference(*element, [own](CPrgElement* target) {
        if (target && target->GetDocument() == own) Mark(target);
    });
    return PRG_WALK_CONTINUE;
}

void gRemoveUnusedLocals(CCompilePreprocessor& context, CPrgElement* owner) { RemoveUnusedIn(context, owner); }

int gCheckEventReceiver(void* context_pointer, CPrgElement* method, CPrgElementCompilingData* data, intptr_t,
                        intptr_t) {
    // The steps run in a fixed order. Unreachable lines are emptied and unused locals deleted
    // first, so the return-path and read checks see only what will be compiled.
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    CPrgElementCompilingData& method_data = data ? *data : gEnsureCompilingData(method);
    EmptyLinesAfterAbruptEnds(method->GetChildGroup(1));
    gRemoveUnusedLocals(context, method);

    // An event definition keeps no body. Message 7 is reported only when the dropped body had
    // content.
    if (method->GetSubkind() == 1 && method->GetChildGroup(1)) {
        if (method->HasContentInBody()) gReportPreprocessMessage(&context, method, 7, method->GetText());
        method->SetChildGroup(1, nullptr);
    }

    const bool has_result =
        method_data.basic_type >= 0 || method_data.class_type || method_data.dimension_count > 0;
    // An event definition has no body to return from: the event's
    // receivers do.
    if (has_result && !(method_data.flags & PRG_CDATA_NO_FLOW_CHECK) && method->GetSubkind() != 1) {
        CPrgElementGroup* body = method->GetChildGroup(1);
        bool returns = false;
        if (body && !body->IsEmpty()) {
            // The step answers nothing for each statement and fails at the end of a path. Every
            // path must therefore reach a "返回", or stop at a loop that never ends, for the walk to
            // answer true.
            FlowWalk walk{body, ++context.flow_walk_stamp,
                          [](CPrgElement* statement) { return statement ? kNothing : kReadFirst; }};
            returns = walk.Walk(body, 0);
        }
        // An empty or missing body also reports 142.
        if (!returns) gReportPreprocessMessage(&context, method, 142, method->GetText());
    }

    // The body is its own top group, so the end of a path is the end of the method.
    if (CPrgElementGroup* body = method->GetChildGroup(1)) CheckLocalReads(context, body, body);

    // A receiver (subkind 2) that cannot be bound gets subkind -1.
    if (method->GetSubkind() == 2 && !BindEventReceiver(context, method, method_data)) method->SetSubkind(-1);
    return PRG_WALK_CONTINUE;
}
