#include "android/javagen/javavocab.h"

#include "progdoc/vocabulary.h"

namespace {

const JAVA_VOCABULARY_ENTRY kVocabulary[kJavaVocabularyCount] = {
    /*  0 字节 */ {u"byte", -1},
    /*  1 短整数 */ {u"short", -1},
    /*  2 字符 */ {u"char", -1},
    /*  3 整数 */ {u"int", -1},
    /*  4 长整数 */ {u"long", -1},
    /*  5 小数 */ {u"double", -1},
    /*  6 逻辑型 */ {u"boolean", -1},
    /*  7 文本型 */ {u"String", -1},
    /*  8 本对象 */ {u"this", -1},
    /*  9 父对象 */ {u"super", -1},
    /* 10 真 */ {u"true", -1},
    /* 11 假 */ {u"false", -1},
    /* 12 空对象 */ {u"null", -1},
    /* 13 . */ {u".", 1},
    /* 14 $取数组成员: array, then each index in brackets */ {u"", 1},
    /* 15 $取负数: "-" before the operand */ {u"", 2},
    /* 16 $类型转换: type in parentheses, then the value */ {u"", 2},
    /* 17 */ {u"*", 3},
    /* 18 */ {u"/", 3},
    /* 19 */ {u"%", 3},
    /* 20 */ {u"+", 4},
    /* 21 */ {u"-", 4},
    /* 22 */ {u"<=", 6},
    /* 23 */ {u">=", 6},
    /* 24 */ {u"<", 6},
    /* 25 */ {u">", 6},
    /* 26 属于 */ {u"instanceof", 6},
    /* 27 */ {u"==", 7},
    /* 28 */ {u"!=", 7},
    /* 29 */ {u"&&", 11},
    /* 30 */ {u"||", 12},
    /* 31 = */ {u"=", 14},
    /* 32 判断循环 */ {u"while", -1},
    /* 33 循环: counted loop rule */ {u"", -1},
    /* 34 如果 */ {u"if", -1},
    /* 35 另如: "else if" / "else" rule */ {u"", -1},
    /* 36 到循环尾 */ {u"continue", -1},
    /* 37 跳出循环 */ {u"break", -1},
    /* 38 返回 */ {u"return", -1},
    /* 39 取反 */ {u"!", 2},
    /* 40 位取反 */ {u"~", 2},
    /* 41 位与 */ {u"&", 8},
    /* 42 位或 */ {u"|", 10},
    /* 43 位异或 */ {u"^", 9},
    /* 44 位左移 */ {u"<<", 5},
    /* 45 位右移 */ {u">>", 5},
    /* 46 编译出错 */ {u"", -1},
    /* 47 调试检查: assertion rule */ {u"", -1},
    /* 48 为调试版 */ {u"", -1},
    /* 49 接收事件: event-receiver rule */ {u"", -1},
    /* 50 取类输出名 */ {u"", -1},
};

static_assert(kJavaVocabularyCount == kBuiltinKeywordCount, "one entry per built-in keyword");

}  // namespace

const JAVA_VOCABULARY_ENTRY* gGetJavaVocabulary(int32_t builtin_index) {
    return builtin_index >= 0 && builtin_index < kJavaVocabularyCount ? &kVocabulary[builtin_index] : nullptr;
}

const char16_t* gGetJavaText(int32_t builtin_index) {
    const JAVA_VOCABULARY_ENTRY* entry = gGetJavaVocabulary(builtin_index);
    return entry ? entry->java_text : u"";
}

int32_t gGetJavaPrecedence(int32_t builtin_index) {
    const JAVA_VOCABULARY_ENTRY* entry = gGetJavaVocabulary(builtin_index);
    return entry ? entry->precedence : -1;
}
