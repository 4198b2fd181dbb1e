/*
 * Feeds bytes to a libcrypto digest context that one object owns from construction to destruction.
 * The context is left initialised between calls, so add may directly follow finish.
 */
#include "catalogue/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace korvanex {

struct Sha256::Context {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
    m_context->ctx = EVP_MD_CTX_new();
    if (!m_context->ctx || EVP_DigestInit_ex(m_context->ctx, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_context->ctx);
}

void Sha256::add(std::string_view bytes) {
    // An empty view may carry a null pointer, so it is not passed on.
    if (!bytes.empty())
        EVP_DigestUpdate(m_context->ctx, bytes.data(), bytes.size());
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->ctx, digest.data(), &length);
    // A finalised context takes no more data until it is initialised again; this readies it for
    // the next digest.
    EVP_DigestInit_ex(m_context->ctx, EVP_sha256(), nullptr);
    return digest;
}

Sha256Digest Sha256::of(std::string_view bytes) {
    Sha256 hash;
    hash.add(bytes);
    return hash.finish();
}

std::string hexDigest(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (const std::uint8_t byte : digest) {
        // The high half comes first: 0xA5 gives "a5".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

}  // namespace korvanex
