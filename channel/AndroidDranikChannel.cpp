/*
 * Answers for the Dranik publisher with fixed identity values, and passes start-up, login, logout
 * and payment on to the Android activity by method name. Its addresses are joined afresh at each
 * read from the Dranik server base and the channel name, so a changed name moves all three.
 */
#include "channel/AndroidDranikChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

void AndroidDranikChannel::Init() { AndroidSDKHelper::FuncCall("DoInit", {}); }
void AndroidDranikChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void AndroidDranikChannel::Logout() { AndroidSDKHelper::FuncCall("DoLogout", {}); }
// The list reaches the activity's method with its order and length untouched.
void AndroidDranikChannel::Pay(const std::vector<std::string>& paramList) { AndroidSDKHelper::FuncCall("DoPay", paramList); }
// Accepted and ignored: nothing goes to the SDK.
void AndroidDranikChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void AndroidDranikChannel::InstallApk() {}

std::string AndroidDranikChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string AndroidDranikChannel::GetProductName() { return "Tovarin Saga"; }
std::string AndroidDranikChannel::get_CHANNEL_NAME() { return "dranik_android"; }
std::int32_t AndroidDranikChannel::get_APP_CHANNEL() { return 9; }

std::string AndroidDranikChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::Dranik) + "/announce/" + get_CHANNEL_NAME();
}

std::string AndroidDranikChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::Dranik) + "/apk/" + get_CHANNEL_NAME();
}

// Shares the start-up folder and differs by the suffix alone: the path ends in
// /apk/dranik_android_verify.
std::string AndroidDranikChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::Dranik) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
