#pragma once
// ServerUrlList: the two JSON documents the publisher path of the update check reads, the URL
// list (server addresses and versions, applied to URLSetting) and the status map (which of the
// two lists a resource version uses). A text that is not a JSON object applies nothing. Pure
// parsing; the caller fetches, logs and retries. Main thread only (URLSetting is not locked).
#include <string>
#include <string_view>

class ServerUrlList {
public:
    // Applies the list's members to URLSetting in the documented order ("url", "res_url",
    // "login", "ver", "ver_ex", "res_ver", "maintaince"); "url" and "ver_ex" are looked up under
    // `appIdentifier`. False, with nothing applied, when `text` (trimmed) is not a JSON object.
    static bool Apply(std::string_view text, const std::string& appIdentifier);

    // The status text of `resVersion` in a status map: "1" when its value reads as the whole
    // number 1 (a JSON number or a text), "0" for anything else, a missing entry or a text that
    // is not a JSON object.
    static std::string StatusOf(std::string_view text, const std::string& resVersion);
};
