/*
 * Answers for the Quenby publisher, whose login, logout and payment go to the Android activity by
 * method name, while its addresses sit on the Corvane server list. The channel name is the last
 * path part of both addresses, so it has to match the folder names on that server.
 */
#include "channel/AndroidQuenbyChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

// Sends no DoInit, so calling this has no effect on the SDK.
void AndroidQuenbyChannel::Init() {}
void AndroidQuenbyChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void AndroidQuenbyChannel::Logout() { AndroidSDKHelper::FuncCall("DoLogout", {}); }
void AndroidQuenbyChannel::Pay(const std::vector<std::string>& paramList) { AndroidSDKHelper::FuncCall("DoPay", paramList); }
void AndroidQuenbyChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void AndroidQuenbyChannel::InstallApk() {}

std::string AndroidQuenbyChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string AndroidQuenbyChannel::GetProductName() { return "Tovarin Saga"; }
std::string AndroidQuenbyChannel::get_CHANNEL_NAME() { return "quenby_android"; }
std::int32_t AndroidQuenbyChannel::get_APP_CHANNEL() { return 3; }

// The path comes out as /announce/quenby_android.
std::string AndroidQuenbyChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

std::string AndroidQuenbyChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

}  // namespace GameChannel
