#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/YLoopbackServer.h"

namespace ytest {

// The sample's update server on loopback: the two requests of the update
// protocol, on any path (the request path the installer derives from
// "updateaddress" is recorded, not checked):
//   ...?op=getindex                      the index document
//   ...?op=getupdate&updatename=<name>   the package whose file name without
//                                        extension is <name>
//   ...?op=getindexsignature             the index's signature
//   ...?op=getupdatesignature&updatename=<name>   the package's signature
// Anything else, and an unknown update name or a signature it has none of,
// is answered with 404.
//
// Ports: UpdateServer() listens on an ephemeral port (Port(), Address());
// UpdateServer(port) on a fixed one, as ysample-servers does. A test puts
// the address into the definition's "updateaddress" ("127.0.0.1:<port>/x")
// or sets the installer's server port.
//
// Content: SetIndex gives the index text, AddPackage a package's bytes;
// ServeFolder takes "index.xml" and every other file of a folder (the
// build's samples/server/updates), a "<file>.sig" as the signature of
// <file>. After SignWith(secret key) SetIndex and AddPackage sign what they
// are given with it (the maker's server); SetSignature gives a file's
// signature as it stands ("index.xml" for the index's), whatever the file.
//
// Faults: SetFault applies one fault to every request from now on;
// ScheduleFaults gives the faults of the requests numbered 0, 1, ... of this
// server (a request beyond the list, or kNone, gets the default fault).
//   k404, k500       that status, with a short text body
//   kNotXml          200 with a body that is no XML
//   kTruncated       200 whose Content-Length announces the whole reply but
//                    only its first half is sent before the close
//   kRedirects       302 to the same target with "&hop=<n>" appended, until
//                    RedirectCount() redirects (default 6) have been sent for
//                    one chain; then the real answer
//   kEarlyClose      the connection is closed without a byte of reply
//   kStall           nothing is sent; the connection stays open until the
//                    client gives up (or 30 s, or the server stops)
//   kEndless         200 announcing 10^12 bytes, then 64 KiB pieces without
//                    end (up to 256 MiB) until the client goes away;
//                    EndlessBytes() counts them
//   kEndlessTrickle  200 announcing the true answer's length, then a byte
//                    of it every 100 ms, and after it a byte every 100 ms
//                    without end, until the client goes away
class UpdateServer : public LoopbackServer {
public:
    enum Fault { kNone, k404, k500, kNotXml, kTruncated, kRedirects, kEarlyClose, kStall, kEndless, kEndlessTrickle };

    explicit UpdateServer(uint16_t port = 0, int idleLimitMs = kNoIdleLimit);
    ~UpdateServer() override;

    void SetIndex(const std::string& xml);
    // Sets the index "<updates" + rootAttributes + ">" + entries +
    // "</updates>" bound as the maker's index writer binds it: every entry
    // whose "filename" names a package this server has gets that package's
    // SHA-256 digest ("sha256") after its file name; its "size" stays as
    // given. Packages first, then this.
    void SetBoundIndex(const std::string& rootAttributes, const std::string& entries);
    void AddPackage(const std::string& fileName, const std::string& bytes);
    // Reads index.xml and the packages of the folder; false when the folder
    // has no index.xml.
    bool ServeFolder(const std::string& folder);
    void SignWith(const std::string& secretKey);
    void SetSignature(const std::string& fileName, const std::string& signature);

    void SetFault(Fault fault);
    void ScheduleFaults(const std::vector<Fault>& faults);
    void SetRedirectCount(int count);
    int RedirectCount();
    // The bytes of endless answers sent so far.
    long long EndlessBytes();

protected:
    void Serve(const LoopbackRequest& request, int index, Connection& connection) override;

private:
    // The answer without faults: status and body.
    std::pair<std::string, std::string> Answer(const LoopbackRequest& request);

    std::mutex mutex_;
    std::string index_;
    std::map<std::string, std::string> packages_;  // by name without extension
    std::string secretKey_;
    std::string indexSignature_;
    bool indexSigned_ = false;
    std::map<std::string, std::string> signatures_;  // by the package's name without extension
    Fault fault_ = kNone;
    std::vector<Fault> schedule_;
    int redirects_ = 6;
    long long endless_ = 0;
};

}  // namespace ytest
