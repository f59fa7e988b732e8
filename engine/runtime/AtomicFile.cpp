/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target.
 * Write takes its steps in a fixed order: create, write, flush, close, rename, then flush the
 * folder. The first step to fail before or at the rename supplies the error text, and no state is
 * shared between calls.
 */
#include "engine/runtime/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace engine {

namespace {

// write() may take fewer bytes than asked. With 10 bytes and a first write of 4, the next call
// starts at data + 4 with 6 left.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside `target` that nobody else can have prepared: a random name opened with
// O_EXCL, tried again on the rare clash.
int CreateExclusive(const fs::path& target, std::string& tempPath) {
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", rd(), rd());
        tempPath = (target.parent_path() / ("." + target.filename().string() + suffix)).string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A rename is recorded in the folder, so that is flushed too. This is best effort: Write still
// reports success if it fails.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool AtomicFile::Write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error,
                       Folders folders) {
    const fs::path target(path);
    std::error_code ec;
    if (folders == Folders::Create && !target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
    std::string temp;
    const int fd = CreateExclusive(target, temp);
    if (fd < 0) {
        error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // The data is flushed before the rename, so that after a crash the target name cannot lead to
    // contents that never reached the disk.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close and unlink can overwrite errno, so the reason of the first failure is kept here.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) ok = false, savedErrno = errno;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false, savedErrno = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + std::strerror(savedErrno);
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string& error, Folders folders) {
    return Write(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error, folders);
}

}  // namespace engine
