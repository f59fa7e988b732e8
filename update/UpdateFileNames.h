#pragma once
// UpdateFileNames: which relative names an update may write under the persistent "AssetBundles"
// folder. Names come from the server's manifest, so each one is checked lexically before it is
// used anywhere: "/"-separated components, none empty, "." or "..", no leading "/", no "\",
// no drive prefix, no control bytes, at most MAX_COMPONENT_BYTES per component and
// MAX_NAME_BYTES in all. A name that passes is then checked against the files the shell keeps for
// itself (compared without regard to case, as some device file systems do): the version and
// channel files, the journal and its temporary files, the staging folder, the size list, the
// manifest bundle "AssetBundles" (a bundle may not take its name) and the temporary names of the
// shell's whole-file writes (".<name>.<16 hex digits>.tmp"). Pure string work; callers log.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UpdateFileNames {
public:
    static constexpr std::size_t MAX_COMPONENT_BYTES = 255;
    static constexpr std::size_t MAX_NAME_BYTES = 1024;

    // Why `name` cannot be a bundle of a manifest; none when it can.
    static std::optional<std::string> BundleNameError(std::string_view name);
    // Why a manifest listing `names` cannot be stored: a name that is refused, a name listed twice
    // (case aside), or a name that is also the folder of another ("a" and "a/b"), which could never
    // both be files. None when every bundle it lists can be on the device.
    static std::optional<std::string> ManifestNamesError(const std::vector<std::string>& names);
    // A name the update stages and moves into place: a bundle name, or one of the two files the
    // commit writes itself ("res_version.bytes" and the manifest bundle "AssetBundles").
    static bool IsStagedName(std::string_view name);
    // Whether a file name (one component) is the temporary name of a whole-file write.
    static bool IsTemporaryName(std::string_view fileName);

private:
    static std::optional<std::string> LexicalError(std::string_view name);
    static bool IsReserved(std::string_view name);
};
