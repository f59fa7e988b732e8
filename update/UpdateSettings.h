#pragma once
// UpdateSettings: the limits the hot update keeps whatever a server says, from the "update"
// section of app.json (docs/app-json.md). Every body the updater fetches is bounded by
// `maxBodyBytes`; a transfer fails after `stallSeconds` without a byte and once it falls below
// `floorBytesPerSecond` over its size (the deadline is `floorGraceSeconds` plus the size, listed
// or received, over the floor rate); the server addresses may use only `allowedSchemes`; an update
// starts only when its listed size plus `diskMarginBytes` fits the persistent folder's free space.
// A missing section gives the defaults; a member of the wrong type or out of range is logged and
// keeps its default.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AppConfig;
}

struct UpdateSettings {
    static constexpr std::uint64_t DEFAULT_MAX_BODY_BYTES = 512ull * 1024 * 1024;
    static constexpr std::uint64_t DEFAULT_FLOOR_BYTES_PER_SECOND = 4096;
    static constexpr int DEFAULT_FLOOR_GRACE_SECONDS = 30;
    static constexpr int DEFAULT_STALL_SECONDS = 30;
    static constexpr std::uint64_t DEFAULT_DISK_MARGIN_BYTES = 4ull * 1024 * 1024;
    // A body over its size-list figure by more than this logs a warning (it is still accepted up
    // to maxBodyBytes; the manifest's hash decides).
    static constexpr std::uint64_t LISTED_SIZE_SLACK_BYTES = 64 * 1024;

    std::uint64_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
    std::uint64_t floorBytesPerSecond = DEFAULT_FLOOR_BYTES_PER_SECOND;
    int floorGraceSeconds = DEFAULT_FLOOR_GRACE_SECONDS;
    int stallSeconds = DEFAULT_STALL_SECONDS;
    std::uint64_t diskMarginBytes = DEFAULT_DISK_MARGIN_BYTES;
    std::vector<std::string> allowedSchemes{"http", "https"};

    static UpdateSettings FromConfig(const engine::AppConfig& config);
    static UpdateSettings Parse(std::string_view sectionJson);

    // Whether `url` starts with an allowed scheme and "://" (case aside).
    bool IsAllowedUrl(std::string_view url) const;
};
