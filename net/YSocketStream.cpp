/*
 * Carries a TCP connection or datagrams over one IPv4 socket, with time-outs, an optional deadline
 * and an optional cancel. Create opens the descriptor; a client then goes on to Connect, a server
 * to Bind, listen and Accept. ReadSome, the stream Write and Connect work out how long they may
 * wait with WaitLimit and spend that time in PollFor, where a cancel is noticed. Failures there
 * surface as exceptions, while SendTo and ReceiveFrom report a failed system call by their return
 * value. The descriptor belongs to the object, and -1 stands for closed.
 */
#include "net/YSocketStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "net/YNetCancel.h"
#include "platform/YClock.h"

namespace {

// The protocol number of a protocol name from the system's table.
bool FindProtocol(const char* name, int32& number) {
    protoent entry;
    protoent* found = nullptr;
    char scratch[1024];
    // The entry's strings live in scratch, so nothing but the number may leave this function.
    if (getprotobyname_r(name, &entry, scratch, sizeof(scratch), &found) != 0 || found == nullptr) return false;
    number = found->p_proto;
    return true;
}

// Reads errno, so it has to run straight after the failed call, before anything else can change
// it.
int32 SystemErrorResult() {
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}

}  // namespace

YSocketStream::YSocketStream() {}

YSocketStream::~YSocketStream() {
    Close();
}

void YSocketStream::Create(bool udp) {
    Close();
    int32 number = 0;
    if (!FindProtocol(udp ? "udp" : "tcp", number))
        YThrowNetworkError(
            YTranslate(udp ? "Could not retrieve UDP protocol info." : "Could not retrieve TCP protocol info."));
    protocol_ = number;
    const int fd = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, number);
    if (fd == -1) YThrowNetworkError(YTranslate(udp ? "Could not create UDP socket." : "Could not create TCP socket."));
    socket_ = fd;
    received_ = 0;
    datagram_ = udp ? 1 : 0;
    // A client needs no local name: a machine whose own name does not
    // resolve can still connect. The entity then stays without an address.
    try {
        ResolveLocalHost();
    } catch (const YException&) {
        valid = 0;
        address = 0;
    }
}

void YSocketStream::CreateTCP() {
    Create(false);
}

void YSocketStream::CreateUDP() {
    Create(true);
}

void YSocketStream::SetBlocking() {
    const int flags = fcntl(socket_, F_GETFL);
    fcntl(socket_, F_SETFL, flags & ~O_NONBLOCK);
}

void YSocketStream::SetNonBlocking() {
    const int flags = fcntl(socket_, F_GETFL);
    fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
}

void YSocketStream::Close() {
    // Resetting the descriptor makes a second Close harmless; the destructor, Create and Accept
    // call it without asking whether a socket is open.
    if (socket_ != -1) {
        ::close(socket_);
        socket_ = -1;
    }
}

void YSocketStream::CheckOpen() {
    if (socket_ == -1) YThrowNetworkError(YTranslate("The network socket stream has not been initialized."));
}

void YSocketStream::SetTimeouts(int32 connectMilliseconds, int32 readMilliseconds) {
    connectTimeout_ = connectMilliseconds;
    readTimeout_ = readMilliseconds;
}

// Loops until the socket has an event or the time is used up. A limit of 0 or less waits without
// end, so a caller whose deadline has passed must not hand its 0 on to this method.
bool YSocketStream::PollFor(int16 events, int32 milliseconds) {
    const uint64_t start = YPlatform::MonotonicMilliseconds();
    for (;;) {
        // Checked at the top of each turn: a wake-up through the cancel's descriptor comes back
        // here and throws.
        if (cancel_ != nullptr && cancel_->IsCancelled())
            YThrowNetworkError(YTranslate("The transfer has been cancelled."));
        int32 left = -1;
        if (milliseconds > 0) {
            const uint64_t spent = YPlatform::MonotonicMilliseconds() - start;
            if (spent >= static_cast<uint64_t>(milliseconds)) return false;
            // Measured from the start, so interrupted or sliced waits don't extend the limit: with
            // 30000 allowed and 12000 spent, 18000 remain.
            left = milliseconds - static_cast<int32>(spent);
        }
        pollfd p[2];
        p[0].fd = socket_;
        p[0].events = events;
        p[0].revents = 0;
        nfds_t count = 1;
        if (cancel_ != nullptr) {
            if (cancel_->WakeDescriptor() != -1) {
                p[1].fd = cancel_->WakeDescriptor();
                p[1].events = POLLIN;
                p[1].revents = 0;
                count = 2;
            } else if (left < 0 || left > 100) {
                // Without a descriptor to wake it, the wait looks in slices.
                left = 100;
            }
        }
        const int r = ::poll(p, count, left);
        // Any event counts, including an error or a hang-up, which poll reports unasked; the
        // caller's next system call then finds out what happened.
        if (r > 0 && p[0].revents != 0) return true;
        if (r > 0) continue;  // the cancel: thrown above
        if (r == 0) {
            // Here a zero may mean just the end of a 100 ms slice. The next turn looks at the flag
            // and lets the clock decide about the time-out.
            if (cancel_ != nullptr && cancel_->WakeDescriptor() == -1) continue;
            return false;
        }
        if (errno != EINTR) YThrowNetworkError(YTranslate("Could not wait for network event."));
    }
}

void YSocketStream::Write(const void* data, int32 size) {
    if (datagram_ != 0) {
        // A datagram goes out in one call, so a short or failed send isn't continued as it would
        // be on a TCP stream.
        if (SendTo(data, size, datagramAddress_, datagramPort_, 0) < size)
            YThrowNetworkError(YTranslate("Not all data have been sent."));
        return;
    }
    if (socket_ == -1) YThrowNetworkError(YTranslate("Could not write to socket stream."));
    const uint8* p = static_cast<const uint8*>(data);
    int32 sent = 0;
    // With a deadline or a cancel, a peer that takes nothing holds the send
    // no longer than it would hold a read.
    const bool bounded = deadline_ != 0 || cancel_ != nullptr;
    while (sent < size) {
        // MSG_DONTWAIT affects this call alone and leaves the socket's own mode as it is; a full
        // send buffer then shows as EAGAIN and leads to the bounded wait below. MSG_NOSIGNAL turns
        // a broken connection into an error code instead of a signal.
        const ssize_t n = ::send(socket_, p + sent, static_cast<size_t>(size - sent),
                                 MSG_NOSIGNAL | (bounded ? MSG_DONTWAIT : 0));
        if (n > 0) {
            sent += static_cast<int32>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (bounded && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int32 wait = WaitLimit(readTimeout_);
            // The zero has to be caught before PollFor, which would take it for no limit. Without
            // a deadline, a zero does mean no limit and is passed on.
            if ((deadline_ != 0 && wait == 0) || !PollFor(POLLOUT, wait))
                YThrowNetworkError(YFormat::Create(YTranslate("The network took no data within {0} ms."))
                                       .ArgInt64(wait)
                                       .GetResult());
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            disconnected_ = 1;
            // When some bytes had already gone out, the loop ends instead and the check after it
            // throws the message about incomplete data.
            if (sent == 0) YThrowNetworkError(YTranslate("All data were not sent before target disconnected."));
        }
        break;
    }
    if (sent < size) YThrowNetworkError(YTranslate("Not all data have been sent."));
}

int32 YSocketStream::WaitLimit(int32 limit) const {
    if (deadline_ == 0) return limit;
    const uint64_t now = YPlatform::MonotonicMilliseconds();
    if (now >= deadline_) return 0;
    const uint64_t left = deadline_ - now;
    // The smaller of the two bounds wins. With 5000 ms left before the deadline, a limit of 30000
    // gives 5000, a limit of 0 also gives 5000, and a limit of 2000 stays 2000.
    return limit <= 0 || left < static_cast<uint64_t>(limit) ? static_cast<int32>(left) : limit;
}

int32 YSocketStream::Read(void* data, int32 size) {
    int32 got = 0;
    while (got < size) {
        // Each call starts a new wait with the full read time-out, so a slow peer can stretch the
        // whole Read far beyond it; a deadline is what bounds the total.
        const int32 n = ReadSome(static_cast<uint8*>(data) + got, size - got);
        if (n == 0) break;  // the peer closed the connection: the end of the data
        got += n;
    }
    return got;
}

int32 YSocketStream::ReadSome(void* data, int32 size) {
    CheckOpen();
    // Returns before recv, because a zero-byte request would yield 0 without telling anything
    // about the peer.
    if (size <= 0) return 0;
    for (;;) {
        const int32 wait = WaitLimit(readTimeout_);
        if ((deadline_ != 0 && wait == 0) || !PollFor(POLLIN, wait)) {
            YThrowNetworkError(YFormat::Create(YTranslate("No data arrived from the network within {0} ms."))
                                   .ArgInt64(wait)
                                   .GetResult());
        }
        const ssize_t n = ::recv(socket_, data, static_cast<size_t>(size), 0);
        if (n > 0) {
            received_ += n;
            return static_cast<int32>(n);
        }
        if (n == 0) return 0;
        // Readiness can be gone by the time recv runs on a non-blocking socket; the loop then
        // waits again instead of reporting an error.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        // Kept at once, since translating and formatting the message may change errno.
        const int error = errno;
        disconnected_ = 1;
        YThrowNetworkError(YFormat::Create(YTranslate("Could not read from the network connection (error {0})."))
                               .ArgInt64(error)
                               .GetResult());
    }
}

void YSocketStream::Bind(uint16 newPort, bool anyAddress) {
    CheckOpen();
    const bool portGiven = newPort != 0;
    // A zero keeps a port stored earlier, so the test of port below, not of newPort, decides
    // between a fixed port and the search.
    SetPort(newPort);
    const uint32 bindAddress = anyAddress ? htonl(INADDR_ANY) : address;
    // SetPort has just put the entity's address into socketAddress; this replaces it for the bind,
    // while the address field itself stays unchanged.
    socketAddress.sin_addr.s_addr = bindAddress;
    if (port != 0) {
        if (::bind(socket_, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress)) != 0)
            YThrowNetworkError(YTranslate("Could not bind socket to a port."));
        // The port came from the entity, not from the caller, so the number actually bound is read
        // back from the socket.
        if (!portGiven) {
            sockaddr_in bound;
            socklen_t length = sizeof(bound);
            if (getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
                YThrowNetworkError(YTranslate("Could not socket name retrieval after binding to a port."));
            port = ntohs(bound.sin_port);
        }
        return;
    }
    // The first successful bind ends the search and leaves its port in the entity: if 2000 is
    // taken and 2001 is free, port becomes 2001. After 9999 the port goes back to 0, so a later
    // call searches again.
    for (int32 candidate = 2000; candidate <= 9999; ++candidate) {
        port = static_cast<uint16>(candidate);
        socketAddress.sin_port = htons(port);
        if (::bind(socket_, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress)) == 0) return;
    }
    port = 0;
    socketAddress.sin_port = 0;
    YThrowNetworkError(YTranslate("No free port found while attempting to bind a socket."));
}

void YSocketStream::Listen(uint16 newPort, int32 backlog, bool anyAddress) {
    CreateTCP();
    Bind(newPort, anyAddress);
    if (::listen(socket_, backlog) != 0) YThrowNetworkError(YTranslate("Could not listen to incoming clients."));
}

void YSocketStream::Accept(YSocketStream& client) {
    CheckOpen();
    sockaddr_in peer;
    socklen_t length = sizeof(peer);
    int fd;
    do {
        fd = ::accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1) YThrowNetworkError(YTranslate("Invalid client tries to connect to the server."));
    // The old connection of client is closed after accept4 has succeeded; a failed accept leaves
    // client untouched.
    client.Close();
    client.socket_ = fd;
    client.datagram_ = 0;
    client.disconnected_ = 0;
    // The address must be stored before SetPort, which copies it into the client's socket address.
    // SetAddress also does a reverse look-up, which can take time.
    client.SetAddress(peer.sin_addr.s_addr);
    client.SetPort(ntohs(peer.sin_port));
}

bool YSocketStream::Wait(int32 milliseconds) {
    CheckOpen();
    pollfd p;
    p.fd = socket_;
    p.events = POLLIN;
    p.revents = 0;
    int r;
    do {
        // A negative time becomes 0, a check without waiting, because poll would take it as
        // endless. An interrupted poll starts again with the full time.
        r = ::poll(&p, 1, milliseconds < 0 ? 0 : milliseconds);
    } while (r < 0 && errno == EINTR);
    if (r < 0) YThrowNetworkError(YTranslate("Could not wait for network event."));
    return r > 0;
}

int32 YSocketStream::Broadcast(const void* data, int32 size, uint16 toPort, int32 flags) {
    CheckOpen();
    int on = 1;
    // The system refuses to send to the broadcast address unless the socket has this option.
    setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    return SendTo(data, size, htonl(INADDR_BROADCAST), toPort, flags);
}

int32 YSocketStream::SendTo(const void* data, int32 size, const YNetEntity& target, int32 flags) {
    CheckOpen();
    // The target's socketAddress is used as it stands, so the target needs its SetPort after its
    // address was set. A negative size is sent as 0, since the cast would make it huge.
    const ssize_t n = ::sendto(socket_, data, static_cast<size_t>(size < 0 ? 0 : size), flags | MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&target.socketAddress), sizeof(target.socketAddress));
    return n < 0 ? SystemErrorResult() : static_cast<int32>(n);
}

int32 YSocketStream::SendTo(const void* data, int32 size, uint32 networkAddress, uint16 toPort, int32 flags) {
    CheckOpen();
    sockaddr_in to;
    std::memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_port = htons(toPort);
    to.sin_addr.s_addr = networkAddress;
    const ssize_t n = ::sendto(socket_, data, static_cast<size_t>(size < 0 ? 0 : size), flags | MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    return n < 0 ? SystemErrorResult() : static_cast<int32>(n);
}

int32 YSocketStream::ReceiveFrom(void* data, int32 size, YNetEntity& sender, int32 flags) {
    CheckOpen();
    sockaddr_in from;
    socklen_t length = sizeof(from);
    std::memset(&from, 0, sizeof(from));
    const ssize_t n = ::recvfrom(socket_, data, static_cast<size_t>(size < 0 ? 0 : size), flags,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return SystemErrorResult();
    // An empty datagram also ends here and leaves sender as it was.
    if (n == 0) return 0;
    sender.SetAddress(from.sin_addr.s_addr);
    sender.SetPort(ntohs(from.sin_port));
    return static_cast<int32>(n);
}

int32 YSocketStream::ReceiveFrom(void* data, int32 size, sockaddr* from, socklen_t* fromLength, int32 flags) {
    CheckOpen();
    // On entry fromLength must hold the room available at from; the system replaces it with the
    // length of the address.
    const ssize_t n = ::recvfrom(socket_, data, static_cast<size_t>(size < 0 ? 0 : size), flags, from, fromLength);
    return n < 0 ? SystemErrorResult() : static_cast<int32>(n);
}

// The address is in network byte order but the port in host order, as SendTo converts the port
// alone.
void YSocketStream::SetDatagramTarget(uint32 networkAddress, uint16 toPort) {
    datagramAddress_ = networkAddress;
    datagramPort_ = toPort;
}

YTCPClient::YTCPClient() {}

YTCPClient::~YTCPClient() {}

void YTCPClient::Connect(uint16 toPort) {
    CheckOpen();
    if (cancel_ != nullptr && cancel_->IsCancelled()) YThrowNetworkError(YTranslate("The transfer has been cancelled."));
    // Builds the address connect uses from the server entity, so its host must have been set
    // before.
    server.SetPort(toPort);
    const int flags = fcntl(socket_, F_GETFL);
    // Non-blocking mode makes connect return at once with EINPROGRESS, so that the waiting happens
    // in PollFor under the time-out and the cancel.
    fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
    int result =
        ::connect(socket_, reinterpret_cast<const sockaddr*>(&server.socketAddress), sizeof(server.socketAddress));
    // After EINTR the system goes on connecting in the background, so this case is waited for like
    // EINPROGRESS instead of calling connect again.
    if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        // A deadline binds the connection too.
        const int32 wait = WaitLimit(connectTimeout_);
        if ((deadline_ != 0 && wait == 0) || !PollFor(POLLOUT, wait)) {
            fcntl(socket_, F_SETFL, flags);
            YThrowNetworkError(
                YFormat::Create(YTranslate("Could not connect to a TCP server within {2} ms (host {0}, port {1})."))
                    .Arg(server.GetDottedAddress())
                    .ArgInt64(server.port)
                    .ArgInt64(wait)
                    .GetResult());
        }
        int error = 0;
        socklen_t length = sizeof(error);
        // A refused connection makes the socket writable too; SO_ERROR tells the two apart, and 0
        // means connected.
        if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) result = 0;
    }
    // Puts back the mode the caller had chosen, after success and after a refused connection
    // alike.
    fcntl(socket_, F_SETFL, flags);
    if (result != 0) {
        YThrowNetworkError(
            YFormat::Create(YTranslate("Could not connect to a TCP server (host {0}, port {1}, code {2})."))
                .Arg(server.GetDottedAddress())
                .ArgInt64(server.port)
                .ArgInt64(-1)
                .GetResult());
    }
    disconnected_ = 0;
}
