/*
 * Pins the byte layout of the plug-in contract records, the head of the standard edit-command
 * table, and three text rules: which versioned ids are well formed, when one versioned id
 * satisfies another, and which display names are valid.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "foundation/textutil.h"
#include "ide/core/plugincontract.h"
#include "ide/core/pluginid.h"
#include "platform/wtext.h"

namespace {

// LIB_INFO and DOC_TYPE are sized in pointer units, for example 80 bytes on a 64-bit build, while
// FUNCTION_ENTRY and the offset of FUNCTION_STATE::text are fixed byte counts; any field change
// that alters them fails here.
TEST(PluginContract, RecordsKeepTheirPointerSizedFields) {
    EXPECT_EQ(sizeof(LIB_INFO), 10 * sizeof(void*));
    EXPECT_EQ(sizeof(DOC_TYPE), 10 * sizeof(void*));
    EXPECT_EQ(sizeof(FUNCTION_ENTRY), 64u);
    EXPECT_EQ(sizeof(SETTING_GROUP_ENTRY), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(FUNCTION_STATE, text), 8u);
    EXPECT_EQ(sizeof(FUNCTION_STATE::text) / sizeof(char16_t), 260u);
}

TEST(PluginContract, StandardEditCommandsInOrder) {
    EXPECT_EQ(kStandardEditCommands[0].command_id, 57670);
    EXPECT_EQ(std::u16string(kStandardEditCommands[1].menu_text), u"撤消(&U)\tCtrl+Z");
    EXPECT_EQ(kStandardEditCommands[7].command_id, 32804);
    // The select-all constant is -8, which is -1 minus the index 7 checked on the line above.
    EXPECT_EQ(-1 - 7, kEditSelectAll);
}

struct IdCase {
    const char16_t* id;
    bool well_formed;
};

// The cases give the rule: dot-separated segments, each starting with an ASCII letter and holding
// only letters, digits or '_'. The last segment must be all digits and there must be at least two
// segments. No segment may be empty. Non-ASCII text, the empty string and null are refused.
TEST(VersionedIds, WellFormed) {
    const IdCase cases[] = {
        {u"abc.1", true},
        {u"a_b.c2.10", true},
        {u"zerin.plugin.mobile.android.1", true},
        {u"abc", false},         // no version
        {u"abc.x1", false},      // the version is not all digits
        {u"1abc.1", false},      // begins with a digit
        {u"_abc.1", false},
        {u"abc..1", false},      // empty segment
        {u"abc.1.", false},
        {u".abc.1", false},
        {u"ab-c.1", false},
        {u"中文.1", false},
        {u"", false},
        {nullptr, false},
    };
    for (const IdCase& c : cases)
        EXPECT_EQ(gIsWellFormedVersionedId(c.id), c.well_formed) << (c.id ? gUtf16ToUtf8(c.id) : "null");
}

struct MatchCase {
    const char16_t* candidate;
    const char16_t* wanted;
    bool satisfies;
};

TEST(VersionedIds, MatchRule) {
    const MatchCase cases[] = {
        {u"a.b.3", u"a.b.2", true},
        {u"a.b.2", u"a.b.2", true},
        {u"a.b.1", u"a.b.2", false},
        {u"a.b.3", u"a.b.4", false},
        {u"a.c.3", u"a.b.1", false},
        {u"a.bb.3", u"a.b.1", false},
        {u"A.b.3", u"a.b.1", false},   // case-sensitive
        {u"a.b.10", u"a.b.9", true},   // numbers, not texts
        {u"a.b.1", u"a.b", true},      // no version counts as 1
        {nullptr, u"a.b.1", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(gVersionedNameSatisfies(c.candidate, c.wanted), c.satisfies)
            << (c.candidate ? gUtf16ToUtf8(c.candidate) : "null") << " for " << gUtf16ToUtf8(c.wanted);
}

// A name holds at most 64 characters, ASCII or CJK alike. It starts with a letter or CJK character
// and continues with letters, CJK, digits or '_'. Spaces and the empty string are refused.
TEST(DisplayNames, NameRule) {
    std::u16string n64(64, u'N');
    std::u16string n65(65, u'N');
    std::u16string cjk64(64, u'中');
    EXPECT_TRUE(gIsValidName(n64.c_str()));
    EXPECT_FALSE(gIsValidName(n65.c_str()));
    EXPECT_TRUE(gIsValidName(cjk64.c_str()));
    EXPECT_TRUE(gIsValidName(u"安卓项目管理器"));
    EXPECT_TRUE(gIsValidName(u"Good_Plugin2"));
    EXPECT_FALSE(gIsValidName(u"2Good"));
    EXPECT_FALSE(gIsValidName(u"_Good"));
    EXPECT_FALSE(gIsValidName(u"Good Plugin"));
    EXPECT_FALSE(gIsValidName(u""));
}

}  // namespace
