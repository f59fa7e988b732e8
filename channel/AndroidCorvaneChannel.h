#pragma once
// AndroidCorvaneChannel: Corvane on Android. Its name is asked of the SDK at every read (one SDK
// build serves several publishers), and the name chooses the server its addresses are built on.
#include "channel/CatalogueChannel.h"

namespace GameChannel {

class AndroidCorvaneChannel final : public CatalogueChannel {
public:
    AndroidCorvaneChannel() : CatalogueChannel(ChannelType::Android_Corvane) {}

    std::string get_CHANNEL_NAME() override;

private:
    std::string ServerBase() override;
};

}  // namespace GameChannel
