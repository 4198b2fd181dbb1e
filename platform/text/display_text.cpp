/*
 * Converts between UTF-8 and Windows-1252. The strict UTF-8 check decides both ways: for display
 * it tells whether text is passed through or converted byte by byte, and on the way back it
 * rejects malformed input before decoding. Both conversions share one table for the bytes
 * 0x80..0x9F.
 */
#include "platform/text/display_text.h"

#include <cstdint>

namespace korvanex {

namespace {

// Windows-1252 at 0x80..0x9F; everything else maps to the code point of the same number.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        // 0xC0 and 0xC1 could only start overlong forms and 0x80..0xBF only continue a sequence,
        // so as first bytes these end in the refusal below.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;  // no overlong forms
            if (c == 0xED)
                high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;  // nothing past U+10FFFF
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off at the end of the text is refused
        // before its missing bytes are read.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

std::string displayUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // Only an estimate: a byte from the table can need three bytes, and the string then grows as
    // needed.
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        const unsigned code = (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            // Two-byte form: ä, 0xE4, becomes 0xC3 0xA4.
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            // Three-byte form, enough for the largest table value: the euro sign, byte 0x80, is
            // U+20AC and becomes 0xE2 0x82 0xAC.
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::optional<std::string> windows1252FromUtf8(std::string_view utf8) {
    if (!isValidUtf8(utf8))
        return std::nullopt;
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        std::uint32_t code = *p;
        int length = 1;
        // The first byte alone gives the length, and the mask keeps its payload bits. The check
        // above guarantees that the following bytes are there.
        if (code >= 0xF0) {
            code &= 0x07;
            length = 4;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            length = 3;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            length = 2;
        }
        // Each further byte adds six bits: 0xE2 0x82 0xAC gives 0x2, then 0x82, then 0x20AC.
        for (int i = 1; i < length; ++i)
            code = (code << 6) | (p[i] & 0x3F);
        p += length;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out.push_back(static_cast<char>(code));
            continue;
        }
        // What is left is U+0080..U+009F or above U+00FF, and the table is searched backwards:
        // U+20AC sits at index 0 and gives byte 0x80. U+0080 is not in the table, so it has no
        // byte.
        int byte = -1;
        for (int i = 0; i < 32 && byte < 0; ++i) {
            if (kHigh[i] == code)
                byte = 0x80 + i;
        }
        if (byte < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

}  // namespace korvanex
