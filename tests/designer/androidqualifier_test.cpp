// Resource qualifiers: order rules, normalised texts and resource names.
#include "android/designer/androidqualifier.h"
#include "platform/wtext.h"
#include <gtest/gtest.h>

#include <string>

namespace {

// Columns in order: the mode given to the constructor, the text parsed, the part that Parse must
// return and also leave in its buffer, and what BuildText must give back. In these rows mode 1
// accepts ABI names such as armeabi-v7a and x86_64 and refuses land, mode 0 refuses armeabi, and
// mode 2 refuses land.
struct QualifierCase {
    int32_t mode;
    const char16_t* text;
    const char16_t* rejected;  // "" when accepted
    const char16_t* built;     // the normalised text when accepted
};

// The refused part is the first one that is malformed or out of place. For example, in land-port
// the orientation is already filled, so port is refused, and in port-en the language comes too
// late. A width with no unit gains dp (sw600 builds sw600dp), spaces around the parts are trimmed,
// and the empty text refuses nothing and builds nothing.
TEST(AndroidQualifierTest, ParseAndBuild) {
    const QualifierCase cases[] = {
        {0, u"land-port", u"port", u""},
        {0, u"port-en", u"en", u""},
        // a region is 'r' and two ASCII letters in either case, kept as written
        {0, u"en-rus", u"", u"en-rus"},
        {0, u"zh-rcn", u"", u"zh-rcn"},
        {0, u"de-rAt-land", u"", u"de-rAt-land"},
        {0, u"en-r1S", u"r1S", u""},
        {0, u"EN", u"", u"EN"},
        {0, u"LAND", u"LAND", u""},
        {0, u"mcc460", u"", u"mcc460"},
        {0, u"mnc00", u"mnc00", u""},
        {0, u"mcc310-mnc004-en-rUS-land", u"", u"mcc310-mnc004-en-rUS-land"},
        // a country code of three digits, a network code of two or three
        {0, u"mcc46", u"mcc46", u""},
        {0, u"mcc4600", u"mcc4600", u""},
        {0, u"mcc460-mnc00", u"", u"mcc460-mnc00"},
        {0, u"mcc460-mnc1234", u"mnc1234", u""},
        // a one-digit network code, as aapt accepts it
        {0, u"mcc460-mnc1", u"", u"mcc460-mnc1"},
        {0, u"mcc310-mnc0-en", u"", u"mcc310-mnc0-en"},
        // country code 000 is no country: refused, as aapt refuses layout-mcc000
        {0, u"mcc000", u"mcc000", u""},
        {0, u"mcc000-mnc00-land", u"mcc000", u""},
        {0, u"mcc001-mnc00", u"", u"mcc001-mnc00"},
        {0, u"sw600-w820", u"", u"sw600dp-w820dp"},
        {0, u"sw600dp-w820dp-v13", u"", u"sw600dp-w820dp-v13"},
        {0, u"h400-xhdpi-notouch-v21", u"", u"h400dp-xhdpi-notouch-v21"},
        {0, u" land - night ", u"", u"land-night"},
        {0, u"zh-rCN-ldrtl-large-long-car-12key-navhidden-wheel", u"",
         u"zh-rCN-ldrtl-large-long-car-12key-navhidden-wheel"},
        // aapt keeps widths and the API level in 16 bits: 65535 is the
        // largest it files apart, whatever the leading zeros
        {0, u"sw65535dp", u"", u"sw65535dp"},
        {0, u"w065535-h65535", u"", u"w065535dp-h65535dp"},
        {0, u"v65535", u"", u"v65535"},
        {0, u"w65536dp", u"w65536dp", u""},
        {0, u"sw66136dp", u"sw66136dp", u""},
        {0, u"land-h99999999999999999999", u"h99999999999999999999", u""},
        {0, u"v65557", u"v65557", u""},
        {0, u"port-v000000065536", u"v000000065536", u""},
        {0, u"xx", u"xx", u""},
        {0, u"v", u"v", u""},
        {0, u"V21", u"V21", u""},
        {0, u"sw600px", u"sw600px", u""},
        {0, u"", u"", u""},
        {0, u"armeabi-v7a", u"armeabi", u""},
        {1, u"armeabi-v7a", u"", u"armeabi-v7a"},
        {1, u"x86_64", u"", u"x86_64"},
        {1, u"land", u"land", u""},
        {1, u"", u"", u""},
        {2, u"land", u"land", u""},
    };
    // Each row runs on a fresh qualifier, so nothing filled by one row can carry over to the next.
    for (const QualifierCase& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.text));
        CAndroidQualifier q(c.mode);
        CMemBuffer rejected, built;
        // Parse's return value and the buffer must both hold the refused part, or both be empty on
        // success.
        EXPECT_EQ(std::u16string(q.Parse(c.text, rejected)), c.rejected);
        EXPECT_EQ(std::u16string(rejected.GetText()), c.rejected);
        // In every refused row the built column is empty: a refusal leaves nothing for BuildText
        // to write.
        EXPECT_EQ(std::u16string(q.BuildText(built)), c.built);
        // IsEmpty must be true exactly when nothing is built, which covers both refused rows and
        // the empty text.
        EXPECT_EQ(q.IsEmpty(), *c.built == 0);
    }
}

// A refusal wipes everything: both the slots from the earlier parse and those filled by the
// refused text's own valid parts (fr and the first port).
TEST(AndroidQualifierTest, RejectionClearsEverySlot) {
    CAndroidQualifier q;
    CMemBuffer rejected, built;
    q.Parse(u"en-land", rejected);
    EXPECT_EQ(std::u16string(q.GetSlot(QUALIFIER_ORIENTATION)), u"land");
    // The second port is refused because the orientation slot is already taken by the first.
    q.Parse(u"fr-port-port", rejected);
    EXPECT_EQ(std::u16string(rejected.GetText()), u"port");
    EXPECT_EQ(std::u16string(q.GetSlot(QUALIFIER_LANGUAGE)), u"");
    EXPECT_TRUE(q.IsEmpty());
}

// Columns in order: the mode, the name, the retry flag passed to ParseResourceName, its return
// value, the base and extension it writes, and the qualifier text built afterwards.
struct NameCase {
    int32_t mode;
    const char16_t* name;
    bool retry;
    const char16_t* answer;
    const char16_t* base;
    const char16_t* ext;
    const char16_t* built;
};

// Folders are dropped for either separator. The extension is everything after the first dot
// (9.png), and the base is the part before the first dash. A part after the dash that is not a
// qualifier is returned and builds nothing, as file does in my-file.txt. In mode 1, retry changes
// the answer: my-lib.so then returns nothing, and the whole stem my-lib becomes the base. In mode
// 0, retry still returns file.
TEST(AndroidQualifierTest, ResourceNames) {
    const NameCase cases[] = {
        {0, u"icon.9.png", false, u"", u"icon", u"9.png", u""},
        {0, u"icon-hdpi.png", false, u"", u"icon", u"png", u"hdpi"},
        {0, u"res\\drawable\\icon-land-hdpi.PNG", false, u"", u"icon", u"PNG", u"land-hdpi"},
        {0, u"res/drawable/icon-land.9.PNG", false, u"", u"icon", u"9.PNG", u"land"},
        {0, u"folder-x/readme", false, u"", u"readme", u"", u""},
        {0, u"values-zh-rCN", false, u"", u"values", u"", u"zh-rCN"},
        {0, u"my-file.txt", false, u"file", u"my", u"txt", u""},
        {0, u"my-file.txt", true, u"file", u"my", u"txt", u""},
        {1, u"test-armeabi-v7a.so", false, u"", u"test", u"so", u"armeabi-v7a"},
        {1, u"my-lib.so", false, u"lib", u"my", u"so", u""},
        {1, u"my-lib.so", true, u"", u"my-lib", u"so", u""},
        {0, u"a.b-c", false, u"", u"a", u"b-c", u""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.name));
        CAndroidQualifier q(c.mode);
        CMemBuffer rejected, base, ext, built;
        EXPECT_EQ(std::u16string(q.ParseResourceName(c.name, rejected, base, ext, c.retry)), c.answer);
        EXPECT_EQ(std::u16string(base.GetText()), c.base);
        EXPECT_EQ(std::u16string(ext.GetText()), c.ext);
        EXPECT_EQ(std::u16string(q.BuildText(built)), c.built);
    }
}

// Each table ends at an entry whose word is empty. The orientation table has land at index 1 and
// its terminator at index 2, and each entry's hash equals gNameHash of its word. The language slot
// has no table at all.
TEST(AndroidQualifierTest, WordTables) {
    const QUALIFIER_WORD* orientation = gGetQualifierWords(QUALIFIER_ORIENTATION);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(std::u16string(orientation[1].word), u"land");
    EXPECT_EQ(std::u16string(orientation[1].shown_name), u"横向");
    EXPECT_EQ(orientation[1].hash, gNameHash(u"land"));
    EXPECT_EQ(std::u16string(orientation[2].word), u"");
    EXPECT_EQ(gGetQualifierWords(QUALIFIER_LANGUAGE), nullptr);
    const QUALIFIER_WORD* abi = gGetQualifierWords(QUALIFIER_CPU_ABI);
    // Counts the entries before the terminator; the ABI table has seven.
    int n = 0;
    while (*abi[n].word) ++n;
    EXPECT_EQ(n, 7);
}

}  // namespace
