/*
 * Turns the two downloaded JSON documents into settings and a status text. Both entry points go
 * through ParseObject, which limits nesting and reports bad JSON without exceptions. Apply then
 * works in two phases: Read collects the members into Values and may refuse the list, and only
 * after that are the URLSetting setters called, so a refused list changes nothing.
 */
#include "update/ServerUrlList.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "update/BuildUtils.h"
#include "util/URLSetting.h"

namespace {

using Json = nlohmann::json;

// The document when it is a JSON object no deeper than MAX_DEPTH. Values below the limit are
// never built, so neither the parse, nor the destruction, nor a text form can run deep.
std::optional<Json> ParseObject(std::string_view text, std::string& error) {
    bool tooDeep = false;
    // The outermost object starts at depth 0, so 32 nested levels pass and the 33rd sets the flag.
    // From then on the callback rejects everything the parser offers.
    const Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= ServerUrlList::MAX_DEPTH) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    Json doc = Json::parse(BuildUtils::TrimWhiteSpace(text), limit, false);
    // Tested before the document itself, because dropping values can leave a result that looks
    // merely incomplete or discarded.
    if (tooDeep) {
        error = "nested deeper than " + std::to_string(ServerUrlList::MAX_DEPTH) + " levels";
        return std::nullopt;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return doc;
}

// A value's text form: a string as it is, a number or a boolean as JSON text. Absent (JSON null
// counts as absent) gives none; an array or an object is refused.
struct Member {
    std::optional<std::string> text;
    bool refused = false;
};

// Numbers go through their JSON form, so 12 gives "12" but 1.10 gives "1.1"; a version whose
// trailing zero matters has to be sent as a string.
Member TextForm(const Json* value) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return {value->get<std::string>()};
    if (value->is_structured() || value->is_binary()) return {std::nullopt, true};
    return {value->dump()};
}

const Json* Find(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// object[member][key] when object[member] is an object; a member that is not an object gives none.
const Json* EntryOf(const Json& object, const char* member, const std::string& key) {
    const Json* table = Find(object, member);
    return table && table->is_object() ? Find(*table, key) : nullptr;
}

// The numbers 1 and 1.0 pass; 1.5 and the boolean true do not.
bool IsWholeOne(const Json& value) {
    if (value.is_number()) return value.get<double>() == 1.0;
    if (!value.is_string()) return false;
    const std::string text(BuildUtils::TrimWhiteSpace(value.get<std::string>()));
    return BuildUtils::ParseInt32(text) == 1;
}

// What the list sets, read whole before anything is applied.
struct Values {
    bool hasUrl = false;
    Member download, resUrl, login, ver, verEx, resVer, maintaince;
};

std::optional<std::string> Read(const Json& doc, const std::string& app, const UpdateSettings& settings, Values& v) {
    const Json* url = Find(doc, "url");
    // Kept apart from the entry for this app, so that Apply can tell a list without "url" from one
    // whose "url" has no entry for the app.
    v.hasUrl = url && !url->is_null();
    v.download = TextForm(EntryOf(doc, "url", app));
    v.resUrl = TextForm(Find(doc, "res_url"));
    v.login = TextForm(Find(doc, "login"));
    v.ver = TextForm(Find(doc, "ver"));
    v.verEx = TextForm(EntryOf(doc, "ver_ex", app));
    v.resVer = TextForm(Find(doc, "res_ver"));
    const Json* maintaince = Find(doc, "maintaince");
    // Read without TextForm, so an array or object is kept as its JSON text where the other
    // members would be refused.
    if (maintaince && !maintaince->is_null()) {
        v.maintaince.text = maintaince->is_string() ? maintaince->get<std::string>() : maintaince->dump();
    }
    const std::pair<const char*, const Member*> members[] = {{"url", &v.download}, {"res_url", &v.resUrl},
                                                             {"login", &v.login},  {"ver", &v.ver},
                                                             {"ver_ex", &v.verEx}, {"res_ver", &v.resVer}};
    for (const auto& [name, member] : members) {
        if (member->refused) return std::string("member \"") + name + "\" is not a text";
    }
    // An absent resource address is not checked, and the setting then keeps its present value.
    if (v.resUrl.text && !settings.IsAllowedUrl(*v.resUrl.text)) {
        return std::string("member \"res_url\" does not start with an allowed scheme (") +
               (settings.allowedSchemes.empty() ? "" : settings.allowedSchemes.front()) + "://...)";
    }
    return std::nullopt;
}

}  // namespace

bool ServerUrlList::Apply(std::string_view text, const std::string& appIdentifier, const UpdateSettings& settings,
                          std::string* error) {
    std::string reason;
    const std::optional<Json> doc = ParseObject(text, reason);
    Values v;
    if (doc) {
        if (auto refused = Read(*doc, appIdentifier, settings, v)) reason = *refused;
    }
    if (!doc || !reason.empty()) {
        if (error) *error = reason;
        return false;
    }
    // A "url" member without an entry for this app clears the download address, while a list
    // without "url" leaves it alone.
    if (v.hasUrl) URLSetting::set_APP_DOWNLOAD_URL(v.download.text.value_or(""));
    if (v.resUrl.text) URLSetting::set_SERVER_RESOURCE_URL(*v.resUrl.text);
    if (v.login.text) URLSetting::set_LOGIN_URL(*v.login.text);
    if (v.ver.text) URLSetting::set_SERVER_APP_VERSION(*v.ver.text);
    // Must follow "ver", since both write the same setting and the app's own entry is to win:
    // "ver" 1.2 with a "ver_ex" entry 1.3 ends as 1.3.
    if (v.verEx.text) URLSetting::set_SERVER_APP_VERSION(*v.verEx.text);
    if (v.resVer.text) URLSetting::set_SERVER_RES_VERSION(*v.resVer.text);
    if (v.maintaince.text) URLSetting::set_SERVER_MAINTAINCE(*v.maintaince.text);
    return true;
}

// Unreadable text gives the same "0" as a missing entry, and the reason is dropped, so a caller
// cannot tell the two apart.
std::string ServerUrlList::StatusOf(std::string_view text, const std::string& resVersion) {
    std::string ignored;
    const std::optional<Json> doc = ParseObject(text, ignored);
    if (!doc) return "0";
    const Json* status = Find(*doc, resVersion);
    return status && IsWholeOne(*status) ? "1" : "0";
}
