/*
 * Lists the scene names found in an application's folder, sorted behind the launch scene.
 */
#include "tools/run/PlayerScenes.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace tools {

std::vector<std::string> ListPlayerScenes(const fs::path& appDir, const std::string& launch) {
    std::vector<std::string> others;
    std::error_code ec;
    // A folder that cannot be opened ends the loop at once, leaving just the launch scene, which
    // is listed whether or not its file exists.
    for (fs::directory_iterator it(appDir / "scenes", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.extension() != ".json" || !it->is_regular_file(ec)) continue;
        std::string name = file.stem().string();
        if (name.empty() || name == launch || name.find("..") != std::string::npos) continue;
        others.push_back(std::move(name));
    }
    std::sort(others.begin(), others.end());
    std::vector<std::string> scenes{launch};
    scenes.insert(scenes.end(), others.begin(), others.end());
    return scenes;
}

}  // namespace tools
