#pragma once
// BaseChannel: what differs between the publishers and platforms one build serves: the channel's
// name and id, product name and bundle id, the addresses of its announcement, start-up and status
// files, and which publisher SDK operations it forwards (by method name, through
// AndroidSDKHelper). Channels hold no state; every value is a constant of the class except where
// a channel asks its SDK. The virtual operations keep this order.
#include <cstdint>
#include <string>
#include <vector>

namespace GameChannel {

class BaseChannel {
public:
    virtual ~BaseChannel() = default;

    virtual void Init() = 0;
    virtual void DataTrackInit() {}
    virtual std::string GetCompanyName() { return "corvane"; }
    // The status file's address; empty for channels without one.
    virtual std::string get_GetiOSStatus_URL() { return ""; }
    virtual std::string GetBundleID() = 0;
    virtual std::string GetProductName() = 0;
    virtual bool IsInternalChannel() { return false; }
    virtual bool IsGooglePlay() { return false; }
    virtual void DownloadGame(const std::vector<std::string>& paramList) = 0;
    virtual void InstallApk() = 0;
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual void Pay(const std::vector<std::string>& paramList) = 0;
    virtual std::string get_CHANNEL_NAME() = 0;
    virtual std::string get_ANNOUNCEMENT_URL() = 0;
    virtual std::string get_START_UP_URL() = 0;
    virtual std::int32_t get_APP_CHANNEL() = 0;

protected:
    BaseChannel() = default;
};

}  // namespace GameChannel
