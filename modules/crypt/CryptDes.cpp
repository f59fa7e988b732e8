// The low-level DES calls are deprecated in OpenSSL 3, but the EVP route to DES needs the legacy
// provider, which a stock configuration does not load.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "modules/crypt/CryptDes.h"

#include <openssl/crypto.h>
#include <openssl/des.h>

#include <cstring>

namespace modules::crypt {
namespace {

constexpr std::size_t BLOCK = 8;

// Holds one key schedule and wipes it when done: the schedule is the key in another form.
class DesCipher {
public:
    explicit DesCipher(std::string_view key) {
        DES_cblock raw;
        std::memcpy(raw, key.data(), BLOCK);
        DES_set_key_unchecked(&raw, &schedule_);
        OPENSSL_cleanse(raw, sizeof raw);
    }
    ~DesCipher() { OPENSSL_cleanse(&schedule_, sizeof schedule_); }
    DesCipher(const DesCipher&) = delete;
    DesCipher& operator=(const DesCipher&) = delete;

    void Run(const char* in, char* out, int direction) {
        DES_cblock src;
        DES_cblock dst;
        std::memcpy(src, in, BLOCK);
        DES_ecb_encrypt(&src, &dst, &schedule_, direction);
        std::memcpy(out, dst, BLOCK);
    }

private:
    DES_key_schedule schedule_;
};

// Length of the padding at the end of the last deciphered block, or 0 when it is invalid.
std::size_t PaddingLength(const unsigned char* last, DesPadding padding) {
    if (padding == DesPadding::Pkcs7) {
        const unsigned n = last[BLOCK - 1];
        if (n < 1 || n > BLOCK) return 0;
        for (std::size_t i = BLOCK - n; i < BLOCK; ++i) {
            if (last[i] != n) return 0;
        }
        return n;
    }
    for (std::size_t i = BLOCK; i-- > 0;) {
        if (last[i] == 0) continue;
        return last[i] == 0x80 ? BLOCK - i : 0;
    }
    return 0;
}

}  // namespace

std::string DesEncode(std::string_view key, std::string_view text, DesPadding padding) {
    DesCipher cipher(key);
    const std::size_t full = text.size() / BLOCK * BLOCK;
    std::string out(full + BLOCK, '\0');
    for (std::size_t at = 0; at < full; at += BLOCK) cipher.Run(text.data() + at, out.data() + at, DES_ENCRYPT);

    const std::size_t rest = text.size() - full;
    char tail[BLOCK];
    std::memcpy(tail, text.data() + full, rest);
    if (padding == DesPadding::Pkcs7) {
        std::memset(tail + rest, static_cast<int>(BLOCK - rest), BLOCK - rest);
    } else {
        tail[rest] = static_cast<char>(0x80);
        std::memset(tail + rest + 1, 0, BLOCK - rest - 1);
    }
    cipher.Run(tail, out.data() + full, DES_ENCRYPT);
    return out;
}

std::optional<std::string> DesDecode(std::string_view key, std::string_view data, DesPadding padding) {
    DesCipher cipher(key);
    std::string out(data.size(), '\0');
    for (std::size_t at = 0; at < data.size(); at += BLOCK) cipher.Run(data.data() + at, out.data() + at, DES_DECRYPT);

    const auto* last = reinterpret_cast<const unsigned char*>(out.data() + out.size() - BLOCK);
    const std::size_t pad = PaddingLength(last, padding);
    if (pad == 0) return std::nullopt;
    out.resize(out.size() - pad);
    return out;
}

}  // namespace modules::crypt
