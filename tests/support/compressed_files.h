#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvanex::testing {

// Compresses `file` with Debian's mscompress and moves the result to `compressed`.
inline bool mscompress(const std::string& file, const std::string& compressed) {
    const std::string command = "mscompress '" + file + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    return std::rename((file + "_").c_str(), compressed.c_str()) == 0;
}

// Some contents that compress well and some that do not.
inline std::string sampleBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] =
            (i / 512) % 2 ? static_cast<char>("Korvanex "[i % 9]) : static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace korvanex::testing
