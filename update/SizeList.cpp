#include "update/SizeList.h"

#include <algorithm>

#include "launch/Logger.h"
#include "update/BuildUtils.h"

namespace {

void ParseLine(std::string_view line, SizeList::Table::Map& table) {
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
    sizeField = sizeField.substr(0, sizeField.find(','));
    int size = 0;
    if (auto parsed = BuildUtils::ParseInt32(sizeField)) {
        size = *parsed;
    } else {
        Logger::LogError("size TryParse err : " + std::string(line));
    }
    auto [it, inserted] = table.try_emplace(name, size);
    if (!inserted) {
        Logger::LogError("size list names a bundle twice : " + std::string(it->first));
        it->second = std::max(it->second, size);
    }
}

}  // namespace

SizeList::Table SizeList::Parse(std::string_view text) {
    Table table;
    table.text_ = std::make_unique<std::string>(BuildUtils::TrimWhiteSpace(text));
    std::string& cleaned = *table.text_;
    if (cleaned.find('\r') != std::string::npos) cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\r'), cleaned.end());
    const std::size_t lines = static_cast<std::size_t>(std::count(cleaned.begin(), cleaned.end(), '\n')) + 1;
    table.sizes_.reserve(lines);
    std::string_view rest(cleaned);
    while (true) {
        const std::size_t end = rest.find('\n');
        ParseLine(rest.substr(0, end), table.sizes_);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return table;
}
