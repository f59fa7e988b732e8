// Sound files are stored as audio clips by their extension, in any case; other files keep their
// usual types, so a script's bytes named like a sound stay text. Clips and timelines likewise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/TextAsset.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationReferenceAsset.h"
#include "engine/skeleton/AnimationStateData.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TimelineTypes.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tools/pack/PackTool.h"

namespace {

namespace fs = std::filesystem;

// Packs dir/project into dir/packaged and loads one of its bundles (null when either fails).
std::shared_ptr<engine::AssetBundle> PackAndLoad(const testsupport::TempDir& dir, const std::string& bundleName) {
    tools::PackOptions options;
    options.projectDir = dir / "project";
    options.packagedDir = dir / "packaged";
    tools::PackSummary summary;
    std::string error;
    if (!tools::PackTool::Pack(options, summary, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return engine::AssetBundle::LoadFromFile((dir.path() / "packaged/AssetBundles" / bundleName).string());
}

TEST(PackAssetTypes, SoundFilesBecomeClipsByExtension) {
    testsupport::TempDir dir;
    const struct {
        const char* file;
        bool clip;
    } cases[] = {
        {"a.wav", true}, {"b.OGG", true}, {"c.Flac", true}, {"d.mp3", false}, {"e.wav.bytes", false}, {"wav", false},
    };
    for (const auto& c : cases) {
        const fs::path p = dir.path() / "project/Assets/AssetsPackage/Audio" / c.file;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << "sound bytes";
    }
    auto bundle = PackAndLoad(dir, "audio.assetbundle");
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log;  // the bytes are no sound: the clips load empty, with an error
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = std::string("Assets/AssetsPackage/Audio/") + c.file;
        EXPECT_EQ(bundle->LoadAsset<engine::AudioClip>(name) != nullptr, c.clip);
        EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>(name) != nullptr, !c.clip);
    }
    bundle->Unload(true);
}

// Images become sprites (with their texture) and font files fonts, so templates and materials
// can name them; bytes that do not decode give none and a logged error, never a crash.
TEST(PackAssetTypes, ImagesBecomeSpritesAndFontFilesFonts) {
    engine::RegisterUiTypes();
    testsupport::TempDir dir;
    const fs::path ui = dir.path() / "project/Assets/AssetsPackage/UI";
    fs::create_directories(ui);
    engine::Texture2D image(3, 2);
    const auto png = image.EncodeToPNG();
    std::ofstream(ui / "Icon.PNG", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::ofstream(ui / "Broken.png", std::ios::binary) << "not an image";
    std::ofstream(ui / "Notes.png.bytes", std::ios::binary) << "text";
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ui / "Sans.ttf");
    auto bundle = PackAndLoad(dir, "ui.assetbundle");
    ASSERT_TRUE(bundle);
    const std::string at = "Assets/AssetsPackage/UI/";
    auto sprite = bundle->LoadAsset<engine::Sprite>(at + "Icon.PNG");
    ASSERT_TRUE(sprite && sprite->texture());
    EXPECT_EQ(sprite->texture()->width(), 3);
    EXPECT_EQ(sprite->texture()->height(), 2);
    EXPECT_TRUE(bundle->LoadAsset<engine::Font>(at + "Sans.ttf"));
    EXPECT_TRUE(bundle->LoadAsset<engine::TextAsset>(at + "Notes.png.bytes"));
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(bundle->LoadAsset<engine::Sprite>(at + "Broken.png"));
        EXPECT_TRUE(log.Contains("Broken.png"));
    }
    bundle->Unload(true);
}

}  // namespace

namespace {

// Clips (".anim") and timelines (".playable") are stored as their asset types; a clip that its
// reader refuses, or a timeline that is not JSON, fails the pack naming the file.
TEST(PackAssetTypes, AnimationClipsAndTimelines) {
    engine::RegisterAnimTypes();
    engine::RegisterTimelineTypes();
    testsupport::TempDir dir;
    const fs::path anim = dir.path() / "project/Assets/AssetsPackage/Anim";
    fs::create_directories(anim);
    std::ofstream(anim / "Pop.anim") << R"({"curves": [{"type": "Transform", "property": "localScale.x",
        "keys": [[0, 1], [0.2, 1.2], [0.4, 1]]}]})";
    std::ofstream(anim / "Intro.playable") << R"({"tracks": [{"type": "AnimationTrack", "name": "Panel",
        "clips": [{"start": 0, "duration": 0.4, "clip": "Assets/AssetsPackage/Anim/Pop.anim"}]}]})";
    auto bundle = PackAndLoad(dir, "anim.assetbundle");
    ASSERT_TRUE(bundle);
    auto clip = bundle->LoadAsset<engine::AnimationClip>("Assets/AssetsPackage/Anim/Pop.anim");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 0.4f);
    auto timeline = bundle->LoadAsset<engine::TimelineAsset>("Assets/AssetsPackage/Anim/Intro.playable");
    ASSERT_TRUE(timeline);
    EXPECT_DOUBLE_EQ(timeline->duration(), 0.4);
    bundle->Unload(true);

    for (const char* bad : {"Broken.anim", "Broken.playable"}) {
        testsupport::TempDir other;
        const fs::path at = other.path() / "project/Assets/AssetsPackage/Anim";
        fs::create_directories(at);
        std::ofstream(at / bad) << R"({"curves": 7)";
        tools::PackOptions options;
        options.projectDir = other / "project";
        options.packagedDir = other / "packaged";
        tools::PackSummary summary;
        std::string error;
        EXPECT_FALSE(tools::PackTool::Pack(options, summary, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// Meshes (".mesh") are stored as mesh assets, found by templates once loaded; a mesh its reader
// refuses fails the pack with the reason.
TEST(PackAssetTypes, Meshes) {
    engine::RegisterRenderTypes();
    testsupport::TempDir dir;
    const fs::path art = dir.path() / "project/Assets/AssetsPackage/Art";
    fs::create_directories(art);
    std::ofstream(art / "Strip.mesh") << R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]})";
    auto bundle = PackAndLoad(dir, "art.assetbundle");
    ASSERT_TRUE(bundle);
    auto mesh = bundle->LoadAsset<engine::Mesh>("Assets/AssetsPackage/Art/Strip.mesh");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangles.size(), 3u);
    bundle->Unload(true);

    testsupport::TempDir other;
    const fs::path at = other.path() / "project/Assets/AssetsPackage/Art";
    fs::create_directories(at);
    std::ofstream(at / "Broken.mesh") << R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 5]})";
    tools::PackOptions options;
    options.projectDir = other / "project";
    options.packagedDir = other / "packaged";
    tools::PackSummary summary;
    std::string error;
    EXPECT_FALSE(tools::PackTool::Pack(options, summary, error));
    EXPECT_NE(error.find("Broken.mesh"), std::string::npos) << error;
    EXPECT_NE(error.find("outside the vertices"), std::string::npos) << error;
}

}  // namespace

namespace {

// Skeletons (".skeleton"), atlases (".atlas") and animation references (".animref") are stored
// as their asset types and load into working objects; one the engine's reader refuses fails the
// pack naming the file and the fault.
TEST(PackAssetTypes, SkeletonsAtlasesAndAnimationReferences) {
    engine::RegisterSkeletonTypes();
    testsupport::TempDir dir;
    const fs::path at = dir.path() / "project/Assets/AssetsPackage/Spine";
    fs::create_directories(at);
    std::ofstream(at / "Hero.skeleton") << R"({"skeleton": {"atlas": "Assets/AssetsPackage/Spine/Hero.atlas", "defaultMix": 0.25},
        "bones": [{"name": "root"}], "animations": {"idle": {"bones": {"root": {"rotate": [{"time": 0}, {"time": 2, "value": 5}]}}}}})";
    std::ofstream(at / "Hero.atlas") << R"({"pages": [{"image": "Assets/AssetsPackage/Spine/Hero.png", "width": 4, "height": 4, "regions": []}]})";
    std::ofstream(at / "Idle.animref") << R"({"skeletonDataAsset": "Assets/AssetsPackage/Spine/Hero.skeleton", "animationName": "idle"})";
    auto bundle = PackAndLoad(dir, "spine.assetbundle");
    ASSERT_TRUE(bundle);
    auto skeleton = bundle->LoadAsset<engine::SkeletonDataAsset>("Assets/AssetsPackage/Spine/Hero.skeleton");
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->atlasName(), "Assets/AssetsPackage/Spine/Hero.atlas");
    auto atlas = bundle->LoadAsset<engine::SpineAtlasAsset>("Assets/AssetsPackage/Spine/Hero.atlas");
    ASSERT_TRUE(atlas);
    auto ref = bundle->LoadAsset<engine::AnimationReferenceAsset>("Assets/AssetsPackage/Spine/Idle.animref");
    ASSERT_TRUE(ref);
    testsupport::LogCapture log;  // the page image is not in the bundle: logged, drawn untextured
    auto animation = ref->GetAnimation();
    ASSERT_TRUE(animation);
    EXPECT_FLOAT_EQ(animation->duration(), 2);
    EXPECT_FLOAT_EQ(skeleton->GetAnimationStateData()->defaultMix, 0.25f);
    bundle->Unload(true);

    const struct {
        const char* file;
        const char* text;
        const char* fault;
    } bad[] = {
        {"Bad.skeleton", R"({"bones": [{"name": "a", "parent": "b"}]})", "parent \"b\""},
        {"Bad.atlas", R"({"pages": []})", "pages"},
        {"Bad.animref", R"({"animationName": "x"})", "skeletonDataAsset"},
    };
    for (const auto& b : bad) {
        testsupport::TempDir other;
        const fs::path to = other.path() / "project/Assets/AssetsPackage/Spine";
        fs::create_directories(to);
        std::ofstream(to / b.file) << b.text;
        tools::PackOptions options;
        options.projectDir = other / "project";
        options.packagedDir = other / "packaged";
        tools::PackSummary summary;
        std::string error;
        EXPECT_FALSE(tools::PackTool::Pack(options, summary, error)) << b.file;
        EXPECT_NE(error.find(b.file), std::string::npos) << error;
        EXPECT_NE(error.find(b.fault), std::string::npos) << error;
    }
}

}  // namespace
