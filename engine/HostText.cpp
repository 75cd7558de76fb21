/*
 * Checks text passed in from a host: whether a byte string is well-formed UTF-8, whether UTF-16
 * units pair their surrogates, and whether UTF-8 text is XML without comments, doctype, CDATA or
 * processing instructions after a leading declaration, and without entities other than the five
 * named ones and numeric character references. A separate pass cuts over-long exponents in number
 * text. Each check reads up to the first NUL or up to the given size, whichever comes first.
 */
#include "engine/HostText.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace quaverline::hostText
{

namespace
{
// Stops at size when no NUL comes first, so an unterminated buffer is never read past size.
std::size_t lengthOf (const char* text, std::size_t size) noexcept
{
    std::size_t length = 0;

    while (length < size && text[length] != '\0')
        ++length;

    return length;
}

bool isCharacter (uint32_t code) noexcept
{
    // Accepts Unicode scalar values from 1 to 0x10ffff outside the surrogate range; 0 is refused
    // as well.
    return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
}

/** The length of the entity at text[0] ('&') and its ';', or 0 when it is none
    the plain kind allows.
*/
std::size_t entityLength (const char* text, std::size_t length) noexcept
{
    for (const char* name : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
    {
        const auto nameLength = std::strlen (name);

        if (nameLength <= length && std::memcmp (text, name, nameLength) == 0)
            return nameLength;
    }

    if (length < 2 || text[1] != '#')
        return 0;

    const bool isHex = length > 2 && (text[2] == 'x' || text[2] == 'X');
    const std::size_t first = isHex ? 3 : 2;
    // Six hex or seven decimal digits reach past 0x10ffff, yet code cannot overflow 32 bits; an
    // extra digit stops the loop and then fails the ';' test.
    const std::size_t maximumDigits = isHex ? 6 : 7;
    uint32_t code = 0;
    std::size_t i = first;

    for (; i < length && i - first < maximumDigits; ++i)
    {
        const char c = text[i];
        int digit = -1;

        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (isHex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (isHex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;

        if (digit < 0)
            break;

        code = code * (isHex ? 16u : 10u) + uint32_t (digit);
    }

    // For "&#x41;", first is 3 and the loop stops at the ';' on index 5, so 6 is returned; "&#;"
    // and "&#x;" fail because no digit was read.
    if (i == first || i >= length || text[i] != ';' || ! isCharacter (code))
        return 0;

    return i + 1;
}
} // namespace

bool isUtf8 (const char* text, std::size_t size) noexcept
{
    if (text == nullptr)
        return false;

    const auto length = lengthOf (text, size);

    for (std::size_t i = 0; i < length;)
    {
        const auto lead = uint8_t (text[i]);

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // A lead byte from 0x80 to 0xbf is a stray continuation byte and gets 0, which is refused
        // below.
        const std::size_t extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;

        // extra >= length - i means the continuation bytes would run past the text: a two-byte
        // lead on the last byte gives 1 >= 1.
        if (extra == 0 || lead > 0xf4 || extra >= length - i)
            return false;

        // Keeps the lead's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for four.
        uint32_t code = lead & (0x3fu >> extra);

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = uint8_t (text[i + k]);

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        const uint32_t shortest[] = { 0, 0x80, 0x800, 0x10000 };

        // Refuses overlong forms, e.g. C0 80 decodes to 0, below 0x80.
        if (code < shortest[extra] || ! isCharacter (code))
            return false;

        i += extra + 1;
    }

    return true;
}

bool isUtf16 (const char16_t* text, std::size_t count) noexcept
{
    if (text == nullptr)
        return false;

    for (std::size_t i = 0; i < count && text[i] != 0; ++i)
    {
        const auto unit = text[i];

        if (unit >= 0xdc00 && unit <= 0xdfff)
            return false;

        if (unit >= 0xd800 && unit <= 0xdbff)
        {
            // A NUL after a high surrogate also fails here, since 0 is below 0xdc00.
            if (i + 1 >= count || text[i + 1] < 0xdc00 || text[i + 1] > 0xdfff)
                return false;

            ++i;
        }
    }

    return true;
}

bool isPlainXml (const char* text, std::size_t size) noexcept
{
    if (! isUtf8 (text, size))
        return false;

    const auto length = lengthOf (text, size);

    // The XML declaration, where a parser looks for it: at the start.
    std::size_t i = 0;

    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;

    // Only a declaration at the start, after whitespace, is skipped, as a whole up to "?>".
    if (length - i >= 5 && std::memcmp (text + i, "<?xml", 5) == 0)
    {
        const auto end = std::string_view (text, length).find ("?>", i);

        if (end == std::string_view::npos)
            return false;

        i = end + 2;
    }

    for (; i < length; ++i)
    {
        if (text[i] == '<' && i + 1 < length && (text[i + 1] == '!' || text[i + 1] == '?'))
            return false;

        if (text[i] == '&')
        {
            const auto entity = entityLength (text + i, length - i);

            if (entity == 0)
                return false;

            // One less than the entity's length, because the loop adds the last one.
            i += entity - 1;
        }
    }

    return true;
}

std::string withExponentsCut (std::string text)
{
    constexpr std::size_t longestExponent = 8;
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != 'e' && text[i] != 'E')
            continue;

        auto digits = i + 1;

        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
            ++digits;

        while (digits < text.size() && text[digits] == '0')
            ++digits;

        auto end = digits;

        while (end < text.size() && isDigit (text[end]))
            ++end;

        // Only digits after the sign and leading zeros count: "1e0000123456789" has nine and
        // becomes "1e000099999999".
        if (end - digits > longestExponent)
            text.replace (digits, end - digits, longestExponent, '9');
    }

    return text;
}

} // namespace quaverline::hostText
