/*
 * Answers for the Velmora publisher with fixed identity values, and passes start-up, login, logout
 * and payment on to the Android activity by method name. Its addresses are built on the Velmora
 * configuration server, each ending in the channel name, with a suffix for the status file.
 */
#include "channel/AndroidVelmoraChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

void AndroidVelmoraChannel::Init() { AndroidSDKHelper::FuncCall("DoInit", {}); }
void AndroidVelmoraChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void AndroidVelmoraChannel::Logout() { AndroidSDKHelper::FuncCall("DoLogout", {}); }
void AndroidVelmoraChannel::Pay(const std::vector<std::string>& paramList) { AndroidSDKHelper::FuncCall("DoPay", paramList); }
void AndroidVelmoraChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void AndroidVelmoraChannel::InstallApk() {}

std::string AndroidVelmoraChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string AndroidVelmoraChannel::GetProductName() { return "Velmora"; }
// AndroidCorvaneChannel compares its SDK's answer with this same text to pick its server, so the
// two spellings belong together.
std::string AndroidVelmoraChannel::get_CHANNEL_NAME() { return "velmora_android"; }
std::int32_t AndroidVelmoraChannel::get_APP_CHANNEL() { return 11; }

// Built anew at each read, giving the path /announce/velmora_android.
std::string AndroidVelmoraChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::VelmoraConfig) + "/announce/" + get_CHANNEL_NAME();
}

std::string AndroidVelmoraChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::VelmoraConfig) + "/apk/" + get_CHANNEL_NAME();
}

std::string AndroidVelmoraChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::VelmoraConfig) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
