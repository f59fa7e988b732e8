#include "update/SizeList.h"

#include <algorithm>

#include "launch/Logger.h"
#include "update/BuildUtils.h"

namespace {

void ParseLine(std::string_view line, SizeList::Table& table) {
    if (line.empty()) {
        Logger::LogError("line empty!");
        return;
    }
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
        Logger::LogError("line split err : " + std::string(line));
        return;
    }
    std::string name(line.substr(0, comma));
    std::string_view sizeField = line.substr(comma + 1);
    sizeField = sizeField.substr(0, sizeField.find(','));
    int size = 0;
    if (auto parsed = BuildUtils::ParseInt32(sizeField)) {
        size = *parsed;
    } else {
        Logger::LogError("size TryParse err : " + std::string(line));
    }
    auto [it, inserted] = table.try_emplace(std::move(name), size);
    if (!inserted) {
        Logger::LogError("size list names a bundle twice : " + it->first);
        it->second = std::max(it->second, size);
    }
}

}  // namespace

SizeList::Table SizeList::Parse(std::string_view text) {
    std::string cleaned(BuildUtils::TrimWhiteSpace(text));
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\r'), cleaned.end());
    Table table;
    table.reserve(cleaned.size() / 24 + 1);
    std::string_view rest(cleaned);
    while (true) {
        const std::size_t end = rest.find('\n');
        ParseLine(rest.substr(0, end), table);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return table;
}
