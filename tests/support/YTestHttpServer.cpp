/*
 * Runs a scripted HTTP peer for tests on its own thread. The constructor opens a loopback socket
 * and starts Run, which accepts one connection at a time, picks the reply with the connection's
 * index and hands both to Serve, then closes the connection. The script, recorded requests and
 * connection count are shared with the test's threads under mutex_, while stop_ and the tail
 * counter are atomics. A test must add a reply before the connection meant for it arrives.
 */
#include "tests/support/YTestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace ytest {

namespace {

// No single wait of the server lasts longer than this.
constexpr int kWaitLimitMs = 20000;
constexpr int kSliceMs = 20;

// Returns the offset just past the first empty line, whichever line ending it uses, or npos while
// the head is incomplete. For "GET / HTTP/1.0\r\n\r\n" the match is at 14 and the result is 18.
size_t HeadEnd(const std::string& s) {
    const size_t lf = s.find("\n\n");
    const size_t crlf = s.find("\r\n\r\n");
    if (lf == std::string::npos && crlf == std::string::npos) return std::string::npos;
    if (crlf == std::string::npos || (lf != std::string::npos && lf < crlf)) return lf + 2;
    return crlf + 4;
}

size_t ContentLength(const std::string& head) {
    std::string lower;
    for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading newline keeps a header such as X-Content-Length from matching. The pattern is 16
    // characters long and lowering the case moves no offset, so at + 16 is where the value starts
    // in head.
    const size_t at = lower.find("\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<size_t>(std::strtoul(head.c_str() + at + 16, nullptr, 10));
}

}  // namespace

HttpServer::HttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("test server: socket failed");
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof(a);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("test server: bind or listen failed");
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
}

HttpServer::~HttpServer() {
    stop_ = true;
    // The thread must have ended before listener_ is closed, because Run polls and accepts on it.
    thread_.join();
    ::close(listener_);
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::AddReply(const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(reply);
}

void HttpServer::AddReply(const std::string& bytes) {
    HttpReply reply;
    reply.bytes = bytes;
    AddReply(reply);
}

std::vector<std::string> HttpServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int HttpServer::Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool HttpServer::SendAll(int fd, const char* p, size_t n) {
    int waited = 0;
    while (n > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
        // test program, and MSG_DONTWAIT keeps a full socket buffer from blocking past a stop.
        const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            p += sent;
            n -= static_cast<size_t>(sent);
            // Progress resets the count, so the limit bounds one stretch without progress, 1000
            // slices of 20 ms, not the whole transfer.
            waited = 0;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        // The client is not reading: wait in slices, so that stopping the
        // server never waits for it.
        if (stop_ || waited >= kWaitLimitMs) return false;
        pollfd q{fd, POLLOUT, 0};
        ::poll(&q, 1, kSliceMs);
        waited += kSliceMs;
    }
    return true;
}

bool HttpServer::WaitReadable(int fd) {
    for (int waited = 0; waited < kWaitLimitMs && !stop_; waited += kSliceMs) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kSliceMs);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
    return false;
}

void HttpServer::Run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        HttpReply reply;
        bool scripted = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (connections_ < static_cast<int>(script_.size())) {
                // Copied under the lock, since AddReply may move the vector's elements while Serve
                // runs without it.
                reply = script_[static_cast<size_t>(connections_)];
                scripted = true;
            }
            // Unscripted connections count too: if one arrives while the script is empty, the
            // first reply added later has index 0 and is never served.
            ++connections_;
        }
        if (scripted) Serve(fd, reply);
        ::close(fd);
    }
}

bool HttpServer::ReadRequest(int fd, std::string& request) {
    char buffer[4096];
    size_t wanted = std::string::npos;
    for (;;) {
        if (wanted == std::string::npos) {
            const size_t end = HeadEnd(request);
            // Worked out once, as head length plus body length: a 40-byte head declaring 5 bytes
            // gives 45.
            if (end != std::string::npos) wanted = end + ContentLength(request.substr(0, end));
        }
        if (wanted != std::string::npos && request.size() >= wanted) return true;
        if (!WaitReadable(fd)) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        request.append(buffer, static_cast<size_t>(n));
    }
}

void HttpServer::Serve(int fd, const HttpReply& reply) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (reply.readRequest && !reply.echo) {
        std::string request;
        const bool whole = ReadRequest(fd, request);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded even when incomplete, and before the reply, so a client that has its answer
            // finds its request in Requests().
            requests_.push_back(request);
        }
        if (!whole) return;
        if (reply.beforeReply) reply.beforeReply();
    }
    if (reply.echo) {
        char buffer[4096];
        while (WaitReadable(fd)) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !SendAll(fd, buffer, static_cast<size_t>(n))) break;
        }
        return;
    }
    // Empty bytes give a piece of 0, but the loop is then not entered. 10 bytes in pieces of 4 go
    // out as 4, 4 and 2.
    const size_t piece = reply.pieceSize == 0 ? reply.bytes.size() : reply.pieceSize;
    for (size_t at = 0; at < reply.bytes.size(); at += piece) {
        const size_t n = std::min(piece, reply.bytes.size() - at);
        if (!SendAll(fd, reply.bytes.data() + at, n)) return;
        // A short pause lets each piece leave as its own segment.
        if (reply.pieceSize != 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.pieceDelay));
    }
    for (uint64_t i = 0; i < reply.tailRepeats && !reply.tail.empty(); ++i) {
        // SendAll looks at stop_ only when the socket takes no more, so a client that keeps
        // reading would otherwise hold up the destructor.
        if (stop_ || !SendAll(fd, reply.tail.data(), reply.tail.size())) return;
        ++tailsSent_;
        if (reply.tailDelay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.tailDelay));
    }
    if (reply.stall) {
        char buffer[256];
        // What arrives is discarded, and 20 seconds of silence end the stall as well.
        while (WaitReadable(fd)) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
    }
}

}  // namespace ytest
