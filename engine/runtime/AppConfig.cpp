#include "engine/runtime/AppConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/platform/ServiceLog.h"

namespace engine {

using nlohmann::json;

namespace {

// A file larger than this is not a settings file; refusing it keeps a stray file from eating
// memory.
constexpr std::uintmax_t MAX_FILE_SIZE = 4 * 1024 * 1024;

void BadMember(std::string_view origin, std::string_view member, std::string_view why) {
    detail::ServiceLogError(std::string(origin) + ": \"" + std::string(member) + "\" " + std::string(why) +
                            "; using the default");
}

// Reads a string member through parse; keeps target when the member is absent or bad.
template <class T, class ParseFn>
void ReadNamed(const json& doc, std::string_view origin, const char* member, T& target, ParseFn parse) {
    auto it = doc.find(member);
    if (it == doc.end()) return;
    if (!it->is_string()) return BadMember(origin, member, "is not a string");
    auto value = parse(it->get_ref<const std::string&>());
    if (!value) return BadMember(origin, member, "has an unknown value \"" + it->get<std::string>() + "\"");
    target = *value;
}

void ReadSide(const json& screen, std::string_view origin, const char* member, int& target) {
    auto it = screen.find(member);
    if (it == screen.end()) return;
    std::string name = std::string("screen.") + member;
    if (!it->is_number_integer()) return BadMember(origin, name, "is not an integer");
    auto value = it->get<std::int64_t>();
    if (value < 1 || value > AppConfig::MAX_SCREEN_SIDE) return BadMember(origin, name, "is out of range");
    target = static_cast<int>(value);
}

}  // namespace

class AppConfigReader {
public:
    static void Read(const json& doc, std::string_view origin, AppConfig& config) {
        ReadNamed(doc, origin, "identifier", config.identifier, [](const std::string& s) {
            return AppConfig::IsSafeIdentifier(s) ? std::optional<std::string>(s) : std::nullopt;
        });
        ReadNamed(doc, origin, "version", config.version, [](const std::string& s) {
            return s.empty() ? std::nullopt : std::optional<std::string>(s);
        });
        ReadNamed(doc, origin, "platform", config.platform, ParseRuntimePlatform);
        ReadNamed(doc, origin, "systemLanguage", config.systemLanguage, ParseSystemLanguage);
        ReadNamed(doc, origin, "reachability", config.reachability, ParseNetworkReachability);
        if (auto it = doc.find("screen"); it != doc.end()) {
            if (!it->is_object()) {
                BadMember(origin, "screen", "is not an object");
            } else {
                ReadSide(*it, origin, "width", config.screenWidth);
                ReadSide(*it, origin, "height", config.screenHeight);
            }
        }
        for (const auto& [name, value] : doc.items()) {
            config.sections_[name] = value.dump(-1, ' ', false, json::error_handler_t::replace);
        }
    }
};

AppConfig AppConfig::Parse(std::string_view text, std::string_view origin) {
    AppConfig config;
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        detail::ServiceLogError(std::string(origin) + ": not valid JSON; using the default settings");
        return config;
    }
    if (!doc.is_object()) {
        detail::ServiceLogError(std::string(origin) + ": not a JSON object; using the default settings");
        return config;
    }
    AppConfigReader::Read(doc, origin, config);
    return config;
}

AppConfig AppConfig::Load(const std::filesystem::path& appDir) {
    std::filesystem::path file = appDir / FILE_NAME;
    std::string origin = file.generic_string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return AppConfig{};
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > MAX_FILE_SIZE) {
        detail::ServiceLogError(origin + ": cannot be read as a settings file; using the default settings");
        return AppConfig{};
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        detail::ServiceLogError(origin + ": read failed; using the default settings");
        return AppConfig{};
    }
    return Parse(text.str(), origin);
}

std::optional<std::string> AppConfig::SectionText(std::string_view name) const {
    auto it = sections_.find(name);
    if (it == sections_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> AppConfig::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const auto& [name, text] : sections_) names.push_back(name);
    return names;
}

bool AppConfig::IsSafeIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 128 || text == "." || text == "..") return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace engine
