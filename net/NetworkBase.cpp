#include "net/NetworkBase.h"

#include <exception>
#include <utility>

#include "binding/LuaMutex.h"
#include "launch/Logger.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/TcpSocket.h"

namespace Networks {

using CustomDataStruct::ByteArray;
using CustomDataStruct::StreamBufferPool;

namespace {

const char* const DISPOSED_TEXT = "Cannot access a disposed object: the socket was closed.";

std::string ExceptionText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

// How many packets ahead of the one being handled (or filled, or cleared) their bytes are fetched.
constexpr std::size_t PREFETCH_AHEAD = 8;

// How many times the receive thread looks for a delivery to start before it makes arrays, and
// how many of those looks only pause the processor (the rest yield it).
constexpr int DELIVERY_LOOKS = 1024;
constexpr int DELIVERY_SPINS = 64;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

NetworkBase::NetworkBase(int maxBytesOnceSent, int maxReceiveBuffer)
    : mMaxBytesOnceSent(maxBytesOnceSent), mMaxReceiveBuffer(maxReceiveBuffer) {}

NetworkBase::~NetworkBase() = default;

void NetworkBase::SetHostPort(const std::string& ip, int port) {
    mIp = ip;
    mPort = port;
}

void NetworkBase::Connect() {
    Close();
    DoConnect();
}

bool NetworkBase::IsConnect() const { return mStatus.load() == SOCKSTAT::CONNECTED; }

std::shared_ptr<TcpSocket> NetworkBase::ClientSocket() const {
    std::lock_guard lock(mSocketLock);
    return mClientSocket;
}

void NetworkBase::SetClientSocket(std::shared_ptr<TcpSocket> socket) {
    {
        std::lock_guard lock(mSocketLock);
        mClientSocket = std::move(socket);
    }
    mSocketChanged.notify_all();
}

void NetworkBase::NotifyThreads() {
    { std::lock_guard lock(mSocketLock); }
    mSocketChanged.notify_all();
}

std::shared_ptr<TcpSocket> NetworkBase::WaitForConnectedSocket(const std::atomic<bool>& work) {
    std::unique_lock lock(mSocketLock);
    mSocketChanged.wait(lock, [&] { return !work.load() || (mClientSocket && mClientSocket->Connected()); });
    return work.load() ? mClientSocket : nullptr;
}

void NetworkBase::SetReceiveQueueLimit(std::size_t bytes) {
    mReceiveQueueLimit.store(bytes);
    mReceiveMsgQueue.WakeWaiters();
}

bool NetworkBase::WaitForDeliveredArrays() {
    if (!mHandingOut.load()) {
        const std::uint64_t deliveries = mDeliveries.load();
        if (deliveries == mGaveUpAt || mReceiveMsgQueue.Empty()) return false;
        for (int i = 0; !mHandingOut.load(); ++i) {
            // A delivery that came and went has put its arrays back already.
            if (mDeliveries.load() != deliveries) return mReceiveWork.load();
            if (i == DELIVERY_LOOKS || !mReceiveWork.load()) {
                mGaveUpAt = deliveries;
                return false;
            }
            // Later looks give the processor away: on a busy machine the main thread may be
            // waiting for this very processor.
            if (i < DELIVERY_SPINS) CpuRelax();
            else std::this_thread::yield();
        }
    }
    // A batch is handed out in microseconds: watching the flag for a while spares both threads
    // the sleep and the wake-up call.
    for (int i = 0; i < DELIVERY_SPINS && mHandingOut.load(); ++i) CpuRelax();
    mReceiveMsgQueue.WaitWhile([&] { return mHandingOut.load() && mReceiveWork.load(); });
    return mReceiveWork.load();
}

void NetworkBase::Dispose() { Close(); }

void NetworkBase::OnConnected() {
    // State and event first: a thread that fails at once (the server closed right away) must
    // find the state CONNECTED to set it CLOSED, and its event must follow the connected one.
    mStatus.store(SOCKSTAT::CONNECTED);
    ReportSocketConnected(ESocketError::NORMAL, "Connect successfully");
    StartAllThread();
}

void NetworkBase::StartAllThread() {
    std::lock_guard lock(mThreadLock);
    if (!mReceiveThread.joinable()) {
        mReceiveWork.store(true);
        mReceiveReported.store(false);
        mReceiveThread = std::thread([this] { ReceiveLoop(); });
    }
}

void NetworkBase::StopAllThread() {
    mReceiveMsgQueue.Dispose();
    StopReceiveThreadNow();
}

void NetworkBase::StopReceiveThreadNow() {
    std::thread receiver;
    {
        std::lock_guard lock(mThreadLock);
        if (!mReceiveThread.joinable()) return;
        mReceiveWork.store(false);
        NotifyThreads();
        mReceiveMsgQueue.WakeWaiters();
        if (auto socket = ClientSocket()) socket->WakeReceiver();
        receiver = std::move(mReceiveThread);
    }
    Join(receiver);
}

void NetworkBase::Join(std::thread& thread) {
    if (!thread.joinable()) return;
    // The thread may be waiting for the Lua lock (a hook on GetBuffer, the receive or send path,
    // the connect completion), and a Close called from Lua holds it: let go for the wait.
    binding::LuaUnlock unlocked;
    thread.join();
}

void NetworkBase::DoClose() {
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard lock(mSocketLock);
        socket = std::move(mClientSocket);
    }
    const bool wasConnected = socket && socket->Connected();
    bool receiving = false;
    {
        std::lock_guard lock(mThreadLock);
        receiving = mReceiveThread.joinable();
    }
    if (socket) {
        socket->MarkDisposed();
        socket->CancelConnect();
        std::string error;
        if (socket->Shutdown(error) != 0) Logger::LogError("connect failed code = " + error);
    }
    // The descriptor closes when the threads, which hold the socket while they use it, let go.
    socket.reset();
    StopAllThread();
    // A receive thread that was not inside a read when the socket went (it was just starting, or
    // waiting for room in the queue) leaves without a word; its closed event is reported for it,
    // so that closing a connected client always reports the same events.
    if (wasConnected && receiving && !mReceiveReported.exchange(true)) {
        ReportSocketClosed(ESocketError::ERROR_3, DISPOSED_TEXT);
    }
}

void NetworkBase::Close() {
    if (!ClientSocket()) return;
    mStatus.store(SOCKSTAT::CLOSED);
    DoClose();
    ReportSocketClosed(ESocketError::ERROR_5, "Disconnected!");
}

void NetworkBase::SendMessage(ByteArray msgObj) {}

// Rule: the handlers are read on the main thread only (Lua may assign them at any time); a
// background thread queues which handler an event is for, and DeliverEvents reads it.
void NetworkBase::ReportSocketConnected(ESocketError result, const std::string& msg) {
    AddNetworkEvt(NetworkEvt{this, static_cast<std::int32_t>(result), msg, {}, NetworkEvt::Kind::Connect});
}

void NetworkBase::ReportSocketClosed(ESocketError result, const std::string& msg) {
    AddNetworkEvt(NetworkEvt{this, static_cast<std::int32_t>(result), msg, {}, NetworkEvt::Kind::Closed});
}

void NetworkBase::AddNetworkEvt(NetworkEvt evt) {
    std::lock_guard lock(mNetworkEvtLock);
    mNetworkEvtList.push_back(std::move(evt));
    mEventsQueued.store(true);
}

void NetworkBase::ReportReceiveClosed(ESocketError result, const std::string& msg) {
    // The state changes before the event is queued, so that the closed handler never sees a
    // connected client.
    SOCKSTAT connected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
    mReceiveReported.store(true);
    ReportSocketClosed(result, msg);
}

void NetworkBase::ReceiveLoop() {
    std::shared_ptr<CustomDataStruct::StreamBuffer> stream;
    try {
        stream = StreamBufferPool::GetStream(mMaxReceiveBuffer, false, true);
    } catch (...) {
        ReportReceiveClosed(ESocketError::ERROR_4, ExceptionText(std::current_exception()));
    }
    int bufferCurLen = 0;
    while (stream && mReceiveWork.load()) {
        auto socket = WaitForConnectedSocket(mReceiveWork);
        if (!socket) continue;
        mReceiveMsgQueue.WaitWhileAbove(mReceiveQueueLimit.load(), [&] { return mReceiveWork.load(); });
        if (!mReceiveWork.load()) break;
        try {
            ByteArray& storage = stream->GetBuffer();
            const int size = static_cast<int>(storage.size());
            std::string error;
            const long n =
                socket->Receive(storage.data() + bufferCurLen, static_cast<std::size_t>(size - bufferCurLen), error);
            if (n == TcpSocket::WOKEN) continue;
            if (n <= 0 && socket->Disposed()) {
                ReportReceiveClosed(ESocketError::ERROR_3, DISPOSED_TEXT);
                break;
            }
            if (n == 0) {
                ReportReceiveClosed(ESocketError::ERROR_3, "receive from server 0 bytes,closed it");
                break;
            }
            if (n < 0) {
                ReportReceiveClosed(ESocketError::ERROR_4, error);
                break;
            }
            bufferCurLen += static_cast<int>(n);
            DoReceive(stream.get(), bufferCurLen);
            if (bufferCurLen >= size) {
                // A frame larger than the buffer can never complete.
                ReportReceiveClosed(ESocketError::ERROR_4,
                                    "Receive from sever no enough buff size:" + std::to_string(bufferCurLen));
                break;
            }
        } catch (...) {
            ReportReceiveClosed(ESocketError::ERROR_4, ExceptionText(std::current_exception()));
            break;
        }
    }
    if (stream) StreamBufferPool::RecycleStream(std::move(stream));
    SOCKSTAT connected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
}

void NetworkBase::UpdateNetwork() {
    // A handler that calls UpdateNetwork again would walk the lists being delivered.
    if (mDelivering) return;
    mDelivering = true;
    DeliverPackets();
    DeliverEvents();
    mDelivering = false;
}

void NetworkBase::DeliverPackets() {
    if (mReceiveMsgQueue.Empty()) return;
    // The receive thread may wait for this batch's arrays (WaitForDeliveredArrays); the flag is
    // read under the receive queue's lock, so clearing it is followed by a wake-up there.
    mHandingOut.store(true);
    mDeliveries.fetch_add(1);
    struct HandedBack {
        NetworkBase* self;
        ~HandedBack() {
            self->mHandingOut.store(false);
            self->mReceiveMsgQueue.WakeWaiters();
        }
    } handedBack{this};
    mReceiveMsgQueue.MoveTo(mTempMsgList);
    // A copy for the batch: a handler may replace or clear itself while it runs.
    const ReceivePkgHandler handler = ReceivePkgHandle;
    if (handler) {
        const std::size_t count = mTempMsgList.size();
        for (std::size_t i = 0; i < count; ++i) {
            // The packets were written on the receive thread: their bytes are fetched a few
            // packets ahead, so the handler does not wait for each in turn.
            if (i + PREFETCH_AHEAD < count) __builtin_prefetch(mTempMsgList[i + PREFETCH_AHEAD].data());
            const ByteArray& packet = mTempMsgList[i];
            // One failing packet does not cost the others of the batch.
            try {
                handler(packet);
            } catch (...) {
                Logger::LogError("Got the fucking exception :" + ExceptionText(std::current_exception()));
            }
        }
    }
    StreamBufferPool::RecycleBuffers(mTempMsgList);
}

void NetworkBase::DeliverEvents() {
    if (!mEventsQueued.load()) return;
    {
        std::lock_guard lock(mNetworkEvtLock);
        if (mNetworkEvtList.empty()) return;
        mTempEvtList.swap(mNetworkEvtList);
        mEventsQueued.store(false);
    }
    for (NetworkEvt& evt : mTempEvtList) {
        // A copy: the handler may replace itself while it runs.
        evt.evtHandle = evt.kind == NetworkEvt::Kind::Connect ? OnConnect : OnClosed;
        if (!evt.evtHandle) continue;
        try {
            evt.evtHandle(evt.sender, evt.result, evt.msg);
        } catch (...) {
            Logger::LogError("Got the fucking exception :" + ExceptionText(std::current_exception()));
        }
    }
    mTempEvtList.clear();
}

}  // namespace Networks
