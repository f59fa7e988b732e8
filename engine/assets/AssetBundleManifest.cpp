/*
 * Reads, checks and writes the text list of bundles with their hashes and dependencies, and
 * answers questions about it. Parse splits the text into records and passes them to Check, while
 * Serialize writes the same layout. A constructed manifest looks names up through index_, and the
 * query methods build on Find.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <unordered_set>

namespace engine {

namespace {

constexpr std::string_view HEADER = "GSMANIFEST 1";

// Always gives one part more than there are separators, so "a", tab, tab, "b" gives three parts
// with an empty middle one, and empty text gives one empty part. The parts are views into text and
// must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

// Works in two passes, because a bundle may depend on one listed after it. Names and direct
// self-dependence are checked, but longer cycles pass, and GetAllDependencies copes with them.
std::optional<std::vector<AssetBundleManifest::BundleInfo>> AssetBundleManifest::Check(std::vector<BundleInfo> bundles,
                                                                                       std::string& error) {
    // Holds views into the strings of bundles, so that vector must not change while the set is in
    // use.
    std::unordered_set<std::string_view> names;
    for (const BundleInfo& b : bundles) {
        if (b.name.empty()) {
            error = "manifest lists a bundle without a name";
            return std::nullopt;
        }
        // Tab separates fields and a line feed ends a record, so such a name could not be read
        // back.
        if (b.name.find_first_of("\t\r\n") != std::string::npos) {
            error = "manifest lists a bundle name with a control character";
            return std::nullopt;
        }
        if (!names.insert(b.name).second) {
            error = "manifest lists bundle '" + b.name + "' twice";
            return std::nullopt;
        }
    }
    for (const BundleInfo& b : bundles) {
        for (const std::string& d : b.dependencies) {
            if (d == b.name) {
                error = "bundle '" + b.name + "' depends on itself";
                return std::nullopt;
            }
            if (!names.contains(d)) {
                error = "bundle '" + b.name + "' depends on unknown bundle '" + d + "'";
                return std::nullopt;
            }
        }
    }
    return bundles;
}

std::optional<std::vector<AssetBundleManifest::BundleInfo>> AssetBundleManifest::Parse(std::string_view text,
                                                                                       std::string& error) {
    std::vector<std::string_view> lines = Split(text, '\n');
    // The whole first line must match, so a carriage return left at its end makes the text count
    // as no manifest.
    if (lines.empty() || lines.front() != HEADER) {
        error = "not a manifest";
        return std::nullopt;
    }
    std::vector<BundleInfo> bundles;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Text ending in a line feed yields a last empty line, which is skipped here.
        if (lines[i].empty()) continue;
        std::vector<std::string_view> fields = Split(lines[i], '\t');
        // The size is tested first, so a line with no tab never reaches fields[1] and is reported
        // as malformed.
        std::optional<Hash128> hash = fields.size() >= 2 ? Hash128::Parse(fields[1]) : std::nullopt;
        if (!hash) {
            error = "manifest line " + std::to_string(i + 1) + " is malformed";
            return std::nullopt;
        }
        BundleInfo info{std::string(fields[0]), *hash, {}};
        for (std::size_t f = 2; f < fields.size(); ++f) {
            if (fields[f].empty()) continue;
            info.dependencies.emplace_back(fields[f]);
        }
        bundles.push_back(std::move(info));
    }
    return Check(std::move(bundles), error);
}

// Keeps the given order and writes names unescaped, relying on them to meet the rules in Check.
std::string AssetBundleManifest::Serialize(const std::vector<BundleInfo>& bundles) {
    std::string out(HEADER);
    out.push_back('\n');
    for (const BundleInfo& b : bundles) {
        out += b.name;
        out.push_back('\t');
        out += b.hash.ToString();
        for (const std::string& d : b.dependencies) {
            out.push_back('\t');
            out += d;
        }
        out.push_back('\n');
    }
    return out;
}

// Stores positions in bundles_, so the vector must keep its order afterwards. Check is not called
// here; with repeated names the first would win.
AssetBundleManifest::AssetBundleManifest(std::vector<BundleInfo> bundles, std::string name)
    : Object(std::move(name)), bundles_(std::move(bundles)) {
    for (std::size_t i = 0; i < bundles_.size(); ++i) index_.emplace(bundles_[i].name, i);
}

// The pointer refers into bundles_ and is valid only while the manifest lives and that vector is
// unchanged.
const AssetBundleManifest::BundleInfo* AssetBundleManifest::Find(std::string_view bundleName) const {
    auto it = index_.find(bundleName);
    return it == index_.end() ? nullptr : &bundles_[it->second];
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(bundles_.size());
    for (const BundleInfo& b : bundles_) names.push_back(b.name);
    return names;
}

// An unknown name gives a default Hash128 and no error; use Contains to tell the cases apart.
Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundleName) const {
    const BundleInfo* b = Find(bundleName);
    return b ? b->hash : Hash128{};
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const {
    const BundleInfo* b = Find(bundleName);
    return b ? b->dependencies : std::vector<std::string>{};
}

// Walks breadth first and lists each dependency once, nearest first. If A needs B and C, and both
// need D, the result for A is B, C, D, so it is not an order with dependencies first.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundleName) const {
    std::vector<std::string> out;
    const BundleInfo* root = Find(bundleName);
    if (!root) return out;
    // Starting with the root keeps it out of its own list and, with the later inserts, ends the
    // walk on a cycle such as A to B to A.
    std::unordered_set<std::string> seen{root->name};
    std::vector<const BundleInfo*> frontier{root};
    // Uses an index because push_back inside the loop can move the vector's storage. The inner
    // loop is unaffected, as it runs over strings held in bundles_.
    for (std::size_t next = 0; next < frontier.size(); ++next) {
        for (const std::string& d : frontier[next]->dependencies) {
            if (!seen.insert(d).second) continue;
            out.push_back(d);
            // A name that is not in the manifest is still listed, but cannot be followed further.
            if (const BundleInfo* dep = Find(d)) frontier.push_back(dep);
        }
    }
    return out;
}

bool AssetBundleManifest::Contains(std::string_view bundleName) const { return Find(bundleName) != nullptr; }

}  // namespace engine
