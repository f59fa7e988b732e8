/*
 * Lets the channel name reported by the SDK choose both the server and the name part of the
 * inherited addresses.
 */
#include "channel/AndroidCorvaneChannel.h"

#include "channel/AndroidSDKHelper.h"
#include "channel/ChannelServers.h"

namespace GameChannel {

std::string AndroidCorvaneChannel::get_CHANNEL_NAME() {
    auto name = AndroidSDKHelper::FuncCallGetString("GetSdkChannelName", {});
    return name ? *name : row().channelName;
}

// One address read asks the SDK twice, here for the server and again for the path.
std::string AndroidCorvaneChannel::ServerBase() {
    return get_CHANNEL_NAME() == "velmora_android" ? ChannelServers::Base(ServerKind::VelmoraChina)
                                                   : ChannelServers::Base(ServerKind::CorvaneServerList);
}

}  // namespace GameChannel
