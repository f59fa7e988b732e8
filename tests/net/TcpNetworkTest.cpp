// The TCP client against scripted servers on the loopback interface. Tests never sleep for
// results: they pump UpdateNetwork in bounded polling loops until what they wait for arrives.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ScriptedServer.h"
#include "engine/runtime/Debug.h"
#include "net/ESocketError.h"
#include "net/IPv6SupportMidleware.h"
#include "net/MessageQueue.h"
#include "net/NetSemaphore.h"
#include "net/StreamBufferPool.h"
#include "net/TcpNetwork.h"
#include "net/TcpSocket.h"

using CustomDataStruct::ByteArray;
using CustomDataStruct::StreamBufferPool;
using nettest::Bytes;
using nettest::Concat;
using nettest::Frame;
using nettest::Gate;
using nettest::Peer;
using nettest::ScriptedServer;
using Networks::ESocketError;
using Networks::NetworkBase;
using Networks::SOCKSTAT;
using Networks::TcpNetwork;

namespace {

// The handlers deliver their result as a plain int, so the codes are converted once here for the
// comparisons.
constexpr int NORMAL = static_cast<int>(ESocketError::NORMAL);
constexpr int ERROR_3 = static_cast<int>(ESocketError::ERROR_3);
constexpr int ERROR_4 = static_cast<int>(ESocketError::ERROR_4);
constexpr int ERROR_5 = static_cast<int>(ESocketError::ERROR_5);
constexpr int ERROR_6 = static_cast<int>(ESocketError::ERROR_6);

// One recorded call of OnConnect or OnClosed, kept in the order of delivery.
struct Event {
    std::string kind;  // "connect" or "closed"
    int result;
    std::string msg;
    int call;  // the UpdateNetwork call that delivered it
};

// The handlers add to `events` and `packets` without a lock, because delivery happens inside
// UpdateNetwork on the test's own thread. Log lines may come from the network threads, so `logs`
// is the one record guarded by a mutex.
class TcpNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        sinkId = engine::Debug::AddSink([this](engine::LogType, std::string_view line) {
            std::lock_guard lock(logMutex);
            logs.emplace_back(line);
        });
    }
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { engine::Debug::RemoveSink(sinkId); }

    // The handlers refer to this fixture, so the client must not outlive it. Tests that need a
    // different handler call this first and then replace the one they want.
    void Attach(TcpNetwork& net) {
        net.OnConnect = [this](NetworkBase* sender, int result, const std::string& msg) {
            EXPECT_NE(sender, nullptr);
            events.push_back({"connect", result, msg, calls});
        };
        net.OnClosed = [this](NetworkBase*, int result, const std::string& msg) {
            events.push_back({"closed", result, msg, calls});
        };
        // The packet is copied because its array goes back to the pool by the time UpdateNetwork
        // returns.
        net.ReceivePkgHandle = [this](const ByteArray& packet) { packets.push_back(packet); };
    }

    // Pumps until `done` holds; false after 10 s.
    bool Pump(TcpNetwork& net, const std::function<bool()>& done) {
        for (int i = 0; i < 10000; ++i) {
            // Counted before the call, so that a handler running inside UpdateNetwork records the
            // number of the very call that delivers to it.
            ++calls;
            net.UpdateNetwork();
            // Checked only after an update, so even a condition that already holds costs one round
            // of delivery.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Returns true on a recorded connect event, whatever its result. A test that connects again
    // must clear `events` first, or the old event ends the wait at once.
    bool Connect(TcpNetwork& net, int port, const std::string& host = "127.0.0.1") {
        net.SetHostPort(host, port);
        net.Connect();
        return Pump(net, [&] { return HasEvent("connect"); });
    }

    // Waits until the client's receive thread has read everything the server sent.
    void WaitConsumed(TcpNetwork& net) {
        // Gives up silently after 10000 tries; a client without a socket has nothing left to read
        // and ends the wait too.
        for (int i = 0; i < 10000; ++i) {
            auto socket = net.ClientSocket();
            if (!socket || socket->Available() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The default of 1 stands for any result, so HasEvent("closed") accepts every close code. An
    // event whose result really is 1 cannot be asked for by value.
    bool HasEvent(const std::string& kind, int result = 1) const {
        return std::any_of(events.begin(), events.end(),
                           [&](const Event& e) { return e.kind == kind && (result == 1 || e.result == result); });
    }
    std::vector<int> Results() const {
        std::vector<int> out;
        for (const auto& e : events) out.push_back(e.result);
        return out;
    }
    // Finds the text anywhere in a line, so whatever precedes it in the log does not matter. The
    // lock is needed because another thread may be adding a line at the same moment.
    bool HasLog(const std::string& text) {
        std::lock_guard lock(logMutex);
        return std::any_of(logs.begin(), logs.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    std::vector<Bytes> packets;
    std::vector<Event> events;
    // Counts only the updates made by Pump; a direct UpdateNetwork call in a test does not raise
    // it.
    int calls = 0;
    int sinkId = 0;
    std::mutex logMutex;
    std::vector<std::string> logs;
};

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(TcpNetworkTest, FramesAreCutWhateverTheReadsLookLike) {
    struct Case {
        const char* name;
        std::vector<Bytes> sends;  // each sent after the client has read the previous one
        std::vector<Bytes> expected;
        std::size_t pendingAfterFirstSends;  // packets expected before the last send
    };
    const Bytes body300(300, 0x5A);
    // The cases cut the stream at different points. The three-part one splits the length itself,
    // 00 and then 05. 0x012C is 300, so both length bytes have to be used. The empty frames are
    // two zero bytes each and must neither be skipped nor shift the frame behind them.
    const std::vector<Case> cases = {
        {"two frames in one read", {Concat({Frame("first"), Frame("second")})}, {B("first"), B("second")}, 0},
        {"a frame over three reads", {{0x00}, {0x05, 'h', 'e'}, B("llo")}, {B("hello")}, 0},
        {"a 300-byte body", {Concat({Bytes{0x01, 0x2C}, body300})}, {body300}, 0},
        {"a half frame waits for its rest",
         {Concat({Frame("whole"), Bytes{0x00, 0x04, 'h', 'a'}}), B("lf")},
         {B("whole"), B("half")},
         1},
        {"an empty body is an empty packet and keeps the stream in step",
         {Concat({Frame(Bytes()), Frame("after"), Frame(Bytes())})},
         {Bytes(), B("after"), Bytes()},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without clearing, the previous case's connect event would
        // satisfy Connect, and its packets would be counted again.
        packets.clear();
        events.clear();
        ScriptedServer server;
        Gate gate;
        server.Serve([&](Peer& peer) {
            for (std::size_t i = 0; i < c.sends.size(); ++i) {
                // The gate counts openings in total, so send number i waits for opening i + 1. The
                // test thereby decides when each part goes out.
                if (!gate.WaitOpened(static_cast<int>(i + 1))) return;
                peer.Send(c.sends[i]);
                peer.WaitSent();
            }
            peer.ReceiveUntilClosed();
        });
        TcpNetwork net;
        Attach(net);
        ASSERT_TRUE(Connect(net, server.Port()));
        // Releases every send but the last. Writing the bound as i + 1 keeps the unsigned
        // arithmetic from wrapping if there were no sends.
        for (std::size_t i = 0; i + 1 < c.sends.size(); ++i) {
            gate.Open();
            // Give the partial data every chance to be (wrongly) delivered.
            WaitConsumed(net);
            for (int k = 0; k < 20; ++k) net.UpdateNetwork();
        }
        if (c.sends.size() > 1) {
            // First wait for the packets that are due, then update some more: a surplus packet
            // would show in the count.
            Pump(net, [&] { return packets.size() >= c.pendingAfterFirstSends; });
            for (int k = 0; k < 20; ++k) net.UpdateNetwork();
            EXPECT_EQ(packets.size(), c.pendingAfterFirstSends) << "delivered before the frame was complete";
        }
        gate.Open();
        EXPECT_TRUE(Pump(net, [&] { return packets.size() >= c.expected.size(); }));
        // Reaching the expected number does not rule out extra packets, so a few more updates run
        // before the exact comparison.
        for (int k = 0; k < 20; ++k) net.UpdateNetwork();
        EXPECT_EQ(packets, c.expected);
        net.Close();
    }
}

TEST_F(TcpNetworkTest, AFrameLargerThanTheReceiveBufferEndsTheConnection) {
    ScriptedServer server;
    server.Serve([](Peer& peer) {
        // The length bytes 0 and 100 announce a 100-byte body, which the 64-byte buffer below can
        // never hold. Waiting for the rest would never end, so the client has to give up the
        // connection.
        peer.Send(Concat({Bytes{0x00, 100}, Bytes(100, 1)}));
        peer.ReceiveUntilClosed();
    });
    // The second argument is the size of the receive buffer, which the error text repeats.
    TcpNetwork net(102400, 64);
    Attach(net);
    ASSERT_TRUE(Connect(net, server.Port()));
    ASSERT_TRUE(Pump(net, [&] { return HasEvent("closed"); }));
    EXPECT_EQ(events.back().result, ERROR_4);
    EXPECT_EQ(events.back().msg, "Receive from sever no enough buff size:64");
    EXPECT_TRUE(packets.empty());
    EXPECT_FALSE(net.IsConnect());
    net.Close();
}

TEST_F(TcpNetworkTest, TheServerClosingGivesError3AndLeavesTheStateClosed) {
    ScriptedServer server;
    // The script returns right after its one frame, so the end of the connection follows directly
    // behind the data.
    server.Serve([](Peer& peer) { peer.Send(Frame("bye")); });
    TcpNetwork net;
    Attach(net);
    ASSERT_TRUE(Connect(net, server.Port()));
    ASSERT_TRUE(Pump(net, [&] { return HasEvent("closed"); }));
    EXPECT_EQ(packets, std::vector<Bytes>{B("bye")}) << "packets queued before the close still arrive";
    // Exactly connect and closed: the client never called Close, so no ERROR_5 follows. Stopping
    // here on a mismatch also protects the index 1 below.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].result, ERROR_3);
    EXPECT_EQ(events[1].msg, "receive from server 0 bytes,closed it");
    // The state has to change on the client's own initiative, since this test does not call Close.
    EXPECT_EQ(net.Status(), SOCKSTAT::CLOSED);
    EXPECT_FALSE(net.IsConnect());
}

TEST_F(TcpNetworkTest, CloseReportsTheReceiveThreadsEventThenError5AndOnlyOnce) {
    ScriptedServer server;
    server.Serve([](Peer& peer) { peer.ReceiveUntilClosed(); });
    TcpNetwork net;
    Attach(net);
    ASSERT_TRUE(Connect(net, server.Port()));
    ASSERT_TRUE(net.IsConnect());
    EXPECT_EQ(events[0].msg, "Connect successfully");

    // Close takes effect on the state and the socket at once, but the handlers hear of it only
    // from a later UpdateNetwork.
    net.Close();
    EXPECT_FALSE(net.IsConnect());
    EXPECT_EQ(net.ClientSocket(), nullptr);
    // Taken after Close has returned. The events must carry a higher number, which proves that
    // Close did not call a handler itself.
    const int closeCall = calls;
    ASSERT_TRUE(Pump(net, [&] { return events.size() >= 3; }));
    // ERROR_3 comes from the receive thread seeing the connection end, ERROR_5 from Close itself,
    // and this order is part of what callers can rely on.
    EXPECT_EQ(Results(), (std::vector<int>{NORMAL, ERROR_3, ERROR_5}));
    EXPECT_EQ(events[2].msg, "Disconnected!");
    EXPECT_EQ(events[1].call, events[2].call) << "both were queued before the next UpdateNetwork";
    EXPECT_GT(events[1].call, closeCall);

    net.Close();
    for (int k = 0; k < 20; ++k) net.UpdateNetwork();
    EXPECT_EQ(events.size(), 3u) << "a second Close does nothing";
}

TEST_F(TcpNetworkTest, CloseOrDisposeWithoutConnectDoNothing) {
    TcpNetwork net;
    Attach(net);
    // A client that never connected is already closed, so neither call may queue an event.
    net.Close();
    net.Dispose();
    for (int k = 0; k < 10; ++k) net.UpdateNetwork();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(net.Status(), SOCKSTAT::CLOSED);
}

TEST_F(TcpNetworkTest, AHandlerThatClosesReturnsAndTheCloseEventsComeNextCall) {
    ScriptedServer server;
    server.Serve([](Peer& peer) { peer.ReceiveUntilClosed(); });
    TcpNetwork net;
    Attach(net);
    int connectCall = -1;
    // Replaces the handler set by Attach and closes from inside UpdateNetwork. The test can finish
    // only if Close returns to the handler instead of waiting for the delivery that is running it.
    net.OnConnect = [&](NetworkBase* sender, int result, const std::string& msg) {
        connectCall = calls;
        events.push_back({"connect", result, msg, calls});
        sender->Close();
    };
    net.SetHostPort("127.0.0.1", server.Port());
    net.Connect();
    Pump(net, [&] { return events.size() >= 3; });
    ASSERT_EQ(Results(), (std::vector<int>{NORMAL, ERROR_3, ERROR_5}));
    // Events queued during a delivery wait for the following call; they are not added to the round
    // in progress.
    EXPECT_EQ(events[1].call, connectCall + 1);
    EXPECT_EQ(events[2].call, connectCall + 1);
    EXPECT_FALSE(net.IsConnect());
}

TEST_F(TcpNetworkTest, APacketHandlerThatClosesReturnsNormally) {
    ScriptedServer server;
    server.Serve([](Peer& peer) {
        peer.Send(Concat({Frame("a"), Frame("b")}));
        peer.ReceiveUntilClosed();
    });
    TcpNetwork net;
    Attach(net);
    net.ReceivePkgHandle = [&](const ByteArray& packet) {
        packets.push_back(packet);
        net.Close();
    };
    ASSERT_TRUE(Connect(net, server.Port()));
    // Asks for ERROR_5 by value, because the receive thread's own close event may be delivered
    // first and would end a wait for any close too early.
    ASSERT_TRUE(Pump(net, [&] { return HasEvent("closed", ERROR_5); }));
    // Only the first packet is certain. Whether "b" still arrives after the handler has closed the
    // client is left open here.
    EXPECT_FALSE(packets.empty());
    EXPECT_EQ(Results().back(), ERROR_5);
}

TEST_F(TcpNetworkTest, AThrowingHandlerIsLoggedAndDeliveryGoesOn) {
    ScriptedServer server;
    Gate gate;
    server.Serve([&](Peer& peer) {
        peer.Send(Concat({Frame("boom"), Frame("kept")}));
        // This frame goes out only after both failures have been handled, so its arrival shows
        // that receiving and delivery still work afterwards.
        if (gate.WaitOpened(1)) peer.Send(Frame("later"));
        peer.ReceiveUntilClosed();
    });
    TcpNetwork net;
    Attach(net);
    net.ReceivePkgHandle = [&](const ByteArray& packet) {
        packets.push_back(packet);
        // The packet is recorded before the throw, so "boom" counts as delivered and the next
        // check can require "kept" right behind it.
        if (packet == B("boom")) throw std::runtime_error("packet handler failed");
    };
    net.OnConnect = [&](NetworkBase*, int result, const std::string& msg) {
        // Recorded before the throw as well; Connect waits for this event and would otherwise time
        // out.
        events.push_back({"connect", result, msg, calls});
        throw std::runtime_error("connect handler failed");
    };
    ASSERT_TRUE(Connect(net, server.Port()));
    ASSERT_TRUE(Pump(net, [&] { return packets.size() >= 2; }));
    EXPECT_EQ(packets, (std::vector<Bytes>{B("boom"), B("kept")}));
    EXPECT_TRUE(HasLog("Got the fucking exception :packet handler failed"));
    EXPECT_TRUE(HasLog("Got the fucking exception :connect handler failed"));

    gate.Open();
    ASSERT_TRUE(Pump(net, [&] { return packets.size() >= 3; })) << "the threads survived the failures";
    EXPECT_EQ(packets.back(), B("later"));
    net.Close();
}

TEST_F(TcpNetworkTest, AConnectToAClosedPortIsLoggedAndReportsError6) {
    int port = 0;
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which makes bind choose a free one; getsockname then reports the
        // choice in network byte order.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        close(fd);  // bound, never listening: nothing accepts on this port
    }
    TcpNetwork net;
    Attach(net);
    net.SetHostPort("127.0.0.1", port);
    net.Connect();
    ASSERT_TRUE(Pump(net, [&] { return HasEvent("closed"); }));
    // A failed connect gives no connect event at all, only this close event. Its text is the same
    // as for ERROR_5, so callers have to tell the two apart by the code.
    EXPECT_EQ(Results(), std::vector<int>{ERROR_6});
    EXPECT_EQ(events[0].msg, "Disconnected!");
    EXPECT_TRUE(HasLog("connect failed code = 111"));
    EXPECT_EQ(net.Status(), SOCKSTAT::CONNECTING) << "a failed connect leaves the state as it was";
    // Unlike a client that never tried to connect, this one is not in the CLOSED state, so Close
    // still reports ERROR_5.
    net.Close();
    ASSERT_TRUE(Pump(net, [&] { return events.size() >= 2; }));
    EXPECT_EQ(Results().back(), ERROR_5);
}

TEST_F(TcpNetworkTest, ManyMessagesArriveWholeAndInOrder) {
    constexpr int COUNT = 20000;
    Bytes expected;
    std::vector<ByteArray> messages;
    for (int i = 0; i < COUNT; ++i) {
        // The sizes run through 1 to 300 again and again, 3,000,000 bytes in all.
        ByteArray m = StreamBufferPool::GetBuffer(1 + i % 300);
        // The start value moves on by one with each message and wraps at 256, so a lost, doubled
        // or swapped message changes the byte sequence.
        for (std::size_t k = 0; k < m.size(); ++k) m[k] = static_cast<std::uint8_t>(i + k);
        expected.insert(expected.end(), m.begin(), m.end());
        messages.push_back(std::move(m));
    }
    ScriptedServer server;
    Bytes received;
    // Messages are sent as they are, without a length in front, so the server must receive the
    // plain concatenation. `received` needs no lock because it is read only after Join.
    server.Serve([&](Peer& peer) { received = peer.Receive(expected.size()); });
    TcpNetwork net;
    Attach(net);
    // Half of them are handed over before the connection is up: they wait in the queue.
    for (int i = 0; i < COUNT / 2; ++i) net.SendMessage(std::move(messages[i]));
    ASSERT_TRUE(Connect(net, server.Port()));
    // Each array is moved into the client and must not be read afterwards; `expected` holds its
    // own copy of the bytes.
    for (int i = COUNT / 2; i < COUNT; ++i) net.SendMessage(std::move(messages[i]));
    server.Join();
    EXPECT_EQ(received.size(), expected.size());
    // Compared as a truth value, so a mismatch does not print two arrays of three million bytes.
    EXPECT_TRUE(received == expected);
    net.Close();
}

TEST_F(TcpNetworkTest, AClosedClientConnectsAgain) {
    ScriptedServer server;
    std::vector<Bytes> heard;
    std::mutex heardMutex;
    server.Serve(
        [&](Peer& peer) {
            // Both words are four bytes long, so this reads exactly one message.
            Bytes got = peer.Receive(4);
            {
                std::lock_guard lock(heardMutex);
                heard.push_back(got);
            }
            peer.Send(Frame(got));
            // Connections are served one after another, so the second is taken only once this wait
            // ends, which needs the client to close the first.
            peer.ReceiveUntilClosed();
        },
        2);
    TcpNetwork net;
    Attach(net);
    for (const std::string word : {"one!", "two!"}) {
        SCOPED_TRACE(word);
        packets.clear();
        // Without this the second round would find the first round's connect and ERROR_5 events
        // and stop waiting at once.
        events.clear();
        ASSERT_TRUE(Connect(net, server.Port()));
        net.SendMessage(ByteArray(word.begin(), word.end()));
        ASSERT_TRUE(Pump(net, [&] { return !packets.empty(); }));
        EXPECT_EQ(packets[0], B(word));
        net.Close();
        // Wait for the last event of this connection, so that it cannot arrive after the next
        // round has cleared the list.
        ASSERT_TRUE(Pump(net, [&] { return HasEvent("closed", ERROR_5); }));
    }
    server.Join();
    EXPECT_EQ(heard, (std::vector<Bytes>{B("one!"), B("two!")}));
}

TEST_F(TcpNetworkTest, PacketArraysAreBackInThePoolWhenUpdateNetworkReturns) {
    ScriptedServer server;
    server.Serve([](Peer& peer) {
        // No other test in this file uses arrays of 733 bytes, so a pooled array of that length
        // must be the one this packet used.
        peer.Send(Frame(Bytes(733, 0xEE)));
        peer.ReceiveUntilClosed();
    });
    TcpNetwork net;
    Attach(net);
    const std::uint8_t* seen = nullptr;
    net.ReceivePkgHandle = [&](const ByteArray& packet) {
        // Only the address is kept, for comparison; it is not read through after the handler
        // returns.
        seen = packet.data();
        packets.push_back(packet);
    };
    ASSERT_TRUE(Connect(net, server.Port()));
    ASSERT_TRUE(Pump(net, [&] { return !packets.empty(); }));
    // The pool matches by exact length, so getting the same address back proves that the packet's
    // array was returned. It must also arrive zeroed, without the 0xEE bytes.
    ByteArray reused = StreamBufferPool::GetBuffer(733);
    EXPECT_EQ(reused.data(), seen);
    EXPECT_TRUE(std::all_of(reused.begin(), reused.end(), [](std::uint8_t b) { return b == 0; }));
    net.Close();
}

TEST_F(TcpNetworkTest, AFloodingServerIsHeldBackWhileTheQueueIsFull) {
    constexpr std::size_t LIMIT = 64 * 1024;
    constexpr std::size_t FRAMES = 24 * 1024;  // 24 MiB of bodies, more than the system buffers hold
    // 2 bytes of length and 1022 of body make each frame 1024 bytes.
    const Bytes frame = Frame(Bytes(1022, 0x33));
    std::atomic<bool> serverDone{false};
    ScriptedServer server;
    server.Serve([&](Peer& peer) {
        Bytes batch;
        // A batch is 64 frames or 64 KiB. 24576 frames divide evenly by 64, so 384 sends give
        // exactly FRAMES.
        for (int i = 0; i < 64; ++i) batch.insert(batch.end(), frame.begin(), frame.end());
        for (std::size_t sent = 0; sent < FRAMES; sent += 64) peer.Send(batch);
        // Reached only when the last send has returned. The flag is atomic because the server's
        // thread sets it while the test polls it.
        serverDone.store(true);
        peer.ReceiveUntilClosed();
    });
    TcpNetwork net;
    Attach(net);
    std::size_t bytes = 0;
    bool intact = true;
    net.ReceivePkgHandle = [&](const ByteArray& packet) {
        bytes += packet.size();
        // The size is tested first, so the indexes 0 and 1021 are valid when they are read.
        intact = intact && packet.size() == 1022 && packet[0] == 0x33 && packet[1021] == 0x33;
    };
    // Set before connecting, so the limit already holds for the first byte received.
    net.SetReceiveQueueLimit(LIMIT);
    ASSERT_TRUE(Connect(net, server.Port()));
    // Without delivery for a while: the server must not get everything out.
    for (int i = 0; i < 500 && !serverDone.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(serverDone.load()) << "the client read without limit";
    // The peak may pass the limit by at most 524288 bytes: 65536 + 524288 = 589824, far below the
    // 24 MiB on offer.
    EXPECT_LE(net.ReceiveQueuePeakBytes(), LIMIT + 524288);

    // Delivery empties the queue, which lets the client read on and the blocked server finish.
    EXPECT_TRUE(Pump(net, [&] { return bytes >= FRAMES * 1022; }));
    EXPECT_EQ(bytes, FRAMES * 1022) << "nothing is dropped";
    EXPECT_TRUE(intact);
    EXPECT_LE(net.ReceiveQueuePeakBytes(), LIMIT + 524288);
    net.Close();
}

TEST_F(TcpNetworkTest, StopAllThreadReturnsWhileTheSocketIsIdle) {
    ScriptedServer server;
    server.Serve([](Peer& peer) { peer.ReceiveUntilClosed(); });
    TcpNetwork net;
    Attach(net);
    ASSERT_TRUE(Connect(net, server.Port()));
    net.StopAllThread();  // blocked reads and waits are woken, not waited out
    // Starts the threads again on the connection that is still open; the message and the Close
    // that follow must work as before.
    net.StartAllThread();
    net.SendMessage(ByteArray{1, 2, 3});
    net.Close();
    ASSERT_TRUE(Pump(net, [&] { return HasEvent("closed", ERROR_5); }));
}

TEST_F(TcpNetworkTest, DestroyingAConnectedClientJoinsItsThreads) {
    ScriptedServer server;
    server.Serve([](Peer& peer) { peer.ReceiveUntilClosed(); });
    {
        // The client goes out of scope without a Close, possibly with its message still queued, so
        // its destructor has to end the threads and the connection.
        TcpNetwork net;
        Attach(net);
        ASSERT_TRUE(Connect(net, server.Port()));
        net.SendMessage(ByteArray{1});
    }
    // The script waits for the client to close, so Join returns normally only if the destructor
    // really closed the socket.
    server.Join();
}

TEST_F(TcpNetworkTest, IPv6OnlyHostsConnectOverIPv6) {
    // True makes the server listen on ::1, so a client that opened an IPv4 socket could not reach
    // it.
    ScriptedServer server(true);
    server.Serve([](Peer& peer) {
        peer.Send(Frame("six"));
        peer.ReceiveUntilClosed();
    });
    TcpNetwork net;
    Attach(net);
    ASSERT_TRUE(Connect(net, server.Port(), "::1"));
    ASSERT_TRUE(Pump(net, [&] { return !packets.empty(); }));
    EXPECT_EQ(packets[0], B("six"));
    net.Close();
}

TEST(IPv6SupportMidlewareTest, AnswersFromTheResolver) {
    using Networks::AddressFamily;
    using Networks::IPv6SupportMidleware;
    struct Case {
        std::string host, answer, address;
        AddressFamily family;
    };
    // An answer is the address, the separator "&&" and the family. The long form of the IPv6
    // loopback address comes back shortened to ::1, so callers cannot expect their own spelling.
    const std::vector<Case> cases = {
        {"127.0.0.1", "127.0.0.1&&ipv4", "127.0.0.1", AddressFamily::InterNetwork},
        {"::1", "::1&&ipv6", "::1", AddressFamily::InterNetworkV6},
        {"0:0:0:0:0:0:0:1", "::1&&ipv6", "::1", AddressFamily::InterNetworkV6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IPv6SupportMidleware::GetIPv6(c.host, "8080"), c.answer) << c.host;
        std::string address;
        // Starts as IPv4, so the IPv6 cases pass only if the call really sets the family.
        AddressFamily family = AddressFamily::InterNetwork;
        IPv6SupportMidleware::getIPType(c.host, "8080", address, family);
        EXPECT_EQ(address, c.address) << c.host;
        EXPECT_EQ(family, c.family) << c.host;
    }
}

TEST(NetSemaphoreTest, NoUnitIsLostBetweenCheckAndSleep) {
    Networks::NetSemaphore semaphore;
    constexpr int UNITS = 20000;
    std::atomic<int> taken{0};
    // Producer and consumer run at the same time, so units arrive both while the consumer sleeps
    // and just as it is about to.
    std::thread consumer([&] {
        for (int i = 0; i < UNITS; ++i) {
            semaphore.WaitResource();
            taken.fetch_add(1);
        }
    });
    for (int i = 0; i < UNITS; ++i) semaphore.ProduceResrouce();
    consumer.join();  // hangs if a wake-up was lost
    EXPECT_EQ(taken.load(), UNITS);

    // All earlier units are used up by now, so this single wait for two units can end only after
    // both calls below.
    std::thread pair([&] { semaphore.WaitResource(2); });
    semaphore.ProduceResrouce();
    semaphore.ProduceResrouce();
    pair.join();
}

TEST(MessageQueueTest, OnlyTheFirstDisposeEmptiesTheQueue) {
    Networks::MessageQueue queue;
    ByteArray first(911, 7);
    // The address identifies the array after it has moved through the queue into the pool.
    const auto* firstData = first.data();
    queue.Add(std::move(first));
    EXPECT_FALSE(queue.Empty());
    queue.Dispose();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(StreamBufferPool::GetBuffer(911).data(), firstData) << "disposal returns arrays to the pool";

    queue.Add(ByteArray{1, 2});
    // The second call must leave the newly added array in the queue; MoveTo then hands it out and
    // leaves the queue empty.
    queue.Dispose();
    std::vector<ByteArray> out;
    queue.MoveTo(out);
    EXPECT_EQ(out, (std::vector<ByteArray>{{1, 2}})) << "a disposed queue still accepts and hands out";
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
