/*
 * Copies the screen framebuffer into a new texture of the same size, and for files encodes that
 * texture to PNG and hands the bytes to AtomicFile.
 */
#include "engine/render/ScreenCapture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/platform/ServiceLog.h"
#include "engine/render/Framebuffer.h"
#include "engine/runtime/AtomicFile.h"

namespace engine {

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    const Framebuffer& screen = Framebuffer::ScreenBuffer();
    // Sized from the framebuffer, so ReadPixels clips nothing.
    auto image = std::make_shared<Texture2D>(screen.width(), screen.height(), TextureFormat::RGB24);
    image->ReadPixels(0, 0, screen.width(), screen.height(), 0, 0);
    image->Apply();
    return image;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    std::vector<std::uint8_t> png = CaptureScreenshotAsTexture()->EncodeToPNG();
    // EncodeToPNG has already logged its reason, so this path adds no second message.
    if (png.empty()) return false;
    std::string error;
    if (!AtomicFile::Write(path, std::span<const std::uint8_t>(png), error)) {
        detail::ServiceLogError("CaptureScreenshot: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
