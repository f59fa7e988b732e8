/*
 * Answers for the Tarsk publisher with fixed identity values, and passes start-up, login, logout
 * and payment on to the Android activity by method name. All three addresses use the Tarsk
 * resource server and take their last part from the channel name, so the name must agree with the
 * server's folders.
 */
#include "channel/AndroidTarskChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

void AndroidTarskChannel::Init() { AndroidSDKHelper::FuncCall("DoInit", {}); }
// Returns no outcome: the helper logs a failed call and the caller is not told.
void AndroidTarskChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void AndroidTarskChannel::Logout() { AndroidSDKHelper::FuncCall("DoLogout", {}); }
void AndroidTarskChannel::Pay(const std::vector<std::string>& paramList) { AndroidSDKHelper::FuncCall("DoPay", paramList); }
void AndroidTarskChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
// Does nothing, but the base class requires a definition.
void AndroidTarskChannel::InstallApk() {}

std::string AndroidTarskChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string AndroidTarskChannel::GetProductName() { return "Tarsk"; }
std::string AndroidTarskChannel::get_CHANNEL_NAME() { return "tarsk_android"; }
std::int32_t AndroidTarskChannel::get_APP_CHANNEL() { return 15; }

std::string AndroidTarskChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::TarskResource) + "/announce/" + get_CHANNEL_NAME();
}

std::string AndroidTarskChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::TarskResource) + "/apk/" + get_CHANNEL_NAME();
}

// For this channel the path is /apk/tarsk_android_verify, beside the start-up path
// /apk/tarsk_android.
std::string AndroidTarskChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::TarskResource) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
