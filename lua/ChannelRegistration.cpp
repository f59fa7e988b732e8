// Lua registration of the channel manager, reached as GameChannel.ChannelManager.instance.
#include <cstdio>
#include <memory>
#include <string>

#include "binding/Class.h"
#include "channel/ChannelManager.h"
#include "lua/ShellRegistration.h"

namespace {

// The status Lua passes to GetStartUpURL may be a number or a string; its text is what counts.
std::string StatusText(double status) {
    // The longest finite result, such as -1.7976931348623157e+308, takes 24 characters plus the
    // terminator, so 32 bytes are enough and snprintf does not cut it off.
    char text[32];
    // Seventeen significant digits keep distinct doubles distinct, and %g drops trailing zeros, so
    // whole numbers stay plain: 1 and 1.0 both give "1", and 2.5 gives "2.5". The cost is visible
    // on fractions without an exact binary form: 0.1 gives "0.10000000000000001".
    std::snprintf(text, sizeof text, "%.17g", status);
    return text;
}

}  // namespace

void RegisterChannelClasses(binding::LuaEnv& env) {
    using M = GameChannel::ChannelManager;
    // GetStartUpURL takes a string, a number or a boolean, and the last two are turned into text
    // before the same C++ method runs. A boolean becomes "True" or "False" with a capital, not the
    // lower-case text Lua's tostring gives. Init goes through a lambda that passes the channel
    // name alone and returns nothing to the script.
    binding::Class<M>(env, "GameChannel.ChannelManager")
        .StaticProperty("instance", [] { return M::sharedInstance(); })
        .Method("StopPush", &M::StopPush)
        .Method("ResumePush", &M::ResumePush)
        .Method("IsStoppedPush", &M::IsStoppedPush)
        .Method("SDKLogin", &M::SDKLogin)
        .Method("SDKLogout", &M::SDKLogout)
        .Method("SDKPay", &M::SDKPay)
        .Method("SDKData", &M::SDKData)
        .Method("SDKReport", &M::SDKReport)
        .Method("SDKExit", &M::SDKExit)
        .Method("SDKCallCustom", &M::SDKCallCustom)
        .Method("GetSdkDeviceId", &M::GetSdkDeviceId)
        .Method("GetSdkUDId", &M::GetSdkUDId)
        .Method("GetMetaData", &M::GetMetaData)
        .Method("APPExit", &M::APPExit)
        .Method("Init", [](M& m, const std::string& channelName) { m.Init(channelName); })
        .Method("CreateChannel", &M::CreateChannel)
        .Method("IsInternalVersion", &M::IsInternalVersion)
        .Method("GetProductName", &M::GetProductName)
        .Method("IsGooglePlay", &M::IsGooglePlay)
        .Method("GetChannelName", &M::GetChannelName)
        .Method("GetChannelId", &M::GetChannelId)
        .Method("GetSdkChannelId", &M::GetSdkChannelId)
        .Method("GetAnnounceURL", &M::GetAnnounceURL)
        .Method(
            "GetStartUpURL", &M::GetStartUpURL, [](M& m, double status) { return m.GetStartUpURL(StatusText(status)); },
            [](M& m, bool status) { return m.GetStartUpURL(status ? "True" : "False"); })
        .Method("GetIosStatusURL", &M::GetIosStatusURL)
        .Method("InitSDK", &M::InitSDK)
        .Method("OnLogin", &M::OnLogin)
        .Method("Dispose", &M::Dispose)
        .Property("channelName", &M::get_channelName)
        .Property("resVersion", &M::get_resVersion, &M::set_resVersion)
        .Property("appVersion", &M::get_appVersion, &M::set_appVersion);
}
