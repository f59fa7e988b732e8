/*
 * Maps languages to names and back through a table generated from the header's list, so a language
 * added there needs no change here.
 */
#include "engine/platform/SystemLanguage.h"

#include <array>
#include <utility>

namespace engine {

namespace {
using Entry = std::pair<SystemLanguage, std::string_view>;
// The macro turns each enumerator's identifier into its string, so renaming an enumerator changes
// the name that is parsed and returned.
constexpr std::array LANGUAGES{
#define ENGINE_LANGUAGE_ENTRY(name, value) Entry{SystemLanguage::name, #name},
    ENGINE_SYSTEM_LANGUAGES(ENGINE_LANGUAGE_ENTRY)
#undef ENGINE_LANGUAGE_ENTRY
};
}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
    for (const auto& [value, name] : LANGUAGES) {
        if (value == language) return name;
    }
    return "Unknown";
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
    for (const auto& [value, entryName] : LANGUAGES) {
        if (entryName == name) return value;
    }
    // "Unknown" does not end here: it is a listed language and parses to its own value.
    return std::nullopt;
}

}  // namespace engine
