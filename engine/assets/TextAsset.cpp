/*
 * Stores the content as an owned byte vector, moved in or copied from text, without checking its
 * encoding.
 */
#include "engine/assets/TextAsset.h"

namespace engine {

TextAsset::TextAsset(std::string name, std::vector<std::uint8_t> bytes)
    : Object(std::move(name)), bytes_(std::move(bytes)) {}

TextAsset::TextAsset(std::string name, std::string_view text)
    : Object(std::move(name)), bytes_(text.begin(), text.end()) {}

}  // namespace engine
