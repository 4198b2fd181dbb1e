#include "catalogue/name_order.h"

#include "platform/text/display_text.h"

#include <cstdint>

namespace korvanex {

namespace {

// Key bytes: signs 0x01..0x21, a number 0x30 with its digit count and digits, letters a..z.
constexpr char kNumberMark = 0x30;
constexpr std::string_view kSigns = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// Windows-1252 at 0x80..0x9F; every other byte is the code point of its value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The letters of U+00C0..U+00FF without their diacritics, "" for × and ÷.
constexpr const char* kLatin1[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

void appendUtf8(std::uint32_t code, std::string& key) {
    if (code < 0x800) {
        key += static_cast<char>(0xC0 | (code >> 6));
        key += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        key += static_cast<char>(0xE0 | (code >> 12));
        key += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        key += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        key += static_cast<char>(0xF0 | (code >> 18));
        key += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        key += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        key += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The key of one character other than a digit.
void appendCharacter(std::uint32_t code, std::string& key) {
    if (code < 0x80) {
        if (code >= 'A' && code <= 'Z') {
            key += static_cast<char>(code - 'A' + 'a');
        } else if (code >= 'a' && code <= 'z') {
            key += static_cast<char>(code);
        } else {
            const std::size_t sign = kSigns.find(static_cast<char>(code));
            // Control characters go with the space.
            key += static_cast<char>(0x01 + (sign == std::string_view::npos ? 0 : sign));
        }
        return;
    }
    if (code >= 0xC0 && code <= 0xFF && *kLatin1[code - 0xC0] != '\0') {
        key += kLatin1[code - 0xC0];
        return;
    }
    switch (code) {
        case 0x0152:  // Œ
        case 0x0153:
            key += "oe";
            return;
        case 0x0160:  // Š
        case 0x0161:
            key += 's';
            return;
        case 0x017D:  // Ž
        case 0x017E:
            key += 'z';
            return;
        case 0x0178:  // Ÿ
            key += 'y';
            return;
        case 0x0192:  // ƒ
            key += 'f';
            return;
        default:
            appendUtf8(code, key);  // after every letter: its lead byte is 0xC2 or more
    }
}

// Calls use(code) for every character of bytes, read by the display rule.
template <typename Use>
void forEachCharacter(std::string_view bytes, Use use) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    bool ascii = true;
    for (const auto* q = p; q < end; ++q)
        ascii &= *q < 0x80;
    if (ascii || isValidUtf8(bytes)) {
        while (p < end) {
            std::uint32_t code = *p;
            int length = 1;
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
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (p[i] & 0x3F);
            p += length;
            use(code);
        }
        return;
    }
    for (; p < end; ++p)
        use(*p >= 0x80 && *p < 0xA0 ? std::uint32_t{kHigh[*p - 0x80]} : std::uint32_t{*p});
}

}  // namespace

void appendNameSortKey(std::string_view bytes, std::string& key) {
    std::size_t numberStart = std::string::npos;  // where the key of the current number begins
    bool leadingZero = false;                     // the number's digits so far are all zeros
    auto endNumber = [&] {
        if (numberStart == std::string::npos)
            return;
        // Digit count after the mark; a number of zeros keeps one.
        std::size_t digits = key.size() - numberStart - 2;
        if (digits == 0) {
            key += '0';
            digits = 1;
        }
        key[numberStart + 1] = static_cast<char>(digits < 0xFF ? digits : 0xFF);
        numberStart = std::string::npos;
    };
    forEachCharacter(bytes, [&](std::uint32_t code) {
        if (code >= '0' && code <= '9') {
            if (numberStart == std::string::npos) {
                numberStart = key.size();
                key += kNumberMark;
                key += '\0';  // the digit count, set at the number's end
                leadingZero = true;
            }
            if (code == '0' && leadingZero)
                return;
            leadingZero = false;
            key += static_cast<char>(code);
            return;
        }
        endNumber();
        appendCharacter(code, key);
    });
    endNumber();
}

std::string nameSortKey(std::string_view bytes) {
    std::string key;
    appendNameSortKey(bytes, key);
    return key;
}

int compareNames(std::string_view a, std::string_view b) {
    return nameSortKey(a).compare(nameSortKey(b));
}

}  // namespace korvanex
