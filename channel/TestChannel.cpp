/*
 * Answers the channel queries with fixed values for the name "dev" and number 0, and leaves the
 * start-up, login, payment and download calls empty. Its two URLs use the CorvaneServerList base.
 */
#include "channel/TestChannel.h"

#include "channel/ChannelServers.h"

namespace GameChannel {

void TestChannel::Init() {}
void TestChannel::Login() {}
void TestChannel::Logout() {}
void TestChannel::Pay(const std::vector<std::string>& /*paramList*/) {}
void TestChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void TestChannel::InstallApk() {}

std::string TestChannel::GetBundleID() { return "com.corvane.qelvo"; }
std::string TestChannel::GetProductName() { return "Idle Veshari"; }
std::string TestChannel::get_CHANNEL_NAME() { return "dev"; }
std::int32_t TestChannel::get_APP_CHANNEL() { return 0; }

// Only the last part differs from other channels on this base: the path is "/announce/dev".
std::string TestChannel::get_ANNOUNCEMENT_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/announce/" + get_CHANNEL_NAME();
}

std::string TestChannel::get_START_UP_URL() {
    return ChannelServers::Base(ServerKind::CorvaneServerList) + "/apk/" + get_CHANNEL_NAME();
}

}  // namespace GameChannel
