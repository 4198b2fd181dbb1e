#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "catalogue/reader.h"

namespace korvanex {

// Calls `line(marker, text, offset)` for every line of a catalogue held whole in `bytes`, by
// the reader's line rules: the first byte is the marker, the text runs to the next CR (a LF
// right after it belongs to the line end), 0x1A ends the file, a line whose first byte is its
// CR is passed over, and at most kMaxLineText bytes of a text are kept. `offset` is where the
// line's marker byte stands.
template <typename LineFunction>
void forEachCatalogueLine(std::string_view bytes, LineFunction&& line) {
    if (const void* end = std::memchr(bytes.data(), 0x1a, bytes.size()))
        bytes =
            bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data()));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const void* cr = std::memchr(bytes.data() + at, '\r', bytes.size() - at);
        const std::size_t end =
            cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data())
                          : bytes.size();
        if (end > at) {
            std::string_view text = bytes.substr(at + 1, end - at - 1);
            if (text.size() > kMaxLineText)
                text = text.substr(0, kMaxLineText);
            line(bytes[at], text, static_cast<std::uint64_t>(at));
        }
        at = end + 1;
        if (at < bytes.size() && bytes[at] == '\n' && cr != nullptr)
            ++at;
    }
}

}  // namespace korvanex
