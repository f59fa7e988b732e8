#pragma once
// DiskSpace: the free space of the file system holding a folder, as an unprivileged writer can use
// it (statvfs's f_bavail blocks). A folder that does not exist yet is measured at its nearest
// existing parent, where it will be created.
#include <cstdint>
#include <optional>
#include <string>

class DiskSpace {
public:
    // None (logged) when the file system cannot be asked.
    static std::optional<std::uint64_t> FreeBytes(const std::string& folder);
};
