/*
 * Tests the built-in keyword, attribute-name and value-list tables, and the lookups over them.
 * Keyword entries are first checked as a whole for dense ids and for cached hashes and lengths
 * that agree with their names. A sample of entries is then checked for names, targets, flags and
 * levels, and the lookup is compared against a plain linear scan over ranges of ids. Attribute
 * names are matched by text and hash, with an optional dotted suffix. A final test builds a small
 * program document to check that whether an attribute applies follows a class's base_class chain.
 */
#include "progdoc/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/object.h"
#include "progdoc/compilingdata.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "tests/common/testtext.h"

namespace {

TEST(VocabularyTest, RowsCarryTheirNamesTargetsFlagsAndLevels) {
    // Expected values for a sample of ids; an empty target means the entry has no target name.
    struct Row {
        int id;
        const char16_t* name;
        const char16_t* target;
        uint32_t flags;
        int level;
    };
    const Row rows[] = {
        {0, u"字节", u"sbyte", 0, -1},       {2, u"字符", u"wchar", 0, -1},
        {7, u"文本型", u"string", 0, -1},    {9, u"父对象", u"super", 0, -1},
        {12, u"空对象", u"null", 0, -1},     {13, u".", u"", 0, 1},
        {14, u"$取数组成员", u"", 8, 1},     {15, u"$取负数", u"", 12, 2},
        {16, u"$类型转换", u"", 12, 2},      {17, u"*", u"", 8, 3},
        {21, u"-", u"", 8, 4},               {26, u"属于", u"instanceof", 8, 5},
        {28, u"!=", u"", 8, 6},              {30, u"||", u"", 8, 7},
        {31, u"=", u"", 4, 8},               {32, u"判断循环", u"while", 1, -1},
        {33, u"循环", u"for", 3, -1},        {34, u"如果", u"if", 1, -1},
        {35, u"另如", u"elseif", 3, -1},     {38, u"返回", u"return", 2, -1},
        {39, u"取反", u"", 0, -1},           {46, u"编译出错", u"cerror", 0, -1},
        {47, u"调试检查", u"assert", 0, -1}, {50, u"取类输出名", u"", 0, -1},
    };
    const BUILTIN_KEYWORD* table = gGetBuiltinKeywords();
    // Every entry must have an id equal to its index, a hash and length that agree with its name,
    // and a non-empty description.
    for (int i = 0; i < kBuiltinKeywordCount; ++i) {
        EXPECT_EQ(table[i].id, i);
        EXPECT_EQ(table[i].name_hash, gNameHash(table[i].name));
        EXPECT_EQ(table[i].name_length, int32_t(TextOrEmpty(table[i].name).size()));
        EXPECT_NE(table[i].description[0], 0) << i;
    }
    for (const Row& r : rows) {
        const BUILTIN_KEYWORD* k = gGetBuiltinKeyword(r.id);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(TextOrEmpty(k->name), TextOrEmpty(r.name)) << r.id;
        EXPECT_EQ(TextOrEmpty(k->target_name), TextOrEmpty(r.target)) << r.id;
        EXPECT_EQ(k->flags, r.flags) << r.id;
        EXPECT_EQ(k->level, r.level) << r.id;
    }
    // -1 and 51, one past the last id checked here, give null.
    EXPECT_EQ(gGetBuiltinKeyword(-1), nullptr);
    EXPECT_EQ(gGetBuiltinKeyword(51), nullptr);
    EXPECT_EQ(TextOrEmpty(gGetBuiltinKeyword(0)->description), u"字节(有符号)基本数据类型,有效值范围从-128到127,占用1个字节空间.");
    EXPECT_EQ(TextOrEmpty(gGetBuiltinKeyword(16)->description),
              u"类型强转操作符,用作将数据转换到所指定的数据类型.格式为:\"(欲强转数据类型)欲转换类型的数据\".");
    EXPECT_EQ(TextOrEmpty(gGetBuiltinKeyword(50)->description), u"返回所指定类对应的全输出名称(包括包名)字符串文本");
}

TEST(VocabularyTest, LookupTrimsAndRespectsTheIdRange) {
    // Leading and trailing spaces and tabs are trimmed; length -1 takes the whole text, while
    // length 1 takes only its first unit.
    const BUILTIN_KEYWORD* k = gLookupBuiltinKeyword(u"  整数\t ", -1, kBuiltinLastBasicType);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->id, 3);
    EXPECT_EQ(gLookupBuiltinKeyword(u"整", -1, 50), nullptr);
    EXPECT_EQ(gLookupBuiltinKeyword(u"整数", 1, 50), nullptr);  // the first unit alone
    EXPECT_EQ(gLookupBuiltinKeyword(u"   ", -1, 50), nullptr);
    EXPECT_EQ(gLookupBuiltinKeyword(u"", 0, 50), nullptr);
    // The three-argument form takes only an upper id: 真 is id 10, which lies past
    // kBuiltinLastBasicType but within 50.
    EXPECT_EQ(gLookupBuiltinKeyword(u"真", -1, kBuiltinLastBasicType), nullptr);
    EXPECT_EQ(gLookupBuiltinKeyword(u"真", -1, 50)->id, 10);
    EXPECT_EQ(gLookupBuiltinKeyword(u"==", -1, 50)->id, 27);
    EXPECT_EQ(gLookupBuiltinKeyword(u"取类输出名", -1, 50)->id, 50);
    // The four-argument form also bounds from below: 字节 is id 0, so a range starting at 1 misses
    // it, while 短整数 at id 1 is found in 1..7.
    EXPECT_EQ(gLookupBuiltinKeyword(u"字节", -1, 1, 50), nullptr);  // below the first id
    EXPECT_EQ(gLookupBuiltinKeyword(u"短整数", -1, 1, 7)->id, 1);
}

// Every keyword's name finds, in every range around it, the lowest id in the
// range with that name, as a walk over the keywords in order does.
TEST(VocabularyTest, LookupFindsTheLowestIdOfTheNameInTheRange) {
    // Names may repeat across ids, so each name is looked up over the full range, its own id
    // alone, and the ranges above and below it, against a linear scan.
    for (int32_t id = 0; id < kBuiltinKeywordCount; ++id) {
        const char16_t* name = gGetBuiltinKeyword(id)->name;
        for (const auto [first, last] : {std::pair{0, kBuiltinKeywordCount - 1}, std::pair{id, id},
                                         std::pair{id, kBuiltinKeywordCount - 1}, std::pair{0, id}}) {
            const BUILTIN_KEYWORD* expected = nullptr;
            for (int32_t k = first; k <= last && !expected; ++k)
                if (TextOrEmpty(gGetBuiltinKeyword(k)->name) == TextOrEmpty(name)) expected = gGetBuiltinKeyword(k);
            EXPECT_EQ(gLookupBuiltinKeyword(name, -1, first, last), expected) << id << " " << first << ".." << last;
        }
    }
}

TEST(VocabularyTest, OperatorArity) {
    // Ids that are not operators, negative ids included, have arity 0; the other expected values
    // are checked one id at a time.
    EXPECT_EQ(gGetOperatorArity(12), 0);
    EXPECT_EQ(gGetOperatorArity(32), 0);
    EXPECT_EQ(gGetOperatorArity(-5), 0);
    EXPECT_EQ(gGetOperatorArity(15), 1);
    EXPECT_EQ(gGetOperatorArity(16), 2);
    EXPECT_EQ(gGetOperatorArity(27), 2);
    EXPECT_EQ(gGetOperatorArity(24), 2);
    for (int id : {13, 14, 17, 18, 19, 20, 21, 29, 30, 31}) EXPECT_EQ(gGetOperatorArity(id), 3) << id;
}

TEST(VocabularyTest, ValueDetailAndConstantClassLists) {
    // A digit string counts only when its number is in range: 3 is kept, while 7 and -2 fall back
    // to 0, as do empty and unknown text. A known name maps to its index.
    EXPECT_EQ(gParseValueDetailType(u"3"), 3);
    EXPECT_EQ(gParseValueDetailType(u"7"), 0);
    EXPECT_EQ(gParseValueDetailType(u"-2"), 0);
    EXPECT_EQ(gParseValueDetailType(u"文件名"), 2);
    EXPECT_EQ(gParseValueDetailType(u""), 0);
    EXPECT_EQ(gParseValueDetailType(u"别的"), 0);
    // Out-of-range numbers and unknown names give -1 here instead of 0; 8 is accepted both as a
    // number and by name.
    EXPECT_EQ(gParseConstClassType(u"9"), -1);
    EXPECT_EQ(gParseConstClassType(u"8"), 8);
    EXPECT_EQ(gParseConstClassType(u"文本到ID"), 8);
    EXPECT_EQ(gParseConstClassType(u"逻辑型"), 6);
    EXPECT_EQ(gParseConstClassType(u"别的"), -1);
    EXPECT_EQ(TextOrEmpty(gGetValueDetailTypeName(4)), u"定宽字体");
    // Index 9 is out of range and yields an empty name.
    EXPECT_EQ(TextOrEmpty(gGetConstClassTypeName(9)), u"");
}

TEST(VocabularyTest, AttributeAndFixedNames) {
    // Each attribute's stored hash must match gNameHash of its text, and kAttrOutputName indexes
    // the same text as the fixed output_name_attr.
    const BUILTIN_NAME* names = gGetBuiltinAttributeNames();
    EXPECT_EQ(TextOrEmpty(names[0].name), u"@属性变量");
    EXPECT_EQ(TextOrEmpty(names[kAttrOutputName].name), u"@输出名");
    EXPECT_EQ(TextOrEmpty(names[11].name), u"@依赖类");
    for (int i = 0; i < kBuiltinAttributeCount; ++i) EXPECT_EQ(names[i].hash, gNameHash(names[i].name));
    const BUILTIN_FIXED_NAMES& fixed = gGetFixedNames();
    EXPECT_EQ(TextOrEmpty(fixed.entry_class.name), u"启动类");
    EXPECT_EQ(fixed.entry_method.length, 4);
    EXPECT_EQ(fixed.class_cleanup.hash, gNameHash(u"类清理"));
    EXPECT_EQ(TextOrEmpty(fixed.output_name_attr.name), u"@输出名");

    // A project name list is searched alongside the built-in attributes. A hit returns the stored
    // name pointer from whichever list held it, and a mismatched hash fails even for a known name.
    const BUILTIN_NAME project[] = {{u"@安卓.导入", 6, gNameHash(u"@安卓.导入")}};
    EXPECT_EQ(gFindNameInNameLists(u"@常量类", gNameHash(u"@常量类"), nullptr, 0), names[5].name);
    EXPECT_EQ(gFindNameInNameLists(u"@安卓.导入", gNameHash(u"@安卓.导入"), project, 1), project[0].name);
    EXPECT_EQ(gFindNameInNameLists(u"@常量类", 12345, project, 1), nullptr);  // hash must agree
    EXPECT_EQ(gFindNameInNameLists(u"@没有", gNameHash(u"@没有"), project, 1), nullptr);
}

TEST(VocabularyTest, AttributeDescriptorNameMatch) {
    ATTR_DESCRIPTOR d = {};
    // The length 9 counts the UTF-16 units of the text, dots included.
    d.name = {u"@安卓.窗口.布局", 9, gNameHash(u"@安卓.窗口.布局")};
    auto match = [&](const char16_t* t) { return gMatchBuiltinAttributeName(d, t, gNameHash(t)); };
    EXPECT_TRUE(match(u"@安卓.窗口.布局"));
    EXPECT_FALSE(match(u"@安卓.窗口.布局.横屏"));
    // With kAttrDescAllowsSuffix, the name may be followed by a dot and at least one more unit. A
    // bare trailing dot, a suffix without a dot, or a shorter name is rejected.
    d.flags = kAttrDescAllowsSuffix;
    EXPECT_TRUE(match(u"@安卓.窗口.布局.横屏"));
    EXPECT_FALSE(match(u"@安卓.窗口.布局."));
    EXPECT_FALSE(match(u"@安卓.窗口.布局x"));
    EXPECT_FALSE(match(u"@安卓.窗口"));
    EXPECT_TRUE(gValidateClassOrMemberVariable(5, -1, 6, 0));
    EXPECT_FALSE(gValidateClassOrMemberVariable(5, -1, 7, 0));
    EXPECT_TRUE(gValidatePackageOrClass(2, -1, 2, 0));
    EXPECT_FALSE(gValidateClassOrMethod(5, -1, 6, 0));
}

TEST(VocabularyTest, AttributeAppliesToElementAlongTheBaseChain) {
    // Builds a class with a method and a variable, then links it through compiling data to the
    // root group's element at index 1 as its base class.
    CPrgDocData* doc = new CPrgDocData();
    CPrgElementGroup& root = doc->GetRootGroup();
    CPrgElement* base = root.GetElementAt(1);
    CPrgElement* derived = root.InsertNewElement(PRG_CLASS, 2);
    CPrgElement* method = derived->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, 0);
    CPrgElement* variable = derived->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    PRG_ELEMENT_ATTR* attr = base->InsertAttribute(0);
    base->SetAttributeName(attr, u"@输出名");
    // The value carries surrounding spaces and quotes, yet the base still matches the AndroidView
    // entry below.
    base->SetAttributeValue(attr, u" \"@AndroidView\" ");
    auto* data = new CPrgElementCompilingData();
    data->base_class = base;
    derived->SetCompilingData(data);

    const BUILTIN_NAME classes[] = {{u"AndroidActivity", 15, gNameHash(u"AndroidActivity")},
                                    {u"AndroidView", 11, gNameHash(u"AndroidView")}};
    ATTR_DESCRIPTOR d = {};
    d.validator = gValidateClassOrMethod;
    // With element_type and name_list_index both -1, neither type nor name list filters, so only
    // the validator decides: the method passes and the variable fails.
    d.element_type = -1;
    d.name_list_index = -1;
    EXPECT_TRUE(gAttributeAppliesToElement(d, *method, classes, 2));
    EXPECT_FALSE(gAttributeAppliesToElement(d, *variable, classes, 2));
    d.element_type = PRG_CLASS;
    EXPECT_FALSE(gAttributeAppliesToElement(d, *method, classes, 2));
    // name_list_index picks an entry of classes. The class applies when its own output name, or
    // one found along its base_class links, equals that entry; with a count of 1, index 1 has no
    // entry.
    d.name_list_index = 1;
    EXPECT_TRUE(gAttributeAppliesToElement(d, *base, classes, 2));
    EXPECT_TRUE(gAttributeAppliesToElement(d, *derived, classes, 2));  // through its base class
    EXPECT_FALSE(gAttributeAppliesToElement(d, *derived, classes, 1));  // no such entry
    d.name_list_index = 0;
    EXPECT_FALSE(gAttributeAppliesToElement(d, *derived, classes, 2));
    data->base_class = derived;  // a broken program: the walk still ends
    EXPECT_FALSE(gAttributeAppliesToElement(d, *derived, classes, 2));
    doc->Release();
}

}  // namespace
