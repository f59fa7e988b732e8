#pragma once
// SizeList: the server's "assetbundls_size.bytes", bundle name to size in kilobytes. Malformed
// lines are logged and skipped (a size that does not parse counts as 0); a name listed twice keeps
// its larger size, so the download total and the per-bundle size cap never undercount it.
// Pure parsing plus logging; main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SizeList {
public:
    struct Entry {
        std::string_view first;  // the bundle name
        int second = 0;          // its size in kilobytes
    };

    // The parsed list: entries in the order of their first line, names viewing the table's own
    // copy of the text, found through an open-addressing index. A list of tens of thousands of
    // lines is parsed without an allocation per line.
    class Table {
    public:
        using const_iterator = std::vector<Entry>::const_iterator;

        const_iterator find(std::string_view name) const;
        const_iterator begin() const { return entries_.begin(); }
        const_iterator end() const { return entries_.end(); }
        int at(std::string_view name) const;  // throws std::out_of_range for a name not listed
        std::size_t size() const { return entries_.size(); }

    private:
        friend class SizeList;
        void Reserve(std::size_t count);
        // The entry of `name`, added with `size` when new; `added` tells which.
        Entry& Insert(std::string_view name, int size, bool& added);
        std::size_t SlotOf(std::string_view name) const;

        std::unique_ptr<std::string> text_;  // on the heap, so moving the table keeps the views
        std::vector<Entry> entries_;
        std::vector<std::uint32_t> slots_;  // entry index + 1; 0 is a free slot
    };

    // Takes the text over (the caller moves the downloaded text in).
    static Table Parse(std::string text);

private:
    static void ParseLine(std::string_view line, Table& table);
};
