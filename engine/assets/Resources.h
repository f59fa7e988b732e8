#pragma once
// engine::Resources: assets read straight from the application's packaged data, from its
// "Resources" folder (<streamingAssetsPath>/Resources). A resource is named by its path below
// that folder without the file's extension ("UI/Icons/coin" for Resources/UI/Icons/coin.png);
// a name with its extension finds that file too. The file's extension decides what it loads
// as, as the pack tool decides for bundles: ".prefab" an ObjectTemplate, ".wav"/".ogg"/".flac"
// an AudioClip, ".png" a Sprite, ".ttf"/".otf" a Font, anything else a TextAsset; a request for
// a type takes the first file of that name (in byte order of the file names) that answers it.
// Loaded assets are kept (the same object for the same path and type) until
// UnloadUnusedAssets finds nobody else holding them. A name that leaves the folder (".." parts,
// an absolute path, a link out of it) is refused with a logged error, as is a file that does not
// load. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class LoadOperation;
class ResourceRequest;

class Resources {
public:
    static constexpr std::string_view FOLDER = "Resources";

    // Null when there is no such resource of that type (an empty type or "Object" takes any).
    static std::shared_ptr<Object> Load(std::string_view path, std::string_view typeName = {});
    // Every resource of the type in the folder and its subfolders ("" is the whole folder).
    static std::vector<std::shared_ptr<Object>> LoadAll(std::string_view folder, std::string_view typeName = {});
    // Loaded in the next frame's input step.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, std::string_view typeName = {});
    // Drops from the cache every loaded resource that only the cache still holds; done in the
    // next frame.
    static std::shared_ptr<LoadOperation> UnloadUnusedAssets();
    // Forgets one loaded resource (its holders keep it).
    static void UnloadAsset(const Object* asset);
    static std::size_t loadedCount();
    // Forgets every loaded resource (tests, engine reset).
    static void Reset();

    // The type a file loads as, by its extension.
    static std::string TypeOfFile(std::string_view fileName);
};

}  // namespace engine
