/*
 * Declares a channel that needs no set-up: it has no data members of its own, and its overrides
 * either do nothing or return values worked out on the spot, so calls on it can come in any order.
 */
#pragma once
// TestChannel: the development channel; forwards nothing.
#include "channel/BaseChannel.h"

namespace GameChannel {

class TestChannel final : public BaseChannel {
public:
    TestChannel() = default;

    void Init() override;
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
