/*
 * Answers queries about the pellow_ios channel with fixed values and builds its URLs, while the
 * start-up, login, payment and download calls do nothing. The three URLs share the
 * CorvaneServerList base and carry the channel name, which is what sets them apart from those of
 * other channels on that base.
 */
#include "channel/IOSPellowChannel.h"

#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSPellowChannel::Init() {}
void IOSPellowChannel::Login() {}
void IOSPellowChannel::Logout() {}
void IOSPellowChannel::Pay(const std::vector<std::string>& /*paramList*/) {}
void IOSPellowChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSPellowChannel::InstallApk() {}

std::string IOSPellowChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string IOSPellowChannel::GetProductName() { return "Tovarin Saga"; }
std::string IOSPellowChannel::get_CHANNEL_NAME() { return "pellow_ios"; }
std::int32_t IOSPellowChannel::get_APP_CHANNEL() { return 12; }

std::string IOSPellowChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

std::string IOSPellowChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

// Adds "_verify" after the name, ending in "/apk/pellow_ios_verify".
std::string IOSPellowChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
