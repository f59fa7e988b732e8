// Keys, typed text and the mouse buttons as keys, frame by frame; key names as scripts write them.
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/KeyCode.h"

using engine::Input;
using engine::KeyCode;

namespace {

// Injects key, text and mouse events, steps the engine and checks what Input reports, then checks
// the table between key names and key codes. Injected events become visible only when Frame runs
// an engine step, so each test injects first, calls Frame and then reads. Input is static state
// shared by the tests, hence the engine reset on both sides of each one; the name test needs
// neither engine nor fixture.
class InputKeysTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
    static void Frame() { engine::Engine::Step(1.0 / 60); }
};

TEST_F(InputKeysTest, APressShowsDownThenHeldThenUp) {
    struct FrameCase {
        int press;  // 1 press, -1 release, 0 nothing injected before the frame
        bool held, down, up, any, anyDown;
    };
    // The release frame reports up while held and any are already false, so anyKey does not count
    // a key being let go.
    const FrameCase frames[] = {
        {1, true, true, false, true, true},
        {0, true, false, false, true, false},
        {-1, false, false, true, false, false},
        {0, false, false, false, false, false},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const FrameCase& f = frames[i];
        if (f.press != 0) Input::InjectKey(KeyCode::LeftShift, f.press > 0);
        // Input still answers for the previous frame here: on the release frame the key reads as
        // held although its release is already injected. The i > 0 test keeps the first pass from
        // reading before the array.
        EXPECT_EQ(Input::GetKey(KeyCode::LeftShift), i > 0 && frames[i - 1].held) << "not before the input step";
        Frame();
        EXPECT_EQ(Input::GetKey(KeyCode::LeftShift), f.held) << "frame " << i;
        EXPECT_EQ(Input::GetKeyDown(KeyCode::LeftShift), f.down) << "frame " << i;
        EXPECT_EQ(Input::GetKeyUp(KeyCode::LeftShift), f.up) << "frame " << i;
        EXPECT_EQ(Input::anyKey(), f.any) << "frame " << i;
        EXPECT_EQ(Input::anyKeyDown(), f.anyDown) << "frame " << i;
    }
}

TEST_F(InputKeysTest, TextLastsOneFrameAndMouseButtonsAreKeys) {
    Input::InjectText("h");
    // Two injections before one step are joined in order, not replaced by the later one.
    Input::InjectText("é");
    Input::InjectMouseButton(1, true);
    Frame();
    EXPECT_EQ(Input::inputString(), "hé");
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::anyKeyDown());
    Frame();
    EXPECT_EQ(Input::inputString(), "");
    // No release was injected, so the button stays held while the text is gone.
    EXPECT_TRUE(Input::GetMouseButton(1));
    // Out of range keys and buttons are never held.
    Input::InjectKey(static_cast<KeyCode>(5000), true);
    Input::InjectMouseButton(9, true);
    Frame();
    EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(5000)));
    EXPECT_FALSE(Input::GetMouseButton(9));
    // Never injected, only asked for: a negative button must read as not held.
    EXPECT_FALSE(Input::GetMouseButton(-1));
}

TEST(KeyCodeNames, NamesAsScriptsWriteThem) {
    // Letter case is ignored, and several spellings may lead to one key. A plain digit means the
    // Alpha row, while brackets mean the keypad. An empty or unknown name, or a function key that
    // does not exist, gives nullopt.
    const std::pair<const char*, std::optional<KeyCode>> cases[] = {
        {"Space", KeyCode::Space},
        {"space", KeyCode::Space},
        {"LeftShift", KeyCode::LeftShift},
        {"left shift", KeyCode::LeftShift},
        {"a", KeyCode::A},
        {"Z", KeyCode::Z},
        {"1", KeyCode::Alpha1},
        {"[3]", KeyCode::Keypad3},
        {"up", KeyCode::UpArrow},
        {"enter", KeyCode::Return},
        {"f12", KeyCode::F12},
        {"mouse 0", KeyCode::Mouse0},
        {"[+]", KeyCode::KeypadPlus},
        {"escape", KeyCode::Escape},
        {"", std::nullopt},
        {"hyper", std::nullopt},
        {"F99", std::nullopt},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(engine::KeyCodeFromName(name), key) << name;
    EXPECT_EQ(engine::KeyCodeName(KeyCode::RightArrow), "RightArrow");
    // The numbers scripts compare with, across the whole list.
    const std::pair<const char*, int> numbers[] = {
        {"Backspace", 8},     {"Return", 13},     {"Alpha5", 53},          {"X", 120},
        {"Delete", 127},      {"Keypad7", 263},   {"KeypadMultiply", 268}, {"KeypadPlus", 270},
        {"DownArrow", 274},   {"LeftArrow", 276}, {"PageDown", 281},       {"F1", 282},
        {"F10", 291},         {"F14", 295},       {"ScrollLock", 302},     {"RightShift", 303},
        {"LeftControl", 306}, {"RightAlt", 307},  {"LeftCommand", 310},    {"Print", 316},
        {"Break", 318},       {"Mouse0", 323},    {"Mouse6", 329},
    };
    for (const auto& [name, number] : numbers) {
        const auto key = engine::KeyCodeFromName(name);
        // Stops the test on a missing name, since the next lines dereference the optional.
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(static_cast<int>(*key), number) << name;
        // The way back must give the same spelling, so this list holds only canonical names;
        // "enter" would come back as "Return".
        EXPECT_EQ(engine::KeyCodeName(*key), name);
    }
    // The maximum is itself a valid code, 329, so an array indexed by key code needs 330 entries.
    EXPECT_EQ(static_cast<int>(KeyCode::Mouse6), engine::MAX_KEY_CODE);
}

}  // namespace
