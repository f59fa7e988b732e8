#pragma once
// How the device reaches the internet (Application::internetReachability). Stand-in for the
// phone's connectivity query: the value comes from app.json and tests may change it.
#include <optional>
#include <string_view>

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

std::string_view NetworkReachabilityName(NetworkReachability reachability);
std::optional<NetworkReachability> ParseNetworkReachability(std::string_view name);

}  // namespace engine
