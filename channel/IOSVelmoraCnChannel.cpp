/*
 * Forwards start-up, login, logout and payment to AndroidSDKHelper by function name, and answers
 * the channel queries with fixed values. Download and install calls do nothing. The three URLs
 * join the VelmoraChina base, a path and the channel name.
 */
#include "channel/IOSVelmoraCnChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSVelmoraCnChannel::Init() { AndroidSDKHelper::FuncCall("DoInit", {}); }
void IOSVelmoraCnChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void IOSVelmoraCnChannel::Logout() { AndroidSDKHelper::FuncCall("DoLogout", {}); }
// Passes the caller's list through as it is, without checking its length or contents.
void IOSVelmoraCnChannel::Pay(const std::vector<std::string>& paramList) { AndroidSDKHelper::FuncCall("DoPay", paramList); }
void IOSVelmoraCnChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSVelmoraCnChannel::InstallApk() {}

std::string IOSVelmoraCnChannel::GetBundleID() { return "com.kelmarblade.ios"; }
std::string IOSVelmoraCnChannel::GetProductName() { return "Kelmar Blade"; }
std::string IOSVelmoraCnChannel::get_CHANNEL_NAME() { return "velmora_cn_ios"; }
std::int32_t IOSVelmoraCnChannel::get_APP_CHANNEL() { return 13; }

std::string IOSVelmoraCnChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::VelmoraChina) + "/announce/" + get_CHANNEL_NAME();
}

std::string IOSVelmoraCnChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::VelmoraChina) + "/apk/" + get_CHANNEL_NAME();
}

// Ends in "/apk/velmora_cn_ios_verify", so it follows the start-up URL when the name changes.
std::string IOSVelmoraCnChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::VelmoraChina) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
