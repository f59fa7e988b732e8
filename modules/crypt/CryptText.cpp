/*
 * Converts between raw bytes and hex or base64 text, and XORs bytes with a repeating key. Base64
 * decoding works in groups: NextGroup gathers four symbols through a lookup table, skipping
 * foreign characters and filling up with pads, and DecodeGroup turns them into one to three bytes
 * or rejects them. Decoding failures are reported by return value, and the functions share only
 * constant tables.
 */
#include "modules/crypt/CryptText.h"

#include <array>
#include <cstdint>

namespace modules::crypt {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";
constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The reference maps every byte that is not '0'..'9' through c - 'a' + 10 and keeps results up to
// 16, which is where 'W'..'`' and 'g' come from.
int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast wraps bytes below 'W' to large values, which the limit then rejects: 'A' (0x41)
    // gives 234, so upper-case hex is refused.
    const int v = static_cast<std::uint8_t>(c - 0x57);
    return v > 16 ? -1 : v;
}

// Both markers are negative to stay apart from the symbol values 0 to 63.
constexpr int B64_SKIP = -1;
constexpr int B64_PAD = -2;

constexpr std::array<int, 256> MakeBase64Table() {
    std::array<int, 256> table{};
    for (auto& v : table) v = B64_SKIP;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(BASE64_ALPHABET[i])] = i;
    table['='] = B64_PAD;
    return table;
}
constexpr std::array<int, 256> BASE64_TABLE = MakeBase64Table();

// Collects the next four symbols from pos on; when the input runs out the missing ones are pads.
std::array<int, 4> NextGroup(std::string_view text, std::size_t& pos) {
    std::array<int, 4> group{};
    std::size_t count = 0;
    while (count < 4) {
        if (pos >= text.size()) {
            // "QQ" without padding thus yields 16, 16, pad, pad, the same group as "QQ==".
            group[count++] = B64_PAD;
            continue;
        }
        const int v = BASE64_TABLE[static_cast<unsigned char>(text[pos++])];
        if (v != B64_SKIP) group[count++] = v;
    }
    return group;
}

// Appends one group's bytes; false when its pads or leftover bits make it invalid.
bool DecodeGroup(const std::array<int, 4>& g, std::string& out) {
    int pads = 0;
    for (int v : g) pads += v == B64_PAD;
    if (pads == 0) {
        const std::uint32_t bits = (g[0] << 18) | (g[1] << 12) | (g[2] << 6) | g[3];
        out.push_back(static_cast<char>(bits >> 16));
        out.push_back(static_cast<char>(bits >> 8));
        out.push_back(static_cast<char>(bits));
        return true;
    }
    if (pads == 1) {
        // The pad must come last, and the two bits of the third symbol that belong to no byte must
        // be zero. "TWE=" is 19, 22, 4, giving 0x4d61, or "Ma".
        if (g[3] != B64_PAD || (g[2] & 3) != 0) return false;
        const std::uint32_t bits = (g[0] << 10) | (g[1] << 4) | (g[2] >> 2);
        out.push_back(static_cast<char>(bits >> 8));
        out.push_back(static_cast<char>(bits));
        return true;
    }
    if (pads == 2) {
        // Here the pads must fill the last two places and the second symbol's low four bits must
        // be zero. "TQ==" is 19, 16, giving 77, or "M".
        if (g[0] == B64_PAD || g[1] == B64_PAD || (g[1] & 15) != 0) return false;
        out.push_back(static_cast<char>((g[0] << 2) | (g[1] >> 4)));
        return true;
    }
    // Three or four pads: a lone leftover symbol, or a group that found no symbols at all.
    return false;
}

}  // namespace

std::string HexEncode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(HEX_DIGITS[c >> 4]);
        out.push_back(HEX_DIGITS[c & 15]);
    }
    return out;
}

HexError HexDecode(std::string_view text, std::string& out) {
    // An odd length returns before out is touched, whereas BadDigit leaves the bytes decoded so
    // far in it.
    if (text.size() % 2 != 0) return HexError::OddLength;
    out.clear();
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(static_cast<unsigned char>(text[i]));
        const int low = HexValue(static_cast<unsigned char>(text[i + 1]));
        if (high < 0 || low < 0) return HexError::BadDigit;
        // The OR differs from a sum only when the low digit is 'g': "1g" gives 16 | 16 = 16, not
        // 32. With 'g' as the high digit, 256 is cut off by the cast, so "g1" gives 1.
        out.push_back(static_cast<char>((high * 16) | low));
    }
    return HexError::None;
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t bits = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) out.push_back(BASE64_ALPHABET[(bits >> shift) & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t bits = at(i) << 16;
        // No mask is needed, as bits has at most 24 bits. The byte 0x4d gives symbols 19 and 16,
        // so "TQ==".
        out.push_back(BASE64_ALPHABET[bits >> 18]);
        out.push_back(BASE64_ALPHABET[(bits >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const std::uint32_t bits = (at(i) << 16) | (at(i + 1) << 8);
        out.push_back(BASE64_ALPHABET[bits >> 18]);
        out.push_back(BASE64_ALPHABET[(bits >> 12) & 63]);
        out.push_back(BASE64_ALPHABET[(bits >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::size_t pos = 0;
    // A new group starts while any input is left, even if it is all skippable: that is what makes
    // junk after a complete group an error in the reference.
    while (pos < text.size()) {
        // NextGroup advances pos by at least one character while input remains, so the loop ends.
        // One bad group discards everything decoded before it.
        if (!DecodeGroup(NextGroup(text, pos), out)) return std::nullopt;
    }
    return out;
}

std::string XorRepeat(std::string_view bytes, std::string_view key) {
    std::string out(bytes);
    // Applying the same key a second time restores the original bytes.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
    return out;
}

}  // namespace modules::crypt
