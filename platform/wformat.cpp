/*
 * Implements a printf-style formatter of its own for UTF-16 and UTF-8 strings. Format walks the
 * format once and parses the flags, the width, the precision and a size prefix (h, hh, l, ll, w,
 * I64, I32, z, j, t) into a Conversion. It then renders integers through FormatInteger, converts
 * strings and characters between UTF-8 and UTF-16, and hands floating values to snprintf under a
 * private C locale, while Pad applies the width. A parse error, %n, an unknown conversion or
 * output beyond 2^30 units clears the output and answers -1. The public wrappers either keep the
 * string or copy it into a caller's array, truncating it the way snprintf does.
 */
#include "platform/wformat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <locale.h>

#include "platform/wtext.h"

namespace {

// snprintf reads the decimal point from the thread's locale, and a Qt
// application switches the process to the user's locale at start-up; the
// floating conversions therefore run in a C locale of their own.
locale_t CLocale() {
    // Made once, on the first call, and shared by every thread.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

struct ScopedCLocale {
    // uselocale affects only the calling thread, and the destructor restores that thread's
    // previous locale, so the switch lasts only for the snprintf calls of one conversion.
    locale_t old = uselocale(CLocale());
    ~ScopedCLocale() { uselocale(old); }
};

struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    // The size is the length prefix that was read; kNarrowText and kWideText make the argument of
    // %s or %c char or char16_t text, whatever the format's own width.
    enum { kDefault, kShort, kChar, kWide64, kNarrowText, kWideText } size = kDefault;
    char conv = 0;
};

// Appends `n` units of `s` padded to the conversion's width.
template <typename C>
void Pad(std::basic_string<C>& out, const Conversion& sp, const C* s, size_t n, bool zero_ok = false) {
    // With width 6 and "-42": the zero flag with zero_ok gives "-00042", no flag gives "   -42",
    // and the left flag gives "-42   ". A width not above n appends s unpadded.
    size_t w = sp.width > 0 ? size_t(sp.width) : 0;
    if (n >= w) {
        out.append(s, n);
        return;
    }
    size_t fill = w - n;
    if (sp.left) {
        out.append(s, n);
        out.append(fill, C(' '));
    } else if (zero_ok && sp.zero) {
        // zeros go after a sign or 0x prefix
        size_t lead = 0;
        if (n && (s[0] == C('-') || s[0] == C('+') || s[0] == C(' '))) lead = 1;
        if (n >= lead + 2 && s[lead] == C('0') && (s[lead + 1] == C('x') || s[lead + 1] == C('X'))) lead += 2;
        out.append(s, lead);
        out.append(fill, C('0'));
        out.append(s + lead, n - lead);
    } else {
        out.append(fill, C(' '));
        out.append(s, n);
    }
}

// Widens the ASCII digits, one char per unit, into the output's character type before padding.
template <typename C>
void AppendAscii(std::basic_string<C>& out, const Conversion& sp, const char* s, size_t n, bool zero_ok) {
    std::basic_string<C> tmp(s, s + n);
    Pad(out, sp, tmp.data(), tmp.size(), zero_ok);
}

// The precision can ask for any number of leading zeros, so the digits are
// gathered in a growing text rather than a fixed array.
void FormatInteger(const Conversion& sp, uint64_t mag, bool negative, std::string& buf) {
    // digits, lowest first
    std::string digits;
    unsigned base = 10;
    const char* set = "0123456789abcdef";
    if (sp.conv == 'x' || sp.conv == 'p') base = 16;
    if (sp.conv == 'X') base = 16, set = "0123456789ABCDEF";
    if (sp.conv == 'o') base = 8;
    // %p takes the hexadecimal path with capital digits even though its letter is lower case.
    if (sp.conv == 'p') set = "0123456789ABCDEF";
    while (mag) {
        digits.push_back(set[mag % base]);
        mag /= base;
    }
    int prec = sp.precision < 0 ? 1 : sp.precision;
    // The precision is a minimum digit count and defaults to 1: 5 with %.3d gives the digits
    // "500", lowest first, printed as "005". Precision 0 with the value 0 gives no digits at all.
    if (digits.size() < size_t(prec)) digits.append(size_t(prec) - digits.size(), '0');
    // digits.back() is the most significant digit, so # in octal adds a leading 0 only when none
    // is there: 8 becomes "010".
    if (sp.alt && sp.conv == 'o' && (digits.empty() || digits.back() != '0')) digits.push_back('0');
    buf.clear();
    if (negative) buf.push_back('-');
    else if ((sp.conv == 'd' || sp.conv == 'i') && sp.plus) buf.push_back('+');
    else if ((sp.conv == 'd' || sp.conv == 'i') && sp.space) buf.push_back(' ');
    // The 0x or 0X prefix is added only for a non-zero value.
    if (sp.alt && (sp.conv == 'x' || sp.conv == 'X') && !digits.empty() && !(digits.size() == 1 && digits[0] == '0')) {
        buf.push_back('0');
        buf.push_back(sp.conv);
    }
    buf.append(digits.rbegin(), digits.rend());
}

template <typename C>
int Format(std::basic_string<C>& out, const C* fmt, va_list args_in) {
    out.clear();
    if (!fmt) return -1;
    va_list args;
    va_copy(args, args_in);
    // char16_t formats are the wide ones; wide_fmt decides which of %s and %S, and of %c and %C,
    // means the format's own width.
    const bool wide_fmt = sizeof(C) == 2;
    int result = 0;
    for (const C* p = fmt; *p; ++p) {
        if (*p != C('%')) {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == C('%')) {
            out.push_back(C('%'));
            continue;
        }
        Conversion sp;
        for (;; ++p) {
            if (*p == C('-')) sp.left = true;
            else if (*p == C('+')) sp.plus = true;
            else if (*p == C(' ')) sp.space = true;
            else if (*p == C('#')) sp.alt = true;
            else if (*p == C('0')) sp.zero = true;
            else break;
        }
        if (*p == C('*')) {
            int w = va_arg(args, int);
            // the same bound as a written width; -INT_MIN would overflow
            if (w < -(1 << 20) || w > 1 << 20) { result = -1; break; }
            if (w < 0) sp.left = true, w = -w;
            sp.width = w;
            ++p;
        } else {
            while (*p >= C('0') && *p <= C('9')) {
                sp.width = sp.width * 10 + int(*p - C('0'));
                // Widths and precisions are bounded by 2^20, which keeps the arithmetic within int
                // and the padding finite; a larger written value fails the whole call.
                if (sp.width > 1 << 20) { result = -1; break; }
                ++p;
            }
        }
        if (result < 0) break;
        if (*p == C('.')) {
            ++p;
            sp.precision = 0;
            if (*p == C('*')) {
                sp.precision = va_arg(args, int);
                // A negative precision argument counts as no precision.
                if (sp.precision < 0) sp.precision = -1;
                if (sp.precision > 1 << 20) sp.precision = 1 << 20;  // as much as a written one may ask
                ++p;
            } else {
                while (*p >= C('0') && *p <= C('9')) {
                    sp.precision = sp.precision * 10 + int(*p - C('0'));
                    if (sp.precision > 1 << 20) { result = -1; break; }
                    ++p;
                }
            }
        }
        if (result < 0) break;
        // size
        if (*p == C('h')) {
            ++p;
            if (*p == C('h')) ++p, sp.size = Conversion::kChar;
            else sp.size = Conversion::kShort;
            // hs and hc name narrow text, not short integers.
            sp.size = (*p == C('s') || *p == C('c')) ? Conversion::kNarrowText : sp.size;
        } else if (*p == C('l')) {
            ++p;
            if (*p == C('l')) ++p, sp.size = Conversion::kWide64;
            else if (*p == C('s') || *p == C('c')) sp.size = Conversion::kWideText;
        } else if (*p == C('w')) {
            ++p;
            sp.size = Conversion::kWideText;
        } else if (*p == C('I')) {
            ++p;
            if (p[0] == C('6') && p[1] == C('4')) p += 2, sp.size = Conversion::kWide64;
            else if (p[0] == C('3') && p[1] == C('2')) p += 2;
            else sp.size = Conversion::kWide64;
        } else if (*p == C('z') || *p == C('j') || *p == C('t')) {
            ++p;
            sp.size = Conversion::kWide64;
        } else if (*p == C('L')) {
            ++p;
        }
        // A format that ends inside a conversion, such as a trailing %, fails rather than reading
        // past the terminator.
        if (!*p) { result = -1; break; }
        C c = *p;
        sp.conv = char(c);
        std::string buf;
        switch (c) {
        case C('d'): case C('i'): {
            int64_t v;
            if (sp.size == Conversion::kWide64) v = va_arg(args, long long);
            else v = va_arg(args, int);
            // The short and char sizes narrow the promoted int back down, so %hd of 70000 prints
            // 4464.
            if (sp.size == Conversion::kShort) v = int16_t(v);
            if (sp.size == Conversion::kChar) v = int8_t(v);
            // The magnitude is taken in unsigned arithmetic, so INT64_MIN converts without
            // overflow.
            uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
            if (sp.precision == 0 && v == 0) FormatInteger(sp, 0, false, buf);
            else FormatInteger(sp, mag, v < 0, buf);
            // With a precision, the 0 flag is dropped for integers, because the precision already
            // supplies the zeros.
            if (sp.precision >= 0) sp.zero = false;
            AppendAscii(out, sp, buf.data(), buf.size(), true);
            break;
        }
        case C('u'): case C('x'): case C('X'): case C('o'): {
            uint64_t v;
            if (sp.size == Conversion::kWide64) v = va_arg(args, unsigned long long);
            else v = va_arg(args, unsigned int);
            if (sp.size == Conversion::kShort) v = uint16_t(v);
            if (sp.size == Conversion::kChar) v = uint8_t(v);
            FormatInteger(sp, v, false, buf);
            if (sp.precision >= 0) sp.zero = false;
            AppendAscii(out, sp, buf.data(), buf.size(), true);
            break;
        }
        case C('p'): {
            uint64_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            Conversion ps = sp;
            // %p prints 16 capital hex digits with no prefix, and its padding never uses zeros.
            ps.precision = 16;
            ps.alt = false;
            FormatInteger(ps, v, false, buf);
            AppendAscii(out, sp, buf.data(), buf.size(), false);
            break;
        }
        case C('f'): case C('F'): case C('e'): case C('E'): case C('g'): case C('G'): case C('a'): case C('A'): {
            double v = va_arg(args, double);
            char fmtbuf[32];
            size_t k = 0;
            fmtbuf[k++] = '%';
            if (sp.left) fmtbuf[k++] = '-';
            if (sp.plus) fmtbuf[k++] = '+';
            if (sp.space) fmtbuf[k++] = ' ';
            if (sp.alt) fmtbuf[k++] = '#';
            if (sp.zero) fmtbuf[k++] = '0';
            // The flags pass straight to snprintf, while the width and the precision travel as *
            // arguments. Large values therefore need no digits in fmtbuf, and its 32 bytes hold
            // every flag combination.
            fmtbuf[k++] = '*';
            fmtbuf[k++] = '.';
            fmtbuf[k++] = '*';
            fmtbuf[k++] = char(c);
            fmtbuf[k] = 0;
            int prec = sp.precision < 0 ? 6 : sp.precision;
            ScopedCLocale c_locale;
            // The first call measures; the second fills a buffer one unit longer for the
            // terminator, which resize then drops.
            int n = std::snprintf(nullptr, 0, fmtbuf, sp.width, prec, v);
            if (n < 0) { result = -1; break; }
            std::string tmp(size_t(n) + 1, '\0');
            std::snprintf(tmp.data(), tmp.size(), fmtbuf, sp.width, prec, v);
            tmp.resize(size_t(n));
            out.append(tmp.begin(), tmp.end());
            break;
        }
        case C('c'): case C('C'): {
            // Without a size prefix, %c takes the format's own width and %C the other one: in a
            // narrow format, %C takes a char16_t unit and %c a char.
            bool narrow = (c == C('C')) == wide_fmt;
            if (sp.size == Conversion::kNarrowText) narrow = true;
            if (sp.size == Conversion::kWideText) narrow = false;
            int v = va_arg(args, int);
            C ch = narrow ? C(static_cast<unsigned char>(v)) : C(v);
            // A wide character in narrow output is written as its UTF-8 bytes, and the padding
            // counts those bytes.
            if (!wide_fmt && !narrow) {
                std::u16string w(1, char16_t(v));
                std::string u8 = gUtf16ToUtf8(w);
                Pad(out, sp, reinterpret_cast<const C*>(u8.data()), u8.size());
            } else {
                Pad(out, sp, &ch, 1);
            }
            break;
        }
        case C('s'): case C('S'): {
            bool narrow = (c == C('S')) == wide_fmt;
            if (sp.size == Conversion::kNarrowText) narrow = true;
            if (sp.size == Conversion::kWideText) narrow = false;
            std::basic_string<C> text;
            if (narrow) {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                size_t n = std::strlen(s);
                if constexpr (sizeof(C) == 2) {
                    // Narrow text going into a wide format is decoded from UTF-8 first, so the
                    // precision later counts UTF-16 units.
                    std::u16string w = gUtf8ToUtf16(std::string_view(s, n));
                    text.assign(w.begin(), w.end());
                } else {
                    text.assign(s, n);
                }
            } else {
                const char16_t* s = va_arg(args, const char16_t*);
                if (!s) s = u"(null)";
                if constexpr (sizeof(C) == 2) {
                    text.assign(reinterpret_cast<const C*>(s), gTextLen(s));
                } else {
                    size_t n = gTextLen(s);
                    // Wide text going into narrow output is cut to the precision in UTF-16 units
                    // before encoding, and the precision is then cleared so it is not applied
                    // again to the UTF-8 bytes: %.2ls of u"héllo" keeps "hé", which is three
                    // bytes.
                    if (sp.precision >= 0 && size_t(sp.precision) < n) n = size_t(sp.precision);
                    std::string u8 = gUtf16ToUtf8(std::u16string_view(s, n));
                    text.assign(u8.begin(), u8.end());
                    sp.precision = -1;
                }
            }
            if (sp.precision >= 0 && size_t(sp.precision) < text.size()) text.resize(size_t(sp.precision));
            Pad(out, sp, text.data(), text.size());
            break;
        }
        default:
            result = -1;  // %n and unknown conversions
            break;
        }
        if (result < 0) break;
        // Output longer than 2^30 units fails the call.
        if (out.size() > (size_t(1) << 30)) { result = -1; break; }
    }
    va_end(args);
    // On any failure the partial output is cleared, so the caller never gets half a string.
    if (result < 0) {
        out.clear();
        return -1;
    }
    return int(out.size());
}

template <typename C>
int ToArray(C* dst, size_t capacity, const C* fmt, va_list args) {
    std::basic_string<C> out;
    int n = Format(out, fmt, args);
    // With no array or a zero capacity, the call answers the length that would have been written
    // and stores nothing.
    if (capacity == 0 || !dst) return n;
    if (n < 0) {
        dst[0] = 0;
        return -1;
    }
    // Truncates to capacity - 1 units and always adds a terminator: "hello" into capacity 4 stores
    // "hel" and still answers 5.
    size_t k = out.size() < capacity ? out.size() : capacity - 1;
    std::memcpy(dst, out.data(), k * sizeof(C));
    dst[k] = 0;
    return n;
}

}  // namespace

int gFormatWideV(std::u16string& out, const char16_t* fmt, va_list args) { return Format(out, fmt, args); }

int gFormatWide(std::u16string& out, const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = Format(out, fmt, ap);
    va_end(ap);
    return n;
}

// The length or -1 is dropped, so a failed format gives an empty string.
std::u16string gFormatWideText(const char16_t* fmt, ...) {
    std::u16string out;
    va_list ap;
    va_start(ap, fmt);
    Format(out, fmt, ap);
    va_end(ap);
    return out;
}

int gFormatNarrowV(std::string& out, const char* fmt, va_list args) { return Format(out, fmt, args); }

int gFormatNarrow(std::string& out, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = Format(out, fmt, ap);
    va_end(ap);
    return n;
}

int gFormatWideToArrayV(char16_t* dst, size_t capacity, const char16_t* fmt, va_list args) {
    return ToArray(dst, capacity, fmt, args);
}

int gFormatWideToArray(char16_t* dst, size_t capacity, const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = ToArray(dst, capacity, fmt, ap);
    va_end(ap);
    return n;
}

int gFormatNarrowToArray(char* dst, size_t capacity, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = ToArray(dst, capacity, fmt, ap);
    va_end(ap);
    return n;
}
