/*
 * Turns two server JSON texts into settings and answers: Apply copies address and version members
 * into the shared URLSetting, and StatusOf answers "1" or "0" for one resource version. Both pass
 * the text through ParseObject first, and nothing is set until the whole text has parsed as an
 * object.
 */
#include "update/ServerUrlList.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "update/BuildUtils.h"
#include "util/URLSetting.h"

namespace {

using Json = nlohmann::json;

std::optional<Json> ParseObject(std::string_view text) {
    // The `false` turns parse exceptions off: a syntax error comes back as a discarded value,
    // tested below.
    Json doc = Json::parse(BuildUtils::TrimWhiteSpace(text), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return doc;
}

// A member's text form: a string as it is, any other value as JSON text; JSON null counts as absent.
std::optional<std::string> TextOf(const Json& object, const char* member) {
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The text form of object[member][key] when object[member] is an object holding `key`.
std::optional<std::string> EntryOf(const Json& object, const char* member, const std::string& key) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_object()) return std::nullopt;
    const auto entry = it->find(key);
    if (entry == it->end() || entry->is_null()) return std::nullopt;
    return entry->is_string() ? entry->get<std::string>() : entry->dump();
}

// The numbers 1 and 1.0 pass, and so does the text " 1 "; the number 1.5, the text "1.0" and the
// JSON boolean true do not.
bool IsWholeOne(const Json& value) {
    if (value.is_number()) return value.get<double>() == 1.0;
    if (!value.is_string()) return false;
    // Copied into a string because the trimmed view points into a temporary that dies with this
    // statement.
    const std::string text(BuildUtils::TrimWhiteSpace(value.get<std::string>()));
    return BuildUtils::ParseInt32(text) == 1;
}

}  // namespace

bool ServerUrlList::Apply(std::string_view text, const std::string& appIdentifier) {
    const std::optional<Json> doc = ParseObject(text);
    if (!doc) return false;
    const auto url = doc->find("url");
    if (url != doc->end() && !url->is_null()) {
        // A "url" member without an entry for this application clears the download address; an
        // absent or null "url" leaves it as it was.
        URLSetting::set_APP_DOWNLOAD_URL(EntryOf(*doc, "url", appIdentifier).value_or(""));
    }
    if (auto v = TextOf(*doc, "res_url")) URLSetting::set_SERVER_RESOURCE_URL(*v);
    if (auto v = TextOf(*doc, "login")) URLSetting::set_LOGIN_URL(*v);
    if (auto v = TextOf(*doc, "ver")) URLSetting::set_SERVER_APP_VERSION(*v);
    // Applied after "ver" so that the application's own version wins: "ver" 1.0.0 with "ver_ex"
    // 1.2.0 ends as 1.2.0.
    if (auto v = EntryOf(*doc, "ver_ex", appIdentifier)) URLSetting::set_SERVER_APP_VERSION(*v);
    if (auto v = TextOf(*doc, "res_ver")) URLSetting::set_SERVER_RES_VERSION(*v);
    if (auto v = TextOf(*doc, "maintaince")) URLSetting::set_SERVER_MAINTAINCE(*v);
    return true;
}

std::string ServerUrlList::StatusOf(std::string_view text, const std::string& resVersion) {
    const std::optional<Json> doc = ParseObject(text);
    if (!doc) return "0";
    const auto it = doc->find(resVersion);
    return it != doc->end() && IsWholeOne(*it) ? "1" : "0";
}
