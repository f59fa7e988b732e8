#pragma once
// BodySink: where the web worker puts one response body as it arrives: in memory, or streamed to
// a file so that a large body never sits whole in memory. Either way the XXH3-128 of the body is
// kept as it goes, so a caller can check a streamed body without reading it back. A file is
// created new (its folder made as needed, never through a planted link, an earlier file of the
// name replaced) or, for a resumed body, an earlier partial is continued; a sink that fails or
// is discarded removes it. Web worker thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Hash128.h"

namespace engine {

class BodySink {
public:
    BodySink();
    ~BodySink();
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;

    // Streams to `path` from now on; false with the reason in error() when it cannot be created.
    bool OpenFile(const std::string& path);
    // Like OpenFile, but a regular file already at `path` (never through a link) shorter than
    // `ceiling` (0: any size) is kept as the body's first bytes: they count in size() and hash(),
    // and what is appended follows them. resumed() tells how many were kept; Reset drops them.
    bool OpenPartial(const std::string& path, std::uint64_t ceiling);
    std::uint64_t resumed() const { return resumed_; }
    void Reserve(std::size_t bytes);
    // False with the reason in error() when the file cannot take the bytes.
    bool Append(const void* data, std::size_t size);
    // Forgets what was received (a redirect's body is not the answer).
    void Reset();
    // Closes the file (its write-back started); false when the last writes failed.
    bool Close();
    // Closes and removes the file, drops the memory.
    void Discard();

    std::uint64_t size() const { return size_; }
    Hash128 hash() const;
    std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }
    const std::string& error() const { return error_; }
    bool toFile() const { return fd_ >= 0 || !path_.empty(); }

private:
    struct HashState;
    std::unique_ptr<HashState> hash_;
    std::vector<std::uint8_t> bytes_;
    // Removes the file only while the path still names the file this sink made: a later transfer
    // to the same path may have replaced it.
    void RemoveOwnFile();

    std::string path_;
    int fd_ = -1;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t resumed_ = 0;
    std::string error_;
    // Reads the kept file from its start into the hash; false when it cannot be read.
    bool HashExisting(std::uint64_t size);
    void NoteIdentity();
};

}  // namespace engine
