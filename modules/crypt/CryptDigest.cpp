#include "modules/crypt/CryptDigest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace modules::crypt {

std::optional<Digest20> Sha1(std::string_view data) {
    Digest20 out{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha1(), nullptr) != 1 || length != out.size()) {
        return std::nullopt;
    }
    return out;
}

std::optional<Digest20> HmacSha1(std::string_view key, std::string_view text) {
    // RFC 2104 replaces a key longer than the 64-byte block by its digest; doing it here keeps
    // the length handed to HMAC() within an int whatever the script passes.
    Digest20 hashedKey{};
    if (key.size() > 64) {
        const auto digest = Sha1(key);
        if (!digest) return std::nullopt;
        hashedKey = *digest;
        key = std::string_view(reinterpret_cast<const char*>(hashedKey.data()), hashedKey.size());
    }
    // HMAC() treats a null key as "reuse the previous one"; an empty key must stay a key.
    static const unsigned char NO_KEY = 0;
    const void* keyBytes = key.empty() ? static_cast<const void*>(&NO_KEY) : key.data();
    Digest20 out{};
    unsigned int length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    if (HMAC(EVP_sha1(), keyBytes, static_cast<int>(key.size()), data, text.size(), out.data(), &length) == nullptr ||
        length != out.size()) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::array<std::uint8_t, 8>> RandomKey() {
    std::array<std::uint8_t, 8> key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
    std::uint8_t folded = 0;
    for (auto b : key) folded ^= b;
    if (folded == 0) key[0] |= 1;
    return key;
}

}  // namespace modules::crypt
