#pragma once
// BuildUtils: the file names of the packaged and persistent data that every build shares, and
// the version comparison. A version is at least three "."-separated fields, the first three
// decimal 32-bit integers (a sign and surrounding white space allowed); later fields are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bundles/AssetBundleConfig.h"

class BuildUtils {
public:
    static constexpr const char* ManifestBundleName = AssetBundles::AssetBundleConfig::AssetBundlesFolderName;
    static constexpr const char* ChannelNameFileName = "channel_name.bytes";
    static constexpr const char* AppVersionFileName = "app_version.bytes";
    static constexpr const char* ResVersionFileName = "res_version.bytes";
    static constexpr const char* AssetBundlesSizeFileName = "assetbundls_size.bytes";

    // True only when targetVersion is newer than sourceVersion. A missing version, one with fewer
    // than three fields or one whose first three fields do not parse answers false; a field that
    // does not parse also logs an error.
    static bool CheckIsNewVersion(const std::optional<std::string>& sourceVersion,
                                  const std::optional<std::string>& targetVersion);

    // A decimal 32-bit integer with an optional sign and surrounding white space; nothing
    // otherwise, with the reason in *error.
    static std::optional<std::int32_t> ParseInt32(std::string_view text, std::string* error = nullptr);
    static std::string_view TrimWhiteSpace(std::string_view text);
};
