#pragma once
// ServerUrlList: the two JSON documents the publisher path of the update check reads, the URL
// list (server addresses and versions, applied to URLSetting) and the status map (which of the
// two lists a resource version uses). Both come from the network, so a document nested deeper
// than MAX_DEPTH is refused before any value is built from it, and a list is applied whole or not
// at all: a member of the wrong type or a resource address with a scheme the settings do not
// allow refuses the list (the caller shows the URL-list notice and asks again). Pure parsing;
// the caller fetches, logs and retries. Main thread only (URLSetting is not locked).
#include <string>
#include <string_view>

#include "update/UpdateSettings.h"

class ServerUrlList {
public:
    static constexpr int MAX_DEPTH = 32;

    // Applies the list's members to URLSetting in the documented order ("url", "res_url",
    // "login", "ver", "ver_ex", "res_ver", "maintaince"); "url" and "ver_ex" are looked up under
    // `appIdentifier`. The address and version members take a string, or a number or boolean in
    // its JSON text; "maintaince" takes any value. False, with nothing applied and the reason in
    // *error, when `text` (trimmed) is no JSON object, is nested too deep, or a member is refused.
    static bool Apply(std::string_view text, const std::string& appIdentifier, const UpdateSettings& settings = {},
                      std::string* error = nullptr);

    // The status text of `resVersion` in a status map: "1" when its value reads as the whole
    // number 1 (a JSON number or a text), "0" for anything else, a missing entry or a text that
    // is not a JSON object.
    static std::string StatusOf(std::string_view text, const std::string& resVersion);
};
