#pragma once
// A loopback TCP server for the client tests: it listens on an ephemeral port of 127.0.0.1 (or
// ::1) and runs a script on its own thread for each connection it accepts, in turn. Scripts send
// scripted byte sequences, read what the client sends, wait at gates the test opens, and close.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

using Bytes = std::vector<std::uint8_t>;

// A counter the test raises and the server waits on.
class Gate {
public:
    void Open();
    // Waits until the gate was opened `n` times in all; false after 10 s.
    bool WaitOpened(int n);

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mOpened = 0;
};

class Peer {
public:
    explicit Peer(int socketFd) : fd(socketFd) {}
    void Send(const Bytes& bytes);
    // Reads exactly `count` bytes (fewer when the client closes first).
    Bytes Receive(std::size_t count);
    // Waits until the client closes; returns everything read until then.
    Bytes ReceiveUntilClosed();
    // Waits until every byte sent has been acknowledged by the client's system.
    void WaitSent();
    void Close();

    int fd;
};

class ScriptedServer {
public:
    explicit ScriptedServer(bool ipv6 = false);
    ~ScriptedServer();

    int Port() const { return mPort; }
    // Runs `script` for each of the next `connections` accepted connections, one after another.
    void Serve(std::function<void(Peer&)> script, int connections = 1);
    // Waits for the scripts to end.
    void Join();

private:
    int mListenFd = -1;
    int mPort = 0;
    std::thread mThread;
};

// A frame: the 2-byte big-endian length, then the body.
Bytes Frame(const Bytes& body);
Bytes Frame(const std::string& body);
Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace nettest
