/*
 * Declares a stateless channel that defines every operation BaseChannel leaves open. Company name,
 * data tracking and the internal and Google Play flags keep the base's defaults.
 */
#pragma once
// AndroidVelmoraChannel: Velmora on Android.
#include "channel/BaseChannel.h"

namespace GameChannel {

class AndroidVelmoraChannel final : public BaseChannel {
public:
    AndroidVelmoraChannel() = default;

    void Init() override;
    // Optional in the base, where it is empty; overriding it gives this channel a status file.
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
};

}  // namespace GameChannel
