/*
 * Reads and writes whole files in binary mode, so line ends and zero bytes pass unchanged.
 */
#include "tests/support/TextFiles.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string ReadText(const std::filesystem::path& file) {
    std::error_code ec;
    // A folder also reads as empty, and the error code keeps a failed lookup from throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace testsupport
