/*
 * Connecting, receiving and sending share one pattern: the socket call is made so that it does not
 * block, and when it would, poll waits on the socket together with an eventfd that another thread
 * can signal. Connect goes through name lookup and then ConnectOne per address until one succeeds
 * or the attempt is cancelled. Receive and Send try the system call first and wait only when it
 * reports nothing to do. The cancel event is never read back, whereas the two wake events are
 * consumed by the thread they wake.
 */
#include "net/TcpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace Networks {

namespace {

std::string ErrorText(int code) { return std::strerror(code); }

// Only the O_NONBLOCK bit changes; the other status flags are read first and written back.
void SetBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// A stream socket of the family with keep-alive on, or -1 with `error` set.
int OpenStream(int af, std::string& error) {
    const int fd = socket(af, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        error = ErrorText(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    return fd;
}

// The three eventfds of a socket (cancel, receive wake, send wake); false with `error` set and
// none left open.
bool OpenEvents(int (&events)[3], std::string& error) {
    // Marking all three as -1 first lets the cleanup tell opened descriptors from the rest: if the
    // third eventfd fails, the first two are closed and the last is skipped.
    for (int& e : events) e = -1;
    for (int& e : events) {
        e = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (e >= 0) continue;
        // The text is taken before the close calls, which may overwrite errno.
        error = ErrorText(errno);
        for (int opened : events) {
            if (opened >= 0) close(opened);
        }
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<TcpSocket> TcpSocket::CreateUnopened(std::string& error) {
    int events[3];
    // A failed OpenEvents has closed whatever it opened, so returning null here leaks nothing.
    if (!OpenEvents(events, error)) return nullptr;
    return std::make_shared<TcpSocket>(-1, AF_UNSPEC, events[0], events[1], events[2]);
}

std::shared_ptr<TcpSocket> TcpSocket::Create(AddressFamily family, std::string& error) {
    const int af = family == AddressFamily::InterNetworkV6 ? AF_INET6 : AF_INET;
    const int fd = OpenStream(af, error);
    if (fd < 0) return nullptr;
    int events[3];
    if (!OpenEvents(events, error)) {
        // No TcpSocket owns the stream descriptor yet, so it has to be closed by hand.
        close(fd);
        return nullptr;
    }
    return std::make_shared<TcpSocket>(fd, af, events[0], events[1], events[2]);
}

TcpSocket::~TcpSocket() {
    // An unopened socket whose Connect never got as far as OpenStream still holds -1 here.
    if (Fd() >= 0) close(Fd());
    close(mCancelFd);
    close(mReceiveWakeFd);
    close(mSendWakeFd);
}

namespace {

// An eventfd is a counter, so signals add up until it is read: three wakes before one Consume
// leave a count of 3, which a single read returns and resets to 0. The waiting thread therefore
// sees one wake, not three.
void Signal(int eventFd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(eventFd, &one, sizeof one);
}

// Clears a signalled eventfd; true when it was signalled.
bool Consume(int eventFd) {
    std::uint64_t value = 0;
    return read(eventFd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

// Waits until `fd` is ready for `events` or `wakeFd` is signalled; true when woken.
bool WaitReady(int fd, short events, int wakeFd) {
    // Only a signalled wakeFd gives true. False also covers an error or hang-up on `fd`, so the
    // caller repeats its system call and learns the outcome from that.
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {}
    return (fds[1].revents & POLLIN) != 0;
}

}  // namespace

void TcpSocket::WakeReceiver() { Signal(mReceiveWakeFd); }

void TcpSocket::WakeSender() { Signal(mSendWakeFd); }

void TcpSocket::CancelConnect() {
    // The flag stops attempts that have not begun, and the event interrupts one already waiting in
    // poll. Since the event stays signalled, a cancel that lands between the flag check and the
    // poll is still noticed.
    mCancelled.store(true);
    Signal(mCancelFd);
}

int TcpSocket::Connect(const std::string& host, int port, std::string& error) {
    if (Fd() < 0) {
        // Resolved once, here on the connecting thread; the answer decides the family.
        const ResolvedHost resolved = IPv6SupportMidleware::Resolve(host, std::to_string(port));
        if (resolved.code != 0) {
            error = resolved.error;
            return resolved.code;
        }
        return ConnectResolved(resolved, error);
    }
    addrinfo hints{};
    hints.ai_family = mFamily;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        error = gai_strerror(rc);
        // Resolver codes are forced negative so they cannot be mistaken for errno values, which
        // are positive.
        return rc < 0 ? rc : -rc;
    }
    // This result stands only if the address list is empty; otherwise each attempt overwrites it,
    // and the last failure is what the caller gets.
    int code = EHOSTUNREACH;
    error = ErrorText(code);
    for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
        code = ConnectOne(ai->ai_addr, ai->ai_addrlen, error);
        if (code == 0 || code == ECANCELED) break;
    }
    freeaddrinfo(found);
    if (code == 0) mConnected.store(true);
    return code;
}

int TcpSocket::ConnectResolved(const ResolvedHost& resolved, std::string& error) {
    // The lookup may have taken long, so a cancel made meanwhile is honoured before a descriptor
    // is opened.
    if (mCancelled.load()) {
        error = ErrorText(ECANCELED);
        return ECANCELED;
    }
    mFamily = resolved.family == AddressFamily::InterNetworkV6 ? AF_INET6 : AF_INET;
    const int fd = OpenStream(mFamily, error);
    if (fd < 0) return errno != 0 ? errno : EBADF;
    // The release store pairs with the acquire load in Fd(), because Shutdown may look at the
    // descriptor from another thread while this one connects.
    mFd.store(fd, std::memory_order_release);
    int code = EHOSTUNREACH;
    error = ErrorText(code);
    for (const ResolvedAddress& a : resolved.addresses) {
        code = ConnectOne(&a.address, a.length, error);
        if (code == 0 || code == ECANCELED) break;
    }
    if (code == 0) mConnected.store(true);
    return code;
}

int TcpSocket::ConnectOne(const void* addr, unsigned addrLen, std::string& error) {
    if (mCancelled.load()) {
        error = ErrorText(ECANCELED);
        return ECANCELED;
    }
    // Non-blocking mode makes connect return EINPROGRESS instead of holding the thread, which
    // leaves the waiting to a poll that CancelConnect can end.
    SetBlocking(Fd(), false);
    int code = 0;
    if (connect(Fd(), static_cast<const sockaddr*>(addr), addrLen) != 0) {
        code = errno;
        if (code == EINPROGRESS) {
            pollfd fds[2] = {{Fd(), POLLOUT, 0}, {mCancelFd, POLLIN, 0}};
            int ready = 0;
            do {
                ready = poll(fds, 2, -1);
            } while (ready < 0 && errno == EINTR);
            // Cancellation wins even if the connection completed at the same moment.
            if (fds[1].revents & POLLIN) {
                code = ECANCELED;
            } else {
                // Writability only says the attempt has ended; SO_ERROR holds its result, 0 for a
                // connection or an errno such as ECONNREFUSED.
                socklen_t len = sizeof code;
                if (getsockopt(Fd(), SOL_SOCKET, SO_ERROR, &code, &len) != 0) code = errno;
            }
        }
    }
    SetBlocking(Fd(), true);
    error = code == 0 ? std::string() : ErrorText(code);
    return code;
}

long TcpSocket::Receive(std::uint8_t* data, std::size_t size, std::string& error) {
    // Data that is already there is read without waiting; only an idle socket costs the poll.
    for (;;) {
        // The descriptor itself is blocking, so MSG_DONTWAIT makes just this call return at once.
        const ssize_t n = recv(Fd(), data, size, MSG_DONTWAIT);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = ErrorText(errno);
            return -1;
        }
        // If data and a wake arrive together the wake is reported first, and the data stays in the
        // system for the next call.
        if (WaitReady(Fd(), POLLIN, mReceiveWakeFd)) {
            Consume(mReceiveWakeFd);
            return WOKEN;
        }
    }
}

static_assert(TcpSocket::MAX_GATHER <= IOV_MAX, "one gathered write takes at most IOV_MAX arrays");

// Each round gathers from the first unfinished message, writes what the system accepts, then
// advances `next` and `written`. A stop between rounds returns 0 even with bytes unsent.
int TcpSocket::Send(const CustomDataStruct::ByteArray* messages, std::size_t count, const std::atomic<bool>& keepGoing,
                    std::string& error) {
    iovec iov[MAX_GATHER];
    std::size_t next = 0;     // the first message not yet fully written
    std::size_t written = 0;  // bytes of messages[next] already written
    while (next < count && keepGoing.load()) {
        // Short messages are copied one after another into the staging block and go out as one
        // piece: the system's cost per gathered piece is far above copying a few dozen bytes.
        std::size_t gathered = 0;
        std::size_t staged = 0;
        for (std::size_t i = next; i < count && gathered < MAX_GATHER; ++i) {
            const std::size_t skip = i == next ? written : 0;
            // Empty messages take no piece; the walk after the write steps over them.
            if (messages[i].size() == skip) continue;
            std::uint8_t* const data = const_cast<std::uint8_t*>(messages[i].data()) + skip;
            const std::size_t length = messages[i].size() - skip;
            if (length >= STAGE_BELOW) {
                iov[gathered++] = {data, length};
                continue;
            }
            if (mStage.empty()) mStage.resize(STAGE_SIZE);
            // A full block ends the gathering, and the remaining messages wait for a later round,
            // which fills the block from its start again.
            if (staged + length > mStage.size()) break;
            std::uint8_t* const at = mStage.data() + staged;
            std::memcpy(at, data, length);
            staged += length;
            // Neighbouring staged messages merge into one piece: 300 and 100 bytes give a single
            // piece of 400. With a 600-byte message between them there are three pieces, as order
            // must hold.
            if (gathered > 0 &&
                static_cast<std::uint8_t*>(iov[gathered - 1].iov_base) + iov[gathered - 1].iov_len == at)
                iov[gathered - 1].iov_len += length;
            else iov[gathered++] = {at, length};
        }
        if (gathered == 0) break;
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = gathered;
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE, which would by default end the process.
        ssize_t n = sendmsg(Fd(), &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (WaitReady(Fd(), POLLOUT, mSendWakeFd)) Consume(mSendWakeFd);
                continue;
            }
            const int code = errno;
            error = ErrorText(code);
            return code;
        }
        // Walk the written bytes over the messages.
        auto left = static_cast<std::size_t>(n);
        // With messages of 300 and 600 bytes and 700 written, the first is done, 400 bytes count
        // towards the second, and the next round sends its last 200.
        while (next < count) {
            const std::size_t rest = messages[next].size() - written;
            if (left < rest) {
                written += left;
                break;
            }
            left -= rest;
            ++next;
            written = 0;
        }
    }
    return 0;
}

std::size_t TcpSocket::Available() const {
    int pending = 0;
    // A failed query counts as nothing pending.
    if (ioctl(Fd(), FIONREAD, &pending) != 0 || pending < 0) return 0;
    return static_cast<std::size_t>(pending);
}

int TcpSocket::Shutdown(std::string& error) {
    // Not opened yet (still resolving): nothing to shut down; the cancel stops the connect.
    if (Fd() < 0) return 0;
    if (shutdown(Fd(), SHUT_RDWR) != 0) {
        const int code = errno;
        error = ErrorText(code);
        return code;
    }
    return 0;
}

}  // namespace Networks
