// The TCP client as a Lua script owns it: created from Lua, Lua functions as handlers, packets
// as Lua strings, messages built with a stream buffer's writer, delivery in UpdateNetwork called
// by the script. The server is a loopback socket on a thread of the test.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/lua_net/LuaNetFixture.h"
#include "tests/net/ScriptedServer.h"

namespace {

using nettest::Bytes;
using nettest::Concat;
using nettest::Frame;
using nettest::Gate;
using nettest::Peer;
using nettest::ScriptedServer;

class TcpNetworkScriptTest : public luanet::LuaNetFixture {
protected:
    // A client in the global `net`; its handlers append to `events` and `packets`.
    void MakeClient(int port, const std::string& ctorArgs = "") {
        Run(R"(
            events, packets = {}, {}
            net = native.Networks.TcpNetwork()" +
            ctorArgs + R"()
            net.OnConnect = function(sender, result, msg)
              events[#events + 1] = 'connect ' .. result .. ' ' .. msg .. (sender == net and '' or ' (other sender)')
            end
            net.OnClosed = function(sender, result, msg)
              events[#events + 1] = 'closed ' .. result .. ' ' .. msg
            end
            net.ReceivePkgHandle = function(pkg) packets[#packets + 1] = pkg end
            net:SetHostPort('127.0.0.1', )" +
            std::to_string(port) + R"()
            net:Connect()
        )");
    }
    bool Pump(const std::string& condition) { return PumpUntil("net:UpdateNetwork()", condition); }
};

TEST_F(TcpNetworkScriptTest, AScriptConnectsSendsAndReceivesFramedPackets) {
    ScriptedServer server;
    Gate sent;
    Bytes fromClient;
    server.Serve([&](Peer& peer) {
        fromClient = peer.Receive(9);
        std::string big(300, 'x');
        // Two frames in one write, then a 300-byte body split over two writes.
        peer.Send(Concat({Frame("hello"), Frame(Bytes{0, 1, 2, 0xff})}));
        const Bytes third = Frame(big);
        peer.Send(Bytes(third.begin(), third.begin() + 100));
        peer.WaitSent();
        sent.WaitOpened(1);
        peer.Send(Bytes(third.begin() + 100, third.end()));
        peer.WaitSent();
        peer.Close();
    });
    MakeClient(server.Port());
    ASSERT_TRUE(Pump("net:IsConnect()"));
    Run(R"(
        -- The script frames its message itself: a 2-byte big-endian length, then the body.
        local sb = native.CustomDataStruct.StreamBufferPool.GetStream(64, true, true)
        local w = sb.binaryWriter
        w:WriteByte(0) w:WriteByte(7)
        w:WriteInt(258) w:WriteString('ab')
        net:SendMessage(sb:ToArray(0, sb:Position()))
        native.CustomDataStruct.StreamBufferPool.RecycleStream(sb)
    )");
    ASSERT_TRUE(Pump("#packets >= 2"));
    EXPECT_EQ(Eval("#packets"), "2") << "the 300-byte frame is incomplete";
    sent.Open();
    ASSERT_TRUE(Pump("#events >= 2"));
    server.Join();

    EXPECT_EQ(fromClient, (Bytes{0, 7, 2, 1, 0, 0, 2, 'a', 'b'}));
    EXPECT_EQ(Eval("#packets"), "3");
    EXPECT_EQ(Eval("packets[1]"), "hello");
    EXPECT_EQ(Eval("hex(packets[2])"), "00 01 02 ff");
    EXPECT_EQ(Eval("packets[3] == string.rep('x', 300)"), "true");
    EXPECT_EQ(Eval("events[1]"), "connect 0 Connect successfully");
    EXPECT_EQ(Eval("events[2]"), "closed -3 receive from server 0 bytes,closed it");
    EXPECT_EQ(Eval("net:IsConnect()"), "false");
}

TEST_F(TcpNetworkScriptTest, APacketReadWithTheReaderOfAPooledBuffer) {
    ScriptedServer server;
    server.Serve([&](Peer& peer) {
        // int16 -2, uint32 7, string "hé", double 0.5
        peer.Send(Frame(Bytes{0xfe, 0xff, 7, 0, 0, 0, 3, 'h', 0xc3, 0xa9, 0, 0, 0, 0, 0, 0, 0xe0, 0x3f}));
        peer.ReceiveUntilClosed();
    });
    MakeClient(server.Port());
    ASSERT_TRUE(Pump("#packets == 1"));
    Run(R"(
        local pkg = packets[1]
        local sb = native.CustomDataStruct.StreamBufferPool.GetStream(#pkg, false, true)
        sb:CopyFrom(pkg, 0, 0, #pkg)
        local r = sb.binaryReader
        decoded = table.concat({r:ReadInt16(), r:ReadUInt32(), r:ReadString(), r:ReadDouble()}, ',')
        left = sb.size - sb:Position()
        native.CustomDataStruct.StreamBufferPool.RecycleStream(sb)
        net:Close()
    )");
    EXPECT_EQ(Eval("decoded"), "-2,7,hé,0.5");
    EXPECT_EQ(Eval("left"), "0");
    server.Join();
}

TEST_F(TcpNetworkScriptTest, AConnectHandlerThatClosesGetsTheCloseEventsInTheNextUpdate) {
    ScriptedServer server;
    server.Serve([](Peer& peer) { peer.ReceiveUntilClosed(); });
    MakeClient(server.Port());
    Run(R"(
        local onConnect = net.OnConnect
        net.OnConnect = function(sender, result, msg)
          onConnect(sender, result, msg)
          sender:Close()
        end
    )");
    ASSERT_TRUE(Pump("#events >= 1"));
    EXPECT_EQ(Eval("#events"), "1");
    EXPECT_EQ(Eval("events[1]"), "connect 0 Connect successfully");
    Run("net:UpdateNetwork()");
    EXPECT_EQ(Eval("#events"), "3");
    EXPECT_EQ(Eval("events[2]:sub(1, 10)"), "closed -3 ") << "the receive thread's own event";
    EXPECT_EQ(Eval("events[3]"), "closed -5 Disconnected!");
    EXPECT_EQ(Eval("net:IsConnect()"), "false");
    Run("net:Close() net:UpdateNetwork()");
    EXPECT_EQ(Eval("#events"), "3") << "a second Close reports nothing";
    server.Join();
}

TEST_F(TcpNetworkScriptTest, AHandlerErrorIsLoggedAndDeliveryGoesOnInLaterUpdates) {
    ScriptedServer server;
    Gate second;
    server.Serve([&](Peer& peer) {
        peer.Send(Frame("bad"));
        peer.WaitSent();
        second.WaitOpened(1);
        peer.Send(Frame("good"));
        peer.ReceiveUntilClosed();
    });
    MakeClient(server.Port());
    Run(R"(
        net.ReceivePkgHandle = function(pkg)
          if pkg == 'bad' then error('cannot parse ' .. pkg) end
          packets[#packets + 1] = pkg
        end
    )");
    ASSERT_TRUE(Pump("#events >= 1"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!log.Contains("Got the fucking exception :") && std::chrono::steady_clock::now() < deadline) {
        Run("net:UpdateNetwork()");
    }
    EXPECT_TRUE(log.Contains("cannot parse bad"));
    second.Open();
    ASSERT_TRUE(Pump("packets[#packets] == 'good'")) << "the client survived the failing handler";
    Run("net:Dispose()");
    server.Join();
}

TEST_F(TcpNetworkScriptTest, AConnectToAClosedPortReportsError6) {
    int port = 0;
    {
        ScriptedServer server;  // a port that was just free and is closed again
        port = server.Port();
    }
    MakeClient(port, "1024, 4096");
    ASSERT_TRUE(Pump("#events >= 1"));
    EXPECT_EQ(Eval("events[1]"), "closed -6 Disconnected!");
    EXPECT_TRUE(log.Contains("connect failed code = "));
}

TEST_F(TcpNetworkScriptTest, DisposingTheEnvironmentReleasesAClientItStillHolds) {
    ScriptedServer server;
    bool sawClose = false;
    server.Serve([&](Peer& peer) {
        peer.ReceiveUntilClosed();
        sawClose = true;
    });
    MakeClient(server.Port());
    ASSERT_TRUE(Pump("net:IsConnect()"));
    // The handlers refer to the client: a cycle through C++ that only the environment's end breaks.
    Run("net.OnClosed = function() net:Close() end");
    env->Dispose();
    server.Join();
    EXPECT_TRUE(sawClose);
}

}  // namespace

namespace {

// The receive thread reaches a Lua hook (GetBuffer for each packet) while the main thread, inside
// Lua, closes the client and joins that thread: the join must let go of the Lua lock.
TEST_F(TcpNetworkScriptTest, CloseFromLuaWhileTheReceiveThreadWaitsForAHookDoesNotHang) {
    ScriptedServer server;
    Gate go;
    server.Serve([&](Peer& peer) {
        go.WaitOpened(1);
        for (int i = 0; i < 64; ++i) peer.Send(Frame("packet"));
        peer.WaitSent();
        go.Open();
        peer.ReceiveUntilClosed();
    });
    Run(R"(
        hooked = 0
        native.hotfix(native.CustomDataStruct.StreamBufferPool, 'GetBuffer', function(size)
          hooked = hooked + 1
          return string.rep('\0', size)
        end)
    )");
    MakeClient(server.Port());
    ASSERT_TRUE(Pump("net:IsConnect()"));
    {
        // Held as a script running on the main thread holds it.
        std::lock_guard lock(env->Mutex());
        go.Open();
        ASSERT_TRUE(go.WaitOpened(2));
        Run("net:Close()");
    }
    server.Join();
    Run("net:UpdateNetwork()");
    EXPECT_EQ(Eval("net:IsConnect()"), "false");
}

}  // namespace
