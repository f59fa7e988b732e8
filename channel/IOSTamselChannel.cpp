/*
 * Answers queries about the tamsel_ios channel with fixed values and builds its two URLs, while
 * the start-up, login, payment and download calls do nothing. Both URLs combine the
 * CorvaneServerList base with a path and the channel name.
 */
#include "channel/IOSTamselChannel.h"

#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSTamselChannel::Init() {}
void IOSTamselChannel::Login() {}
void IOSTamselChannel::Logout() {}
void IOSTamselChannel::Pay(const std::vector<std::string>& /*paramList*/) {}
void IOSTamselChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSTamselChannel::InstallApk() {}

std::string IOSTamselChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string IOSTamselChannel::GetProductName() { return "Idle Veshari"; }
std::string IOSTamselChannel::get_CHANNEL_NAME() { return "tamsel_ios"; }
std::int32_t IOSTamselChannel::get_APP_CHANNEL() { return 7; }

std::string IOSTamselChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

// Renaming the channel changes this path too; it now ends in "/apk/tamsel_ios".
std::string IOSTamselChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

}  // namespace GameChannel
