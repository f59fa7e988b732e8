// The bundle-name rule shared by the pack tool and the shell.
#include <gtest/gtest.h>

#include "engine/assets/BundleNaming.h"

namespace engine {
namespace {

// Compares bundle names and path conversions with fixed answers. A name drops the package prefix,
// turns to lower case, loses its spaces, gets an underscore for the dot and ends in the suffix, so
// "UI/Main Menu.bytes" becomes "ui/mainmenu_bytes.assetbundle". The prefix match respects case, so
// "assets/AssetsPackage/Lua" keeps its folders.
TEST(BundleNaming, NamesFromAssetAndPackagePaths) {
    const struct {
        const char* path;
        const char* name;
        bool notPackage;
    } cases[] = {
        {"Assets/AssetsPackage/Lua", "lua.assetbundle", false},
        {"Assets/AssetsPackage/AssetsMap.bytes", "assetsmap_bytes.assetbundle", false},
        {"UI/Main Menu.bytes", "ui/mainmenu_bytes.assetbundle", false},
        {"Lua", "lua.assetbundle", false},
        {"Assets/Other/X.bytes", "assets/other/x_bytes.assetbundle", true},
        {"assets/AssetsPackage/Lua", "assets/assetspackage/lua.assetbundle", false},
    };
    for (const auto& c : cases) {
        // Starts as false for each path, so a flag set by an earlier case can't carry over.
        bool notPackage = false;
        auto name = BundleNaming::AssetBundleName(c.path, &notPackage);
        ASSERT_TRUE(name) << c.path;
        EXPECT_EQ(*name, c.name) << c.path;
        EXPECT_EQ(notPackage, c.notPackage) << c.path;
    }
    EXPECT_FALSE(BundleNaming::AssetBundleName(""));
}

TEST(BundleNaming, PackagePathConversions) {
    EXPECT_EQ(BundleNaming::PackagePathToAssetsPath("AssetsMap.bytes"), "Assets/AssetsPackage/AssetsMap.bytes");
    EXPECT_EQ(BundleNaming::AssetsPathToPackagePath("Assets/AssetsPackage/Lua/A.lua.bytes"), "Lua/A.lua.bytes");
    EXPECT_FALSE(BundleNaming::AssetsPathToPackagePath("Assets/Other/A"));
}

}  // namespace
}  // namespace engine
