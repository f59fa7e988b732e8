/*
 * Presses one button with injected pointer events, steps the frames and compares the callbacks, in
 * order, with the expected list. A short press ends in a release and a click, while a long one
 * repeats the press event and ends in a release alone. The other tests cover a single press per
 * hold, sliding off, stopped game time and a callback that throws.
 */
#include "ui/TouchPress.h"

#include <string>
#include <vector>

#include "engine/runtime/Time.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/TouchFixture.h"

namespace {

// A 100 x 100 button at the centre of a 400 x 300 overlay canvas; every press event is recorded
// with the game time it came at.
class TouchPressTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        button = Element("Button", {150, 100, 100, 100});
        press = button->AddComponent<TouchPress>();
        press->onPress = [this](engine::GameObject* go, bool state) {
            events.push_back(std::string(state ? "press " : "release ") + Name(go));
            times.push_back(static_cast<float>(engine::Time::time()) - downTime);
        };
        press->onClick = [this](engine::GameObject* go) { events.push_back("click " + Name(go)); };
        Frames(1);
    }
    void PressDown() {
        Down({200, 150});
        // Read before another frame is stepped, so the recorded times count whole frames from the
        // moment of injection.
        downTime = static_cast<float>(engine::Time::time());
    }
    static std::string Name(engine::GameObject* go) { return go ? go->GetName() : "none"; }

    engine::GameObject* button = nullptr;
    TouchPress* press = nullptr;
    // Hides the base fixture's event system of the same name. Down, Move and Up are defined in the
    // base and still reach that one.
    std::vector<std::string> events;
    std::vector<float> times;
    float downTime = 0;
};

TEST_F(TouchPressTest, ATapReleasesThenClicks) {
    PressDown();
    Frames(3);  // 0.05 s, under the interval
    Up({200, 150});
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"release Button", "click Button"}));
}

TEST_F(TouchPressTest, HoldingRepeatsEveryIntervalAndSwallowsTheClick) {
    PressDown();
    // Presses fall on frames 7, 14 and 21; the next would be due on frame 28, just after the
    // pointer is lifted.
    Frames(27);  // 0.45 s at 60 frames per second
    Up({200, 150});
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"press Button", "press Button", "press Button", "release Button"}));
    ASSERT_EQ(times.size(), 4u);
    // Strictly more than the interval: the seventh frame after the press, then every seventh.
    EXPECT_NEAR(times[0], 7 / 60.0f, 1e-4f);
    EXPECT_NEAR(times[1], 14 / 60.0f, 1e-4f);
    EXPECT_NEAR(times[2], 21 / 60.0f, 1e-4f);
}

TEST_F(TouchPressTest, InvokeOnceFiresOnePressPerHold) {
    press->invokeOnce = true;
    // Each hold lasts 120 frames, long enough for many repeats, and the second one shows that a
    // release arms the press again.
    for (int hold = 0; hold < 2; ++hold) {
        PressDown();
        Frames(120);
        Up({200, 150});
        Frames(1);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"press Button", "release Button", "press Button", "release Button"}));
}

TEST_F(TouchPressTest, SlidingOffReleasesOnce) {
    PressDown();
    Frames(2);
    // The button spans 150 to 250 across and 100 to 200 up. Leaving it gives the release, and
    // lifting the pointer outside must add neither a second release nor a click.
    Move({20, 20});  // off the button, no drag handler to take it
    Frames(2);
    Up({20, 20});
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"release Button"}));
}

TEST_F(TouchPressTest, TimeScaleZeroHoldsPressEventsBack) {
    engine::Time::SetTimeScale(0);
    PressDown();
    // Game time stands still while the frames go on, so the hold never exceeds the interval and
    // ends like a tap, click included.
    Frames(120);
    Up({200, 150});
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"release Button", "click Button"}));
}

TEST_F(TouchPressTest, AFailingDelegateIsLoggedAndThePressGoesOn) {
    testsupport::LogCapture log;
    press->onPress = [this](engine::GameObject*, bool state) {
        events.push_back(state ? "press" : "release");
        throw std::runtime_error("boom");
    };
    PressDown();
    // Eight frames reach only the first press, on the seventh. It is recorded before the throw,
    // and the release that follows shows that the failed call did not break off the hold.
    Frames(8);
    Up({200, 150});
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
    EXPECT_TRUE(log.Contains("TouchPress.onPress: boom"));
}

}  // namespace
