#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvanex {

// Letter case folded for comparing names without regard to it, in both encodings catalogues
// hold names in. Upper-case letters become lower case: A-Z; the Latin-1 capitals À..Þ (not ×)
// as Windows-1252 bytes 0xC0..0xDE; and the same capitals in UTF-8, the byte pair 0xC3 0x80..0x9E.
// A 0xC3 followed by a byte 0x80..0xBF is taken as such a pair; any other 0xC3 is the
// Windows-1252 letter Ã. Every other byte stays, so the text keeps its length, and no byte
// becomes or stops being an ASCII byte, a wildcard or a NUL. Two texts are equal without regard
// to case when their folded forms are equal.
void foldLetterCase(char* bytes, std::size_t size);
std::string foldLetterCase(std::string_view text);

// For byte-wise prefilters over unfolded text: the other byte that may stand where the folded
// text holds `folded` (its capital: 'a' -> 'A', 0xFC -> 0xDC, and the second byte of a UTF-8
// pair 0xBC -> 0x9C), or -1 when only `folded` itself folds to it. A byte b of a text and
// the byte f at the same place in its folded form always satisfy b == f or b == partner(f).
int foldedPartner(unsigned char folded);

}  // namespace korvanex
