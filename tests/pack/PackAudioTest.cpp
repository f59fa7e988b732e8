// Sound files are stored as audio clips by their extension, in any case; other files keep their
// usual types, so a script's bytes named like a sound stay text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/TextAsset.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tools/pack/PackTool.h"

namespace {

namespace fs = std::filesystem;

TEST(PackAudio, SoundFilesBecomeClipsByExtension) {
    testsupport::TempDir dir;
    const struct {
        const char* file;
        bool clip;
    } cases[] = {
        {"a.wav", true}, {"b.OGG", true}, {"c.Flac", true},
        {"d.mp3", false}, {"e.wav.bytes", false}, {"wav", false},
    };
    for (const auto& c : cases) {
        const fs::path p = dir.path() / "project/Assets/AssetsPackage/Audio" / c.file;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << "sound bytes";
    }
    tools::PackOptions options;
    options.projectDir = dir / "project";
    options.packagedDir = dir / "packaged";
    tools::PackSummary summary;
    std::string error;
    ASSERT_TRUE(tools::PackTool::Pack(options, summary, error)) << error;
    auto bundle = engine::AssetBundle::LoadFromFile(dir / "packaged/AssetBundles/audio.assetbundle");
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

}  // namespace
