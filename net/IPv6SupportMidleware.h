#pragma once
// IPv6SupportMidleware: the address-family query made before a connect. GetIPv6 asks the
// resolver: a host with an IPv4 address (or one the resolver does not know) answers with the
// host and "&&ipv4"; a host with IPv6 addresses only answers with its first IPv6 address and
// "&&ipv6". getIPType turns the answer into an address and a family. Resolve makes the same
// choice and keeps the addresses, so a connect resolves its host once. Blocking (the resolver);
// callable from any thread, and the TCP client calls it on its connect thread only.
#include <sys/socket.h>

#include <string>
#include <vector>

namespace Networks {

enum class AddressFamily { InterNetwork, InterNetworkV6 };

// One answer of the resolver, ready for connect().
struct ResolvedAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The family a connect uses and its addresses in the resolver's order (those of that family); on
// a resolver failure no address, `code` the resolver's (negative) code and `error` its text.
struct ResolvedHost {
    AddressFamily family = AddressFamily::InterNetwork;
    std::vector<ResolvedAddress> addresses;
    int code = 0;
    std::string error;
};

class IPv6SupportMidleware {
public:
    static ResolvedHost Resolve(const std::string& host, const std::string& port);
    static std::string GetIPv6(const std::string& mHost, const std::string& mPort);
    static void getIPType(const std::string& serverIp, const std::string& serverPorts, std::string& newServerIp,
                          AddressFamily& mIPType);
};

}  // namespace Networks
