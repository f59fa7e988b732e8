/*
 * Turns the text of app.json into an AppConfig that starts out with the defaults, so a member that
 * is absent or refused leaves its field as it was. Load checks the file's presence and size, reads
 * it and passes the text to Parse, which checks nesting, then syntax, then that the root is an
 * object. AppConfigReader::Read then runs the section readers over the parsed document; they log a
 * bad value through BadMember and carry on. Last, the top-level members are written back to text
 * in sections_, which SectionText and SectionNames serve.
 */
#include "engine/runtime/AppConfig.h"

#include <algorithm>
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
// Sections are kept as text by a recursive writer, so a document nested deeper than any settings
// file needs is refused before it is read.
constexpr int MAX_DEPTH = 256;

// Whether the brackets of a JSON text (outside its strings) nest deeper than `limit`.
bool NestsDeeperThan(std::string_view text, int limit) {
    // Counts brackets in one pass without recursion, so the check itself cannot run out of stack.
    // With a limit of 2, "[[1]]" reaches depth 2 and passes, while "[[[" returns true at the third
    // bracket.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            // An unmatched closing bracket can take depth below zero; that does no harm here,
            // since the parser refuses such text afterwards.
            --depth;
        }
    }
    return false;
}

// Logs one refused member, for example: app.json: "screen.width" is out of range; using the
// default. It returns void, which lets the void readers log and leave in a single return
// statement. Callers that drop an entry instead of falling back to a default pass their own
// outcome.
void BadMember(std::string_view origin, std::string_view member, std::string_view why,
               std::string_view outcome = "using the default") {
    detail::ServiceLogError(std::string(origin) + ": \"" + std::string(member) + "\" " + std::string(why) + "; " +
                            std::string(outcome));
}

// Reads a string member through parse; keeps target when the member is absent or bad.
template <class T, class ParseFn>
void ReadNamed(const json& doc, std::string_view origin, const char* member, T& target, ParseFn parse) {
    // The target is assigned in the last step alone, so an early return leaves the default in
    // place. parse must return something that tests false for an unknown value and otherwise
    // dereferences to a T.
    auto it = doc.find(member);
    if (it == doc.end()) return;
    if (!it->is_string()) return BadMember(origin, member, "is not a string");
    auto value = parse(it->get_ref<const std::string&>());
    if (!value) return BadMember(origin, member, "has an unknown value \"" + it->get<std::string>() + "\"");
    target = *value;
}

// Reads one screen side in pixels, accepted from 1 to MAX_SCREEN_SIDE inclusive; anything else is
// logged and the target stays.
void ReadSide(const json& screen, std::string_view origin, const char* member, int& target) {
    auto it = screen.find(member);
    if (it == screen.end()) return;
    std::string name = std::string("screen.") + member;
    if (!it->is_number_integer()) return BadMember(origin, name, "is not an integer");
    // The range is checked on 64 bits before narrowing to int. Otherwise 4294967297 could wrap to
    // 1 and pass as a valid side.
    auto value = it->get<std::int64_t>();
    if (value < 1 || value > AppConfig::MAX_SCREEN_SIDE) return BadMember(origin, name, "is out of range");
    target = static_cast<int>(value);
}

// Checks characters and length, not whether the host exists. Separators such as '/', '?', '@' and
// spaces are refused because LogEndpoint::Url pastes the host into an address unescaped; ':' and
// brackets are let through for IPv6 literals. 253 is the longest textual DNS name.
bool IsSafeHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

// Copies the string entries of "servers" into the map by name. A bad entry is logged and skipped
// while its neighbours are still read; the values themselves are not checked.
void ReadServers(const json& doc, std::string_view origin, AppConfig& config) {
    auto it = doc.find("servers");
    if (it == doc.end()) return;
    if (!it->is_object()) return BadMember(origin, "servers", "is not an object");
    for (const auto& [name, value] : it->items()) {
        if (!value.is_string()) {
            BadMember(origin, "servers." + name, "is not a string");
            continue;
        }
        config.servers[name] = value.get<std::string>();
    }
}

// Host, port and path are judged separately, so a bad port still lets a good host take effect
// beside the default port.
void ReadLog(const json& doc, std::string_view origin, LogEndpoint& log) {
    auto it = doc.find("log");
    if (it == doc.end()) return;
    if (!it->is_object()) return BadMember(origin, "log", "is not an object");
    if (auto host = it->find("host"); host != it->end()) {
        if (!host->is_string() || !IsSafeHost(host->get_ref<const std::string&>())) {
            BadMember(origin, "log.host", "is not a host name");
        } else {
            log.host = host->get<std::string>();
        }
    }
    if (auto port = it->find("port"); port != it->end()) {
        // The type test must come first, as get throws when the value is not a number. Reading 64
        // bits keeps 65537 from wrapping into the valid range.
        if (!port->is_number_integer() || port->get<std::int64_t>() < 1 || port->get<std::int64_t>() > 65535) {
            BadMember(origin, "log.port", "is not a port number");
        } else {
            log.port = port->get<int>();
        }
    }
    if (auto path = it->find("path"); path != it->end()) {
        // The emptiness test has to precede front(), which is undefined on an empty string. The
        // leading slash is required because Url() joins the path straight after the port.
        if (!path->is_string() || path->get_ref<const std::string&>().empty() ||
            path->get_ref<const std::string&>().front() != '/') {
            BadMember(origin, "log.path", "is not a path starting with /");
        } else {
            log.path = path->get<std::string>();
        }
    }
}

void ReadHttp(const json& doc, std::string_view origin, HttpSettings& http) {
    auto it = doc.find("http");
    if (it == doc.end()) return;
    if (!it->is_object()) return BadMember(origin, "http", "is not an object");
    if (auto cap = it->find("maxResponseBytes"); cap != it->end()) {
        // The accepted range is 1 to 2^63 - 1: a larger unsigned value turns negative when read as
        // int64_t and is refused by the same test.
        if (!cap->is_number_integer() || cap->get<std::int64_t>() < 1) {
            BadMember(origin, "http.maxResponseBytes", "is not a positive whole number");
        } else {
            http.maxResponseBytes = cap->get<std::uint64_t>();
        }
    }
}

// The text of a string member; none (logged) when it is absent, not a string, or empty while
// required.
std::optional<std::string> StringMember(const json& entry, std::string_view origin, const std::string& where,
                                        const char* member, bool required) {
    // An absent optional member gives an empty string rather than nullopt, so for the caller
    // nullopt has the single meaning that the callback must be dropped.
    auto it = entry.find(member);
    if (it == entry.end()) {
        if (!required) return std::string();
        BadMember(origin, where + "." + member, "is missing", "callback dropped");
        return std::nullopt;
    }
    if (!it->is_string() || (required && it->get_ref<const std::string&>().empty())) {
        BadMember(origin, where + "." + member, "is not a non-empty string", "callback dropped");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Builds one callback, or returns nullopt when object, method or message is unusable. A bad
// delayFrames is milder: it is logged and the callback keeps the default delay.
std::optional<ActivityCallback> ReadCallback(const json& entry, std::string_view origin, const std::string& where) {
    // BadMember returns void, so the comma operator is used to log and then yield nullopt in one
    // expression.
    if (!entry.is_object()) return BadMember(origin, where, "is not an object", "callback dropped"), std::nullopt;
    auto object = StringMember(entry, origin, where, "object", true);
    auto method = StringMember(entry, origin, where, "method", true);
    auto message = StringMember(entry, origin, where, "message", false);
    // Tested after the three reads rather than between them, so that one load reports the faults
    // of all three members.
    if (!object || !method || !message) return std::nullopt;
    ActivityCallback callback{std::move(*object), std::move(*method), std::move(*message)};
    if (auto it = entry.find("delayFrames"); it != entry.end()) {
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 1000000) {
            BadMember(origin, where + ".delayFrames", "is not a frame count");
        } else {
            // Raises 0 to 1, so an explicit delay is at least one frame; 5 stays 5. The check
            // above has already limited the value to 1000000, which fits an int.
            callback.delayFrames = std::max(1, it->get<int>());
        }
    }
    return callback;
}

// Reads a method given either as a plain string or as an object with answer, error and callbacks.
// Another type drops the method, while a bad member inside an object costs that member alone.
std::optional<ActivityMethod> ReadMethod(const json& entry, std::string_view origin, const std::string& where) {
    ActivityMethod method;
    // A plain string is the answer of a method that does nothing else.
    if (entry.is_string()) {
        method.answer = entry.get<std::string>();
        return method;
    }
    if (!entry.is_object()) {
        BadMember(origin, where, "is neither a string nor an object", "method left out");
        return std::nullopt;
    }
    // Pairs each member name with the field it fills, so both go through the same checks. A null
    // counts as absent and is not logged.
    for (auto [member, target] : {std::pair{"answer", &method.answer}, std::pair{"error", &method.error}}) {
        auto it = entry.find(member);
        if (it == entry.end() || it->is_null()) continue;
        if (!it->is_string()) {
            BadMember(origin, where + "." + member, "is not a string");
            continue;
        }
        *target = it->get<std::string>();
    }
    if (auto it = entry.find("callbacks"); it != entry.end()) {
        if (!it->is_array()) {
            BadMember(origin, where + ".callbacks", "is not a list");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                // The index in the log name is the position in the JSON list, for example
                // callbacks[2]. Once an entry has been dropped, later callbacks sit at a lower
                // index in method.callbacks, though their order is kept.
                if (auto callback = ReadCallback((*it)[i], origin, where + ".callbacks[" + std::to_string(i) + "]")) {
                    method.callbacks.push_back(std::move(*callback));
                }
            }
        }
    }
    return method;
}

// An absent or null "sdk" leaves config.sdk without a value, whereas an empty object gives it a
// script with no methods. Application hands the optional on as it is, so the two cases must stay
// distinct.
void ReadSdk(const json& doc, std::string_view origin, AppConfig& config) {
    auto it = doc.find("sdk");
    if (it == doc.end() || it->is_null()) return;
    if (!it->is_object()) return BadMember(origin, "sdk", "is not an object", "no activity");
    ActivityScript script;
    if (auto methods = it->find("methods"); methods != it->end()) {
        if (!methods->is_object()) {
            BadMember(origin, "sdk.methods", "is not an object");
        } else {
            for (const auto& [name, entry] : methods->items()) {
                if (auto method = ReadMethod(entry, origin, "sdk.methods." + name)) {
                    script.methods.emplace(name, std::move(*method));
                }
            }
        }
    }
    config.sdk = std::move(script);
}

}  // namespace

// A host with a colon is taken as an IPv6 literal and bracketed, since its colons would otherwise
// run into the port: a::b becomes [a::b], and an already bracketed one is kept. front() is reached
// after a colon was found, so the host is not empty there.
std::string LogEndpoint::Url() const {
    bool bracket = host.find(':') != std::string::npos && host.front() != '[';
    std::string shownHost = bracket ? "[" + host + "]" : host;
    return "http://" + shownHost + ":" + std::to_string(port) + path;
}

// Declared outside the unnamed namespace because AppConfig names engine::AppConfigReader as its
// friend; that is what gives Read access to sections_.
class AppConfigReader {
public:
    static void Read(const json& doc, std::string_view origin, AppConfig& config) {
        // The identifier later becomes a folder name, so one that fails the check is refused here
        // and the default stays.
        ReadNamed(doc, origin, "identifier", config.identifier, [](const std::string& s) {
            return AppConfig::IsSafeIdentifier(s) ? std::optional<std::string>(s) : std::nullopt;
        });
        ReadNamed(doc, origin, "version", config.version,
                  [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); });
        ReadNamed(doc, origin, "platform", config.platform, ParseRuntimePlatform);
        ReadNamed(doc, origin, "systemLanguage", config.systemLanguage, ParseSystemLanguage);
        ReadNamed(doc, origin, "reachability", config.reachability, ParseNetworkReachability);
        if (auto it = doc.find("screen"); it != doc.end()) {
            if (!it->is_object()) {
                BadMember(origin, "screen", "is not an object");
            } else {
                ReadSide(*it, origin, "width", config.screenWidth);
                ReadSide(*it, origin, "height", config.screenHeight);
                if (auto dpi = it->find("dpi"); dpi != it->end()) {
                    // 0 is refused and 10000 is accepted. The type test guards the get calls,
                    // which throw on a value that is not a number.
                    if (!dpi->is_number() || !(dpi->get<double>() > 0 && dpi->get<double>() <= 10000)) {
                        BadMember(origin, "screen.dpi", "is not a positive number");
                    } else {
                        config.screenDpi = dpi->get<float>();
                    }
                }
            }
        }
        ReadNamed(doc, origin, "packaged", config.packagedDir,
                  [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); });
        ReadServers(doc, origin, config);
        ReadLog(doc, origin, config.log);
        ReadHttp(doc, origin, config.http);
        ReadSdk(doc, origin, config);
        // Runs over the whole document, so members that no reader above knows, or whose value was
        // refused, are kept as text too.
        for (const auto& [name, value] : doc.items()) {
            // Writes compact JSON, in which a string keeps its quotes: version 1.0.0 is stored as
            // "1.0.0" with them. The replace handler substitutes invalid UTF-8, where the default
            // one would throw.
            config.sections_[name] = value.dump(-1, ' ', false, json::error_handler_t::replace);
        }
    }
};

AppConfig AppConfig::Parse(std::string_view text, std::string_view origin) {
    AppConfig config;
    // Must run before the parse, so that too deep a document is never built or passed to the
    // recursive dump in Read.
    if (NestsDeeperThan(text, MAX_DEPTH)) {
        detail::ServiceLogError(std::string(origin) + ": nested too deeply; using the default settings");
        return config;
    }
    // The last argument turns exceptions off; a syntax error, or empty text, then comes back as a
    // discarded value, tested next.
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
    // Having no file is a normal setup, so the defaults are returned without a log line. The
    // error_code overloads report trouble through ec instead of throwing.
    if (!std::filesystem::exists(file, ec)) return AppConfig{};
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > MAX_FILE_SIZE) {
        detail::ServiceLogError(origin + ": cannot be read as a settings file; using the default settings");
        return AppConfig{};
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open also ends up here, because it sets the fail bit on the stream. An empty file
    // passes this test and is then refused by Parse as invalid JSON.
    if (!in.good() && !in.eof()) {
        detail::ServiceLogError(origin + ": read failed; using the default settings");
        return AppConfig{};
    }
    return Parse(text.str(), origin);
}

// Returns a copy of the stored text. The map's std::less<> lets find take the string_view without
// building a string first.
std::optional<std::string> AppConfig::SectionText(std::string_view name) const {
    auto it = sections_.find(name);
    if (it == sections_.end()) return std::nullopt;
    return it->second;
}

// The names come out in the map's sorted order, not in the order of the file.
std::vector<std::string> AppConfig::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const auto& [name, text] : sections_) names.push_back(name);
    return names;
}

// Accepts 1 to 128 ASCII letters, digits, dots, underscores and hyphens. "." and ".." are refused
// by name because they consist of permitted characters yet would point to the current or parent
// folder.
bool AppConfig::IsSafeIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 128 || text == "." || text == "..") return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace engine
