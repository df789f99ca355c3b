// Arithmetic, negation and casts, folded like Java computes them: a 字节,
// 短整数 or 字符 operand is promoted to 整数 (the result is an 整数, as
// Java's is), 32- and 64-bit integers wrap, the smallest value divided by
// -1 stays itself and leaves no remainder, a floating result stays
// floating. A folded value is always the value the same expression has
// when it runs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "android/precompile/stmtinternal.h"
#include "progdoc/literals.h"

using namespace stmt;

namespace {

int32_t Wrap32(uint32_t value) { return int32_t(value); }
int64_t Wrap64(uint64_t value) { return int64_t(value); }

bool IsZero(CCompilePreprocessor& context, CPrgElement* node, bool& failed) {
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    const int32_t kind = Data(node).basic_type;
    if (!ReadNumber(context, node, kind, i32, i64, d)) {
        failed = true;
        return false;
    }
    if (kind <= kBuiltinInt) return i32 == 0;
    if (kind == kBuiltinLong) return i64 == 0;
    return d == 0;
}

struct Folded {
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    bool loss = false;
};

void Fold32(int32_t id, int32_t b, Folded& f) {
    const int32_t a = f.i32;
    switch (id) {
    case kBuiltinMultiply:
        f.i32 = Wrap32(uint32_t(a) * uint32_t(b));
        if (int64_t(a) * b != f.i32) f.loss = true;
        break;
    case kBuiltinDivide:
        f.i32 = b == -1 ? Wrap32(0u - uint32_t(a)) : a / b;
        if (b != -1 && a % b != 0) f.loss = true;
        break;
    case kBuiltinModulo:
        f.i32 = b == -1 ? 0 : a % b;
        break;
    case kBuiltinAdd:
        f.i32 = Wrap32(uint32_t(a) + uint32_t(b));
        break;
    default:
        f.i32 = Wrap32(uint32_t(a) - uint32_t(b));
        break;
    }
}

void Fold64(int32_t id, int64_t b, Folded& f) {
    const int64_t a = f.i64;
    switch (id) {
    case kBuiltinMultiply: {
        int64_t product = 0;
        if (__builtin_mul_overflow(a, b, &product)) f.loss = true;
        f.i64 = Wrap64(uint64_t(a) * uint64_t(b));
        break;
    }
    case kBuiltinDivide:
        f.i64 = b == -1 ? Wrap64(0u - uint64_t(a)) : a / b;
        if (b != -1 && a % b != 0) f.loss = true;
        break;
    case kBuiltinModulo:
        f.i64 = b == -1 ? 0 : a % b;
        break;
    case kBuiltinAdd:
        f.i64 = Wrap64(uint64_t(a) + uint64_t(b));
        break;
    default:
        f.i64 = Wrap64(uint64_t(a) - uint64_t(b));
        break;
    }
}

// The rounding error of a double operation, found exactly (error-free
// transformations: the error of a sum and of a product is itself a double,
// the remainder of a quotient too), so that a result that lost a unit far
// beyond the double's precision (1e20 + 1) is told apart from an exact one.
// A result that overflowed to an infinity from finite operands lost
// everything; a NaN is the caller's to refuse.
bool LosesPrecision(int32_t id, double a, double b, double result) {
    if (std::isnan(result)) return false;
    if (std::isinf(result)) return std::isfinite(a) && std::isfinite(b);
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    constexpr double kTolerance = 0.001;
    switch (id) {
    case kBuiltinMultiply:
        // a * b - result, exact unless the product is deep in the
        // subnormal range (where it is below the tolerance anyway)
        return std::fabs(std::fma(a, b, -result)) > kTolerance;
    case kBuiltinDivide: {
        // a - result * b is exact; the quotient's error is that over b
        const double remainder = std::fma(-result, b, a);
        return std::fabs(remainder) > kTolerance * std::fabs(b);
    }
    case kBuiltinModulo:
        return false;  // fmod is always exact
    default: {
        // TwoSum: the exact error of the sum or difference
        const double c = id == kBuiltinAdd ? b : -b;
        const double virtual_b = result - a;
        const double virtual_a = result - virtual_b;
        const double error = (a - virtual_a) + (c - virtual_b);
        return std::fabs(error) > kTolerance;
    }
    }
}

void FoldDouble(int32_t id, double b, Folded& f) {
    const double a = f.d;
    switch (id) {
    case kBuiltinMultiply: f.d = a * b; break;
    case kBuiltinDivide: f.d = a / b; break;
    case kBuiltinModulo: f.d = std::fmod(a, b); break;
    case kBuiltinAdd: f.d = a + b; break;
    default: f.d = a - b; break;
    }
    if (LosesPrecision(id, a, b, f.d)) f.loss = true;
}

// Every operand a constant text: one joined text constant.
void FoldTexts(CPrgElement* node) {
    std::u16string joined;
    for (int64_t i = 0; i < OperandCount(node); ++i) {
        CMemBuffer text;
        gUnquoteTextLiteral(Operand(node, i)->GetText(), text);
        joined.append(text.GetText(), size_t(text.GetTextLength()));  // a NUL unit too
    }
    CMemBuffer quoted;
    gQuoteTextUnits(joined.data(), int64_t(joined.size()), quoted, true);
    gMakeConstantLeaf(node, kBuiltinText, quoted.GetText());
}

// A "取类输出名" operand stands for a text only known once output names are
// given: a joined text would lose the class it names.
bool NamesClassOutputName(CPrgElement* node) {
    for (int64_t i = 0; i < OperandCount(node); ++i)
        if (Data(Operand(node, i)).output_name_class) return true;
    return false;
}

}  // namespace

namespace stmt {

bool ReadNumber(CCompilePreprocessor& context, CPrgElement* node, int32_t kind, int32_t& i32, int64_t& i64, double& d) {
    return gParseNumericLiteral(context, Data(node).basic_type, node->GetText(), kind, &i32, &i64, &d, node);
}

bool CheckArithmetic(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword) {
    const int32_t id = keyword.id;
    const int64_t count = OperandCount(node);
    int32_t result = -1;
    bool all_constant = true, side_effects = false;
    for (int64_t i = 0; i < count; ++i) {
        CPrgElement* operand = Operand(node, i);
        const CPrgElementCompilingData& data = Data(operand);
        if (IsScalar(data)) result = std::max(result, data.basic_type);
        all_constant = all_constant && IsConstant(operand);
        side_effects = side_effects || HasSideEffects(operand);
    }
    const bool joins_texts = id == kBuiltinAdd && result == kBuiltinText;
    for (int64_t i = 0; i < count; ++i) {
        CPrgElement* operand = Operand(node, i);
        const CPrgElementCompilingData& data = Data(operand);
        CMemBuffer type;
        if (joins_texts) {
            if (!IsScalar(data) || data.basic_type != kBuiltinText) {
                gReportPreprocessMessage(&context, operand, 92, TypeText(operand, type), gBasicTypeName(kBuiltinText));
                return false;
            }
        } else if (!IsScalar(data) || !IsNumericType(data.basic_type)) {
            gReportPreprocessMessage(&context, operand, 93, TypeText(operand, type));
            return false;
        } else if (id == kBuiltinModulo && data.basic_type == kBuiltinDouble) {
            gReportPreprocessMessage(&context, operand, 124, keyword.name, TypeText(operand, type));
            return false;
        }
    }
    if (joins_texts) {
        if (all_constant && !NamesClassOutputName(node)) FoldTexts(node);
        else SetBasicType(Data(node), kBuiltinText);
        return true;
    }
    result = gPromotedNumericType(result);

    // A constant zero divisor never folds, whatever the dividend.
    bool failed = false;
    if (id == kBuiltinDivide || id == kBuiltinModulo) {
        for (int64_t i = 1; i < count; ++i) {
            CPrgElement* operand = Operand(node, i);
            if (IsConstant(operand) && IsZero(context, operand, failed)) {
                gReportPreprocessMessage(&context, operand, 123);
                return false;
            }
            if (failed) return false;
        }
    }
    // A constant zero factor decides an integer value, unless another
    // operand calls, assigns or may throw; the node keeps its type. A zero
    // dividend does not: the divisor may be zero when it runs. (A
    // floating zero does not: 0.0 * -1.0 is -0.0 and 0.0 * x NaN for an
    // infinite x.)
    if (!side_effects && result != kBuiltinDouble && id == kBuiltinMultiply) {
        for (int64_t i = 0; i < count; ++i) {
            CPrgElement* operand = Operand(node, i);
            if (IsConstant(operand) && IsZero(context, operand, failed)) {
                gMakeNumericConstant(node, result, 0, 0, 0.0);
                return true;
            }
            if (failed) return false;
        }
    }
    if (!all_constant) {
        SetBasicType(Data(node), result);
        return true;
    }

    // Java computes a chain "a / b / c" from the left, each step in the
    // promoted type of its two operands: the value so far is widened only
    // where a later operand is wider (-5L / 39 / 2.0 is 0.0, not -0.064).
    Folded folded;
    int32_t kind = gPromotedNumericType(Data(Operand(node, 0)).basic_type);  // 整数, 长整数 or 小数
    if (!ReadNumber(context, Operand(node, 0), kind, folded.i32, folded.i64, folded.d)) return false;
    for (int64_t i = 1; i < count; ++i) {
        const int32_t step = std::max(kind, gPromotedNumericType(Data(Operand(node, i)).basic_type));
        if (step != kind) {
            // widened as Java widens: int to long or double, long to double
            if (kind == kBuiltinInt) folded.i64 = folded.i32;
            folded.d = double(folded.i64);
            kind = step;
        }
        int32_t b32 = 0;
        int64_t b64 = 0;
        double bd = 0;
        if (!ReadNumber(context, Operand(node, i), kind, b32, b64, bd)) return false;
        if (kind == kBuiltinInt) Fold32(id, b32, folded);
        else if (kind == kBuiltinLong) Fold64(id, b64, folded);
        else FoldDouble(id, bd, folded);
    }
    // An infinity is a value (written as Java's infinity); only a NaN is
    // no value to fold into.
    if (kind == kBuiltinDouble && std::isnan(folded.d)) {
        gReportPreprocessMessage(&context, node, 185);
        return false;
    }
    if (folded.loss) gReportPreprocessMessage(&context, node, 12);
    gMakeNumericConstant(node, result, folded.i32, folded.i64, folded.d);
    return true;
}

bool CheckNegate(CCompilePreprocessor& context, CPrgElement* node) {
    CPrgElement* operand = Operand(node, 0);
    const CPrgElementCompilingData& data = Data(operand);
    if (!IsScalar(data) || !IsNumericType(data.basic_type)) {
        CMemBuffer type;
        gReportPreprocessMessage(&context, node, 93, TypeText(operand, type));
        return false;
    }
    // Java computes a negated byte, short or char as an int.
    const int32_t type = gPromotedNumericType(data.basic_type);
    if (!IsConstant(operand)) {
        SetBasicType(Data(node), type);
        return true;
    }
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    if (!ReadNumber(context, operand, type, i32, i64, d)) return false;
    gMakeNumericConstant(node, type, Wrap32(0u - uint32_t(i32)), Wrap64(0u - uint64_t(i64)), -d);
    return true;
}

bool CheckCast(CCompilePreprocessor& context, CPrgElement* node) {
    CPrgElement* type_operand = Operand(node, 0);
    CPrgElement* value = Operand(node, 1);
    CPrgElementCompilingData target;
    CopyType(target, Data(type_operand));
    const CPrgElementCompilingData& source = Data(value);
    const bool null_word = IsNullWord(source);
    if (null_word && (target.class_type || target.basic_type == kBuiltinText)) {
        std::u16string word = value->GetText();
        gMakeConstantLeaf(node, -1, word.c_str());
        CPrgElementCompilingData& data = Data(node);
        data.flags &= ~PRG_CDATA_CONSTANT;
        data.statement_kind = kBuiltinNull;
        return true;
    }
    if (target.class_type) {
        if (source.class_type && source.dimension_count == 0 &&
            (gIsSameOrBaseClass(source.class_type, target.class_type) ||
             gIsSameOrBaseClass(target.class_type, source.class_type))) {
            CopyType(Data(node), target);
            return true;
        }
    } else if (IsScalar(source) &&
               (source.basic_type == target.basic_type ||
                (IsNumericType(source.basic_type) && IsNumericType(target.basic_type)))) {
        if (!IsConstant(value) || !IsNumericType(target.basic_type)) {
            if (IsConstant(value)) {
                std::u16string text = value->GetText();
                gMakeConstantLeaf(node, target.basic_type, text.c_str());
            } else {
                SetBasicType(Data(node), target.basic_type);
            }
            return true;
        }
        // Parse by the value's own type, convert at the target's width.
        int32_t i32 = 0;
        int64_t i64 = 0;
        double d = 0;
        const int32_t own = source.basic_type;
        const int32_t read_as = own <= kBuiltinInt ? kBuiltinInt : own;
        if (!ReadNumber(context, value, read_as, i32, i64, d)) return false;
        if (read_as == kBuiltinInt) {
            i64 = i32;
            d = i32;
        } else if (read_as == kBuiltinLong) {
            d = double(i64);
        } else {
            i64 = gJavaDoubleToLong(d);
        }
        const int32_t as_int = read_as == kBuiltinDouble ? gJavaDoubleToInt(d) : int32_t(uint32_t(uint64_t(i64)));
        int32_t out32 = 0;
        int64_t out64 = 0;
        double outd = 0;
        bool changed = false;
        switch (target.basic_type) {
        case kBuiltinByte: out32 = int8_t(uint8_t(uint32_t(as_int))); break;
        case kBuiltinShort: out32 = int16_t(uint16_t(uint32_t(as_int))); break;
        case kBuiltinChar: out32 = uint16_t(uint32_t(as_int)); break;
        case kBuiltinInt: out32 = as_int; break;
        case kBuiltinLong: out64 = i64; break;
        default: outd = read_as == kBuiltinDouble ? d : double(i64); break;
        }
        if (target.basic_type <= kBuiltinInt) {
            out64 = out32;
            outd = out32;
        } else if (target.basic_type == kBuiltinLong) {
            outd = double(out64);
        }
        if (read_as == kBuiltinDouble) changed = std::fabs(outd - d) > 0.000001;
        else
            changed = target.basic_type == kBuiltinDouble ? double(i64) != outd || gJavaDoubleToLong(outd) != i64
                                                          : out64 != i64;
        if (changed) gReportPreprocessMessage(&context, node, 11, value->GetText());
        gMakeNumericConstant(node, target.basic_type, out32, out64, outd);
        return true;
    }
    gReportPreprocessMessage(&context, value, 112, value->GetText(),
                             target.class_type ? type_operand->GetText() : gBasicTypeName(target.basic_type));
    return false;
}

}  // namespace stmt
