/*
 * Converts connection states to their names and back; parsing compares against the naming
 * function, so each spelling exists once.
 */
#include "engine/platform/NetworkReachability.h"

namespace engine {

std::string_view NetworkReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached by a number cast to the enum that matches no enumerator.
    return "Unknown";
}

std::optional<NetworkReachability> ParseNetworkReachability(std::string_view name) {
    // A new enumerator must join this list as well as the switch, or its name parses to nullopt.
    for (auto value : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                       NetworkReachability::ReachableViaLocalAreaNetwork}) {
        if (NetworkReachabilityName(value) == name) return value;
    }
    return std::nullopt;
}

}  // namespace engine
