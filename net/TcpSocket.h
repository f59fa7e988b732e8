#pragma once
// TcpSocket: one TCP stream socket on POSIX. Created unconnected with keep-alive on; Connect
// resolves the host and connects, blocking until done or until CancelConnect. A socket created
// without a family (CreateUnopened) opens its descriptor in Connect, for the family the host
// resolves to, so the caller needs no lookup of its own. After a
// successful connect the socket is blocking: Receive blocks until data comes, Send writes every
// byte of its arrays (gathered into few system calls). Shutdown wakes a blocked Receive or Send;
// the descriptor is closed when the last owner lets go, so a thread still using the socket never
// sees its number reused. Receive and Send are used by one thread each; Shutdown, MarkDisposed
// and CancelConnect by any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/ByteArray.h"
#include "net/IPv6SupportMidleware.h"

namespace Networks {

class TcpSocket {
public:
    // A new socket, or null with `error` set.
    static std::shared_ptr<TcpSocket> Create(AddressFamily family, std::string& error);
    // A socket whose descriptor Connect opens once the host is resolved, or null with `error`.
    static std::shared_ptr<TcpSocket> CreateUnopened(std::string& error);
    // Takes over the descriptors; use Create.
    TcpSocket(int fd, int family, int cancelFd, int receiveWakeFd, int sendWakeFd)
        : mFd(fd), mFamily(family), mCancelFd(cancelFd), mReceiveWakeFd(receiveWakeFd), mSendWakeFd(sendWakeFd) {}
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // 0 when connected; otherwise the native error code (errno, or the resolver's code, which is
    // negative) and its text in `error`.
    int Connect(const std::string& host, int port, std::string& error);
    void CancelConnect();
    bool Connected() const { return mConnected.load(); }

    // Bytes read (> 0), 0 when the peer closed, WOKEN after WakeReceiver, or -1 with the error's
    // text in `error`.
    static constexpr long WOKEN = -2;
    long Receive(std::uint8_t* data, std::size_t size, std::string& error);
    // Makes a blocked (or the next) Receive return WOKEN.
    void WakeReceiver();
    // Writes the `count` arrays from `messages` whole and in order; while the peer does not read, it waits and checks
    // `keepGoing` whenever WakeSender is called. 0 on success (or when stopped), else the native
    // error code with its text in `error`.
    int Send(const CustomDataStruct::ByteArray* messages, std::size_t count, const std::atomic<bool>& keepGoing,
             std::string& error);
    // The most arrays one gathered write takes.
    static constexpr std::size_t MAX_GATHER = 1024;
    void WakeSender();
    // Bytes received by the system and not yet read.
    std::size_t Available() const;

    // Shuts both directions down; 0 or the native error code with its text in `error`.
    int Shutdown(std::string& error);
    // Marks the socket as closed by its owner: later failures are reported as "disposed".
    void MarkDisposed() { mDisposed.store(true); }
    bool Disposed() const { return mDisposed.load(); }

private:
    int ConnectOne(const void* addr, unsigned addrLen, std::string& error);
    int ConnectResolved(const ResolvedHost& resolved, std::string& error);
    int Fd() const { return mFd.load(std::memory_order_acquire); }

    // -1 until an unopened socket's Connect opens it; written once, by the connecting thread.
    std::atomic<int> mFd;
    int mFamily;
    // eventfds: CancelConnect's (stays signalled), WakeReceiver's and WakeSender's (cleared by
    // the woken thread).
    const int mCancelFd;
    const int mReceiveWakeFd;
    const int mSendWakeFd;
    // Send's staging block for short messages (made on first use; the send thread's only).
    static constexpr std::size_t STAGE_BELOW = 512;
    static constexpr std::size_t STAGE_SIZE = 65536;
    std::vector<std::uint8_t> mStage;
    std::atomic<bool> mConnected{false};
    std::atomic<bool> mDisposed{false};
    std::atomic<bool> mCancelled{false};
};

}  // namespace Networks
