/*
 * Packs a project's assets into bundles and writes them to a packaged folder, a server folder or
 * both. Files are collected, typed and assigned to bundles first; names found inside templates,
 * timelines and skeletal assets then give the dependencies between bundles, which must hold no
 * cycle. The `deps` map has a key for every bundle and drives both the build and the manifest.
 * Bundles, manifest and size list are finished in memory before the first write, so a refused
 * asset leaves the output folders untouched. Failures travel up as false with a message in
 * `error`, and RunPack turns them into exit codes.
 */
#include "tools/pack/PackTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "bundles/AssetBundleConfig.h"
#include "engine/anim/AnimationClipFormat.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/BundleNaming.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Value.h"
#include "engine/render/MeshFormat.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/skeleton/AnimationReferenceAsset.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/timeline/TimelineAsset.h"
#include "tools/pack/PackRules.h"
#include "tools/sign/SignTool.h"
#include "update/BuildUtils.h"
#include "update/MetadataSignature.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// The build's file names, from the classes that read them.
constexpr const char* MANIFEST_BUNDLE = BuildUtils::ManifestBundleName;
constexpr const char* MAP_FILE = AssetBundles::AssetBundleConfig::AssetsPathMapFileName;
constexpr const char* SIZE_FILE = BuildUtils::AssetBundlesSizeFileName;
constexpr const char* APP_VERSION_FILE = BuildUtils::AppVersionFileName;
constexpr const char* RES_VERSION_FILE = BuildUtils::ResVersionFileName;
constexpr const char* CHANNEL_FILE = BuildUtils::ChannelNameFileName;
constexpr const char* RULES_FILE = "PackRules.json";

using Bytes = std::vector<std::uint8_t>;

// One file on its way into a bundle. `packagePath` is its path below the package root with "/"
// separators, and `type` decides which reader checks it. `bytes` holds the whole file, so the
// contents of all assets are in memory together while packing.
struct Asset {
    std::string packagePath;
    std::string bundle;
    std::string type;
    Bytes bytes;
};

// Reads a regular file to its end, refusing anything else (a folder, a device, a pipe) and files
// larger than a bundle can hold, so that a special file can neither hang nor fill the packer.
bool ReadFile(const fs::path& path, Bytes& out, std::string& error) {
    // O_NONBLOCK lets the open of a pipe without a writer return at once instead of waiting. The
    // type is then checked with fstat on the open descriptor, so the file that was checked is the
    // file that is read, even if the path is replaced meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        error = path.string() + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file");
        ok = false;
    } else if (ok && std::uint64_t(st.st_size) > engine::BundleFormat::MAX_RAW_SIZE) {
        error = path.string() + ": " +
                engine::BundleFormat::CheckAsset(path.filename().string(), std::uint64_t(st.st_size));
        ok = false;
    } else if (ok) {
        out.clear();
        out.reserve(static_cast<std::size_t>(st.st_size));
        std::uint8_t chunk[1 << 16];
        while (true) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // A signal interrupted the read before it gave any data; trying again loses nothing.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot read " + path.string() + " to its end: " + std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            // The size from fstat was only a snapshot, so the limit is tested again before each
            // chunk is added; a file that keeps growing ends here.
            if (out.size() + std::size_t(n) > engine::BundleFormat::MAX_RAW_SIZE) {
                error = path.string() + " grew past the size a bundle can hold while it was read";
                ok = false;
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
    } else {
        // Only a failed fstat comes here. `ok` is already false, and errno is read before ::close
        // can change it.
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

bool WriteWhole(const fs::path& path, const Bytes& bytes, std::string& error) {
    return engine::AtomicFile::Write(path.string(), std::span<const std::uint8_t>(bytes), error,
                                     engine::AtomicFile::Folders::Create);
}

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Splits at the dots and needs three or more fields of one to nine digits. "1.0.0" gives three
// fields and passes; "1.0" gives two and fails; "1..0" and "1.0.0." fail on an empty field. Nine
// digits at most keep a field at 999999999 or less, which fits a 32-bit integer.
bool ValidVersion(const std::string& v) {
    int fields = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = v.find('.', start);
        std::string_view part =
            std::string_view(v).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        ++fields;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields >= 3;
}

bool IsTemplate(const std::string& packagePath) { return packagePath.ends_with(".prefab"); }

// Compares whole path components without touching the disk, so both paths must be canonical
// already. Against "/w/proj", "/w/proj/a.png" gives "a.png" and is inside, while "/w/proj2/a.png"
// gives "../proj2/a.png" and is not.
bool IsInside(const fs::path& path, const fs::path& folder) {
    auto rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// A link inside the package root is followed once, to a file inside the project; a link that
// leaves the project, that does not resolve (a loop included) or that names a folder is refused.
bool CheckLink(const fs::path& link, const fs::path& project, std::string& error) {
    std::error_code ec;
    // canonical follows the whole chain of links, so the inside test below sees the final target
    // and not a link in between.
    const fs::path target = fs::canonical(link, ec);
    if (ec) {
        error = link.string() + ": the link does not resolve: " + ec.message();
        return false;
    }
    if (!IsInside(target, project)) {
        error = link.string() + " links outside the project (to " + target.string() + "); such links are refused";
        return false;
    }
    if (fs::is_directory(target, ec)) {
        error = link.string() + " links to a folder; links to folders are not followed";
        return false;
    }
    return true;
}

std::string LowerExtension(const std::string& packagePath) {
    std::string ext = fs::path(packagePath).extension().string();
    // The character goes in as unsigned because std::tolower is undefined for negative values,
    // which bytes of a UTF-8 name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Sound, image and font files are stored as they are and decoded when the game loads them:
// sounds as audio clips, images as sprites (a template or a material names them, and a
// sprite carries its texture), fonts for texts. The names are the interface's asset types.
std::string AssetTypeOf(const std::string& packagePath) {
    // ".prefab" is matched in its exact case; the extensions below are compared in lower case, so
    // "A.PNG" is a sprite too. Only the last extension counts: "Main.lua.bytes" has ".bytes",
    // matches nothing and becomes a text asset.
    if (IsTemplate(packagePath)) return engine::ObjectTemplate::StaticTypeName();
    const std::string ext = LowerExtension(packagePath);
    if (ext == ".wav" || ext == ".ogg" || ext == ".flac") return engine::AudioClip::StaticTypeName();
    if (ext == ".png") return "Sprite";
    if (ext == ".ttf" || ext == ".otf") return "Font";
    if (ext == ".anim") return engine::AnimationClip::StaticTypeName();
    if (ext == ".playable") return engine::TimelineAsset::StaticTypeName();
    if (ext == ".skeleton") return engine::SkeletonDataAsset::StaticTypeName();
    if (ext == ".atlas") return engine::SpineAtlasAsset::StaticTypeName();
    if (ext == ".animref") return engine::AnimationReferenceAsset::StaticTypeName();
    if (ext == ".mesh") return engine::Mesh::StaticTypeName();
    return engine::TextAsset::StaticTypeName();
}

// Every file under the package root, by package path, in byte order; hidden entries, ".meta"
// side files and a stale map file at the root are left out. Package paths are the entries' own
// paths below the root (never resolved through links), so no name can hold "..".
bool CollectAssets(const fs::path& root, const fs::path& project, const PackRules& rules, std::vector<Asset>& assets,
                   std::string& error) {
    std::error_code ec;
    std::vector<std::string> paths;
    // The error-code forms of the constructor and of increment end the loop instead of throwing;
    // the test of `ec` after the loop tells a failed walk from a finished one.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        // symlink_status looks at the entry itself. A link to a folder is therefore not taken for
        // a folder here, but goes on to CheckLink, which refuses it with a message.
        const fs::file_status own = it->symlink_status(ec);
        if (ec) break;
        if (name.starts_with(".")) {
            // Skipping the entry alone would still walk into a hidden folder, so the recursion is
            // turned off for it as well.
            if (fs::is_directory(own)) it.disable_recursion_pending();
            continue;
        }
        if (fs::is_directory(own) || name.ends_with(".meta")) continue;
        if (fs::is_symlink(own) && !CheckLink(path, project, error)) return false;
        std::string rel = path.lexically_relative(root).generic_string();
        if (rel == MAP_FILE) continue;
        // The asset-path map is written as "bundle,path" lines, so a comma or line break in a path
        // would split its record.
        if (rel.find_first_of(",\t\r\n") != std::string::npos) {
            error = "asset path \"" + rel + "\" holds a comma or a control character";
            return false;
        }
        if (rel.empty() || rel.starts_with("../") || rel.find("/../") != std::string::npos) {
            error = path.string() + ": not below " + root.string();
            return false;
        }
        paths.push_back(std::move(rel));
    }
    if (ec) {
        error = "cannot read " + root.string() + " (at " + ec.message() + ")";
        return false;
    }
    // Directory iteration has no defined order. Sorting makes the map's lines and the order in
    // which assets enter their bundles independent of the file system.
    std::sort(paths.begin(), paths.end());
    for (std::string& p : paths) {
        Asset a;
        // Opening follows a link that CheckLink accepted, so the target's bytes are packed under
        // the link's own path.
        if (!ReadFile(root / p, a.bytes, error)) return false;
        a.bundle = rules.BundleOf(p);
        a.type = AssetTypeOf(p);
        // `p` is moved last, because the reading, the bundle rule and the type above still need
        // it.
        a.packagePath = std::move(p);
        assets.push_back(std::move(a));
    }
    return true;
}

// Recursion is bounded: documents deeper than the engine reads are refused when parsed.
void CollectStrings(const engine::Value& v, std::vector<std::string>& out) {
    if (v.IsString()) {
        out.push_back(v.AsString());
    } else {
        for (std::size_t i = 0; i < v.Size(); ++i) CollectStrings(v.At(i), out);
    }
}

// The engine's own readers check skeleton, atlas and animation-reference assets.
bool CheckSkeletonAsset(const Asset& a, std::string_view text, std::string& error) {
    std::string why;
    bool ok = true;
    // `kind` stays null for other asset types; `ok` then stays true, so the message below is not
    // built from it.
    const char* kind = nullptr;
    if (a.type == engine::SkeletonDataAsset::StaticTypeName()) {
        kind = "skeleton ";
        ok = engine::SkeletonDataAsset::FromJson(a.packagePath, text, why) != nullptr;
    } else if (a.type == engine::SpineAtlasAsset::StaticTypeName()) {
        kind = "atlas ";
        ok = engine::SpineAtlasAsset::FromJson(a.packagePath, text, why) != nullptr;
    } else if (a.type == engine::AnimationReferenceAsset::StaticTypeName()) {
        kind = "animation reference ";
        ok = engine::AnimationReferenceAsset::FromJson(a.packagePath, text, why) != nullptr;
    }
    if (!ok) error = kind + a.packagePath + ": " + why;
    return ok;
}

// Bundle -> bundles it needs: a template naming another bundle's asset (by asset path or package
// path) in any of its text values makes its bundle depend on that one.
bool InferDependencies(const std::vector<Asset>& assets, std::map<std::string, std::set<std::string>>& deps,
                       std::string& error) {
    // Both spellings of an asset's path lead to its bundle, so a document may use either one.
    std::map<std::string, std::string, std::less<>> bundleOfPath;
    for (const Asset& a : assets) {
        bundleOfPath[a.packagePath] = a.bundle;
        bundleOfPath[engine::BundleNaming::PackagePathToAssetsPath(a.packagePath)] = a.bundle;
    }
    for (const Asset& a : assets) {
        // Makes a key even for a bundle that needs no other. FindCycle's deps.at and the build
        // loop in PackChecked rely on every bundle having one.
        deps[a.bundle];
        const std::string_view text(reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size());
        std::string why;
        // Clips are read by the same reader the engine loads them with, so what it refuses is
        // refused here. Timelines may hold track types the shell adds: only their JSON is checked.
        if (a.type == engine::AnimationClip::StaticTypeName()) {
            if (!engine::AnimationClipFormat::Parse(a.packagePath, text, why)) {
                error = "animation clip " + a.packagePath + ": " + why;
                return false;
            }
            // A clip's strings are not searched for asset names, so it adds no dependency; the
            // same goes for meshes below.
            continue;
        }
        if (a.type == engine::Mesh::StaticTypeName()) {
            if (!engine::MeshFormat::Parse(a.packagePath, text, why)) {
                error = "mesh " + a.packagePath + ": " + why;
                return false;
            }
            continue;
        }
        // Skeletons, atlases and animation references too; the names they hold (the atlas, the
        // page images, the skeleton) make dependencies like a template's.
        if (!CheckSkeletonAsset(a, text, error)) return false;
        const bool timeline = a.type == engine::TimelineAsset::StaticTypeName();
        const bool skeletal = a.type == engine::SkeletonDataAsset::StaticTypeName() ||
                              a.type == engine::SpineAtlasAsset::StaticTypeName() ||
                              a.type == engine::AnimationReferenceAsset::StaticTypeName();
        // What remains here, such as texts, sounds, images and fonts, is packed without a check of
        // its contents and adds no dependencies.
        if (a.type != engine::ObjectTemplate::StaticTypeName() && !timeline && !skeletal) continue;
        // The same reader the engine instantiates templates with, so what it refuses is refused here.
        engine::Value doc;
        if (!engine::Value::ParseJson(text, doc, &why)) {
            error = (timeline ? "timeline " : skeletal ? "skeletal asset " : "template ") + a.packagePath + ": " + why;
            return false;
        }
        std::vector<std::string> strings;
        CollectStrings(doc, strings);
        for (const std::string& s : strings) {
            // Only a string that equals a known path as a whole counts; other text is ignored. A
            // name within the same bundle is skipped, since it would make the bundle depend on
            // itself and be reported as a cycle. For example, a template in "ui" naming an image
            // in "art" adds "art" to deps["ui"].
            auto it = bundleOfPath.find(s);
            if (it != bundleOfPath.end() && it->second != a.bundle) deps[a.bundle].insert(it->second);
        }
    }
    return true;
}

// Depth-first search over the bundles, where a state of 0 means not visited yet. Meeting a bundle
// that is still on the path closes a cycle. If a needs b, b needs c and c needs b, the path is a,
// b, c when b comes up again, and the message reads "dependency cycle: b -> c -> b"; a only leads
// to the cycle and is left out.
bool FindCycle(const std::map<std::string, std::set<std::string>>& deps, std::string& error) {
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::vector<std::string> path;
    std::function<bool(const std::string&)> visit = [&](const std::string& b) {
        state[b] = 1;
        path.push_back(b);
        // deps.at cannot throw here: each dependency is the bundle of some asset, and
        // InferDependencies gave all of those a key.
        for (const std::string& d : deps.at(b)) {
            if (state[d] == 1) {
                error = "dependency cycle:";
                auto from = std::find(path.begin(), path.end(), d);
                for (auto it = from; it != path.end(); ++it) error += " " + *it + " ->";
                error += " " + d;
                return true;
            }
            if (state[d] == 0 && visit(d)) return true;
        }
        // Taking the bundle off the path and marking it done lets two bundles share a dependency:
        // the second visitor finds state 2 and sees no cycle.
        path.pop_back();
        state[b] = 2;
        return false;
    };
    for (const auto& [b, _] : deps) {
        if (state[b] == 0 && visit(b)) return true;
    }
    return false;
}

bool LoadRules(const PackOptions& o, PackRules& rules, std::string& error) {
    fs::path file = o.rulesFile.empty() ? fs::path(o.projectDir) / RULES_FILE : fs::path(o.rulesFile);
    std::error_code ec;
    // Only the default file may be absent, which leaves `rules` at its defaults. A file named in
    // the options must exist, or ReadFile below fails.
    if (o.rulesFile.empty() && !fs::exists(file, ec)) return true;
    Bytes text;
    if (!ReadFile(file, text, error)) {
        error = "cannot read pack rules: " + error;
        return false;
    }
    auto parsed = PackRules::Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), error);
    if (!parsed) {
        error = file.string() + ": " + error;
        return false;
    }
    rules = std::move(*parsed);
    return true;
}

}  // namespace

// Gives callers outside this file the same test that PackChecked applies, so an accepted option
// value is not refused later for its form.
bool PackTool::IsVersion(const std::string& text) { return ValidVersion(text); }

bool PackTool::Pack(const PackOptions& o, PackSummary& summary, std::string& error) {
    // Every expected failure has its own message below; this is the net under the library calls,
    // so that nothing the project holds can abort the tool.
    try {
        return PackChecked(o, summary, error);
    } catch (const std::exception& e) {
        error = std::string("cannot pack ") + o.projectDir + ": " + e.what();
        return false;
    }
}

bool PackTool::PackChecked(const PackOptions& o, PackSummary& summary, std::string& error) {
    // Without a version of its own the app takes the resource version.
    const std::string appVersion = o.appVersion.empty() ? o.version : o.appVersion;
    if (!ValidVersion(o.version) || !ValidVersion(appVersion)) {
        error = "a version needs at least three dot-separated numbers, such as 1.0.0";
        return false;
    }
    if (!o.signKeyFiles.empty() && o.serverDir.empty()) {
        error = "--sign signs the server folder: give --server";
        return false;
    }
    if (!o.signKeyFiles.empty()) {
        // Every key must sign before anything is written, so that a bad key leaves no unsigned folder.
        std::string unused;
        // A trial run over empty content whose signature is dropped. The real signatures are made
        // at the end, when the bytes of the signed files exist.
        if (!SignTool::SignBytes({}, RES_VERSION_FILE, o.version, o.rollback, o.signKeyFiles, unused, error))
            return false;
    }
    if (o.packagedDir.empty() && o.serverDir.empty()) {
        error = "nothing to write: give --packaged and/or --server";
        return false;
    }
    const fs::path root = fs::path(o.projectDir) / "Assets" / AssetBundles::AssetBundleConfig::AssetsFolderName;
    std::error_code ec;
    // The error-code overloads give false instead of throwing, so an unreadable path ends in a
    // message here as well.
    if (!fs::is_directory(o.projectDir, ec)) {
        error = "the project folder " + o.projectDir +
                (fs::exists(o.projectDir, ec) ? " is not a folder" : " does not exist");
        return false;
    }
    if (!fs::is_directory(root, ec)) {
        error = o.projectDir + " is no project folder: it holds no Assets/" +
                AssetBundles::AssetBundleConfig::AssetsFolderName + " folder";
        return false;
    }
    PackRules rules;
    std::vector<Asset> assets;
    std::map<std::string, std::set<std::string>> deps;
    // CheckLink compares canonical link targets with this path. If the project were itself reached
    // through a link, its plain path would make inner targets look as if they were outside.
    const fs::path project = fs::canonical(o.projectDir, ec);
    if (ec) {
        error = "cannot resolve " + o.projectDir + ": " + ec.message();
        return false;
    }
    // The order matters: the rules assign each collected asset its bundle, and the dependency
    // search needs the bundles, types and bytes of all the assets.
    if (!LoadRules(o, rules, error) || !CollectAssets(root, project, rules, assets, error) ||
        !InferDependencies(assets, deps, error)) {
        return false;
    }
    if (FindCycle(deps, error)) return false;

    // The map, in its own bundle.
    const std::string mapAssetName = engine::BundleNaming::PackagePathToAssetsPath(MAP_FILE);
    // The map's bundle name comes from the general naming and not from the pack rules, so the
    // rules could send an asset to the same bundle; that is tested next.
    const std::string mapBundle = *engine::BundleNaming::AssetBundleName(mapAssetName);
    // `deps` holds only the assets' bundles at this point, so finding the name means a clash. The
    // test must come before the map's own key is added below.
    if (deps.contains(mapBundle)) {
        error = "an asset would go into " + mapBundle + ", which holds the asset-path map";
        return false;
    }
    std::string map;
    // One line for each asset, in path order, such as "ui,UI/Main.prefab".
    for (const Asset& a : assets) map += a.bundle + "," + a.packagePath + "\n";
    // An empty entry is enough for the loops below to build and list the map's bundle like the
    // others. Adding it after the cycle check is harmless: it needs no bundle, and the clash test
    // above means that none needs it.
    deps[mapBundle];

    std::map<std::string, Bytes> files;  // bundle name -> file bytes, in name order
    for (const auto& [bundle, _] : deps) {
        engine::AssetBundleBuilder builder(bundle);
        std::string why;
        if (bundle == mapBundle &&
            !builder.Add(mapAssetName, engine::TextAsset::StaticTypeName(), ToBytes(map), rules.compress, &why)) {
            error = bundle + ": " + why;
            return false;
        }
        for (const Asset& a : assets) {
            // Each bundle picks its assets out of the sorted list, so they are added in path
            // order.
            if (a.bundle == bundle && !builder.Add(engine::BundleNaming::PackagePathToAssetsPath(a.packagePath), a.type,
                                                   a.bytes, rules.compress, &why)) {
                error = bundle + ": " + a.packagePath + ": " + why;
                return false;
            }
        }
        files[bundle] = builder.Build();
    }

    std::vector<engine::AssetBundleManifest::BundleInfo> infos;
    std::string sizes;
    for (const auto& [bundle, bytes] : files) {
        // The hash covers the finished file exactly as it will be written, so it must be taken
        // after Build. The dependencies listed are the direct ones, sorted by the set.
        infos.push_back({bundle, engine::Hash128::Compute(bytes), {deps[bundle].begin(), deps[bundle].end()}});
        // Sizes are in KiB, rounded up: 1 and 1024 bytes both give 1, and 1025 bytes give 2.
        sizes += bundle + "," + std::to_string((bytes.size() + 1023) / 1024) + "\n";
    }
    // The manifest is built last because it lists the hashes of the other bundles. It stays out of
    // `files`, so neither the size list nor the manifest itself names it.
    engine::AssetBundleBuilder manifestBuilder(MANIFEST_BUNDLE);
    manifestBuilder.Add(engine::AssetBundleManifest::ASSET_NAME, engine::AssetBundleManifest::StaticTypeName(),
                        ToBytes(engine::AssetBundleManifest::Serialize(infos)), rules.compress);
    const Bytes manifestFile = manifestBuilder.Build();

    // Writes what both output folders share. The bundles go first and the resource version last,
    // so a failed write returns before the new version file is in place. Files written up to then
    // stay in the folder.
    auto writeCommon = [&](const fs::path& dir) {
        for (const auto& [bundle, bytes] : files) {
            if (!WriteWhole(dir / bundle, bytes, error)) return false;
        }
        return WriteWhole(dir / MANIFEST_BUNDLE, manifestFile, error) &&
               WriteWhole(dir / APP_VERSION_FILE, ToBytes(appVersion), error) &&
               WriteWhole(dir / RES_VERSION_FILE, ToBytes(o.version), error);
    };
    if (!o.packagedDir.empty()) {
        // The packaged files go into a subfolder named like the manifest bundle, while the server
        // folder below takes them directly.
        const fs::path dir = fs::path(o.packagedDir) / MANIFEST_BUNDLE;
        if (!writeCommon(dir)) return false;
        if (!o.channel.empty() && !WriteWhole(dir / CHANNEL_FILE, ToBytes(o.channel), error)) return false;
    }
    if (!o.serverDir.empty()) {
        const fs::path dir = o.serverDir;
        // Only the server folder gets the size list.
        if (!writeCommon(dir) || !WriteWhole(dir / SIZE_FILE, ToBytes(sizes), error)) return false;
        if (!o.signKeyFiles.empty()) {
            // The signatures are made over the same bytes that were just written, without reading
            // the files back. Each goes into its own file beside the signed one, named with the
            // suffix added.
            const std::pair<const char*, Bytes> signedFiles[] = {
                {MANIFEST_BUNDLE, manifestFile}, {SIZE_FILE, ToBytes(sizes)}, {RES_VERSION_FILE, ToBytes(o.version)}};
            for (const auto& [name, bytes] : signedFiles) {
                std::string signature;
                if (!SignTool::SignBytes(bytes, name, o.version, o.rollback, o.signKeyFiles, signature, error) ||
                    !WriteWhole(dir / std::string(name).append(MetadataSignature::FILE_SUFFIX), ToBytes(signature),
                                error)) {
                    return false;
                }
            }
        }
    }
    // The map and the manifest do not count as assets. The bundle names do include the map's
    // bundle, but not the manifest's: assets in two bundles give three names.
    summary.assetCount = assets.size();
    summary.bundles.clear();
    for (const auto& info : infos) summary.bundles.push_back(info.name);
    return true;
}

// The exit code is 0 for a finished pack, 1 for a pack that failed and 2 for a faulty command
// line.
int RunPack(const std::vector<std::string>& args) {
    static const char* USAGE =
        "usage: gameshell pack PROJECT_DIR [--packaged DIR] [--server DIR] [--version X.Y.Z]\n"
        "                      [--app-version X.Y.Z] [--channel NAME] [--rules FILE]\n"
        "                      [--sign KEY_FILE]... [--rollback]\n";
    PackOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the option and moves `i` onto it, so that the loop does not read it
        // again as an argument. It gives false when the option is the last word.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        // A repeated option replaces its earlier value, except --sign, which adds a key file each
        // time. The first word without leading "--" is the project folder; a second one is refused
        // like an unknown option.
        if (a == "--packaged") ok = value(o.packagedDir);
        else if (a == "--server") ok = value(o.serverDir);
        else if (a == "--version") ok = value(o.version);
        else if (a == "--app-version") ok = value(o.appVersion);
        else if (a == "--channel") ok = value(o.channel);
        else if (a == "--rules") ok = value(o.rulesFile);
        else if (a == "--sign") ok = value(o.signKeyFiles.emplace_back());
        else if (a == "--rollback") o.rollback = true;
        else if (!a.starts_with("--") && o.projectDir.empty()) o.projectDir = a;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "pack: bad argument \"%s\"\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    if (o.projectDir.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Faults of the command line itself are named with their option and give 2, like every
    // other command-line error; a pack that fails gives 1.
    for (const auto& [option, value] : {std::pair{"--version", o.version}, std::pair{"--app-version", o.appVersion}}) {
        // Empty values pass here: PackChecked replaces an empty app version with the version, and
        // refuses an empty version itself.
        if (!value.empty() && !ValidVersion(value)) {
            std::fprintf(stderr,
                         "pack: %s: %s is not a version; expected X.Y.Z (three or more dot-separated numbers)\n",
                         option, value.c_str());
            return 2;
        }
    }
    // PackChecked makes the same test for its other callers; making it here first gives exit code
    // 2 and the usage text instead of 1.
    if (o.packagedDir.empty() && o.serverDir.empty()) {
        std::fprintf(stderr, "pack: nothing to write; give --packaged DIR and/or --server DIR\n%s", USAGE);
        return 2;
    }
    PackSummary summary;
    std::string error;
    if (!PackTool::Pack(o, summary, error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("pack: %zu assets in %zu bundles, version %s\n", summary.assetCount, summary.bundles.size(),
                o.version.c_str());
    return 0;
}

}  // namespace tools
