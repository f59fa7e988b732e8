#pragma once
// UpdateJournal: makes a resource update land whole. Downloaded files wait in a staging folder
// inside the persistent "AssetBundles" folder; the commit first writes a journal naming every
// staged file in the order they move (bundles, then "res_version.bytes", the manifest bundle
// "AssetBundles" last: the one switch point), then moves them into place and drops the journal
// and the staging folder. A journal is written whole (temporary file and rename), so after a kill
// at any moment the persistent folder holds either no journal (the old set; staged files are
// discarded) or a whole journal (the new set, once the moves are finished again).
//
// The launch chain calls UpdateJournal::Recover(Application::persistentDataPath()) on start,
// before the version rules and the bundle manager read anything from the persistent folder; it
// also removes the temporary files of whole-file writes that a kill cut short.
// Main thread only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class UpdateJournal {
public:
    static constexpr const char* StagingFolderName = ".staging";
    static constexpr const char* JournalFileName = ".update_journal";

    // Rolls a committed update forward or discards an uncommitted one. `persistentDir` is the
    // persistent data folder (the one holding "AssetBundles").
    static void Recover(const std::string& persistentDir);

    // The staging location of a relative file name under `bundleDir` (the persistent
    // "AssetBundles" folder); "" (logged) for a name that would leave its folder or that names the
    // staging folder or the journal itself.
    static std::string StagingPath(const std::string& bundleDir, const std::string& name);
    // Writes `bytes` as the staged file `name` without waiting for the disk: the write-back starts
    // at once and Commit waits for it before the journal names the file, so the transfers go on
    // while the data reaches the disk. False (logged, nothing left behind) when it cannot write.
    static bool Stage(const std::string& bundleDir, const std::string& name, std::span<const std::uint8_t> bytes);
    // Empties the staging folder unless a committed journal waits for its moves.
    static void DiscardStaging(const std::string& bundleDir);
    // Waits until every staged file of `names` is on the disk, writes the journal for `names`
    // (staged names, in moving order) and moves them into place. False when a staged file cannot
    // be made durable or the journal could not be written: nothing moved, the old set stays.
    static bool Commit(const std::string& bundleDir, const std::vector<std::string>& names);

    // A name the update may stage and move into place (UpdateFileNames::IsStagedName).
    static bool IsAcceptedName(const std::string& name);
    // The names of a whole journal text, in moving order; none for a journal that is torn or not
    // one of ours. A name in it is still checked before it is used.
    static std::optional<std::vector<std::string>> ParseJournal(std::string_view text);
};
