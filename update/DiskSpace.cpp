/*
 * Climbs from the asked folder to the first path that exists and turns what statvfs reports there
 * into bytes.
 */
#include "update/DiskSpace.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "launch/Logger.h"

std::optional<std::uint64_t> DiskSpace::FreeBytes(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::path at = fs::u8path(folder);
    std::error_code ec;
    while (!at.empty() && !fs::exists(at, ec) && at.has_parent_path() && at.parent_path() != at) at = at.parent_path();
    struct statvfs info {};
    if (::statvfs(at.c_str(), &info) != 0) {
        Logger::LogError("Cannot read the free space of " + at.string() + " : " + std::strerror(errno));
        return std::nullopt;
    }
    // Both factors are widened before the multiplication, so it runs in 64 bits: 2,000,000 blocks
    // of 4096 bytes give 8,192,000,000.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}
