/*
 * Drives the socket stream classes over loopback connections, against scripted servers or, where
 * the peer must refuse or ignore a connection, against plain POSIX sockets. Most clients connect
 * through ConnectTo, and time-outs meant for the connect itself are set before that call. Expected
 * failures mostly pass through NetworkError, which turns the exception into its message so that a
 * test can compare the wording. Tests that install their own host name source leave it to the
 * fixture to remove it again.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "net/YNetCancel.h"
#include "net/YSocketStream.h"
#include "platform/YClock.h"
#include "tests/support/YMirrorServer.h"
#include "tests/support/YTestHttpServer.h"

namespace {

// Narrows every character to one char, which suits the ASCII messages and addresses compared here;
// a character outside that range would lose its upper bits.
std::string Text(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i) out += static_cast<char>(s[i]);
    return out;
}

// The message of the YException that f throws; fails the test when it
// throws none or its code is not the network code.
template <class F>
std::string NetworkError(F f) {
    try {
        f();
    } catch (const YException& e) {
        // A wrong code is recorded without leaving the function, so the caller still gets the
        // message and compares it too.
        EXPECT_EQ(512, e.Code());
        return Text(e.Message());
    }
    // Recording the failure does not end the test: the empty string goes back to the caller, whose
    // comparison then runs as well.
    ADD_FAILURE() << "no exception";
    return std::string();
}

// strncpy adds the terminating zero only when size exceeds the nine characters of the name, so the
// caller has to offer at least ten bytes.
bool NameLocalhost(char* buffer, size_t size) {
    std::strncpy(buffer, "localhost", size);
    return true;
}
// Reports that there is no name and leaves the buffer untouched, so a caller must not read it
// after false.
bool NameMissing(char*, size_t) {
    return false;
}
// Succeeds in giving a name, so the failure comes one step later, when that name is resolved.
bool NameUnresolvable(char* buffer, size_t size) {
    std::strncpy(buffer, "no such host!", size);
    return true;
}

class YSocketStreamTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so a name function installed by one test does
    // not reach the next.
    void TearDown() override { YSetHostNameSource(nullptr); }

    // The socket has to exist first, since Connect throws on a client without one. The dotted
    // address keeps the connection independent of name lookup.
    static void ConnectTo(YTCPClient& client, uint16 port) {
        client.CreateTCP();
        client.server.SetHost("127.0.0.1");
        client.Connect(port);
    }
};

TEST_F(YSocketStreamTest, DottedHostSetsAddressBytesAndPortBuildsSocketAddress) {
    YNetEntity e;
    e.SetHost("127.0.0.1");
    EXPECT_EQ(1, e.valid);
    // The address is held in network byte order, so its bytes in memory read 127, 0, 0, 1 on every
    // machine, while its value as an integer would depend on the processor.
    const uint8* bytes = reinterpret_cast<const uint8*>(&e.address);
    EXPECT_EQ(127, bytes[0]);
    EXPECT_EQ(0, bytes[1]);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(1, bytes[3]);
    EXPECT_EQ("127.0.0.1", Text(e.GetDottedAddress()));

    e.SetPort(8080);
    EXPECT_EQ(AF_INET, e.socketAddress.sin_family);
    EXPECT_EQ(htons(8080), e.socketAddress.sin_port);
    // Both sides are in network order and compare directly; the port is kept in host order and
    // swapped only inside the socket address.
    EXPECT_EQ(e.address, e.socketAddress.sin_addr.s_addr);
    e.SetPort(0);  // keeps the stored port
    EXPECT_EQ(8080, e.port);
    EXPECT_EQ(htons(8080), e.socketAddress.sin_port);
}

TEST_F(YSocketStreamTest, ResolutionFailuresNameTheHost) {
    YNetEntity e;
    e.Resolve("localhost");
    EXPECT_EQ(htonl(INADDR_LOOPBACK), e.address);
    EXPECT_EQ(1, e.valid);

    // A host that is not a dotted address is resolved within SetHost, so the exception comes from
    // there and not from a later connect.
    EXPECT_EQ("Could not resolve network name \"no such host!\".", NetworkError([] {
                  YNetEntity f;
                  f.SetHost("no such host!");
              }));
    // Two failures are kept apart: without a name from the source the message can name nothing,
    // while a name that does not resolve is quoted in it.
    YSetHostNameSource(NameMissing);
    EXPECT_EQ("Could not resolve host network name.", NetworkError([] { YNetEntity().ResolveLocalHost(); }));
    YSetHostNameSource(NameUnresolvable);
    EXPECT_EQ("Could not resolve network name \"no such host!\".",
              NetworkError([] { YNetEntity().ResolveLocalHost(); }));
}

TEST_F(YSocketStreamTest, ClientConnectsWhenOwnHostNameDoesNotResolve) {
    const YHostNameSource sources[] = {NameMissing, NameUnresolvable};
    for (YHostNameSource source : sources) {
        // Installed before the client is constructed, so whichever step asks for the machine's own
        // name gets the failing source.
        YSetHostNameSource(source);
        ytest::HttpServer server;
        ytest::HttpReply echo;
        echo.echo = true;
        server.AddReply(echo);
        YTCPClient client;
        ConnectTo(client, server.Port());
        // The client's own address stays unresolved, and that must not stop the connection, which
        // needs only the server's address.
        EXPECT_EQ(0, client.valid);
        EXPECT_FALSE(client.IsDisconnected());
        client.Write("ping", 4);
        char buffer[4];
        ASSERT_EQ(4, client.Read(buffer, 4));
        EXPECT_EQ(0, std::memcmp(buffer, "ping", 4));
    }
}

TEST_F(YSocketStreamTest, EchoReturnsWholeBlocksOfEverySize) {
    ytest::HttpServer server;
    ytest::HttpReply echo;
    echo.echo = true;
    server.AddReply(echo);
    YTCPClient client;
    ConnectTo(client, server.Port());
    // Empty transfers come before anything has been sent: a Read that waited for data here would
    // run into its time-out instead of returning 0.
    EXPECT_EQ(0, client.Read(nullptr, 0));
    client.Write("", 0);
    for (int32 size : {1, 7, 4096, 100000}) {
        std::vector<uint8> out(static_cast<size_t>(size)), in(static_cast<size_t>(size));
        // Byte i is i * 7 + size modulo 256: for size 7 the block starts 7, 14, 21. As 7 is odd
        // the pattern repeats only after 256 bytes, so a lost or swapped byte shows, and each size
        // starts at another value (1, 7, 0 and 160).
        for (int32 i = 0; i < size; ++i) out[static_cast<size_t>(i)] = static_cast<uint8>(i * 7 + size);
        client.Write(out.data(), size);
        // A large block comes back in many segments; Read gathers them all.
        ASSERT_EQ(size, client.Read(in.data(), size)) << size;
        EXPECT_EQ(out, in) << size;
    }
}

TEST_F(YSocketStreamTest, EndOfStreamGivesShortCountThenZero) {
    ytest::HttpServer server;
    ytest::HttpReply reply;
    // The client writes nothing in this test; a server that waited for a request first would leave
    // both sides waiting.
    reply.readRequest = false;
    reply.bytes = "abcdefg";
    // In pieces of two bytes the first piece alone cannot satisfy a Read of three. If the "d"
    // arrives along with the "c", it has to be kept for the next Read.
    reply.pieceSize = 2;
    server.AddReply(reply);
    YTCPClient client;
    ConnectTo(client, server.Port());
    char buffer[16];
    ASSERT_EQ(3, client.Read(buffer, 3));
    EXPECT_EQ(0, std::memcmp(buffer, "abc", 3));
    // Sixteen bytes are asked for and four are left before the peer closes: the short count is no
    // error here, unlike a time-out with the connection still open.
    ASSERT_EQ(4, client.Read(buffer, 16));
    EXPECT_EQ(0, std::memcmp(buffer, "defg", 4));
    // The end of the stream is a lasting state: asking again gives 0 again and does not throw.
    EXPECT_EQ(0, client.Read(buffer, 16));
    EXPECT_EQ(0, client.Read(buffer, 16));
}

TEST_F(YSocketStreamTest, SilentPeerTimesOutInsteadOfBlocking) {
    ytest::HttpServer server;
    ytest::HttpReply reply;
    reply.readRequest = false;
    reply.bytes = "ab";
    // The connection stays open after the two bytes, so the Read of eight sees neither enough data
    // nor an end.
    reply.stall = true;
    server.AddReply(reply);
    YTCPClient client;
    EXPECT_EQ(30000, client.GetReadTimeout());
    EXPECT_EQ(30000, client.GetConnectTimeout());
    // The connect time-out comes first and the read time-out second, both in milliseconds; the 150
    // is the figure the message quotes.
    client.SetTimeouts(1000, 150);
    ConnectTo(client, server.Port());
    char buffer[8];
    // The two bytes that came are not given out as the end of the data.
    EXPECT_EQ("No data arrived from the network within 150 ms.", NetworkError([&] { client.Read(buffer, 8); }));
}

TEST_F(YSocketStreamTest, ADeadlineEndsAReadThatKeepsGettingBytes) {
    ytest::MirrorServer mirror;
    mirror.AddFile("f", std::string(4000, 'x'));
    mirror.SetTrickle(10);  // a byte every 10 ms, well within the read time-out
    YTCPClient client;
    ConnectTo(client, mirror.Port());
    client.SetTimeouts(1000, 1000);
    const std::string request = "GET /?filename=f&start=0&size=4000 HTTP/1.0\r\n\r\n";
    client.Write(request.data(), int32(request.size()));
    const uint64_t start = YPlatform::MonotonicMilliseconds();
    // A deadline is a point on the monotonic clock, not a duration, hence the sum. It falls well
    // before the read time-out of 1000 ms could.
    client.SetDeadline(start + 300);
    // Twice the size of the file, so the Read cannot be satisfied early and has to go on until
    // something stops it.
    std::vector<char> buffer(8000);
    // find must give 0, so the message has to begin with this text; the figure of milliseconds
    // after it is left open.
    EXPECT_EQ(0u, NetworkError([&] { client.Read(buffer.data(), int32(buffer.size())); })
                      .find("No data arrived from the network within "));
    const uint64_t spent = YPlatform::MonotonicMilliseconds() - start;
    // Only the lower bound is checked by the clock, because a busy machine may take longer; the
    // count of trickled bytes shows that the Read did not wait for the whole reply.
    EXPECT_GE(spent, 300u);
    // It ended while the reply was still coming: the whole would take 40 s.
    EXPECT_LT(mirror.TrickledBytes(), 4000);
    // The mirror trickles, though its thread may run late on a crowded
    // machine.
    for (int waited = 0; waited < 20000 && mirror.TrickledBytes() == 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // With a count of zero the peer would merely have been silent, which is the case of another
    // test.
    EXPECT_GT(mirror.TrickledBytes(), 0);
}

// A peer that takes nothing holds a send no longer than the deadline, or
// than a cancel: the bytes that fit into the connection leave, the rest
// waits in vain.
TEST_F(YSocketStreamTest, ASendToAPeerThatTakesNothingEndsAtTheDeadlineOrTheCancel) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    // The port is still zero from the memset, so the system picks a free one; getsockname then
    // writes it into the same structure for the clients to use.
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    // Accept is never called, yet the system completes connections up to the backlog by itself, so
    // both clients get through ConnectTo.
    ASSERT_EQ(0, ::listen(listener, 4));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length));
    // 64 << 20 is 67108864 bytes, meant to be far more than the connection's buffers take up, and
    // still within int32 for Write.
    const std::vector<char> bytes(64 << 20, 'x');
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "a deadline");
        YTCPClient client;
        YNetCancel cancel;
        ConnectTo(client, ntohs(a.sin_port));
        if (cancelled) {
            // No limit but the cancel, given before the send.
            client.SetTimeouts(0, 0);
            // Attached after ConnectTo, so that the cancel meets the send and not the connect.
            client.SetCancel(&cancel);
            cancel.Cancel();
        } else {
            // Counted from after the connect, so the whole 300 ms are left for the send.
            client.SetDeadline(YPlatform::MonotonicMilliseconds() + 300);
        }
        const std::string message = NetworkError([&] { client.Write(bytes.data(), int32(bytes.size())); });
        EXPECT_EQ(0u, message.find(cancelled ? "The transfer has been cancelled." : "The network took no data within "))
            << message;
    }
    ::close(listener);
}

TEST_F(YSocketStreamTest, RefusedConnectionNamesHostAndPort) {
    // A port that is bound but not listening refuses connections.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    ASSERT_EQ(0, ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &length));
    // The holder socket stays open until the end of the test, which keeps the port from being
    // given to another program that might listen on it.
    const uint16 port = ntohs(a.sin_port);

    YTCPClient client;
    EXPECT_EQ("Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port) + ", code -1).",
              NetworkError([&] { ConnectTo(client, port); }));
    // The socket had been created before the connect failed, so the failure itself has to leave
    // the client disconnected.
    EXPECT_TRUE(client.IsDisconnected());
    ::close(holder);
}

TEST_F(YSocketStreamTest, ConnectToFullBacklogTimesOut) {
    // A listener that never accepts and has room for no more connections
    // leaves further connects unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    // Even with a backlog of zero the system may complete a connection or more, and how many
    // depends on the platform; that is why the test keeps adding clients.
    ASSERT_EQ(0, ::listen(listener, 0));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length));
    const uint16 port = ntohs(a.sin_port);

    // The clients stay alive until the result is known, so that the connections already made
    // remain open while the next ones are tried.
    std::vector<YTCPClient*> clients;
    std::string message;
    // The first failure ends the loop. If all eight clients connected, message would stay empty
    // and the comparison below would fail.
    for (int i = 0; i < 8 && message.empty(); ++i) {
        YTCPClient* client = new YTCPClient;
        clients.push_back(client);
        client->SetTimeouts(150, 150);
        try {
            ConnectTo(*client, port);
        } catch (const YException& e) {
            EXPECT_EQ(512, e.Code());
            message = Text(e.Message());
        }
    }
    EXPECT_EQ("Could not connect to a TCP server within 150 ms (host 127.0.0.1, port " + std::to_string(port) + ").",
              message);
    for (YTCPClient* client : clients) delete client;
    ::close(listener);
}

TEST_F(YSocketStreamTest, ClosedSocketOperationsThrow) {
    YSocketStream s;
    char buffer[4];
    EXPECT_EQ("The network socket stream has not been initialized.", NetworkError([&] { s.Read(buffer, 4); }));
    // Write reports a missing socket in its own words, while Read, Wait and Connect share one
    // message.
    EXPECT_EQ("Could not write to socket stream.", NetworkError([&] { s.Write("x", 1); }));
    EXPECT_EQ("The network socket stream has not been initialized.", NetworkError([&] { s.Wait(0); }));
    YTCPClient c;
    EXPECT_EQ("The network socket stream has not been initialized.", NetworkError([&] { c.Connect(80); }));
    s.CreateTCP();
    EXPECT_NE(-1, s.GetSocket());
    s.Close();
    // The system may hand out a closed descriptor's number again, so the stream must forget it
    // rather than act on someone else's socket.
    EXPECT_EQ(-1, s.GetSocket());
}

TEST_F(YSocketStreamTest, WritingToAClosedPeerThrowsWithoutSignal) {
    ytest::HttpServer server;  // no script: every connection is closed at once
    YTCPClient client;
    ConnectTo(client, server.Port());
    std::vector<uint8> block(65536, 'x');
    std::string message;
    // The first writes may succeed, as the system takes the bytes before it learns that the peer
    // has closed. Up to 200 blocks of 65536 bytes, 13107200 in all, give the close time to show.
    for (int i = 0; i < 200 && message.empty(); ++i) {
        try {
            client.Write(block.data(), static_cast<int32>(block.size()));
        } catch (const YException& e) {
            EXPECT_EQ(512, e.Code());
            message = Text(e.Message());
        }
    }
    // Either message may come, depending on the moment at which the close meets the write.
    // Reaching this line also shows that no SIGPIPE ended the process.
    EXPECT_TRUE(message == "All data were not sent before target disconnected." ||
                message == "Not all data have been sent.")
        << message;
    EXPECT_TRUE(client.IsDisconnected());
}

TEST_F(YSocketStreamTest, ListenAcceptAndWaitOnLoopback) {
    // With localhost as the machine's own name the test does not depend on how its real name
    // resolves.
    YSetHostNameSource(NameLocalhost);
    YSocketStream listener;
    listener.Listen(0, 4, false);
    // Port 0 does not leave the choice to the system here: the stream looks for a free port
    // itself, between 2000 and 9999.
    EXPECT_GE(listener.port, 2000);
    EXPECT_LE(listener.port, 9999);
    // The next scan skips the port now taken.
    YSocketStream second;
    second.CreateTCP();
    second.Bind(0, false);
    EXPECT_GT(second.port, listener.port);

    YTCPClient client;
    ConnectTo(client, listener.port);
    YSocketStream accepted;
    // The client has connected already, so a connection is waiting and Accept can run in the same
    // thread without hanging.
    listener.Accept(accepted);
    EXPECT_EQ(htonl(INADDR_LOOPBACK), accepted.address);
    // This is the client's end of the connection, whose port the system chose, so all that can be
    // said is that it was filled in.
    EXPECT_NE(0, accepted.port);

    // Nothing has been sent yet: Wait reports an idle connection as false and does not throw.
    EXPECT_FALSE(accepted.Wait(20));
    client.Write("hi", 2);
    EXPECT_TRUE(accepted.Wait(5000));
    char buffer[2];
    ASSERT_EQ(2, accepted.Read(buffer, 2));
    EXPECT_EQ(0, std::memcmp(buffer, "hi", 2));
    accepted.Write("yo", 2);
    ASSERT_EQ(2, client.Read(buffer, 2));
    EXPECT_EQ(0, std::memcmp(buffer, "yo", 2));
}

TEST_F(YSocketStreamTest, BindToTakenPortFails) {
    YSetHostNameSource(NameLocalhost);
    YSocketStream first;
    first.CreateTCP();
    first.Bind(0, false);
    YSocketStream second;
    second.CreateTCP();
    // A port that is named is taken literally: there is no move to the next free one as with port
    // 0.
    EXPECT_EQ("Could not bind socket to a port.", NetworkError([&] { second.Bind(first.port, false); }));
}

TEST_F(YSocketStreamTest, DatagramsBetweenLoopbackSockets) {
    YSetHostNameSource(NameLocalhost);
    YSocketStream receiver;
    receiver.CreateUDP();
    receiver.Bind(0, false);
    YSocketStream sender;
    sender.CreateUDP();
    sender.Bind(0, false);
    EXPECT_TRUE(sender.IsDatagram());

    // The address goes in network order but the port in host order, just as the stream's own port
    // field holds it.
    sender.SetDatagramTarget(htonl(INADDR_LOOPBACK), receiver.port);
    sender.Write("one", 3);
    EXPECT_EQ(4, sender.SendTo("two!", 4, htonl(INADDR_LOOPBACK), receiver.port, 0));

    char buffer[16];
    YNetEntity from;
    // Waiting first makes a datagram that never arrives fail the test after five seconds instead
    // of blocking ReceiveFrom.
    ASSERT_TRUE(receiver.Wait(5000));
    // Each datagram is received on its own: though the buffer has room for both, the first call
    // gives the 3 bytes of "one" and not 7.
    ASSERT_EQ(3, receiver.ReceiveFrom(buffer, sizeof(buffer), from, 0));
    EXPECT_EQ(0, std::memcmp(buffer, "one", 3));
    EXPECT_EQ(sender.port, from.port);
    EXPECT_EQ(htonl(INADDR_LOOPBACK), from.address);
    ASSERT_TRUE(receiver.Wait(5000));
    ASSERT_EQ(4, receiver.ReceiveFrom(buffer, sizeof(buffer), from, 0));
    EXPECT_EQ(0, std::memcmp(buffer, "two!", 4));
    // Nothing more waiting: a non-blocking receive reports EAGAIN as 0.
    EXPECT_EQ(0, receiver.ReceiveFrom(buffer, sizeof(buffer), from, MSG_DONTWAIT));
}

}  // namespace
