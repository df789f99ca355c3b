/*
 * Reads and writes Android resource qualifiers, one slot per kind of qualifier, in slot order.
 * TakePart holds each slot's rule: fixed words from the tables below (matched by a hash computed
 * on first use, then by text), prefixed numbers, country and network codes, and a language with
 * its region. Parse splits a configuration text on '-' (an ABI name stays one part) and gives each
 * part to the first slot at or after the one the previous part filled. Any refused part clears
 * everything. BuildText joins the filled slots back, BuildFolderKey normalises them into the
 * folder aapt files them under for gIsSameQualifierFolder to compare, and ParseResourceName first
 * cuts a file or folder name into base, qualifier and extension.
 */
#include "android/designer/androidqualifier.h"

#include <algorithm>

#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "foundation/uiutil.h"
#include "platform/wtext.h"

namespace {

// Rows start with hash 0, and HashTables fills it before any lookup. Each table ends with a row
// whose word is empty, and every loop over a table stops there.
#define QW(word, shown) {word, 0, shown}
QUALIFIER_WORD kDirection[] = {QW(u"ldrtl", u"右到左"), QW(u"ldltr", u"左到右"), QW(u"", u"")};
QUALIFIER_WORD kScreenSize[] = {QW(u"small", u"小"), QW(u"normal", u"通常"), QW(u"large", u"大"),
                                QW(u"xlarge", u"很大"), QW(u"", u"")};
QUALIFIER_WORD kAspect[] = {QW(u"long", u"长屏"), QW(u"notlong", u"短屏"), QW(u"", u"")};
QUALIFIER_WORD kOrientation[] = {QW(u"port", u"纵向"), QW(u"land", u"横向"), QW(u"", u"")};
QUALIFIER_WORD kUiMode[] = {QW(u"car", u"汽车"), QW(u"desk", u"桌面"), QW(u"television", u"电视"),
                            QW(u"appliance", u"器械"), QW(u"", u"")};
QUALIFIER_WORD kNight[] = {QW(u"night", u"夜晚"), QW(u"notnight", u"白天"), QW(u"", u"")};
QUALIFIER_WORD kDensity[] = {QW(u"ldpi", u"低精度"),     QW(u"mdpi", u"中等精度"),   QW(u"hdpi", u"高精度"),
                             QW(u"xhdpi", u"超高精度"),  QW(u"xxhdpi", u"极高精度"), QW(u"nodpi", u"精度无关"),
                             QW(u"tvdpi", u"电视屏幕精度"), QW(u"", u"")};
QUALIFIER_WORD kTouch[] = {QW(u"notouch", u"非触摸"), QW(u"finger", u"手指触摸"), QW(u"", u"")};
QUALIFIER_WORD kKeyboard[] = {QW(u"keysexposed", u"外在键盘"), QW(u"keyshidden", u"隐藏键盘"),
                              QW(u"keyssoft", u"软键盘"), QW(u"", u"")};
QUALIFIER_WORD kTextInput[] = {QW(u"nokeys", u"无键盘"), QW(u"qwerty", u"qwerty键盘"), QW(u"12key", u"12键键盘"),
                               QW(u"", u"")};
QUALIFIER_WORD kNavKeys[] = {QW(u"navexposed", u"外在导航键"), QW(u"navhidden", u"隐藏导航键"), QW(u"", u"")};
QUALIFIER_WORD kNavigation[] = {QW(u"nonav", u"无导航"), QW(u"dpad", u"方向键导航"), QW(u"trackball", u"轨迹球导航"),
                                QW(u"wheel", u"滚轮导航"), QW(u"", u"")};
// Only the ABI mode's single slot reads this table. Its names contain '-', which is why that mode
// never splits its text.
QUALIFIER_WORD kAbi[] = {QW(u"arm64-v8a", u"arm64-v8a"), QW(u"armeabi", u"armeabi"), QW(u"armeabi-v7a", u"armeabi-v7a"),
                         QW(u"mips", u"mips"),           QW(u"mips64", u"mips64"),   QW(u"x86", u"x86"),
                         QW(u"x86_64", u"x86_64"),       QW(u"", u"")};
#undef QW

// Maps a slot to its word table. The slots that take numbers or codes (country, language, widths,
// version) have no table and get null.
QUALIFIER_WORD* TableOf(int32_t slot) {
    switch (slot) {
    case QUALIFIER_LAYOUT_DIRECTION: return kDirection;
    case QUALIFIER_SCREEN_SIZE: return kScreenSize;
    case QUALIFIER_SCREEN_ASPECT: return kAspect;
    case QUALIFIER_ORIENTATION: return kOrientation;
    case QUALIFIER_UI_MODE: return kUiMode;
    case QUALIFIER_NIGHT_MODE: return kNight;
    case QUALIFIER_DENSITY: return kDensity;
    case QUALIFIER_TOUCHSCREEN: return kTouch;
    case QUALIFIER_KEYBOARD: return kKeyboard;
    case QUALIFIER_TEXT_INPUT: return kTextInput;
    case QUALIFIER_NAVIGATION_KEYS: return kNavKeys;
    case QUALIFIER_NAVIGATION: return kNavigation;
    case QUALIFIER_CPU_ABI: return kAbi;
    default: return nullptr;
    }
}

// The word hashes, computed once.
void HashTables() {
    // The static initialiser runs the fill exactly once. It writes the hashes into the tables
    // through the mutable pointers TableOf returns.
    static const bool done = [] {
        for (int32_t s = 0; s < QUALIFIER_SLOT_COUNT; ++s)
            if (QUALIFIER_WORD* t = TableOf(s))
                for (; *t->word; ++t) t->hash = gNameHash(t->word);
        return true;
    }();
    (void)done;
}

bool InTable(int32_t slot, const char16_t* part) {
    const QUALIFIER_WORD* t = gGetQualifierWords(slot);
    // The hash cheaply rules out most rows; a row counts only when its text also compares equal. A
    // slot without a table yields null, and the loop answers false.
    const uint32_t hash = gNameHash(part);
    for (; t && *t->word; ++t)
        if (t->hash == hash && gTextCmp(t->word, part) == 0) return true;
    return false;
}

// prefix + one or more digits (+ "dp" when dp_allowed), the whole text.
bool IsPrefixNumber(const char16_t* part, const char16_t* prefix, bool dp_allowed) {
    // With "sw" and dp allowed, "sw600dp" passes, while "sw" (no digits) and "w600px" do not.
    // "v21dp" is refused because the version check passes false.
    if (!gTextStartsWith(part, prefix)) return false;
    const char16_t* p = part + gTextLen(prefix);
    const char16_t* digits = p;
    while (gIsAsciiDigit(*p)) ++p;
    if (p == digits) return false;
    if (!*p) return true;
    return dp_allowed && p[0] == u'd' && p[1] == u'p' && !p[2];
}

// prefix + between `least` and `most` digits, the whole text: the country
// code takes three, the network code one to three, as aapt accepts them.
bool IsPrefixCode(const char16_t* part, const char16_t* prefix, int64_t least, int64_t most) {
    // The number's own rules are checked first, so the count here is of digits only. "mcc310"
    // gives 3 and passes; "mnc0042" gives 4 and fails the one-to-three range.
    if (!IsPrefixNumber(part, prefix, false)) return false;
    const int64_t digits = int64_t(gTextLen(part) - gTextLen(prefix));
    return digits >= least && digits <= most;
}

// aapt keeps widths, heights and the API level in 16 bits: a larger number
// would be filed as its low bits, beside another folder of that value.
constexpr int64_t kLargestQualifierNumber = 65535;

// The value of the digits that follow `prefix` (a well-formed part), capped
// above the largest number aapt holds.
int64_t NumberAfter(const char16_t* part, const char16_t* prefix) {
    // Capping each step at 65536 keeps a long run of digits from overflowing, and
    // gIsQualifierNumberHeld still refuses the result: "w99999999999" yields 65536.
    int64_t value = 0;
    for (const char16_t* p = part + gTextLen(prefix); gIsAsciiDigit(*p); ++p)
        value = std::min<int64_t>(value * 10 + (*p - u'0'), kLargestQualifierNumber + 1);
    return value;
}

bool IsAsciiLetterForRegion(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// 'r' and a two-letter region code in either case ("rUS", "rcn"), as the
// qualifier dialog accepts it.
bool IsRegion(const char16_t* part) {
    // A null part (there is no next part) is no region. "rUS" passes; "r1S" and "rUSA" do not.
    return part && part[0] == u'r' && IsAsciiLetterForRegion(part[1]) && IsAsciiLetterForRegion(part[2]) && !part[3];
}

}  // namespace

// Accepts 0 to 65535. A width of 0 passes here and is dropped only by BuildFolderKey.
bool gIsQualifierNumberHeld(int64_t value) { return value >= 0 && value <= kLargestQualifierNumber; }

const QUALIFIER_WORD* gGetQualifierWords(int32_t slot) {
    HashTables();
    return TableOf(slot);
}

CAndroidQualifier::CAndroidQualifier(int32_t mode) : mode_(mode) {
    // Configuration mode covers every slot up to the platform version, and the ABI mode covers
    // only its own slot. Any other mode gets an empty range, so ClearValues does nothing and Parse
    // refuses every part.
    if (mode == QUALIFIER_MODE_CONFIG) {
        first_slot_ = 0;
        last_slot_ = QUALIFIER_PLATFORM_VERSION;
    } else if (mode == QUALIFIER_MODE_ABI) {
        first_slot_ = last_slot_ = QUALIFIER_CPU_ABI;
    } else {
        first_slot_ = 0;
        last_slot_ = -1;
    }
}

void CAndroidQualifier::ClearValues() {
    for (int32_t s = first_slot_; s <= last_slot_; ++s) slots_[s].Free();
    empty_ = 1;
}

bool CAndroidQualifier::TakePart(int32_t slot, const char16_t* part, const char16_t* next, bool& used_next) {
    used_next = false;
    CMemBuffer& out = slots_[slot];
    // A filled slot refuses, so one kind of qualifier cannot be taken twice.
    if (!out.IsTextEmpty()) return false;
    switch (slot) {
    case QUALIFIER_MCC_MNC:
        // Country code 000 names no country; Android's tools refuse it.
        if (!IsPrefixCode(part, u"mcc", 3, 3) || gTextCmp(part + 3, u"000") == 0) return false;
        // A following "mnc" part joins this slot, as in "mcc310-mnc4". used_next makes Parse skip
        // that part, so it is never offered to a later slot.
        out.SetText(part);
        if (next && IsPrefixCode(next, u"mnc", 1, 3)) {
            out.AppendChar(u'-');
            out.AppendText(next);
            used_next = true;
        }
        return true;
    case QUALIFIER_LANGUAGE:
        // Only two-letter codes that gFindLanguageByCode knows are taken. A following region part
        // joins as "en-rUS" and is consumed the same way as the network code.
        if (gTextLen(part) != 2 || !gFindLanguageByCode(part)) return false;
        out.SetText(part);
        if (IsRegion(next)) {
            out.AppendChar(u'-');
            out.AppendText(next);
            used_next = true;
        }
        return true;
    case QUALIFIER_SMALLEST_WIDTH:
    case QUALIFIER_AVAILABLE_WIDTH:
    case QUALIFIER_AVAILABLE_HEIGHT: {
        const char16_t* prefix = slot == QUALIFIER_SMALLEST_WIDTH ? u"sw" : slot == QUALIFIER_AVAILABLE_WIDTH ? u"w" : u"h";
        // The number is range-checked before anything is stored. A text without "dp" gets it
        // appended, so "sw600" is kept as "sw600dp".
        if (!IsPrefixNumber(part, prefix, true) || !gIsQualifierNumberHeld(NumberAfter(part, prefix))) return false;
        out.SetText(part);
        const int64_t n = out.GetTextLength();
        if (n < 2 || out.GetText()[n - 2] != u'd' || out.GetText()[n - 1] != u'p') out.AppendText(u"dp");
        return true;
    }
    case QUALIFIER_PLATFORM_VERSION:
        // A version takes no "dp" and must lie between 0 and 65535, like the widths.
        if (!IsPrefixNumber(part, u"v", false) || !gIsQualifierNumberHeld(NumberAfter(part, u"v"))) return false;
        out.SetText(part);
        return true;
    default:
        // Every slot with a word table, the CPU ABI included, is matched against its words.
        if (!InTable(slot, part)) return false;
        out.SetText(part);
        return true;
    }
}

const char16_t* CAndroidQualifier::Parse(const char16_t* text, CMemBuffer& rejected) {
    ClearValues();
    rejected.SetText(u"");
    CMemBlockArray parts;
    // In ABI mode an empty text gives no parts at all, so Parse accepts it and the qualifier stays
    // empty.
    if (mode_ == QUALIFIER_MODE_CONFIG) {
        gSplitText(text, u"-", parts, true);
    } else if (!gIsEmptyText(text)) {
        parts.AppendTextCopy(text);
    }
    // The cursor only moves forward: each part must fill a slot after the last one filled, which
    // enforces the enum's order. For "land-en", "land" fills the orientation slot, so "en" can
    // only try the slots from UI mode on. None takes it, and Parse answers "en" with every slot
    // cleared.
    int32_t cursor = first_slot_;
    const int64_t count = parts.GetCount();
    for (int64_t i = 0; i < count; ++i) {
        const char16_t* part = parts.GetTextAt(i);
        const char16_t* next = i + 1 < count ? parts.GetTextAt(i + 1) : nullptr;
        bool taken = false;
        for (int32_t s = cursor; s <= last_slot_ && !taken; ++s) {
            bool used_next = false;
            if (TakePart(s, part, next, used_next)) {
                taken = true;
                cursor = s + 1;
                empty_ = 0;
                if (used_next) ++i;
            }
        }
        if (!taken) {
            rejected.SetText(part);
            ClearValues();
            return rejected.GetText();
        }
    }
    // On success `rejected` holds "", so the answer is an empty text owned by that buffer.
    return rejected.GetText();
}

const char16_t* CAndroidQualifier::BuildText(CMemBuffer& out) const {
    out.SetText(u"");
    if (empty_) return out.GetText();
    for (int32_t s = first_slot_; s <= last_slot_; ++s) {
        if (slots_[s].IsTextEmpty()) continue;
        if (!out.IsTextEmpty()) out.AppendChar(u'-');
        out.AppendText(slots_[s].GetText());
    }
    return out.GetText();
}

std::u16string gTrimQualifierNumber(std::u16string_view digits) {
    size_t first = 0;
    while (first + 1 < digits.size() && digits[first] == u'0') ++first;
    return std::u16string(digits.substr(first));
}

const char16_t* CAndroidQualifier::BuildFolderKey(CMemBuffer& out) const {
    // Outside the configuration mode the key is simply the plain text.
    if (mode_ != QUALIFIER_MODE_CONFIG) return BuildText(out);
    out.SetText(u"");
    if (empty_) return out.GetText();
    // The digits of a slot's text from `from` on (the text is well-formed).
    auto number = [](const char16_t* text, size_t from) {
        std::u16string_view v(text);
        v.remove_prefix(std::min(from, v.size()));
        size_t n = 0;
        while (n < v.size() && gIsAsciiDigit(v[n])) ++n;
        return gTrimQualifierNumber(v.substr(0, n));
    };
    std::u16string key;
    auto add = [&key](const std::u16string& part) {
        if (!key.empty()) key += u'-';
        key += part;
    };
    int32_t implied_version = 0;
    // The version slot is handled after this loop because the other slots can raise the version
    // the key shows.
    for (int32_t s = first_slot_; s < QUALIFIER_PLATFORM_VERSION; ++s) {
        const char16_t* v = slots_[s].GetText();
        if (!v || !*v) continue;
        switch (s) {
        case QUALIFIER_MCC_MNC: {
            // Parse stored "mcc" and exactly three digits, so the country code starts at offset 3.
            // "mcc031-mnc004" becomes "mcc31-mnc4".
            std::u16string part = u"mcc" + number(v, 3);
            const size_t mnc = std::u16string_view(v).find(u"-mnc");
            if (mnc != std::u16string_view::npos) part += u"-mnc" + number(v, mnc + 4);
            add(part);
            break;
        }
        case QUALIFIER_LANGUAGE: {
            std::u16string part;
            // "EN-rus" becomes "en-rUS". The region is the text after the "-r" that Parse joined
            // in.
            for (const char16_t* p = v; *p && *p != u'-'; ++p) part += gAsciiLower(*p);
            const size_t region = std::u16string_view(v).find(u"-r");
            if (region != std::u16string_view::npos) {
                part += u"-r";
                for (const char16_t* p = v + region + 2; *p; ++p) part += gAsciiUpper(*p);
            }
            add(part);
            break;
        }
        case QUALIFIER_SMALLEST_WIDTH:
        case QUALIFIER_AVAILABLE_WIDTH:
        case QUALIFIER_AVAILABLE_HEIGHT: {
            // A width of 0 is no width (nor an implied version).
            const size_t prefix = s == QUALIFIER_SMALLEST_WIDTH ? 2 : 1;
            const std::u16string dp = number(v, prefix);
            if (dp == u"0") break;
            // The prefix is copied from the stored text, so "sw0600dp" becomes "sw600dp" and
            // raises the implied version to 13.
            add(std::u16string(v, prefix) + dp + u"dp");
            implied_version = std::max(implied_version, 13);
            break;
        }
        case QUALIFIER_UI_MODE:
        case QUALIFIER_NIGHT_MODE:
            add(v);
            implied_version = std::max(implied_version, 8);
            break;
        case QUALIFIER_SCREEN_SIZE:
        case QUALIFIER_SCREEN_ASPECT:
        case QUALIFIER_DENSITY:
            add(v);
            implied_version = std::max(implied_version, 4);
            break;
        default: add(v); break;
        }
    }
    // The explicit version, unless the implied one is higher; v0 is none.
    std::u16string version = slots_[QUALIFIER_PLATFORM_VERSION].IsTextEmpty()
                                 ? std::u16string(u"0")
                                 : number(slots_[QUALIFIER_PLATFORM_VERSION].GetText(), 1);
    int64_t level = 0;
    // The level is capped so the comparison cannot overflow. An explicit version at or above the
    // implied one is kept as trimmed: "sw600dp-v11" becomes "sw600dp-v13", "hdpi-v21" keeps v21,
    // and a lone "v0" gives no version.
    for (char16_t c : version) level = std::min<int64_t>(level * 10 + (c - u'0'), 1000000);
    if (level < implied_version) version = gUtf8ToUtf16(std::to_string(implied_version));
    if (version != u"0") add(u"v" + version);
    out.SetText(key.c_str());
    return out.GetText();
}

bool gIsSameQualifierFolder(const char16_t* a, const char16_t* b) {
    CAndroidQualifier qa, qb;
    CMemBuffer rejected, ka, kb;
    // A text that does not parse fully is the same folder as nothing, not even itself; null counts
    // as empty. "hdpi" and "hdpi-v4" share the key "hdpi-v4".
    if (*qa.Parse(a ? a : u"", rejected) || *qb.Parse(b ? b : u"", rejected)) return false;
    return gTextCmp(qa.BuildFolderKey(ka), qb.BuildFolderKey(kb)) == 0;
}

const char16_t* CAndroidQualifier::ParseResourceName(const char16_t* name, CMemBuffer& rejected, CMemBuffer& base,
                                                     CMemBuffer& ext, bool retry) {
    if (!name) name = u"";
    const char16_t* file = name;
    // Only the last path component is parsed. The qualifier runs from the first '-' to the
    // extension, so "res/layout-land.xml" gives base "layout", qualifier "land" and extension
    // "xml".
    for (const char16_t* p = name; *p; ++p)
        if (gIsPathSeparator(*p)) file = p + 1;
    const int64_t length = int64_t(gTextLen(file));
    const char16_t* dot = gGetFileExtension(file);
    const int64_t ext_at = dot ? dot - file : length;
    ext.SetText(dot ? dot + 1 : u"");
    int64_t dash = -1;
    for (int64_t i = 0; i < length; ++i)
        if (file[i] == u'-') {
            dash = i;
            break;
        }
    // A dash inside the extension does not start a qualifier; the base is then the whole name
    // before the extension.
    const bool has_qualifier = dash >= 0 && dash < ext_at;
    auto no_qualifier = [&]() {
        base.SetTextN(file, ext_at);
        ClearValues();
        rejected.SetText(u"");
        return rejected.GetText();
    };
    if (!has_qualifier) return no_qualifier();
    base.SetTextN(file, dash);
    CMemBuffer qualifier;
    qualifier.SetTextN(file + dash + 1, ext_at - dash - 1);
    const char16_t* answer = Parse(qualifier.GetText(), rejected);
    // With retry outside the configuration mode, a refused qualifier turns the name into one plain
    // base: in ABI mode, "libfoo-bar.so" yields base "libfoo-bar" and answers "". In configuration
    // mode the refused part is answered.
    if (*answer && mode_ != QUALIFIER_MODE_CONFIG && retry) return no_qualifier();
    return answer;
}
