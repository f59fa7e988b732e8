#pragma once
// engine::AtomicFile: files that other runs read are written whole or not at all. The bytes go to
// a fresh temporary file beside the target, created exclusively (O_CREAT | O_EXCL | O_NOFOLLOW:
// an existing name, a planted link included, is never opened or followed), flushed to disk, then
// renamed over the target; on any failure the temporary file is removed and the target is
// untouched. Any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    enum class Folders { MustExist, Create };
    // False with the reason in `error` on failure.
    static bool Write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error,
                      Folders folders = Folders::MustExist);
    static bool Write(const std::string& path, std::string_view bytes, std::string& error,
                      Folders folders = Folders::MustExist);
};

}  // namespace engine
