// The threaded TCP client against minimal single-threaded loops on the same loopback streams.
//
// Receive: a sender thread streams frames (2-byte big-endian length + body) of 64 bytes and of
// 1 KiB as fast as it can. The client delivers them to ReceivePkgHandle from a loop that calls
// UpdateNetwork with no frame cap; the reference is one blocking recv-and-cut loop. Both are timed
// over the same number of frames after a warm-up; the figure is packets per second. Heap
// allocations are counted by the replaced global operator new during the timed window only.
//
// Send: 10^6 messages of 64 bytes handed to SendMessage, against one bulk write of the same bytes
// and against one send per message; each timed until a draining peer has read every byte.
//
// Runs alternate between the client and the reference and the medians are compared, so a busy
// machine slows both sides alike. TCP_CLIENT_DEBUG=1 prints every sample's rate to stderr.
//
// The receive figure moves with the host more than with the code: the client hands every packet
// from its receive thread to the thread that calls UpdateNetwork, so its rate is bound by how
// fast two cores pass cache lines, which on a virtual machine depends on where the host runs its
// processors at the moment. With the three threads pinned to three fixed processors, one process
// saw the client at 25, 40 and 75 million 64-byte packets per second in turn, for minutes each,
// while the one-thread reference stayed at about 50.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/PairedRatio.h"
#include "net/ByteArray.h"
#include "net/NetworkBase.h"
#include "net/StreamBufferPool.h"
#include "net/TcpNetwork.h"

// ---- allocation counter -------------------------------------------------------------------------

namespace {
std::atomic<bool> gCounting{false};
std::atomic<std::uint64_t> gAllocations{0};

void* CountedAlloc(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using CustomDataStruct::ByteArray;
using Networks::NetworkBase;
using Networks::TcpNetwork;

// The client's default receive buffer; the reference reads into one of the same size.
constexpr std::size_t RECEIVE_BUFFER = 524288;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A listening socket on 127.0.0.1 with an ephemeral port.
class Listener {
public:
    Listener() {
        mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (mFd < 0) throw std::runtime_error("socket failed");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(mFd, 4) != 0)
            throw std::runtime_error("bind/listen failed");
        socklen_t len = sizeof addr;
        getsockname(mFd, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
    }
    ~Listener() { close(mFd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int Port() const { return mPort; }
    int Accept() const { return accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int mFd = -1;
    int mPort = 0;
};

int ConnectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("connect failed");
    return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Accepts one connection and writes `frames` frames with bodies of `bodySize` bytes to it as fast
// as the peer takes them, then closes. The bytes come from one prepared block, so the sender itself
// allocates nothing while it streams.
class FrameSender {
public:
    FrameSender(int bodySize, std::uint64_t frames) {
        const std::size_t frameSize = static_cast<std::size_t>(bodySize) + 2;
        const std::size_t perBlock = std::max<std::size_t>(1, 262144 / frameSize);
        mBlock.resize(perBlock * frameSize);
        for (std::size_t f = 0; f < perBlock; ++f) {
            std::uint8_t* frame = mBlock.data() + f * frameSize;
            frame[0] = static_cast<std::uint8_t>(bodySize >> 8);
            frame[1] = static_cast<std::uint8_t>(bodySize & 0xff);
            for (int i = 0; i < bodySize; ++i) frame[2 + i] = static_cast<std::uint8_t>(f + i);
        }
        mThread = std::thread([this, frameSize, perBlock, frames] {
            const int fd = mListener.Accept();
            if (fd < 0) return;
            std::uint64_t left = frames;
            while (left > 0) {
                const std::uint64_t now = std::min<std::uint64_t>(left, perBlock);
                if (!WriteAll(fd, mBlock.data(), now * frameSize)) break;
                left -= now;
            }
            close(fd);
        });
    }
    ~FrameSender() { mThread.join(); }
    int Port() const { return mListener.Port(); }

private:
    Listener mListener;
    std::vector<std::uint8_t> mBlock;
    std::thread mThread;
};

// Accepts one connection and reads until `expected` bytes have come or the peer closes.
class Drain {
public:
    explicit Drain(std::uint64_t expected) {
        mThread = std::thread([this, expected] {
            const int fd = mListener.Accept();
            if (fd < 0) return;
            std::vector<std::uint8_t> buffer(1 << 20);
            std::uint64_t got = 0;
            while (got < expected) {
                const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                got += static_cast<std::uint64_t>(n);
            }
            mReceived = got;
            close(fd);
        });
    }
    ~Drain() {
        if (mThread.joinable()) mThread.join();
    }
    int Port() const { return mListener.Port(); }
    // Waits until the peer has read everything (or closed); the bytes it read.
    std::uint64_t Wait() {
        mThread.join();
        return mReceived;
    }

private:
    Listener mListener;
    std::thread mThread;
    std::uint64_t mReceived = 0;
};

// What every packet costs the consumer in both loops: a look at its length and first byte.
struct Consumer {
    std::uint64_t count = 0;
    std::uint64_t checksum = 0;
    void operator()(const std::uint8_t* body, std::size_t size) {
        ++count;
        checksum += size + (size ? body[0] : 0);
    }
};

struct RecvResult {
    double packetsPerSecond = 0;
    double allocationsPerPacket = 0;
};

// The reference: one thread, blocking recv into one buffer, frames cut in place.
RecvResult ReferenceRecv(int bodySize, std::uint64_t warm, std::uint64_t measured) {
    const std::uint64_t total = warm + measured;
    FrameSender sender(bodySize, total);
    const int fd = ConnectTo(sender.Port());
    std::vector<std::uint8_t> buffer(RECEIVE_BUFFER);
    std::size_t have = 0;
    Consumer consumer;
    Clock::time_point start{};
    std::uint64_t allocationsAtStart = 0;
    bool timing = false;
    while (consumer.count < total) {
        const ssize_t n = recv(fd, buffer.data() + have, buffer.size() - have, 0);
        if (n <= 0) throw std::runtime_error("reference stream ended early");
        have += static_cast<std::size_t>(n);
        std::size_t pos = 0;
        while (have - pos >= 2) {
            const std::size_t length = buffer[pos] * 256u + buffer[pos + 1];
            if (have - pos < length + 2) break;
            consumer(buffer.data() + pos + 2, length);
            pos += length + 2;
            if (!timing && consumer.count >= warm) {
                timing = true;
                allocationsAtStart = gAllocations.load();
                gCounting.store(true);
                start = Clock::now();
            }
        }
        if (pos > 0) {
            have -= pos;
            std::memmove(buffer.data(), buffer.data() + pos, have);
        }
    }
    const auto elapsed = Clock::now() - start;
    gCounting.store(false);
    const std::uint64_t allocations = gAllocations.load() - allocationsAtStart;
    close(fd);
    const std::uint64_t counted = consumer.count - warm;
    return {static_cast<double>(counted) / Seconds(elapsed), static_cast<double>(allocations) / counted};
}

// The client: UpdateNetwork called in a loop, every packet handed to ReceivePkgHandle.
struct ClientState {
    Consumer consumer;
    std::uint64_t warm = 0;
    Clock::time_point start{};
    std::uint64_t allocationsAtStart = 0;
    bool timing = false;
    bool closed = false;
    std::string closedText;
};

RecvResult ClientRecv(int bodySize, std::uint64_t warm, std::uint64_t measured) {
    const std::uint64_t total = warm + measured;
    FrameSender sender(bodySize, total);
    TcpNetwork net;
    ClientState state;
    state.warm = warm;
    // The handler captures one pointer, as a handler bound to a script object would: copying it
    // for each batch needs no heap.
    ClientState* s = &state;
    net.ReceivePkgHandle = [s](const ByteArray& packet) {
        s->consumer(packet.data(), packet.size());
        if (!s->timing && s->consumer.count >= s->warm) {
            s->timing = true;
            s->allocationsAtStart = gAllocations.load();
            gCounting.store(true);
            s->start = Clock::now();
        }
    };
    net.OnClosed = [s](NetworkBase*, int, const std::string& text) {
        s->closed = true;
        s->closedText = text;
    };
    net.SetHostPort("127.0.0.1", sender.Port());
    net.Connect();
    // The sender closes after its last frame; packets queued before the closed event still come.
    while (state.consumer.count < total) {
        net.UpdateNetwork();
        if (state.closed && net.ReceiveQueuedBytes() == 0) {
            net.UpdateNetwork();
            break;
        }
    }
    const auto elapsed = Clock::now() - state.start;
    gCounting.store(false);
    const std::uint64_t allocations = gAllocations.load() - state.allocationsAtStart;
    if (state.consumer.count < total) throw std::runtime_error("client stream ended early: " + state.closedText);
    net.ReceivePkgHandle = nullptr;
    net.Close();
    const std::uint64_t counted = state.consumer.count - warm;
    return {static_cast<double>(counted) / Seconds(elapsed), static_cast<double>(allocations) / counted};
}

// Whole exchanges are long: fewer pairs, a longer budget.
bench::RatioOptions RunOptions() {
    bench::RatioOptions o;
    o.minPairs = 8;
    o.budgetSeconds = 40;
    o.pinToOneCore = false;
    return o;
}

// The byte-array pool keeps at most 501 arrays of any sizes, so arrays left from a case with other
// frame sizes would fill it for good; each case starts with an empty pool, as a client whose
// packets have one size would run.
void EmptyBufferPool() {
    using CustomDataStruct::StreamBufferPool;
    for (const int size : {64, 1024}) {
        for (;;) {
            const int before = StreamBufferPool::bufferCount.load();
            if (before == 0) break;
            StreamBufferPool::GetBuffer(size);
            if (StreamBufferPool::bufferCount.load() == before) break;
        }
    }
}

// Times per packet, so the pairs compare like times: the ratio is the client's packets per second
// over the reference's.
bool RecvCase(const char* name, int bodySize, std::uint64_t warm, std::uint64_t measured, double goal) {
    EmptyBufferPool();
    double allocs = 0;
    const bench::Ratio ratio = bench::MeasureRatioOfRuns(
        [&] {
            const RecvResult cli = ClientRecv(bodySize, warm, measured);
            if (std::getenv("TCP_CLIENT_DEBUG")) std::fprintf(stderr, "client %.2f Mpps\n", cli.packetsPerSecond / 1e6);
            allocs = std::max(allocs, cli.allocationsPerPacket);
            return 1.0 / cli.packetsPerSecond;
        },
        [&] {
            const double r = ReferenceRecv(bodySize, warm, measured).packetsPerSecond;
            if (std::getenv("TCP_CLIENT_DEBUG")) std::fprintf(stderr, "ref %.2f Mpps\n", r / 1e6);
            return 1.0 / r;
        },
        RunOptions());
    const std::string what = std::string("recv ") + name + " packets/s";
    char goalText[32];
    std::snprintf(goalText, sizeof goalText, ">= %.1f", goal);
    bench::PrintRatio("tcp_client", what.c_str(), "a plain socket reader", ratio, goalText);
    std::printf("tcp_client: recv %s allocations/packet = %.4f (goal 0)\n", name, allocs);
    std::fflush(stdout);
    return ratio.median >= goal && allocs == 0.0;
}

constexpr std::size_t MESSAGES = 1000000;
constexpr std::size_t MESSAGE_SIZE = 64;

double BulkSend() {
    std::vector<std::uint8_t> bytes(MESSAGES * MESSAGE_SIZE, 0x5a);
    Drain drain(bytes.size());
    const int fd = ConnectTo(drain.Port());
    const auto start = Clock::now();
    if (!WriteAll(fd, bytes.data(), bytes.size())) throw std::runtime_error("bulk send failed");
    if (drain.Wait() != bytes.size()) throw std::runtime_error("bulk send lost bytes");
    const auto elapsed = Clock::now() - start;
    close(fd);
    return Seconds(elapsed);
}

double PerMessageSend() {
    std::vector<std::uint8_t> message(MESSAGE_SIZE, 0x5a);
    Drain drain(MESSAGES * MESSAGE_SIZE);
    const int fd = ConnectTo(drain.Port());
    const auto start = Clock::now();
    for (std::size_t i = 0; i < MESSAGES; ++i) {
        if (!WriteAll(fd, message.data(), message.size())) throw std::runtime_error("send failed");
    }
    if (drain.Wait() != MESSAGES * MESSAGE_SIZE) throw std::runtime_error("per-message send lost bytes");
    const auto elapsed = Clock::now() - start;
    close(fd);
    return Seconds(elapsed);
}

double ClientSend() {
    Drain drain(MESSAGES * MESSAGE_SIZE);
    TcpNetwork net;
    bool connected = false;
    net.OnConnect = [&](NetworkBase*, int result, const std::string&) { connected = true; };
    net.SetHostPort("127.0.0.1", drain.Port());
    net.Connect();
    while (!connected) {
        net.UpdateNetwork();
        std::this_thread::yield();
    }
    std::vector<ByteArray> messages(MESSAGES, ByteArray(MESSAGE_SIZE, 0x5a));
    const auto start = Clock::now();
    for (ByteArray& message : messages) net.SendMessage(std::move(message));
    const auto queued = Clock::now();
    const std::uint64_t got = drain.Wait();
    if (std::getenv("TCP_CLIENT_DEBUG")) std::fprintf(stderr, "enqueue %.1f ms\n", Seconds(queued - start) * 1e3);
    const auto elapsed = Clock::now() - start;
    if (got != MESSAGES * MESSAGE_SIZE) throw std::runtime_error("client send lost bytes");
    net.Close();
    return Seconds(elapsed);
}

bool SendCase() {
    const bench::Ratio bulk = bench::MeasureRatioOfRuns(ClientSend, BulkSend, RunOptions());
    bench::PrintRatio("tcp_client", "send 10^6 x 64B speed", "one bulk write", bulk, ">= 0.5");
    const bench::Ratio each = bench::MeasureRatioOfRuns(ClientSend, PerMessageSend, RunOptions());
    bench::PrintRatio("tcp_client", "send speedup", "one send per message", each, ">= 4");
    return bulk.median >= 0.5 && each.median >= 4.0;
}

}  // namespace

// Without arguments every case runs; "recv64", "recv1k" or "send" pick cases (for profiling).
int main(int argc, char** argv) {
    auto wanted = [&](const char* name) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], name) == 0) return true;
        }
        return false;
    };
    bool met = true;
    try {
        if (wanted("recv64")) met &= RecvCase("64B", 64, 200000, 3000000, 0.4);
        if (wanted("recv1k")) met &= RecvCase("1KiB", 1024, 50000, 500000, 0.7);
        if (wanted("send")) met &= SendCase();
    } catch (const std::exception& e) {
        std::printf("tcp_client: failed: %s\n", e.what());
        return 1;
    }
    std::printf("tcp_client: %s\n", met ? "all goals met" : "some goals missed");
    return 0;
}
