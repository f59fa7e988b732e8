/*
 * Forwards start-up, login, logout and payment to AndroidSDKHelper by function name, and answers
 * the channel queries with fixed values. Download and install calls do nothing. The three URLs
 * join the VelmoraConfig base, a path and the channel name.
 */
#include "channel/IOSVelmoraChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

// The function name is passed as text, so a misspelling would not be caught when compiling.
void IOSVelmoraChannel::Init() { AndroidSDKHelper::FuncCall("DoInit", {}); }
void IOSVelmoraChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void IOSVelmoraChannel::Logout() { AndroidSDKHelper::FuncCall("DoLogout", {}); }
void IOSVelmoraChannel::Pay(const std::vector<std::string>& paramList) { AndroidSDKHelper::FuncCall("DoPay", paramList); }
void IOSVelmoraChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSVelmoraChannel::InstallApk() {}

std::string IOSVelmoraChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string IOSVelmoraChannel::GetProductName() { return "Velmora"; }
std::string IOSVelmoraChannel::get_CHANNEL_NAME() { return "velmora_ios"; }
std::int32_t IOSVelmoraChannel::get_APP_CHANNEL() { return 11; }

std::string IOSVelmoraChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::VelmoraConfig) + "/announce/" + get_CHANNEL_NAME();
}

std::string IOSVelmoraChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::VelmoraConfig) + "/apk/" + get_CHANNEL_NAME();
}

// Ends in "/apk/velmora_ios_verify", the start-up path plus a suffix.
std::string IOSVelmoraChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::VelmoraConfig) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
