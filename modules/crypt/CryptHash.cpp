/*
 * Computes three kinds of 8-byte hash. HashKey runs two 32-bit string hashes in one pass over the
 * text; Hmac64 lays its inputs out as a single MD5 block, runs the bare steps and folds the four
 * state words into two; Hmac64Md5 takes a complete MD5 from libcrypto and folds its 16 bytes.
 * Words are read and written little-endian by shifts, so the bytes do not depend on the host's
 * byte order.
 */
#include "modules/crypt/CryptHash.h"

#include <openssl/evp.h>

#include <string>

namespace modules::crypt {
namespace {

// MD5's additive constants (from the sine table) and rotation amounts, step by step.
constexpr std::uint32_t MD5_K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// One row per 16 steps, one column per step within a group of four: step 17 takes row 1, column 1,
// which is 9.
constexpr int MD5_R[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must stay within 1 to 31, because a shift by 32 is undefined; the table's amounts run from 4
// to 23.
std::uint32_t Rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

std::uint32_t ReadLe32(std::string_view s, std::size_t at) {
    // The cast to unsigned char comes first: a negative char would otherwise sign-extend and fill
    // the higher bytes of the word.
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

void WriteLe32(Block8& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 64 MD5 steps on one block; the state is left as the steps end it (the caller decides
// about feed-forward, which hmac64 deliberately skips).
void Md5Steps(std::uint32_t state[4], const std::uint32_t w[16]) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        switch (i / 16) {
            case 0:
                f = (b & c) | (~b & d);
                g = i;
                break;
            case 1:
                f = (d & b) | (~d & c);
                // Each round visits the block's words in another order: here step 16 reads word 1
                // and step 17 word 6.
                g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
                break;
        }
        const std::uint32_t next = b + Rotl(a + f + MD5_K[i] + w[g], MD5_R[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

}  // namespace

Block8 HashKey(std::string_view text) {
    std::uint32_t djb = 5381;
    std::uint32_t js = 1315423911;
    for (unsigned char c : text) {
        // Both hashes wrap modulo 2^32. For "a" (97) djb becomes 5381 * 33 + 97 = 177670, written
        // as 06 b6 02 00.
        djb = djb + (djb << 5) + c;
        js ^= (js << 5) + c + (js >> 2);
    }
    Block8 out{};
    WriteLe32(out, 0, djb);
    WriteLe32(out, 4, js);
    return out;
}

Block8 Hmac64(std::string_view x, std::string_view y) {
    // High word first: the block is x1 x0 y1 y0 four times over.
    const std::uint32_t words[4] = {ReadLe32(x, 4), ReadLe32(x, 0), ReadLe32(y, 4), ReadLe32(y, 0)};
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = words[i % 4];
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    Md5Steps(state, w);
    Block8 out{};
    WriteLe32(out, 0, state[2] ^ state[3]);
    WriteLe32(out, 4, state[0] ^ state[1]);
    return out;
}

std::optional<Block8> Hmac64Md5(std::string_view x, std::string_view y) {
    std::string message;
    message.reserve(48);
    for (int i = 0; i < 3; ++i) {
        message.append(x);
        message.append(y);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The length test also guards the fold below, which reads digest bytes 0 to 15.
    if (EVP_Digest(message.data(), message.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        return std::nullopt;
    }
    Block8 out{};
    for (int i = 0; i < 8; ++i) out[i] = digest[i] ^ digest[i + 8];
    return out;
}

}  // namespace modules::crypt
