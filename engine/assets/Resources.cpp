/*
 * Turns a resource name into an engine object by finding files on disk, choosing a type from the
 * extension and handing the bytes to AssetTypes. Load and LoadAll check the name, gather files in
 * sorted order and pass them to LoadFile, which works through one cache keyed by file. LoadAsync
 * takes the same route later, through a ResourceRequest. The cache holds a reference to each
 * object it lists, so an entry stays until an unload call or Reset removes it, and an object held
 * elsewhere outlives that removal.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/ResourceRequest.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/LoadOperation.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Loaded resources by their file, relative to the folder, with its extension.
std::map<std::string, std::shared_ptr<Object>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Object>, std::less<>> cache;
    return cache;
}

fs::path Root() { return fs::path(Application::streamingAssetsPath()) / Resources::FOLDER; }

// A name below the folder: relative, "/"-separated, no "." or ".." parts.
bool SafeName(std::string_view name) {
    // A NUL could cut the name short in a system call, and a backslash separates folders on some
    // platforms, so both are refused before the name is split.
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    // Joining a path that starts with "/" would discard the root folder instead of extending it.
    if (!name.empty() && name.front() == '/') return false;
    const fs::path p{std::string(name)};
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".." || part == "."; });
}

// Whether the file, links resolved, is still inside the folder.
bool Inside(const fs::path& file, const fs::path& root) {
    std::error_code ec;
    // Links are resolved on both sides, so a root that is itself reached through a link still
    // matches its files. With base /r/Resources, a link to /r/other.txt gives "../other.txt" and
    // is refused.
    const fs::path real = fs::weakly_canonical(file, ec), base = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path rel = real.lexically_relative(base);
    return !rel.empty() && *rel.begin() != "..";
}

bool ReadBytes(const fs::path& file, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The resource of one file: the one already loaded, or the file loaded now (null when the
// file does not answer the type or does not load).
std::shared_ptr<Object> LoadFile(const fs::path& root, const fs::path& file, std::string_view typeName) {
    const std::string stored = Resources::TypeOfFile(file.filename().string());
    // The type is tested before anything is read, so a mismatch is a silent null that lets Load
    // try its next candidate.
    if (!AssetTypes::Matches(stored, typeName)) return nullptr;
    const std::string key = file.lexically_relative(root).generic_string();
    // A hit skips the folder check, because an entry is stored only after its file has passed it.
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    if (!Inside(file, root)) {
        Debug::LogError("Resources: " + file.string() + " leads out of the Resources folder");
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(file, bytes)) {
        Debug::LogError("Resources: cannot read " + file.string());
        return nullptr;
    }
    std::string error;
    auto asset = AssetTypes::Make(stored, file.stem().string(), std::move(bytes), error);
    if (!asset) {
        Debug::LogError("Resources: " + file.string() + ": " + error);
        return nullptr;
    }
    // Failures are not stored, so a file that did not load is tried and logged again at the next
    // request.
    Cache()[key] = asset;
    return asset;
}

// The files a name may mean: "<name>.<ext>" in byte order, then the name itself as a file.
std::vector<fs::path> Candidates(const fs::path& root, std::string_view name) {
    // For "UI/coin" the folder UI is scanned for files with the stem "coin", such as coin.png and
    // coin.wav. A file named just "coin" has no extension, so the scan leaves it out and the last
    // step adds it once.
    const fs::path wanted = root / std::string(name);
    const std::string stem = wanted.filename().string();
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(wanted.parent_path(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (!it->is_regular_file(ec) || p.extension() == ".meta") continue;
        if (p.stem() == stem && p.has_extension()) files.push_back(p);
    }
    // Directory iteration has no defined order; sorting makes the choice between files of the same
    // stem repeatable.
    std::sort(files.begin(), files.end());
    if (fs::is_regular_file(wanted, ec)) files.push_back(wanted);
    return files;
}

class UnloadUnusedOperation : public LoadOperation {
protected:
    void Advance() override {
        // A count of 1 is the cache's own reference. The test runs when the operation advances, so
        // an asset picked up again after the request is kept.
        std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; });
        Finish();
    }
};

}  // namespace

std::string Resources::TypeOfFile(std::string_view fileName) {
    // Lower-casing makes "coin.PNG" a Sprite just like "coin.png".
    std::string ext = fs::path(std::string(fileName)).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".prefab") return ObjectTemplate::StaticTypeName();
    if (ext == ".wav" || ext == ".ogg" || ext == ".flac") return AudioClip::StaticTypeName();
    if (ext == ".png") return "Sprite";
    if (ext == ".ttf" || ext == ".otf") return "Font";
    return TextAsset::StaticTypeName();
}

std::shared_ptr<Object> Resources::Load(std::string_view path, std::string_view typeName) {
    // SafeName accepts an empty name because LoadAll uses it for the whole folder; a single
    // resource needs a real one.
    if (!SafeName(path) || path.empty()) {
        Debug::LogError("Resources.Load: refused the name " + std::string(path));
        return nullptr;
    }
    const fs::path root = Root();
    // A candidate that fails to load does not end the search: the next file of that name is tried.
    for (const fs::path& file : Candidates(root, path))
        if (auto asset = LoadFile(root, file, typeName)) return asset;
    return nullptr;
}

std::vector<std::shared_ptr<Object>> Resources::LoadAll(std::string_view folder, std::string_view typeName) {
    std::vector<std::shared_ptr<Object>> assets;
    if (!SafeName(folder)) {
        Debug::LogError("Resources.LoadAll: refused the name " + std::string(folder));
        return assets;
    }
    const fs::path root = Root();
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root / std::string(folder), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() != ".meta") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        if (auto asset = LoadFile(root, file, typeName)) assets.push_back(std::move(asset));
    return assets;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, std::string_view typeName) {
    // The request gets its own strings, since the caller's views may be gone by the time it
    // advances.
    auto request = std::make_shared<ResourceRequest>(std::string(path), std::string(typeName));
    LoadOperation::Start(request);
    return request;
}

std::shared_ptr<LoadOperation> Resources::UnloadUnusedAssets() {
    auto op = std::make_shared<UnloadUnusedOperation>();
    LoadOperation::Start(op);
    return op;
}

void Resources::UnloadAsset(const Object* asset) {
    // Matches by address. Null removes nothing, as no null object is ever cached.
    std::erase_if(Cache(), [asset](const auto& entry) { return entry.second.get() == asset; });
}

std::size_t Resources::loadedCount() { return Cache().size(); }

void Resources::Reset() { Cache().clear(); }

}  // namespace engine
