/*
 * Answers queries about the keswin_ios channel with fixed values and builds its two URLs, while
 * the start-up, login, payment and download calls do nothing. Both URLs use the CorvaneServerList
 * base and differ only in the path before the channel name.
 */
#include "channel/IOSKeswinChannel.h"

#include "channel/ChannelServers.h"

namespace GameChannel {

void IOSKeswinChannel::Init() {}
void IOSKeswinChannel::Login() {}
void IOSKeswinChannel::Logout() {}
void IOSKeswinChannel::Pay(const std::vector<std::string>& /*paramList*/) {}
void IOSKeswinChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void IOSKeswinChannel::InstallApk() {}

std::string IOSKeswinChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string IOSKeswinChannel::GetProductName() { return "Idle Veshari"; }
std::string IOSKeswinChannel::get_CHANNEL_NAME() { return "keswin_ios"; }
std::int32_t IOSKeswinChannel::get_APP_CHANNEL() { return 6; }

std::string IOSKeswinChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

// The last part comes from get_CHANNEL_NAME, giving "/apk/keswin_ios".
std::string IOSKeswinChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

}  // namespace GameChannel
