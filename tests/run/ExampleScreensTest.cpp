// The example game's launch scene as the player loads it: the loading screen carries the widgets
// the update driver finds by path, the notice shows over it, and nothing in either template is
// unknown to the interface system.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Value.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "launch/UINoticeTip.h"
#include "launch/chain/GameLaunch.h"
#include "tests/support/LogCapture.h"
#include "ui/UiComponentTypes.h"

namespace {

// Reads from the source tree, whatever the working directory is. A file that cannot be opened
// yields an empty string, so the failure shows up in the caller's own checks.
std::string ReadExample(const std::string& path) {
    std::ifstream in(std::string(GAMESHELL_SOURCE_DIR) + "/examples/demo/" + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ExampleScreens, TheLaunchSceneHoldsTheLoadingScreenAndTheNoticeShowsOverIt) {
    engine::Engine::Reset();
    // The scene names its components by type, so the types have to be registered before LoadScene
    // builds it.
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    RegisterUiComponentTypes();
    engine::RegisterType<GameLaunch>();
    engine::Screen::SetResolution(1280, 720, false);
    // Starts before the scene is parsed, so the check at the end covers errors from the scene and
    // from the notice template.
    testsupport::LogCapture log;
    engine::Value scene;
    std::string error;
    ASSERT_TRUE(engine::Value::ParseJson(ReadExample("app/scenes/Launch.json"), scene, &error)) << error;
    ASSERT_TRUE(engine::SceneManager::LoadScene(scene));

    engine::GameObject* launch = engine::GameObject::Find("UILaunch");
    ASSERT_TRUE(launch);
    for (const char* path : {"ContentRoot/LoadingDesc", "ContentRoot/BitPro"}) {
        engine::GameObject* go = launch->FindChild(path);
        EXPECT_TRUE(go && go->GetComponent<engine::Text>()) << path;
    }
    engine::GameObject* bar = launch->FindChild("ContentRoot/SliderBar");
    // Fatal, unlike the label checks above, because the next line uses the slider.
    ASSERT_TRUE(bar && bar->GetComponent<engine::Slider>());
    EXPECT_TRUE(bar->GetComponent<engine::Slider>()->fillRect());
    EXPECT_TRUE(engine::EventSystem::current());

    // The dialog as the launch sequence puts it up: under "UIRoot/LaunchLayer".
    engine::GameObject* layer = engine::GameObject::Find("UIRoot/LaunchLayer");
    ASSERT_TRUE(layer);
    auto tmpl = engine::ObjectTemplate::FromJson(
        UINoticeTip::PREFAB_PATH, ReadExample(std::string("project/Assets/AssetsPackage/") + UINoticeTip::PREFAB_PATH));
    ASSERT_TRUE(tmpl);
    // The notice goes through the singleton, as its canvas is read back from there in the next
    // step.
    UINoticeTip::Instance()->set_UIGameObject(engine::Object::Instantiate(*tmpl, layer));
    const int notice = UINoticeTip::Instance()->get_UIGameObject()->GetComponent<engine::Canvas>()->sortingOrder();
    // Strictly greater: with equal sorting orders nothing here would guarantee that the notice is
    // drawn over the loading screen.
    EXPECT_GT(notice, launch->GetComponent<engine::Canvas>()->sortingOrder());
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    // Leaves no scene behind for the tests that follow in the same process.
    engine::Engine::Reset();
}

}  // namespace
