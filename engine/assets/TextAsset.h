#pragma once
// TextAsset: an asset holding raw bytes (scripts, tables, maps); text() reads them as UTF-8.
// Owned by whoever loaded it (shared_ptr); bundles hand it out through LoadAsset.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class TextAsset : public Object {
    ENGINE_TYPE(TextAsset, Object)
public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes);
    TextAsset(std::string name, std::string_view text);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    std::string_view textView() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
