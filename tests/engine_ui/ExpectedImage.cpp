/*
 * Checks the painted screen against a stored PNG and returns a gtest result that says what went
 * wrong. The expected path is built from the name; in update mode the screen is written there and
 * the check passes without comparing. Otherwise the file is read, decoded, checked for size and
 * compared pixel by pixel. Both sides read the shared screen buffer, so a frame must have been
 * painted before the call.
 */
#include "tests/engine_ui/ExpectedImage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/Framebuffer.h"
#include "engine/render/PngImage.h"
#include "engine/render/ScreenCapture.h"

namespace uitest {

namespace {
std::filesystem::path ExpectedPath(const std::string& name) {
    return std::filesystem::path(GAMESHELL_SOURCE_DIR) / "tests" / "data" / "ui" / (name + ".png");
}

// A file that cannot be opened yields an empty vector, so a missing image surfaces as a decode
// failure with the update hint.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

::testing::AssertionResult MatchesExpectedImage(const std::string& name) {
    const std::filesystem::path expected = ExpectedPath(name);
    const char* update = std::getenv("GAMESHELL_UPDATE_IMAGES");
    if (update && std::string(update) == "1") {
        if (!engine::ScreenCapture::CaptureScreenshot(expected.string()))
            return ::testing::AssertionFailure() << "cannot write " << expected;
        return ::testing::AssertionSuccess() << "updated " << expected;
    }
    const auto bytes = ReadFile(expected);
    engine::PngImage image;
    std::string error;
    if (!image.Decode(bytes.data(), bytes.size(), 4096, error))
        return ::testing::AssertionFailure() << expected << ": " << error << " (GAMESHELL_UPDATE_IMAGES=1 writes it)";
    const engine::Framebuffer& screen = engine::Framebuffer::ScreenBuffer();
    // The sizes must match before the loop, which indexes the image with screen coordinates.
    if (image.width != screen.width() || image.height != screen.height())
        return ::testing::AssertionFailure() << name << ": expected " << image.width << "x" << image.height
                                             << ", painted " << screen.width() << "x" << screen.height();
    // Screenshots are RGB: compare the colour channels.
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const engine::Color32 got = screen.GetPixel(x, y);
            // Four bytes per pixel, rows packed without padding; the cast makes the multiplication
            // run in size_t rather than int.
            const std::uint8_t* want = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            if (got.r == want[0] && got.g == want[1] && got.b == want[2]) continue;
            // The count is tested before it is incremented, so only the first mismatch sets the
            // position.
            if (differing++ == 0) firstX = x, firstY = y;
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    // The painted image goes to the temporary directory, which leaves the expected one untouched.
    const std::string actual = (std::filesystem::temp_directory_path() / (name + ".actual.png")).string();
    engine::ScreenCapture::CaptureScreenshot(actual);
    const engine::Color32 got = screen.GetPixel(firstX, firstY);
    const std::uint8_t* want = &image.rgba[(static_cast<std::size_t>(firstY) * image.width + firstX) * 4];
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, first at (" << firstX << ", "
                                         << firstY << "): painted " << int(got.r) << "," << int(got.g) << ","
                                         << int(got.b) << ", expected " << int(want[0]) << "," << int(want[1]) << ","
                                         << int(want[2]) << "; the painted image is " << actual;
}

}  // namespace uitest
