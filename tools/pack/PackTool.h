#pragma once
// PackTool: `gameshell pack`: builds the bundles of a project folder (PROJECT/Assets/AssetsPackage)
// by its pack rules, the asset-path map and its bundle, the manifest bundle "AssetBundles", the
// size list and the version files, into a packaged-data folder and/or a resource-server folder.
// The same input gives the same bytes. Layouts in docs/formats.md.
#include <string>
#include <vector>

namespace tools {

struct PackOptions {
    std::string projectDir;
    std::string packagedDir;  // receives <dir>/AssetBundles/...; empty: not written
    std::string serverDir;    // receives <dir>/...; empty: not written
    std::string version = "1.0.0";
    std::string appVersion;  // empty: the same as `version`
    std::string channel;     // written as channel_name.bytes into the packaged data when given
    std::string rulesFile;   // empty: PROJECT/PackRules.json when it exists
    // Ed25519 private keys (PEM files): the server folder's manifest, size list and resource
    // version get a "<name>.sig" beside them, signed with each; `rollback` states in them that
    // this version replaces a newer one on purpose.
    std::vector<std::string> signKeyFiles;
    bool rollback = false;
};

struct PackSummary {
    std::size_t assetCount = 0;
    std::vector<std::string> bundles;  // the manifest's bundle names, in order
};

class PackTool {
public:
    // False with the reason in `error`; nothing is half-written per file (each file is written
    // whole under a temporary name and renamed).
    static bool Pack(const PackOptions& options, PackSummary& summary, std::string& error);

    // At least three dot-separated decimal fields, such as 1.0.0.
    static bool IsVersion(const std::string& text);

private:
    static bool PackChecked(const PackOptions& options, PackSummary& summary, std::string& error);
};

// The command line: `args` are the words after "pack". Returns the process exit code.
int RunPack(const std::vector<std::string>& args);

}  // namespace tools
