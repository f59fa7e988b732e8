#pragma once
// AssetBundle: a loaded bundle file (layout in docs/formats.md) and the assets taken out of it.
// Loading checks the whole table first: a file that does not parse loads as none, with the reason
// logged. Assets are made on first LoadAsset and shared with the caller; the bundle remembers
// them so that Unload(true) can destroy them (their handles then read as null), while
// Unload(false) leaves them to whoever holds them. Main thread only; the asynchronous file load
// reads the file on the web worker thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/BundleFormat.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AssetBundleCreateRequest;
class AssetBundleRequest;

class AssetBundle : public Object {
    ENGINE_TYPE(AssetBundle, Object)
public:
    // None (with a logged error) when the bytes are not a sound bundle.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<std::uint8_t> bytes);
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    // Complete on a later poll; the file variant reads the file off the main thread.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<std::uint8_t> bytes);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

    // The asset called `name` (its full asset path) if it answers `typeName` (empty: any type);
    // none otherwise. Loading the same name again gives the same object while it lives.
    std::shared_ptr<Object> LoadAsset(std::string_view name, std::string_view typeName = {});
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, T::StaticTypeName()));
    }
    // Every asset answering `typeName`, in table order.
    std::vector<std::shared_ptr<Object>> LoadAllAssets(std::string_view typeName = {});
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, std::string_view typeName = {});
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(std::string_view typeName = {});

    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view name) const;
    // The bundle name written into the file by the builder.
    const std::string& bundleName() const { return table_.bundleName; }

    // Releases the file's bytes and destroys the bundle; with `unloadAllLoadedObjects` the assets
    // already taken out are destroyed as well.
    void Unload(bool unloadAllLoadedObjects);
    bool isUnloaded() const { return IsDestroyed(); }

    AssetBundle(std::vector<std::uint8_t> bytes, BundleFormat::Table table);

private:
    // Why an entry may not be read at all (an unknown type, more bytes than its type may hold);
    // empty when it may.
    static std::string CheckDeclaredSize(const BundleFormat::Entry& entry);
    std::shared_ptr<Object> LoadEntry(const BundleFormat::Entry& entry);

    std::vector<std::uint8_t> bytes_;
    BundleFormat::Table table_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::unordered_map<std::string, std::shared_ptr<Object>> loaded_;
};

}  // namespace engine
