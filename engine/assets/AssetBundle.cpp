/*
 * Turns bundle bytes into a table of entries and makes assets from those entries on demand. The
 * file loader reads the bytes and hands them to the memory loader, which parses them and builds
 * the bundle. Single and bulk loads filter by type and meet in LoadEntry, which checks the
 * declared size, reads the entry, has AssetTypes make the object and caches it by name. Unloading
 * empties the table, the name index, the cache and the byte buffer, after which loads give
 * nothing.
 */
#include "engine/assets/AssetBundle.h"

#include <fstream>
#include <optional>

#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/ObjectAccess.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Debug.h"

namespace engine {

AssetBundle::AssetBundle(std::vector<std::uint8_t> bytes, BundleFormat::Table table)
    : Object(table.bundleName), bytes_(std::move(bytes)), table_(std::move(table)) {
    // The index points into table_.entries, so the entries must keep their order while byName_ is
    // in use. emplace keeps the first entry if a name repeats.
    for (std::size_t i = 0; i < table_.entries.size(); ++i) byName_.emplace(table_.entries[i].name, i);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes) {
    std::string error;
    auto table = BundleFormat::Parse(bytes, error);
    if (!table) {
        Debug::LogError("AssetBundle: cannot load bundle: " + error);
        return nullptr;
    }
    return std::make_shared<AssetBundle>(std::move(bytes), std::move(*table));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Debug::LogError("AssetBundle: cannot open bundle file " + path);
        return nullptr;
    }
    // Read at the file's size in one piece: a growing buffer would hold up to twice the file.
    const std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    // tellg gives -1 on failure, which the size test catches before any read. An empty file reads
    // zero bytes without error and is left to the parser to judge.
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        in.bad()) {
        Debug::LogError("AssetBundle: cannot read bundle file " + path);
        return nullptr;
    }
    auto bundle = LoadFromMemory(std::move(bytes));
    if (!bundle) Debug::LogError("AssetBundle: bundle file " + path + " does not load");
    return bundle;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<std::uint8_t> bytes) {
    return AssetBundleCreateRequest::FromMemory(std::move(bytes));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    return AssetBundleCreateRequest::FromFile(path);
}

std::string AssetBundle::CheckDeclaredSize(const BundleFormat::Entry& entry) {
    const auto limit = AssetTypes::MaxBytes(entry.typeName);
    if (!limit) return "unknown asset type '" + entry.typeName + "'";
    if (entry.rawSize > *limit) {
        return "it declares " + std::to_string(entry.rawSize) + " bytes, more than the " + std::to_string(*limit) +
               " a " + entry.typeName + " may hold";
    }
    return {};
}

// Failures return before the store, so loaded_ holds no null pointers and a failed asset is tried
// afresh on the next call.
std::shared_ptr<Object> AssetBundle::LoadEntry(const BundleFormat::Entry& entry) {
    auto cached = loaded_.find(entry.name);
    // An object destroyed elsewhere may still sit in the cache; it is made again and the new one
    // takes its place.
    if (cached != loaded_.end() && !cached->second->IsDestroyed()) return cached->second;
    // The declared size is compared with the type's limit before ReadEntry runs, so an oversized
    // entry is turned down without being read. Each later step runs only if the one before it
    // succeeded, which leaves the first failure's reason in error for the log.
    std::string error = CheckDeclaredSize(entry);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (error.empty()) bytes = BundleFormat::ReadEntry(bytes_, table_, entry, error);
    std::shared_ptr<Object> obj;
    if (bytes) obj = AssetTypes::Make(entry.typeName, entry.name, std::move(*bytes), error);
    if (!obj) {
        Debug::LogError("AssetBundle " + bundleName() + ": cannot load asset " + entry.name + ": " + error);
        return nullptr;
    }
    loaded_[entry.name] = obj;
    return obj;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, std::string_view typeName) {
    if (IsDestroyed()) {
        Debug::LogError("AssetBundle: LoadAsset on an unloaded bundle");
        return nullptr;
    }
    auto it = byName_.find(std::string(name));
    if (it == byName_.end()) return nullptr;
    const BundleFormat::Entry& entry = table_.entries[it->second];
    // A missing name and a type mismatch both return null without a log line, unlike an entry that
    // fails to load.
    if (!AssetTypes::Matches(entry.typeName, typeName)) return nullptr;
    return LoadEntry(entry);
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets(std::string_view typeName) {
    std::vector<std::shared_ptr<Object>> out;
    if (IsDestroyed()) {
        Debug::LogError("AssetBundle: LoadAllAssets on an unloaded bundle");
        return out;
    }
    for (const BundleFormat::Entry& entry : table_.entries) {
        if (!AssetTypes::Matches(entry.typeName, typeName)) continue;
        // An entry that fails is logged by LoadEntry and left out, so the result can be shorter
        // than the number of matching entries.
        if (auto obj = LoadEntry(entry)) out.push_back(std::move(obj));
    }
    return out;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, std::string_view typeName) {
    return std::make_shared<AssetBundleRequest>(Ref<AssetBundle>::FromThis(this), std::string(name),
                                                std::string(typeName), false);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(std::string_view typeName) {
    // The name stays empty because the final true asks for the whole set rather than one asset.
    return std::make_shared<AssetBundleRequest>(Ref<AssetBundle>::FromThis(this), std::string(), std::string(typeName),
                                                true);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (IsDestroyed()) return names;
    names.reserve(table_.entries.size());
    for (const BundleFormat::Entry& e : table_.entries) names.push_back(e.name);
    return names;
}

bool AssetBundle::Contains(std::string_view name) const {
    return !IsDestroyed() && byName_.contains(std::string(name));
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // A second call does nothing, so Unload(true) after Unload(false) no longer reaches the assets
    // handed out earlier.
    if (IsDestroyed()) return;
    if (unloadAllLoadedObjects) {
        // Marking has to come before loaded_ is cleared, as the cache is the bundle's one record
        // of the objects it made.
        for (auto& [name, obj] : loaded_) ObjectAccess::MarkDestroyed(*obj);
    }
    loaded_.clear();
    byName_.clear();
    table_.entries.clear();
    // Swapping with a temporary gives the memory back; clear() would keep the capacity allocated.
    std::vector<std::uint8_t>().swap(bytes_);
    MarkDestroyed();
}

}  // namespace engine
