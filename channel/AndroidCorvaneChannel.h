#pragma once
// AndroidCorvaneChannel: Corvane on Android. Its name is asked of the SDK at every read (one SDK
// build serves several publishers), and the name chooses the server its addresses are built on.
#include "channel/BaseChannel.h"

namespace GameChannel {

class AndroidCorvaneChannel final : public BaseChannel {
public:
    static constexpr const char* DEFAULT_CHANNEL_NAME = "corvane_android";

    AndroidCorvaneChannel() = default;

    void Init() override;
    std::string get_GetiOSStatus_URL() override;
    std::string GetBundleID() override;
    std::string GetProductName() override;
    void DownloadGame(const std::vector<std::string>& paramList) override;
    void InstallApk() override;
    void Login() override;
    void Logout() override;
    void Pay(const std::vector<std::string>& paramList) override;
    std::string get_CHANNEL_NAME() override;
    std::string get_ANNOUNCEMENT_URL() override;
    std::string get_START_UP_URL() override;
    std::int32_t get_APP_CHANNEL() override;

private:
    std::string get_APK_IP();
};

}  // namespace GameChannel
