#pragma once
// ChannelCatalogue: every publisher channel one build can be packaged for, as one list. The
// enumeration ChannelType and its names, the channel classes and their factory, and which SDK
// methods the channel manager forwards for a channel all derive from this list; a channel is
// added or changed here and nowhere else.
//
//   X(member, value, Class, channelName, appChannel, product, bundleId, server, hasStatusUrl,
//     channelOps, managerOps, sdkChannelId)
//
// member: the ChannelType member, also the text of the packaged channel file; channelName: the
// publisher's own name of the channel; server: the ServerKind its addresses are built on;
// channelOps: the SDK methods the channel's own operations call (CH_*); managerOps: the SDK methods
// the manager calls for it (MG_*); sdkChannelId: the answer of GetSdkChannelId, or ASK_SDK.
#include <cstdint>
#include <string_view>

#include "channel/ChannelServers.h"

// clang-format off
#define GAMESHELL_CHANNEL_CATALOGUE(X)                                                                             \
    X(Test, 0, TestChannel, "dev", 0, "Idle Veshari", "com.corvane.qelvo", CorvaneServerList, false, 0, 0,         \
      "corvane")                                                                                                    \
    X(Android_Corvane, 1, AndroidCorvaneChannel, "corvane_android", 2, "Tovarin Saga", "com.corvane.qelvo",         \
      CorvaneServerList, true, CH_LOGIN | CH_PAY, MG_SEND_DATA | MG_REPORT | MG_EXIT | MG_DEVICE_IDS | MG_META_DATA, \
      ASK_SDK)                                                                                                      \
    X(IOS_Corvane, 2, IOSCorvaneChannel, "corvane_ios", 4, "Idle Veshari", "com.corvane.qelvo", CorvaneServerList,  \
      false, 0, 0, "corvane_ios")                                                                                   \
    X(Android_Quenby, 3, AndroidQuenbyChannel, "quenby_android", 3, "Tovarin Saga", "com.corvane.qelvo",            \
      CorvaneServerList, false, CH_LOGIN | CH_LOGOUT | CH_PAY, MG_REPORT, "corvane")                                \
    X(iOS_KESWIN, 4, IOSKeswinChannel, "keswin_ios", 6, "Idle Veshari", "com.corvane.qelvo", CorvaneServerList,     \
      false, 0, 0, "corvane")                                                                                       \
    X(iOS_TAMSEL, 5, IOSTamselChannel, "tamsel_ios", 7, "Idle Veshari", "com.corvane.qelvo", CorvaneServerList,     \
      false, 0, 0, "corvane")                                                                                       \
    X(iOS_OMBRATH, 6, IOSOmbrathChannel, "ombrath_ios", 8, "Ombrath Veshari", "com.ombrath.vesh1",                  \
      CorvaneServerList, false, 0, 0, "ombrath")                                                                    \
    X(Android_Dranik, 7, AndroidDranikChannel, "dranik_android", 9, "Tovarin Saga", "com.corvane.qelvo", Dranik,    \
      true, CH_ALL, MG_INIT_AT_LAUNCH | MG_REPORT | MG_CUSTOM | MG_DEVICE_IDS, ASK_SDK)                             \
    X(iOS_Dranik, 8, IOSDranikChannel, "dranik_ios", 9, "Tovarin Saga", "com.corvane.qelvo", Dranik, true, 0, 0,    \
      "corvane")                                                                                                    \
    X(Android_Velmora, 9, AndroidVelmoraChannel, "velmora_android", 11, "Velmora", "com.corvane.qelvo",             \
      VelmoraConfig, true, CH_ALL, MG_REPORT | MG_CUSTOM | MG_DEVICE_IDS, ASK_SDK)                                  \
    X(iOS_Velmora, 10, IOSVelmoraChannel, "velmora_ios", 11, "Velmora", "com.corvane.qelvo", VelmoraConfig, true,   \
      CH_ALL, 0, "corvane")                                                                                         \
    X(iOS_Velmora_Cn, 11, IOSVelmoraCnChannel, "velmora_cn_ios", 13, "Kelmar Blade", "com.kelmarblade.ios",         \
      VelmoraChina, true, CH_ALL, 0, "corvane")                                                                     \
    X(iOS_Morvik, 12, IOSMorvikChannel, "morvik_ios", 14, "Orvenhall Chronicle", "com.orvenhall.night",             \
      CorvaneServerList, true, CH_ALL, 0, "corvane")                                                                \
    X(iOS_Pellow, 13, IOSPellowChannel, "pellow_ios", 12, "Tovarin Saga", "com.corvane.qelvo", CorvaneServerList,   \
      true, 0, 0, "corvane")                                                                                        \
    X(Android_Tarsk, 14, AndroidTarskChannel, "tarsk_android", 15, "Tarsk", "com.corvane.qelvo", TarskResource,     \
      true, CH_ALL, MG_REPORT | MG_EXIT | MG_CUSTOM | MG_DEVICE_IDS, ASK_SDK)
// clang-format on

namespace GameChannel {

// SDK methods a channel's own operations call.
enum ChannelOps : unsigned {
    CH_INIT = 1u << 0,    // Init: "DoInit"
    CH_LOGIN = 1u << 1,   // Login: "DoLogin"
    CH_LOGOUT = 1u << 2,  // Logout: "DoLogout"
    CH_PAY = 1u << 3,     // Pay: "DoPay" with the caller's arguments
    CH_ALL = CH_INIT | CH_LOGIN | CH_LOGOUT | CH_PAY,
};

// SDK methods the channel manager calls for a channel.
enum ManagerOps : unsigned {
    MG_INIT_AT_LAUNCH = 1u << 0,  // InitSDK initialises the channel
    MG_SEND_DATA = 1u << 1,       // SDKData: "DoSendData"
    MG_REPORT = 1u << 2,          // SDKReport: "DoReportData"
    MG_EXIT = 1u << 3,            // SDKExit: "DoExitGame"
    MG_CUSTOM = 1u << 4,          // SDKCallCustom: "DoCustom"
    MG_DEVICE_IDS = 1u << 5,      // GetSdkDeviceId, GetSdkUDId
    MG_META_DATA = 1u << 6,       // GetMetaData
};

// The GetSdkChannelId answer of channels that ask their SDK.
inline constexpr const char* ASK_SDK = nullptr;

struct ChannelRow {
    std::string_view member;
    std::int32_t value;
    const char* channelName;
    std::int32_t appChannel;
    const char* product;
    const char* bundleId;
    ServerKind server;
    bool hasStatusUrl;
    unsigned channelOps;
    unsigned managerOps;
    const char* sdkChannelId;
};

inline constexpr ChannelRow CHANNEL_CATALOGUE[] = {
#define GAMESHELL_CHANNEL_ROW(member, value, Class, name, app, product, bundle, server, status, ops, mgr, sdkId) \
    {#member, value, name, app, product, bundle, ServerKind::server, status, ops, mgr, sdkId},
    GAMESHELL_CHANNEL_CATALOGUE(GAMESHELL_CHANNEL_ROW)
#undef GAMESHELL_CHANNEL_ROW
};

// The row of a member value; null for a value that names no member.
constexpr const ChannelRow* ChannelRowOf(std::int32_t value) {
    return value >= 0 && value < static_cast<std::int32_t>(std::size(CHANNEL_CATALOGUE)) ? &CHANNEL_CATALOGUE[value]
                                                                                         : nullptr;
}

// The row whose member name is exactly `member` (case-sensitive); null for any other text.
constexpr const ChannelRow* ChannelRowNamed(std::string_view member) {
    for (const ChannelRow& row : CHANNEL_CATALOGUE) {
        if (row.member == member) return &row;
    }
    return nullptr;
}

namespace detail {
constexpr bool ValuesAreIndices() {
    for (std::size_t i = 0; i < std::size(CHANNEL_CATALOGUE); ++i) {
        if (CHANNEL_CATALOGUE[i].value != static_cast<std::int32_t>(i)) return false;
    }
    return true;
}
static_assert(ValuesAreIndices(), "catalogue rows are listed in the order of their values, from 0");
}  // namespace detail

}  // namespace GameChannel
