#pragma once
// UpdateResume: what an interrupted download leaves for the next start. Bundles staged for a
// server manifest stay in the staging folder while the marker "<persistent>/.update_resume"
// names that manifest (the XXH3-128 of its bytes); the next update that finds the same server
// manifest keeps the staged bundles whose hash matches it and fetches only the rest, and one that
// finds another manifest discards them. The marker goes with the commit. Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace AssetBundles {
class Manifest;
}

class UpdateResume {
public:
    static constexpr const char* MarkerFileName = ".update_resume";

    // Whether staged bundles wait for a later run (UpdateJournal::Recover keeps them then).
    static bool Waiting(const std::string& persistentDir);

    // Before the downloads for the server manifest `manifestBytes`: staged files of another
    // manifest are discarded, and the marker names this one.
    static void Begin(const std::string& persistentDir, const std::string& bundleDir,
                      std::span<const std::uint8_t> manifestBytes);
    // The names of `pending` whose staged file has the manifest's hash, taken off `pending` (in
    // their order there). A staged file that does not match stays as a partial, for its download
    // to continue with a range; one that is not a regular file, or is empty, is removed.
    static std::vector<std::string> TakeStaged(const std::string& bundleDir, AssetBundles::Manifest& manifest,
                                               std::vector<std::string>& pending);
    // The update was committed: nothing waits any more.
    static void End(const std::string& persistentDir);
};
