#pragma once
// AssetTypes: how a bundle turns the stored bytes of an asset into an object, by the type name in
// the bundle's table ("TextAsset", "ObjectTemplate", "AssetBundleManifest"; other engine parts add
// theirs, such as audio clips, with Register), and which requested type names an entry answers.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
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
    // may use to get it (an ObjectTemplate answers "GameObject").
    static void Register(std::string typeName, Maker maker, std::vector<std::string> bases = {});

    static std::shared_ptr<Object> Make(std::string_view typeName, std::string name, std::vector<std::uint8_t> bytes,
                                        std::string& error);

    // Whether an entry stored as `storedType` answers a request for `requestedType`. An empty
    // request and "Object" take every type.
    static bool Matches(std::string_view storedType, std::string_view requestedType);
};

}  // namespace engine
