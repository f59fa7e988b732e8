/*
 * Judges names by their text alone and never touches the disk. A bundle name passes the lexical
 * rules first and the reserved names second, and the first reason found is returned, with nullopt
 * meaning accepted. Whole manifests run each name through the same check, then look for clashes
 * between names. Staged names follow it too, apart from two exact names that the commit itself
 * needs.
 */
#include "update/UpdateFileNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "update/BuildUtils.h"
#include "update/UpdateJournal.h"

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holding a UTF-8 byte can have.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string_view FirstComponent(std::string_view name) { return name.substr(0, name.find('/')); }

}  // namespace

std::optional<std::string> UpdateFileNames::LexicalError(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > MAX_NAME_BYTES) return "the name is longer than " + std::to_string(MAX_NAME_BYTES) + " bytes";
    // Reading bytes as unsigned keeps those from 0x80 up, as in UTF-8 names, out of the control
    // range.
    for (unsigned char c : name) {
        if (IsControl(c)) return "the name holds a control byte";
        if (c == '\\') return "the name holds a \"\\\"";
    }
    if (name.front() == '/') return "the name is absolute";
    // Refuses "c:/x" and also "c:x"; the size test comes first so that name[1] exists.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return "the name starts with a drive";
    // Walks the components one "/" at a time. For "a//b" the second part is empty, and for "a/"
    // the rest after the slash is empty, so both are refused.
    for (std::string_view rest = name;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty()) return "the name has an empty component";
        if (part == "." || part == "..") return "the name has a \"" + std::string(part) + "\" component";
        if (part.size() > MAX_COMPONENT_BYTES)
            return "a component is longer than " + std::to_string(MAX_COMPONENT_BYTES) + " bytes";
        // The last component has been checked by now, so the loop ends only after every part has
        // passed.
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return std::nullopt;
}

bool UpdateFileNames::IsTemporaryName(std::string_view fileName) {
    // ".<target>.<16 hex>.tmp", as the whole-file writes make them.
    constexpr std::string_view SUFFIX = ".tmp";
    constexpr std::size_t HEX = 16;
    // The shortest match has 1 + 1 + 1 + 16 + 4 = 23 characters, such as
    // ".a.0123456789abcdef.tmp". This test also keeps the subtractions below from wrapping around.
    if (fileName.size() < 1 + 1 + 1 + HEX + SUFFIX.size() || fileName.front() != '.' || !fileName.ends_with(SUFFIX))
        return false;
    const std::string_view hex = fileName.substr(fileName.size() - SUFFIX.size() - HEX, HEX);
    // The dot before the hex digits must be there, so a longer run of digits without it does not
    // match.
    if (fileName[fileName.size() - SUFFIX.size() - HEX - 1] != '.') return false;
    return std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool UpdateFileNames::IsReserved(std::string_view name) {
    static constexpr std::array<std::string_view, 5> FILES = {
        BuildUtils::AppVersionFileName, BuildUtils::ResVersionFileName, BuildUtils::ChannelNameFileName,
        BuildUtils::AssetBundlesSizeFileName, BuildUtils::ManifestBundleName};
    // The first component: a folder of that name would clash with the file as well.
    const std::string_view first = FirstComponent(name);
    for (std::string_view file : FILES) {
        if (EqualsNoCase(first, file)) return true;
    }
    if (EqualsNoCase(first, UpdateJournal::StagingFolderName)) return true;
    // A prefix match, so names that merely begin with the journal's name are reserved as well.
    if (StartsWithNoCase(first, UpdateJournal::JournalFileName)) return true;
    // With no "/" rfind gives npos, and npos + 1 wraps to 0, which takes the whole name.
    const std::string_view last = name.substr(name.rfind('/') + 1);
    return IsTemporaryName(last);
}

std::optional<std::string> UpdateFileNames::BundleNameError(std::string_view name) {
    if (auto error = LexicalError(name)) return error;
    if (IsReserved(name)) return std::string("the name is one the shell keeps for its own files");
    return std::nullopt;
}

bool UpdateFileNames::IsStagedName(std::string_view name) {
    // Compared exactly: another spelling in upper or lower case falls through to the bundle check
    // and is refused there as reserved.
    if (name == BuildUtils::ResVersionFileName || name == BuildUtils::ManifestBundleName) return true;
    return !BundleNameError(name).has_value();
}

std::optional<std::string> UpdateFileNames::ManifestNamesError(const std::vector<std::string>& names) {
    // Holds the names in lower case, so "A/x" and "a/X" count as one file, and the folder check
    // below ignores case as well.
    std::set<std::string> files;
    for (const std::string& name : names) {
        if (auto error = BundleNameError(name)) return "bundle name \"" + name + "\" refused: " + *error;
        std::string folded(name);
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!files.insert(std::move(folded)).second) return "bundle name \"" + name + "\" is listed twice";
    }
    // Every folder a name passes through must not be a listed file.
    for (const std::string& file : files) {
        // Tries each proper prefix that ends before a "/": for "a/b/c" these are "a" and "a/b".
        for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
            if (files.contains(file.substr(0, slash)))
                return "bundle name \"" + file.substr(0, slash) + "\" is also the folder of \"" + file + "\"";
        }
    }
    return std::nullopt;
}
