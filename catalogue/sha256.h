#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvanex {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 over bytes handed in pieces, through libcrypto.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    // The digest of everything added since construction or the last finish(); starts anew.
    Sha256Digest finish();

    static Sha256Digest of(std::string_view bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// The digest as 64 lower-case hexadecimal digits.
std::string hexDigest(const Sha256Digest& digest);

}  // namespace korvanex
