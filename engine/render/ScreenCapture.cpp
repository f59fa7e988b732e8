#include "engine/render/ScreenCapture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/platform/ServiceLog.h"
#include "engine/render/Framebuffer.h"

namespace engine {

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    const Framebuffer& screen = Framebuffer::ScreenBuffer();
    auto image = std::make_shared<Texture2D>(screen.width(), screen.height(), TextureFormat::RGB24);
    image->ReadPixels(0, 0, screen.width(), screen.height(), 0, 0);
    image->Apply();
    return image;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    std::vector<std::uint8_t> png = CaptureScreenshotAsTexture()->EncodeToPNG();
    if (png.empty()) return false;
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            detail::ServiceLogError("CaptureScreenshot: cannot write " + path);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        detail::ServiceLogError("CaptureScreenshot: cannot write " + path + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
