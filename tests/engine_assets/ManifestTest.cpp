// The manifest asset: dependency walks, the text form and its rejections, and the hash type.
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"

namespace engine {
namespace {

using Info = AssetBundleManifest::BundleInfo;

// Two paths lead to fonts, through common and through atlas, so a walk that kept no record of
// visited names would list it twice. Each hash has two different halves, so a lookup that picks
// the wrong bundle or swaps the halves shows up.
std::vector<Info> Diamond() {
    // ui -> common, atlas; atlas -> common, fonts; fonts -> (none); common -> fonts
    return {{"ui.assetbundle", Hash128(1, 2), {"common.assetbundle", "atlas.assetbundle"}},
            {"atlas.assetbundle", Hash128(3, 4), {"common.assetbundle", "fonts.assetbundle"}},
            {"common.assetbundle", Hash128(5, 6), {"fonts.assetbundle"}},
            {"fonts.assetbundle", Hash128(7, 8), {}}};
}

TEST(Manifest, AllDependenciesAreTransitiveWithoutRepeats) {
    AssetBundleManifest m(Diamond());
    EXPECT_EQ(m.GetAllAssetBundles(), (std::vector<std::string>{"ui.assetbundle", "atlas.assetbundle",
                                                                "common.assetbundle", "fonts.assetbundle"}));
    EXPECT_EQ(m.GetDirectDependencies("ui.assetbundle"),
              (std::vector<std::string>{"common.assetbundle", "atlas.assetbundle"}));
    // The order is compared too: first the direct dependencies as stored, then what lies behind
    // them. A depth-first walk would give common, fonts, atlas and fail here.
    EXPECT_EQ(m.GetAllDependencies("ui.assetbundle"),
              (std::vector<std::string>{"common.assetbundle", "atlas.assetbundle", "fonts.assetbundle"}));
    EXPECT_TRUE(m.GetAllDependencies("fonts.assetbundle").empty());
    // An unknown name gives the same empty list as a bundle without dependencies. Only the hash
    // tells the two apart, since it is invalid for an unknown name.
    EXPECT_TRUE(m.GetAllDependencies("unknown.assetbundle").empty());
    EXPECT_EQ(m.GetAssetBundleHash("atlas.assetbundle"), Hash128(3, 4));
    EXPECT_FALSE(m.GetAssetBundleHash("unknown.assetbundle").isValid());
}

TEST(Manifest, ACycleInAHandMadeManifestStillEnds) {
    AssetBundleManifest m({{"a", Hash128(1, 1), {"b"}}, {"b", Hash128(2, 2), {"a"}}});
    // The walk goes a, b and meets a again. It has to count the starting name as visited, both to
    // stop and to keep a out of its own dependencies.
    EXPECT_EQ(m.GetAllDependencies("a"), std::vector<std::string>{"b"});
}

TEST(Manifest, TextFormRoundTripsAndSurvivesABundle) {
    std::string text = AssetBundleManifest::Serialize(Diamond());
    AssetBundleBuilder b("AssetBundles");
    // The text becomes the asset's bytes, stored under the name and type by which LoadAsset asks
    // for it below.
    b.Add(AssetBundleManifest::ASSET_NAME, AssetBundleManifest::StaticTypeName(), {text.begin(), text.end()}, true);
    auto bundle = AssetBundle::LoadFromMemory(b.Build());
    ASSERT_TRUE(bundle);
    auto m = bundle->LoadAsset<AssetBundleManifest>(AssetBundleManifest::ASSET_NAME);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->bundles().size(), 4u);
    // Three names (common, atlas, fonts) show that the dependency lists came through the text, not
    // just the bundle names.
    EXPECT_EQ(m->GetAllDependencies("ui.assetbundle").size(), 3u);
    EXPECT_EQ(m->GetAssetBundleHash("fonts.assetbundle"), Hash128(7, 8));
}

TEST(Manifest, MalformedTextIsRejected) {
    // 32 hex digits make a well-formed hash, so a case that uses it fails for the reason it names
    // and not because of the hash.
    const std::string h = std::string(31, '0') + "1";
    // After the header, a line holds name, hash and dependencies, separated by tabs. Each text
    // breaks one rule of that form.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no header", "a\t" + h + "\n"},
        {"bad hash", "GSMANIFEST 1\na\txyz\n"},
        {"missing hash", "GSMANIFEST 1\na\n"},
        {"duplicate", "GSMANIFEST 1\na\t" + h + "\na\t" + h + "\n"},
        {"unknown dependency", "GSMANIFEST 1\na\t" + h + "\tb\n"},
        {"self dependency", "GSMANIFEST 1\na\t" + h + "\ta\n"},
        {"empty name", "GSMANIFEST 1\n\t" + h + "\n"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the check
        // for this one.
        std::string error;
        EXPECT_FALSE(AssetBundleManifest::Parse(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_TRUE(AssetBundleManifest::Parse("GSMANIFEST 1\n", error)) << "an empty build is a manifest";
}

TEST(Hash128Text, FormatsAndParses) {
    EXPECT_EQ(Hash128().ToString(), std::string(32, '0'));
    EXPECT_FALSE(Hash128().isValid());
    // The first argument supplies the first 16 digits, highest digit first. Output is lower case,
    // while Parse takes either case.
    Hash128 h(0x0123456789abcdefULL, 0xfedcba9876543210ULL);
    EXPECT_EQ(h.ToString(), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(Hash128::Parse("0123456789ABCDEFfedcba9876543210"), h);
    // In turn: nothing, too few digits, 32 characters ending in a non-hex g, and 33 digits.
    for (const char* bad : {"", "0123", "0123456789abcdeffedcba987654321g", "0123456789abcdeffedcba98765432100"}) {
        EXPECT_FALSE(Hash128::Parse(bad)) << bad;
    }
    // XXH3-128 of nothing, as published.
    EXPECT_EQ(Hash128::Compute({}).ToString(), "99aa06d3014798d86001c324468d497f");
}

}  // namespace
}  // namespace engine
