#pragma once
// TcpNetwork: the TCP client. Incoming bytes are frames of a 2-byte big-endian body length and
// the body; each body becomes one packet (an empty body an empty packet). Outgoing messages are
// written exactly as handed over, in order, by the send thread. Besides the receive thread of
// NetworkBase it runs a send thread that sleeps on a semaphore while there is nothing to send,
// and the connect completion thread. Every operation carries a hook slot.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/MessageQueue.h"
#include "net/NetSemaphore.h"
#include "net/NetworkBase.h"

namespace Networks {

class TcpNetwork : public NetworkBase {
public:
    explicit TcpNetwork(int maxBytesOnceSent = 102400, int maxReceiveBuffer = 524288);
    ~TcpNetwork() override;

    void Dispose() override;
    void StartAllThread() override;
    void StopAllThread() override;
    // Queues the message and wakes the send thread; the array returns to the pool once sent.
    void SendMessage(CustomDataStruct::ByteArray msgObj) override;

protected:
    void DoConnect() override;
    void DoClose() override;
    void DoReceive(CustomDataStruct::StreamBuffer* streamBuffer, int& bufferCurLen) override;

private:
    // The completion of the asynchronous connect, on its own thread.
    void ConnectCallback(std::shared_ptr<TcpSocket> socket, std::string host, int port);
    void SendThread();
    void JoinConnectThread();
    void StopSendThreadNow();

    std::thread mSendThread;
    std::atomic<bool> mSendWork{false};
    NetSemaphore mSendSemaphore;
    MessageQueue mSendMsgQueue{10};
    std::thread mConnectThread;
    // The receive thread's batch of packets being cut.
    std::vector<CustomDataStruct::ByteArray> mCutList;
};

}  // namespace Networks
