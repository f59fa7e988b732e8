/*
 * Wraps std::filesystem and stdio in path, listing, read, write and delete operations, and takes
 * numbered screenshots. A Safe operation first settles empty paths by itself, then does its work
 * inside Guarded, which turns an exception into a log entry and a failure value. The helpers in
 * the unnamed namespace, the folder creators and DeleteDirectory therefore report trouble by
 * throwing, and the listing methods do so even to their callers. The Safe writes share one order:
 * create the folder, clear the read-only mark, then replace the file through WriteWhole. The
 * screenshot part is a coroutine that spreads its work over frames and needs the component
 * instance.
 */
#include "util/GameUtility.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "binding/Callbacks.h"
#include "binding/HookCall.h"
#include "binding/LuaRoutine.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Screen.h"
#include "launch/Logger.h"

namespace fs = std::filesystem;

namespace {

// Gives false also when the path cannot be examined, so the Safe reads treat such a path like a
// missing file and return no value without logging.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::u8path(path), ec);
}

// Removes a read-only mark from an existing file before it is touched.
void ClearAttributes(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A missing file is no error here: a write to a new path comes through this function before
    // the file exists.
    if (ec || !fs::exists(status)) return;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        // The add option keeps the other permission bits: mode 0444 becomes 0644. A refused change
        // throws, which makes the calling Safe operation fail.
        fs::permissions(path, fs::perms::owner_write | fs::perms::owner_read, fs::perm_options::add);
    }
}

// Writes `size` bytes whole or not at all (engine::AtomicFile: an exclusively created temporary
// file beside the target, renamed over it). Throws std::system_error on any failure.
void WriteWhole(const fs::path& target, const char* data, std::size_t size) {
    std::string error;
    if (!engine::AtomicFile::Write(target.string(), std::string_view(data, size), error)) {
        // The code is a general I/O error whatever went wrong; the real reason travels in the
        // message, which Guarded logs through what().
        throw std::system_error(std::make_error_code(std::errc::io_error), error);
    }
}

// The whole file or an exception: a folder, an unreadable file or a read error in the middle
// never passes for a (short) content.
std::string ReadWhole(const fs::path& path) {
    std::error_code ec;
    // Opening a folder for reading can succeed on POSIX systems and fail only at the first read,
    // so folders are refused before the open.
    if (fs::is_directory(path, ec))
        throw std::system_error(EISDIR, std::generic_category(), "cannot read " + path.string());
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    std::string out;
    char chunk[64 * 1024];
    // A count of 0 means either the end of the file or an error, which ferror tells apart after
    // the loop. A file of 100000 bytes arrives as 65536, then 34464, then 0.
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may overwrite errno and hide the cause of the read error.
    const int savedErrno = errno;
    std::fclose(f);
    if (failed) throw std::system_error(savedErrno, std::generic_category(), "cannot read " + path.string());
    return out;
}

// Splits at '\n' and drops one '\r' before it. The text "a\r\nb\n" gives "a" and "b": the final
// line break adds no empty line, while an empty line in the middle is kept. Empty text gives no
// lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        // The comparison with start protects empty lines: for a text that begins with '\n', stop
        // is 0 and stop - 1 would wrap around.
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, start, stop - start);
        // After a last line without '\n', end equals the text size, so start goes one past it and
        // the loop ends.
        start = end + 1;
    }
    return lines;
}

// Walks the tree below `path` and collects the entries that `keep` accepts. The directory iterator
// has no defined order, so the result is sorted to make it repeatable. A missing or unreadable
// folder throws, and linked folders are not entered.
template <class Keep>
std::vector<std::string> ListRecursive(const std::string& path, Keep keep) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(path))) {
        if (keep(entry)) out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// R is taken from `failed`, not from the body, so a body may return a plain value where R is an
// optional. The error text is appended after `names`, so the highest placeholder in `text` must be
// the one for the error: {1} with one name, {2} with two. Only exceptions derived from
// std::exception are caught.
template <class R, class Body, class... Names>
R GameUtility::Guarded(R failed, Body&& body, std::string_view text, const Names&... names) {
    try {
        return body();
    } catch (const std::exception& ex) {
        Logger::LogError(text, names..., ex.what());
        return failed;
    }
}

GameUtility::GameUtility() { HOTFIX_CTOR(GameUtilityHooks, this); }

std::string GameUtility::FormatToEnginePath(const std::string& path) {
    HOTFIX(GameUtilityHooks, FormatToEnginePath_0, std::string, path);
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string GameUtility::FormatToSysFilePath(const std::string& path) {
    HOTFIX(GameUtilityHooks, FormatToSysFilePath_0, std::string, path);
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// Turns a full path under the data folder into one starting with "Assets"; any other path gives no
// value. With the data path "/p/Assets", "/p/Assets/a/b.png" becomes "Assets/a/b.png".
std::optional<std::string> GameUtility::FullPathToAssetPath(const std::string& full_path) {
    HOTFIX(GameUtilityHooks, FullPathToAssetPath_0, std::optional<std::string>, full_path);
    std::string path = FormatToEnginePath(full_path);
    const std::string& dataPath = engine::Application::dataPath();
    // The test for an empty data path also protects the loop below: searching for an empty string
    // hits at pos itself, so pos would never advance.
    if (dataPath.empty() || path.rfind(dataPath, 0) != 0) return std::nullopt;
    std::string rest;
    // Copies the stretches between occurrences of the data path, which removes each occurrence and
    // not just the leading one.
    for (std::size_t pos = 0;;) {
        const std::size_t hit = path.find(dataPath, pos);
        rest.append(path, pos, hit == std::string::npos ? std::string::npos : hit - pos);
        if (hit == std::string::npos) break;
        pos = hit + dataPath.size();
    }
    return std::string(AssetsFolderName) + rest;
}

std::string GameUtility::GetFileExtension(const std::string& path) {
    HOTFIX(GameUtilityHooks, GetFileExtension_0, std::string, path);
    std::string ext = fs::u8path(path).extension().string();
    // The extension keeps its dot, so "Icon.PNG" gives ".png". The lambda takes unsigned char
    // because std::tolower is undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Only an empty path gives no value; a missing folder throws. Entries of `extensions` are compared
// with the lower-case result of GetFileExtension, so they must be written like ".png". An empty
// list matches nothing, or every file when `exclude` is set.
GameUtility::Paths GameUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                        const std::optional<std::vector<std::string>>& extensions,
                                                        bool exclude) {
    HOTFIX(GameUtilityHooks, GetSpecifyFilesInFolder_0, Paths, path, extensions, exclude);
    if (path.empty()) return std::nullopt;
    return ListRecursive(path, [&](const fs::directory_entry& e) {
        if (!e.is_regular_file()) return false;
        // Without a list every regular file passes, and `exclude` has no effect.
        // GetAllFilesInFolder relies on this.
        if (!extensions) return true;
        const std::string ext = GetFileExtension(e.path().string());
        const bool listed = std::find(extensions->begin(), extensions->end(), ext) != extensions->end();
        return exclude ? !listed : listed;
    });
}

GameUtility::Paths GameUtility::GetSpecifyFilesInFolder(const std::string& path, const std::string& pattern) {
    HOTFIX(GameUtilityHooks, GetSpecifyFilesInFolder_1, Paths, path, pattern);
    if (path.empty()) return std::nullopt;
    return ListRecursive(path, [&](const fs::directory_entry& e) {
        // The pattern is held against the file name alone, not the folders before it, and case
        // counts: "*.png" does not match "A.PNG".
        return e.is_regular_file() && ::fnmatch(pattern.c_str(), e.path().filename().c_str(), 0) == 0;
    });
}

GameUtility::Paths GameUtility::GetAllFilesInFolder(const std::string& path) {
    HOTFIX(GameUtilityHooks, GetAllFilesInFolder_0, Paths, path);
    return GetSpecifyFilesInFolder(path, std::nullopt, false);
}

// The start folder itself is not in the result. A link to a folder is listed, because is_directory
// follows links, but its contents are not.
GameUtility::Paths GameUtility::GetAllDirsInFolder(const std::string& path) {
    HOTFIX(GameUtilityHooks, GetAllDirsInFolder_0, Paths, path);
    return ListRecursive(path, [](const fs::directory_entry& e) { return e.is_directory(); });
}

void GameUtility::CheckFileAndCreateDirWhenNeeded(const std::string& filePath) {
    HOTFIX(GameUtilityHooks, CheckFileAndCreateDirWhenNeeded_0, void, filePath);
    if (filePath.empty()) return;
    const fs::path dir = fs::u8path(filePath).parent_path();
    // A bare file name has an empty parent and needs no folder. A failure throws, which the Safe
    // writers catch through Guarded.
    if (!dir.empty() && !fs::exists(dir)) fs::create_directories(dir);
}

// Takes the whole path as the folder, where CheckFileAndCreateDirWhenNeeded drops the last part as
// a file name.
void GameUtility::CheckDirAndCreateWhenNeeded(const std::string& folderPath) {
    HOTFIX(GameUtilityHooks, CheckDirAndCreateWhenNeeded_0, void, folderPath);
    if (folderPath.empty()) return;
    const fs::path dir = fs::u8path(folderPath);
    if (!fs::exists(dir)) fs::create_directories(dir);
}

bool GameUtility::SafeWriteAllBytes(const std::string& outFile, const Bytes& outBytes) {
    HOTFIX(GameUtilityHooks, SafeWriteAllBytes_0, bool, outFile, outBytes);
    if (outFile.empty()) return false;
    return Guarded(
        false,
        [&] {
            // The folder comes first because the temporary file is created beside the target and
            // needs it to exist.
            CheckFileAndCreateDirWhenNeeded(outFile);
            ClearAttributes(fs::u8path(outFile));
            WriteWhole(fs::u8path(outFile), reinterpret_cast<const char*>(outBytes.data()), outBytes.size());
            return true;
        },
        "SafeWriteAllBytes failed! path = {0} with err = {1}", outFile);
}

// Ends every line with '\n', the last one too: "a" and "b" are written as "a\nb\n", which
// SafeReadAllLines splits into the same two lines. An empty list writes an empty file.
bool GameUtility::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines) {
    HOTFIX(GameUtilityHooks, SafeWriteAllLines_0, bool, outFile, outLines);
    if (outFile.empty()) return false;
    return Guarded(
        false,
        [&] {
            std::string text;
            for (const auto& line : outLines) {
                text += line;
                text += '\n';
            }
            CheckFileAndCreateDirWhenNeeded(outFile);
            ClearAttributes(fs::u8path(outFile));
            WriteWhole(fs::u8path(outFile), text.data(), text.size());
            return true;
        },
        "SafeWriteAllLines failed! path = {0} with err = {1}", outFile);
}

bool GameUtility::SafeWriteAllText(const std::string& outFile, const std::string& text) {
    HOTFIX(GameUtilityHooks, SafeWriteAllText_0, bool, outFile, text);
    if (outFile.empty()) return false;
    return Guarded(
        false,
        [&] {
            CheckFileAndCreateDirWhenNeeded(outFile);
            ClearAttributes(fs::u8path(outFile));
            WriteWhole(fs::u8path(outFile), text.data(), text.size());
            return true;
        },
        "SafeWriteAllText failed! path = {0} with err = {1}", outFile);
}

// No value means an empty path, a missing file or a logged read error. An existing empty file
// gives an empty vector instead, so callers can tell the two apart.
std::optional<GameUtility::Bytes> GameUtility::SafeReadAllBytes(const std::string& inFile) {
    HOTFIX(GameUtilityHooks, SafeReadAllBytes_0, std::optional<Bytes>, inFile);
    if (inFile.empty() || !Exists(inFile)) return std::nullopt;
    return Guarded(
        std::optional<Bytes>(),
        [&] {
            // Reading a read-only file also leaves it writable for its owner; if that change is
            // refused, the read counts as failed.
            ClearAttributes(fs::u8path(inFile));
            const std::string text = ReadWhole(fs::u8path(inFile));
            return Bytes(text.begin(), text.end());
        },
        "SafeReadAllBytes failed! path = {0} with err = {1}", inFile);
}

std::optional<std::vector<std::string>> GameUtility::SafeReadAllLines(const std::string& inFile) {
    HOTFIX(GameUtilityHooks, SafeReadAllLines_0, std::optional<std::vector<std::string>>, inFile);
    if (inFile.empty() || !Exists(inFile)) return std::nullopt;
    return Guarded(
        std::optional<std::vector<std::string>>(),
        [&] {
            ClearAttributes(fs::u8path(inFile));
            return SplitLines(ReadWhole(fs::u8path(inFile)));
        },
        "SafeReadAllLines failed! path = {0} with err = {1}", inFile);
}

std::optional<std::string> GameUtility::SafeReadAllText(const std::string& inFile) {
    HOTFIX(GameUtilityHooks, SafeReadAllText_0, std::optional<std::string>, inFile);
    if (inFile.empty() || !Exists(inFile)) return std::nullopt;
    return Guarded(
        std::optional<std::string>(),
        [&] {
            ClearAttributes(fs::u8path(inFile));
            return ReadWhole(fs::u8path(inFile));
        },
        "SafeReadAllText failed! path = {0} with err = {1}", inFile);
}

void GameUtility::DeleteDirectory(const std::string& dirPath) {
    HOTFIX(GameUtilityHooks, DeleteDirectory_0, void, dirPath);
    const fs::path dir = fs::u8path(dirPath);
    // Throws when the folder does not exist, which is why SafeClearDir and SafeDeleteDir test for
    // it first.
    for (const auto& entry : fs::directory_iterator(dir)) {
        // A link to a folder goes to the other branch, where only the link is removed; recursing
        // into it would delete files outside this tree.
        if (entry.is_directory() && !entry.is_symlink()) {
            DeleteDirectory(entry.path().string());
        } else {
            ClearAttributes(entry.path());
            fs::remove(entry.path());
        }
    }
    // fs::remove takes only an empty folder, so this has to come after the loop. An error on the
    // way leaves the folder partly emptied.
    fs::remove(dir);
}

// Leaves an existing but empty folder behind, creating it when it was missing. An empty path
// counts as success and touches nothing.
bool GameUtility::SafeClearDir(const std::string& folderPath) {
    HOTFIX(GameUtilityHooks, SafeClearDir_0, bool, folderPath);
    if (folderPath.empty()) return true;
    return Guarded(
        false,
        [&] {
            if (fs::exists(fs::u8path(folderPath))) DeleteDirectory(folderPath);
            fs::create_directories(fs::u8path(folderPath));
            return true;
        },
        "SafeClearDir failed! path = {0} with err = {1}", folderPath);
}

bool GameUtility::SafeDeleteDir(const std::string& folderPath) {
    HOTFIX(GameUtilityHooks, SafeDeleteDir_0, bool, folderPath);
    if (folderPath.empty()) return true;
    return Guarded(
        false,
        [&] {
            if (fs::exists(fs::u8path(folderPath))) DeleteDirectory(folderPath);
            return true;
        },
        "SafeDeleteDir failed! path = {0} with err: {1}", folderPath);
}

// The goal is that no file is left at the path, so a missing file and an empty path both count as
// success.
bool GameUtility::SafeDeleteFile(const std::string& filePath) {
    HOTFIX(GameUtilityHooks, SafeDeleteFile_0, bool, filePath);
    if (filePath.empty()) return true;
    return Guarded(
        false,
        [&] {
            const fs::path path = fs::u8path(filePath);
            if (fs::exists(path)) {
                ClearAttributes(path);
                // fs::remove would silently delete an empty folder, so folders are turned into an
                // error here.
                if (fs::is_directory(path)) throw std::runtime_error("is a directory");
                fs::remove(path);
            }
            return true;
        },
        "SafeDeleteFile failed! path = {0} with err: {1}", filePath);
}

bool GameUtility::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName) {
    HOTFIX(GameUtilityHooks, SafeRenameFile_0, bool, sourceFileName, destFileName);
    if (sourceFileName.empty() || destFileName.empty()) return false;
    return Guarded(
        false,
        [&] {
            const fs::path source = fs::u8path(sourceFileName);
            // A missing source counts as success and leaves the destination as it was, so true
            // does not prove that a file was moved. SafeCopyFile answers false in the same case.
            if (!fs::exists(source)) return true;
            // SafeDeleteFile reports by its result, not by an exception; the throw carries its
            // failure into this operation's own log entry and result.
            if (!SafeDeleteFile(destFileName)) throw std::runtime_error("cannot replace " + destFileName);
            ClearAttributes(source);
            fs::rename(source, fs::u8path(destFileName));
            return true;
        },
        "SafeRenameFile failed! path = {0} with err: {1}", sourceFileName);
}

bool GameUtility::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
    HOTFIX(GameUtilityHooks, SafeCopyFile_0, bool, fromFile, toFile);
    if (fromFile.empty() || toFile.empty()) return false;
    return Guarded(
        false,
        [&] {
            const fs::path from = fs::u8path(fromFile);
            // Checked before the destination is deleted, so a missing source costs nothing. This
            // false is not logged.
            if (!fs::exists(from)) return false;
            CheckFileAndCreateDirWhenNeeded(toFile);
            if (!SafeDeleteFile(toFile)) throw std::runtime_error("cannot replace " + toFile);
            // Copied through a temporary file so the destination is whole or absent.
            const std::string bytes = ReadWhole(from);
            WriteWhole(fs::u8path(toFile), bytes.data(), bytes.size());
            return true;
        },
        "SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}", fromFile, toFile);
}

void GameUtility::GetScreenShotPath(std::function<void(std::string)> ac) {
    HOTFIX(GameUtilityHooks, GetScreenShotPath_0, void, this, ac);
    StartCoroutine(CaptureScreen(std::move(ac)));
}

// Stays a plain function around the hook slot; the co_await steps are in CaptureScreenBody, since
// a coroutine cannot use an ordinary return.
engine::Routine GameUtility::CaptureScreen(std::function<void(std::string)> ac) {
    HOTFIX(GameUtilityHooks, CaptureScreen_0, engine::Routine, this, ac);
    return CaptureScreenBody(std::move(ac));
}

engine::Routine GameUtility::CaptureScreenBody(std::function<void(std::string)> ac) {
    // The counter is stored before the capture, so a failed shot still uses up its number. With
    // nothing stored, the first file is "shot_1.png".
    const int index = engine::PlayerPrefs::GetInt(SCREENSHOT_INDEX_KEY, 0) + 1;
    engine::PlayerPrefs::SetInt(SCREENSHOT_INDEX_KEY, index);
    const std::string name = "shot_" + std::to_string(index) + ".png";
    const std::string path = engine::Application::temporaryCachePath() + "/" + name;
    if (Exists(path)) {
        fs::remove(fs::u8path(path));
        Logger::Log(name + " deleted first!");
    }

    // The pixels are read once the frame has been drawn; earlier, the picture could be incomplete.
    co_await engine::WaitForEndOfFrame{};
    engine::Texture2D image(engine::Screen::width(), engine::Screen::height(), engine::TextureFormat::RGB24, false);
    image.ReadPixels(0, 0, engine::Screen::width(), engine::Screen::height(), 0, 0);
    image.Apply();

    // Encoding and writing wait one frame, so their cost does not fall into the same frame as the
    // pixel read.
    co_await engine::NextFrame{};
    const std::vector<std::uint8_t> png = image.EncodeToPNG();
    CheckFileAndCreateDirWhenNeeded(path);
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer and records a failure in the stream state, so the one test below
    // covers opening, writing and flushing.
    out.close();
    if (!out) {
        Logger::LogError("Screenshot failed: cannot write " + path);
        // `ac` is not called after a failed write; the log entry is the only sign of it.
        co_return;
    }
    Logger::Log("Screenshot saved: " + path);
    if (ac) ac(path);
}
