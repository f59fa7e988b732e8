#pragma once
// SizeList: the server's "assetbundls_size.bytes", bundle name to size in kilobytes. Malformed
// lines are logged and skipped (a size that does not parse counts as 0); a name listed twice keeps
// its larger size, so the download total and the per-bundle size cap never undercount it.
// Pure parsing plus logging; main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class SizeList {
public:
    // The parsed list. Its names are views into its own copy of the text, so a list of tens of
    // thousands of lines costs one allocation per entry, not two.
    class Table {
    public:
        using Map = std::unordered_map<std::string_view, int>;
        using const_iterator = Map::const_iterator;

        const_iterator find(std::string_view name) const { return sizes_.find(name); }
        const_iterator begin() const { return sizes_.begin(); }
        const_iterator end() const { return sizes_.end(); }
        int at(std::string_view name) const { return sizes_.at(name); }
        std::size_t size() const { return sizes_.size(); }

    private:
        friend class SizeList;
        std::unique_ptr<std::string> text_;  // on the heap, so moving the table keeps the views
        Map sizes_;
    };

    static Table Parse(std::string_view text);
};
