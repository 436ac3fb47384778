/*
 * Answers an update client's requests from an index, packages and signatures held in memory, and
 * spoils the replies on demand. The setters and Serve share this state under one mutex. Serve
 * copies the fault and the redirect limit under the lock, gets the true reply from Answer and
 * sends it with the lock released, so a slow or stalled reply does not block a test that changes
 * the content or reads a counter. Signatures are made as content arrives, so the key has to be
 * given before the index and the packages.
 */
#include "tests/support/YUpdateServer.h"

#include <dirent.h>

#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"

namespace ytest {

namespace {

// Cuts at the last dot: "tool.1.2.dat" gives "tool.1.2", and a name without a dot stays whole.
// Files that differ just in their extension therefore share one key, and the later one replaces
// the earlier.
std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// Start runs in this body, when the mutex, the maps and the Serve override are in place for the
// first request.
UpdateServer::UpdateServer(uint16_t port, int idleLimitMs) : LoopbackServer(port, idleLimitMs) { Start(); }

// Stopped here and not left to the base class: when the base destructor runs, the members and the
// override that Serve needs are already gone.
UpdateServer::~UpdateServer() { Stop(); }

void UpdateServer::SetIndex(const std::string& xml) {
    std::lock_guard<std::mutex> lock(mutex_);
    index_ = xml;
    // With a key, this replaces a signature given by SetSignature, so a deliberately wrong one
    // must be set after the index. Without a key, the earlier signature stays.
    if (!secretKey_.empty()) {
        indexSignature_ = YEd25519::Sign(secretKey_, xml.data(), xml.size());
        indexSigned_ = true;
    }
}

void UpdateServer::SetBoundIndex(const std::string& rootAttributes, const std::string& entries) {
    std::string bound = entries;
    {
        // The block releases the lock before the call of SetIndex below, which takes the same
        // non-recursive mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string key = "filename=\"";
        // The digest is inserted behind the position found, so that position stays valid, and the
        // search from one character further cannot meet the same attribute again.
        for (size_t at = bound.find(key); at != std::string::npos; at = bound.find(key, at + 1)) {
            const size_t end = bound.find('"', at + key.size());
            if (end == std::string::npos) break;
            // For filename="a.dat" found at 0, the key is 10 characters long and the closing quote
            // is at 15, so 5 characters are taken and looked up as "a". The digest then goes in at
            // 16, just after the quote.
            const auto found = packages_.find(WithoutExtension(bound.substr(at + key.size(), end - at - key.size())));
            if (found == packages_.end()) continue;
            const std::string& bytes = found->second;
            YString digest = YSHA256::HexText(YSHA256::Digest(bytes.data(), bytes.size()));
            std::string text;
            // Hex digits are ASCII, so narrowing each character loses nothing.
            for (int32 i = 0; i < digest.Length(); ++i) text += char(digest[i]);
            bound.insert(end + 1, " sha256=\"" + text + "\"");
        }
    }
    SetIndex("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates" + rootAttributes + ">" + bound + "</updates>");
}

void UpdateServer::AddPackage(const std::string& fileName, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    packages_[WithoutExtension(fileName)] = bytes;
    if (!secretKey_.empty())
        signatures_[WithoutExtension(fileName)] = YEd25519::Sign(secretKey_, bytes.data(), bytes.size());
}

void UpdateServer::SignWith(const std::string& secretKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keeps the key for later calls; content that is already held is not signed by this.
    secretKey_ = secretKey;
}

void UpdateServer::SetSignature(const std::string& fileName, const std::string& signature) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileName == "index.xml") {
        indexSignature_ = signature;
        // The flag, not the text, decides whether a signature is served, so an empty one is still
        // answered with 200 instead of 404.
        indexSigned_ = true;
    } else {
        signatures_[WithoutExtension(fileName)] = signature;
    }
}

bool UpdateServer::ServeFolder(const std::string& folder) {
    std::string index;
    if (!ReadWholeFile(folder + "/index.xml", index)) return false;
    SetIndex(index);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    // Held back until the folder is read: readdir gives no fixed order, and a package added after
    // its signature could sign over it.
    std::map<std::string, std::string> signatures;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        std::string bytes;
        // The index was read above, and the dot test also leaves out the folder entries "." and
        // "..".
        if (name == "index.xml" || name[0] == '.' || !ReadWholeFile(folder + "/" + name, bytes)) continue;
        // For "index.xml.sig" the suffix starts at 9, which leaves "index.xml", the name
        // SetSignature takes for the index. Names of up to four characters get 0 and count as
        // packages.
        const size_t suffix = name.size() > 4 ? name.size() - 4 : 0;
        if (suffix > 0 && name.compare(suffix, 4, ".sig") == 0)
            signatures[name.substr(0, suffix)] = bytes;
        else
            AddPackage(name, bytes);
    }
    ::closedir(dir);
    // The folder's own signatures stand, whatever SignWith would make.
    for (const auto& signature : signatures) SetSignature(signature.first, signature.second);
    return true;
}

void UpdateServer::SetFault(Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    fault_ = fault;
}

void UpdateServer::ScheduleFaults(const std::vector<Fault>& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The requests keep their numbers: a list given after two requests starts to act with its
    // third entry.
    schedule_ = faults;
}

void UpdateServer::SetRedirectCount(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    redirects_ = count;
}

long long UpdateServer::EndlessBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return endless_;
}

int UpdateServer::RedirectCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return redirects_;
}

// Returns copies, so the caller can send them after the lock is released.
std::pair<std::string, std::string> UpdateServer::Answer(const LoopbackRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string op = request.Field("op");
    if (op == "getindex") return {"200 OK", index_};
    if (op == "getupdate") {
        // The name is compared as the client sent it; "a.dat" does not find a package stored as
        // "a".
        const auto found = packages_.find(request.Field("updatename"));
        if (found != packages_.end()) return {"200 OK", found->second};
    }
    if (op == "getindexsignature" && indexSigned_) return {"200 OK", indexSignature_};
    if (op == "getupdatesignature") {
        const auto found = signatures_.find(request.Field("updatename"));
        if (found != signatures_.end()) return {"200 OK", found->second};
    }
    return {"404 Not Found", "No such update."};
}

void UpdateServer::Serve(const LoopbackRequest& request, int index, Connection& connection) {
    Fault fault;
    int redirects;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With the schedule {kNone, k404}, request 1 gets k404, while requests 0 and 2 get the
        // default fault.
        fault = size_t(index) < schedule_.size() && schedule_[size_t(index)] != kNone ? schedule_[size_t(index)]
                                                                                      : fault_;
        redirects = redirects_;
    }
    // A request of a redirect chain goes on with the chain.
    if (request.HasField("hop")) fault = kRedirects;
    switch (fault) {
        case k404:
            connection.Reply("404 Not Found", "Not found.");
            return;
        case k500:
            connection.Reply("500 Internal Server Error", "Server error.");
            return;
        case kNotXml:
            connection.Reply("200 OK", "This is not an XML document <<<");
            return;
        case kEarlyClose:
            return;
        case kStall:
            connection.Stall(30000);
            return;
        case kRedirects: {
            // A request without "hop" counts as hop 0. With a limit of 2, it is sent on to hop 1
            // and that one to hop 2, which is no longer below the limit and gets the real answer.
            const int hop = request.HasField("hop") ? std::atoi(request.Field("hop").c_str()) : 0;
            if (hop < redirects) {
                std::string query = request.query;
                const size_t at = query.find("&hop=");
                // The old hop goes before the new one is appended, or the query would collect one
                // for each redirect.
                if (at != std::string::npos) query.erase(at);
                const std::string location = Url(request.path + "?" + query + "&hop=" + std::to_string(hop + 1));
                connection.Reply("302 Found", "", "Location: " + location + "\r\n");
                return;
            }
            break;
        }
        default:
            break;
    }
    const std::pair<std::string, std::string> answer = Answer(request);
    if (fault == kEndless || fault == kEndlessTrickle) {
        const bool flood = fault == kEndless;
        const std::string length = flood ? "1000000000000" : std::to_string(answer.second.size());
        const std::string piece(flood ? 65536 : 1, 'x');
        // The status is 200 even where Answer found nothing. The header travels in the same send
        // as the first piece, so EndlessBytes counts it too.
        std::string next = "HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\n\r\n";
        // The product is 256 MiB: 4096 rounds of 64 KiB pieces, or one round per byte when
        // trickling. Running is asked in each round, so a stopping server leaves the loop.
        for (size_t i = 0; i < 4096 * 65536 / piece.size() && Running(); ++i) {
            // Trickling the answer "ab" sends a, b and then x without end, past the announced
            // length of 2.
            next += i < answer.second.size() && !flood ? std::string(1, answer.second[i]) : piece;
            if (!connection.Send(next)) return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                endless_ += (long long)next.size();
            }
            next.clear();
            if (!flood) connection.Pause(100);
        }
        return;
    }
    if (fault == kTruncated) {
        // An answer of 5 bytes sends 2 and announces 5.
        connection.Reply(answer.first, answer.second.substr(0, answer.second.size() / 2), "",
                         (long long)answer.second.size());
        return;
    }
    connection.Reply(answer.first, answer.second);
}

}  // namespace ytest
