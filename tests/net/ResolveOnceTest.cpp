// The connect's host lookup: once, and never on the thread that calls Connect. The resolver is
// interposed in this test program to see who calls it.
#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedServer.h"
#include "net/TcpNetwork.h"

namespace {

std::mutex g_callsMutex;
std::vector<std::pair<std::thread::id, std::string>> g_calls;

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    using Fn = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "getaddrinfo"));
    {
        std::lock_guard lock(g_callsMutex);
        g_calls.emplace_back(std::this_thread::get_id(), node ? node : "");
    }
    return real(node, service, hints, res);
}

namespace {

TEST(ResolveOnceTest, ConnectLooksTheHostUpOnceOffTheCallingThread) {
    nettest::ScriptedServer server;
    server.Serve([](nettest::Peer& peer) { peer.ReceiveUntilClosed(); });
    Networks::TcpNetwork net;
    std::atomic<bool> connected{false};
    {
        std::lock_guard lock(g_callsMutex);
        g_calls.clear();
    }
    net.SetHostPort("localhost", server.Port());
    net.Connect();
    // Handlers assigned while the connect completes on its thread: read only where delivered.
    for (int i = 0; i < 10000 && !connected.load(); ++i) {
        net.OnConnect = [&connected](Networks::NetworkBase*, int result, const std::string&) {
            connected = result == 0;
        };
        net.UpdateNetwork();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(connected.load());
    std::vector<std::pair<std::thread::id, std::string>> calls;
    {
        std::lock_guard lock(g_callsMutex);
        calls = g_calls;
    }
    ASSERT_EQ(calls.size(), 1u) << "one lookup for one connect";
    EXPECT_EQ(calls[0].second, "localhost");
    EXPECT_NE(calls[0].first, std::this_thread::get_id()) << "the frame never waits for the resolver";
    net.Close();
    server.Join();
}

}  // namespace
