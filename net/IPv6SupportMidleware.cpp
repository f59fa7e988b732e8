#include "net/IPv6SupportMidleware.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <exception>
#include <memory>
#include <vector>

#include "launch/Logger.h"

namespace Networks {

namespace {

// Splits at every "&&".
std::vector<std::string> SplitAnswer(const std::string& answer) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = answer.find("&&"); at != std::string::npos; at = answer.find("&&", start)) {
        parts.push_back(answer.substr(start, at - start));
        start = at + 2;
    }
    parts.push_back(answer.substr(start));
    return parts;
}

}  // namespace

std::string IPv6SupportMidleware::GetIPv6(const std::string& mHost, const std::string& mPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(mHost.c_str(), mPort.c_str(), &hints, &found) != 0 || !found) return mHost + "&&ipv4";
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);

    const addrinfo* firstV6 = nullptr;
    for (const addrinfo* ai = list.get(); ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET) return mHost + "&&ipv4";
        if (ai->ai_family == AF_INET6 && !firstV6) firstV6 = ai;
    }
    if (!firstV6) return mHost + "&&ipv4";
    std::array<char, INET6_ADDRSTRLEN> text{};
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(firstV6->ai_addr);
    if (!inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size())) return mHost + "&&ipv4";
    return std::string(text.data()) + "&&ipv6";
}

void IPv6SupportMidleware::getIPType(const std::string& serverIp, const std::string& serverPorts,
                                     std::string& newServerIp, AddressFamily& mIPType) {
    newServerIp = serverIp;
    mIPType = AddressFamily::InterNetwork;
    try {
        const std::string answer = GetIPv6(serverIp, serverPorts);
        if (answer.empty()) return;
        const std::vector<std::string> parts = SplitAnswer(answer);
        if (parts.size() >= 2 && parts[1] == "ipv6") {
            newServerIp = parts[0];
            mIPType = AddressFamily::InterNetworkV6;
        }
    } catch (const std::exception& e) {
        newServerIp = serverIp;
        mIPType = AddressFamily::InterNetwork;
        Logger::LogError("getIPType err : " + std::string(e.what()) + "\n");
    }
}

}  // namespace Networks
