// `gameshell run --touch`: the option's text, and the touches it schedules as the frames see them.
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "tools/run/PlayerTouches.h"

namespace {

using engine::TouchPhase;

TEST(TouchOption, TextsParseIntoTouchesOrAreRefused) {
    struct Case {
        const char* text;
        bool ok;
        int finger = 0;
        TouchPhase phase = TouchPhase::Began;
        bool tap = false;
        float x = 0, y = 0;
        std::int64_t frame = 0;
    };
    const Case cases[] = {
        {"began:10,20@3", true, 0, TouchPhase::Began, false, 10, 20, 3},
        {"2/moved:1.5,2@7", true, 2, TouchPhase::Moved, false, 1.5f, 2, 7},
        {"tap:100,200@1", true, 0, TouchPhase::Began, true, 100, 200, 1},
        {"canceled:0,0@9", true, 0, TouchPhase::Canceled, false, 0, 0, 9},
        {.text = "press:10,20@3", .ok = false},
        {.text = "began:10,20", .ok = false},
        {.text = "began:10,20@0", .ok = false},
        {.text = "-1/began:10,20@2", .ok = false},
        {.text = "began:10@2,3", .ok = false},
        {.text = "x/ended:1,2@2", .ok = false},
    };
    for (const Case& c : cases) {
        tools::PlayerTouch t;
        std::string error;
        ASSERT_EQ(tools::ParsePlayerTouch(c.text, t, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(t.finger, c.finger) << c.text;
        EXPECT_EQ(t.phase, c.phase) << c.text;
        EXPECT_EQ(t.tap, c.tap) << c.text;
        EXPECT_FLOAT_EQ(t.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(t.y, c.y) << c.text;
        EXPECT_EQ(t.frame, c.frame) << c.text;
    }
}

TEST(TouchOption, ScheduledTouchesReachTheirFrames) {
    engine::Engine::Reset();
    std::vector<tools::PlayerTouch> touches(3);
    std::string error;
    ASSERT_TRUE(tools::ParsePlayerTouch("tap:5,6@2", touches[0], error));
    ASSERT_TRUE(tools::ParsePlayerTouch("1/began:50,60@4", touches[1], error));
    ASSERT_TRUE(tools::ParsePlayerTouch("1/ended:55,60@6", touches[2], error));
    tools::SchedulePlayerTouches(touches);
    // Frame by frame: (touch count, phase of the first touch).
    const std::pair<int, TouchPhase> frames[] = {
        {0, TouchPhase::Began},      {1, TouchPhase::Began}, {1, TouchPhase::Ended}, {1, TouchPhase::Began},
        {1, TouchPhase::Stationary}, {1, TouchPhase::Ended}, {0, TouchPhase::Began},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        engine::Engine::Step(1.0 / 60);
        ASSERT_EQ(engine::Input::touchCount(), frames[i].first) << "frame " << i + 1;
        if (frames[i].first > 0) {
            EXPECT_EQ(engine::Input::GetTouch(0).phase, frames[i].second) << "frame " << i + 1;
        }
    }
    EXPECT_EQ(engine::Input::GetTouch(0).fingerId, -1);
    engine::Engine::Reset();
}

}  // namespace
