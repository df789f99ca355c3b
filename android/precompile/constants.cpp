// Constant leaves and numeric literals: how a folded value is written back
// into a statement tree, and how literal texts are read.
#include <cmath>
#include <string>

#include "android/precompile/compilecontext.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/stmtchecks.h"
#include "platform/wformat.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

void gMakeConstantLeaf(CPrgElement* element, int32_t basic_type, const char16_t* text) {
    if (text) {
        // The node's type decides the value, not the spelling of its text
        // (a 小数 constant written "2" or '@'): the checks read it by the
        // type, and the Java generator writes it as a literal of the type.
        const std::u16string copy = text;  // the text may live in the element
        element->ClearContent();
        element->SetChildGroup(1, nullptr);
        element->SetSubkind(PRG_SUBKIND_RAW);
        element->SetText(copy.c_str());
    }
    CPrgElementCompilingData& data = gEnsureCompilingData(element);
    data.Reset();
    data.flags |= PRG_CDATA_CONSTANT;
    data.basic_type = basic_type;
    if (basic_type == kBuiltinBool)
        data.statement_kind = gParseBoolLiteral(element->GetText()) == 1 ? kBuiltinTrue : kBuiltinFalse;
}

void gFormatDoubleLiteral(double value, char16_t (&out)[40]) {
    // Thirteen significant digits when they read back as the same value,
    // else as many as it takes; always in a floating form, so that Java
    // keeps the value a double.
    if (std::isinf(value)) {
        gFormatWideToArray(out, 40, u"%s", value > 0 ? kJavaPositiveInfinity : kJavaNegativeInfinity);
        return;
    }
    gFormatWideToArray(out, 40, u"%.13G", value);
    double back = 0;
    if (!gParseDoubleLiteral(out, &back) || back != value) gFormatWideToArray(out, 40, u"%.17G", value);
    bool floating = false;
    for (const char16_t* p = out; *p; ++p)
        if (*p == u'.' || *p == u'E' || *p == u'N' || *p == u'I') floating = true;
    if (!floating) {
        size_t length = 0;
        while (out[length]) ++length;
        if (length + 2 < 40) {
            out[length] = u'.';
            out[length + 1] = u'0';
            out[length + 2] = 0;
        }
    }
}

void gMakeNumericConstant(CPrgElement* element, int32_t basic_type, int32_t value32, int64_t value64, double value) {
    char16_t text[40];
    if (basic_type >= kBuiltinByte && basic_type <= kBuiltinInt) gFormatWideToArray(text, 40, u"%d", value32);
    else if (basic_type == kBuiltinLong) gFormatWideToArray(text, 40, u"%lld", static_cast<long long>(value64));
    else gFormatDoubleLiteral(value, text);
    gMakeConstantLeaf(element, basic_type, text);
}

int64_t gJavaDoubleToLong(double d) {
    if (std::isnan(d)) return 0;
    return d >= 9.2233720368547758e18 ? INT64_MAX : d <= -9.2233720368547758e18 ? INT64_MIN : int64_t(d);
}
int32_t gJavaDoubleToInt(double d) {
    if (std::isnan(d)) return 0;
    return d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : int32_t(d);
}

bool gReadNumericLiteral(int32_t source_kind, const char16_t* text, int32_t& i32, int64_t& i64, double& d) {
    i32 = 0;
    i64 = 0;
    d = 0;
    bool ok;
    if (source_kind <= kBuiltinInt) {
        // The value a variable of the type holds once given the literal:
        // Java's narrowing of a wider literal (a constant declared 字节 =
        // 200 holds -56).
        ok = gParseIntLiteral(text, &i32);
        if (!ok && gParseLongLiteral(text, &i64)) {
            ok = true;
            i32 = int32_t(uint32_t(uint64_t(i64)));
        } else if (!ok && gParseDoubleLiteral(text, &d) && gIsDoubleInRange(text)) {
            ok = true;
            i32 = gJavaDoubleToInt(d);
        }
        if (source_kind == kBuiltinByte) i32 = int8_t(uint8_t(uint32_t(i32)));
        else if (source_kind == kBuiltinShort) i32 = int16_t(uint16_t(uint32_t(i32)));
        else if (source_kind == kBuiltinChar) i32 = uint16_t(uint32_t(i32));
        i64 = i32;
        d = i32;
    } else if (source_kind == kBuiltinLong) {
        ok = gParseLongLiteral(text, &i64);
        if (!ok && gParseDoubleLiteral(text, &d) && gIsDoubleInRange(text)) {
            ok = true;
            i64 = gJavaDoubleToLong(d);
        }
        i32 = int32_t(uint32_t(uint64_t(i64)));
        d = double(i64);
    } else {
        // A literal beyond the range of a double, or one that rounds to
        // zero, is refused as one below it.
        ok = gParseDoubleLiteral(text, &d) && gIsDoubleInRange(text);
        // a folded infinity, as gFormatDoubleLiteral wrote it
        if (!ok && text && gTextCmp(text, kJavaPositiveInfinity) == 0) ok = true, d = HUGE_VAL;
        if (!ok && text && gTextCmp(text, kJavaNegativeInfinity) == 0) ok = true, d = -HUGE_VAL;
        // Floating to integer truncates, saturating like Java.
        if (ok) {
            i64 = gJavaDoubleToLong(d);
            i32 = gJavaDoubleToInt(d);
        }
    }
    return ok;
}

bool gParseNumericLiteral(CCompilePreprocessor& context, int32_t source_kind, const char16_t* text,
                          int32_t target_kind, int32_t* value32, int64_t* value64, double* value,
                          CPrgElement* element) {
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    if (!gReadNumericLiteral(source_kind, text, i32, i64, d)) {
        gReportPreprocessMessage(&context, element, 122, text);
        return false;
    }
    if (target_kind <= kBuiltinInt && value32) *value32 = i32;
    else if (target_kind == kBuiltinLong && value64) *value64 = i64;
    else if (value) *value = d;
    return true;
}
