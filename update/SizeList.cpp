/*
 * Parses a text of "name,size" lines into a table that is looked up by name through a hash index.
 * Parse cleans the text, sizes the table and feeds each line to ParseLine, which adds it with
 * Insert; find and at then read through the same SlotOf probe. Entries hold views into the text
 * the table owns, so that text must not change once the first line is parsed.
 */
#include "update/SizeList.h"

#include <algorithm>
#include <stdexcept>

#include <xxhash.h>

#include "launch/Logger.h"
#include "update/BuildUtils.h"

void SizeList::ParseLine(std::string_view line, Table& table) {
    if (line.empty()) {
        Logger::LogError("line empty!");
        return;
    }
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
        Logger::LogError("line split err : " + std::string(line));
        return;
    }
    const std::string_view name = line.substr(0, comma);
    std::string_view sizeField = line.substr(comma + 1);
    // Fields after the second are dropped: "a,120,x" gives the size 120. Without another comma,
    // find answers npos and the whole rest is kept.
    sizeField = sizeField.substr(0, sizeField.find(','));
    int size = 0;
    if (auto parsed = BuildUtils::ParseInt32(sizeField)) {
        size = *parsed;
    } else {
        Logger::LogError("size TryParse err : " + std::string(line));
    }
    bool added = false;
    Entry& entry = table.Insert(name, size, added);
    if (!added) {
        Logger::LogError("size list names a bundle twice : " + std::string(entry.first));
        // Insert leaves an existing entry untouched, so the larger size is chosen here: "a,100"
        // followed by "a,80" stays at 100.
        entry.second = std::max(entry.second, size);
    }
}

SizeList::Table SizeList::Parse(std::string text) {
    Table table;
    table.text_ = std::make_unique<std::string>(std::move(text));
    std::string& cleaned = *table.text_;
    // Trimmed in place: the downloaded text is taken over, not copied.
    const std::string_view trimmed = BuildUtils::TrimWhiteSpace(cleaned);
    // The offset is taken before the edits, and the tail is cut before the head while positions
    // still count from the untrimmed start.
    const std::size_t head = static_cast<std::size_t>(trimmed.data() - cleaned.data());
    cleaned.resize(head + trimmed.size());
    cleaned.erase(0, head);
    if (cleaned.find('\r') != std::string::npos)
        cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\r'), cleaned.end());
    // The last line has no newline after trimming, hence the + 1. An empty text counts as one
    // empty line, which ParseLine logs.
    const std::size_t lines = static_cast<std::size_t>(std::count(cleaned.begin(), cleaned.end(), '\n')) + 1;
    table.Reserve(lines);
    std::string_view rest(cleaned);
    while (true) {
        const std::size_t end = rest.find('\n');
        ParseLine(rest.substr(0, end), table);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return table;
}

void SizeList::Table::Reserve(std::size_t count) {
    entries_.reserve(count);
    // The slot count stays a power of two because SlotOf masks the hash with size - 1; 100 lines
    // give 256 slots.
    std::size_t slots = 16;
    while (slots < count * 2) slots *= 2;  // at most half full: short probes
    // This empties the index but keeps the entries, so a caller that already has entries must
    // index them again.
    slots_.assign(slots, 0);
}

std::size_t SizeList::Table::SlotOf(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    // Linear probing, wrapping at the end. It stops at the name or at a free slot, and there is a
    // free slot because Insert keeps the index at most half full.
    for (std::size_t slot = XXH3_64bits(name.data(), name.size()) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t index = slots_[slot];
        if (index == 0 || entries_[index - 1].first == name) return slot;
    }
}

SizeList::Entry& SizeList::Table::Insert(std::string_view name, int size, bool& added) {
    // With 16 entries in 32 slots, the next one needs 34, so the reservation for 32 entries makes
    // 64 slots.
    if (slots_.size() < (entries_.size() + 1) * 2) {
        // Grown only when the reservation was short; the index is rebuilt from the entries.
        Reserve(std::max<std::size_t>(16, entries_.size() * 2));
        for (std::size_t i = 0; i < entries_.size(); ++i)
            slots_[SlotOf(entries_[i].first)] = static_cast<std::uint32_t>(i + 1);
    }
    const std::size_t slot = SlotOf(name);
    added = slots_[slot] == 0;
    if (added) {
        entries_.push_back({name, size});
        slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    }
    // The reference holds only until the next insertion, which may move the entries.
    return entries_[slots_[slot] - 1];
}

SizeList::Table::const_iterator SizeList::Table::find(std::string_view name) const {
    // A table that was never filled has no slots, and SlotOf's mask would wrap around.
    if (slots_.empty()) return entries_.end();
    const std::uint32_t index = slots_[SlotOf(name)];
    return index == 0 ? entries_.end() : entries_.begin() + static_cast<std::ptrdiff_t>(index - 1);
}

int SizeList::Table::at(std::string_view name) const {
    const auto it = find(name);
    if (it == end()) throw std::out_of_range("size list has no entry for " + std::string(name));
    return it->second;
}
