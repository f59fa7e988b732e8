#pragma once
// VersionRules: which copy of the version files counts, and what is written back.
//
// The application version in use is always the packaged one; the persistent copy (the version
// that ran last) only detects an upgrade, after which every downloaded bundle is discarded. The
// resource version is the persistent copy when it is strictly newer than the packaged one, else
// the packaged one. Both rules write their result to the persistent copy and hand it to the
// channel manager.
//
// The packaged text comes from the caller (the launch chain and the update driver read it
// through the bundle manager's packaged-file request); ReadPackagedText is the plain file read
// for callers without one. Both data folders keep these files in their "AssetBundles" subfolder.
// Main thread only.
#include <string>
#include <string_view>

class VersionRules {
public:
    struct LocalResVersion {
        std::string clientAppVersion;
        std::string clientResVersion;
        std::string resVersionPath;  // the persistent "res_version.bytes"
    };

    // The application-version rule; returns the version in use (the packaged text).
    static std::string ApplyAppVersionRule(const std::string& streamingAppVersion);
    // The resource-version rule (the first step of the update check).
    static LocalResVersion ApplyResVersionRule(const std::string& streamingResVersion);

    // The persistent "AssetBundles" folder and a file in it.
    static std::string PersistentBundleFolder();
    static std::string PersistentFilePath(std::string_view fileName);
    static std::string PackagedFilePath(std::string_view fileName);
    // A file's whole text; the empty text when it is missing or cannot be read.
    static std::string ReadPackagedText(std::string_view fileName);
    static std::string ReadPersistentText(std::string_view fileName);
};
