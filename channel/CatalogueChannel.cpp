/*
 * Serves a channel from its catalogue row instead of a class full of constants. The constructor
 * finds the row by type, the getters read it, and Forward decides from its operation bits which
 * calls reach the SDK.
 */
#include "channel/CatalogueChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

// The type must have a row, because the lookup's result is dereferenced at once.
CatalogueChannel::CatalogueChannel(ChannelType type) : row_(*ChannelRowOf(static_cast<std::int32_t>(type))) {}

void CatalogueChannel::Forward(unsigned op, const char* method, const std::vector<std::string>& args) {
    // A clear bit makes the operation do nothing: a row without CH_INIT never sends DoInit.
    if (row_.channelOps & op) AndroidSDKHelper::FuncCall(method, args);
}

void CatalogueChannel::Init() { Forward(CH_INIT, "DoInit", {}); }
void CatalogueChannel::Login() { Forward(CH_LOGIN, "DoLogin", {}); }
void CatalogueChannel::Logout() { Forward(CH_LOGOUT, "DoLogout", {}); }
void CatalogueChannel::Pay(const std::vector<std::string>& paramList) { Forward(CH_PAY, "DoPay", paramList); }
void CatalogueChannel::DownloadGame(const std::vector<std::string>& /*paramList*/) {}
void CatalogueChannel::InstallApk() {}

std::string CatalogueChannel::GetBundleID() { return row_.bundleId; }
std::string CatalogueChannel::GetProductName() { return row_.product; }
std::string CatalogueChannel::get_CHANNEL_NAME() { return row_.channelName; }
std::int32_t CatalogueChannel::get_APP_CHANNEL() { return row_.appChannel; }

std::string CatalogueChannel::ServerBase() { return ChannelServers::Base(row_.server); }

// Both parts are virtual calls, so a subclass that overrides the name or the server changes the
// address without redefining it.
std::string CatalogueChannel::get_ANNOUNCEMENT_URL() { return ServerBase() + "/announce/" + get_CHANNEL_NAME(); }

std::string CatalogueChannel::get_START_UP_URL() { return ServerBase() + "/apk/" + get_CHANNEL_NAME(); }

std::string CatalogueChannel::get_GetiOSStatus_URL() {
    return row_.hasStatusUrl ? ServerBase() + "/apk/" + get_CHANNEL_NAME() + "_verify" : std::string();
}

}  // namespace GameChannel
