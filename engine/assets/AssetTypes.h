#pragma once
// AssetTypes: how a bundle turns the stored bytes of an asset into an object, by the type name in
// the bundle's table ("TextAsset", "ObjectTemplate", "AssetBundleManifest"; other engine parts add
// theirs, such as audio clips, with Register), and which requested type names an entry answers.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AssetTypes {
public:
    // Makes the object of one asset; returns null with the reason in `error` when the bytes do
    // not make one.
    using Maker =
        std::function<std::shared_ptr<Object>(std::string name, std::vector<std::uint8_t> bytes, std::string& error)>;

    // Adds or replaces the maker of a stored type; `bases` are the further type names a request
    // may use to get it (an ObjectTemplate answers "GameObject"); `maxBytes` gives the most bytes an
    // asset of the type may hold (asked at each load, as some limits follow app.json; none:
    // DEFAULT_MAX_BYTES).
    using Limit = std::function<std::uint64_t()>;
    static void Register(std::string typeName, Maker maker, std::vector<std::string> bases = {}, Limit maxBytes = {});

    // The most bytes one asset of each type may hold, decompressed. A bundle entry that declares
    // more is refused before its bytes are read or decompressed, so a small file cannot make the
    // player take the memory of a large one.
    static constexpr std::uint64_t DEFAULT_MAX_BYTES = 64ull << 20;  // text assets, fonts, ...
    static constexpr std::uint64_t MAX_TEMPLATE_BYTES = 32ull << 20;
    static constexpr std::uint64_t MAX_MANIFEST_BYTES = 16ull << 20;
    // None for a type without a maker.
    static std::optional<std::uint64_t> MaxBytes(std::string_view typeName);

    static std::shared_ptr<Object> Make(std::string_view typeName, std::string name, std::vector<std::uint8_t> bytes,
                                        std::string& error);

    // Whether an entry stored as `storedType` answers a request for `requestedType`. An empty
    // request and "Object" take every type.
    static bool Matches(std::string_view storedType, std::string_view requestedType);
};

}  // namespace engine
