/*
 * Converts and formats 16-bit text for callers holding raw pointers and fixed buffers. The bounded
 * copies all end in AppendWide, which keeps the buffer terminated even when it has to cut. The
 * printf family ends in FormatWideStringV: it parses each conversion into a Spec, fetches the
 * argument by the size prefix, and hands the value to EmitNumber or EmitText, which apply
 * precision first and padding last. The buffer versions build the whole string before they copy it
 * out. Apart from one constant table there is no shared state.
 */
#include "win32/Text.h"

#include <cstring>

namespace win32 {

// A null pointer counts as empty, which is why CopyWide and AppendWide accept a null source.
std::size_t WideLength(LPCWSTR text)
{
    std::size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

namespace {
// Windows-1252 0x80..0x9F (0 where the code page has no character).
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
} // namespace

std::string ToAnsi(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (kAnsiHigh[i] && kAnsiHigh[i] == c)
                b = char(0x80 + i);
        out += b;
    }
    return out;
}

std::u16string FromAnsi(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the table range.
        unsigned char b = static_cast<unsigned char>(ch);
        // Byte 0x80 gives 0x20AC; a byte with a zero table entry, such as 0x81, keeps its own
        // number as the unit.
        out += (b >= 0x80 && b < 0xA0) ? (kAnsiHigh[b - 0x80] ? kAnsiHigh[b - 0x80] : char16_t(b)) : char16_t(b);
    }
    return out;
}

// Empties dst before src is read, so src must not point to dst itself.
BOOL CopyWide(WCHAR *dst, std::size_t cch, LPCWSTR src)
{
    if (!dst || cch == 0)
        return FALSE;
    dst[0] = 0;
    return AppendWide(dst, cch, src);
}

// cch is the size of the whole buffer, not the room left, and dst must already hold terminated
// text. With cch 4, "ab" plus "cd" stores 'c' at index 2, then stops at n = 3 to leave room for
// the terminator: dst is "abc" and the result FALSE.
BOOL AppendWide(WCHAR *dst, std::size_t cch, LPCWSTR src)
{
    if (!dst || cch == 0)
        return FALSE;
    std::size_t n = WideLength(dst);
    if (n >= cch)
        return FALSE;
    std::size_t len = WideLength(src);
    for (std::size_t i = 0; i < len; ++i) {
        if (n + 1 >= cch) {
            dst[n] = 0;
            return FALSE;
        }
        dst[n++] = src[i];
    }
    dst[n] = 0;
    return TRUE;
}

namespace {

// One parsed conversion. A width or precision of -1 means none was given, which differs from a
// precision of 0: that one prints no text at all and no digits for the value zero.
struct Spec {
    bool left = false, zero = false, plus = false, blank = false, alt = false;
    int width = -1, precision = -1;
    int size = 0; // -1 h, 0 default, 1 l, 2 ll / I64
};

// len is the size of the text being padded, not of out; nothing is added when it already reaches
// the width.
void Pad(std::u16string &out, std::size_t len, const Spec &s, char16_t fill)
{
    for (std::size_t i = len; s.width > 0 && i < std::size_t(s.width); ++i)
        out += fill;
}

// The precision cuts before the width pads, so "%-5.2s" with "abc" gives "ab" and three blanks.
// The zero flag has no effect on text.
void EmitText(std::u16string &out, std::u16string_view text, const Spec &s)
{
    if (s.precision >= 0 && text.size() > std::size_t(s.precision))
        text = text.substr(0, s.precision);
    if (!s.left)
        Pad(out, text.size(), s, u' ');
    out += text;
    if (s.left)
        Pad(out, text.size(), s, u' ');
}

// Takes the sign apart from the magnitude so that the most negative value can be printed too.
void EmitNumber(std::u16string &out, unsigned long long magnitude, bool negative, unsigned base, bool upper,
                const Spec &s, bool isSigned)
{
    std::u16string digits;
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The body runs at least once so that zero still yields the digit "0".
    do {
        digits.insert(digits.begin(), char16_t(set[magnitude % base]));
        magnitude /= base;
    } while (magnitude);
    if (s.precision >= 0) {
        while (digits.size() < std::size_t(s.precision))
            digits.insert(digits.begin(), u'0');
        if (s.precision == 0 && digits == u"0")
            digits.clear();
    }
    std::u16string prefix;
    if (negative)
        prefix = u"-";
    else if (isSigned && s.plus)
        prefix = u"+";
    else if (isSigned && s.blank)
        prefix = u" ";
    if (s.alt && base == 16 && !digits.empty() && digits != u"0")
        prefix += upper ? u"0X" : u"0x";
    // Adds the octal zero only when the digits don't already start with one, as they may after
    // precision padding.
    if (s.alt && base == 8 && (digits.empty() || digits[0] != u'0'))
        prefix += u"0";
    std::size_t len = prefix.size() + digits.size();
    // Zeros go between the sign and the digits, blanks before the sign: -42 is "-0042" with "%05d"
    // and "  -42" with "%5d". Left alignment or a precision turns the zero fill off.
    if (s.left) {
        out += prefix + digits;
        Pad(out, len, s, u' ');
    } else if (s.zero && s.precision < 0) {
        out += prefix;
        Pad(out, len, s, u'0');
        out += digits;
    } else {
        Pad(out, len, s, u' ');
        out += prefix + digits;
    }
}

} // namespace

std::u16string FormatWideStringV(LPCWSTR format, va_list args)
{
    std::u16string out;
    if (!format)
        return out;
    // Reading from a copy leaves the caller's list unconsumed. The copy has to be ended, so the
    // loop must not return early.
    va_list ap;
    va_copy(ap, args);
    for (const WCHAR *p = format; *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        Spec s;
        // Flags may come in any order. A leading 0 is taken here, so the width digits below start
        // with another digit.
        for (;; ++p) {
            if (*p == u'-') s.left = true;
            else if (*p == u'0') s.zero = true;
            else if (*p == u'+') s.plus = true;
            else if (*p == u' ') s.blank = true;
            else if (*p == u'#') s.alt = true;
            else break;
        }
        if (*p == u'*') {
            s.width = va_arg(ap, int);
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                s.width = (s.width < 0 ? 0 : s.width) * 10 + (*p - u'0');
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            s.precision = 0;
            if (*p == u'*') {
                // A negative argument acts as no precision, since the later tests ask for >= 0.
                s.precision = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    s.precision = s.precision * 10 + (*p - u'0');
                    ++p;
                }
            }
        }
        if (*p == u'h') {
            s.size = -1;
            ++p;
        } else if (*p == u'l') {
            s.size = 1;
            ++p;
            if (*p == u'l') {
                s.size = 2;
                ++p;
            }
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            s.size = 2;
            p += 3;
        }
        switch (*p) {
        case u'd':
        case u'i': {
            // The argument type has to match the prefix: l reads the compiler's long, which need
            // not be as wide as the 32-bit LONG. A short arrives promoted to int, so it is read as
            // int and narrowed afterwards.
            long long v = s.size == 2 ? va_arg(ap, long long) : s.size == 1 ? va_arg(ap, long) : va_arg(ap, int);
            if (s.size == -1)
                v = static_cast<short>(v);
            // Negating in unsigned arithmetic avoids the overflow that -v would have for the
            // lowest long long.
            unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            EmitNumber(out, m, v < 0, 10, false, s, true);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            unsigned long long v = s.size == 2   ? va_arg(ap, unsigned long long)
                                   : s.size == 1 ? va_arg(ap, unsigned long)
                                                 : va_arg(ap, unsigned int);
            if (s.size == -1)
                v = static_cast<unsigned short>(v);
            unsigned base = *p == u'u' ? 10 : *p == u'o' ? 8 : 16;
            EmitNumber(out, v, false, base, *p == u'X', s, false);
            break;
        }
        // Upper-case hex without a prefix, even with the # flag; it is padded only when a width is
        // given.
        case u'p': {
            Spec ps = s;
            ps.alt = false;
            EmitNumber(out, reinterpret_cast<std::uintptr_t>(va_arg(ap, void *)), false, 16, true, ps, false);
            break;
        }
        case u'c': {
            char16_t c = static_cast<char16_t>(va_arg(ap, int));
            EmitText(out, std::u16string_view(&c, 1), s);
            break;
        }
        case u's': {
            if (s.size == -1) {
                const char *t = va_arg(ap, const char *);
                EmitText(out, FromUtf8(t ? t : "(null)"), s);
            } else {
                // The length is found by scanning to the terminator before the precision cuts, so
                // the text must be terminated even for "%.3s".
                const WCHAR *t = va_arg(ap, const WCHAR *);
                EmitText(out, t ? std::u16string_view(t) : std::u16string_view(u"(null)"), s);
            }
            break;
        }
        // The format ended inside a conversion. Stepping back lets the loop's own ++p land on the
        // terminator instead of passing it.
        case 0:
            --p; // a lone '%' at the end
            break;
        // An unknown letter is echoed after a '%' and takes no value argument; flags, width and
        // prefix are dropped, so "%5q" prints "%q".
        default:
            out += u'%';
            out += *p;
            break;
        }
    }
    va_end(ap);
    return out;
}

std::u16string FormatWideString(LPCWSTR format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::u16string s = FormatWideStringV(format, ap);
    va_end(ap);
    return s;
}

int FormatWideV(WCHAR *buffer, std::size_t cch, LPCWSTR format, va_list args)
{
    if (!buffer || cch == 0)
        return -1;
    // The text is complete before the buffer is touched, so an argument may point into the buffer
    // itself.
    std::u16string s = FormatWideStringV(format, args);
    // Equality is already too long because of the terminator: with cch 4, "abc" returns 3, while
    // "abcd" leaves "abc" and returns -1.
    if (s.size() >= cch) {
        std::memcpy(buffer, s.data(), (cch - 1) * sizeof(WCHAR));
        buffer[cch - 1] = 0;
        return -1;
    }
    std::memcpy(buffer, s.data(), s.size() * sizeof(WCHAR));
    buffer[s.size()] = 0;
    return static_cast<int>(s.size());
}

int FormatWide(WCHAR *buffer, std::size_t cch, LPCWSTR format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = FormatWideV(buffer, cch, format, ap);
    va_end(ap);
    return n;
}

} // namespace win32
