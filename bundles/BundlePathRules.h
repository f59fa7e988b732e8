#pragma once
// BundlePathRules: whether a relative name (a bundle name, a file name from a manifest, a size
// list, the asset map or a caller) stays inside the folder it is joined to. Names come from
// downloaded files, so a name that could climb out ("..", a rooted path, a drive prefix, a NUL)
// is refused before it becomes a location. Pure string work; the caller logs.
#include <string_view>

namespace AssetBundles {

class BundlePathRules {
public:
    // True for an empty name and for a relative name none of whose "/" or "\" separated parts is
    // "..", that starts with neither separator nor a drive prefix ("C:") and holds no NUL.
    static bool IsContainedName(std::string_view name);
};

}  // namespace AssetBundles
