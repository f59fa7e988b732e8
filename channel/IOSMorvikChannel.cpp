/*
 * Forwards start-up, login, logout and payment to AndroidSDKHelper by function name, and answers
 * the channel queries with fixed values. Download and install calls do nothing. The URLs join the
 * CorvaneServerList base, a path and the channel name, so they follow any change to that name.
 */
#include "channel/IOSMorvikChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSMorvikChannel::Init() { AndroidSDKHelper::FuncCall("DoInit", {}); }
void IOSMorvikChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void IOSMorvikChannel::Logout() { AndroidSDKHelper::FuncCall("DoLogout", {}); }
// Hands the list on unchanged, so its order and contents are up to the caller; the other forwarded
// calls send an empty list.
void IOSMorvikChannel::Pay(const std::vector<std::string>& paramList) { AndroidSDKHelper::FuncCall("DoPay", paramList); }
void IOSMorvikChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSMorvikChannel::InstallApk() {}

std::string IOSMorvikChannel::GetBundleID() { return "com.orvenhall.night"; }
std::string IOSMorvikChannel::GetProductName() { return "Orvenhall Chronicle"; }
std::string IOSMorvikChannel::get_CHANNEL_NAME() { return "morvik_ios"; }
std::int32_t IOSMorvikChannel::get_APP_CHANNEL() { return 14; }

std::string IOSMorvikChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

std::string IOSMorvikChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

// Ends in "/apk/morvik_ios_verify", the start-up path plus a suffix.
std::string IOSMorvikChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
