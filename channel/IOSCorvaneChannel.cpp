/*
 * Answers queries about the corvane_ios channel with fixed values and builds its two URLs, while
 * the start-up, login, payment and download calls do nothing. Both URLs join the CorvaneServerList
 * base, a path and the channel name, so changing that name moves both.
 */
#include "channel/IOSCorvaneChannel.h"

#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSCorvaneChannel::Init() {}
void IOSCorvaneChannel::Login() {}
void IOSCorvaneChannel::Logout() {}
void IOSCorvaneChannel::Pay(const std::vector<std::string>& /*paramList*/) {}
void IOSCorvaneChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSCorvaneChannel::InstallApk() {}

std::string IOSCorvaneChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string IOSCorvaneChannel::GetProductName() { return "Idle Veshari"; }
std::string IOSCorvaneChannel::get_CHANNEL_NAME() { return "corvane_ios"; }
std::int32_t IOSCorvaneChannel::get_APP_CHANNEL() { return 4; }

// Appends "/announce/corvane_ios" to the base; the slash comes from here.
std::string IOSCorvaneChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

std::string IOSCorvaneChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

}  // namespace GameChannel
