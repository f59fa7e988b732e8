#include "update/UpdateJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "bundles/AssetBundleConfig.h"
#include "launch/Logger.h"
#include "update/UpdateFileNames.h"
#include "update/UpdateResume.h"
#include "util/GameUtility.h"

namespace fs = std::filesystem;

namespace {

// ReadJournal compares both marker lines exactly. Changing either makes a journal already on disk
// unreadable, and Recover then discards its staged files.
constexpr const char* JOURNAL_HEADER = "gameshell update journal 1";
constexpr const char* JOURNAL_END = "end";

// Recover is given the persistent folder and needs this step; Stage, DiscardStaging and Commit
// take the bundle folder itself.
fs::path BundleFolderOf(const std::string& persistentDir) {
    return fs::u8path(persistentDir) / AssetBundles::AssetBundleConfig::AssetBundlesFolderName;
}

// One name per line, in the order of the moves. The closing line is written last, as the proof
// that the list is complete.
std::string JournalText(const std::vector<std::string>& names) {
    std::string text = std::string(JOURNAL_HEADER) + "\n";
    for (const std::string& name : names) text += name + "\n";
    return text + JOURNAL_END + "\n";
}

std::optional<std::vector<std::string>> ReadJournal(const fs::path& file) {
    const std::optional<std::string> text = GameUtility::SafeReadAllText(file.string());
    if (!text) return std::nullopt;
    return UpdateJournal::ParseJournal(*text);
}

// Moves every staged name into place, in order; a name already moved (no staged file) is
// skipped. Stops at the first failure, so the manifest never lands before the bundles it names.
bool MoveIntoPlace(const fs::path& bundleDir, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // Checked again because in Recover the names come from a file on disk. A refused name is
        // skipped and does not fail the commit.
        if (!UpdateJournal::IsAcceptedName(name)) {
            Logger::LogError("Update journal names a file outside its folder : " + name);
            continue;
        }
        const fs::path staged = bundleDir / UpdateJournal::StagingFolderName / fs::u8path(name);
        const fs::path target = bundleDir / fs::u8path(name);
        std::error_code ec;
        // This makes a repeated run harmless: if a kill came after the first of three moves, the
        // next run skips that name and moves the other two.
        if (!fs::is_regular_file(staged, ec)) continue;
        fs::create_directories(target.parent_path(), ec);
        // The rename replaces an installed file in one step, and staging inside the bundle folder
        // keeps both paths close together for it. It also sets `ec` anew, so a folder that could
        // not be created shows up here as a failed move.
        fs::rename(staged, target, ec);
        if (ec) {
            Logger::LogError("Update commit cannot move " + name + " : " + ec.message());
            return false;
        }
    }
    return true;
}

void RemoveStagingAndJournal(const fs::path& bundleDir) {
    std::error_code ec;
    // The journal goes first: a kill between the two removals leaves a staging folder without a
    // journal, which Recover simply discards.
    fs::remove(bundleDir / UpdateJournal::JournalFileName, ec);
    fs::remove_all(bundleDir / UpdateJournal::StagingFolderName, ec);
}

// A kill between a whole-file write and its rename (the version files, the journal, a stored
// manifest) leaves the temporary file; it never became the file, so it goes. Bundle names can
// never take such a name, so nothing of the content is touched.
void RemoveTemporaryFiles(const fs::path& bundleDir) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::recursive_directory_iterator it(bundleDir, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (UpdateFileNames::IsTemporaryName(name) && !it->is_directory(ec)) leftovers.push_back(it->path());
    }
    for (const fs::path& path : leftovers) {
        std::error_code ignore;
        if (fs::remove(path, ignore))
            Logger::Log("Update journal: removed an unfinished write " + path.filename().string());
    }
}

bool SyncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

constexpr std::size_t SYNC_EACH_LIMIT = 256;

// Every staged file of `names` and the folders holding them on the disk; a name with no staged
// file (one that failed to stage) is not in the journal's way.
bool SyncStaged(const fs::path& bundleDir, const std::vector<std::string>& names) {
    // Many small files: one flush of the file system costs less than one per file.
    if (names.size() > SYNC_EACH_LIMIT) {
        const int fd = ::open(bundleDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::syncfs(fd) == 0;
        const int savedErrno = errno;
        if (fd >= 0) ::close(fd);
        if (!ok)
            Logger::LogError("Update commit cannot flush the staged files : " + std::string(std::strerror(savedErrno)));
        return ok;
    }
    std::set<fs::path> folders;
    for (const std::string& name : names) {
        const fs::path staged = bundleDir / UpdateJournal::StagingFolderName / fs::u8path(name);
        std::error_code ec;
        if (!UpdateJournal::IsAcceptedName(name) || !fs::is_regular_file(staged, ec)) continue;
        if (!SyncPath(staged, O_RDONLY)) {
            Logger::LogError("Update commit cannot flush " + name + " : " + std::strerror(errno));
            return false;
        }
        for (fs::path folder = staged.parent_path(); folder != bundleDir; folder = folder.parent_path()) {
            if (!folders.insert(folder).second) break;
        }
    }
    for (const fs::path& folder : folders) SyncPath(folder, O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace

bool UpdateJournal::Stage(const std::string& bundleDir, const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string path = StagingPath(bundleDir, name);
    if (path.empty()) return false;
    const fs::path target = fs::u8path(path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // A name that was staged before in this update (or left by a kill) is replaced, never
    // followed through a link.
    fs::remove(target, ec);
    // O_EXCL makes the open fail if anything still stands at this path, so the removal above has
    // to come first.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    // Once fdopen succeeds, fclose closes the descriptor as well; only when it fails is the
    // descriptor still ours to close.
    if (fd >= 0 && !file) ::close(fd);
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    // Saved at once, because the close and the removal below may overwrite errno before it is
    // logged.
    const int savedErrno = errno;
    if (file) {
        // Only starts writing the data out, without waiting, so that the fsync in Commit has less
        // left to do. It comes after fflush, when the kernel has the bytes, and before fclose,
        // while the descriptor is open.
        if (ok) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (std::fclose(file) != 0) ok = false;
    }
    if (!ok) {
        // A partial file must not remain: Commit would take any regular file under a listed name
        // for a finished one.
        fs::remove(target, ec);
        Logger::LogError("Update cannot stage " + name + " : " + std::strerror(savedErrno));
    }
    return ok;
}

bool UpdateJournal::IsAcceptedName(const std::string& name) { return UpdateFileNames::IsStagedName(name); }

std::optional<std::vector<std::string>> UpdateJournal::ParseJournal(std::string_view text) {
    std::vector<std::string> names;
    bool header = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // torn: the last line has no end
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!header) {
            if (line != JOURNAL_HEADER) return std::nullopt;
            header = true;
        } else if (line == JOURNAL_END) {
            return text.empty() ? std::optional(std::move(names)) : std::nullopt;
        } else {
            names.emplace_back(line);
        }
    }
    return std::nullopt;
}

// An empty result means the name was refused; Stage turns it into false.
std::string UpdateJournal::StagingPath(const std::string& bundleDir, const std::string& name) {
    if (!IsAcceptedName(name)) {
        Logger::LogError("Refused file name outside its folder : " + name);
        return {};
    }
    return (fs::u8path(bundleDir) / StagingFolderName / fs::u8path(name)).string();
}

void UpdateJournal::DiscardStaging(const std::string& bundleDir) {
    const fs::path dir = fs::u8path(bundleDir);
    std::error_code ec;
    // With a journal present the staged files belong to a committed update. Deleting them would
    // lose the files not yet moved, as MoveIntoPlace skips names without a staged file.
    if (fs::exists(dir / JournalFileName, ec)) return;
    fs::remove_all(dir / StagingFolderName, ec);
}

// The order of `names` is the order of the moves, so the manifest has to be last. False from the
// flush or the journal write means nothing was moved; false from the moves means some files may
// already be in place.
bool UpdateJournal::Commit(const std::string& bundleDir, const std::vector<std::string>& names) {
    const fs::path dir = fs::u8path(bundleDir);
    if (!SyncStaged(dir, names)) {
        Logger::LogError("Update commit cannot flush its staged files; the installed resources stay in use");
        return false;
    }
    // The flush must come before this write: once the journal exists, Recover relies on the staged
    // files being complete.
    if (!GameUtility::SafeWriteAllText((dir / JournalFileName).string(), JournalText(names))) {
        Logger::LogError("Update commit cannot write its journal; the installed resources stay in use");
        return false;
    }
    const bool moved = MoveIntoPlace(dir, names);
    // A failed move keeps the journal, so the next start finishes the moves.
    if (moved) RemoveStagingAndJournal(dir);
    return moved;
}

void UpdateJournal::Recover(const std::string& persistentDir) {
    const fs::path dir = BundleFolderOf(persistentDir);
    std::error_code ec;
    RemoveTemporaryFiles(dir);
    const fs::path journal = dir / JournalFileName;
    if (!fs::exists(journal, ec)) {
        // Staged bundles of an interrupted download wait for the next update when it noted its
        // server manifest (UpdateResume); that update keeps or discards them.
        if (UpdateResume::Waiting(persistentDir)) return;
        if (fs::exists(dir / StagingFolderName, ec)) Logger::Log("Update journal: discarding an unfinished download");
        fs::remove_all(dir / StagingFolderName, ec);
        return;
    }
    const std::optional<std::vector<std::string>> names = ReadJournal(journal);
    if (!names) {
        Logger::LogError("Update journal unreadable: discarding the staged files");
        RemoveStagingAndJournal(dir);
        return;
    }
    Logger::Log("Update journal: finishing a committed update of {0} files", names->size());
    if (MoveIntoPlace(dir, *names)) RemoveStagingAndJournal(dir);
}
