#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ytest {

// What the test server does with one connection.
struct HttpReply {
    // Sent once the request has been read (or at once, see readRequest).
    std::string bytes;
    // 0 sends the bytes at once; otherwise in pieces of this many bytes,
    // each its own send.
    size_t pieceSize = 0;
    // The pause after each piece, in milliseconds (a trickling peer).
    int pieceDelay = 1;
    // Read the request (its head up to the empty line, then as many body
    // bytes as its Content-Length says) before replying.
    bool readRequest = true;
    // After the bytes, tail is sent tailRepeats times, each its own send
    // followed by a pause of tailDelay milliseconds (0: none): a reply far
    // larger than memory, made as it goes, or one that trickles for ever.
    // It ends early when the client goes away.
    std::string tail;
    uint64_t tailRepeats = 0;
    int tailDelay = 0;
    // After the bytes, say nothing more and keep the connection open until
    // the client closes it or the server stops.
    bool stall = false;
    // Send back every byte received until the client closes.
    bool echo = false;
    // Called on the server's thread once the request has been read, before
    // the reply: the client is then waiting for it.
    std::function<void()> beforeReply;

    // The bytes, then the tail repeats times, each followed by a pause of
    // delayMs: a flood, or a trickle.
    static HttpReply Endless(const std::string& bytes, const std::string& tail, uint64_t repeats, int delayMs = 0) {
        HttpReply reply;
        reply.bytes = bytes;
        reply.tail = tail;
        reply.tailRepeats = repeats;
        reply.tailDelay = delayMs;
        return reply;
    }
};

// A loopback HTTP/1.0 peer for tests. It listens on 127.0.0.1 at a port the
// system chooses and serves one connection at a time on its own thread: the
// n-th connection gets the n-th scripted reply, and connections beyond the
// script are closed at once. It records the bytes of every request it reads.
// Every wait is bounded, and the destructor stops and joins the thread.
class HttpServer {
public:
    HttpServer();
    ~HttpServer();

    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;

    void AddReply(const HttpReply& reply);
    // A reply of these bytes, sent at once after the request.
    void AddReply(const std::string& bytes);

    // The bytes of each request read so far, in connection order.
    std::vector<std::string> Requests();
    // Connections accepted so far.
    int Connections();
    // How many tails (HttpReply::tail) the server has handed to the
    // connections so far: what a flood sent before the client went away.
    uint64_t TailsSent() const { return tailsSent_; }

private:
    void Run();
    void Serve(int fd, const HttpReply& reply);
    // Reads the request head and body; false when the client went away.
    bool ReadRequest(int fd, std::string& request);
    // Sends all bytes; false when the client went away or the server stops.
    bool SendAll(int fd, const char* p, size_t n);
    // Waits until fd is readable; false on stop or after the bounded wait.
    bool WaitReadable(int fd);

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> tailsSent_{0};
    std::mutex mutex_;
    std::vector<HttpReply> script_;
    std::vector<std::string> requests_;
    int connections_ = 0;
    std::thread thread_;
};

}  // namespace ytest
