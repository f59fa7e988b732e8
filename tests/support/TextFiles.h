#pragma once
// Whole-file text reads and writes for test fixtures. A missing file reads as the empty text;
// writing creates the folders on the way.
#include <filesystem>
#include <string>

namespace testsupport {

std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace testsupport
