/*
 * Turns the JSON text of a project's pack rules into checked rules, then answers which bundle name
 * a package path goes under. Parse accepts a rule only once its path, mode and uniqueness have
 * passed, so BundleOf can compare paths as plain text. BundleOf picks the deepest rule folder that
 * contains the asset, and that rule's mode decides which part of the path is handed to the
 * engine's naming function. With no matching rule the first path segment decides.
 */
#include "tools/pack/PackRules.h"

#include <nlohmann/json.hpp>

#include "engine/assets/BundleNaming.h"

namespace tools {

namespace {

// Checks the path segment by segment between slashes: "Lua/UI" passes, "Lua//UI" fails on its
// empty middle part and "Lua/../UI" on "..".
bool SafeRulePath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.back() == '/' || p.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        std::string_view part = p.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string NameOf(std::string_view packagePath) {
    return engine::BundleNaming::AssetBundleName(packagePath).value_or(std::string());
}

// Whether `path` lies inside folder `folder` (both package paths).
bool Inside(std::string_view path, std::string_view folder) {
    // The slash test keeps "UI2/a.png" out of folder "UI". The size test comes first so that the
    // index is in range, and it means a folder is not inside itself.
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

std::optional<PackRules> PackRules::Parse(std::string_view text, std::string& error) {
    // The last argument turns parse exceptions off, so a syntax error comes back as a discarded
    // value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "pack rules are not a JSON object";
        return std::nullopt;
    }
    PackRules out;
    if (doc.contains("compress")) {
        if (!doc["compress"].is_boolean()) {
            error = "\"compress\" must be true or false";
            return std::nullopt;
        }
        out.compress = doc["compress"].get<bool>();
    }
    if (!doc.contains("bundles")) return out;
    if (!doc["bundles"].is_array()) {
        error = "\"bundles\" must be a list";
        return std::nullopt;
    }
    for (const auto& item : doc["bundles"]) {
        if (!item.is_object() || !item.contains("path") || !item["path"].is_string()) {
            error = "every entry of \"bundles\" needs a \"path\" text";
            return std::nullopt;
        }
        Rule rule;
        rule.path = item["path"].get<std::string>();
        if (!SafeRulePath(rule.path)) {
            error = "rule path \"" + rule.path + "\" is not a relative folder path";
            return std::nullopt;
        }
        if (item.contains("mode") && !item["mode"].is_string()) {
            error = "rule \"" + rule.path + "\": \"mode\" must be a text";
            return std::nullopt;
        }
        const std::string mode = item.contains("mode") ? item["mode"].get<std::string>() : std::string("folder");
        if (mode == "folder") {
            rule.mode = Mode::Folder;
        } else if (mode == "files") {
            rule.mode = Mode::Files;
        } else if (mode == "subfolders") {
            rule.mode = Mode::Subfolders;
        } else {
            error = "rule \"" + rule.path + "\" has an unknown mode \"" + mode + "\"";
            return std::nullopt;
        }
        for (const Rule& r : out.rules) {
            if (r.path == rule.path) {
                error = "two rules for \"" + rule.path + "\"";
                return std::nullopt;
            }
        }
        out.rules.push_back(std::move(rule));
    }
    return out;
}

std::string PackRules::BundleOf(std::string_view packagePath) const {
    const Rule* best = nullptr;
    for (const Rule& r : rules) {
        // The longest folder wins: with rules "UI" and "UI/Icons", "UI/Icons/a.png" follows the
        // second. Parse refuses duplicate paths, so no two matches have equal length and the order
        // of the rules does not matter.
        if (Inside(packagePath, r.path) && (!best || r.path.size() > best->path.size())) best = &r;
    }
    if (!best) {
        std::size_t slash = packagePath.find('/');
        return NameOf(slash == std::string_view::npos ? packagePath : packagePath.substr(0, slash));
    }
    switch (best->mode) {
        case Mode::Folder: return NameOf(best->path);
        case Mode::Files: return NameOf(packagePath);
        case Mode::Subfolders: {
            // For rule "UI" and "UI/Shop/a.png", rest is "Shop/a.png" with its slash at 4, so the
            // first 2 + 1 + 4 = 7 characters, "UI/Shop", name the bundle. A file directly in "UI"
            // goes into the bundle of "UI" itself.
            std::string_view rest = packagePath.substr(best->path.size() + 1);
            std::size_t slash = rest.find('/');
            if (slash == std::string_view::npos) return NameOf(best->path);
            return NameOf(packagePath.substr(0, best->path.size() + 1 + slash));
        }
    }
    return NameOf(best->path);
}

}  // namespace tools
