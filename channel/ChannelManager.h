#pragma once
// ChannelManager: the one door between the game and the publisher it was packaged for. Init turns
// the packaged channel name into a channel (kept for the rest of the run); afterwards the update
// driver asks it for addresses and versions, and Lua calls it to log in, pay, report and exit.
// Some operations go through the channel; the rest look up the catalogue row of the channel name
// (exact, case-sensitive) and call the SDK bridge only for the channels whose row has the method. SDK answers come back
// through AndroidSDKListener. Every operation carries a hook slot. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "binding/HookSlot.h"
#include "channel/BaseChannel.h"
#include "launch/Singleton.h"

#define CHANNEL_MANAGER_HOOKS(OP, CTOR) \
    CTOR()                              \
    OP(get_channelName, 0)              \
    OP(set_channelName, 0)              \
    OP(get_resVersion, 0)               \
    OP(set_resVersion, 0)               \
    OP(get_appVersion, 0)               \
    OP(set_appVersion, 0)               \
    OP(Init, 0)                         \
    OP(CreateChannel, 0)                \
    OP(InitSDK, 0)                      \
    OP(GetChannelName, 0)               \
    OP(GetChannelId, 0)                 \
    OP(GetProductName, 0)               \
    OP(IsInternalVersion, 0)            \
    OP(IsGooglePlay, 0)                 \
    OP(OnLogin, 0)                      \
    OP(GetAnnounceURL, 0)               \
    OP(GetStartUpURL, 0)                \
    OP(GetIosStatusURL, 0)              \
    OP(SDKLogin, 0)                     \
    OP(SDKLogout, 0)                    \
    OP(SDKPay, 0)                       \
    OP(SDKData, 0)                      \
    OP(SDKReport, 0)                    \
    OP(SDKExit, 0)                      \
    OP(SDKCallCustom, 0)                \
    OP(GetSdkDeviceId, 0)               \
    OP(GetSdkUDId, 0)                   \
    OP(GetMetaData, 0)                  \
    OP(GetSdkChannelId, 0)              \
    OP(APPExit, 0)                      \
    OP(StopPush, 0)                     \
    OP(ResumePush, 0)                   \
    OP(IsStoppedPush, 0)                \
    OP(Dispose, 0)
BINDING_HOOK_TABLE(ChannelManagerHooks, "GameChannel.ChannelManager", CHANNEL_MANAGER_HOOKS);

namespace GameChannel {

class ChannelManager : public Singleton<ChannelManager> {
public:
    // Texts that stand in while there is no channel.
    static constexpr const char* NO_CHANNEL_PRODUCT_NAME = "amberLoft";

    ChannelManager();

    // The text given to Init, unchanged (not trimmed).
    std::string get_channelName();
    // The client resource version (set by the update driver) and the installed application
    // version (set by the launch).
    std::string get_resVersion();
    void set_resVersion(std::string value);
    std::string get_appVersion();
    void set_appVersion(std::string value);

    using Singleton<ChannelManager>::Init;
    // Keeps the name and creates its channel. A text that names no channel leaves the manager
    // without one (logged as an error): every query then answers its no-channel default, which
    // sends the update check down the internal-server path, and the SDK listener is not started.
    void Init(const std::string& channelName);
    // The channel a channel text names: a ChannelType member name or a decimal value, white space
    // around it ignored; a value outside the members gives a TestChannel; other texts give none.
    std::shared_ptr<BaseChannel> CreateChannel(const std::string& channelName);
    // Sends "DoInit" for the Dranik Android channel only.
    void InitSDK();

    std::string GetChannelName();
    std::int32_t GetChannelId();
    std::string GetProductName();
    bool IsInternalVersion();
    bool IsGooglePlay();
    void OnLogin(const std::string& msg);

    // The channel's addresses; GetStartUpURL and GetIosStatusURL add a cache-breaking number.
    // They need a channel: without one they log an error and answer the empty string.
    std::string GetAnnounceURL();
    // curStatus is the text of the current resource version's status; "1" selects the "_exp" list.
    std::string GetStartUpURL(const std::string& curStatus);
    std::string GetIosStatusURL();

    void SDKLogin();
    void SDKLogout();
    void SDKPay(const std::string& payData);
    void SDKData(const std::string& userData);
    void SDKReport(const std::string& type, const std::string& userData);
    void SDKExit();
    void SDKCallCustom(const std::string& js);
    // Queries answer the empty string where the channel has no such method and none when the
    // SDK gives no answer.
    std::optional<std::string> GetSdkDeviceId();
    std::optional<std::string> GetSdkUDId();
    std::optional<std::string> GetMetaData(const std::string& key);
    std::optional<std::string> GetSdkChannelId();
    // Asks the SDK to end the application, whatever the channel.
    void APPExit();

    void StopPush();
    void ResumePush();
    bool IsStoppedPush();

    void Dispose() override;

protected:
    void set_channelName(std::string value);

    std::shared_ptr<BaseChannel> channel;

private:
    std::string channelName_;
    std::string resVersion_;
    std::string appVersion_;
};

}  // namespace GameChannel
