#include "channel/AndroidCorvaneChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

void AndroidCorvaneChannel::Init() {}
void AndroidCorvaneChannel::Login() { AndroidSDKHelper::FuncCall("DoLogin", {}); }
void AndroidCorvaneChannel::Logout() {}
void AndroidCorvaneChannel::Pay(const std::vector<std::string>& paramList) {
    AndroidSDKHelper::FuncCall("DoPay", paramList);
}
void AndroidCorvaneChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void AndroidCorvaneChannel::InstallApk() {}

std::string AndroidCorvaneChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string AndroidCorvaneChannel::GetProductName() { return "Tovarin Saga"; }
std::int32_t AndroidCorvaneChannel::get_APP_CHANNEL() { return 2; }

std::string AndroidCorvaneChannel::get_CHANNEL_NAME() {
    auto name = AndroidSDKHelper::FuncCallGetString("GetSdkChannelName", {});
    return name ? *name : DEFAULT_CHANNEL_NAME;
}

std::string AndroidCorvaneChannel::get_APK_IP() {
    return get_CHANNEL_NAME() == "velmora_android" ? ChannelServers::Base(ServerKind::VelmoraChina)
                                                   : ChannelServers::Base(ServerKind::CorvaneServerList);
}

std::string AndroidCorvaneChannel::get_ANNOUNCEMENT_URL() { return get_APK_IP() + "/announce/" + get_CHANNEL_NAME(); }

std::string AndroidCorvaneChannel::get_START_UP_URL() { return get_APK_IP() + "/apk/" + get_CHANNEL_NAME(); }

std::string AndroidCorvaneChannel::get_GetiOSStatus_URL() {
    return get_APK_IP() + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
