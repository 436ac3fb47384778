#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ytest {

// One HTTP request as the server read it.
struct LoopbackRequest {
    std::string method;  // "GET", "POST"
    std::string target;  // the request line's target: path and query
    std::string path;    // the target before '?'
    std::string query;   // the target after the first '?', without it
    std::string head;    // the bytes of the request line and the headers
    std::string body;    // as many bytes as Content-Length said
    // Query pairs in order, names as sent, values percent-decoded.
    std::vector<std::pair<std::string, std::string>> fields;
    // The value of the first field of that name; empty when absent.
    std::string Field(const std::string& name) const;
    bool HasField(const std::string& name) const;
};

// Splits "a=1&b=x%20y" into pairs, decoding %XX in names and values.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& text);
// The upper-case hexadecimal MD5 of the bytes.
std::string Md5Hex(const std::string& bytes);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

// The base of the loopback servers of the sample (update, mirror, note).
//
// It listens on 127.0.0.1, on the port given or (0) on one the system
// chooses, and serves every connection on a thread of its own: it reads one
// request (head up to 64 KiB, body up to 16 MiB; a larger or broken request
// is closed unanswered), records it, and lets the endpoint answer. Every
// wait is bounded (a client that neither sends nor reads is dropped after
// 20 s); given an idle limit, the server stops by itself once no connection
// has come for that long, and the destructor stops it and joins every
// thread.
class LoopbackServer {
public:
    // How an endpoint answers one connection.
    class Connection {
    public:
        // Sends all bytes; false when the client went away or the server stops.
        bool Send(const std::string& bytes);
        // "HTTP/1.0 <status>", a Content-Length (of length, or of the body
        // when length is negative), the extra header lines, an empty line,
        // then the body.
        bool Reply(const std::string& status, const std::string& body, const std::string& headers = "",
                   long long length = -1);
        // Keeps the connection open, sending nothing, until the client
        // closes it, the server stops or the limit passes.
        void Stall(int limitMs);
        // Waits, ending early when the server stops.
        void Pause(int ms);

    private:
        friend class LoopbackServer;
        Connection(LoopbackServer& server, int fd) : server_(server), fd_(fd) {}
        LoopbackServer& server_;
        int fd_;
    };

    // No idle limit: the server runs until it is stopped, however slowly the
    // program it serves comes back.
    static constexpr int kNoIdleLimit = 0;

    // port 0: ephemeral. idleLimitMs: the server stops after that long
    // without a new connection.
    explicit LoopbackServer(uint16_t port = 0, int idleLimitMs = kNoIdleLimit);
    virtual ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return port_; }
    // "127.0.0.1:<port>".
    std::string Address() const;
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;

    // Every request read so far, in the order the server read them.
    std::vector<LoopbackRequest> Requests();
    int RequestCount();
    // Whether the accepting thread still runs (false after the idle limit).
    bool Running() const { return running_; }
    // Stops accepting and ends every connection; also done by the destructor.
    void Stop();

protected:
    // Starts the accepting thread; the derived class calls it last in its
    // constructor, so that no connection meets a half-built endpoint.
    void Start();
    // Answers one request; index counts the requests of this server from 0.
    virtual void Serve(const LoopbackRequest& request, int index, Connection& connection) = 0;

private:
    void Accept();
    void Handle(int fd);
    bool ReadRequest(int fd, LoopbackRequest& request);
    bool WaitReadable(int fd, int limitMs);

    int listener_ = -1;
    uint16_t port_ = 0;
    int idleLimitMs_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::vector<LoopbackRequest> requests_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers_;
    std::thread acceptor_;
};

}  // namespace ytest
