#pragma once

#include <string>
#include <string_view>

namespace korvanex {

// Marker bytes of catalogue lines.
inline constexpr char kFileLine = 0x01;
inline constexpr char kFolderLine = 0x02;
inline constexpr char kZipLine = 0x03;
inline constexpr char kMemberLine = 0x04;

// Builds a line: the marker byte, then `text` with each CR and 0x1A byte replaced by "_",
// since either would cut the line or the whole file for every reader.
std::string makeLine(char marker, std::string_view text);

}  // namespace korvanex
