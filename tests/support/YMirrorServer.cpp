/*
 * Answers HTTP requests for files held in memory by name: a file's size, name and MD5 as XML, its
 * signed statement, the checksum of a block, or a block followed by its checksum. A test's thread
 * adds files and sets delays, holds and faults, while Serve runs on the connections' threads;
 * mutex_ guards what they share. Serve copies the settings and the file under that lock, then
 * answers without it, so a slow reply blocks no setter. A request's index picks its fault from the
 * schedule, and the fault bends the reply.
 */
#include "tests/support/YMirrorServer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/YRefusedReplies.h"

namespace ytest {

namespace {

// A decimal field; false when it is missing, negative or not a number.
bool Number(const LoopbackRequest& request, const char* name, long long& value) {
    const std::string text = request.Field(name);
    // Eighteen digits always fit in a long long, so the conversion below cannot overflow. On
    // failure value keeps what it had.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::atoll(text.c_str());
    return true;
}

// The result stands between double quotes in an attribute, so '>' and the apostrophe can stay as
// they are.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

// Start comes in the body, once the members are built, because the accepting thread leads to
// Serve, which uses them.
MirrorServer::MirrorServer(uint16_t port, int idleLimitMs) : LoopbackServer(port, idleLimitMs) { Start(); }

// Release comes first, or a request held in Serve could sit out its 20 s. Stop is called here
// because the base destructor would do so only after this class's members and its Serve are gone.
MirrorServer::~MirrorServer() {
    Release();
    Stop();
}

void MirrorServer::AddFile(const std::string& name, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[name] = bytes;
    // The cached checksums are keyed by name and range, not by content, so a replaced file would
    // keep its old ones.
    blockHashes_.clear();
}

// root ends with '/' and relative does not: with "/srv/" and "a", the entry "b" is read from
// "/srv/a/b" and kept as "a/b". The mutex must not be held here, since AddFile takes it.
void MirrorServer::AddFolder(const std::string& root, const std::string& relative) {
    DIR* dir = ::opendir((root + relative).c_str());
    if (dir == nullptr) return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link is neither file nor folder here and is
        // skipped; a link to a parent folder cannot make the recursion endless.
        if (::lstat((root + path).c_str(), &st) != 0) continue;
        std::string bytes;
        if (S_ISDIR(st.st_mode))
            AddFolder(root, path);
        else if (S_ISREG(st.st_mode) && ReadWholeFile(root + path, bytes))
            AddFile(path, bytes);
    }
    ::closedir(dir);
}

void MirrorServer::ServeFolder(const std::string& folder) { AddFolder(folder + "/", ""); }

void MirrorServer::SetDelay(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    delayMs_ = ms;
}

void MirrorServer::AnswerInfoLast() {
    std::lock_guard<std::mutex> lock(mutex_);
    infoLast_ = true;
}

// The values replace those of whichever file is asked for; an empty one leaves its attribute out
// of the reply.
void MirrorServer::SetInfo(const std::string& size, const std::string& name, const std::string& md5) {
    std::lock_guard<std::mutex> lock(mutex_);
    infoOverridden_ = true;
    infoSize_ = size;
    infoName_ = name;
    infoMd5_ = md5;
}

// Entries match requests counted from the server's start, not from this call: after three
// requests, the next one takes entry 3. Requests past the end get kNone.
void MirrorServer::ScheduleFaults(const std::vector<Fault>& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    schedule_ = faults;
}

void MirrorServer::SetCorruptOffset(long long offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    corruptOffset_ = offset;
}

void MirrorServer::SetLowerCaseHashes(bool lower) {
    std::lock_guard<std::mutex> lock(mutex_);
    lowerCase_ = lower;
    // The cache holds digests in the letter case of the time they were worked out.
    blockHashes_.clear();
}

void MirrorServer::SetTrickle(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    trickleMs_ = ms;
}

long long MirrorServer::TrickledBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return trickled_;
}

void MirrorServer::SetLongHashLines(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    longHashLines_ = on;
}

// Call it before the request of that index arrives. One index is held at a time.
void MirrorServer::HoldAt(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdIndex_ = index;
    released_ = false;
}

void MirrorServer::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a thread between testing the flag and going to sleep cannot
        // miss the signal.
        released_ = true;
    }
    releasedSignal_.notify_all();
}

// Counts its 5 ms sleeps rather than reading a clock, so the real wait can exceed limitMs. A
// counted request has been read, but not necessarily answered.
bool MirrorServer::WaitForRequests(int count, int limitMs) {
    for (int waited = 0; RequestCount() < count; waited += 5) {
        if (waited >= limitMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The body needs at least one byte, since the head goes out only together with the first; the
// callers here pass XML or a checksum.
void MirrorServer::Trickle(Connection& connection, const std::string& body, int intervalMs) {
    // The first byte leaves with the head: every trickle that is served at
    // all sends one, however late the server thread runs after the request.
    std::string piece = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    for (char c : body) {
        piece += c;
        // Ends once the client has given up (or the server stops).
        if (!connection.Send(piece)) return;
        piece.clear();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++trickled_;
        }
        connection.Pause(intervalMs);
        if (!Running()) return;
    }
}

long long MirrorServer::EndlessBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return endless_;
}

// Without a Content-Length the client learns the end only from the close. The true body comes
// first, then filler of at most 4096 * 65536 bytes (256 MiB), whatever the piece size.
void MirrorServer::Endless(Connection& connection, const std::string& body, int intervalMs) {
    if (!connection.Send("HTTP/1.0 200 OK\r\n\r\n" + body)) return;
    // A flood in 64 KiB pieces, a trickle a byte at a time.
    const std::string piece(intervalMs > 0 ? 1 : 65536, 'x');
    for (int i = 0; i < 4096 * 65536 / int(piece.size()) && Running(); ++i) {
        if (!connection.Send(piece)) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            endless_ += (long long)piece.size();
        }
        if (intervalMs > 0) connection.Pause(intervalMs);
    }
}

// True means that the fault was handled here, even if sending failed, so the caller must send
// nothing more. The indexes 0 and 1 rely on the order of the RefusedReplies list.
bool MirrorServer::SendRefused(Connection& connection, Fault fault, const std::string& body) {
    if (fault != kLengthNoLength && fault != kTransferCoding) return false;
    connection.Send(RefusedReplies(body)[fault == kLengthNoLength ? 0 : 1].bytes);
    return true;
}

// Faults that concern only data blocks, such as kShortBody, end in the plain reply.
void MirrorServer::Answer(Connection& connection, Fault fault, const std::string& body, int intervalMs) {
    if (SendRefused(connection, fault, body)) return;
    if (fault == kEndless || fault == kEndlessTrickle)
        Endless(connection, body, fault == kEndless ? 0 : 20);
    else if (fault == kTrickle)
        Trickle(connection, body, intervalMs > 0 ? intervalMs : 20);
    else
        connection.Reply("200 OK", body);
}

void MirrorServer::Serve(const LoopbackRequest& request, int index, Connection& connection) {
    int delay;
    Fault fault;
    std::string file;
    bool found;
    long long corrupt;
    bool lower;
    bool infoOverridden;
    std::string infoSize, infoName, infoMd5;
    int trickle;
    bool longHashLines;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (index == holdIndex_)
            releasedSignal_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        // Read after the hold, which gives up the lock while it waits: settings changed during the
        // hold apply to the held request.
        delay = delayMs_;
        fault = size_t(index) < schedule_.size() ? schedule_[size_t(index)] : kNone;
        const std::string name = request.Field("filename");
        const auto it = name.find("..") == std::string::npos ? files_.find(name) : files_.end();
        found = it != files_.end();
        if (found) file = it->second;
        corrupt = corruptOffset_;
        lower = lowerCase_;
        infoOverridden = infoOverridden_;
        infoSize = infoSize_;
        infoName = infoName_;
        infoMd5 = infoMd5_;
        trickle = trickleMs_;
        longHashLines = longHashLines_;
    }
    connection.Pause(delay);
    auto hash = [lower](const std::string& bytes) {
        std::string hex = Md5Hex(bytes);
        if (lower)
            for (char& c : hex) c = char(std::tolower(static_cast<unsigned char>(c)));
        return hex;
    };
    // Tested before the lookup's result, so a scheduled k500 also answers for an unknown file.
    if (fault == k500) {
        connection.Reply("500 Internal Server Error", "Server error.");
        return;
    }
    if (!found) {
        connection.Reply("404 Not Found", "No such file.");
        return;
    }

    // The file itself must be present as well as its statement: for "a.bin" both "a.bin" and
    // "a.bin.signed", or the check above has already answered 404.
    if (request.Field("cmd") == "getsigned" && !request.HasField("start")) {
        std::string statement;
        bool signedFound;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto it = files_.find(request.Field("filename") + ".signed");
            signedFound = it != files_.end();
            if (signedFound) statement = it->second;
        }
        if (signedFound && (fault == kEndless || fault == kEndlessTrickle || fault == kLengthNoLength ||
                            fault == kTransferCoding))
            Answer(connection, fault, statement, trickle);
        else if (signedFound)
            connection.Reply("200 OK", statement);
        else
            connection.Reply("404 Not Found", "No signed statement of the file.");
        return;
    }
    long long start = 0;
    long long size = 0;
    // One of the two fields is enough to make this a block request, and the missing one then gives
    // a 400. With neither, even "gethash" gets the XML.
    if (!request.HasField("start") && !request.HasField("size")) {
        bool last;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A server made 300 ms ago then pauses 301 ms before it answers.
            last = infoLast_;
        }
        // Every earlier mirror was asked and answered since the server was made.
        if (last)
            connection.Pause(int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - made_)
                                     .count()) +
                             1);
        if (!infoOverridden) {
            infoSize = std::to_string(file.size());
            infoName = request.Field("filename");
            infoMd5 = hash(file);
        }
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<file";
        if (!infoSize.empty()) xml += " size=\"" + XmlEscape(infoSize) + "\"";
        if (!infoName.empty()) xml += " filename=\"" + XmlEscape(infoName) + "\"";
        if (!infoMd5.empty()) xml += " md5=\"" + XmlEscape(infoMd5) + "\"";
        Answer(connection, fault, xml + "/>\n", trickle);
        return;
    }
    if (!Number(request, "start", start) || !Number(request, "size", size)) {
        connection.Reply("400 Bad Request", "start and size must be decimal numbers.");
        return;
    }
    // Both ends are cut to the file: of 10 bytes, start 8 and size 5 give from 8 and count 2;
    // start 20 gives from 10 and count 0. substr would throw if from lay past the end.
    const size_t from = size_t(std::min<long long>(start, (long long)file.size()));
    const size_t count = size_t(std::min<long long>(size, (long long)(file.size() - from)));
    if (request.Field("cmd") == "gethash") {
        // The same block is asked for again and again by a repair; its
        // checksum is worked out once.
        const std::string key = request.Field("filename") + "|" + std::to_string(from) + "|" + std::to_string(count);
        std::string digest;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto known = blockHashes_.find(key);
            if (known != blockHashes_.end()) digest = known->second;
        }
        if (digest.empty()) {
            // Worked out without the lock; two threads may both do it, but they store the same
            // digest.
            digest = hash(file.substr(from, count));
            std::lock_guard<std::mutex> lock(mutex_);
            blockHashes_[key] = digest;
        }
        Answer(connection, fault, digest + (longHashLines ? " \n" : "\n"), trickle);
        return;
    }
    // Only this request's copy changes. The checksum sent with the block covers the inverted byte
    // and so agrees with it, while "gethash" and the XML still describe the true file.
    if (corrupt >= 0 && size_t(corrupt) < file.size()) file[size_t(corrupt)] = char(~file[size_t(corrupt)]);
    std::string data = file.substr(from, count);
    if (SendRefused(connection, fault, data + hash(data))) return;
    switch (fault) {
        case kBadChecksum:
            // The block is intact; the checksum is well formed but belongs to other bytes.
            connection.Reply("200 OK", data + hash(data + "x"));
            return;
        case kChecksumOnly:
            connection.Reply("200 OK", hash(data));
            return;
        case kShortBody:
            // The checksum is taken after the cut, so it fits the shorter block: 10 bytes become 5
            // and their own digest, and only the length shows the fault.
            data.resize(data.size() / 2);
            break;
        case kLongBody:
            // Sends 16 bytes too many, the file's own as far as they go: of 10 bytes, from 4 and
            // count 4 take the last 6 and add 14 'L'. The checksum covers them all.
            data = file.substr(from, count + 16);
            if (data.size() < count + 16) data.append(count + 16 - data.size(), 'L');
            break;
        case kTrickle:
            Trickle(connection, data + hash(data), trickle > 0 ? trickle : 20);
            return;
        default:
            break;
    }
    // An interval from SetTrickle slows data blocks without any fault, the short and long ones
    // too; XML and "gethash" replies use it only under kTrickle.
    if (trickle > 0)
        Trickle(connection, data + hash(data), trickle);
    else
        connection.Reply("200 OK", data + hash(data));
}

}  // namespace ytest
