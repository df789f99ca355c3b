// Java text of statement and expression elements: operators with the fewest
// parentheses that keep Java's reading, calls, names, built-in words, and
// the statement forms without a single Java word (counted loop, "else if",
// assertion, event reception). Every token goes through the code spacing
// rule of CMemBuffer::AppendCodeToken.
#include <initializer_list>
#include <string>

#include "android/javagen/javagen.h"
#include "android/javagen/javavocab.h"
#include "android/messages/pamessages.h"
#include "android/precompile/stmtchecks.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

int32_t KindOf(const CPrgElement* element) { return gCompilingDataOrEmpty(element).statement_kind; }

int64_t OperandCount(const CPrgElement* element) { return element->GetChildCount(0); }
CPrgElement* Operand(const CPrgElement* element, int64_t i) { return element->GetChildGroup(0)->GetElementAt(i); }

bool IsLeaf(const CPrgElement* element) { return element->GetSubkind() == PRG_SUBKIND_RAW; }

// An operation whose built-in word is a Java operator: its precedence, else -1.
int32_t OperatorPrecedence(const CPrgElement* element) {
    if (!element || IsLeaf(element)) return -1;
    int32_t kind = KindOf(element);
    if (kind < kBuiltinFirstOperator) return -1;
    return gGetJavaPrecedence(kind);
}

void AppendRaw(CMemBuffer& out, const char16_t* text) {
    int64_t n = int64_t(gTextLen(text));
    if (n > 0) out.Append(text, n * 2);
}

void AppendRawCode(CMemBuffer& out, const CMemBuffer& code) {
    if (code.GetLength() > 0) out.Append(code.GetData(), code.GetLength());
}

void AppendToken(CMemBuffer& out, const char16_t* text) { out.AppendCodeToken(text, int64_t(gTextLen(text))); }

bool StartsWith(const CMemBuffer& code, char16_t c) {
    return code.GetLength() >= 2 && reinterpret_cast<const char16_t*>(code.GetData())[0] == c;
}

// A literal as its type reads it: a constant keeps the type it was
// declared with (a 小数 written 2 stands as 2.0, a 长整数 one carries Java's
// long suffix, a character typed 整数 is its number), and an integer
// literal beyond the 32-bit range is a long.
void AppendLiteral(const CPrgElement* element, CMemBuffer& out) {
    const int32_t type = gCompilingDataOrEmpty(element).basic_type;
    if (type < 0 || type > kBuiltinLastBasicType) {
        AppendToken(out, element->GetText());
        return;
    }
    const std::u16string literal = gJavaLiteral(type, element->GetText(), false);
    AppendToken(out, literal.c_str());
}

// The method a call names. A call that is itself an argument has its
// parameter recorded in place of the method; it is then looked up by name
// in the class its call is made on.
const CPrgElement* CalledMethod(const CPrgElement* call) {
    const CPrgElement* method = gCompilingDataOrEmpty(call).referenced_element;
    if (method && method->GetType() == PRG_METHOD) return method;
    const CPrgElement* parent = call->GetParentElement();
    const CPrgElement* object_class = call->FindEnclosingClass();
    if (call->GetParentGroupIndex() == 0 && KindOf(parent) == kBuiltinMember && !call->IsFirstInGroup()) {
        const CPrgElementGroup* operands = parent->GetChildGroup(0);
        for (int64_t i = 1; i < operands->GetCount(); ++i)
            if (operands->GetElementAt(i) == call) object_class = gCompilingDataOrEmpty(operands->GetElementAt(i - 1)).class_type;
    }
    if (!object_class) return nullptr;
    return gFindClassMember(object_class, call->GetText(), PRG_METHOD, PRG_METHOD, false, false);
}

void GenerateLeaf(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out) {
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(element);
    if (data.flags & PRG_CDATA_NAMES_TYPE) {
        CMemBuffer type;
        AppendToken(out, gGetJavaTypeText(&context, data, type, element));
        return;
    }
    int32_t kind = data.statement_kind;
    if (kind < 0) {
        if (data.assigned_variable)
            AppendToken(out, gJavaOutputName(data.assigned_variable));
        else
            AppendLiteral(element, out);
        return;
    }
    if (kind >= kBuiltinThis && kind <= kBuiltinNull) AppendToken(out, gGetJavaText(kind));
}

// Whether the operand of a parent operator needs parentheses.
bool NeedsParentheses(const CPrgElement* element, int32_t precedence) {
    if (element->GetParentGroupIndex() != 0) return false;
    const CPrgElement* parent = element->GetParentElement();
    int32_t parent_precedence = OperatorPrecedence(parent);
    if (parent_precedence < 0) return false;
    int32_t parent_kind = KindOf(parent);
    bool first = element->IsFirstInGroup();
    if (parent_kind == kBuiltinArrayMember && !first) return false;
    // The member after a "." is always a member name or a call.
    if (parent_kind == kBuiltinMember && !first) return false;
    if (precedence > parent_precedence) return true;
    // Java groups operators of one level from the left: a later operand of
    // the same level keeps its own grouping only inside parentheses.
    return !first && precedence == parent_precedence;
}

bool OperandCountFits(int32_t kind, int64_t count) {
    if (kind <= kBuiltinLastOperator) {
        switch (gGetOperatorArity(kind)) {
            case 1:
                return count == 1;
            case 3:
                return count >= 2;
            default:
                return count == 2;
        }
    }
    const BUILTIN_KEYWORD* keyword = gGetBuiltinKeyword(kind);
    return keyword && count == keyword->operand_count;
}

// "a = b = v" from target `first` on: Java assigns the value of "b = v",
// of b's type, to a, so it is cast where a is narrower (the value itself
// is cast to b's type as any assigned value is).
void GenerateAssignmentChain(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, int64_t first, CMemBuffer& out) {
    const int64_t count = OperandCount(element);
    gGenerateStatement(context, Operand(element, first), out);
    AppendToken(out, gGetJavaText(kBuiltinAssign));
    if (first + 2 >= count) {
        gGenerateStatement(context, Operand(element, first + 1), out);
        return;
    }
    const CPrgElementCompilingData& target = gCompilingDataOrEmpty(Operand(element, first));
    const CPrgElementCompilingData& inner = gCompilingDataOrEmpty(Operand(element, first + 1));
    const bool cast = !target.class_type && !inner.class_type && !target.dimension_count && !inner.dimension_count &&
                      gNeedsJavaNumericCast(inner.basic_type, target.basic_type);
    if (cast) {
        out.AppendCodeChar(u'(');
        AppendToken(out, gGetJavaText(target.basic_type));
        out.AppendCodeChar(u')');
    }
    CMemBuffer rest;
    GenerateAssignmentChain(context, element, first + 1, rest);
    if (cast) out.AppendRawChar(u'(');
    AppendRawCode(out, rest);
    if (cast) out.AppendRawChar(u')');
}

void GenerateOperator(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, int32_t kind, CMemBuffer& out) {
    const int64_t count = OperandCount(element);
    if (!OperandCountFits(kind, count)) return;
    const bool parenthesised = NeedsParentheses(element, gGetJavaPrecedence(kind));
    if (parenthesised) out.AppendCodeChar(u'(');
    if (kind == kBuiltinArrayMember) {
        gGenerateStatement(context, Operand(element, 0), out);
        for (int64_t i = 1; i < count; ++i) {
            out.AppendCodeChar(u'[');
            gGenerateStatement(context, Operand(element, i), out);
            out.AppendCodeChar(u']');
        }
    } else if (kind == kBuiltinCast) {
        out.AppendCodeChar(u'(');
        gGenerateStatement(context, Operand(element, 0), out);
        out.AppendCodeChar(u')');
        CMemBuffer value;
        gGenerateStatement(context, Operand(element, 1), value);
        AppendRawCode(out, value);
    } else if (kind == kBuiltinAssign && count > 2) {
        GenerateAssignmentChain(context, element, 0, out);
    } else if (count >= 2) {
        gGenerateStatement(context, Operand(element, 0), out);
        for (int64_t i = 1; i < count; ++i) {
            AppendToken(out, gGetJavaText(kind));
            gGenerateStatement(context, Operand(element, i), out);
        }
    } else {
        if (kind == kBuiltinNegate)
            out.AppendCodeChar(u'-');
        else
            AppendToken(out, gGetJavaText(kind));
        CMemBuffer value;
        gGenerateStatement(context, Operand(element, 0), value);
        // "--x" would be Java's decrement
        bool wrap = kind == kBuiltinNegate && StartsWith(value, u'-');
        if (wrap) out.AppendRawChar(u'(');
        AppendRawCode(out, value);
        if (wrap) out.AppendRawChar(u')');
    }
    if (parenthesised) out.AppendCodeChar(u')');
}

// The expression of one operand into its own buffer, in parentheses when
// its precedence is at least `limit`.
void OperandText(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* operand, int32_t limit, CMemBuffer& out) {
    CMemBuffer code;
    gGenerateStatement(context, operand, code);
    bool wrap = OperatorPrecedence(operand) >= limit;
    if (wrap) out.AppendRawChar(u'(');
    AppendRawCode(out, code);
    if (wrap) out.AppendRawChar(u')');
}

// The step of a counted loop: a numeric constant literal read as its type
// reads it (an 整数 0xFFFFFFFF is -1), a 小数 truncated toward zero; false
// when it is none or no 整数 (the checks refuse such a step).
bool ReadLoopStep(const CPrgElement* step, int32_t* value) {
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(step);
    if (!(data.flags & PRG_CDATA_CONSTANT) || data.basic_type < kBuiltinByte || data.basic_type > kBuiltinDouble ||
        data.dimension_count)
        return false;
    int32_t literal = gClassifyLiteral(step->GetText(), false);
    if (literal != kLiteralInteger && literal != kLiteralFloat) return false;
    int32_t i32 = 0;
    int64_t i64 = 0;
    double number = 0;
    if (!gReadNumericLiteral(data.basic_type, step->GetText(), i32, i64, number)) return false;
    if (i64 < INT32_MIN || i64 > INT32_MAX) return false;
    *value = int32_t(i64);
    return true;
}

// A piece of generated text: a text, or code already in a buffer.
struct CodePiece {
    CodePiece(const char16_t* t) : text(t) {}
    CodePiece(const CMemBuffer& c) : code(&c) {}
    const char16_t* text = nullptr;
    const CMemBuffer* code = nullptr;
};

// The pieces in order, each as it is (no spacing rule).
void AppendPieces(CMemBuffer& out, std::initializer_list<CodePiece> pieces) {
    for (const CodePiece& piece : pieces) {
        if (piece.code)
            AppendRawCode(out, *piece.code);
        else
            AppendRaw(out, piece.text);
    }
}

// A step in decimal; a negative one as " - " and its magnitude, where
// `sign` asks for it (the smallest int has no magnitude of Java's).
void AppendStep(CMemBuffer& text, int32_t step, bool sign) {
    if (step == INT32_MIN) {
        AppendRaw(text, sign ? u" + -2147483648" : u"-2147483648");
        return;
    }
    if (sign) AppendRaw(text, step < 0 ? u" - " : u" + ");
    int64_t magnitude = step < 0 ? -int64_t(step) : int64_t(step);
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (n) text.AppendRawChar(digits[--n]);
}

// " += step" or " -= magnitude" after a loop variable.
void AppendCompoundStep(CMemBuffer& text, int32_t step) {
    if (step == INT32_MIN) {
        // the magnitude is no int literal of Java's
        AppendRaw(text, u" += -2147483648");
        return;
    }
    AppendRaw(text, step < 0 ? u" -= " : u" += ");
    AppendStep(text, step < 0 ? -step : step, false);
}

bool IsNarrowLoopVariable(const CPrgElementCompilingData& data) {
    return !data.class_type && !data.dimension_count &&
           (data.basic_type == kBuiltinByte || data.basic_type == kBuiltinShort || data.basic_type == kBuiltinChar);
}

void GenerateCountedLoop(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out) {
    int32_t step = 0;
    if (!ReadLoopStep(Operand(element, 3), &step) || step == 0) {
        context.Report(element, PAMSG_INTERNAL_ERROR, 4);
        return;
    }
    CMemBuffer variable, start, end, text;
    gGenerateStatement(context, Operand(element, 2), variable);
    OperandText(context, Operand(element, 0), kJavaLoosestNonAssignment + 1, start);
    OperandText(context, Operand(element, 1), 6, end);
    const char16_t* compare = step < 0 ? u" >= " : u" <= ";
    const CPrgElementCompilingData& variable_data = gCompilingDataOrEmpty(Operand(element, 2));
    const bool narrow = IsNarrowLoopVariable(variable_data);
    const bool plain = !variable_data.class_type && !variable_data.dimension_count;
    if (narrow || (plain && variable_data.basic_type == kBuiltinInt)) {
        // A loop variable counts by a wider integer of its own (an int for
        // 字节, 短整数 and 字符, a long for 整数), compared with the end: the
        // variable takes each value of that count while it holds it, and
        // the loop ends where the count passes the end or leaves the
        // variable's range (a 字节 counting from 0 to 200 goes round for 0
        // to 127, an 整数 to 2147483647 goes round at 2147483647 and ends).
        // Each round the count goes on from the variable's value, so a body
        // that sets the variable moves the loop as it moves a Java for.
        CMemBuffer count, digits;
        digits.AppendInt64(context.services.temporary_counter ? (*context.services.temporary_counter)++ : 1);
        AppendPieces(count, {u"rp_", digits.GetText()});
        const char16_t* type = gGetJavaText(variable_data.basic_type);
        const char16_t* count_type = narrow ? u"int " : u"long ";
        AppendPieces(text, {u"for (", count_type, count, u" = ", start, u"; (", variable, u" = (", type, u") ", count,
                            u") == ", count, u" && ", count, compare, end, u"; ", count, u" = ",
                            narrow ? u"" : u"(long) ", variable});
        AppendStep(text, step, true);
        text.AppendRawChar(u')');
        out.AppendCodeToken(reinterpret_cast<const char16_t*>(text.GetData()), text.GetLength() / 2);
        return;
    }
    if (plain && variable_data.basic_type == kBuiltinLong) {
        // No wider integer counts for a 长整数: the loop goes on while the
        // next value neither passes the end nor leaves the range (a loop to
        // 9223372036854775807 goes round at it and ends). The variable
        // takes the next value in any case, as a narrower one does.
        CMemBuffer going, digits;
        digits.AppendInt64(context.services.temporary_counter ? (*context.services.temporary_counter)++ : 1);
        AppendPieces(going, {u"rp_", digits.GetText()});
        char16_t limit[48];
        gFormatWideToArray(limit, 48, u"%lldL",
                           static_cast<long long>(step > 0 ? INT64_MAX - step : INT64_MIN - int64_t(step)));
        AppendPieces(text, {u"for (boolean ", going, u" = (", variable, u" = ", start, u")", compare, end, u"; ", going,
                            u"; ", going, u" = ", variable, compare, limit, u" & (", variable});
        AppendCompoundStep(text, step);
        AppendPieces(text, {u")", compare, end, u")"});
        out.AppendCodeToken(reinterpret_cast<const char16_t*>(text.GetData()), text.GetLength() / 2);
        return;
    }
    AppendPieces(text, {u"for (", variable, u" = ", start, u"; ", variable, compare, end, u"; ", variable});
    if (step == 1) {
        AppendRaw(text, u"++)");
    } else if (step == -1) {
        AppendRaw(text, u"--)");
    } else {
        AppendCompoundStep(text, step);
        text.AppendRawChar(u')');
    }
    out.AppendCodeToken(reinterpret_cast<const char16_t*>(text.GetData()), text.GetLength() / 2);
}

void GenerateAssertion(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out) {
    const int64_t count = OperandCount(element);
    CMemBuffer text;
    AppendRaw(text, u"if (!");
    OperandText(context, Operand(element, 0), 0, text);
    AppendRaw(text, u")  throw new AssertionError (");
    if (count == 2) {
        CMemBuffer message;
        gGenerateStatement(context, Operand(element, 1), message);
        AppendRawCode(text, message);
    } else {
        CMemBuffer quoted;
        AppendRaw(text, gQuoteTextLiteral(gGetBuildMessageText(PAMSG_ASSERTION_FAILED), quoted, true));
    }
    text.AppendRawChar(u')');
    out.AppendCodeToken(reinterpret_cast<const char16_t*>(text.GetData()), text.GetLength() / 2);
}

void GenerateEventReception(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out) {
    CPrgElement* object = Operand(element, 0);
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(object);
    if (!data.class_type || data.dimension_count) return;
    CMemBuffer text, object_text;
    const CPrgElement* target = data.assigned_variable;
    if (IsLeaf(object) && target && (target->GetType() == PRG_VARIABLE)) {
        gGenerateStatement(context, object, object_text);
    } else {
        int64_t number = context.services.temporary_counter ? (*context.services.temporary_counter)++ : 1;
        CMemBuffer class_name;
        text.AppendText(gGetJavaClassName(context.root_package, data.class_type, class_name));
        AppendRaw(object_text, u"rp_");
        CMemBuffer digits;
        digits.AppendInt64(number);
        AppendRaw(object_text, digits.GetText());
        CMemBuffer expression;
        OperandText(context, object, kJavaLoosestNonAssignment + 1, expression);
        CMemBuffer name_text;
        text.AppendText(u" ");
        text.AppendText(gCodeText(object_text, name_text));
        text.AppendText(u" = ");
        CMemBuffer expression_text;
        text.AppendText(gCodeText(expression, expression_text));
        text.AppendText(u";\r\n");
    }
    CMemBuffer name;
    CMemBuffer listeners;
    bool any = gGenerateListenerInstallation(context, data.class_type, gCodeText(object_text, name), listeners);
    if (!any && text.GetTextLength() >= 2) text.SetTextN(text.GetText(), text.GetTextLength() - 2);  // no "\r\n"
    if (!text.IsTextEmpty()) AppendRaw(out, text.GetText());
    if (!any) {
        context.Report(element, 121, context.class_element->GetText());
        return;
    }
    AppendRaw(out, listeners.GetText());
}

void GenerateCommand(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, int32_t kind, CMemBuffer& out) {
    const int64_t count = OperandCount(element);
    switch (kind) {
        case kBuiltinWhile:
        case kBuiltinIf:
        case kBuiltinContinue:
        case kBuiltinBreak:
        case kBuiltinReturn:
            AppendToken(out, gGetJavaText(kind));
            gPrintJavaArguments(context, element, out);
            return;
        case kBuiltinElseIf:
            if (count >= 2) return;
            AppendToken(out, count == 1 ? u"else if" : u"else");
            gPrintJavaArguments(context, element, out);
            return;
        case kBuiltinFor:
            if (count == 4)
                GenerateCountedLoop(context, element, out);
            else
                context.Report(element, PAMSG_INTERNAL_ERROR, 4);
            return;
        case kBuiltinAssert:
            if (count == 1 || count == 2) GenerateAssertion(context, element, out);
            return;
        case kBuiltinReceiveEvents:
            if (count == 1) GenerateEventReception(context, element, out);
            return;
        default:
            return;
    }
}

// The numeric type the Java takes an operand in where a value meets a
// declared type: a call's parameter, the method's result for a returned
// value, the assigned variable for an assigned value, 整数 for an array
// index, the loop variable for a counted loop's start and its end (the
// variable is compared with the end as it was given the start; a loop
// variable narrower than 整数 counts by an 整数). -1 elsewhere.
int32_t SiteType(const CPrgElement* element) {
    const CPrgElement* parent = element->GetParentElement();
    if (!parent || element->GetParentGroupIndex() != 0 || IsLeaf(parent) || !parent->GetText()[0]) return -1;
    const int64_t index = parent->GetChildGroup(0)->IndexOfElement(element);
    const CPrgElementCompilingData* target = nullptr;
    switch (const int32_t kind = KindOf(parent)) {
        case kBuiltinReturn:
            if (const CPrgElement* method = element->FindEnclosingMethod()) target = method->GetCompilingData();
            break;
        case kBuiltinAssign:
            if (index == OperandCount(parent) - 1 && index > 0)
                target = &gCompilingDataOrEmpty(Operand(parent, index - 1));
            break;
        case kBuiltinArrayMember:
            return index > 0 ? int32_t(kBuiltinInt) : -1;
        case kBuiltinFor:
            // Start and end are 整数 values; a 长整数 loop variable takes them
            // as its own (wider) type, a narrower one counts by an 整数.
            if (index <= 1 && OperandCount(parent) == 4) {
                const CPrgElementCompilingData& variable = gCompilingDataOrEmpty(Operand(parent, 2));
                if (IsNarrowLoopVariable(variable)) return kBuiltinInt;
                target = &variable;
            }
            break;
        default:
            if (kind < 0) {
                const CPrgElement* method = CalledMethod(parent);
                const CPrgElementGroup* parameters = method ? method->GetChildGroup(0) : nullptr;
                if (parameters && index < parameters->GetCount())
                    target = &gCompilingDataOrEmpty(parameters->GetElementAt(index));
            }
            break;
    }
    if (!target || target->class_type || target->dimension_count) return -1;
    return target->basic_type;
}

// The value as the Java at its place takes it: cast where it meets a
// narrower type than its own (or one Java does not widen it to), whatever
// made the value: a literal, a folded constant, a variable, a call, or an
// operation Java computes in int or long.
bool NeedsSiteCast(const CPrgElement* element, int32_t* target) {
    const CPrgElementCompilingData& data = gCompilingDataOrEmpty(element);
    if (data.class_type || data.dimension_count || (data.flags & PRG_CDATA_NAMES_TYPE)) return false;
    *target = SiteType(element);
    return gNeedsJavaNumericCast(data.basic_type, *target);
}

void GenerateValue(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out);

}  // namespace

void gGenerateStatement(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out) {
    if (!element || !element->GetText()[0]) return;
    int32_t target = -1;
    if (!NeedsSiteCast(element, &target)) {
        GenerateValue(context, element, out);
        return;
    }
    out.AppendCodeChar(u'(');
    AppendToken(out, gGetJavaText(target));
    out.AppendCodeChar(u')');
    CMemBuffer value;
    GenerateValue(context, element, value);
    const bool wrap = OperatorPrecedence(element) > 2;
    if (wrap) out.AppendRawChar(u'(');
    AppendRawCode(out, value);
    if (wrap) out.AppendRawChar(u')');
}

namespace {

void GenerateValue(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out) {
    if (IsLeaf(element)) {
        GenerateLeaf(context, element, out);
        return;
    }
    int32_t kind = KindOf(element);
    if (kind < 0) {
        const CPrgElement* method = CalledMethod(element);
        if (!method) return;
        AppendToken(out, gJavaOutputName(method));
        gPrintJavaArguments(context, element, out);
        return;
    }
    if (gGetJavaPrecedence(kind) >= 0)
        GenerateOperator(context, element, kind, out);
    else
        GenerateCommand(context, element, kind, out);
}

}  // namespace

void gPrintJavaArguments(JAVA_CLASS_GEN_CONTEXT& context, CPrgElement* element, CMemBuffer& out) {
    const int64_t count = OperandCount(element);
    if (count == 0) {
        int32_t kind = KindOf(element);
        const BUILTIN_KEYWORD* keyword = kind >= 0 ? gGetBuiltinKeyword(kind) : nullptr;
        if (keyword && (keyword->flags & kBuiltinBareCall)) return;
        AppendToken(out, u"()");
        return;
    }
    out.AppendCodeChar(u'(');
    for (int64_t i = 0; i < count; ++i) {
        if (i) out.AppendCodeChar(u',');
        gGenerateStatement(context, Operand(element, i), out);
    }
    out.AppendCodeChar(u')');
}

const char16_t* gCodeText(const CMemBuffer& code, CMemBuffer& text) {
    text.SetTextN(reinterpret_cast<const char16_t*>(code.GetData()), code.GetLength() / 2);
    return text.GetText();
}
