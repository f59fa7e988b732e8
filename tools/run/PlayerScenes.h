#pragma once
// The scenes of an application folder in build order, the list a scene's build index counts in:
// the launch scene first (index 0), then every other APP_DIR/scenes/<name>.json in byte order of
// the names. A file whose name the player would refuse to load (dot segments) is left out.
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

std::vector<std::string> ListPlayerScenes(const std::filesystem::path& appDir, const std::string& launch);

}  // namespace tools
