/*
 * Folds letters in place in text that may be UTF-8 or Windows-1252, and gives the reverse step for
 * single folded bytes. The in-place function does the work, and the string version runs it on a
 * copy. In both encodings a capital lies 0x20 below its small letter.
 */
#include "platform/text/case_fold.h"

namespace korvanex {

namespace {

constexpr unsigned char kUtf8Latin1Lead = 0xC3;

bool isContinuation(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

}  // namespace

void foldLetterCase(char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 'A' && c <= 'Z') {
            bytes[i] = static_cast<char>(c + 0x20);
        } else if (c == kUtf8Latin1Lead && i + 1 < size &&
                   isContinuation(static_cast<unsigned char>(bytes[i + 1]))) {
            // U+00C0..U+00DE (not U+00D7) is 0xC3 0x80..0x9E; lower case is 0x20 higher.
            const auto second = static_cast<unsigned char>(bytes[++i]);
            // Ü, 0xC3 0x9C, becomes ü, 0xC3 0xBC; the second byte 0x97 is the multiplication sign
            // and stays.
            if (second <= 0x9E && second != 0x97)
                bytes[i] = static_cast<char>(second + 0x20);
        } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
            bytes[i] = static_cast<char>(c + 0x20);
        }
    }
}

std::string foldLetterCase(std::string_view text) {
    std::string folded(text);
    foldLetterCase(folded.data(), folded.size());
    return folded;
}

int foldedPartner(unsigned char folded) {
    if (folded >= 'a' && folded <= 'z')
        return folded - 0x20;
    if (folded >= 0xA0 && folded <= 0xBE && folded != 0xB7)
        return folded - 0x20;  // second byte of a UTF-8 pair
    // 0xF7 is the division sign: 0x20 below it lies the multiplication sign, which does not fold.
    if (folded >= 0xE0 && folded <= 0xFE && folded != 0xF7)
        return folded - 0x20;  // Windows-1252, or 0xE3 from the letter Ã
    return -1;
}

}  // namespace korvanex
