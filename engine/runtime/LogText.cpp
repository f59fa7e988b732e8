#include "engine/runtime/LogText.h"

#include <cctype>

namespace engine {

namespace {

bool EndsAuthority(char c) {
    return c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' ||
           std::isspace(static_cast<unsigned char>(c));
}

void AppendHex(std::string& out, unsigned char c) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += "\\x";
    out += HEX[c >> 4];
    out += HEX[c & 0xF];
}

// The length of the UTF-8 sequence at `at` when it is well formed and prints, else 0.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    unsigned code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls
    return length;
}

}  // namespace

std::string LogText::WithoutCredentials(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t mark = text.find("://"); mark != std::string_view::npos; mark = text.find("://", from)) {
        const std::size_t host = mark + 3;
        std::size_t end = host;
        while (end < text.size() && !EndsAuthority(text[end])) ++end;
        const std::size_t at = text.substr(host, end - host).rfind('@');
        out.append(text.substr(from, host - from));
        from = at == std::string_view::npos ? host : host + at + 1;
    }
    out.append(text.substr(from));
    return out;
}

std::string LogText::Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // A line break may be "\r\n" (the stack-trace texts are); a lone "\r" would let a
            // line overwrite what is before it on a terminal.
            const bool lineBreak = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
            if ((c < 0x20 && !lineBreak && c != '\t') || c == 0x7F) {
                AppendHex(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = PrintableSequence(text, i);
        if (length == 0) {
            AppendHex(out, c);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string LogText::Printable(std::string_view text) { return Escaped(WithoutCredentials(text)); }

}  // namespace engine
