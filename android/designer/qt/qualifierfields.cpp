/*
 * Converts between a qualifier text and the dialog's per-field data. gLoadQualifierFields parses
 * the text with CAndroidQualifier and splits each non-empty slot back into digit strings, a
 * language-table row, a region, an API level or a word-table row. gBuildQualifierFields walks the
 * fields in slot order, checks each one and joins the parts with '-', while recording which field
 * every piece came from. The joined text is then parsed again, so a piece the reader refuses can
 * be traced back to the field to focus. Both functions report failure as false plus a formatted
 * designer message.
 */
#include "android/designer/qt/qualifierfields.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "android/designer/dsgmessages.h"
#include "foundation/uiutil.h"
#include "platform/wtext.h"
#include "foundation/textutil.h"

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Returns the first run of ASCII digits at or after `from`, skipping whatever comes before it, or
// an empty string when there is none. For v = "mcc310-mnc004" and from = 6 (the '-' of "-mnc"), it
// skips "-mnc" and yields "004".
std::u16string Digits(const std::u16string& s, size_t from) {
    size_t b = from;
    while (b < s.size() && !gIsAsciiDigit(s[b])) ++b;
    size_t e = b;
    while (e < s.size() && gIsAsciiDigit(s[e])) ++e;
    return s.substr(b, e - b);
}

// Whether a field's digits hold a number aapt keeps (a digit string; the
// dialog's fields take nothing else).
bool IsHeldNumber(const std::u16string& digits) {
    int64_t value = 0;
    for (char16_t c : digits) {
        if (!gIsAsciiDigit(c)) return false;
        // The running value is capped at 2^32, so a long digit string cannot overflow int64_t.
        // Whether the capped value is kept is left to gIsQualifierNumberHeld. An empty string
        // reaches that check with 0.
        value = std::min<int64_t>(value * 10 + (c - u'0'), int64_t(1) << 32);
    }
    return gIsQualifierNumberHeld(value);
}

}  // namespace

// Every string is emptied and every table row is set to -1, meaning "not set". The constructor
// calls this, so `rows` is never read uninitialised.
void QUALIFIER_FIELDS::Clear() {
    mcc.clear();
    mnc.clear();
    language = -1;
    region.clear();
    for (int64_t& r : rows) r = -1;
    smallest_width.clear();
    width.clear();
    height.clear();
    api_level.clear();
}

// These are the slots whose value is picked from a word table. They are the only slots
// gBuildQualifierFields fills from `rows`.
bool gIsQualifierListSlot(int32_t slot) {
    return slot == QUALIFIER_LAYOUT_DIRECTION || (slot >= QUALIFIER_SCREEN_SIZE && slot <= QUALIFIER_NAVIGATION);
}

// The table is static and `count` is written through the pointer. The build step reads only the
// leading digits of an entry, so "17 (4.2.2版)" yields level 17.
const char16_t* const* gQualifierApiLevels(int64_t* count) {
    static const char16_t* const kLevels[] = {u"17 (4.2.2版)", u"18 (4.3.1版)", u"19 (4.4.2版)",
                                              u"20 (4.4W2版)", u"21 (5.0.1版)", u"22 (5.1.1版)",
                                              u"23 (6.0版)",   u"24 (7.0版)",   u"25 (7.1.1版)"};
    *count = 9;
    return kLevels;
}

bool gLoadQualifierFields(const char16_t* text, QUALIFIER_FIELDS& fields, std::u16string& normalised,
                          std::u16string& error) {
    // Both outputs are cleared first, so on failure the caller sees empty fields and an empty
    // normalised text.
    fields.Clear();
    normalised.clear();
    CAndroidQualifier q;
    CMemBuffer rejected, out;
    // Parse's result, dereferenced, is non-zero when a part is refused. That part comes back in
    // `rejected` and goes into the message. A null text is treated as the empty string.
    if (*q.Parse(text ? text : u"", rejected)) {
        error = gFormatDesignerMessage(out, 189, text ? text : u"", rejected.GetText());
        return false;
    }
    // The normalised text comes from the parser rather than the input, so its case and order are
    // those of BuildText.
    normalised = q.BuildText(out);
    for (int32_t slot = 0; slot < QUALIFIER_PLATFORM_VERSION + 1; ++slot) {
        const std::u16string v = q.GetSlot(slot) ? q.GetSlot(slot) : u"";
        if (v.empty()) continue;
        switch (slot) {
        // "mcc310-mnc004" gives mcc "310" and mnc "004". Without "-mnc" only mcc is set.
        case QUALIFIER_MCC_MNC: {
            fields.mcc = Digits(v, 0);
            const size_t m = v.find(u"-mnc");
            if (m != std::u16string::npos) fields.mnc = Digits(v, m);
            break;
        }
        // The code before the first '-' is looked up in the language table, and a code missing
        // from the table leaves language at -1. The region is taken only after "-r", so "en-rUS"
        // gives region "US".
        case QUALIFIER_LANGUAGE: {
            const size_t dash = v.find(u'-');
            const std::u16string code = v.substr(0, dash);
            int64_t count = 0;
            const LANGUAGE_ENTRY* table = gGetLanguageTable(&count);
            for (int64_t i = 0; i < count; ++i)
                if (code == table[i].code) fields.language = i;
            if (dash != std::u16string::npos && v.compare(dash, 2, u"-r") == 0) fields.region = v.substr(dash + 2);
            break;
        }
        case QUALIFIER_SMALLEST_WIDTH: fields.smallest_width = Digits(v, 0); break;
        case QUALIFIER_AVAILABLE_WIDTH: fields.width = Digits(v, 0); break;
        case QUALIFIER_AVAILABLE_HEIGHT: fields.height = Digits(v, 0); break;
        // The level is the text after the first 'v', so "v21" gives "21".
        case QUALIFIER_PLATFORM_VERSION: fields.api_level = v.substr(v.find(u'v') + 1); break;
        default:
            // The row is the index of the matching word in the slot's table, which ends at a null
            // or empty word. No match leaves the row at -1.
            if (const QUALIFIER_WORD* words = gGetQualifierWords(slot))
                for (int64_t i = 0; words[i].word && *words[i].word; ++i)
                    if (v == words[i].word) fields.rows[slot] = i;
            break;
        }
    }
    return true;
}

bool gBuildQualifierFields(const QUALIFIER_FIELDS& f, std::u16string& result, std::u16string& error, int32_t& field) {
    result.clear();
    field = QUALIFIER_FIELD_NONE;
    CMemBuffer out;
    std::u16string text;
    // Each '-' piece of the text with the field it comes from, so that a
    // piece the qualifier's reader refuses names its field.
    std::vector<std::pair<std::u16string, int32_t>> pieces;
    // Appends a part to the text and splits it into '-' pieces, each tagged with the field to
    // blame. For MCC/MNC a piece starting with "mnc" is tagged MNC, otherwise MCC. For language, a
    // piece after the first one that starts with 'r' is tagged REGION, so "en-rUS" gives ("en",
    // LANGUAGE) and ("rUS", REGION).
    auto add_for = [&](const std::u16string& part, int32_t from) {
        if (part.empty()) return;
        if (!text.empty()) text += u'-';
        text += part;
        size_t start = 0;
        for (size_t dash = part.find(u'-'); ; dash = part.find(u'-', start)) {
            const std::u16string piece = part.substr(start, dash == std::u16string::npos ? dash : dash - start);
            int32_t field = from;
            if (from == QUALIFIER_MCC_MNC) field = piece.starts_with(u"mnc") ? QUALIFIER_FIELD_MNC : QUALIFIER_FIELD_MCC;
            else if (from == QUALIFIER_LANGUAGE && piece.starts_with(u"r") && start > 0) field = QUALIFIER_FIELD_REGION;
            pieces.emplace_back(piece, field);
            if (dash == std::u16string::npos) break;
            start = dash + 1;
        }
    };
    // Slots are visited in ascending order, which puts the joined text in slot order.
    for (int32_t slot = 0; slot <= QUALIFIER_PLATFORM_VERSION; ++slot) {
        switch (slot) {
        case QUALIFIER_MCC_MNC:
            // An MNC without an MCC is refused, and focus goes to the MCC field.
            if (!f.mcc.empty()) add_for(u"mcc" + f.mcc + (f.mnc.empty() ? u"" : u"-mnc" + f.mnc), slot);
            else if (!f.mnc.empty()) {
                error = gFormatDesignerMessage(out, 190);
                field = QUALIFIER_FIELD_MCC;
                return false;
            }
            break;
        case QUALIFIER_LANGUAGE: {
            int64_t count = 0;
            const LANGUAGE_ENTRY* table = gGetLanguageTable(&count);
            // A row outside the table means no language. A region given without a language is an
            // error.
            if (f.language < 0 || f.language >= count) {
                if (!f.region.empty()) {
                    error = gFormatDesignerMessage(out, 186);
                    field = QUALIFIER_FIELD_REGION;
                    return false;
                }
                break;
            }
            std::u16string part = table[f.language].code;
            if (!f.region.empty()) {
                // The region must be exactly two ASCII letters; "us" becomes "-rUS".
                if (f.region.size() != 2 || !IsAsciiLetter(f.region[0]) || !IsAsciiLetter(f.region[1])) {
                    error = gFormatDesignerMessage(out, 187, f.region.c_str());
                    field = QUALIFIER_FIELD_REGION;
                    return false;
                }
                // aapt files a region in upper case; so does the dialog.
                part += u"-r";
                for (char16_t c : f.region) part += gAsciiUpper(c);
            }
            add_for(part, slot);
            break;
        }
        case QUALIFIER_SMALLEST_WIDTH:
        case QUALIFIER_AVAILABLE_WIDTH:
        case QUALIFIER_AVAILABLE_HEIGHT: {
            const bool smallest = slot == QUALIFIER_SMALLEST_WIDTH, width = slot == QUALIFIER_AVAILABLE_WIDTH;
            const std::u16string& digits = smallest ? f.smallest_width : width ? f.width : f.height;
            if (digits.empty()) break;
            // For example, width "320" gives "w320dp", after gTrimQualifierNumber has processed
            // the digits.
            const std::u16string part =
                (smallest ? u"sw" : width ? u"w" : u"h") + gTrimQualifierNumber(digits) + u"dp";
            // On failure the offending part is appended to the text, so the message shows it in
            // context. The slot itself is the field to focus.
            if (!IsHeldNumber(digits)) {
                text += text.empty() ? part : u"-" + part;
                error = gFormatDesignerMessage(out, 185, text.c_str(), part.c_str());
                field = slot;
                return false;
            }
            add_for(part, slot);
            break;
        }
        case QUALIFIER_PLATFORM_VERSION: {
            if (f.api_level.empty()) break;
            size_t i = 0;
            int64_t level = 0;
            // Leading digits are read and capped at 2^32. The rest of the text may be empty, or
            // start with a whitespace/control character or '(', so the list entry "21 (5.0.1版)"
            // builds "v21". No digits, level 0, or any other tail is refused.
            while (i < f.api_level.size() && gIsAsciiDigit(f.api_level[i]))
                level = std::min<int64_t>(level * 10 + (f.api_level[i++] - u'0'), int64_t(1) << 32);
            const bool tail_ok = i == f.api_level.size() || f.api_level[i] <= u' ' || f.api_level[i] == u'(';
            if (i == 0 || level < 1 || !tail_ok || !gIsQualifierNumberHeld(level)) {
                error = gFormatDesignerMessage(out, 188, f.api_level.c_str());
                field = QUALIFIER_PLATFORM_VERSION;
                return false;
            }
            CMemBuffer v;
            v.Format(u"v%d", int32_t(level));
            add_for(v.GetText(), slot);
            break;
        }
        default:
            // The word at the chosen row of the slot's table is appended.
            if (gIsQualifierListSlot(slot) && f.rows[slot] >= 0)
                if (const QUALIFIER_WORD* words = gGetQualifierWords(slot)) add_for(words[f.rows[slot]].word, slot);
            break;
        }
    }
    CAndroidQualifier q;
    CMemBuffer rejected;
    // The whole text is parsed again so the reader's own rules apply. The refused piece is matched
    // case-insensitively against the recorded pieces, and the first match gives the field. With no
    // match the field stays NONE.
    if (*q.Parse(text.c_str(), rejected)) {
        error = gFormatDesignerMessage(out, 185, text.c_str(), rejected.GetText());
        const std::u16string piece = rejected.GetText();
        for (const auto& [p, from] : pieces)
            if (gTextICmp(p.c_str(), piece.c_str()) == 0 && field == QUALIFIER_FIELD_NONE) field = from;
        return false;
    }
    // The result is the parser's normalised text, not the joined text.
    result = q.BuildText(out);
    return true;
}
