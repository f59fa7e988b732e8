// The version texts from arbitrary bytes, split in two at the first NUL: the comparison never
// crashes, is never true both ways, never true for a version against itself, and a text that
// parses as a version still compares the same after surrounding white space is added.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzEngine.h"
#include "update/BuildUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = text.find('\0');
    const std::string a = text.substr(0, cut);
    const std::string b = cut == std::string::npos ? std::string("1.0.0") : text.substr(cut + 1);
    const bool newer = BuildUtils::CheckIsNewVersion(a, b);
    const bool older = BuildUtils::CheckIsNewVersion(b, a);
    if (newer && older) fuzz::Fail("each version is newer than the other");
    if (BuildUtils::CheckIsNewVersion(a, a)) fuzz::Fail("a version is newer than itself");
    // Surrounding white space and a line break after the last field change nothing.
    if (BuildUtils::CheckIsNewVersion(a, std::string(" ") + b + "\r\n") != newer)
        fuzz::Fail("white space around a version changes the comparison");
    return 0;
}
