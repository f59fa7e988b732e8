/*
 * Receives a response body piece by piece, into memory or into a file, and feeds the same bytes to
 * a running XXH3-128 state. An open descriptor decides the target: without OpenFile or
 * OpenPartial, Append collects the bytes in memory. Opening comes first, then appends, then Close
 * or Discard. Close keeps the path, so a closed file can still be removed by Discard. The device
 * and inode noted at opening let that removal tell this sink's file from a later one at the same
 * path.
 */
#include "engine/web/BodySink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <xxhash.h>

namespace engine {

namespace fs = std::filesystem;

struct BodySink::HashState {
    XXH3_state_t* state = XXH3_createState();
    HashState() { XXH3_128bits_reset(state); }
    ~HashState() { XXH3_freeState(state); }
};

BodySink::BodySink() : hash_(std::make_unique<HashState>()) {}

// Only closes the descriptor: the file stays on disk unless Discard was called.
BodySink::~BodySink() {
    if (fd_ >= 0) ::close(fd_);
}

bool BodySink::OpenFile(const std::string& path) {
    path_ = path;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // A file of this name (an earlier try, a kill) is replaced, and a link is never followed.
    fs::remove(target, ec);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "Cannot write " + path + ": " + std::strerror(errno);
        // With no path kept, toFile() is false and Discard touches nothing at a path this sink
        // failed to create.
        path_.clear();
        return false;
    }
    NoteIdentity();
    return true;
}

// An inode number is unique only within its device, so RemoveOwnFile compares both.
void BodySink::NoteIdentity() {
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
        device_ = static_cast<std::uint64_t>(info.st_dev);
        inode_ = static_cast<std::uint64_t>(info.st_ino);
    }
}

bool BodySink::OpenPartial(const std::string& path, std::uint64_t ceiling) {
    // No O_CREAT: only a file that is there is continued, and a link is never followed.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return OpenFile(path);
    struct stat info {};
    const auto size = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    // With a ceiling of 1000, a file of 999 bytes is continued and one of 1000 is started over. A
    // failed fstat leaves size at 0 and also starts over.
    if (!S_ISREG(info.st_mode) || size == 0 || (ceiling > 0 && size >= ceiling)) {
        ::close(fd);
        return OpenFile(path);
    }
    path_ = path;
    fd_ = fd;
    NoteIdentity();
    // The kept bytes must enter the hash first, since hash() covers the whole body. pread leaves
    // the file offset alone, so the seek is what makes appends follow the kept bytes; an end other
    // than `size` means the file changed meanwhile.
    if (!HashExisting(size) || ::lseek(fd_, 0, SEEK_END) != static_cast<off_t>(size)) {
        // Unreadable: the whole body is fetched into the emptied file.
        Reset();
        return error_.empty();
    }
    size_ = size;
    resumed_ = size;
    return true;
}

bool BodySink::HashExisting(std::uint64_t size) {
    std::vector<char> chunk(256 * 1024);
    std::uint64_t offset = 0;
    while (offset < size) {
        const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // End of file before `size` counts as a failure too, because the hash would miss bytes.
        if (n <= 0) return false;
        XXH3_128bits_update(hash_->state, chunk.data(), static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

void BodySink::RemoveOwnFile() {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0) return;
    if (static_cast<std::uint64_t>(info.st_dev) == device_ && static_cast<std::uint64_t>(info.st_ino) == inode_)
        ::unlink(path_.c_str());
}

void BodySink::Reserve(std::size_t bytes) {
    if (fd_ < 0) bytes_.reserve(bytes);
}

bool BodySink::Append(const void* data, std::size_t size) {
    if (size == 0) return true;
    XXH3_128bits_update(hash_->state, data, size);
    size_ += size;
    if (fd_ < 0) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return true;
    }
    const auto* p = static_cast<const char*>(data);
    // write may take only part of the bytes, so the loop advances until none are left; an
    // interrupted call is repeated.
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "Cannot write " + path_ + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void BodySink::Reset() {
    XXH3_128bits_reset(hash_->state);
    size_ = 0;
    resumed_ = 0;
    bytes_.clear();
    if (fd_ >= 0) {
        if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) error_ = "Cannot rewind " + path_;
    }
}

bool BodySink::Close() {
    if (fd_ < 0) return error_.empty();
    // The write-back starts now, without waiting for it: whoever commits the file waits later.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    // An earlier error, from Append for example, is kept and still makes Close return false.
    if (!ok && error_.empty()) error_ = "Cannot write " + path_ + ": " + std::strerror(errno);
    return ok && error_.empty();
}

void BodySink::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) RemoveOwnFile();
    path_.clear();
    // The swap gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(bytes_);
}

Hash128 BodySink::hash() const {
    const XXH128_hash_t h = XXH3_128bits_digest(hash_->state);
    return Hash128(h.high64, h.low64);
}

}  // namespace engine
