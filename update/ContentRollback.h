#pragma once
// ContentRollback: the way back from updated content that cannot start. Before an update's
// commit replaces files in the persistent "AssetBundles" folder, the files it replaces are kept
// (hard links, so keeping costs no copy) in "<persistent>/.update_previous" with a record of
// what the commit adds and replaces. The kept set stays until the new content has started once
// (Confirm); if it does not (its Lua entry raised, it did not start in time, or two runs in a row
// died before it started), Restore puts the kept files back, removes the added ones, marks the
// new resource version bad so that it is not applied again until the server publishes another,
// and logs and reports it.
//
//   .update_previous/record     "new-version V", "old-version V", "manifest HASH" (of the new
//                               stored manifest), then "replaced NAME" / "added NAME" lines
//   .update_previous/files/...  the kept files
//   .update_previous/attempts   runs that started the new content without it starting
//   .update_previous/failed     why the new content counts as failed (restore at the next start)
//   .update_previous/restoring  a restore began: it is finished before anything else
//   .bad_res_version            the resource version that could not start
//
// Each step is written whole (temporary folder or file, then a rename), so a kill at any moment
// leaves a state that the next start's Recover finishes. Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ContentRollback {
public:
    static constexpr const char* KeptFolderName = ".update_previous";
    static constexpr const char* BadVersionFileName = ".bad_res_version";
    // Runs that may die before the new content started before it is given up.
    static constexpr int MAX_ATTEMPTS = 2;

    enum class StartState {
        None,        // no update waits for its first start
        Trial,       // this run starts updated content for the first time (or again)
        RolledBack,  // the previous content was restored at this start
    };

    // At start, after UpdateJournal::Recover and before anything reads the persistent folder.
    static StartState Recover(const std::string& persistentDir);

    // Before UpdateJournal::Commit(bundleDir, names): keeps the persistent files that `names`
    // replace. False (logged) when they cannot be kept; the update then goes on without a way back.
    static bool Keep(const std::string& persistentDir, const std::vector<std::string>& names,
                     const std::string& newVersion, const std::string& oldVersion,
                     std::span<const std::uint8_t> newManifestBytes);
    // The commit did not happen: the kept set is dropped.
    static void Discard(const std::string& persistentDir);

    // Whether updated content waits for its first start.
    static bool TrialPending(const std::string& persistentDir);
    // The new content started: the kept files go.
    static void Confirm(const std::string& persistentDir);
    // The new content failed in this run: noted first (so that a kill during the restore still
    // restores at the next start), then restored. False when there was nothing to restore.
    static bool Fail(const std::string& persistentDir, const std::string& reason);

    // The resource version marked bad, or "".
    static std::string BadVersion(const std::string& persistentDir);
    // The resource version the restored set holds (valid after a restore in this process).
    static const std::string& RestoredVersion();
};
