#pragma once
// PackRules: which bundle each asset of a project goes into. Read from the project's
// "PackRules.json" (layout in docs/formats.md); without one, every top-level folder of the
// package root becomes one bundle and every file directly in the root its own bundle.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class PackRules {
public:
    enum class Mode { Folder, Files, Subfolders };

    struct Rule {
        std::string path;  // package path of a folder, no leading or trailing "/"
        Mode mode = Mode::Folder;
    };

    // None with the reason in `error` when the text is not a valid rules document.
    static std::optional<PackRules> Parse(std::string_view json, std::string& error);

    // The bundle name of an asset given by its package path ("Lua/Main.lua.bytes").
    std::string BundleOf(std::string_view packagePath) const;

    bool compress = true;
    std::vector<Rule> rules;
};

}  // namespace tools
