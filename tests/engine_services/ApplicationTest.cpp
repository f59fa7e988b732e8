/*
 * Checks the static Application and Screen state that a run gets from its options and from
 * app.json. Application::Configure starts a run: it reads the settings, works out the folders and
 * clears what the previous run recorded. Values can then be changed by setters until the next
 * Configure. Frame rate and quit requests are passed on to Engine, so those need Engine::Reset
 * instead.
 */
#include "engine/runtime/Application.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Application;
using engine::AppOptions;
using testsupport::TempDir;

// Restores an environment variable at the end of a test.
class ScopedEnv {
public:
    // Keeps the name as a pointer, so it must outlive the object, as a literal does. The old value
    // is copied before setenv, which may invalidate the text that getenv returned.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    // Empty when the variable wasn't set, which is not the same as set to an empty text; the
    // destructor then removes it.
    std::optional<std::string> old_;
};

TEST(Application, FoldersFollowTheOptions) {
    testsupport::TempDir dir;
    dir.Write("game/app.json", R"({"identifier": "com.example.folders", "platform": "WindowsEditor"})");
    // The options are the app, persistent and cache folders, in that order. The app folder has to
    // exist with its app.json, while the other two are created.
    Application::Configure({dir / "game", dir / "persist", dir / "cache", {}});
    // Paths are compared in generic form, with forward slashes.
    std::string root = dir.path().generic_string();
    EXPECT_EQ(Application::appDir(), root + "/game");
    EXPECT_EQ(Application::dataPath(), root + "/game/Data");
    EXPECT_EQ(Application::streamingAssetsPath(), root + "/game/packaged");
    EXPECT_EQ(Application::persistentDataPath(), root + "/persist");
    EXPECT_EQ(Application::temporaryCachePath(), root + "/cache");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "persist"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cache"));
    EXPECT_EQ(Application::identifier(), "com.example.folders");
    EXPECT_EQ(Application::platform(), engine::RuntimePlatform::WindowsEditor);
    EXPECT_FALSE(Application::isMobilePlatform());

    // The trailing slash is dropped from the stored path, and the folder is created here as well.
    Application::SetPersistentDataPath(dir / "elsewhere/");
    EXPECT_EQ(Application::persistentDataPath(), root + "/elsewhere");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "elsewhere"));
}

TEST(Application, DefaultFoldersArePerUserAndPerIdentifier) {
    testsupport::TempDir dir;
    dir.Write("game/app.json", R"({"identifier": "com.example.user", "packaged": "content"})");
    // Both variables must be set before Configure, which works out the folders from them.
    ScopedEnv data("XDG_DATA_HOME", (dir / "xdg-data").string());
    ScopedEnv cache("XDG_CACHE_HOME", (dir / "xdg-cache").string());
    // Empty persistent and cache options select the per-user folders, which end in the identifier
    // so that apps don't share data.
    Application::Configure({dir / "game", {}, {}, {}});
    std::string root = dir.path().generic_string();
    EXPECT_EQ(Application::persistentDataPath(), root + "/xdg-data/gameshell/com.example.user");
    EXPECT_EQ(Application::temporaryCachePath(), root + "/xdg-cache/gameshell/com.example.user");
    EXPECT_EQ(Application::streamingAssetsPath(), root + "/game/content");

    // A relative XDG value is ignored: the home folder's default applies.
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    // The variable set just above is already held by data. Locals are destroyed in reverse order,
    // so the relative value is undone first and the original comes back last.
    ScopedEnv home("HOME", (dir / "home").string());
    Application::Configure({dir / "game", {}, dir / "cache", {}});
    EXPECT_EQ(Application::persistentDataPath(), root + "/home/.local/share/gameshell/com.example.user");
}

TEST(Application, SettingsReachTheRuntime) {
    testsupport::TempDir dir;
    dir.Write("app.json", R"({"systemLanguage": "Japanese", "reachability": "NotReachable",
                              "screen": {"width": 800, "height": 600, "dpi": 320}, "version": "1.2.3"})");
    Application::Configure({dir.path(), dir / "p", dir / "c", {}});
    EXPECT_EQ(Application::systemLanguage(), engine::SystemLanguage::Japanese);
    EXPECT_EQ(Application::internetReachability(), engine::NetworkReachability::NotReachable);
    EXPECT_EQ(Application::version(), "1.2.3");
    EXPECT_EQ(engine::Screen::width(), 800);
    EXPECT_EQ(engine::Screen::height(), 600);
    EXPECT_FLOAT_EQ(engine::Screen::dpi(), 320);
    // The file names no platform, so this rests on the default, Android.
    EXPECT_TRUE(Application::isMobilePlatform());
    // A setter overrides the configured value while the run goes on.
    Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Application::internetReachability(), engine::NetworkReachability::ReachableViaCarrierDataNetwork);
}

TEST(Application, OpenURLRecordsAddressesInOrderAndNothingForEmpty) {
    testsupport::TempDir dir;
    Application::Configure({dir.path(), dir / "p", dir / "c", {}});
    Application::OpenURL("https://example.test/download?a=1&b=2");
    Application::OpenURL("");
    Application::OpenURL("market://details?id=x; rm -rf /");
    // The empty address leaves no entry, so two of three calls are recorded. Addresses are kept as
    // plain text, special characters included.
    ASSERT_EQ(Application::openedURLs().size(), 2u);
    EXPECT_EQ(Application::openedURLs()[0], "https://example.test/download?a=1&b=2");
    EXPECT_EQ(Application::openedURLs()[1], "market://details?id=x; rm -rf /");
    // A new run starts with no addresses.
    Application::Configure({dir.path(), dir / "p", dir / "c", {}});
    EXPECT_TRUE(Application::openedURLs().empty());
}

TEST(Application, QuitAndFrameRateAreTheFrameLoops) {
    // Frame rate and quit request are static, so the test resets them before it starts and again
    // at the end, where the reset must also withdraw the request.
    engine::Engine::Reset();
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(engine::Engine::GetTargetFrameRate(), 30);
    Application::Quit();
    EXPECT_TRUE(engine::Engine::IsQuitRequested());
    EXPECT_TRUE(Application::isQuitRequested());
    engine::Engine::Reset();
    EXPECT_FALSE(Application::isQuitRequested());
}

TEST(Screen, SleepTimeoutAndResolution) {
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(engine::Screen::sleepTimeout(), -1);
    // Sizes below 1 are raised to 1, here from 0 and -3, so code that divides by the screen size
    // never meets zero.
    engine::Screen::SetResolution(0, -3, true);
    EXPECT_EQ(engine::Screen::width(), 1);
    EXPECT_EQ(engine::Screen::height(), 1);
    engine::Screen::SetResolution(1920, 1080, true);
    EXPECT_EQ(engine::Screen::width(), 1920);
}

}  // namespace
