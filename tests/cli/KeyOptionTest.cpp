// `gameshell run --key` and `--type`: the options' texts, and the presses and typing they
// schedule as the frames see them.
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "tools/run/PlayerKeys.h"

namespace {

using engine::KeyCode;

TEST(KeyOption, TextsParseIntoKeysAndTypingOrAreRefused) {
    struct Case {
        const char* text;
        bool typing;
        bool ok;
        KeyCode key = KeyCode::None;
        const char* typed = "";
        std::int64_t frame = 0;
    };
    const Case cases[] = {
        {"a@3", false, true, KeyCode::A, "", 3},
        {"left shift@2", false, true, KeyCode::LeftShift, "", 2},
        {"Return@9", false, true, KeyCode::Return, "", 9},
        {"hello@4", true, true, KeyCode::None, "hello", 4},
        {"mail@example.org@5", true, true, KeyCode::None, "mail@example.org", 5},
        {"@1", true, true, KeyCode::None, "", 1},
        {"nokey@3", false, false},
        {"a", false, false},
        {"a@0", false, false},
        {"hello@x", true, false},
    };
    for (const Case& c : cases) {
        tools::PlayerKey k;
        std::string error;
        const bool ok = c.typing ? tools::ParsePlayerText(c.text, k, error) : tools::ParsePlayerKey(c.text, k, error);
        ASSERT_EQ(ok, c.ok) << c.text;
        if (!ok) {
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(k.isText, c.typing) << c.text;
        EXPECT_EQ(k.key, c.key) << c.text;
        EXPECT_EQ(k.text, c.typed) << c.text;
        EXPECT_EQ(k.frame, c.frame) << c.text;
    }
}

TEST(KeyOption, ScheduledKeysAndTextReachTheirFrames) {
    engine::Engine::Reset();
    std::vector<tools::PlayerKey> keys(3);
    std::string error;
    ASSERT_TRUE(tools::ParsePlayerText("hi@2", keys[0], error));
    ASSERT_TRUE(tools::ParsePlayerKey("backspace@3", keys[1], error));
    ASSERT_TRUE(tools::ParsePlayerKey("space@3", keys[2], error));
    tools::SchedulePlayerKeys(keys);
    struct Frame {
        const char* typed;
        bool spaceDown, spaceHeld, spaceUp;
    };
    const Frame frames[] = {{"", false, false, false},
                            {"hi", false, false, false},
                            {"\b", true, true, false},
                            {"", false, false, true},
                            {"", false, false, false}};
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        engine::Engine::Step(1.0 / 60);
        EXPECT_EQ(engine::Input::inputString(), frames[i].typed) << "frame " << i + 1;
        EXPECT_EQ(engine::Input::GetKeyDown(KeyCode::Space), frames[i].spaceDown) << "frame " << i + 1;
        EXPECT_EQ(engine::Input::GetKey(KeyCode::Space), frames[i].spaceHeld) << "frame " << i + 1;
        EXPECT_EQ(engine::Input::GetKeyUp(KeyCode::Space), frames[i].spaceUp) << "frame " << i + 1;
    }
    engine::Engine::Reset();
}

}  // namespace
