/*
 * Keeps the files an update is about to replace and puts them back when the new content cannot
 * start. Keep builds the copy and its text record in a temporary folder and renames that into
 * place; it has to run before the commit, while the live files are still the old ones. On a later
 * start Recover reads the record and the marker files beside it to drop the copy, count one more
 * start or restore. Confirm deletes the copy once the content has started, and Fail restores at
 * once. Progress lives on disk, so a kill midway is sorted out by the next Recover.
 */
#include "update/ContentRollback.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "engine/assets/Hash128.h"
#include "engine/runtime/AtomicFile.h"
#include "launch/Logger.h"
#include "update/BuildUtils.h"
#include "update/UpdateJournal.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BUNDLE_FOLDER = "AssetBundles";
constexpr const char* MANIFEST_NAME = "AssetBundles";
constexpr const char* RECORD = "record";
// Kept bundles sit in their own subfolder, so a bundle name cannot collide with the record or a
// marker file.
constexpr const char* FILES = "files";
constexpr const char* ATTEMPTS = "attempts";
constexpr const char* FAILED = "failed";
constexpr const char* RESTORING = "restoring";
constexpr std::uintmax_t MAX_RECORD_BYTES = 16 * 1024 * 1024;

// Held for this process only; a later start that restores nothing leaves it empty.
std::string restoredVersion;

// The names given to Keep, split by whether a live file existed: "replaced" ones have a kept copy
// to move back, "added" ones are deleted by a restore. manifestHash belongs to the new manifest,
// not the kept one.
struct Record {
    std::string newVersion;
    std::string oldVersion;
    std::string manifestHash;
    std::vector<std::string> replaced;
    std::vector<std::string> added;
};

fs::path KeptDir(const std::string& persistentDir) {
    return fs::u8path(persistentDir) / ContentRollback::KeptFolderName;
}
// A sibling of the kept folder, so one rename turns the finished copy into the kept one.
fs::path TempDir(const std::string& persistentDir) {
    return fs::u8path(persistentDir) / (std::string(ContentRollback::KeptFolderName) + ".tmp");
}
fs::path BundleDir(const std::string& persistentDir) { return fs::u8path(persistentDir) / BUNDLE_FOLDER; }

// A file over 16 MiB counts as missing. An empty file still yields a value, so a marker counts by
// being there, whatever its text.
std::optional<std::string> ReadSmall(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size > MAX_RECORD_BYTES) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteSmall(const fs::path& file, const std::string& text) {
    std::string error;
    if (engine::AtomicFile::Write(file.string(), text, error)) return true;
    Logger::LogError("Content rollback cannot write " + file.string() + " : " + error);
    return false;
}

// Syncing a directory makes the renames and new entries in it survive a power loss. This is best
// effort: a folder that cannot be opened is skipped.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// An unreadable file gives an empty string, which never equals a recorded hash because ReadRecord
// refuses an empty one.
std::string HashOfFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    return engine::Hash128::Compute(bytes).ToString();
}

std::string RecordText(const Record& r) {
    std::string text =
        "new-version " + r.newVersion + "\nold-version " + r.oldVersion + "\nmanifest " + r.manifestHash + "\n";
    for (const auto& name : r.replaced) text += "replaced " + name + "\n";
    for (const auto& name : r.added) text += "added " + name + "\n";
    return text;
}

// The record, or nothing when it is missing or names a file outside the bundle folder.
std::optional<Record> ReadRecord(const fs::path& kept) {
    const auto text = ReadSmall(kept / RECORD);
    if (!text) return std::nullopt;
    Record r;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        // Only the first space splits, so "replaced ui/a b" gives the name "ui/a b", and an empty
        // old version still parses from "old-version ". A line without a space or with an unknown
        // key rejects the whole record, as half a list would restore a mixed set.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, space);
        std::string value = line.substr(space + 1);
        if (key == "new-version") r.newVersion = value;
        else if (key == "old-version") r.oldVersion = value;
        else if (key == "manifest") r.manifestHash = value;
        else if ((key == "replaced" || key == "added") && UpdateJournal::IsAcceptedName(value))
            (key == "replaced" ? r.replaced : r.added).push_back(std::move(value));
        else return std::nullopt;
    }
    if (r.manifestHash.empty()) return std::nullopt;
    return r;
}

// Moves a kept file back; a file already moved (a restore interrupted before) is skipped.
bool PutBack(const fs::path& kept, const fs::path& bundleDir, const std::string& name) {
    const fs::path from = kept / FILES / fs::u8path(name);
    const fs::path to = bundleDir / fs::u8path(name);
    std::error_code ec;
    if (!fs::exists(from, ec)) return true;
    fs::create_directories(to.parent_path(), ec);
    // The move uses up the kept copy, which is how a repeated restore knows that this file is
    // done.
    fs::rename(from, to, ec);
    if (ec) Logger::LogError("Content rollback cannot restore " + name + " : " + ec.message());
    return !ec;
}

// Safe to repeat from the start after an interruption: files already moved back are skipped, and
// deleting an added file that is already gone is no error.
bool Restore(const std::string& persistentDir, const Record& r, const std::string& reason) {
    const fs::path kept = KeptDir(persistentDir);
    const fs::path bundleDir = BundleDir(persistentDir);
    std::error_code ec;
    // Written before the first file moves, so that Recover carries on with the restore. An
    // existing marker is left alone and keeps the first reason.
    if (!fs::exists(kept / RESTORING, ec) && !WriteSmall(kept / RESTORING, reason)) return false;
    bool ok = true;
    // The stored manifest goes back last, as the commit moved it last.
    for (const auto& name : r.replaced) {
        // PutBack stands left of && so that it runs for every name, even after one has failed.
        if (name != MANIFEST_NAME) ok = PutBack(kept, bundleDir, name) && ok;
    }
    for (const auto& name : r.added) {
        if (name != MANIFEST_NAME) fs::remove(bundleDir / fs::u8path(name), ec);
    }
    for (const auto& name : r.replaced) {
        if (name == MANIFEST_NAME) ok = PutBack(kept, bundleDir, name) && ok;
    }
    // The manifest counts as added when no stored one existed before the update; removing it
    // leaves none, as before.
    for (const auto& name : r.added) {
        if (name == MANIFEST_NAME) fs::remove(bundleDir / fs::u8path(name), ec);
    }
    if (!ok) return false;  // the next start tries again: "restoring" stays
    SyncFolder(bundleDir);
    // Written before the kept folder goes: a kill in between repeats the restore and writes the
    // mark again, while the other order could lose it.
    if (!r.newVersion.empty())
        WriteSmall(fs::u8path(persistentDir) / ContentRollback::BadVersionFileName, r.newVersion);
    fs::remove_all(kept, ec);
    SyncFolder(fs::u8path(persistentDir));
    restoredVersion = r.oldVersion;
    const std::string report = "Content rollback: resource version " + r.newVersion + " could not start (" + reason +
                               "); restored " +
                               (r.oldVersion.empty() ? std::string("the packaged content") : r.oldVersion) +
                               " and marked " + r.newVersion + " bad";
    Logger::LogError(report);
    Logger::AddError(report);
    return true;
}

// A count that does not parse or is not positive is taken as the limit, which leads to a restore
// rather than to endless retries.
int Attempts(const fs::path& kept) {
    const auto text = ReadSmall(kept / ATTEMPTS);
    // No count yet: the run that committed the update was the first.
    if (!text) return 1;
    const auto n = BuildUtils::ParseInt32(*text);
    return n && *n > 0 ? *n : ContentRollback::MAX_ATTEMPTS;
}

}  // namespace

ContentRollback::StartState ContentRollback::Recover(const std::string& persistentDir) {
    std::error_code ec;
    fs::remove_all(TempDir(persistentDir), ec);
    const fs::path kept = KeptDir(persistentDir);
    if (!fs::exists(kept, ec)) return StartState::None;
    const std::optional<Record> record = ReadRecord(kept);
    if (!record) {
        Logger::LogError("Content rollback: the record of the kept content is unreadable; it is dropped");
        fs::remove_all(kept, ec);
        return StartState::None;
    }
    // Must come before the hash check: an unfinished restore may already have put the old manifest
    // back, and the mismatch would then drop bundles still waiting to be moved.
    if (fs::exists(kept / RESTORING, ec)) {
        Logger::Log("Content rollback: finishing an interrupted restore");
        const auto reason = ReadSmall(kept / RESTORING);
        return Restore(persistentDir, *record, reason.value_or("interrupted")) ? StartState::RolledBack
                                                                               : StartState::None;
    }
    if (HashOfFile(BundleDir(persistentDir) / MANIFEST_NAME) != record->manifestHash) {
        // The commit never happened (or the folder was cleared since): nothing to come back from.
        Logger::Log("Content rollback: dropping the kept content of an update that is not in use");
        fs::remove_all(kept, ec);
        return StartState::None;
    }
    // Reached when Fail left its mark but the run ended before the restore began.
    if (const auto reason = ReadSmall(kept / FAILED)) {
        return Restore(persistentDir, *record, *reason) ? StartState::RolledBack : StartState::None;
    }
    const int attempts = Attempts(kept);
    if (attempts >= MAX_ATTEMPTS) {
        const std::string reason = "the process ended " + std::to_string(attempts) + " times before it started";
        return Restore(persistentDir, *record, reason) ? StartState::RolledBack : StartState::None;
    }
    // Counted before the content runs, so a start that dies is already included. With a limit of
    // 3, the first Recover finds no count, takes 1 and writes 2, the next writes 3, and the one
    // after reads 3 and restores.
    WriteSmall(kept / ATTEMPTS, std::to_string(attempts + 1));
    Logger::Log("Content rollback: starting resource version {0} again (start {1} of {2})", record->newVersion,
                attempts + 1, MAX_ATTEMPTS);
    return StartState::Trial;
}

// `names` must hold every file the commit will touch, the manifest included, since a restore
// handles only the listed names. A live file listed twice makes Keep fail, because its copy
// already exists.
bool ContentRollback::Keep(const std::string& persistentDir, const std::vector<std::string>& names,
                           const std::string& newVersion, const std::string& oldVersion,
                           std::span<const std::uint8_t> newManifestBytes) {
    const fs::path temp = TempDir(persistentDir);
    const fs::path kept = KeptDir(persistentDir);
    const fs::path bundleDir = BundleDir(persistentDir);
    std::error_code ec;
    fs::remove_all(temp, ec);
    fs::create_directories(temp / FILES, ec);
    if (ec) {
        Logger::LogError("Content rollback cannot keep the previous content : " + ec.message());
        return false;
    }
    // Hashed from the bytes passed in, as the live manifest is still the old one; Recover compares
    // this with the live file to tell whether the commit happened.
    Record record{newVersion, oldVersion, engine::Hash128::Compute(newManifestBytes).ToString(), {}, {}};
    for (const std::string& name : names) {
        const fs::path live = bundleDir / fs::u8path(name);
        if (!fs::is_regular_file(live, ec)) {
            record.added.push_back(name);
            continue;
        }
        const fs::path copy = temp / FILES / fs::u8path(name);
        fs::create_directories(copy.parent_path(), ec);
        // A second name for the same bytes: the commit's rename replaces the live name only.
        fs::create_hard_link(live, copy, ec);
        // Falls back to a real copy where the file system refuses hard links.
        if (ec) fs::copy_file(live, copy, ec);
        if (ec) {
            Logger::LogError("Content rollback cannot keep " + name + " : " + ec.message());
            fs::remove_all(temp, ec);
            return false;
        }
        record.replaced.push_back(name);
    }
    if (!WriteSmall(temp / RECORD, RecordText(record))) {
        fs::remove_all(temp, ec);
        return false;
    }
    // The folders are synced before the rename, so that the kept name does not appear after a
    // power loss with entries absent.
    for (const auto& entry : fs::recursive_directory_iterator(temp / FILES, ec)) {
        if (entry.is_directory(ec)) SyncFolder(entry.path());
    }
    SyncFolder(temp / FILES);
    SyncFolder(temp);
    // A rename cannot replace a folder that has content, so the older copy goes first.
    fs::remove_all(kept, ec);
    fs::rename(temp, kept, ec);
    if (ec) {
        Logger::LogError("Content rollback cannot keep the previous content : " + ec.message());
        fs::remove_all(temp, ec);
        return false;
    }
    SyncFolder(fs::u8path(persistentDir));
    return true;
}

void ContentRollback::Discard(const std::string& persistentDir) {
    std::error_code ec;
    fs::remove_all(KeptDir(persistentDir), ec);
}

// True while a record exists without a verdict. The live manifest is not compared, so this already
// holds between Keep and the commit.
bool ContentRollback::TrialPending(const std::string& persistentDir) {
    const fs::path kept = KeptDir(persistentDir);
    std::error_code ec;
    return fs::exists(kept / RECORD, ec) && !fs::exists(kept / FAILED, ec) && !fs::exists(kept / RESTORING, ec);
}

void ContentRollback::Confirm(const std::string& persistentDir) {
    // After a failure or during a restore the kept files are still needed, so a late Confirm does
    // nothing.
    if (!TrialPending(persistentDir)) return;
    Discard(persistentDir);
    Logger::Log("Content rollback: the new content started; the kept previous content is removed");
}

bool ContentRollback::Fail(const std::string& persistentDir, const std::string& reason) {
    const fs::path kept = KeptDir(persistentDir);
    const std::optional<Record> record = ReadRecord(kept);
    if (!record) return false;
    // The mark goes down first: if the process dies before the restore begins, the next Recover
    // finds the reason and restores.
    if (!WriteSmall(kept / FAILED, reason)) return false;
    return Restore(persistentDir, *record, reason);
}

// Empty when no version was marked; a restore overwrites the file, so only the latest bad version
// is remembered.
std::string ContentRollback::BadVersion(const std::string& persistentDir) {
    const auto text = ReadSmall(fs::u8path(persistentDir) / BadVersionFileName);
    return text ? std::string(BuildUtils::TrimWhiteSpace(*text)) : std::string();
}

// Also empty after a restore to the packaged content, so an empty answer alone does not mean that
// nothing was rolled back.
const std::string& ContentRollback::RestoredVersion() { return restoredVersion; }
