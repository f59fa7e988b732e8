#include "net/TcpNetwork.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "launch/Logger.h"
#include "net/IPv6SupportMidleware.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/TcpSocket.h"

namespace Networks {

#define TCP_NETWORK_HOOKS(OP, CTOR) \
    CTOR()                          \
    OP(Dispose, 0)                  \
    OP(DoConnect, 0)                \
    OP(ConnectCallback, 0)          \
    OP(StartAllThread, 0)           \
    OP(StopAllThread, 0)            \
    OP(DoClose, 0)                  \
    OP(DoReceive, 0)                \
    OP(SendThread, 0)               \
    OP(SendMessage, 0)
BINDING_HOOK_TABLE(TcpNetworkHooks, "Networks.TcpNetwork", TCP_NETWORK_HOOKS);

using CustomDataStruct::ByteArray;
using CustomDataStruct::StreamBufferPool;

namespace {

std::string ExceptionText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

TcpNetwork::TcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer) : NetworkBase(maxBytesOnceSent, maxReceiveBuffer) {
    HOTFIX_CTOR(TcpNetworkHooks, this);
}

TcpNetwork::~TcpNetwork() {
    // Quiet teardown: no hooks, no events; every thread is joined before the members go.
    if (auto socket = ClientSocket()) {
        socket->MarkDisposed();
        socket->CancelConnect();
        std::string ignored;
        socket->Shutdown(ignored);
    }
    JoinConnectThread();
    SetClientSocket(nullptr);
    StopReceiveThreadNow();
    StopSendThreadNow();
}

void TcpNetwork::Dispose() {
    HOTFIX(TcpNetworkHooks, Dispose_0, void, this);
    mSendMsgQueue.Dispose();
    Close();
}

void TcpNetwork::DoConnect() {
    HOTFIX(TcpNetworkHooks, DoConnect_0, void, this);
    // The host is resolved once, by the connect thread (the socket opens for the family the
    // answer gives): a lookup never holds up the frame.
    std::string error;
    auto socket = TcpSocket::CreateUnopened(error);
    if (!socket) {
        Logger::LogError("connect failed code = " + error);
        ReportSocketClosed(ESocketError::ERROR_6, "Disconnected!");
        return;
    }
    JoinConnectThread();
    SetClientSocket(socket);
    mStatus.store(SOCKSTAT::CONNECTING);
    mConnectThread = std::thread([this, socket, host = mIp, port = mPort]() mutable {
        try {
            ConnectCallback(std::move(socket), std::move(host), port);
        } catch (...) {
            Logger::LogError("connect failed code = " + ExceptionText(std::current_exception()));
            ReportSocketClosed(ESocketError::ERROR_6, "Disconnected!");
        }
    });
}

void TcpNetwork::ConnectCallback(std::shared_ptr<TcpSocket> socket, std::string host, int port) {
    HOTFIX(TcpNetworkHooks, ConnectCallback_0, void, this, socket, host, port);
    std::string error;
    const int code = socket->Connect(host, port, error);
    // A connect given up by Close reports nothing: the close reports for it.
    if (socket->Disposed()) return;
    if (code != 0) {
        Logger::LogError("connect failed code = {0}", code);
        ReportSocketClosed(ESocketError::ERROR_6, "Disconnected!");
        return;
    }
    OnConnected();
    // Threads started before the connect (StartAllThread called early) wait for this.
    NotifyThreads();
}

void TcpNetwork::JoinConnectThread() { Join(mConnectThread); }

void TcpNetwork::StartAllThread() {
    HOTFIX(TcpNetworkHooks, StartAllThread_0, void, this);
    NetworkBase::StartAllThread();
    std::lock_guard lock(mThreadLock);
    if (!mSendThread.joinable()) {
        mSendWork.store(true);
        mSendThread = std::thread([this] {
            try {
                SendThread();
            } catch (...) {
                ReportSocketClosed(ESocketError::ERROR_2, ExceptionText(std::current_exception()));
            }
        });
    }
}

void TcpNetwork::StopAllThread() {
    HOTFIX(TcpNetworkHooks, StopAllThread_0, void, this);
    NetworkBase::StopAllThread();
    mSendMsgQueue.Dispose();
    StopSendThreadNow();
}

void TcpNetwork::StopSendThreadNow() {
    std::thread sender;
    {
        std::lock_guard lock(mThreadLock);
        if (!mSendThread.joinable()) return;
        mSendWork.store(false);
        NotifyThreads();
        mSendSemaphore.ProduceResrouce(1);
        if (auto socket = ClientSocket()) socket->WakeSender();
        sender = std::move(mSendThread);
    }
    Join(sender);
}

void TcpNetwork::DoClose() {
    HOTFIX(TcpNetworkHooks, DoClose_0, void, this);
    // A connect still under way is given up and its completion waited for, so that it cannot
    // start threads or mark the client connected after the close.
    if (auto socket = ClientSocket()) socket->CancelConnect();
    JoinConnectThread();
    NetworkBase::DoClose();
    mStatus.store(SOCKSTAT::CLOSED);
}

void TcpNetwork::SendMessage(ByteArray msgObj) {
    HOTFIX(TcpNetworkHooks, SendMessage_0, void, this, msgObj);
    mSendMsgQueue.Add(std::move(msgObj));
    mSendSemaphore.ProduceResrouce(1);
}

void TcpNetwork::DoReceive(CustomDataStruct::StreamBuffer* streamBuffer, int& bufferCurLen) {
    HOTFIX(TcpNetworkHooks, DoReceive_0, void, this, streamBuffer, bufferCurLen);
    // Frames are cut in batches: the lengths of up to CUT_BATCH whole frames are read first, their
    // arrays taken from the pool at once, and the batch queued under one lock.
    constexpr int CUT_BATCH = 64;
    constexpr int PREFETCH_AHEAD = 8;
    int lengths[CUT_BATCH];
    int readPos = 0;
    ByteArray* data = nullptr;
    try {
        streamBuffer->ResetStream();
        data = &streamBuffer->GetBuffer();
        for (;;) {
            int count = 0;
            int pos = readPos;
            while (count < CUT_BATCH && bufferCurLen - pos >= 2) {
                const int length = (*data)[pos] * 256 + (*data)[pos + 1];
                if (bufferCurLen - pos < length + 2) break;
                lengths[count++] = length;
                pos += length + 2;
            }
            if (count == 0) break;
            const auto wanted = static_cast<std::size_t>(count);
            std::size_t got = StreamBufferPool::TakePooled(lengths, wanted, mCutList);
            // Rather than make arrays while UpdateNetwork is about to hand a batch back, wait for it.
            while (got < wanted && lengths[got] > 0 && WaitForDeliveredArrays())
                got += StreamBufferPool::TakePooled(lengths + got, wanted - got, mCutList);
            // An empty body cannot come from the pool (it makes no empty arrays): it is delivered
            // as an empty packet, and the stream stays in step.
            for (std::size_t i = got; i < wanted; ++i)
                mCutList.push_back(lengths[i] > 0 ? StreamBufferPool::GetBuffer(lengths[i]) : ByteArray());
            int at = readPos;
            for (int i = 0; i < count; ++i) {
                // The arrays were cleared on the main thread: fetched for writing a few ahead.
                if (i + PREFETCH_AHEAD < count) __builtin_prefetch(mCutList[i + PREFETCH_AHEAD].data(), 1);
                if (lengths[i] > 0)
                    std::memcpy(mCutList[i].data(), data->data() + at + 2, static_cast<std::size_t>(lengths[i]));
                at += lengths[i] + 2;
            }
            mReceiveMsgQueue.AddAll(mCutList);
            readPos = pos;
        }
    } catch (const std::exception& e) {
        Logger::LogError("Tcp receive package err : {0}\n {1}", e.what(), "");
    }
    // Arrays of a batch that failed half-way go back.
    StreamBufferPool::RecycleBuffers(mCutList);
    if (readPos > 0 && data) {
        bufferCurLen -= readPos;
        std::memmove(data->data(), data->data() + readPos, static_cast<std::size_t>(bufferCurLen));
    }
}

void TcpNetwork::SendThread() {
    HOTFIX(TcpNetworkHooks, SendThread_0, void, this);
    std::vector<ByteArray> work;
    work.reserve(10);
    while (mSendWork.load()) {
        auto socket = WaitForConnectedSocket(mSendWork);
        if (!socket) continue;
        // One unit per queued message; every message queued is taken below, so all units are.
        mSendSemaphore.WaitAny();
        if (mSendMsgQueue.Empty()) continue;
        mSendMsgQueue.MoveTo(work);
        std::string error;
        int code = 0;
        // Sent in slices of one gathered write each, every slice going back to the pool while its
        // arrays are still in the cache; after a failure or a stop the rest only go back.
        try {
            for (std::size_t at = 0; at < work.size() && code == 0 && mSendWork.load();) {
                const std::size_t count = std::min(work.size() - at, TcpSocket::MAX_GATHER);
                code = socket->Send(work.data() + at, count, mSendWork, error);
                StreamBufferPool::RecycleBuffers(work.data() + at, count);
                at += count;
            }
        } catch (...) {
            code = -1;
            error = ExceptionText(std::current_exception());
        }
        StreamBufferPool::RecycleBuffers(work);
        if (code != 0) {
            SOCKSTAT connected = SOCKSTAT::CONNECTED;
            mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
            ReportSocketClosed(socket->Disposed() ? ESocketError::ERROR_1 : ESocketError::ERROR_2, error);
            break;
        }
    }
    SOCKSTAT connected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
}

}  // namespace Networks
