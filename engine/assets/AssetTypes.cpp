/*
 * Keeps a registry from asset type name to a maker, a list of base names and a size limit, and
 * answers bundle loads from it. The built-in types are entered when the registry is first used,
 * and Register adds to or replaces them. A load typically asks Matches whether the stored type
 * fits the request, then MaxBytes for the limit, then Make for the object. Failures travel back as
 * an empty result, with the reason in the caller's error string.
 */
#include "engine/assets/AssetTypes.h"

#include <algorithm>
#include <map>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/core/ObjectTemplate.h"

namespace engine {

namespace {

struct TypeInfo {
    AssetTypes::Maker maker;
    std::vector<std::string> bases;
    AssetTypes::Limit maxBytes;
};

AssetTypes::Limit Fixed(std::uint64_t bytes) {
    return [bytes] { return bytes; };
}

// A function-local static is built on first call, so Register also works from another file's
// static initializer. std::less<> lets find take a string_view without building a string.
std::map<std::string, TypeInfo, std::less<>>& Registry() {
    static std::map<std::string, TypeInfo, std::less<>> types = [] {
        std::map<std::string, TypeInfo, std::less<>> t;
        t[TextAsset::StaticTypeName()] = {
            [](std::string name, std::vector<std::uint8_t> bytes, std::string&) {
                return std::shared_ptr<Object>(std::make_shared<TextAsset>(std::move(name), std::move(bytes)));
            },
            {},
            Fixed(AssetTypes::DEFAULT_MAX_BYTES)};
        // Code written against scene objects asks for a template as a "GameObject".
        t[ObjectTemplate::StaticTypeName()] = {
            [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) -> std::shared_ptr<Object> {
                std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                auto obj = ObjectTemplate::FromJson(std::move(name), json);
                // This replaces whatever error held, so a template that fails to parse gives this
                // one reason.
                if (!obj) error = "not an object template";
                return obj;
            },
            {"GameObject"},
            Fixed(AssetTypes::MAX_TEMPLATE_BYTES)};
        t[AssetBundleManifest::StaticTypeName()] = {
            [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) -> std::shared_ptr<Object> {
                std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                auto bundles = AssetBundleManifest::Parse(text, error);
                // Parse has already put its reason in error, so null alone is enough here.
                if (!bundles) return nullptr;
                return std::make_shared<AssetBundleManifest>(std::move(*bundles), std::move(name));
            },
            {},
            Fixed(AssetTypes::MAX_MANIFEST_BYTES)};
        // A clip that does not decode still loads, as silence: scripts holding it keep working.
        t[AudioClip::StaticTypeName()] = {
            [](std::string name, std::vector<std::uint8_t> bytes, std::string&) -> std::shared_ptr<Object> {
                return AudioDecoder::MakeClip(std::move(name), bytes, AudioDecodeLimits::Current());
            },
            {},
            [] { return static_cast<std::uint64_t>(AudioDecodeLimits::Current().maxClipBytes); }};
        return t;
    }();
    return types;
}

}  // namespace

void AssetTypes::Register(std::string typeName, Maker maker, std::vector<std::string> bases, Limit maxBytes) {
    // An empty Limit would throw std::bad_function_call when MaxBytes calls it, hence the default.
    if (!maxBytes) maxBytes = Fixed(DEFAULT_MAX_BYTES);
    Registry()[std::move(typeName)] = {std::move(maker), std::move(bases), std::move(maxBytes)};
}

std::optional<std::uint64_t> AssetTypes::MaxBytes(std::string_view typeName) {
    auto& types = Registry();
    auto it = types.find(typeName);
    // No value means an unknown type, which callers can tell apart from a limit of 0.
    if (it == types.end()) return std::nullopt;
    return it->second.maxBytes();
}

std::shared_ptr<Object> AssetTypes::Make(std::string_view typeName, std::string name, std::vector<std::uint8_t> bytes,
                                         std::string& error) {
    auto& types = Registry();
    auto it = types.find(typeName);
    if (it == types.end()) {
        error = "unknown asset type '" + std::string(typeName) + "'";
        return nullptr;
    }
    auto obj = it->second.maker(std::move(name), std::move(bytes), error);
    // Makers may return null without a reason, as the parameter is optional to use; this gives the
    // log something to show.
    if (!obj && error.empty()) error = "asset does not load as " + std::string(typeName);
    return obj;
}

bool AssetTypes::Matches(std::string_view storedType, std::string_view requestedType) {
    // These cases are settled without the registry, so an unregistered stored type can match here
    // and is refused later by MaxBytes or Make.
    if (requestedType.empty() || requestedType == "Object" || requestedType == storedType) return true;
    auto& types = Registry();
    auto it = types.find(storedType);
    if (it == types.end()) return false;
    const auto& bases = it->second.bases;
    // Bases are compared by name one level deep and not followed further, so a type must list each
    // ancestor it answers to. A stored object template asked for as "GameObject" matches here.
    return std::find(bases.begin(), bases.end(), requestedType) != bases.end();
}

}  // namespace engine
