/*
 * Answers queries about the dranik_ios channel with fixed values and builds its URLs, while the
 * start-up, login, payment and download calls do nothing. The three URLs start from the Dranik
 * base and end in the channel name, so changing that name moves them together.
 */
#include "channel/IOSDranikChannel.h"

#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSDranikChannel::Init() {}
void IOSDranikChannel::Login() {}
void IOSDranikChannel::Logout() {}
void IOSDranikChannel::Pay(const std::vector<std::string>& /*paramList*/) {}
void IOSDranikChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSDranikChannel::InstallApk() {}

std::string IOSDranikChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string IOSDranikChannel::GetProductName() { return "Tovarin Saga"; }
std::string IOSDranikChannel::get_CHANNEL_NAME() { return "dranik_ios"; }
std::int32_t IOSDranikChannel::get_APP_CHANNEL() { return 9; }

std::string IOSDranikChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::Dranik) + "/announce/" + get_CHANNEL_NAME();
}

std::string IOSDranikChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::Dranik) + "/apk/" + get_CHANNEL_NAME();
}

// Same path as the start-up URL plus a suffix, ending in "/apk/dranik_ios_verify".
std::string IOSDranikChannel::get_GetiOSStatus_URL() {
    return ChannelServers::Base(ServerKind::Dranik) + "/apk/" + get_CHANNEL_NAME() + "_verify";
}

}  // namespace GameChannel
