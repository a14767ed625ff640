/*
 * Holds a GUID as a plain 16-byte value and builds it from text, at run time or while compiling.
 * ParseGuid checks the length and the dashes first and then reads the groups through
 * detail::ParseHex, so bad text gives an empty optional and never a half-filled value. MakeGuid
 * runs the same parser inside the compiler.
 */
#pragma once
// Globally unique identifiers: the 16-byte value, its brace text and parsing.
#include "com/Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace com {

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend constexpr bool operator==(const GUID &a, const GUID &b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID &;
using REFIID = const IID &;
using REFCLSID = const CLSID &;

namespace detail {
constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// The caller must make sure that pos + digits stays within s, which is not checked here. Digits
// come most significant first: "1F" gives (1 << 4) | 15 = 31. On false, out holds only the digits
// read so far.
constexpr bool ParseHex(std::string_view s, std::size_t pos, int digits, std::uint32_t &out)
{
    out = 0;
    for (int i = 0; i < digits; ++i) {
        int d = HexDigit(s[pos + i]);
        if (d < 0)
            return false;
        out = (out << 4) | std::uint32_t(d);
    }
    return true;
}
} // namespace detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, any case).
constexpr std::optional<GUID> ParseGuid(std::string_view text)
{
    // 38 is the 36 characters of the bare form plus two braces; a text with a single brace has 37
    // and fails the next test.
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    GUID g{};
    std::uint32_t v = 0;
    if (!detail::ParseHex(text, 0, 8, v))
        return std::nullopt;
    g.Data1 = v;
    if (!detail::ParseHex(text, 9, 4, v))
        return std::nullopt;
    g.Data2 = WORD(v);
    if (!detail::ParseHex(text, 14, 4, v))
        return std::nullopt;
    g.Data3 = WORD(v);
    // Offsets of the byte pairs in the 36 characters: 19 and 21 form the fourth group, the dash at
    // 23 is skipped, and 24 to 34 form the last group.
    const std::size_t at[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!detail::ParseHex(text, at[i], 2, v))
            return std::nullopt;
        g.Data4[i] = BYTE(v);
    }
    return g;
}

// A GUID constant from its text; a malformed text does not compile.
consteval GUID MakeGuid(std::string_view text)
{
    auto g = ParseGuid(text);
    if (!g)
        throw "malformed GUID text";
    return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID &g);

inline constexpr GUID GUID_NULL{};
inline constexpr CLSID CLSID_NULL{};

} // namespace com
