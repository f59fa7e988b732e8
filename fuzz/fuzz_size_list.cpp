// The size list from arbitrary bytes: every entry is found again under its own name, names are
// unique, and each name is a piece of the text (line breaks aside).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzEngine.h"
#include "update/SizeList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SizeList::Table table = SizeList::Parse(text);
    std::string withoutReturns = text;  // the list drops every "\r" before it splits lines
    std::erase(withoutReturns, '\r');
    std::set<std::string_view> names;
    for (const auto& entry : table) {
        if (!names.insert(entry.first).second) fuzz::Fail("a name is listed twice");
        const auto found = table.find(entry.first);
        if (found == table.end() || found->second != entry.second) fuzz::Fail("an entry is not found by its name");
        if (entry.first.find('\n') != std::string_view::npos) fuzz::Fail("a name holds a line break");
        if (withoutReturns.find(entry.first) == std::string::npos) fuzz::Fail("a name is not in the text");
    }
    if (names.size() != table.size()) fuzz::Fail("the size disagrees with the entries");
    return 0;
}
