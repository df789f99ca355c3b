/*
 * Holds the built-in keyword rows with their operand records, builds from them once a shared table
 * of name lengths, hashes, a hash-sorted index and the "@" attribute and fixed names, and answers
 * look-ups against that table. Every public function reaches the table through GetTables, so the
 * first call of any of them builds it and later calls only read it. Keyword look-up trims the
 * text, hashes it and searches the sorted index. The attribute and value-list functions compare
 * whole texts with SameText and fall back to ParseSmallNumber for numeric forms, and the three
 * validators at the end look only at their integer arguments.
 */
#include "progdoc/vocabulary.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/object.h"

namespace {

// Operand records. The last record of ".", "$取数组成员", the arithmetic
// operators, "&&", "||" and "=" repeats: such an operator takes any number
// of operands in one node (the statement parser builds those nodes).
const BUILTIN_OPERAND kMemberOperands[] = {
    {0, 0, u"对象", u"", u"被访问成员的对象或类."},
    {kOperandRepeats, 0, u"成员", u"", u"所访问的成员."},
};
const BUILTIN_OPERAND kArrayMemberOperands[] = {
    {0, 0, u"数组", u"", u"被访问的数组."},
    {kOperandRepeats, 0, u"下标", u"整数", u"成员在各维中的位置,从0开始."},
};
const BUILTIN_OPERAND kNegateOperands[] = {
    {0, 0, u"数值", u"", u"欲取负的数值."},
};
// The type-name record comes first, matching the written form "(type)data" given in row 16's
// description.
const BUILTIN_OPERAND kCastOperands[] = {
    {kOperandTypeName, 0, u"欲强转数据类型", u"", u"数据将被转换到的数据类型."},
    {0, 0, u"欲转换类型的数据", u"", u"被转换的数据."},
};
const BUILTIN_OPERAND kArithmeticOperands[] = {
    {0, 0, u"数值1", u"", u"第一个数值."},
    {kOperandRepeats, 0, u"数值2", u"", u"后续的数值."},
};
const BUILTIN_OPERAND kCompareOperands[] = {
    {0, 0, u"值1", u"", u"第一个被比较的值."},
    {0, 0, u"值2", u"", u"第二个被比较的值."},
};
const BUILTIN_OPERAND kInstanceOfOperands[] = {
    {0, 0, u"对象", u"", u"被判断的对象."},
    {kOperandClassName, 0, u"类名", u"", u"所判断的类."},
};
const BUILTIN_OPERAND kLogicOperands[] = {
    {0, 0, u"逻辑值1", u"逻辑型", u"第一个逻辑值."},
    {kOperandRepeats, 0, u"逻辑值2", u"逻辑型", u"后续的逻辑值."},
};
const BUILTIN_OPERAND kAssignOperands[] = {
    {kOperandVariable, 0, u"变量", u"", u"被赋值的变量."},
    {kOperandRepeats, 0, u"值", u"", u"所赋予的值."},
};
const BUILTIN_OPERAND kConditionOperands[] = {
    {0, 0, u"条件", u"逻辑型", u"决定程序执行位置的逻辑值."},
};
// Its only record is optional, so an elseif row may carry no condition, unlike the if and while
// rows that share kConditionOperands.
const BUILTIN_OPERAND kElseIfOperands[] = {
    {kOperandOptional, 0, u"条件", u"逻辑型", u"决定程序执行位置的逻辑值,省略时本命令成为最后的否则分支."},
};
// All four records are optional, each with the default stated in its description; the third must
// be a variable when it is given.
const BUILTIN_OPERAND kForOperands[] = {
    {kOperandOptional, 0, u"变量起始值", u"整数", u"循环变量的初始值,省略时为0."},
    {kOperandOptional, 0, u"变量目标值", u"整数", u"循环变量的目标值,省略时为1."},
    {kOperandVariable | kOperandOptional, 0, u"循环变量", u"整数", u"用作记录循环位置的变量,省略时自动提供."},
    {kOperandOptional, 0, u"变量递增值", u"整数", u"每次循环后循环变量所增加的值,省略时为1."},
};
const BUILTIN_OPERAND kReturnOperands[] = {
    {kOperandOptional, 0, u"返回值", u"", u"返回到调用处的值."},
};
const BUILTIN_OPERAND kNotOperands[] = {
    {0, 0, u"逻辑值", u"逻辑型", u"欲取反的逻辑值."},
};
const BUILTIN_OPERAND kBitNotOperands[] = {
    {0, 0, u"整数值", u"", u"欲按位取反的整数值."},
};
const BUILTIN_OPERAND kBitOperands[] = {
    {0, 0, u"整数值1", u"", u"第一个整数值."},
    {0, 0, u"整数值2", u"", u"第二个整数值."},
};
const BUILTIN_OPERAND kShiftOperands[] = {
    {0, 0, u"欲移位数值", u"", u"被移位的整数值."},
    {0, 0, u"移位位数", u"整数", u"所移动的位数."},
};
const BUILTIN_OPERAND kCompileErrorOperands[] = {
    {0, 0, u"错误信息", u"文本型", u"告知编译器的错误信息."},
};
const BUILTIN_OPERAND kAssertOperands[] = {
    {0, 0, u"检查值", u"逻辑型", u"被检查的逻辑值."},
    {kOperandOptional, 0, u"检查失败信息", u"文本型", u"检查值为假时报告的信息."},
};
const BUILTIN_OPERAND kReceiveEventsOperands[] = {
    {0, 0, u"事件源对象", u"", u"所支持的事件将被挂接的对象."},
};
const BUILTIN_OPERAND kClassOutputNameOperands[] = {
    {kOperandClassName, 0, u"类名", u"", u"欲取其输出名称的类."},
};

// Expands to the element count and the array itself, filling operand_count and operands in one
// argument; the count is right only for a true array, since sizeof of a pointer would give another
// number.
#define OPS(a) int32_t(sizeof(a) / sizeof(a[0])), a
#define NO_OPS 0, nullptr

// Rows: id, name, target name, description, flags, level, operands, result type.
// The name length and hash are filled when the table is built.
const BUILTIN_KEYWORD kRows[kBuiltinKeywordCount] = {
    {0, u"字节", 0, 0, u"sbyte", u"字节(有符号)基本数据类型,有效值范围从-128到127,占用1个字节空间.", 0, -1, NO_OPS, u""},
    {1, u"短整数", 0, 0, u"short", u"短整数(有符号)基本数据类型,有效值范围从-32768到32767,占用2个字节空间.", 0, -1, NO_OPS, u""},
    {2, u"字符", 0, 0, u"wchar", u"字符基本数据类型,用作存放一个字符,有效值范围从0到65535,占用2个字节空间.", 0, -1, NO_OPS, u""},
    {3, u"整数", 0, 0, u"int", u"整数(有符号)基本数据类型,有效值范围从-2147483648到2147483647,占用4个字节空间.", 0, -1, NO_OPS, u""},
    {4, u"长整数", 0, 0, u"long", u"长整数(有符号)基本数据类型,有效值范围从-9223372036854775808到9223372036854775807,占用8个字节空间.", 0, -1, NO_OPS, u""},
    {5, u"小数", 0, 0, u"double", u"小数基本数据类型,用作存放双精度浮点数值,占用8个字节空间.", 0, -1, NO_OPS, u""},
    {6, u"逻辑型", 0, 0, u"bool", u"逻辑型基本数据类型,其值只能为\"真\"或\"假\",占用1个字节空间.", 0, -1, NO_OPS, u""},
    {7, u"文本型", 0, 0, u"string", u"文本型基本数据类型,用作存放一段文本.", 0, -1, NO_OPS, u""},
    {8, u"本对象", 0, 0, u"this", u"用作在类成员方法中代表所处类的当前对象.", 0, -1, NO_OPS, u""},
    {9, u"父对象", 0, 0, u"super", u"用作在类成员方法中代表所处类的父对象,注意本关键字只能在句点操作符的第一个参数位置处使用.", 0, -1, NO_OPS, u""},
    {10, u"真", 0, 0, u"true", u"逻辑型常量,代表逻辑值\"真\".", 0, -1, NO_OPS, u"逻辑型"},
    {11, u"假", 0, 0, u"false", u"逻辑型常量,代表逻辑值\"假\".", 0, -1, NO_OPS, u"逻辑型"},
    {12, u"空对象", 0, 0, u"null", u"空对象常量,代表不指向任何对象的值.", 0, -1, NO_OPS, u""},
    {13, u".", 0, 0, u"", u"句点操作符,用作访问对象或类的成员.", 0, 1, OPS(kMemberOperands), u""},
    {14, u"$取数组成员", 0, 0, u"", u"数组成员操作符,用作取得数组中所指定位置处的成员.", 8, 1, OPS(kArrayMemberOperands), u""},
    {15, u"$取负数", 0, 0, u"", u"取负操作符,用作计算所提供数值的负值.", 12, 2, OPS(kNegateOperands), u""},
    {16, u"$类型转换", 0, 0, u"", u"类型强转操作符,用作将数据转换到所指定的数据类型.格式为:\"(欲强转数据类型)欲转换类型的数据\".", 12, 2, OPS(kCastOperands), u""},
    {17, u"*", 0, 0, u"", u"相乘操作符,用作计算两个数值的相乘结果.", 8, 3, OPS(kArithmeticOperands), u""},
    {18, u"/", 0, 0, u"", u"相除操作符,用作计算两个数值的相除结果.", 8, 3, OPS(kArithmeticOperands), u""},
    {19, u"%", 0, 0, u"", u"求余数操作符,用作计算两个数值相除后的余数.", 8, 3, OPS(kArithmeticOperands), u""},
    {20, u"+", 0, 0, u"", u"相加操作符,用作计算两个数值/文本的相加结果.", 8, 4, OPS(kArithmeticOperands), u""},
    {21, u"-", 0, 0, u"", u"相减操作符,用作计算两个数值的相减结果.", 8, 4, OPS(kArithmeticOperands), u""},
    {22, u"<=", 0, 0, u"", u"小于或等于操作符,用作判断第一个数值是否小于或等于第二个数值.", 8, 5, OPS(kCompareOperands), u"逻辑型"},
    {23, u">=", 0, 0, u"", u"大于或等于操作符,用作判断第一个数值是否大于或等于第二个数值.", 8, 5, OPS(kCompareOperands), u"逻辑型"},
    {24, u"<", 0, 0, u"", u"小于操作符,用作判断第一个数值是否小于第二个数值.", 8, 5, OPS(kCompareOperands), u"逻辑型"},
    {25, u">", 0, 0, u"", u"大于操作符,用作判断第一个数值是否大于第二个数值.", 8, 5, OPS(kCompareOperands), u"逻辑型"},
    {26, u"属于", 0, 0, u"instanceof", u"类型判断操作符,用作判断所提供的对象是否属于所指定的类.", 8, 5, OPS(kInstanceOfOperands), u"逻辑型"},
    {27, u"==", 0, 0, u"", u"等于操作符,用作判断两个值是否相等.", 8, 6, OPS(kCompareOperands), u"逻辑型"},
    {28, u"!=", 0, 0, u"", u"不等于操作符,用作判断两个值是否不相等.", 8, 6, OPS(kCompareOperands), u"逻辑型"},
    {29, u"&&", 0, 0, u"", u"逻辑与操作符,所有逻辑值均为真时结果为真,否则为假.", 8, 7, OPS(kLogicOperands), u"逻辑型"},
    {30, u"||", 0, 0, u"", u"逻辑或操作符,任意一个逻辑值为真时结果为真,否则为假.", 8, 7, OPS(kLogicOperands), u"逻辑型"},
    {31, u"=", 0, 0, u"", u"赋值操作符,用作将值赋予所指定的变量.", 4, 8, OPS(kAssignOperands), u""},
    {32, u"判断循环", 0, 0, u"while", u"本命令根据所提供逻辑参数的值来决定是否进入循环体.如果提供的逻辑参数值为真,程序进入循环体,否则跳转到循环体的下一条语句处.", 1, -1, OPS(kConditionOperands), u""},
    {33, u"循环", 0, 0, u"for", u"本命令将利用变量对循环体内的命令进行循环执行.第一次执行此命令时将使用\"变量起始值\"参数初始化\"循环变量\"参数所指定的变量.每次(包括第一次)执行到此命令处都将判断循环变量内的值是否已经超过\"变量目标值\"参数所指定的值,如已超过,则跳转到循环体的下一条语句处,否则进入循环体.", 3, -1, OPS(kForOperands), u""},
    {34, u"如果", 0, 0, u"if", u"本命令根据所提供逻辑参数的值,来决定是否改变程序的执行位置.如果提供的逻辑参数值为真,程序继续顺序向下执行进入本命令的子语句体,为假则将跳过本命令的子语句体.", 1, -1, OPS(kConditionOperands), u""},
    {35, u"另如", 0, 0, u"elseif", u"本命令只能放在\"如果\"或其它\"另如\"命令的后面,根据所提供逻辑参数的值,来决定是否改变程序的执行位置.如果提供的逻辑参数值为真,程序继续顺序向下执行进入本命令的子语句体,然后跳过本命令后续所有的\"另如\"命令,为假则将跳过本命令的子语句体.", 3, -1, OPS(kElseIfOperands), u""},
    {36, u"到循环尾", 0, 0, u"continue", u"本命令将程序的执行位置转移到当前所处循环体的尾部,继续进行下一次循环.", 2, -1, NO_OPS, u""},
    {37, u"跳出循环", 0, 0, u"break", u"本命令将程序的执行位置转移到当前所处循环体的下一条语句处,结束循环.", 2, -1, NO_OPS, u""},
    {38, u"返回", 0, 0, u"return", u"本命令结束当前方法的执行并返回到调用处.如果当前方法定义了返回值类型,必须提供返回值.", 2, -1, OPS(kReturnOperands), u""},
    {39, u"取反", 0, 0, u"", u"返回与所提供逻辑值相反的逻辑值.", 0, -1, OPS(kNotOperands), u"逻辑型"},
    {40, u"位取反", 0, 0, u"", u"返回将所提供整数值按位取反后的结果.", 0, -1, OPS(kBitNotOperands), u""},
    {41, u"位与", 0, 0, u"", u"返回将两个整数值按位进行与运算后的结果.", 0, -1, OPS(kBitOperands), u""},
    {42, u"位或", 0, 0, u"", u"返回将两个整数值按位进行或运算后的结果.", 0, -1, OPS(kBitOperands), u""},
    {43, u"位异或", 0, 0, u"", u"返回将两个整数值按位进行异或运算后的结果.", 0, -1, OPS(kBitOperands), u""},
    {44, u"位左移", 0, 0, u"", u"返回将整数值按位向左移动所指定位数后的结果.", 0, -1, OPS(kShiftOperands), u""},
    {45, u"位右移", 0, 0, u"", u"返回将整数值按位向右移动所指定位数后的结果.", 0, -1, OPS(kShiftOperands), u""},
    {46, u"编译出错", 0, 0, u"cerror", u"仅在编译程序时起作用,用作告知编译器发现了编译错误并停止编译.", 0, -1, OPS(kCompileErrorOperands), u""},
    {47, u"调试检查", 0, 0, u"assert", u"本命令仅在编译程序的调试版本时被执行,在编译发布版时所处整条语句均将被忽略不被编译.在调试版中,当所提供的参数值为假时,程序将在此处中断执行并报错.", 0, -1, OPS(kAssertOperands), u""},
    {48, u"为调试版", 0, 0, u"", u"如果当前正在编译程序的调试版本,返回真,否则返回假.", 0, -1, NO_OPS, u"逻辑型"},
    {49, u"接收事件", 0, 0, u"", u"将指定对象所支持的事件挂接到当前类对象中的对应事件接收方法上. 本命令用作动态挂接对象事件.", 0, -1, OPS(kReceiveEventsOperands), u""},
    {50, u"取类输出名", 0, 0, u"", u"返回所指定类对应的全输出名称(包括包名)字符串文本", 0, -1, OPS(kClassOutputNameOperands), u"文本型"},
};

#undef OPS
#undef NO_OPS

// Counts units up to the terminator; a null text counts as length 0, so absent names and texts
// need no special case.
int32_t TextLength(const char16_t* t) {
    int32_t n = 0;
    if (t)
        while (t[n]) ++n;
    return n;
}

// Pairs the pointer with its length and gNameHash over that length, the same hash the keyword rows
// and gLookupBuiltinKeyword use, so stored hashes can be compared with a caller's.
BUILTIN_NAME MakeName(const char16_t* t) {
    BUILTIN_NAME r;
    r.name = t;
    r.length = TextLength(t);
    r.hash = gNameHash(t, r.length);
    return r;
}

// The built state behind every public function; a single instance is made, by GetTables.
struct Tables {
    // A copy of kRows with name_length and name_hash filled in; row i keeps id i, which
    // gGetBuiltinKeyword and the lookup's index rely on.
    BUILTIN_KEYWORD rows[kBuiltinKeywordCount];
    // Every keyword's hash with its id, ordered by hash and then id: a look-up
    // searches the hash instead of walking every keyword.
    std::pair<uint32_t, int32_t> by_hash[kBuiltinKeywordCount];
    BUILTIN_NAME attributes[kBuiltinAttributeCount];
    BUILTIN_FIXED_NAMES fixed;

    // Each row is copied and measured and its (hash, id) pair recorded; sorting afterwards groups
    // equal hashes with their ids ascending, which the lookup's lower_bound search relies on.
    Tables() {
        for (int i = 0; i < kBuiltinKeywordCount; ++i) {
            rows[i] = kRows[i];
            rows[i].name_length = TextLength(rows[i].name);
            rows[i].name_hash = gNameHash(rows[i].name, rows[i].name_length);
            by_hash[i] = {rows[i].name_hash, i};
        }
        std::sort(std::begin(by_hash), std::end(by_hash));
        // The order must follow the kAttr* numbers in the header, since callers index the
        // attribute names by them.
        static const char16_t* const kAttributeNames[kBuiltinAttributeCount] = {
            u"@属性变量", u"@值细节类型", u"@列表选择项", u"@附加文本", u"@禁止静态", u"@常量类",
            u"@输出名", u"@虚拟方法", u"@外部基础类", u"@禁止创建对象", u"@禁止流程检查", u"@依赖类",
        };
        for (int i = 0; i < kBuiltinAttributeCount; ++i) attributes[i] = MakeName(kAttributeNames[i]);
        fixed.entry_class = MakeName(u"启动类");
        fixed.entry_method = MakeName(u"启动方法");
        fixed.class_initialiser = MakeName(u"类初始化");
        fixed.class_cleanup = MakeName(u"类清理");
        fixed.output_name_attr = MakeName(u"@输出名");
    }
};

// A function-local static: C++ builds it on the first call, only once even when first calls race,
// and it lives until exit.
const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

// Positions are the numbers the parse functions return; kConstClassTypes lists the eight basic
// type names in their row order 0..7, then the entry at kConstClassTextToId.
const char16_t* const kValueDetailTypes[kValueDetailTypeCount] = {u"", u"颜色", u"文件名", u"字体", u"定宽字体"};
const char16_t* const kConstClassTypes[kConstClassTypeCount] = {
    u"字节", u"短整数", u"字符", u"整数", u"长整数", u"小数", u"逻辑型", u"文本型", u"文本到ID",
};

// Compares exactly n units and returns at the first difference; it does not stop at a terminator,
// so it needs a known length.
bool SameUnits(const char16_t* a, const char16_t* b, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Null counts as empty; the loop stops at the first difference or the end of a, and the final
// units decide, so "ab" against "abc" is false.
bool SameText(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// A whole text (trimmed) as a small decimal number; false when it is none.
bool ParseSmallNumber(const char16_t* text, int32_t* out) {
    // Trims units <= 32 at both ends, takes one optional sign and needs at least one digit with
    // nothing after it but blanks. Example: " -12 " gives -12, while "12a" and "+" give false.
    if (!text) return false;
    while (*text && *text <= 32) ++text;
    bool negative = false;
    if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
    if (*text < u'0' || *text > u'9') return false;
    int64_t value = 0;
    while (*text >= u'0' && *text <= u'9') {
        // Once value reaches 1000000000, further digits are consumed but not added, so the int64
        // never overflows however long the digit run is.
        if (value < 1000000000) value = value * 10 + (*text - u'0');
        ++text;
    }
    while (*text && *text <= 32) ++text;
    if (*text) return false;
    *out = int32_t(negative ? -value : value);
    return true;
}

}  // namespace

const BUILTIN_KEYWORD* gGetBuiltinKeywords() { return GetTables().rows; }

// A negative or too-large id returns null instead of indexing past the 51 rows.
const BUILTIN_KEYWORD* gGetBuiltinKeyword(int32_t id) {
    if (id < 0 || id >= kBuiltinKeywordCount) return nullptr;
    return &GetTables().rows[id];
}

// Searches from id 0, so a last_id of kBuiltinLastBasicType limits the search to the eight basic
// types.
const BUILTIN_KEYWORD* gLookupBuiltinKeyword(const char16_t* text, int64_t length, int32_t last_id) {
    return gLookupBuiltinKeyword(text, length, 0, last_id);
}

const BUILTIN_KEYWORD* gLookupBuiltinKeyword(const char16_t* text, int64_t length, int32_t first_id,
                                             int32_t last_id) {
    if (!text) return nullptr;
    if (length < 0) length = TextLength(text);
    while (length > 0 && *text <= 32) ++text, --length;
    while (length > 0 && text[length - 1] <= 32) --length;
    // A text that is blank or empty after trimming is refused before hashing.
    if (length == 0) return nullptr;
    // Clamping only; a first_id above last_id leaves every candidate skipped and the result null.
    if (first_id < 0) first_id = 0;
    if (last_id >= kBuiltinKeywordCount) last_id = kBuiltinKeywordCount - 1;
    uint32_t hash = gNameHash(text, length);
    const Tables& tables = GetTables();
    // lower_bound with id -1 lands on the first pair of that hash, since every id is at least 0.
    // The pairs after it share the hash in ascending id order, so the first in range with equal
    // length and units has the lowest matching id.
    const auto* end = std::end(tables.by_hash);
    // The lowest id in the range whose keyword is the text.
    for (const auto* at = std::lower_bound(std::begin(tables.by_hash), end, std::pair<uint32_t, int32_t>{hash, -1});
         at != end && at->first == hash; ++at) {
        // Example: "本对象" with last_id 7 finds the pair of row 8, skips it and returns null, while
        // last_id 50 returns row 8.
        if (at->second < first_id || at->second > last_id) continue;
        const BUILTIN_KEYWORD& row = tables.rows[at->second];
        // Equal hashes do not prove equal names, so length and units are compared as well.
        if (row.name_length == length && SameUnits(row.name, text, length)) return &row;
    }
    return nullptr;
}

// Example: "." has two records ending in a repeating one, giving 3; "$取负数" has one, giving 1;
// "$类型转换" and "<" have two without repeat, giving 2.
int gGetOperatorArity(int32_t id) {
    if (id < kBuiltinFirstOperator || id > kBuiltinLastOperator) return 0;
    const BUILTIN_KEYWORD& row = GetTables().rows[id];
    if (row.operand_count < 2) return 1;
    if (row.operands[row.operand_count - 1].flags & kOperandRepeats) return 3;
    return 2;
}

const BUILTIN_NAME* gGetBuiltinAttributeNames() { return GetTables().attributes; }

const BUILTIN_FIXED_NAMES& gGetFixedNames() { return GetTables().fixed; }

// An out-of-range index yields "" rather than null, so the result can always be printed.
const char16_t* gGetValueDetailTypeName(int32_t index) {
    return index >= 0 && index < kValueDetailTypeCount ? kValueDetailTypes[index] : u"";
}

// Names are tried before numbers, so a text is read as a number only when it equals no name; a
// number outside 0..4 or unparseable text yields 0.
int32_t gParseValueDetailType(const char16_t* text) {
    for (int32_t i = 0; i < kValueDetailTypeCount; ++i)
        if (SameText(text, kValueDetailTypes[i])) return i;
    int32_t n;
    // A number outside the list would index past it: it counts as none.
    if (ParseSmallNumber(text, &n) && n >= 0 && n < kValueDetailTypeCount) return n;
    return 0;
}

const char16_t* gGetConstClassTypeName(int32_t index) {
    return index >= 0 && index < kConstClassTypeCount ? kConstClassTypes[index] : u"";
}

// Same order as the value-detail parse, but failure yields -1, apart from every valid index.
// Example: "整数" gives 3, " 8 " gives 8, "9" gives -1.
int32_t gParseConstClassType(const char16_t* text) {
    for (int32_t i = 0; i < kConstClassTypeCount; ++i)
        if (SameText(text, kConstClassTypes[i])) return i;
    int32_t n;
    if (ParseSmallNumber(text, &n) && n >= 0 && n < kConstClassTypeCount) return n;
    return -1;
}

// Returns the stored pointer of the matching entry, and a built-in name wins over an equal entry
// in the caller's list. A null list or a count of 0 searches the built-in names alone. The
// caller's hash is compared before the texts, so a hash made otherwise than by gNameHash finds
// nothing.
const char16_t* gFindNameInNameLists(const char16_t* name, uint32_t hash, const BUILTIN_NAME* list,
                                     int64_t list_count) {
    if (!name) return nullptr;
    const BUILTIN_NAME* own = GetTables().attributes;
    for (int i = 0; i < kBuiltinAttributeCount; ++i)
        if (own[i].hash == hash && SameText(own[i].name, name)) return own[i].name;
    for (int64_t i = 0; list && i < list_count; ++i)
        if (list[i].hash == hash && SameText(list[i].name, name)) return list[i].name;
    return nullptr;
}

// Needs a leading "@" and a named descriptor; an exact match also needs the caller's hash to equal
// the stored one.
bool gMatchBuiltinAttributeName(const ATTR_DESCRIPTOR& descriptor, const char16_t* text, uint32_t hash) {
    if (!text || text[0] != u'@' || !descriptor.name.name) return false;
    const BUILTIN_NAME& name = descriptor.name;
    if (hash == name.hash && SameText(text, name.name)) return true;
    if (!(descriptor.flags & kAttrDescAllowsSuffix)) return false;
    // Example: with name "@输出名" of length 4, "@输出名.x" matches (equal units, '.' at 4, 'x' at 5),
    // but "@输出名." and "@输出名x" do not.
    return SameUnits(text, name.name, name.length) && text[name.length] == u'.' && text[name.length + 1] != 0;
}

// Only element_type decides; subkind, role and user data are ignored.
bool gValidatePackageOrClass(int32_t element_type, int32_t, int32_t, intptr_t) {
    return element_type == 2 || element_type == 3;
}

// Accepts when element_type is 3 or role is 6, whichever the other value is.
bool gValidateClassOrMemberVariable(int32_t element_type, int32_t, int32_t role, intptr_t) {
    return element_type == 3 || role == 6;
}

// Accepts element types 3 and 6 only; the other arguments are ignored.
bool gValidateClassOrMethod(int32_t element_type, int32_t, int32_t, intptr_t) {
    return element_type == 3 || element_type == 6;
}
