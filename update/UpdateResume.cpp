/*
 * Lets an interrupted download go on in a later run. A marker file in the persistent folder holds
 * the hash of the server manifest that the staged files belong to. Begin compares it with the
 * manifest at hand and clears the staging folder when they differ, so it must run before
 * TakeStaged, which sorts the staged files into finished and still pending. End removes the
 * marker, after which Waiting is false.
 */
#include "update/UpdateResume.h"

#include <filesystem>
#include <fstream>

#include "bundles/Manifest.h"
#include "engine/assets/Hash128.h"
#include "engine/runtime/AtomicFile.h"
#include "launch/Logger.h"
#include "update/UpdateJournal.h"

namespace fs = std::filesystem;

namespace {

fs::path Marker(const std::string& persistentDir) { return fs::u8path(persistentDir) / UpdateResume::MarkerFileName; }

std::string ReadMarker(const std::string& persistentDir) {
    std::ifstream in(Marker(persistentDir), std::ios::binary);
    std::string text;
    // Drops the newline Begin writes after the hash, so the two compare equal; a missing marker
    // reads as an empty string.
    std::getline(in, text);
    return text;
}

bool StagedMatches(const fs::path& file, const engine::Hash128& expected) {
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link is refused even when its target is a
    // regular file.
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
    const auto size = fs::file_size(file, ec);
    if (ec) return false;
    std::vector<std::uint8_t> bytes(size);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return false;
    return engine::Hash128::Compute(bytes) == expected;
}

}  // namespace

bool UpdateResume::Waiting(const std::string& persistentDir) {
    std::error_code ec;
    return fs::exists(Marker(persistentDir), ec);
}

void UpdateResume::Begin(const std::string& persistentDir, const std::string& bundleDir,
                         std::span<const std::uint8_t> manifestBytes) {
    const std::string hash = engine::Hash128::Compute(manifestBytes).ToString();
    if (ReadMarker(persistentDir) == hash) return;
    // Clearing comes before the new marker: in the other order, a kill in between would leave old
    // files under the new hash, and the next Begin would keep them.
    UpdateJournal::DiscardStaging(bundleDir);
    std::string error;
    if (!engine::AtomicFile::Write(Marker(persistentDir).string(), hash + "\n", error)) {
        Logger::LogError("Update cannot note its server manifest for a later resume : " + error);
    }
}

std::vector<std::string> UpdateResume::TakeStaged(const std::string& bundleDir, AssetBundles::Manifest& manifest,
                                                  std::vector<std::string>& pending) {
    std::vector<std::string> taken;
    std::size_t partials = 0;
    // Returning true takes the name out of `pending`, so each name ends either in `taken` or still
    // in `pending`.
    std::erase_if(pending, [&](const std::string& name) {
        const std::string path = UpdateJournal::StagingPath(bundleDir, name);
        std::error_code ec;
        // Not following links means a dangling one still counts as present and is removed below.
        if (path.empty() || !fs::exists(fs::symlink_status(fs::u8path(path), ec))) return false;
        if (StagedMatches(fs::u8path(path), manifest.GetAssetBundleHash(name))) {
            taken.push_back(name);
            return true;
        }
        // Cut off by the interruption: its download continues from where it stopped (a range the
        // server may refuse; the hash decides at the end). Anything but a regular file goes.
        if (fs::is_regular_file(fs::symlink_status(fs::u8path(path), ec)) && fs::file_size(fs::u8path(path), ec) > 0 && !ec) {
            // The name stays pending and its file stays in place; an empty file has nothing to
            // continue and is removed instead.
            ++partials;
        } else {
            fs::remove(fs::u8path(path), ec);
        }
        return false;
    });
    if (!taken.empty()) Logger::Log("Update resumed: {0} bundles already staged are kept", taken.size());
    if (partials > 0) Logger::Log("Update resumed: {0} partly downloaded bundles are continued", partials);
    return taken;
}

void UpdateResume::End(const std::string& persistentDir) {
    std::error_code ec;
    // A marker that is already gone is no error, so End may be called more than once.
    fs::remove(Marker(persistentDir), ec);
}
