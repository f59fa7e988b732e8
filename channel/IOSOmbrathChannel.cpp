/*
 * Answers queries about the ombrath_ios channel with fixed values and builds its two URLs, while
 * the start-up, login, payment and download calls do nothing. Both URLs take the CorvaneServerList
 * base and end in the channel name.
 */
#include "channel/IOSOmbrathChannel.h"

#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSOmbrathChannel::Init() {}
void IOSOmbrathChannel::Login() {}
void IOSOmbrathChannel::Logout() {}
void IOSOmbrathChannel::Pay(const std::vector<std::string>& /*paramList*/) {}
void IOSOmbrathChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSOmbrathChannel::InstallApk() {}

std::string IOSOmbrathChannel::GetBundleID() { return "com.ombrath.vesh1"; }
std::string IOSOmbrathChannel::GetProductName() { return "Ombrath Veshari"; }
std::string IOSOmbrathChannel::get_CHANNEL_NAME() { return "ombrath_ios"; }
std::int32_t IOSOmbrathChannel::get_APP_CHANNEL() { return 8; }

// Built afresh on each call from the base and the name, ending in "/announce/ombrath_ios".
std::string IOSOmbrathChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

std::string IOSOmbrathChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

}  // namespace GameChannel
