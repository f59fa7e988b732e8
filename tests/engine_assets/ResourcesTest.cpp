// Resources from the packaged data's "Resources" folder: names without extensions, types by the
// file's extension, one object per file until unused ones are unloaded, and names that would
// leave the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/ResourceRequest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/LoadOperation.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using engine::Resources;

namespace {

// Builds a small packaged folder on disk, points the application's streaming assets path at it,
// and checks what `Resources` finds there. The first test loads by name and type, the second tries
// names and files that must give nothing, and the third follows objects through loading and
// unloading. Async loads and unloads finish only when the engine steps, so that test calls
// `Engine::Step` between request and result.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        before = engine::Application::streamingAssetsPath();
        dir.Write("packaged/Resources/Texts/hello.txt", "hello");
        dir.Write("packaged/Resources/Texts/hello.prefab", R"({"name": "hello", "components": []})");
        dir.Write("packaged/Resources/Texts/hello.txt.meta", "meta");
        dir.Write("packaged/Resources/Texts/Deep/data.bytes", "\x01\x02");
        dir.Write("packaged/Resources/Bad.prefab", "{ not json");
        // A real file beside the Resources folder: "../secret" would find it if it were followed,
        // so a null result cannot come from a missing file.
        dir.Write("packaged/secret.txt", "outside the folder");
        engine::Application::SetStreamingAssetsPath(dir / "packaged");
    }
    // The path is set through a static call and outlives the fixture, so the saved one is put back
    // for later tests.
    void TearDown() override {
        engine::Application::SetStreamingAssetsPath(before);
        engine::Engine::Reset();
    }

    testsupport::TempDir dir;
    std::string before;
};

TEST_F(ResourcesTest, ANameFindsTheFileOfTheTypeAsked) {
    struct Case {
        const char* path;
        const char* type;
        const char* loadsAs;  // nullptr: nothing
    };
    const Case cases[] = {
        {"Texts/hello", "", "ObjectTemplate"},  // the first of the name in byte order
        {"Texts/hello", "TextAsset", "TextAsset"},
        {"Texts/hello", "GameObject", "ObjectTemplate"},
        {"Texts/hello.txt", "", "TextAsset"},
        {"Texts/Deep/data", "Object", "TextAsset"},
        {"Texts/missing", "", nullptr},
        {"Texts/hello", "AudioClip", nullptr},
    };
    for (const Case& c : cases) {
        auto asset = Resources::Load(c.path, c.type);
        if (!c.loadsAs) {
            EXPECT_EQ(asset, nullptr) << c.path << " as " << c.type;
            continue;
        }
        // ASSERT leaves the test on null, so the next line can call through the pointer.
        ASSERT_NE(asset, nullptr) << c.path << " as " << c.type;
        EXPECT_STREQ(asset->TypeName(), c.loadsAs) << c.path;
    }
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(Resources::Load("Texts/hello", "TextAsset"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(text->GetName(), "hello");
    // Compares pointers, not contents: the name with its extension and the name with a type must
    // lead to the same object.
    EXPECT_EQ(Resources::Load("Texts/hello.txt"), text) << "one object per file";
}

TEST_F(ResourcesTest, NamesThatLeaveTheFolderAndBadFilesAreRefusedAndLogged) {
    // The link's own name stays inside the folder, so only following it to its target shows that
    // it leads out.
    std::filesystem::create_symlink(dir / "packaged/secret.txt", dir / "packaged/Resources/Texts/link.txt");
    testsupport::LogCapture log;
    for (const char* name : {"../secret", "/etc/passwd", "Texts/../../secret", "Texts\\hello", "", "Texts/link"})
        EXPECT_EQ(Resources::Load(name), nullptr) << name;
    EXPECT_TRUE(log.HasError("leads out of the Resources folder"));
    EXPECT_EQ(Resources::Load("Bad"), nullptr);
    EXPECT_TRUE(log.HasError("Bad.prefab"));
    EXPECT_TRUE(Resources::LoadAll("../").empty());
    // LoadAll skips the link and the side file too.
    const auto all = Resources::LoadAll("Texts");
    // The three are hello.txt, hello.prefab and Deep/data.bytes, so subfolders are searched as
    // well.
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(ResourcesTest, LoadAllOfATypeLoadAsyncAndUnloadUnused) {
    EXPECT_EQ(Resources::LoadAll("Texts", "TextAsset").size(), 2u);
    EXPECT_EQ(Resources::LoadAll("", "GameObject").size(), 1u);  // Bad.prefab does not load
    auto request = Resources::LoadAsync("Texts/Deep/data");
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);
    engine::Engine::Step(1.0 / 60);
    ASSERT_TRUE(request->isDone());
    ASSERT_NE(request->asset(), nullptr);

    auto kept = Resources::Load("Texts/hello", "TextAsset");
    // The results of `LoadAll` above were dropped at once, yet their three files still count:
    // objects stay loaded until an unload, even when nobody holds them.
    const std::size_t loaded = Resources::loadedCount();
    EXPECT_GE(loaded, 3u);
    // Let go before the unload, so that the request cannot keep the data.bytes object in use.
    request.reset();
    auto op = Resources::UnloadUnusedAssets();
    EXPECT_FALSE(op->isDone());
    engine::Engine::Step(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(Resources::loadedCount(), 1u) << "only the held text stays";
    EXPECT_EQ(Resources::Load("Texts/hello", "TextAsset"), kept);
}

}  // namespace
