// The server URL list and the status map from arbitrary bytes: no input may crash or run deep,
// a list is applied whole or not at all, and a refused list says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzEngine.h"
#include "update/ServerUrlList.h"
#include "util/URLSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    URLSetting::Reset();
    std::string error;
    const bool applied = ServerUrlList::Apply(text, "com.example.game", {}, &error);
    if (!applied) {
        if (error.empty()) fuzz::Fail("a refused list has no reason");
        if (URLSetting::get_SERVER_RESOURCE_URL() || URLSetting::get_SERVER_RES_VERSION() ||
            URLSetting::get_LOGIN_URL() || URLSetting::get_APP_DOWNLOAD_URL() || URLSetting::get_SERVER_MAINTAINCE())
            fuzz::Fail("a refused list changed a setting");
    }
    const auto base = URLSetting::get_SERVER_RESOURCE_URL();
    if (base && !UpdateSettings{}.IsAllowedUrl(*base)) fuzz::Fail("a resource address of another scheme was applied");
    const std::string status = ServerUrlList::StatusOf(text, "1.0.0");
    if (status != "0" && status != "1") fuzz::Fail("a status is neither 0 nor 1");
    return 0;
}
