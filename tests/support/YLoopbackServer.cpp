/*
 * Serves HTTP/1.0 on the loopback address for tests: one thread accepts connections, and each
 * connection gets a thread of its own that reads one request, records it, hands it to Serve with a
 * Connection to answer through, and closes. The request list and the worker list are shared
 * between these threads under one mutex, while stop_ is polled by the waiting loops so that
 * shutdown needs no signal. Construction already binds and listens, so the port is known before
 * Start. Stop joins the acceptor first and the connections after it.
 */
#include "tests/support/YLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "crypto/YHashStream.h"
#include "crypto/YMD5Stream.h"
#include "core/YSharedBuffer.h"

namespace ytest {

namespace {

// Waits are cut into slices of this length, so a loop notices stop_ within about 20 ms instead of
// sitting out its whole limit.
constexpr int kSliceMs = 20;
// A client that neither sends nor reads for this long is dropped.
constexpr int kClientLimitMs = 20000;
// Checked only while the end of the head is still missing, so a head completed by the last read
// may exceed it by less than one read buffer.
constexpr size_t kMaxHead = 65536;
constexpr size_t kMaxBody = 16u << 20;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes percent escapes: "a%2Fb" becomes "a/b". A percent sign without two hex digits after it is
// kept as it stands, and so is a plus sign.
std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which bytes above 0x7F
    // would be where char is signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The first field of that name wins. An absent field and an empty one both give an empty string;
// HasField tells them apart.
std::string LoopbackRequest::Field(const std::string& name) const {
    for (const auto& field : fields)
        if (field.first == name) return field.second;
    return std::string();
}

bool LoopbackRequest::HasField(const std::string& name) const {
    for (const auto& field : fields)
        if (field.first == name) return true;
    return false;
}

// Splits before decoding, so an escaped "&" or "=" stays part of its name or value. "a=1&b" gives
// ("a","1") and ("b",""). Empty text gives no pairs, but a trailing "&" gives a last pair of two
// empty strings.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals == std::string::npos)
            out.emplace_back(Decode(pair), std::string());
        else
            out.emplace_back(Decode(pair.substr(0, equals)), Decode(pair.substr(equals + 1)));
        at = end + 1;
    }
    return out;
}

std::string Md5Hex(const std::string& bytes) {
    YMD5Stream md5(0);
    // Fed in pieces of at most 1 MiB, since Write takes a 32-bit length and the input may be
    // longer than that holds.
    for (size_t at = 0; at < bytes.size(); at += 1 << 20) {
        const size_t n = std::min(bytes.size() - at, size_t(1) << 20);
        md5.Write(bytes.data() + at, int32(n));
    }
    md5.Finish();
    const YSharedBuffer hex = YMD5StreamHex(md5).ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(hex.Data()), size_t(hex.Size()));
}

// Leaves out untouched when the file cannot be opened; an empty file succeeds with an empty
// string.
bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

// --- Connection ----------------------------------------------------------------

bool LoopbackServer::Connection::Send(const std::string& bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    int waited = 0;
    while (n > 0) {
        // MSG_NOSIGNAL turns a client that has gone into an error return instead of a SIGPIPE that
        // would end the test process. MSG_DONTWAIT keeps a full socket buffer from blocking past
        // stop_.
        const ssize_t sent = ::send(fd_, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            p += sent;
            n -= size_t(sent);
            // Progress resets the wait, so the limit bounds a client that reads nothing, not the
            // length of a slow transfer.
            waited = 0;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        if (server_.stop_ || waited >= kClientLimitMs) return false;
        pollfd q{fd_, POLLOUT, 0};
        ::poll(&q, 1, kSliceMs);
        waited += kSliceMs;
    }
    return true;
}

// A negative length announces the body's real size. Any other value is sent as given, so a 10-byte
// body announced as 100 looks to the client like a transfer cut short. Each line in headers must
// bring its own CRLF, as the blank line is added directly after them.
bool LoopbackServer::Connection::Reply(const std::string& status, const std::string& body,
                                       const std::string& headers, long long length) {
    std::string head = "HTTP/1.0 " + status + "\r\n";
    head += "Content-Length: " + std::to_string(length < 0 ? (long long)body.size() : length) + "\r\n";
    head += headers;
    head += "\r\n";
    return Send(head + body);
}

void LoopbackServer::Connection::Stall(int limitMs) {
    char buffer[256];
    for (int waited = 0; waited < limitMs && !server_.stop_; waited += kSliceMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) > 0) {
            // What arrives is read and thrown away, or the next poll would return at once for the
            // same bytes. Zero means the client closed its side, which ends the stall early.
            const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
            if (n == 0 || (n < 0 && errno != EINTR)) return;
        }
    }
}

void LoopbackServer::Connection::Pause(int ms) {
    for (int waited = 0; waited < ms && !server_.stop_; waited += kSliceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, ms - waited)));
}

// --- LoopbackServer ----------------------------------------------------------

LoopbackServer::LoopbackServer(uint16_t port, int idleLimitMs) : idleLimitMs_(idleLimitMs) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("loopback server: socket failed");
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below then reads back which it chose.
    a.sin_port = htons(port);
    socklen_t length = sizeof(a);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(listener_);
        // The socket had to be closed by hand first, because the destructor does not run for an
        // object whose constructor throws.
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    port_ = ntohs(a.sin_port);
}

LoopbackServer::~LoopbackServer() {
    // The acceptor polls the listener until it is joined, so the descriptor may be closed only
    // after this.
    Stop();
    ::close(listener_);
}

void LoopbackServer::Start() {
    // Set before the thread exists; set afterwards, it could overwrite the false that Accept
    // stores when it ends.
    running_ = true;
    acceptor_ = std::thread([this] { Accept(); });
}

// With the acceptor joined, no further worker can be added. The list is then moved out under the
// lock but joined without it, since a worker still in Handle needs the mutex to record its request
// and would otherwise deadlock. A second call finds nothing left to join.
void LoopbackServer::Stop() {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::list<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (Worker& worker : workers) worker.thread.join();
}

std::string LoopbackServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string LoopbackServer::Url(const std::string& path) const { return "http://" + Address() + path; }

std::vector<LoopbackRequest> LoopbackServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int LoopbackServer::RequestCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(requests_.size());
}

// Runs until stopped or until no client has come for idleLimitMs_. Each empty poll adds 20 ms and
// each accepted connection resets the sum, so a limit of 100 ends after five empty polls in a row.
void LoopbackServer::Accept() {
    int idle = 0;
    while (!stop_ && (idleLimitMs_ == kNoIdleLimit || idle < idleLimitMs_)) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) {
            idle += kSliceMs;
            continue;
        }
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        idle = 0;
        std::lock_guard<std::mutex> lock(mutex_);
        // Threads that have ended are joined here, so that a long run keeps
        // only the connections that are still open.
        for (auto it = workers_.begin(); it != workers_.end();) {
            // The flag is set after Handle has returned, so this join cannot wait for a thread
            // that wants the mutex held here.
            if (*it->done) {
                it->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
        // Shared by the thread and its list entry, so the flag lives as long as either needs it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back(Worker{std::thread([this, fd, done] {
                                      Handle(fd);
                                      *done = true;
                                  }),
                                  done});
    }
    running_ = false;
}

bool LoopbackServer::WaitReadable(int fd, int limitMs) {
    for (int waited = 0; waited < limitMs && !stop_; waited += kSliceMs) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kSliceMs);
        // A hang-up or socket error also counts as readable; the recv that follows tells which it
        // was.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
    return false;
}

// Collects bytes until the blank line and then the announced body are there. False when the client
// closes early, stays silent too long, exceeds a size limit or sends a malformed first line.
bool LoopbackServer::ReadRequest(int fd, LoopbackRequest& request) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            const size_t lf = data.find("\n\n");
            const size_t crlf = data.find("\r\n\r\n");
            if (lf != std::string::npos && (crlf == std::string::npos || lf < crlf))
                headEnd = lf + 2;
            else if (crlf != std::string::npos)
                headEnd = crlf + 4;
            if (headEnd == std::string::npos && data.size() > kMaxHead) return false;
            if (headEnd != std::string::npos) {
                request.head = data.substr(0, headEnd);
                const std::string lower = Lower(request.head);
                // The leading newline ties the match to the start of a header line. The search
                // text is 16 characters long, hence the offset to the number. A 60-byte head
                // announcing 5 bytes makes wanted 65.
                const size_t at = lower.find("\ncontent-length:");
                const unsigned long long length =
                    at == std::string::npos ? 0 : std::strtoull(lower.c_str() + at + 16, nullptr, 10);
                if (length > kMaxBody) return false;
                wanted = headEnd + size_t(length);
            }
        }
        if (headEnd != std::string::npos && data.size() >= wanted) break;
        if (!WaitReadable(fd, kClientLimitMs)) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.append(buffer, size_t(n));
    }
    // Bytes past the announced length are dropped, since a connection carries one request.
    request.body = data.substr(headEnd, wanted - headEnd);
    const std::string line = request.head.substr(0, request.head.find('\n'));
    const size_t first = line.find(' ');
    // "GET /a?x=1 HTTP/1.0" splits at its two spaces into method and target; a line without the
    // second space is refused. The path stays undecoded, only the query's fields are decoded.
    const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (second == std::string::npos) return false;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    const size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) request.query = request.target.substr(question + 1);
    request.fields = ParseForm(request.query);
    return true;
}

void LoopbackServer::Handle(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    LoopbackRequest request;
    if (ReadRequest(fd, request)) {
        int index;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Taken in the same locked step as the append, so index is the request's position in
            // Requests(). Recording before Serve means a client that has its answer finds the
            // request already counted.
            index = int(requests_.size());
            requests_.push_back(request);
        }
        Connection connection(*this, fd);
        // Runs without the lock, so several requests may be in Serve at once.
        Serve(request, index, connection);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace ytest
