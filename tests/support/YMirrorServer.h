#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/YLoopbackServer.h"

namespace ytest {

// A download mirror of the web downloader on loopback. Every request is a
// GET on any path whose query names the file ("filename", URL-encoded as
// the client sends it):
//   filename=F                             information: <file size="N"
//                                          filename="F" md5="MD5"/>
//   filename=F&start=S&size=N              chunk: the bytes S .. S+N-1 (cut
//                                          at the end of the file) directly
//                                          followed by their MD5
//   ...&start=S&size=N&cmd=gethash         block hash: the block's MD5 and a
//                                          line feed
//   ...&start=S&size=N&xxx=gethash         block data: as a chunk
//   filename=F&cmd=getsigned               the maker's signed statement of
//                                          the file: the file "F.signed"
//                                          (404 without one)
// An unknown file gets 404. MD5 texts are 32 upper-case hexadecimal digits
// (SetLowerCaseHashes: lower case).
//
// Ports: MirrorServer() listens on an ephemeral port; MirrorServer(port) on
// a fixed one. A test lists Url("/mirror") or Address() as a "mirror" of
// the downloader's definition; give each mirror its own server.
//
// Content: AddFile(name, bytes), or ServeFolder(folder), where a file name
// may hold folders ("downloads/SampleProduct.dat"); a name that climbs out
// of the folder ("..") is refused with 404.
//
// Delays and faults:
//   SetDelay(ms)          waits that long before every answer (a slower
//                         mirror for the mirror search)
//   AnswerInfoLast()      the information reply waits as long as the server
//                         has existed: slower, in a mirror search started
//                         after the server was made, than every mirror asked
//                         before it, however slowly the machine runs
//   SetInfo(...)          overrides the information reply: size, name, md5
//                         (an empty text leaves the attribute out)
//   ScheduleFaults({...}) the faults of the requests numbered 0, 1, ... of
//                         this server, kNone for a normal answer:
//     kBadChecksum        data with a checksum that does not match it
//     kChecksumOnly       a body of exactly 32 bytes: an MD5 and no data
//     kShortBody          half the bytes asked for, with their right MD5
//     kLongBody           the bytes asked for and 16 more, with their MD5
//     k500                status 500
//     kTrickle            the reply sent one byte at a time, a trickle
//                         interval apart (default 20 ms)
//     kEndless            an information, block hash or signed statement
//                         reply: its head (no length announced) and
//                         body, then 64 KiB pieces without end (up to
//                         256 MiB) until the client goes away;
//                         EndlessBytes() counts them
//     kEndlessTrickle     the same, a byte every 20 ms
//     kLengthNoLength     any reply, its body whole, with a length that is
//                         no length (RefusedReplies)
//     kTransferCoding     any reply, its body whole, in the chunked transfer
//                         coding beside a length (RefusedReplies)
//   SetCorruptOffset(n)   corrupt content: every chunk and block-data reply
//                         has the byte at offset n of the file inverted (with
//                         an MD5 that matches the sent bytes), while the
//                         information and the block hashes describe the true
//                         file; -1 (the default) serves the true file
//   SetTrickle(ms)        every chunk and block-data reply trickles, one
//                         byte every ms (0: none); TrickledBytes() counts
//                         the body bytes sent that way
//   SetLongHashLines(on)  block hashes are lines of 33 characters (the MD5
//                         and a blank)
//   HoldAt(index)         the request of that index waits, unanswered,
//                         until Release() (or 20 s, or the server stops);
//                         WaitForRequests(n) waits until n requests came
class MirrorServer : public LoopbackServer {
public:
    enum Fault {
        kNone,
        kBadChecksum,
        kChecksumOnly,
        kShortBody,
        kLongBody,
        k500,
        kTrickle,
        kEndless,
        kEndlessTrickle,
        kLengthNoLength,
        kTransferCoding,
    };

    explicit MirrorServer(uint16_t port = 0, int idleLimitMs = kNoIdleLimit);
    ~MirrorServer() override;

    void AddFile(const std::string& name, const std::string& bytes);
    // Reads every file below the folder, named by its path relative to it.
    void ServeFolder(const std::string& folder);

    void SetDelay(int ms);
    void AnswerInfoLast();
    void SetInfo(const std::string& size, const std::string& name, const std::string& md5);
    void ScheduleFaults(const std::vector<Fault>& faults);
    void SetCorruptOffset(long long offset);
    void SetLowerCaseHashes(bool lower);
    void SetTrickle(int ms);
    long long TrickledBytes();
    long long EndlessBytes();
    void SetLongHashLines(bool on);
    void HoldAt(int index);
    void Release();
    // False when the requests did not come within limitMs.
    bool WaitForRequests(int count, int limitMs = 20000);

protected:
    void Serve(const LoopbackRequest& request, int index, Connection& connection) override;

private:
    // Sends the reply with its body a byte at a time.
    void Trickle(Connection& connection, const std::string& body, int intervalMs);
    // Sends the reply's head and body, then pieces without end.
    void Endless(Connection& connection, const std::string& body, int intervalMs);
    // The information, block hash or signed statement reply, as the fault
    // has it.
    void Answer(Connection& connection, Fault fault, const std::string& body, int intervalMs);
    // Sends the reply in the form the fault refuses (kLengthNoLength,
    // kTransferCoding); false for another fault.
    static bool SendRefused(Connection& connection, Fault fault, const std::string& body);
    void AddFolder(const std::string& root, const std::string& relative);

    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    int delayMs_ = 0;
    const std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();
    bool infoLast_ = false;
    bool infoOverridden_ = false;
    std::string infoSize_, infoName_, infoMd5_;
    std::vector<Fault> schedule_;
    long long corruptOffset_ = -1;
    bool lowerCase_ = false;
    // Block checksums by "file|start|size", in the letter case served.
    std::map<std::string, std::string> blockHashes_;
    int trickleMs_ = 0;
    long long trickled_ = 0;
    long long endless_ = 0;
    bool longHashLines_ = false;
    int holdIndex_ = -1;
    bool released_ = false;
    std::condition_variable releasedSignal_;
};

}  // namespace ytest
