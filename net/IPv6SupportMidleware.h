#pragma once
// IPv6SupportMidleware: the address-family query made before a connect. GetIPv6 asks the
// resolver: a host with an IPv4 address (or one the resolver does not know) answers with the
// host and "&&ipv4"; a host with IPv6 addresses only answers with its first IPv6 address and
// "&&ipv6". getIPType turns the answer into an address and a family. Blocking (the resolver);
// callable from any thread.
#include <string>

namespace Networks {

enum class AddressFamily { InterNetwork, InterNetworkV6 };

class IPv6SupportMidleware {
public:
    static std::string GetIPv6(const std::string& mHost, const std::string& mPort);
    static void getIPType(const std::string& serverIp, const std::string& serverPorts, std::string& newServerIp,
                          AddressFamily& mIPType);
};

}  // namespace Networks
