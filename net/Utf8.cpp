/*
 * Converts between UTF-8 bytes and code points, putting REPLACEMENT wherever either side is not a
 * valid character, so no input makes a conversion fail. Decoding takes the length from the lead
 * byte through SequenceLength, then Decode checks and assembles that many bytes. The string
 * functions loop over these single-character steps.
 */
#include "net/Utf8.h"

namespace CustomDataStruct::Utf8 {

// `out` needs room for up to 4 bytes. U+20AC, for example, takes the three-byte branch and becomes
// E2 82 AC.
std::size_t Encode(char32_t c, std::uint8_t* out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT;
    if (c < 0x80) {
        out[0] = static_cast<std::uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

std::size_t SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF; like
    // stray continuation bytes they give 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Expects a length from SequenceLength, 1 to 4, with that many bytes readable.
char32_t Decode(const std::uint8_t* in, std::size_t length) {
    if (length == 1) return in[0];
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t c = in[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((in[i] & 0xC0) != 0x80) return REPLACEMENT;
        c = (c << 6) | (in[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 assembles to 0, below the 0x800 minimum for three bytes, and is refused.
    if (c < MIN_FOR_LENGTH[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return REPLACEMENT;
    return c;
}

std::u32string DecodeString(const std::string& text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = SequenceLength(p[i]);
        // This check keeps Decode from reading past the end when the text stops inside a sequence.
        if (n == 0 || i + n > text.size()) {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        const char32_t c = Decode(p + i, n);
        out.push_back(c);
        // A malformed sequence takes its lead byte only; the next byte starts afresh.
        i += (c == REPLACEMENT && n > 1) ? 1 : n;
    }
    return out;
}

std::string EncodeString(const std::u32string& chars) {
    std::string out;
    std::uint8_t buf[4];
    for (const char32_t c : chars) out.append(reinterpret_cast<const char*>(buf), Encode(c, buf));
    return out;
}

}  // namespace CustomDataStruct::Utf8
