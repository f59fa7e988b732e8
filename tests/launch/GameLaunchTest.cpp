// The launch chain on a real packed project: the Lua bundle, the language modules and the notice
// template are packed by the pack tool into a packaged-data folder, the launch scene is loaded
// with its GameLaunch component, and frames are stepped until the chain has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "binding/LuaEnv.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Value.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Time.h"
#include "launch/chain/GameLaunch.h"
#include "lua/ShellRegistration.h"
#include "lua/XLuaManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"
#include "tests/support/ShellState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"
#include "tools/pack/PackTool.h"
#include "update/AssetbundleUpdater.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace {

// The launch finds its objects by these names: the notice dialog goes under UIRoot/LaunchLayer,
// and the updater is attached to UILaunch. Tests that need a missing object load a smaller scene
// instead.
constexpr const char* LAUNCH_SCENE = R"({
  "name": "Launch",
  "objects": [
    { "name": "UIRoot", "components": [ { "type": "RectTransform" } ],
      "children": [ { "name": "LaunchLayer", "components": [ { "type": "RectTransform" } ] },
                    { "name": "UICamera" } ] },
    { "name": "EventSystem" },
    { "name": "UILaunch" },
    { "name": "GameLaunch", "components": [ { "type": "GameLaunch" } ] }
  ]
})";

// Shows a template's own layout that the launch must override.
constexpr const char* NOTICE_TEMPLATE = R"({
  "name": "UINoticeTip",
  "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                    "offsetMin": [12, 7], "offsetMax": [-30, -9] } ],
  "children": [ { "name": "Title" } ]
})";

using testsupport::WriteText;

// Runs before and after each test. The step clock is static and may hold a lambda that refers to a
// test's local variables, so it must be removed before another launch can call it.
void ResetProcessState() {
    testsupport::ResetShellState();
    GameLaunch::SetStepClock({});
}

// Builds a small project in a temporary folder, packs it and runs the launch chain on the result.
// The order matters: scripts and assets are written or removed first, Prepare packs them and
// configures the application, and only then is the scene loaded and stepped. A change to the
// project after Prepare has no effect until it is packed again.
class GameLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        Script("Util/Main", "");
        Script("XLua/HotfixMain", "HotfixMain = {Start = function() end, Stop = function() end}");
        // Maps a system language name to the suffix of a text module. Japanese gives JA, which
        // selects LanBeforeLuaConfig_JA and so "JA text"; a name that is not listed falls back to
        // Default, here EN.
        Script("Global/AllLanTypes",
               "return { English = 'EN', ChineseSimplified = 'CN', Japanese = 'JA', Default = 'EN' }");
        // The string key is there on purpose: only the entries with integer keys may reach the
        // text table.
        Script("Global/LanBeforeLuaConfig_EN", "return { [1] = 'EN text', [2] = 'EN two', name = 'skipped' }");
        Script("Global/LanBeforeLuaConfig_CN", "return { [1] = 'CN text' }");
        Script("Global/LanBeforeLuaConfig_JA", "return { [1] = 'JA text' }");
        // Used for the Dranik channels in place of the modules chosen by language, which is why
        // its text differs from "JA text".
        Script("Global/UpdateTextConfig_JP", "return { [1] = 'JP channel text' }");
        Asset("UI/Prefabs/Common/UINoticeTip.prefab", NOTICE_TEMPLATE);
    }
    void TearDown() override { ResetProcessState(); }

    void Script(const std::string& path, const std::string& text) { Asset("Lua/" + path + ".lua.bytes", text); }
    void Asset(const std::string& packagePath, const std::string& text) {
        WriteText(dir.path() / "project/Assets/AssetsPackage" / packagePath, text);
    }
    // Must be called before Prepare, since it deletes the project's source file and not the packed
    // copy.
    void RemoveAsset(const std::string& packagePath) {
        fs::remove(dir.path() / "project/Assets/AssetsPackage" / packagePath);
    }

    // Packs the project for `channel`, configures the application with `language` and, when
    // given, the stored language choice.
    void Prepare(const std::string& channel = "Android_Corvane", const std::string& language = "English",
                 const std::optional<std::string>& langType = std::nullopt) {
        // Packing fills app/packaged, the folder that the "packaged" entry of app.json names
        // relative to the app folder.
        tools::PackOptions pack;
        pack.projectDir = dir / "project";
        pack.packagedDir = dir / "app/packaged";
        pack.channel = channel;
        tools::PackSummary summary;
        std::string error;
        ASSERT_TRUE(tools::PackTool::Pack(pack, summary, error)) << error;
        WriteText(dir.path() / "app/app.json", R"({"systemLanguage": ")" + language + R"(", "packaged": "packaged"})");
        engine::AppOptions app;
        app.appDir = dir / "app";
        app.persistentDir = dir / "persistent";
        app.cacheDir = dir / "cache";
        engine::Application::Configure(app);
        engine::PlayerPrefs::Reload();
        // Set after the reload, so that reading the stored preferences again cannot discard the
        // choice. Without a value the key is left unset, which is a different case from an unknown
        // choice such as "XX".
        if (langType) engine::PlayerPrefs::SetString("LANG_TYPE", *langType);
    }

    // Loads the launch scene and steps until the chain has ended.
    GameLaunch* Launch() {
        // The scene names its component by type, so the type must be registered before the scene
        // is loaded.
        engine::RegisterType<GameLaunch>();
        engine::Value scene;
        std::string error;
        EXPECT_TRUE(engine::Value::ParseJson(LAUNCH_SCENE, scene, &error)) << error;
        EXPECT_TRUE(engine::SceneManager::LoadScene(scene));
        engine::GameObject* go = engine::GameObject::Find("GameLaunch");
        GameLaunch* launch = go ? go->GetComponent<GameLaunch>() : nullptr;
        // A null result tells the caller that the scene or its component is missing; callers check
        // it before they look at any outcome.
        if (!launch) return nullptr;
        // Without this frame no coroutine would be running yet, and the wait below would end
        // before the chain had begun.
        Step();  // Start runs in the first frame
        EXPECT_TRUE(StepUntil([&] { return launch->RunningCoroutineCount() == 0; }));
        return launch;
    }

    static void Step() { engine::Engine::Step(0.016); }
    // Steps frames until the condition holds or ten seconds of wall time have passed. The
    // condition is tested first, so one that already holds costs no frame. The limit turns a chain
    // that hangs into a failed test.
    static bool StepUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Packaged files are read by the web worker thread.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            Step();
        }
        return true;
    }

    static std::string Text(int id) {
        auto it = URLSetting::UpdateTextConfig.find(id);
        return it == URLSetting::UpdateTextConfig.end() ? "<none>" : it->second;
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
};

// One combination of channel, system language and stored choice, with the text that id 1 must then
// have. An empty langType means that no choice was ever stored.
struct LanguageCase {
    const char* name;
    const char* channel;
    const char* systemLanguage;
    std::optional<std::string> langType;
    const char* expected;
};

class GameLaunchLanguage : public GameLaunchTest, public ::testing::WithParamInterface<LanguageCase> {};

// The default language entry is checked in every case too, because the Dranik channels must still
// load the language table although their texts do not depend on it.
TEST_P(GameLaunchLanguage, ChoosesTheLoadingScreenTexts) {
    const LanguageCase& c = GetParam();
    Prepare(c.channel, c.systemLanguage, c.langType);
    ASSERT_TRUE(Launch());
    EXPECT_EQ(Text(1), c.expected);
    EXPECT_EQ(URLSetting::LanTypeConfig.at("Default"), "EN");
}

// The cases fix the order of precedence: a Dranik channel first, then the stored choice, then the
// system language. With system language Japanese and stored choice XX, the stored value still wins
// over the system; as XX is not listed, Default gives EN and the result is "EN text", not "JA
// text". The name field becomes the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameLaunchLanguage,
    ::testing::Values(
        LanguageCase{"SystemLanguage", "Android_Corvane", "English", std::nullopt, "EN text"},
        LanguageCase{"OtherSystemLanguage", "Android_Corvane", "Japanese", std::nullopt, "JA text"},
        LanguageCase{"UnlistedSystemLanguageUsesDefault", "Android_Corvane", "French", std::nullopt, "EN text"},
        LanguageCase{"StoredChoiceWins", "Android_Corvane", "English", "CN", "CN text"},
        LanguageCase{"UnknownStoredChoiceUsesDefaultNotSystem", "Android_Corvane", "Japanese", "XX", "EN text"},
        LanguageCase{"DranikAndroidAlwaysJapanese", "Android_Dranik", "English", "CN", "JP channel text"},
        LanguageCase{"DranikIosAlwaysJapanese", "iOS_Dranik", "ChineseSimplified", std::nullopt, "JP channel text"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameLaunchTest, FillsOnlyIntegerKeysWithTexts) {
    Prepare();
    ASSERT_TRUE(Launch());
    // The English module has three entries, 1, 2 and name; only the first two may be copied.
    EXPECT_EQ(URLSetting::UpdateTextConfig.size(), 2u);
    EXPECT_EQ(Text(2), "EN two");
}

// The module for English texts is still packed here, yet its table stays empty too, since the
// language list needed to choose it is gone. The failure is logged as a Lua exception and the
// chain still reaches the update check.
TEST_F(GameLaunchTest, MissingLanguageModulesLeaveTheTablesEmptyAndTheChainGoesOn) {
    RemoveAsset("Lua/Global/AllLanTypes.lua.bytes");
    Prepare();
    ASSERT_TRUE(Launch());
    EXPECT_TRUE(URLSetting::LanTypeConfig.empty());
    EXPECT_TRUE(URLSetting::UpdateTextConfig.empty());
    EXPECT_TRUE(log.Contains("xLua exception"));
    EXPECT_TRUE(log.Contains("StartCheckUpdate"));
}

TEST_F(GameLaunchTest, LogsEveryTimedStepInOrderWithTheWholeElapsedMilliseconds) {
    Prepare();
    // The first step's end is read 1.5 s after its start; every later reading is 1.5 s on.
    int reads = 0;
    // Reading 0 gives 0 ms and all later ones 1500 ms. The first step therefore takes 1500 - 0 =
    // 1500 ms, and each following step 1500 - 1500 = 0 ms.
    GameLaunch::SetStepClock([&] {
        const int n = reads++;
        return std::chrono::system_clock::time_point{} + std::chrono::milliseconds(n == 0 ? 0 : 1500);
    });
    ASSERT_TRUE(Launch());
    const std::vector<std::string> expected = {
        "InitAppVersion use 1500ms",       "InitChannel use 0ms",          "AssetBundleManager Initialize use 0ms",
        "XLuaManager StartHotfix use 0ms", "Load noticeTipPrefab use 0ms", "Instantiate use 0ms",
    };
    // Walks the log once and moves on only when the expected line is met, so other lines may stand
    // between the steps but a swapped or missing step leaves next short of the end. Line ends are
    // compared because each line starts with a date.
    std::size_t next = 0;
    for (const auto& line : log.Texts())
        if (next < expected.size() && line.ends_with(expected[next])) ++next;
    // When all steps were found next is one past the last entry, so the index for the message is
    // held within the list.
    EXPECT_EQ(next, expected.size()) << "missing or out of order: " << expected[std::min(next, expected.size() - 1)];
    EXPECT_TRUE(log.Contains("channelName = Android_Corvane"));
}

TEST_F(GameLaunchTest, TheLuaStepCoversTheBundleLoad) {
    Prepare();
    // One frame is 100 ms of wall clock: the Lua step waits for the bundle loader at least a frame.
    GameLaunch::SetStepClock([] {
        return std::chrono::system_clock::time_point{} + std::chrono::milliseconds(100 * engine::Time::frameCount());
    });
    ASSERT_TRUE(Launch());
    bool found = false;
    for (const auto& line : log.Texts()) {
        const auto at = line.find("XLuaManager StartHotfix use ");
        if (at == std::string::npos) continue;
        found = true;
        // 28 is the length of the searched text, so the number starts there; stoi stops at the
        // "ms" behind it. One frame counts as 100 ms, so a load that spans at least one frame
        // gives 100 or more.
        EXPECT_GE(std::stoi(line.substr(at + 28)), 100) << line;
    }
    EXPECT_TRUE(found);
}

// The template carries offsets of 12, 7, -30 and -9. All four must be zero after the launch, which
// shows that the dialog was fitted to its parent and did not keep its own layout.
TEST_F(GameLaunchTest, NoticeDialogFillsTheLaunchLayerWhateverTheTemplateSays) {
    Prepare();
    GameLaunch* launch = Launch();
    ASSERT_TRUE(launch);
    ASSERT_TRUE(launch->noticeTipPrefab);
    engine::GameObject* layer = engine::GameObject::Find("UIRoot/LaunchLayer");
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->childCount(), 1u);
    engine::GameObject* dialog = layer->GetChild(0);
    // transform() is declared with a more general type; the cast also checks that the dialog
    // really has a RectTransform.
    auto* rect = dynamic_cast<engine::RectTransform*>(dialog->transform());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->offsetMin().x, 0);
    EXPECT_EQ(rect->offsetMin().y, 0);
    EXPECT_EQ(rect->offsetMax().x, 0);
    EXPECT_EQ(rect->offsetMax().y, 0);
    EXPECT_EQ(rect->localScale().x, 1);
    EXPECT_EQ(rect->localPosition().x, 0);
}

TEST_F(GameLaunchTest, UpdaterIsAttachedAFrameBeforeTheNoticeStepAndThenStarted) {
    // The notice step records the frame it starts in (its body is replaced, so only the start
    // counts, not the template's load).
    Script("XLua/HotfixMain",
           "HotfixMain = {Start = function() native.hotfix('GameLaunch', 'InitNoticeTipPrefab', "
           "function(self) NoticeStepFrame = native.Engine.Time.frameCount end) end, Stop = function() end}");
    // Packs the hook script written just above, so it has to follow it.
    Prepare();
    engine::RegisterType<GameLaunch>();
    engine::Value scene;
    ASSERT_TRUE(engine::Value::ParseJson(LAUNCH_SCENE, scene));
    ASSERT_TRUE(engine::SceneManager::LoadScene(scene));
    GameLaunch* launch = engine::GameObject::Find("GameLaunch")->GetComponent<GameLaunch>();
    engine::GameObject* screen = engine::GameObject::Find("UILaunch");
    // -1 stands for "not seen yet", as a frame number cannot be negative.
    std::int64_t attached = -1;
    // Runs between frames, so it records the number of the frame in which the updater first
    // appeared. The test steps the chain itself because Launch would return only after that moment
    // had passed. The frame condition keeps the wait from ending before Start has run, when no
    // coroutine is active yet.
    ASSERT_TRUE(StepUntil([&] {
        if (attached < 0 && screen->GetComponent<AssetbundleUpdater>()) attached = engine::Time::frameCount();
        return launch->RunningCoroutineCount() == 0 && engine::Time::frameCount() > 1;
    }));
    ASSERT_GE(attached, 0);
    // If the updater appeared in frame 5, the notice step must have started in frame 6. The
    // script's value is read as text, hence the conversion.
    EXPECT_EQ(testsupport::EvalLua(XLuaManager::Instance()->GetLuaEnv(), "NoticeStepFrame"),
              std::to_string(attached + 1));
    EXPECT_EQ(launch->updater.Get(), screen->GetComponent<AssetbundleUpdater>());
    // Lua reaches the updater through the manager, so the manager must hold the same object as the
    // launch component.
    EXPECT_EQ(XLuaManager::Instance()->get_GetAssetbundleUpdater().Get(), launch->updater.Get());
    EXPECT_TRUE(log.Contains("StartCheckUpdate"));
}

// The scene holds nothing but the launch object, so there is no UILaunch to attach an updater to.
// The chain must still run to its end and log the warning in place of the update check.
TEST_F(GameLaunchTest, WithoutALaunchScreenTheChainEndsWithTheWarning) {
    Prepare();
    engine::RegisterType<GameLaunch>();
    engine::Value scene;
    ASSERT_TRUE(engine::Value::ParseJson(
        R"({"name": "Launch", "objects": [ {"name": "GameLaunch", "components": [ {"type": "GameLaunch"} ]} ]})",
        scene));
    ASSERT_TRUE(engine::SceneManager::LoadScene(scene));
    GameLaunch* launch = engine::GameObject::Find("GameLaunch")->GetComponent<GameLaunch>();
    Step();
    ASSERT_TRUE(StepUntil([&] { return launch->RunningCoroutineCount() == 0; }));
    EXPECT_TRUE(log.Contains("log updater == null"));
    EXPECT_FALSE(log.Contains("StartCheckUpdate"));
}

// A failed template load leaves the prefab empty and no dialog under the layer, but it must not
// stop the update check.
TEST_F(GameLaunchTest, MissingNoticeTemplateIsLoggedAndTheChainGoesOn) {
    RemoveAsset("UI/Prefabs/Common/UINoticeTip.prefab");
    Prepare();
    GameLaunch* launch = Launch();
    ASSERT_TRUE(launch);
    EXPECT_FALSE(launch->noticeTipPrefab);
    EXPECT_TRUE(log.Contains("LoadAssetAsync noticeTipPrefab err : UI/Prefabs/Common/UINoticeTip.prefab"));
    EXPECT_EQ(engine::GameObject::Find("UIRoot/LaunchLayer")->childCount(), 0u);
    EXPECT_TRUE(log.Contains("StartCheckUpdate"));
}

TEST_F(GameLaunchTest, SdkLoginReachesLuaOnlyOnceItsReceiverIsBound) {
    Prepare();
    GameLaunch* launch = Launch();
    ASSERT_TRUE(launch);
    // No receiver is set yet, so the message is only logged; the second message goes to the
    // receiver and the first is not delivered later.
    launch->gameObject()->SendMessage("OnSdkLoginSuc", engine::Value(std::string("first")));
    EXPECT_TRUE(log.Contains("OnSdkLoginSucfirst"));

    std::string received;
    XLuaManager::Instance()->OnSdkLoginData = [&](std::string text) { received = std::move(text); };
    launch->gameObject()->SendMessage("OnSdkLoginSuc", engine::Value(std::string("second")));
    EXPECT_EQ(received, "second");
}

// A script adds the launch component by name and asks it for the update check; with no updater
// attached yet only the warning is written.
TEST_F(GameLaunchTest, ScriptsReachTheLaunchComponent) {
    // Uses its own Lua environment and steps no frame, so the component's Start has not run and no
    // updater can be attached.
    binding::LuaEnv env;
    RegisterShellClasses(env);
    std::string error;
    ASSERT_TRUE(env.DoString(R"(
        local launch = native.Engine.GameObject.Create("Launcher"):AddComponent("GameLaunch")
        launch:StartCheckUpdate()
        found = tostring(native.Engine.GameObject.Find("Launcher"):GetComponent("GameLaunch") == launch)
    )",
                             "launch", &error))
        << error;
    // Finding the component again must give a value equal to the one AddComponent returned.
    EXPECT_EQ(testsupport::EvalLua(&env, "found"), "true");
    EXPECT_EQ(log.Count("log updater == null"), 1u);
    env.Dispose();
}

TEST_F(GameLaunchTest, LuaCanReplaceAStepThroughItsHook) {
    Prepare();
    Script("XLua/HotfixMain",
           "HotfixMain = {Start = function() native.hotfix('GameLaunch', 'SetUpdateTextConfig', "
           "function(self) native.URLSetting.UpdateTextConfig = {[1] = 'from the hook'} end) end, "
           "Stop = function() end}");
    // Packs the project a second time, because the hook script was written after the first packing
    // and would otherwise not be in the Lua bundle.
    Prepare();
    ASSERT_TRUE(Launch());
    // The hook replaces the whole step, so the English text is not loaded and the Lua table it
    // assigns becomes the text table.
    EXPECT_EQ(Text(1), "from the hook");
}

}  // namespace
