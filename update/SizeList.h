#pragma once
// SizeList: the server's "assetbundls_size.bytes", bundle name to size in kilobytes. Malformed
// lines are logged and skipped (a size that does not parse counts as 0); a name listed twice keeps
// its larger size, so the download total and the per-bundle size cap never undercount it.
// Pure parsing plus logging; main thread only.
#include <string>
#include <string_view>
#include <unordered_map>

class SizeList {
public:
    using Table = std::unordered_map<std::string, int>;

    static Table Parse(std::string_view text);
};
