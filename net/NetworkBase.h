#pragma once
// NetworkBase: the connection object the Lua layer owns. The owner sets the handlers, the host
// and the port, connects, hands over messages and calls UpdateNetwork every frame on the main
// thread; UpdateNetwork delivers what the background threads collected, packets first, then
// connection events. No handler ever runs on a background thread.
//
// Threads: the main thread runs every public operation and all handlers; the connect completion
// and the receive thread (and a derived class's send thread) hand packets and events over through
// locked queues. The state and the work flags are atomics. Close waits for the threads, so it
// must not be called from one of them. The handlers are read on the main thread only, so a
// script may set them at any time; an event is delivered to the handler set when it is delivered.
//
// Lock order (the binding's, see binding/LuaEnv.h): the Lua lock before any lock of this layer;
// no join or wait for a thread while holding the Lua lock (Join lets go of it); no hookable
// operation is called while a pool, queue or thread lock is held; connection events reach Lua
// on the main thread only (UpdateNetwork).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "binding/Hookable.h"
#include "net/ByteArray.h"
#include "net/ESocketError.h"
#include "net/MessageQueue.h"
#include "net/NetworkEvt.h"
#include "net/SOCKSTAT.h"

struct LuaPrivateFields;

namespace CustomDataStruct {
class StreamBuffer;
}

namespace Networks {

class TcpSocket;

class NetworkBase : public std::enable_shared_from_this<NetworkBase>, public binding::Hookable {
public:
    friend struct ::LuaPrivateFields;  // registers the private state for hotfix bodies

    using ReceivePkgHandler = std::function<void(const CustomDataStruct::ByteArray&)>;

    NetworkBase(int maxBytesOnceSent, int maxReceiveBuffer);
    virtual ~NetworkBase();
    NetworkBase(const NetworkBase&) = delete;
    NetworkBase& operator=(const NetworkBase&) = delete;

    NetworkEvtHandle OnConnect;
    NetworkEvtHandle OnClosed;
    // Called once per packet; the array goes back to the pool after the call, so a handler that
    // keeps data copies it.
    ReceivePkgHandler ReceivePkgHandle;

    void SetHostPort(const std::string& ip, int port);
    // Close(), then an asynchronous connect.
    void Connect();
    bool IsConnect() const;
    SOCKSTAT Status() const { return mStatus.load(); }
    std::shared_ptr<TcpSocket> ClientSocket() const;

    virtual void Dispose();
    virtual void StartAllThread();
    virtual void StopAllThread();
    virtual void Close();
    virtual void UpdateNetwork();
    // Takes the array over; the base drops it.
    virtual void SendMessage(CustomDataStruct::ByteArray msgObj);

    // While more than this many bytes of packets wait for UpdateNetwork, the receive thread stops
    // reading (the server is held back by TCP flow control; nothing is dropped).
    static constexpr std::size_t DEFAULT_RECEIVE_QUEUE_LIMIT = 8u * 1024u * 1024u;
    void SetReceiveQueueLimit(std::size_t bytes);
    std::size_t ReceiveQueuedBytes() { return mReceiveMsgQueue.QueuedBytes(); }
    std::size_t ReceiveQueuePeakBytes() { return mReceiveMsgQueue.PeakBytes(); }

protected:
    virtual void DoConnect() = 0;
    virtual void OnConnected();
    virtual void DoClose();
    // Cuts the complete frames out of the first bufferCurLen bytes of the buffer, updating the count.
    virtual void DoReceive(CustomDataStruct::StreamBuffer* streamBuffer, int& bufferCurLen) = 0;

    void ReportSocketConnected(ESocketError result, const std::string& msg);
    void ReportSocketClosed(ESocketError result, const std::string& msg);
    void AddNetworkEvt(NetworkEvt evt);

    // The connected socket, waiting while there is none; null once `work` is cleared.
    std::shared_ptr<TcpSocket> WaitForConnectedSocket(const std::atomic<bool>& work);
    // Wakes threads waiting for a socket (after the socket or a work flag changed).
    void NotifyThreads();
    void SetClientSocket(std::shared_ptr<TcpSocket> socket);
    // Stops and joins the receive thread without hooks or events (for destructors).
    void StopReceiveThreadNow();
    // Joins a thread that was taken out of its member under mThreadLock; the caller holds no
    // pool or queue lock, and any Lua lock it holds is let go for the wait.
    static void Join(std::thread& thread);
    // Called by the receive thread when the pool has run out of arrays for the packets it cuts.
    // While UpdateNetwork is handing a batch to the handler, the arrays of that batch are about to
    // come back to the pool: it waits until they are back (UpdateNetwork signals the end of its
    // delivery) and returns true, so a reader that keeps up makes the flow allocate nothing. When
    // packets are queued but no delivery is under way, a reader calling UpdateNetwork in a loop
    // takes them within a few hundred cycles, so it looks a bounded number of times for the next
    // delivery to start; if none does, it gives up until the next delivery and returns false, and
    // the caller makes new arrays: UpdateNetwork may not come before the next frame, and every
    // UpdateNetwork still gets all that arrived meanwhile.
    bool WaitForDeliveredArrays();

    std::vector<NetworkEvt> mNetworkEvtList;
    std::mutex mNetworkEvtLock;
    const int mMaxBytesOnceSent;
    const int mMaxReceiveBuffer;
    std::string mIp;
    int mPort = 0;
    std::atomic<SOCKSTAT> mStatus{SOCKSTAT::CLOSED};
    std::thread mReceiveThread;
    std::atomic<bool> mReceiveWork{false};
    std::vector<CustomDataStruct::ByteArray> mTempMsgList;
    MessageQueue mReceiveMsgQueue{10};
    // Guards the thread objects: the connect completion starts threads, the main thread stops them.
    std::mutex mThreadLock;

private:
    void ReceiveLoop();
    void ReportReceiveClosed(ESocketError result, const std::string& msg);
    void DeliverPackets();
    void DeliverEvents();

    mutable std::mutex mSocketLock;
    std::condition_variable mSocketChanged;
    std::shared_ptr<TcpSocket> mClientSocket;
    std::atomic<std::size_t> mReceiveQueueLimit{DEFAULT_RECEIVE_QUEUE_LIMIT};
    std::vector<NetworkEvt> mTempEvtList;
    bool mDelivering = false;
    // Set by UpdateNetwork from taking a batch of packets until the batch is back in the pool;
    // the number of batches taken; the receive thread's note of the count at which it last gave
    // up looking for a batch to be taken.
    std::atomic<bool> mHandingOut{false};
    std::atomic<std::uint64_t> mDeliveries{0};
    std::uint64_t mGaveUpAt = ~std::uint64_t{0};
    // Set while mNetworkEvtList holds events (changed under mNetworkEvtLock), so that an idle
    // UpdateNetwork takes no lock.
    std::atomic<bool> mEventsQueued{false};
    // Set when the receive thread of the current run has reported its closed event.
    std::atomic<bool> mReceiveReported{false};
};

}  // namespace Networks
