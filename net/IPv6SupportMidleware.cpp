/*
 * Asks the system resolver about a host and settles on one address family. Resolve does the lookup
 * and keeps the addresses of the chosen family; GetIPv6 reduces that result to a text with a
 * family tag behind "&&"; getIPType splits the text again into its two outputs. In the last two a
 * failed lookup ends as IPv4 with the host unchanged.
 */
#include "net/IPv6SupportMidleware.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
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
    // The tail is added even when empty, so there is at least one part; "::1&&ipv6" gives "::1"
    // and "ipv6".
    parts.push_back(answer.substr(start));
    return parts;
}

}  // namespace

ResolvedHost IPv6SupportMidleware::Resolve(const std::string& host, const std::string& port) {
    ResolvedHost out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0 || !found) {
        // Resolver codes are positive on some platforms and negative on others, so the sign is
        // made uniform. With rc 0 and no list, code stays 0, and the error text and empty
        // addresses show the failure.
        out.code = rc < 0 ? rc : -rc;
        out.error = rc != 0 ? gai_strerror(rc) : "no address";
        return out;
    }
    // Frees the list on every way out, also when push_back throws; the addresses are therefore
    // copied into the result, not pointed to.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    // Any IPv4 address decides for IPv4; a host with IPv6 addresses only is reached over IPv6.
    bool anyV4 = false;
    for (const addrinfo* ai = list.get(); ai; ai = ai->ai_next) anyV4 = anyV4 || ai->ai_family == AF_INET;
    out.family = anyV4 ? AddressFamily::InterNetwork : AddressFamily::InterNetworkV6;
    const int wanted = anyV4 ? AF_INET : AF_INET6;
    for (const addrinfo* ai = list.get(); ai; ai = ai->ai_next) {
        if (ai->ai_family != wanted || ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        ResolvedAddress a;
        std::memcpy(&a.address, ai->ai_addr, ai->ai_addrlen);
        a.length = static_cast<socklen_t>(ai->ai_addrlen);
        out.addresses.push_back(a);
    }
    return out;
}

std::string IPv6SupportMidleware::GetIPv6(const std::string& mHost, const std::string& mPort) {
    const ResolvedHost resolved = Resolve(mHost, mPort);
    // A failed lookup leaves family at InterNetwork, so it takes this return too.
    if (resolved.family != AddressFamily::InterNetworkV6 || resolved.addresses.empty()) return mHost + "&&ipv4";
    std::array<char, INET6_ADDRSTRLEN> text{};
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&resolved.addresses.front().address);
    if (!inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size())) return mHost + "&&ipv4";
    return std::string(text.data()) + "&&ipv6";
}

void IPv6SupportMidleware::getIPType(const std::string& serverIp, const std::string& serverPorts,
                                     std::string& newServerIp, AddressFamily& mIPType) {
    // Both outputs start as the IPv4 answer, so only an "ipv6" tag has to change them.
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
