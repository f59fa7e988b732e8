// The path rules, the asset-path map and the manifest over real files in temporary folders.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"

#include "bundles/AssetBundleUtility.h"
#include "bundles/AssetsPathMapping.h"
#include "bundles/Manifest.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleNaming.h"
#include "tests/bundles/BundleFixture.h"

namespace fs = std::filesystem;

namespace bundletest {
namespace {

using AssetBundles::AssetBundleUtility;
using AssetBundles::AssetsPathMapping;
using AssetBundles::Manifest;

using PathRulesTest = BundleTest;

// The same lookup is asked before and after the file appears and must change its answer, so the
// choice between the packaged and the persistent copy is made at call time from what is on disk.
TEST_F(PathRulesTest, FolderLocationsAndThePersistentCopyFirst) {
    // An empty name is accepted and gives the folder itself, unlike the names of the next test,
    // which give an empty string.
    EXPECT_EQ(AssetBundleUtility::GetPersistentDataPath(""), Persistent());
    EXPECT_EQ(AssetBundleUtility::GetStreamingAssetsDataPath(""), Packaged());
    EXPECT_EQ(AssetBundleUtility::GetStreamingAssetsFilePath("ui/main.assetbundle"), Packaged("ui/main.assetbundle"));
    EXPECT_EQ(AssetBundleUtility::GetPersistentFilePath("lua.assetbundle"), "file://" + Persistent("lua.assetbundle"));

    EXPECT_FALSE(AssetBundleUtility::CheckPersistentFileExsits("lua.assetbundle"));
    EXPECT_EQ(AssetBundleUtility::GetAssetBundleFileUrl("lua.assetbundle"), Packaged("lua.assetbundle"));
    // One byte is enough, because the lookup depends on a file being present and not on it holding
    // a valid bundle.
    WriteFile(Persistent("lua.assetbundle"), ToBytes("x"));
    EXPECT_TRUE(AssetBundleUtility::CheckPersistentFileExsits("lua.assetbundle"));
    EXPECT_EQ(AssetBundleUtility::GetAssetBundleFileUrl("lua.assetbundle"), "file://" + Persistent("lua.assetbundle"));
    // A folder of that name is not a copy.
    fs::create_directories(Persistent("dir.assetbundle"));
    EXPECT_EQ(AssetBundleUtility::GetAssetBundleFileUrl("dir.assetbundle"), Packaged("dir.assetbundle"));
    // Falling back to the packaged location is a normal outcome, so no step above may log an
    // error.
    EXPECT_TRUE(log.Errors().empty());
}

// A refused name must give an empty location and a logged reason from these functions, so a caller
// has to test for the empty string before using the result.
TEST_F(PathRulesTest, NamesThatWouldLeaveTheFolderGiveNoLocation) {
    // A real file is placed outside the bundle folder, so a false answer about its existence need
    // not come from the file simply being absent.
    WriteFile(dir / "persistent/secret.bytes", ToBytes("outside"));
    // The names climb or jump out in different ways: directly, through a plain folder, by absolute
    // path, by drive with and without a slash, and with backslashes. In "a/../../secret.bytes" the
    // depth runs 1, 0, -1, so checking only the start of the name would miss it.
    const char* names[] = {
        "../secret.bytes", "a/../../secret.bytes",     "/etc/passwd", "\\server\\share", "C:/Windows/win.ini",
        "c:secret",        "ui\\..\\..\\secret.bytes", ".."};
    for (const char* name : names) {
        // Clearing for each name makes the log check at the end of the loop prove that this name
        // was refused, not an earlier one.
        log.Clear();
        EXPECT_EQ(AssetBundleUtility::GetPersistentDataPath(name), "") << name;
        EXPECT_EQ(AssetBundleUtility::GetPersistentFilePath(name), "") << name;
        EXPECT_EQ(AssetBundleUtility::GetStreamingAssetsDataPath(name), "") << name;
        EXPECT_FALSE(AssetBundleUtility::CheckPersistentFileExsits(name)) << name;
        // The missing persistent copy would normally lead to the packaged folder, but a refused
        // name gets no fallback location either.
        EXPECT_EQ(AssetBundleUtility::GetAssetBundleFileUrl(name), "") << name;
        EXPECT_TRUE(log.Contains("Path leaves the AssetBundles folder, refused : ")) << name;
    }
    // Dots inside names and "." parts stay inside.
    EXPECT_EQ(AssetBundleUtility::GetPersistentDataPath("a..b/./c.bytes"), Persistent("a..b/./c.bytes"));
}

// Traced for "UI/Main Menu.bytes": letters go to lower case, the space is dropped, the dot of the
// extension becomes an underscore and ".assetbundle" is appended, giving
// "ui/mainmenu_bytes.assetbundle". A leading "Assets/AssetsPackage/" is cut off first.
TEST_F(PathRulesTest, BundleNamesOfAssetAndPackagePaths) {
    // The flag marks paths that start with "Assets/" but lie outside the package folder: they are
    // logged and still get a name from their full path. The prefix test is case-sensitive, so
    // "assets/AssetsPackage/Y" counts as a plain relative path, keeps its folders in the name and
    // logs nothing.
    struct Case {
        const char* path;
        const char* name;
        bool logsNotPackage;
    } cases[] = {
        {"Assets/AssetsPackage/Lua", "lua.assetbundle", false},
        {"Assets/AssetsPackage/AssetsMap.bytes", "assetsmap_bytes.assetbundle", false},
        {"UI/Main Menu.bytes", "ui/mainmenu_bytes.assetbundle", false},
        {"Lua", "lua.assetbundle", false},
        {"Assets/Other/X.bytes", "assets/other/x_bytes.assetbundle", true},
        {"assets/AssetsPackage/Y", "assets/assetspackage/y.assetbundle", false},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(AssetBundleUtility::AssetBundlePathToAssetBundleName(c.path), std::optional<std::string>(c.name))
            << c.path;
        EXPECT_EQ(log.Contains("Asset path is not a package path!"), c.logsNotPackage) << c.path;
        // The pack tool names bundles by the engine's rule: both must agree.
        EXPECT_EQ(engine::BundleNaming::AssetBundleName(c.path), std::optional<std::string>(c.name)) << c.path;
    }
    log.Clear();
    // An empty path has no name at all, rather than a bare ".assetbundle", and this is silent.
    EXPECT_EQ(AssetBundleUtility::AssetBundlePathToAssetBundleName(""), std::nullopt);
    EXPECT_TRUE(log.Texts().empty());

    // Converting between the package form and the asset form keeps letter case and extension; the
    // lowering belongs to bundle names.
    EXPECT_EQ(AssetBundleUtility::PackagePathToAssetsPath("Lua/A.lua.bytes"), "Assets/AssetsPackage/Lua/A.lua.bytes");
    EXPECT_TRUE(AssetBundleUtility::IsPackagePath("Assets/AssetsPackage/x"));
    EXPECT_FALSE(AssetBundleUtility::IsPackagePath("Assets/Other/x"));
    EXPECT_EQ(AssetBundleUtility::AssetsPathToPackagePath("Assets/AssetsPackage/Lua/A"), "Lua/A");
    // A path outside the package comes back unchanged, so the return value alone does not tell the
    // caller that nothing was stripped.
    EXPECT_EQ(AssetBundleUtility::AssetsPathToPackagePath("Other/A"), "Other/A");
    EXPECT_TRUE(log.Contains("Asset path is not a package path!"));
}

TEST_F(PathRulesTest, PlatformNames) {
    EXPECT_EQ(AssetBundleUtility::GetPlatformName(engine::RuntimePlatform::IPhonePlayer), "iOS");
    EXPECT_EQ(AssetBundleUtility::GetPlatformName(engine::RuntimePlatform::Android), "Android");
    // Checked before the unsupported platform is asked for, since that call adds the one expected
    // error.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(AssetBundleUtility::GetPlatformName(engine::RuntimePlatform::LinuxPlayer), std::nullopt);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Error platform!!!"});
}

TEST_F(PathRulesTest, MapLineRules) {
    AssetsPathMapping map;
    EXPECT_EQ(map.get_AssetName(), "Assets/AssetsPackage/AssetsMap.bytes");
    EXPECT_EQ(map.get_AssetbundleName(), "assetsmap_bytes.assetbundle");
    // Initialize succeeds although one line is malformed: a line without a comma is logged and
    // skipped. A third field is ignored, a blank line is passed over silently, and both line
    // endings are accepted.
    ASSERT_TRUE(
        map.Initialize("lua.assetbundle,Lua/A.lua.bytes\r\n"
                       "nocomma\r\n"
                       "lua.assetbundle,Lua/B.lua.bytes,extra\r\n"
                       "\r\n"
                       "ui.assetbundle, UI/Spaced.prefab\n"
                       "ui.assetbundle,UI/Cr\rInside\n"));
    // The message quotes the line without its carriage return, which shows the return is stripped
    // before the line is split. Exact equality also proves that the blank line and the extra field
    // logged no error.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"splitArr length < 2 : nocomma"});

    std::string bundle = "stale", asset = "stale";
    // The paths are matched exactly: the space after the comma belongs to the key, so "
    // UI/Spaced.prefab" is found and the trimmed form is not. A carriage return inside a line is
    // kept too, as only the one at the line's end is removed.
    struct Case {
        const char* path;
        bool mapped;
        const char* bundle;
    } cases[] = {
        {"Lua/A.lua.bytes", true, "lua.assetbundle"},  {"Lua/B.lua.bytes", true, "lua.assetbundle"},
        {" UI/Spaced.prefab", true, "ui.assetbundle"}, {"UI/Spaced.prefab", false, ""},
        {"UI/Cr\rInside", true, "ui.assetbundle"},     {"nocomma", false, ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with leftover text, so a failed lookup must be seen to clear them
        // instead of leaving them untouched.
        bundle = asset = "stale";
        EXPECT_EQ(map.MapAssetPath(c.path, bundle, asset), c.mapped) << c.path;
        EXPECT_EQ(bundle, c.bundle) << c.path;
        EXPECT_EQ(asset, c.mapped ? c.path : "") << c.path;
        EXPECT_EQ(map.GetAssetBundleName(c.path), c.mapped ? std::optional<std::string>(c.bundle) : std::nullopt);
    }
    // The list keeps the order of the lines in the map text.
    EXPECT_EQ(map.GetAllAssetNames("lua.assetbundle"),
              (std::vector<std::string>{"Lua/A.lua.bytes", "Lua/B.lua.bytes"}));
    // The addresses are compared because the lookup returns a reference: two unknown bundles must
    // share one empty list.
    const auto* empty1 = &map.GetAllAssetNames("none.assetbundle");
    const auto* empty2 = &map.GetAllAssetNames("other.assetbundle");
    EXPECT_TRUE(empty1->empty());
    EXPECT_EQ(empty1, empty2);

    // A second file merges into the first.
    ASSERT_TRUE(map.Initialize("lua.assetbundle,Lua/C.lua.bytes"));
    // Two paths from the first text plus one from the second make three, so a later Initialize
    // adds to the map and does not replace it.
    EXPECT_EQ(map.GetAllAssetNames("lua.assetbundle").size(), 3u);
}

// The two inputs differ in their return value: empty content logs an error but still returns true,
// while a repeated path returns false.
TEST_F(PathRulesTest, MapStopsAtARepeatedPathAndIgnoresEmptyContent) {
    AssetsPathMapping map;
    EXPECT_TRUE(map.Initialize(""));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"ResourceNameMap empty!!"});
    log.Clear();
    // Lines one and two are stored, line three repeats the path A and ends the reading, and line
    // four is not reached. The first owner of A stays, and a caller that gets false is left with a
    // partly filled map.
    EXPECT_FALSE(map.Initialize("a.assetbundle,A\nb.assetbundle,B\nc.assetbundle,A\nd.assetbundle,D\n"));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(map.GetAssetBundleName("A"), "a.assetbundle");
    EXPECT_EQ(map.GetAssetBundleName("B"), "b.assetbundle");
    EXPECT_EQ(map.GetAssetBundleName("D"), std::nullopt);
    EXPECT_TRUE(map.GetAllAssetNames("c.assetbundle").empty());
}

// Builds a manifest bundle in memory and reads it through the same call the game uses.
// Unload(false) releases the bundle but keeps the objects loaded from it, so the returned manifest
// can still answer queries.
std::shared_ptr<Manifest> ManifestOf(const std::vector<BundleSpec>& specs) {
    auto manifest = std::make_shared<Manifest>();
    auto bundle = engine::AssetBundle::LoadFromMemory(BuildManifestBundle(specs));
    manifest->LoadFromAssetbundle(bundle);
    bundle->Unload(false);
    return manifest;
}

TEST_F(PathRulesTest, ManifestWithoutObjectIsEmpty) {
    Manifest manifest;
    EXPECT_EQ(manifest.get_AssetbundleName(), "AssetBundles");
    EXPECT_EQ(manifest.get_Length(), 0);
    EXPECT_TRUE(manifest.GetAllAssetBundleNames().empty());
    EXPECT_TRUE(manifest.GetAllDependencies("a").empty());
    EXPECT_TRUE(manifest.GetDirectDependencies("a").empty());
    // An unknown bundle gives an invalid hash value, so callers test isValid instead of catching a
    // failure.
    EXPECT_FALSE(manifest.GetAssetBundleHash("a").isValid());
    EXPECT_EQ(manifest.get_assetbundleManifest(), nullptr);
    manifest.LoadFromAssetbundle(nullptr);
    // Exact equality shows that the queries above logged no error; the null bundle is the single
    // cause.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Manifest LoadFromAssetbundle assetbundle null!"});
    // A bundle that holds no manifest keeps what was there.
    auto other = engine::AssetBundle::LoadFromMemory(BuildBundle({"x.assetbundle", {{"X", "x"}}, {}}));
    manifest.LoadFromAssetbundle(other);
    EXPECT_EQ(manifest.get_Length(), 0);
}

TEST_F(PathRulesTest, ManifestQueriesAndComparison) {
    // The dependencies form a chain from a to b to c, so the direct and the full list for a
    // differ: one entry against two.
    const std::vector<BundleSpec> local = {
        {"a.assetbundle", {{"A", "1"}}, {"b.assetbundle"}},
        {"b.assetbundle", {{"B", "1"}}, {"c.assetbundle"}},
        {"c.assetbundle", {{"C", "1"}}, {}},
    };
    auto mine = ManifestOf(local);
    EXPECT_EQ(mine->get_Length(), 3);
    EXPECT_EQ(mine->GetDirectDependencies("a.assetbundle"), std::vector<std::string>{"b.assetbundle"});
    EXPECT_EQ(mine->GetAllDependencies("a.assetbundle"), (std::vector<std::string>{"b.assetbundle", "c.assetbundle"}));
    // The hash is taken over the whole bundle file, which lets downloaded bytes be checked against
    // a manifest entry.
    EXPECT_EQ(mine->GetAssetBundleHash("c.assetbundle"), engine::Hash128::Compute(BuildBundle(local[2])));

    EXPECT_TRUE(mine->CompareTo(ManifestOf(local)).empty());
    // An empty or null server manifest reports no differences, so a missing list does not mark
    // installed bundles as changed.
    EXPECT_TRUE(mine->CompareTo(std::make_shared<Manifest>()).empty());
    EXPECT_TRUE(mine->CompareTo(nullptr).empty());
    // Against the local list, new is added, c has other content, b is gone, and a keeps its
    // content but loses its dependency.
    const std::vector<BundleSpec> server = {
        {"new.assetbundle", {{"N", "1"}}, {}},
        {"c.assetbundle", {{"C", "2"}}, {}},
        {"a.assetbundle", {{"A", "1"}}, {}},
    };
    // The result follows the server's order. The removed b is not reported, and neither is a, so a
    // changed dependency alone does not count as a difference.
    EXPECT_EQ(mine->CompareTo(ManifestOf(server)), (std::vector<std::string>{"new.assetbundle", "c.assetbundle"}));
    // An installed manifest without an object reports every server bundle.
    EXPECT_EQ(std::make_shared<Manifest>()->CompareTo(ManifestOf(server)).size(), 3u);

    // A Lua hook on the name list still decides which names the comparison looks at.
    binding::LuaEnv env;
    std::string err;
    ASSERT_TRUE(env.DoString(R"(native.hotfix("AssetBundles.Manifest", "GetAllAssetBundleNames",
        function(self) return { "c.assetbundle" } end))",
                             "hotfix", &err))
        << err;
    // The same comparison gave two names before the hook. Now new.assetbundle drops out, which
    // shows that CompareTo asks for the names through the hookable method.
    EXPECT_EQ(mine->CompareTo(ManifestOf(server)), std::vector<std::string>{"c.assetbundle"});
    // The hook sits in a registry shared through static calls, so it is cleared here, while the
    // Lua environment still exists, and does not reach later tests.
    binding::HookRegistry::ClearAll();
}

TEST_F(PathRulesTest, ManifestStoresKeptBytesWholeInThePersistentFolder) {
    Manifest manifest;
    // Without kept bytes the save writes no file, so there is no empty manifest for a later start
    // to find.
    manifest.SaveToDiskCahce();
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));
    const Bytes bytes = BuildManifestBundle({{"a.assetbundle", {{"A", "1"}}, {}}});
    manifest.SaveBytes(bytes);
    manifest.SaveToDiskCahce();
    // The expected string is built from iterators, so zero bytes inside the bundle are compared as
    // well.
    EXPECT_EQ(ReadText(Persistent("AssetBundles")), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace bundletest
