/*
 * Judges a name by its characters alone, first as a whole and then part by part, without looking
 * at the disk.
 */
#include "bundles/BundlePathRules.h"

namespace AssetBundles {

bool BundlePathRules::IsContainedName(std::string_view name) {
    if (name.empty()) return true;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    if (name.size() >= 2 && letter && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        // Just a whole part counts: "a/../b" is refused, while "a..b/c" passes.
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace AssetBundles
