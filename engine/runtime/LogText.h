#pragma once
// LogText: what a log line may carry to a terminal, a log file or a listener. Text from servers
// and bundles reaches log lines (names, addresses, versions), so every line is made printable
// before it leaves: credentials in a URL ("scheme://user:password@host") are dropped, and control
// bytes (C0 but line feed, "\r\n" and tab, DEL, C1 in UTF-8) and bytes that are not UTF-8 are written as
// "\xNN", so no escape sequence can clear a screen, set a title or forge a line.
#include <string>
#include <string_view>

namespace engine {

class LogText {
public:
    static std::string Printable(std::string_view text);
    // `text` with the "user:password@" part of every "scheme://" address removed.
    static std::string WithoutCredentials(std::string_view text);
    // `text` with control bytes and bytes that are not UTF-8 written as "\xNN".
    static std::string Escaped(std::string_view text);
};

}  // namespace engine
