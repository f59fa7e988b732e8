// The player's screen options: --click parsing, clicks reaching the launch scene's interface in
// their frame, and screenshots that show the painted screen.
#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/PngImage.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Toggle.h"
#include "tests/support/TempDir.h"
#include "tools/cli/CommandLine.h"
#include "tools/run/PlayerScreen.h"

namespace {

// One --click text and its expected outcome. The numbers are compared only when ok is true, so
// rejected rows carry zeros as filler.
struct ClickCase {
    const char* text;
    bool ok;
    float x, y;
    long frame;
};

class ClickParseTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickParseTest, ReadsXYAtFrame) {
    const ClickCase& c = GetParam();
    tools::PlayerClick click;
    std::string error;
    EXPECT_EQ(tools::ParsePlayerClick(c.text, click, error), c.ok) << c.text;
    if (!c.ok) {
        EXPECT_NE(error.find("--click needs X,Y@FRAME"), std::string::npos);
        return;
    }
    // Exact comparison works because the fractions used, 0.5 and 7.25, have exact binary float
    // values.
    EXPECT_EQ(click.x, c.x);
    EXPECT_EQ(click.y, c.y);
    EXPECT_EQ(click.frame, c.frame);
}

// The rejected rows cover a missing part, a coordinate that is no number, text after the frame and
// swapped separators. "1,2@0" fails because frames count from 1.
INSTANTIATE_TEST_SUITE_P(Texts, ClickParseTest,
                         ::testing::Values(ClickCase{"10,20@3", true, 10, 20, 3},
                                           ClickCase{"0.5,7.25@1", true, 0.5f, 7.25f, 1},
                                           ClickCase{"10,20", false, 0, 0, 0}, ClickCase{"10@3", false, 0, 0, 0},
                                           ClickCase{"a,2@3", false, 0, 0, 0}, ClickCase{"1,2@0", false, 0, 0, 0},
                                           ClickCase{"1,2@3x", false, 0, 0, 0}, ClickCase{"1@2,3", false, 0, 0, 0}));

class PlayerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        const auto app = dir.path() / "app";
        std::filesystem::create_directories(app / "scenes");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // Run reads it.
        std::ofstream(app / "app.json") << R"({"identifier": "test.player", "screen": {"width": 64, "height": 32}})";
        // With anchors and pivot at 0, the 32 by 32 toggle fills one corner and the full height of
        // the 64 by 32 screen. A click at 5,5 hits it, one at 50,5 lands beside it.
        std::ofstream(app / "scenes" / "Launch.json") << R"({"name": "Launch", "objects": [
            {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "GraphicRaycaster"}],
             "children": [{"name": "T", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "pivot": [0, 0], "sizeDelta": [32, 32]}, {"type": "Image", "color": [1, 0, 0, 1]},
                 {"type": "Toggle", "isOn": false}]}]},
            {"name": "EventSystem"}]})";
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Goes through the same command-line entry as the tool and returns its exit code. The engine
    // is not reset afterwards, so the test can still inspect the scene.
    int Run(std::vector<std::string> extra) {
        std::vector<std::string> args{"run",    (dir.path() / "app").string(), "--persistent", dir / "p", "--cache",
                                      dir / "c"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        return tools::RunCommandLine(args, out, err);
    }
    // Only valid after a Run that loaded the launch scene, since the found object is used
    // directly.
    bool IsOn() { return engine::GameObject::Find("Canvas/T")->GetComponent<engine::Toggle>()->isOn(); }

    testsupport::TempDir dir;
};

TEST_F(PlayerScreenTest, ClicksArriveInTheirFrame) {
    ASSERT_EQ(Run({"--frames", "2", "--click", "5,5@3"}), 0);
    EXPECT_FALSE(IsOn());  // frame 3 never came
    engine::Engine::Reset();
    // The clicks are listed for frames 1, 3 and 2, so their order on the command line must not
    // matter.
    ASSERT_EQ(Run({"--frames", "3", "--click", "5,5@1", "--click", "5,5@3", "--click", "50,5@2"}), 0);
    EXPECT_FALSE(IsOn());  // on in frame 1, off in frame 3; the click beside it changed nothing
    engine::Engine::Reset();
    ASSERT_EQ(Run({"--frames", "3", "--click", "5,5@2"}), 0);
    EXPECT_TRUE(IsOn());
}

TEST_F(PlayerScreenTest, ScreenshotsShowThePaintedScreen) {
    ASSERT_EQ(Run({"--frames", "1", "--screenshot-every", "1"}), 0);
    std::ifstream in(dir.path() / "c" / "frame_1.png", std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    engine::PngImage image;
    std::string error;
    ASSERT_TRUE(image.Decode(png.data(), png.size(), 1024, error)) << error;
    // The offsets below assume 64 pixels per row, so another width has to stop the test here.
    ASSERT_EQ(image.width, 64);
    // Four bytes per pixel, row 10: column 10 starts at byte 2600 and lies on the red toggle,
    // column 50 starts at byte 2760 and lies right of it. The toggle covers every row, so the
    // image's vertical direction does not matter.
    const std::uint8_t* inside = &image.rgba[(10 * 64 + 10) * 4];
    const std::uint8_t* outside = &image.rgba[(10 * 64 + 50) * 4];
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(outside[0], 0);
}

TEST_F(PlayerScreenTest, BadClickIsACommandLineError) { EXPECT_EQ(Run({"--click", "nowhere"}), 2); }

}  // namespace
