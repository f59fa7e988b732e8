#pragma once
// ScreenCapture: copies of what the screen shows, from the screen's framebuffer. Main thread.
#include <memory>
#include <string>

#include "engine/render/Texture2D.h"

namespace engine {

class ScreenCapture {
public:
    // The whole screen as a 24-bit RGB image, committed.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
    // The whole screen as a PNG file at path, written whole or not at all (temporary file in the
    // same folder, then rename). False (logged) on failure.
    static bool CaptureScreenshot(const std::string& path);
};

}  // namespace engine
