// The example game's touch panel and sprite-sheet effect, as the demo ships them: the templates
// and the Lua module from examples/demo, on a launch-like interface root, driven by injected
// pointers. With GAMESHELL_DEMO_SHOTS set to a folder, the screen is saved there as PNG files.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "binding/LuaEnv.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Transform.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"
#include "engine/ui/UIRenderer.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LuaEval.h"
#include "tests/ui/UiFixture.h"
#include "tests/ui/WithLua.h"

namespace {

const std::string PACKAGE = std::string(GAMESHELL_SOURCE_DIR) + "/examples/demo/project/Assets/AssetsPackage/";

// A file that cannot be opened reads as empty text, so a wrong path shows only in the checks on
// what is made from it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SetUp supplies the root, camera and event system; the test places the shipped templates on top,
// binds the Lua module and then looks only at results: the status label's text and the sheet's
// material.
class DemoPiecesTest : public WithLua<UiFixture> {
protected:
    void SetUp() override {
        WithLua<UiFixture>::SetUp();
        // The pointer positions in the test are pixels of this screen, so its size is set before
        // anything is placed.
        engine::Screen::SetResolution(1280, 720, true);
        auto* root = engine::GameObject::Create("UIRoot");
        auto* camera = engine::GameObject::Create("UICamera", root)->AddComponent<engine::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 1;
        camera->backgroundColor = engine::Color(0.11f, 0.16f, 0.27f, 1);
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        RegisterSheet();
    }
    void TearDown() override {
        // The sprite registration belongs to UIAssets, not to this fixture, and has to be cleared
        // here.
        engine::UIAssets::Clear();
        WithLua<UiFixture>::TearDown();
    }

    static void RegisterSheet() {
        const std::string bytes = ReadFile(PACKAGE + "UI/Textures/SpriteSheet.png");
        std::string error;
        auto made = engine::AssetTypes::Make("Sprite", "SpriteSheet", {bytes.begin(), bytes.end()}, error);
        // No asset and an asset of another type both end as null here, and the assertion then
        // prints the message from Make.
        auto sprite = std::dynamic_pointer_cast<engine::Sprite>(made);
        ASSERT_NE(sprite, nullptr) << error;
        engine::UIAssets::RegisterSprite("UI/Textures/SpriteSheet.png", sprite);
    }
    static engine::GameObject* Place(const std::string& prefab) {
        return FromTemplate(ReadFile(PACKAGE + "UI/Prefabs/Game/" + prefab));
    }
    std::string Status() { return Eval("native.Engine.GameObject.Find('Status'):GetComponent('LocalText').text"); }
    void Shot(const std::string& name) {
        // The frame is painted even when no folder is set, so ordinary runs go through the drawing
        // code as well.
        engine::UIRenderer::PaintFrame(engine::Framebuffer::ScreenBuffer());
        if (const char* dir = std::getenv("GAMESHELL_DEMO_SHOTS"))
            engine::ScreenCapture::CaptureScreenshot(std::string(dir) + "/" + name + ".png");
    }
    static void Frames(int n) { StepFrames(n, 1.0 / 60); }
    // The same pointer, 0, serves for every event, so down, moves and up form one gesture.
    void Pointer(engine::PointerPhase phase, engine::Vector2 p) { events->InjectPointer(0, phase, p); }

    engine::EventSystem* events = nullptr;
};

TEST_F(DemoPiecesTest, TheTouchPanelAndTheSpriteSheetWork) {
    ASSERT_NE(Place("TouchPanel.prefab"), nullptr);
    engine::GameObject* fx = Place("SpriteSheetFx.prefab");
    ASSERT_NE(fx, nullptr);
    // What the module file returns becomes the global TouchPanel, which the next call needs.
    Run("TouchPanel = (function() " + ReadFile(PACKAGE + "Lua/UI/TouchPanel.lua.bytes") + " end)()");
    Run("assert(TouchPanel.Bind())");
    Frames(2);
    Shot("touch-panel-start");

    // The square sits at (380, 400) on a 1280 x 720 screen, the slot at (900, 400).
    Pointer(engine::PointerPhase::Down, {390, 410});
    // Each pointer event gets at least one frame before the next, so they are handled one after
    // another.
    Frames(1);
    // This move goes 210 pixels right of the press, enough to count as a drag, and is still 300
    // short of the slot's position.
    Pointer(engine::PointerPhase::Move, {600, 400});
    Frames(1);
    EXPECT_EQ(Status(), "dragging");
    Pointer(engine::PointerPhase::Move, {900, 400});
    Frames(1);
    Shot("touch-panel-dragging");
    Pointer(engine::PointerPhase::Up, {900, 400});
    Frames(1);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves open
    // what follows it.
    EXPECT_EQ(Status().rfind("dropped on ", 0), 0u) << Status();

    // The button at (380, 160): half a second held gives four press events.
    Pointer(engine::PointerPhase::Down, {380, 160});
    Frames(30);
    // The count depends on the number of frames held, so changing the 30 above can change this
    // text.
    EXPECT_EQ(Status(), "held: 4 press events");
    Shot("touch-panel-held");
    Pointer(engine::PointerPhase::Up, {380, 160});
    Frames(1);

    // 8 frames a second: after the 36 frames above the sheet has stepped 4 times.
    engine::Material* sheet = fx->GetComponent<engine::MeshRenderer>()->material();
    // One cell of a sheet with 4 columns and 2 rows.
    EXPECT_EQ(sheet->mainTextureScale, engine::Vector2(0.25f, 0.5f));
    // At 8 steps a second the fourth step falls at 0.5 s and the fifth at 0.625 s, and the frames
    // so far come to a little over 0.6 s. The first step repeats the starting cell, so the fourth
    // shows column 3: 3/4 = 0.75.
    EXPECT_EQ(sheet->mainTextureOffset, engine::Vector2(0.75f, 0.5f));
    // Scale and offset could be right with no image loaded, so the texture is checked separately.
    EXPECT_NE(sheet->mainTexture(), nullptr);
}

}  // namespace
