/*
 * Translates between key codes and their names in both directions. Both lookups walk one table
 * generated from ENGINE_KEY_CODES, so a key added to that list is known to each of them. Parsing
 * ignores case, spaces and underscores, and tries the table before the aliases and the character
 * forms.
 */
#include "engine/runtime/KeyCode.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

namespace {

// "Left Control", "left_control" and "LeftControl" all become "leftcontrol". The unsigned char
// matters, because std::tolower is undefined for negative values other than EOF.
std::string Folded(std::string_view text) {
    std::string out;
    for (unsigned char c : text)
        if (c != ' ' && c != '_') out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

// Everyday names that differ from the enumeration's, already folded.
constexpr std::pair<std::string_view, KeyCode> ALIASES[] = {
    {"up", KeyCode::UpArrow},           {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},       {"right", KeyCode::RightArrow},
    {"enter", KeyCode::Return},         {"esc", KeyCode::Escape},
    {"leftctrl", KeyCode::LeftControl}, {"rightctrl", KeyCode::RightControl},
    {"[+]", KeyCode::KeypadPlus},       {"[-]", KeyCode::KeypadMinus},
    {"[*]", KeyCode::KeypadMultiply},   {"[/]", KeyCode::KeypadDivide},
    {"[.]", KeyCode::KeypadPeriod},     {"[=]", KeyCode::KeypadEquals},
    {"leftcmd", KeyCode::LeftCommand},  {"rightcmd", KeyCode::RightCommand},
};

}  // namespace

// Built on the first call. The views point at string literals made by #name, so they stay valid
// for the whole program.
const std::vector<std::pair<std::string_view, KeyCode>>& KeyCodeNames() {
    static const std::vector<std::pair<std::string_view, KeyCode>> names = {
#define ENGINE_KEY_NAME(name, value) {#name, KeyCode::name},
        ENGINE_KEY_CODES(ENGINE_KEY_NAME)
#undef ENGINE_KEY_NAME
    };
    return names;
}

// Gives the first name listed for the code, or an empty view if there is none.
std::string_view KeyCodeName(KeyCode key) {
    for (const auto& [name, code] : KeyCodeNames())
        if (code == key) return name;
    return {};
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    const std::string folded = Folded(name);
    // Reached also by names made only of spaces and underscores.
    if (folded.empty()) return std::nullopt;
    for (const auto& [text, code] : KeyCodeNames())
        if (Folded(text) == folded) return code;
    for (const auto& [text, code] : ALIASES)
        if (text == folded) return code;
    // One character: a letter, a digit of the main row, or "[n]" for the keypad's digits.
    if (folded.size() == 1 && std::isdigit(static_cast<unsigned char>(folded[0])))
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (folded[0] - '0'));
    if (folded.size() == 3 && folded[0] == '[' && folded[2] == ']' &&
        std::isdigit(static_cast<unsigned char>(folded[1])))
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (folded[1] - '0'));
    // "Mouse 2" folds to "mouse2" and gives Mouse0 + 2; digits above 6 are not accepted here.
    if (folded.size() == 6 && folded.starts_with("mouse") && folded[5] >= '0' && folded[5] <= '6')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + (folded[5] - '0'));
    // Punctuation by the character it types.
    if (folded.size() == 1) {
        // Works where a key's code equals its ASCII character: ";" is 59 and finds the key with
        // code 59. Bytes from 128 up match nothing.
        const int c = static_cast<unsigned char>(folded[0]);
        for (const auto& [text, code] : KeyCodeNames())
            if (static_cast<int>(code) == c && c < 128) return code;
    }
    return std::nullopt;
}

}  // namespace engine
