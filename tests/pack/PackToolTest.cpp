// `gameshell pack` on a small project in a temporary folder: layout, contents, determinism and
// the inputs it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectTemplate.h"
#include "tools/pack/PackTool.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// Builds a small project on disk, packs it and checks the result both as raw files and through the
// engine's own bundle reader. The fixture's SetUp writes the project, its Pack helper runs the
// tool with a packaged and a server output, and the tests compare the two trees or load bundles
// from them. The refusal test damages the project in one way per case and calls SetUp itself in
// between, so SetUp must stay repeatable within one test. The last test goes through the command
// line entry and its exit codes instead.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened reads as empty, which is why the bundle loop asserts that files
    // exist before it compares them.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const fs::path& p) {
    auto b = ReadBytes(p);
    return {b.begin(), b.end()};
}

// Creates missing parent folders and replaces an existing file, so a test can overwrite
// PackRules.json with a damaged one.
void WriteText(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A chain of folders whose full path is longer than PATH_MAX, made one level at a time.
void DeepFolders(const fs::path& top) {
    fs::create_directories(top);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    // 200 characters fit in one file name, while 30 levels with their slashes add 30 * 201 = 6030
    // characters, more than Linux's PATH_MAX of 4096.
    const std::string name(200, 'd');
    for (int i = 0; i < 30 && fd >= 0; ++i) {
        ::mkdirat(fd, name.c_str(), 0755);
        // Opening relative to the parent's descriptor keeps the path handed to the system one name
        // long at any depth. A failure gives -1, which ends the loop and skips the leaf file.
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0) {
        const int file = ::openat(fd, "leaf.bytes", O_WRONLY | O_CREAT, 0644);
        if (file >= 0) ::close(file);
        ::close(fd);
    }
}

// Removes a tree that may be deeper than paths can name (rm works level by level).
void RemoveTree(const fs::path& top) {
    if (fs::exists(top)) {
        // ASSERT_EQ returns from the function it stands in, so this helper has to return void, and
        // a failure here does not by itself stop the caller.
        ASSERT_EQ(std::system(("rm -rf '" + top.string() + "'").c_str()), 0);
    }
}

class PackToolTest : public ::testing::Test {
protected:
    // Runs before each test and is also called directly by the refusal test, so it first clears
    // what an earlier call left behind and then writes the whole project anew.
    void SetUp() override {
        // The process id and test name keep concurrent runs apart. Within one test the path stays
        // the same, so paths a test computed earlier remain valid after another SetUp.
        dir_ = fs::temp_directory_path() / ("gs_pack_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // On the first call project_ is still empty and the path would be relative to the working
        // directory, hence the check. On later calls the deep tree has to go before remove_all.
        if (!project_.empty()) RemoveTree(project_ / "Assets" / "AssetsPackage" / "Deep");
        fs::remove_all(dir_);
        project_ = dir_ / "project";
        const fs::path pkg = project_ / "Assets" / "AssetsPackage";
        WriteText(pkg / "Lua" / "Main.lua.bytes", "require 'Util.Helper'\n");
        WriteText(pkg / "Lua" / "Util" / "Helper.lua.bytes", "return {}\n");
        // The prefab names the sprite by its full path and the font by a path relative to
        // AssetsPackage; both must count as dependencies. The text component only mentions a Lua
        // path inside a sentence, which must not.
        WriteText(
            pkg / "UI" / "Prefabs" / "Common" / "UINoticeTip.prefab",
            R"({"name":"UINoticeTip","components":[{"type":"Image","sprite":"Assets/AssetsPackage/UI/Atlas/common.bytes"},)"
            R"({"type":"Text","font":"Fonts/main.bytes","text":"a sentence naming Lua/Main.lua.bytes is no reference"}]})");
        WriteText(pkg / "UI" / "Atlas" / "common.bytes", "atlas");
        WriteText(pkg / "Fonts" / "main.bytes", "font");
        WriteText(pkg / "Audio" / "Music" / "theme.bytes", "music");
        WriteText(pkg / "Audio" / "Effects" / "click.bytes", "click");
        WriteText(pkg / "Audio" / "volume.bytes", "1.0");
        // The space and capitals test bundle naming: "Read Me.bytes" ends up in
        // readme_bytes.assetbundle.
        WriteText(pkg / "Read Me.bytes", "root file");
        // This file and the .meta file below must be left out; the exact asset map expected later
        // would show either of them.
        WriteText(pkg / ".hidden" / "secret.bytes", "skip");
        WriteText(pkg / "Lua" / "Main.lua.bytes.meta", "skip");
        std::string noise(5000, '\0');
        // The fixed seed gives the same bytes on every run, and random bytes hardly shrink under
        // compression. That keeps the bundle's size predictable for the size list: (5000 + 1023) /
        // 1024 is 5.
        std::mt19937 rng(3);
        for (char& c : noise) c = static_cast<char>(rng());
        WriteText(pkg / "Data" / "noise.bytes", noise);
        // Covers three groupings: one bundle per file, one for a whole folder when no mode is
        // given, and one per subfolder, where the loose Audio/volume.bytes falls to
        // audio.assetbundle. Lua, Data and Fonts match no rule and get one bundle per top folder.
        WriteText(project_ / "PackRules.json", R"({"bundles":[
            {"path":"UI/Prefabs","mode":"files"},
            {"path":"UI/Atlas"},
            {"path":"Audio","mode":"subfolders"}]})");
    }
    void TearDown() override {
        // The deep tree is removed first because its paths are too long for calls that take a full
        // path.
        RemoveTree(project_ / "Assets" / "AssetsPackage" / "Deep");
        fs::remove_all(dir_);
    }

    // Packs the current project into packaged and server folders below out. Returns the tool's
    // result and leaves its message in error, so callers can check either outcome.
    bool Pack(const fs::path& out, std::string& error, const std::string& version = "1.2.3") {
        PackOptions o;
        o.projectDir = project_.string();
        o.packagedDir = (out / "packaged").string();
        o.serverDir = (out / "server").string();
        o.version = version;
        o.channel = "mg";
        PackSummary summary;
        return PackTool::Pack(o, summary, error);
    }

    fs::path dir_;
    // Empty until the first SetUp, which relies on that to tell a first call from a repeated one.
    fs::path project_;
};

TEST_F(PackToolTest, WritesBundlesMapManifestSizesAndVersions) {
    std::string error;
    ASSERT_TRUE(Pack(dir_ / "out", error)) << error;
    const fs::path packaged = dir_ / "out" / "packaged" / "AssetBundles";
    const fs::path server = dir_ / "out" / "server";

    // Compared with the manifest as a list, so the order matters. It is byte order: '.' sorts
    // before '/', which puts audio.assetbundle ahead of audio/effects.assetbundle. The manifest's
    // own bundle is not listed.
    const std::vector<std::string> bundles = {"assetsmap_bytes.assetbundle",
                                              "audio.assetbundle",
                                              "audio/effects.assetbundle",
                                              "audio/music.assetbundle",
                                              "data.assetbundle",
                                              "fonts.assetbundle",
                                              "lua.assetbundle",
                                              "readme_bytes.assetbundle",
                                              "ui/atlas.assetbundle",
                                              "ui/prefabs/common/uinoticetip_prefab.assetbundle"};

    auto manifestBundle = engine::AssetBundle::LoadFromFile((server / "AssetBundles").string());
    ASSERT_TRUE(manifestBundle);
    auto manifest = manifestBundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::ASSET_NAME);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), bundles);
    // No lua.assetbundle here: the path inside the prefab's sentence was not taken for a
    // reference.
    EXPECT_EQ(manifest->GetDirectDependencies("ui/prefabs/common/uinoticetip_prefab.assetbundle"),
              (std::vector<std::string>{"fonts.assetbundle", "ui/atlas.assetbundle"}));
    EXPECT_TRUE(manifest->GetDirectDependencies("lua.assetbundle").empty());

    std::string sizes;
    for (const auto& name : bundles) {
        for (const fs::path& root : {packaged, server}) {
            ASSERT_TRUE(fs::exists(root / name)) << root / name;
        }
        const auto bytes = ReadBytes(server / name);
        EXPECT_EQ(ReadBytes(packaged / name), bytes) << name;
        // The hash covers the complete bundle file as written, not just the assets inside it.
        EXPECT_EQ(manifest->GetAssetBundleHash(name), engine::Hash128::Compute(bytes)) << name;
        // Sizes are whole KB rounded up, one line per bundle in manifest order.
        sizes += name + "," + std::to_string((bytes.size() + 1023) / 1024) + "\n";
    }
    EXPECT_EQ(ReadText(server / "assetbundls_size.bytes"), sizes);
    EXPECT_NE(sizes.find("data.assetbundle,5\n"), std::string::npos) << "5000 stored bytes round up to 5 KB";
    // The size list belongs to the server output only, while the manifest bundle must be identical
    // in both.
    EXPECT_FALSE(fs::exists(packaged / "assetbundls_size.bytes"));
    EXPECT_EQ(ReadBytes(packaged / "AssetBundles"), ReadBytes(server / "AssetBundles"));

    for (const fs::path& root : {packaged, server}) {
        EXPECT_EQ(ReadText(root / "app_version.bytes"), "1.2.3");
        EXPECT_EQ(ReadText(root / "res_version.bytes"), "1.2.3");
    }
    EXPECT_EQ(ReadText(packaged / "channel_name.bytes"), "mg");

    auto mapBundle = engine::AssetBundle::LoadFromFile((packaged / "assetsmap_bytes.assetbundle").string());
    ASSERT_TRUE(mapBundle);
    auto map = mapBundle->LoadAsset<engine::TextAsset>("Assets/AssetsPackage/AssetsMap.bytes");
    ASSERT_TRUE(map);
    // Lines are sorted by asset path, not by bundle, so audio.assetbundle follows its subfolder
    // bundles: "Effects" and "Music" sort before "volume" because capitals come first. Bundle
    // names are lower case, while asset paths keep their case.
    EXPECT_EQ(map->text(),
              "audio/effects.assetbundle,Audio/Effects/click.bytes\n"
              "audio/music.assetbundle,Audio/Music/theme.bytes\n"
              "audio.assetbundle,Audio/volume.bytes\n"
              "data.assetbundle,Data/noise.bytes\n"
              "fonts.assetbundle,Fonts/main.bytes\n"
              "lua.assetbundle,Lua/Main.lua.bytes\n"
              "lua.assetbundle,Lua/Util/Helper.lua.bytes\n"
              "readme_bytes.assetbundle,Read Me.bytes\n"
              "ui/atlas.assetbundle,UI/Atlas/common.bytes\n"
              "ui/prefabs/common/uinoticetip_prefab.assetbundle,UI/Prefabs/Common/UINoticeTip.prefab\n");

    auto lua = engine::AssetBundle::LoadFromFile((packaged / "lua.assetbundle").string());
    ASSERT_TRUE(lua);
    EXPECT_EQ(lua->GetAllAssetNames(), (std::vector<std::string>{"Assets/AssetsPackage/Lua/Main.lua.bytes",
                                                                 "Assets/AssetsPackage/Lua/Util/Helper.lua.bytes"}));
    EXPECT_EQ(lua->LoadAsset<engine::TextAsset>("Assets/AssetsPackage/Lua/Util/Helper.lua.bytes")->text(),
              "return {}\n");
    auto tip =
        engine::AssetBundle::LoadFromFile((packaged / "ui/prefabs/common/uinoticetip_prefab.assetbundle").string());
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->LoadAsset<engine::ObjectTemplate>("Assets/AssetsPackage/UI/Prefabs/Common/UINoticeTip.prefab"));
}

TEST_F(PackToolTest, SameInputGivesSameBytes) {
    std::string error;
    ASSERT_TRUE(Pack(dir_ / "a", error)) << error;
    ASSERT_TRUE(Pack(dir_ / "b", error)) << error;
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "a")) {
        if (!e.is_regular_file()) continue;
        ++files;
        // The same relative path is looked up in the second output; if it were absent there, it
        // would read as empty and differ from any file with content.
        const fs::path other = dir_ / "b" / fs::relative(e.path(), dir_ / "a");
        EXPECT_EQ(ReadBytes(e.path()), ReadBytes(other)) << other;
    }
    // Guards against a walk that compared nothing. Ten bundles and the manifest in two outputs
    // already make 22 files.
    EXPECT_GT(files, 20u);
}

TEST_F(PackToolTest, WithoutRulesEachTopFolderIsOneBundle) {
    fs::remove(project_ / "PackRules.json");
    std::string error;
    ASSERT_TRUE(Pack(dir_ / "out", error)) << error;
    const fs::path server = dir_ / "out" / "server";
    for (const char* name : {"ui.assetbundle", "audio.assetbundle", "lua.assetbundle", "readme_bytes.assetbundle"}) {
        EXPECT_TRUE(fs::exists(server / name)) << name;
    }
    EXPECT_FALSE(fs::exists(server / "ui/atlas.assetbundle"));
    // The prefab now shares the bundle of the atlas it names; only the font stays outside.
    auto mb = engine::AssetBundle::LoadFromFile((server / "AssetBundles").string());
    ASSERT_TRUE(mb);
    auto m = mb->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::ASSET_NAME);
    // A reference within one bundle is no dependency, so the atlas does not appear.
    EXPECT_EQ(m->GetDirectDependencies("ui.assetbundle"), std::vector<std::string>{"fonts.assetbundle"});
}

TEST_F(PackToolTest, RefusesCyclesBadRulesAndBadInput) {
    const fs::path pkg = project_ / "Assets" / "AssetsPackage";
    const struct {
        const char* what;
        std::function<void()> damage;
        std::string expected;
    } cases[] = {
        {"cycle",
         [&] { WriteText(pkg / "Fonts" / "glyphs.prefab", R"({"atlas":"UI/Prefabs/Common/UINoticeTip.prefab"})"); },
         "dependency cycle"},
        {"rules not JSON", [&] { WriteText(project_ / "PackRules.json", "{bundles"); }, "not a JSON object"},
        {"rule escapes", [&] { WriteText(project_ / "PackRules.json", R"({"bundles":[{"path":"../x"}]})"); },
         "not a relative"},
        {"unknown mode", [&] { WriteText(project_ / "PackRules.json", R"({"bundles":[{"path":"Lua","mode":"x"}]})"); },
         "unknown mode"},
        {"broken template", [&] { WriteText(pkg / "UI" / "Prefabs" / "Bad.prefab", "{"); }, "not valid JSON"},
        {"comma in a path", [&] { WriteText(pkg / "Lua" / "a,b.lua.bytes", ""); }, "comma"},
        {"no package folder", [&] { fs::remove_all(pkg); }, "is no project folder: it holds no Assets/AssetsPackage"},
        {"no project folder", [&] { fs::remove_all(project_); },
         "the project folder " + project_.string() + " does not exist"},
        // Each of these used to abort the tool, escape the project or write a bundle the reader refuses.
        {"link loop",
         [&] {
             fs::create_symlink(pkg / "Lua" / "b.bytes", pkg / "Lua" / "a.bytes");
             fs::create_symlink(pkg / "Lua" / "a.bytes", pkg / "Lua" / "b.bytes");
         },
         "does not resolve"},
        {"path longer than the system allows", [&] { DeepFolders(pkg / "Deep"); }, "cannot read"},
        {"rule mode of the wrong type",
         [&] { WriteText(project_ / "PackRules.json", R"({"bundles":[{"path":"Lua","mode":3}]})"); }, "must be a text"},
        {"rule path of the wrong type", [&] { WriteText(project_ / "PackRules.json", R"({"bundles":[{"path":5}]})"); },
         "needs a \"path\" text"},
        {"rules file is a folder",
         [&] {
             fs::remove(project_ / "PackRules.json");
             fs::create_directory(project_ / "PackRules.json");
         },
         "is a folder"},
        {"asset is a pipe", [&] { ASSERT_EQ(::mkfifo((pkg / "Lua" / "pipe.bytes").c_str(), 0644), 0); },
         "not a regular file"},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", pkg / "Lua" / "zero.bytes"); },
         "links outside the project"},
        {"link out of the project", [&] { fs::create_symlink("/etc/passwd", pkg / "Lua" / "passwd.bytes"); },
         "links outside the project"},
        {"link to a folder", [&] { fs::create_directory_symlink(pkg / "Lua", pkg / "LuaAgain"); }, "links to a folder"},
        {"template nested 20000 deep",
         [&] { WriteText(pkg / "UI" / "Prefabs" / "Deep.prefab", std::string(20000, '[') + std::string(20000, ']')); },
         "nested too deeply"},
        {"asset larger than a bundle holds",
         [&] {
             WriteText(pkg / "Data" / "huge.bytes", "");
             fs::resize_file(pkg / "Data" / "huge.bytes", (1ull << 30) + (1ull << 27));  // sparse, 1.1 GiB
         },
         "too large"},
    };
    for (const auto& c : cases) {
        SetUp();
        c.damage();
        std::string error;
        EXPECT_FALSE(Pack(dir_ / "out", error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(fs::exists(dir_ / "out")) << c.what << ": nothing is written when the project is refused";
        RemoveTree(pkg / "Deep");
    }
    SetUp();
    std::string error;
    for (const char* bad : {"1.0", "1.x.0", "", "1..0"}) {
        EXPECT_FALSE(Pack(dir_ / "out", error, bad)) << bad;
    }
    EXPECT_TRUE(Pack(dir_ / "out", error, "2.0.0.7")) << error;
}

// Links inside the project are followed once: each name is its own asset with the target's bytes,
// which the bundle reader accepts (two names used to collapse into one asset that "appears twice").
TEST_F(PackToolTest, LinksInsideTheProjectAreFollowedUnderTheirOwnNames) {
    const fs::path pkg = project_ / "Assets" / "AssetsPackage";
    fs::create_symlink(pkg / "Lua" / "Util" / "Helper.lua.bytes", pkg / "Lua" / "One.lua.bytes");
    // A relative target is resolved from the link's own folder, Lua, while the link above uses a
    // full path; both must lead to the same helper file.
    fs::create_symlink("Util/Helper.lua.bytes", pkg / "Lua" / "Two.lua.bytes");
    std::string error;
    ASSERT_TRUE(Pack(dir_ / "out", error)) << error;
    auto bundle = engine::AssetBundle::LoadFromFile((dir_ / "out" / "server" / "lua.assetbundle").string());
    ASSERT_NE(bundle, nullptr);
    for (const char* name : {"One", "Two"}) {
        auto text =
            bundle->LoadAsset<engine::TextAsset>(std::string("Assets/AssetsPackage/Lua/") + name + ".lua.bytes");
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(text->text(), "return {}\n");
    }
}

// A link planted where a temporary file could be expected is never written through.
TEST_F(PackToolTest, PlantedLinksBesideTheOutputAreNotFollowed) {
    const fs::path server = dir_ / "out" / "server";
    // The output folder has to exist before packing so that the links can be placed in it.
    fs::create_directories(server);
    WriteText(dir_ / "victim", "keep me");
    for (const char* name : {"lua.assetbundle.tmp", ".lua.assetbundle.tmp", "AssetBundles.tmp"}) {
        fs::create_symlink(dir_ / "victim", server / name);
    }
    std::string error;
    ASSERT_TRUE(Pack(dir_ / "out", error)) << error;
    EXPECT_EQ(ReadText(dir_ / "victim"), "keep me");
    // The planted link must also survive: the tool neither replaces nor removes it, and still
    // writes the real bundle beside it.
    EXPECT_TRUE(fs::is_symlink(server / "lua.assetbundle.tmp"));
    EXPECT_GT(fs::file_size(server / "lua.assetbundle"), 0u);
}

TEST_F(PackToolTest, CommandLine) {
    const fs::path out = dir_ / "cli";
    EXPECT_EQ(RunPack({}), 2);
    EXPECT_EQ(RunPack({project_.string(), "--packaged"}), 2);
    EXPECT_EQ(RunPack({project_.string()}), 2) << "nothing to write";
    EXPECT_EQ(RunPack({project_.string(), "--server", out.string(), "--version", "abc"}), 2);
    EXPECT_EQ(RunPack({(dir_ / "missing").string(), "--server", out.string()}), 1) << "a failed pack";
    EXPECT_EQ(RunPack({project_.string(), "--server", out.string(), "--version", "3.1.4"}), 0);
    EXPECT_EQ(ReadText(out / "res_version.bytes"), "3.1.4");
    EXPECT_TRUE(fs::exists(out / "assetbundls_size.bytes"));
}

}  // namespace
}  // namespace tools
