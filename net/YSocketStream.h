#pragma once

#include <sys/socket.h>

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YStream.h"
#include "net/YNetEntity.h"

class YNetCancel;

// A TCP or UDP socket read and written through the stream operations. Its
// YNetEntity part describes the local side: this machine after creation, the
// bound port after Bind, the peer for a socket filled by Accept.
//
// Sockets block, but never without limit while connecting or reading: a
// connect and every wait for incoming data give up after their time-out
// (30 s unless the caller sets another). Read keeps the stream contract: it
// returns fewer bytes than asked only when the peer has closed the
// connection, and a broken connection or a time-out throws. Sends never raise
// SIGPIPE. Every failure is a YException with code 512.
class YSocketStream : public YStream, public YNetEntity {
public:
    static constexpr int32 kDefaultTimeout = 30000;

    YSocketStream();
    ~YSocketStream() override;

    YSocketStream(const YSocketStream&) = delete;
    YSocketStream& operator=(const YSocketStream&) = delete;

    // A new socket (an open one is closed first); the local entity is this
    // machine when its name resolves, and stays empty otherwise.
    void CreateTCP();
    // The same for a datagram socket; Write then sends datagrams.
    void CreateUDP();
    void SetBlocking();
    void SetNonBlocking();
    void Close();
    // "The network socket stream has not been initialized." when closed.
    void CheckOpen();

    // All bytes or an exception.
    void Write(const void* data, int32 size) override;
    // size bytes, or fewer only when the peer has closed the connection.
    int32 Read(void* data, int32 size) override;
    // What has arrived, 1 to size bytes, once anything has (waiting as Read
    // waits); 0 once the peer has closed the connection.
    int32 ReadSome(void* data, int32 size);

    // Binds to the port, or, when no port is known, to the first free one
    // from 2000 to 9999. anyAddress binds every interface, otherwise the
    // entity's address.
    void Bind(uint16 port, bool anyAddress);
    // CreateTCP, Bind and listen.
    void Listen(uint16 port, int32 backlog, bool anyAddress);
    // Takes one connection into client; the client's entity is the peer.
    void Accept(YSocketStream& client);
    // True when the socket becomes readable within the time.
    bool Wait(int32 milliseconds);

    // Datagrams; a failing call gives 0 for EAGAIN and -1 otherwise.
    int32 Broadcast(const void* data, int32 size, uint16 port, int32 flags);
    int32 SendTo(const void* data, int32 size, const YNetEntity& target, int32 flags);
    int32 SendTo(const void* data, int32 size, uint32 networkAddress, uint16 port, int32 flags);
    int32 ReceiveFrom(void* data, int32 size, YNetEntity& sender, int32 flags);
    int32 ReceiveFrom(void* data, int32 size, sockaddr* from, socklen_t* fromLength, int32 flags);
    // Where Write sends in datagram mode.
    void SetDatagramTarget(uint32 networkAddress, uint16 port);

    // Limits of a connect and of each wait for data, in milliseconds; a
    // value of 0 or less means no limit.
    void SetTimeouts(int32 connectMilliseconds, int32 readMilliseconds);
    // A moment of the monotonic clock (YPlatform::MonotonicMilliseconds)
    // after which no connect, read or send waits any more, however the
    // bytes trickle in; 0 for none.
    void SetDeadline(uint64 monotonicMilliseconds) { deadline_ = monotonicMilliseconds; }
    // A cancel (borrowed; null for none) that ends every wait of a connect
    // or read at once, with "The transfer has been cancelled.".
    void SetCancel(const YNetCancel* cancel) { cancel_ = cancel; }
    int32 GetConnectTimeout() const { return connectTimeout_; }
    int32 GetReadTimeout() const { return readTimeout_; }

    int32 GetSocket() const { return socket_; }
    // The bytes Read took from this connection since it was made.
    int64 GetReceived() const { return received_; }
    bool IsDatagram() const { return datagram_ != 0; }
    bool IsDisconnected() const { return disconnected_ != 0; }

protected:
    void Create(bool udp);
    // Waits until the socket is readable (events POLLIN) or writable
    // (POLLOUT) within the limit; false on time-out. EINTR is retried; a
    // cancel throws.
    bool PollFor(int16 events, int32 milliseconds);
    // The longest one wait may last: limit (0 or less: none), cut to what
    // is left before the deadline; 0 once the deadline has passed.
    int32 WaitLimit(int32 limit) const;

    int32 socket_ = -1;
    int32 protocol_ = 0;
    uint32 datagramAddress_ = 0;
    uint16 datagramPort_ = 0;
    int32 datagram_ = 0;
    int32 disconnected_ = 1;
    int32 connectTimeout_ = kDefaultTimeout;
    int32 readTimeout_ = kDefaultTimeout;
    uint64 deadline_ = 0;
    const YNetCancel* cancel_ = nullptr;
    int64 received_ = 0;
};

// A TCP client: the server entity and the connect step.
class YTCPClient : public YSocketStream {
public:
    YTCPClient();
    ~YTCPClient() override;

    // Connects to the server entity at the port (0 keeps its stored port).
    void Connect(uint16 port);

    YNetEntity server;
};
