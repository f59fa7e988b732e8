/*
 * Plays the remote side of a TCP connection on loopback, following a script given by the test. The
 * constructor already listens, so a client may connect before Serve starts the thread that accepts
 * connections and hands each to the script as a Peer. A Gate lets test and script wait for each
 * other, and Join ends the run before the test reads what the script stored.
 */
#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace nettest {

void Gate::Open() {
    {
        std::lock_guard lock(mMutex);
        ++mOpened;
    }
    mChanged.notify_all();
}

// The count is never reset, so an Open that came before the wait still counts. Returns false if 10
// s pass without n openings.
bool Gate::WaitOpened(int n) {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mOpened >= n; });
}

void Peer::Send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a write to a
        // closed connection an error, which ends the call quietly, instead of a SIGPIPE that could
        // kill the test program.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

Bytes Peer::Receive(std::size_t count) {
    Bytes out(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = recv(fd, out.data() + done, count - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Shorter than count if the connection ended or failed first.
    out.resize(done);
    return out;
}

Bytes Peer::ReceiveUntilClosed() {
    Bytes out;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return out;
        out.insert(out.end(), chunk, chunk + n);
    }
}

void Peer::WaitSent() {
    // Bounded: 10 s of 1 ms polls.
    for (int i = 0; i < 10000; ++i) {
        int unacked = 0;
        // SIOCOUTQ counts bytes not yet acknowledged; zero means the other side's kernel has them,
        // not that its program has read them.
        if (ioctl(fd, SIOCOUTQ, &unacked) != 0 || unacked == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Peer::Close() {
    if (fd >= 0) close(fd);
    // Makes a second call do nothing: Serve closes the peer again after a script that closed it
    // itself.
    fd = -1;
}

ScriptedServer::ScriptedServer(bool ipv6) {
    mListenFd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mListenFd < 0) throw std::runtime_error("socket failed");
    const int on = 1;
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
    }
    if (bind(mListenFd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(mListenFd, 8) != 0) {
        throw std::runtime_error("bind/listen failed");
    }
    // The zeroed address asked for port 0, so the system picked a free port, which is read back
    // here.
    getsockname(mListenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    mPort = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                 : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

ScriptedServer::~ScriptedServer() {
    // Wakes an accept that never got its connection.
    shutdown(mListenFd, SHUT_RDWR);
    // The descriptor is closed only after the thread has ended, since accept4 uses it there.
    Join();
    close(mListenFd);
}

void ScriptedServer::Serve(std::function<void(Peer&)> script, int connections) {
    // Assigning to a thread that is still joinable would terminate the program.
    Join();
    mThread = std::thread([this, script = std::move(script), connections] {
        for (int i = 0; i < connections; ++i) {
            const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            Peer peer(fd);
            script(peer);
            peer.Close();
        }
    });
}

void ScriptedServer::Join() {
    if (mThread.joinable()) mThread.join();
}

Bytes Frame(const Bytes& body) {
    // The length goes high byte first: a 300-byte body gets 1, 44. Two bytes hold lengths up to
    // 65535.
    Bytes out = {static_cast<std::uint8_t>(body.size() >> 8), static_cast<std::uint8_t>(body.size() & 0xFF)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Frame(const std::string& body) { return Frame(Bytes(body.begin(), body.end())); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace nettest
