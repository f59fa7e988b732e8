#pragma once
// CatalogueChannel: a channel whose every value is its catalogue row (ChannelCatalogue.h): names,
// ids, product and bundle identity, the server its addresses are built on, and the SDK methods
// its operations forward through AndroidSDKHelper. The named channel classes are its one-line
// subclasses (Channels.h); a channel that asks its SDK for its name overrides the two readers.
#include "channel/BaseChannel.h"
#include "channel/ChannelType.h"

namespace GameChannel {

class CatalogueChannel : public BaseChannel {
public:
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

    const ChannelRow& row() const { return row_; }

protected:
    explicit CatalogueChannel(ChannelType type);
    // Scheme and host the addresses are built on.
    virtual std::string ServerBase();

private:
    void Forward(unsigned op, const char* method, const std::vector<std::string>& args);

    const ChannelRow& row_;
};

}  // namespace GameChannel
