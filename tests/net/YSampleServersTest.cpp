// The sample's loopback servers (update, mirror, note) as the framework's
// HTTP client and note submission meet them: every endpoint, every fault
// mode and the redirect counts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "net/YHTTPStream.h"
#include "net/YSubmitNote.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YMirrorServer.h"
#include "tests/support/YNoteServer.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUpdateServer.h"

namespace {

using ytest::Md5Hex;
using ytest::Text;
using ytest::Utf8;

// The outcome of one GET, so that a test can compare a refusal and an exception in the same way.
// The defaults are what remains when an exception comes before the status is read, so a status of
// -1 with a filled error means that no reply header was accepted.
struct Reply {
    bool ok = false;
    int status = -1;
    long long length = 0;
    std::string body;
    std::string error;  // the message of an exception, else empty
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Runs one GET against the loopback server and turns a YException into reply.error, so tests of
// failing connections need no try block of their own. The fields become the query in the given
// order; an empty list is passed as a null pointer.
Reply Fetch(ytest::LoopbackServer& server, const std::string& path, const Fields& fields, int redirects = 5,
            int readTimeoutMs = 10000) {
    Reply reply;
    try {
        YHTTPStream http;
        YNameValueList list;
        for (const auto& f : fields) list.Add(new YNameValue(Text(f.first), Text(f.second)));
        http.Get(YString("127.0.0.1"), Text(path), fields.empty() ? nullptr : &list, server.Port());
        // The time-outs have to be in place before Execute. Only the second varies: the stall test
        // lowers it to 200 ms, so that it need not wait the full ten seconds.
        http.SetTimeouts(10000, readTimeoutMs);
        reply.ok = http.Execute(redirects);
        reply.status = http.GetStatus();
        reply.length = http.GetSize();
        char buffer[65536];
        // Read gives the number of bytes it delivered, and zero or less ends the loop. Appending
        // by that count keeps zero bytes in the body and copes with replies longer than the
        // buffer.
        int32 n;
        while ((n = http.Read(buffer, sizeof(buffer))) > 0) reply.body.append(buffer, size_t(n));
    } catch (const YException& e) {
        // Whatever was filled in before the exception stays in the reply, including a body read in
        // part.
        reply.error = Utf8(e.Message());
    }
    return reply;
}

// Cuts the head before its first newline. Without a newline, find gives npos and substr returns
// the whole head. Only the newline and what follows it go, so the expected lines below hold just
// if the recorded head has no carriage return there.
std::string RequestLine(const ytest::LoopbackRequest& request) {
    return request.head.substr(0, request.head.find('\n'));
}

bool IsXml(const std::string& text) {
    YMemoryStream stream;
    stream.Write(text.data(), int32(text.size()));
    // Writing leaves the position at the end of the stream; without this seek Load would start
    // after the text.
    stream.Seek(0, YStream::kBegin);
    YXmlItem item;
    try {
        // A false result and an exception from the parser count alike as not XML.
        return item.Load(stream);
    } catch (const YException&) {
        return false;
    }
}

// The entry fits the package of SetUp: "PKG1" has the four bytes named by size, and its file is
// u-1.dat, which a client asks for as updatename=u-1.
const std::string kIndex =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates><update name=\"U\" time=\"2027-01-01 00:00:00.000\" "
    "size=\"4\" filename=\"u-1.dat\"/></updates>\n";

// googletest builds a new fixture for each test, so recorded requests, faults and signatures set
// in one test do not reach the next.
class YUpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetIndex(kIndex);
        server.AddPackage("u-1.dat", "PKG1");
    }
    Reply Index() { return Fetch(server, "/sampleupdatemac/", {{"op", "getindex"}}); }
    ytest::UpdateServer server;
};

TEST_F(YUpdateServerTest, AnswersTheIndexAndPackagesOnAnyPath) {
    Reply index = Index();
    EXPECT_TRUE(index.ok);
    EXPECT_EQ(index.body, kIndex);
    Reply package = Fetch(server, "/x/", {{"op", "getupdate"}, {"updatename", "u-1"}});
    EXPECT_TRUE(package.ok);
    EXPECT_EQ(package.body, "PKG1");
    Reply unknown = Fetch(server, "/x/", {{"op", "getupdate"}, {"updatename", "u-2"}});
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.status, 404);

    const std::vector<ytest::LoopbackRequest> requests = server.Requests();
    // An assertion and not an expectation, since the lines below index into the list. The request
    // answered with 404 is recorded too, which makes three.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(RequestLine(requests[0]), "GET /sampleupdatemac/?op=getindex HTTP/1.0");
    EXPECT_EQ(requests[1].Field("updatename"), "u-1");
    EXPECT_EQ(requests[1].path, "/x/");
}

// The digest of "PKG1" (sha256sum) goes after the file name of its entry;
// an entry of a package the server lacks stays as it is.
TEST_F(YUpdateServerTest, ABoundIndexNamesTheDigestOfEachPackageItHas) {
    // The file name stands between two other attributes here, so the expected text shows that the
    // digest goes directly behind it and not to the end of the entry.
    server.SetBoundIndex(" product=\"p\"", "<update size=\"4\" filename=\"u-1.dat\" name=\"U\"/>"
                                             "<update filename=\"gone.dat\"/>");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates product=\"p\"><update size=\"4\" "
              "filename=\"u-1.dat\" sha256=\"f99782f6bb98bf6e90b6c3f21094bbcfbeb384c96b26c7daab7402708f421a83\" "
              "name=\"U\"/><update filename=\"gone.dat\"/></updates>",
              Index().body);
}

TEST_F(YUpdateServerTest, EachFaultModeReachesTheClient) {
    struct Case {
        ytest::UpdateServer::Fault fault;
        bool ok;
        int status;
        // An empty text means that the fetch must end without an exception.
        const char* error;
    };
    // Broken content is no failure to the HTTP client: the not-XML and truncated replies both come
    // back as ok with 200. Finding such damage is left to whoever parses or checks the body.
    const Case cases[] = {
        {ytest::UpdateServer::k404, false, 404, ""},
        {ytest::UpdateServer::k500, false, 500, ""},
        {ytest::UpdateServer::kNotXml, true, 200, ""},
        {ytest::UpdateServer::kTruncated, true, 200, ""},
        {ytest::UpdateServer::kEarlyClose, false, -1, "Invalid HTTP reply header."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        server.SetFault(c.fault);
        const Reply reply = Index();
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.ok, c.ok);
        // The status is compared only where no exception is expected, so the -1 in the early-close
        // row takes no part in the test.
        if (c.error[0] == 0) {
            EXPECT_EQ(reply.status, c.status);
        }
        if (c.fault == ytest::UpdateServer::kNotXml) {
            EXPECT_FALSE(IsXml(reply.body));
        }
        if (c.fault == ytest::UpdateServer::kTruncated) {
            // The announced length is that of the whole index while only the first half arrives,
            // rounded down for an odd size. Comparing length with body size is thus how a caller
            // can tell a cut reply.
            EXPECT_EQ(reply.length, (long long)kIndex.size());
            EXPECT_EQ(reply.body, kIndex.substr(0, kIndex.size() / 2));
        }
    }
}

TEST_F(YUpdateServerTest, StalledReplyEndsInTheClientsReadTimeOut) {
    server.SetFault(ytest::UpdateServer::kStall);
    const auto start = std::chrono::steady_clock::now();
    const Reply reply = Fetch(server, "/x/", {{"op", "getindex"}}, 5, 200);
    EXPECT_FALSE(reply.error.empty());
    // Ten seconds is the read time-out Fetch uses by default, so staying below it shows that the
    // 200 ms given here ended the wait. The wide margin keeps a slow machine from failing the
    // test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(YUpdateServerTest, RedirectChainsOfEachLengthAgainstABudgetOfFive) {
    for (int redirects = 0; redirects <= 6; ++redirects) {
        SCOPED_TRACE(redirects);
        // A new server for each length lets RequestCount start from zero.
        ytest::UpdateServer chain;
        chain.SetIndex(kIndex);
        chain.SetFault(ytest::UpdateServer::kRedirects);
        chain.SetRedirectCount(redirects);
        const Reply reply = Fetch(chain, "/u/", {{"op", "getindex"}});
        // The client follows at most five; the sixth redirect ends the chain.
        const int followed = std::min(redirects, 5);
        // The first request comes on top of the followed redirects. A chain of 5 gives 6 requests
        // and ends with 200; a chain of 6 also gives 6 requests, but the last answer is still a
        // 302 and the fetch is not ok.
        EXPECT_EQ(chain.RequestCount(), followed + 1);
        EXPECT_EQ(reply.ok, redirects <= 5);
        EXPECT_EQ(reply.status, redirects <= 5 ? 200 : 302);
        if (redirects <= 5) {
            EXPECT_EQ(reply.body, kIndex);
        }
        const std::vector<ytest::LoopbackRequest> requests = chain.Requests();
        // With a chain of zero the single request is the original one and carries no hop field.
        if (followed > 0) {
            EXPECT_EQ(RequestLine(requests.back()),
                      "GET /u/?op=getindex&hop=" + std::to_string(followed) + " HTTP/1.0");
        }
    }
    // The default chain is six redirects long: one more than the budget.
    EXPECT_EQ(server.RedirectCount(), 6);
}

TEST_F(YUpdateServerTest, ScheduledFaultsHitTheirRequestsOnly) {
    // Each request uses up one entry in order, and kNone takes a place as a normal reply. Once the
    // list is used up, as for the fourth request, the server answers normally again.
    server.ScheduleFaults({ytest::UpdateServer::k500, ytest::UpdateServer::kNone, ytest::UpdateServer::k404});
    EXPECT_EQ(Index().status, 500);
    EXPECT_EQ(Index().status, 200);
    EXPECT_EQ(Index().status, 404);
    EXPECT_EQ(Index().status, 200);
}

TEST_F(YUpdateServerTest, ServesTheBuildsUpdateFolder) {
    ytest::WriteFile("updates/index.xml", kIndex);
    ytest::WriteFile("updates/sample-1.1.dat", "ONE");
    ytest::UpdateServer folder;
    ASSERT_TRUE(folder.ServeFolder(ytest::TempDir() + "/updates"));
    EXPECT_EQ(Fetch(folder, "/", {{"op", "getindex"}}).body, kIndex);
    // The name is asked for without .dat, and the dot inside "1.1" must survive the lookup.
    EXPECT_EQ(Fetch(folder, "/", {{"op", "getupdate"}, {"updatename", "sample-1.1"}}).body, "ONE");
    EXPECT_FALSE(folder.ServeFolder(ytest::TempDir() + "/missing"));
}

TEST_F(YUpdateServerTest, ServesSignaturesOfItsOwnKeyOrOfTheFolderAndNoneItHasNot) {
    const std::string secret(32, '\x11');
    // Checks ok first, so the body of an error reply is not tried as a signature. The public key
    // is derived from the same secret the server signs with, and the signature is compared in its
    // raw form as the body delivers it.
    const auto Verifies = [&](const std::string& bytes, const Reply& signature) {
        return signature.ok &&
               YEd25519::Verify(YEd25519::PublicKeyOf(secret), bytes.data(), bytes.size(), signature.body);
    };
    // The index and the package exist from SetUp, but with no key and no signature set, asking for
    // a signature gives 404 instead of an empty body.
    EXPECT_EQ(Fetch(server, "/", {{"op", "getindexsignature"}}).status, 404);
    EXPECT_EQ(Fetch(server, "/", {{"op", "getupdatesignature"}, {"updatename", "u-1"}}).status, 404);

    // Index and package are set again with the same contents after the key, so the test does not
    // depend on a key reaching contents that were set before it.
    server.SignWith(secret);
    server.SetIndex(kIndex);
    server.AddPackage("u-1.dat", "PKG1");
    EXPECT_TRUE(Verifies(kIndex, Fetch(server, "/", {{"op", "getindexsignature"}})));
    EXPECT_TRUE(Verifies("PKG1", Fetch(server, "/", {{"op", "getupdatesignature"}, {"updatename", "u-1"}})));
    EXPECT_EQ(Fetch(server, "/", {{"op", "getupdatesignature"}, {"updatename", "u-2"}}).status, 404);
    // SetSignature takes the file name with its extension, while the request names the package
    // without it. The given text is served as it stands, even though it is no valid signature.
    server.SetSignature("u-1.dat", "not one");
    EXPECT_EQ(Fetch(server, "/", {{"op", "getupdatesignature"}, {"updatename", "u-1"}}).body, "not one");

    ytest::WriteFile("updates/index.xml", kIndex);
    // In a folder a signature is a file beside the signed one, with .sig added to the full name.
    // This server gets no key, so the texts below can only come from those files.
    ytest::WriteFile("updates/index.xml.sig", "INDEX SIGNATURE");
    ytest::WriteFile("updates/sample-1.1.dat", "ONE");
    ytest::WriteFile("updates/sample-1.1.dat.sig", "ONE'S SIGNATURE");
    ytest::UpdateServer folder;
    ASSERT_TRUE(folder.ServeFolder(ytest::TempDir() + "/updates"));
    EXPECT_EQ(Fetch(folder, "/", {{"op", "getindexsignature"}}).body, "INDEX SIGNATURE");
    EXPECT_EQ(Fetch(folder, "/", {{"op", "getupdatesignature"}, {"updatename", "sample-1.1"}}).body,
              "ONE'S SIGNATURE");
    // The extension must not be part of the requested name: the file exists, yet asking for it
    // with .dat gives 404.
    EXPECT_EQ(Fetch(folder, "/", {{"op", "getupdate"}, {"updatename", "sample-1.1.dat"}}).status, 404);
}

// --- Mirror ------------------------------------------------------------------

class YMirrorServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The letters repeat every 26 bytes, which does not divide the block size of 1024: offset
        // 0 holds 'a' and offset 1024 holds 'k', as 1024 % 26 is 10. A block served from the wrong
        // offset therefore shows in the comparison.
        for (int i = 0; i < 3000; ++i) file += char('a' + i % 26);
        mirror.AddFile("downloads/Sample.dat", file);
    }
    // Takes the fields by value, so putting the file name in front leaves the caller's list alone.
    // With no further fields the mirror answers with the file information, otherwise with a chunk
    // or a hash.
    Reply Get(Fields fields) {
        fields.insert(fields.begin(), {"filename", "downloads/Sample.dat"});
        return Fetch(mirror, "/mirror", fields);
    }
    std::string file;
    ytest::MirrorServer mirror;
};

TEST_F(YMirrorServerTest, InformationNamesSizeFileAndMd5) {
    const Reply info = Get({});
    ASSERT_TRUE(info.ok);
    YMemoryStream stream;
    stream.Write(info.body.data(), int32(info.body.size()));
    stream.Seek(0, YStream::kBegin);
    YXmlItem root;
    ASSERT_TRUE(root.Load(stream));
    EXPECT_EQ(Utf8(root.GetAttribute(YString("size"), YString())), "3000");
    EXPECT_EQ(Utf8(root.GetAttribute(YString("filename"), YString())), "downloads/Sample.dat");
    EXPECT_EQ(Utf8(root.GetAttribute(YString("md5"), YString())), Md5Hex(file));
    // The client encodes the name; the server decodes it.
    EXPECT_EQ(RequestLine(mirror.Requests()[0]), "GET /mirror?filename=downloads%2FSample%2Edat HTTP/1.0");

    // The size given here replaces the real 3000, and the empty file name and MD5 drop their
    // attributes from the reply.
    mirror.SetInfo("0", "", "");
    EXPECT_EQ(Get({}).body, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<file size=\"0\"/>\n");
}

TEST_F(YMirrorServerTest, ChunksHashesAndBlockData) {
    struct Case {
        Fields fields;
        std::string body;
    };
    // A chunk is the data followed by its MD5. In the second case the range runs past the end, so
    // only the last 10 of the 3000 bytes come, and the hash covers just those. With cmd=gethash
    // only the hash and a newline come; the same value under the field name xxx has no effect and
    // yields a normal chunk.
    const std::vector<Case> cases = {
        {{{"start", "10"}, {"size", "100"}}, file.substr(10, 100) + Md5Hex(file.substr(10, 100))},
        {{{"start", "2990"}, {"size", "65536"}}, file.substr(2990) + Md5Hex(file.substr(2990))},
        {{{"start", "0"}, {"size", "1024"}, {"cmd", "gethash"}}, Md5Hex(file.substr(0, 1024)) + "\n"},
        {{{"start", "0"}, {"size", "1024"}, {"xxx", "gethash"}}, file.substr(0, 1024) + Md5Hex(file.substr(0, 1024))},
    };
    for (const Case& c : cases) {
        const Reply reply = Get(c.fields);
        EXPECT_TRUE(reply.ok);
        EXPECT_EQ(reply.body, c.body) << c.fields[0].second;
    }
    mirror.SetLowerCaseHashes(true);
    std::string lower = Md5Hex(file.substr(0, 5));
    // The cast matters because tolower is undefined for a negative char value.
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Get({{"start", "0"}, {"size", "5"}, {"cmd", "gethash"}}).body, lower + "\n");
}

TEST_F(YMirrorServerTest, FaultScheduleShapesEachReply) {
    mirror.ScheduleFaults({ytest::MirrorServer::kBadChecksum, ytest::MirrorServer::kChecksumOnly,
                           ytest::MirrorServer::kShortBody, ytest::MirrorServer::kLongBody,
                           ytest::MirrorServer::k500, ytest::MirrorServer::kNone});
    const Fields chunk = {{"start", "100"}, {"size", "64"}};
    const std::string data = file.substr(100, 64);

    const Reply bad = Get(chunk);
    // Stops the test on a shorter body, since substr(64) would throw if fewer than 64 bytes had
    // come. The full reply is 64 bytes of data and 32 hexadecimal digits.
    ASSERT_EQ(bad.body.size(), 64u + 32u);
    EXPECT_EQ(bad.body.substr(0, 64), data);
    EXPECT_NE(bad.body.substr(64), Md5Hex(data));
    EXPECT_EQ(Get(chunk).body, Md5Hex(data));
    // The short and the long reply carry a hash that fits the bytes actually sent: 32 here and 80
    // below, instead of 64. A client that checks only the hash would accept both, so it has to
    // compare the length as well.
    EXPECT_EQ(Get(chunk).body, data.substr(0, 32) + Md5Hex(data.substr(0, 32)));
    const std::string longer = file.substr(100, 80);
    EXPECT_EQ(Get(chunk).body, longer + Md5Hex(longer));
    const Reply error = Get(chunk);
    EXPECT_FALSE(error.ok);
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(Get(chunk).body, data + Md5Hex(data));
}

TEST_F(YMirrorServerTest, CorruptContentKeepsTheTrueHashes) {
    mirror.SetCorruptOffset(1500);
    std::string corrupt = file;
    // Inverting all bits makes sure that the byte differs from the original. Offset 1500 lies in
    // the second block of 1024, at position 476.
    corrupt[1500] = char(~corrupt[1500]);
    const std::string block = corrupt.substr(1024, 1024);
    // The hash behind a chunk is made from the corrupted bytes, so the chunk looks intact by
    // itself. Only the gethash reply and the file information still give the hashes of the true
    // content and reveal the damage.
    EXPECT_EQ(Get({{"start", "1024"}, {"size", "1024"}}).body, block + Md5Hex(block));
    EXPECT_EQ(Get({{"start", "1024"}, {"size", "1024"}, {"xxx", "gethash"}}).body, block + Md5Hex(block));
    EXPECT_EQ(Get({{"start", "1024"}, {"size", "1024"}, {"cmd", "gethash"}}).body,
              Md5Hex(file.substr(1024, 1024)) + "\n");
    EXPECT_NE(Get({}).body.find(Md5Hex(file)), std::string::npos);
}

TEST_F(YMirrorServerTest, UnknownOrClimbingNamesAndBadRangesAreRefused) {
    // The climbing name is registered on purpose: its 404 then comes from the form of the name and
    // not from a missing entry.
    mirror.AddFile("../secret", "no");
    for (const char* name : {"missing.dat", "../secret"}) {
        const Reply reply = Fetch(mirror, "/", {{"filename", name}});
        EXPECT_EQ(reply.status, 404) << name;
    }
    // A negative start and a size that is no number give 400, unlike a range past the end, which
    // is shortened.
    EXPECT_EQ(Get({{"start", "-5"}, {"size", "10"}}).status, 400);
    EXPECT_EQ(Get({{"start", "5"}, {"size", "ten"}}).status, 400);
}

TEST_F(YMirrorServerTest, DelayedMirrorAnswersLater) {
    ytest::MirrorServer slow;
    slow.AddFile("f", "x");
    slow.SetDelay(150);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Fetch(slow, "/", {{"filename", "f"}}).ok);
    // Only the lower limit is tested, as a busy machine may add any amount of time to the delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST(YMirrorServerFolderTest, ServesFilesBelowTheFolderByRelativeName) {
    ytest::WriteFile("mirror/downloads/SampleProduct.dat", "DATA");
    ytest::MirrorServer mirror;
    mirror.ServeFolder(ytest::TempDir() + "/mirror");
    const Reply reply = Fetch(mirror, "/", {{"filename", "downloads/SampleProduct.dat"}, {"start", "1"}, {"size", "2"}});
    EXPECT_EQ(reply.body, "AT" + Md5Hex("AT"));
}

// --- Note ----------------------------------------------------------------------

TEST(YNoteServerTest, PostedNoteIsRecordedWithItsFieldsInOrder) {
    ytest::NoteServer server;
    // Of the empty arguments only the email shows up in the posted form, as an empty field; the
    // others are left out, hence four fields.
    YSubmitNote(Text(server.Url("/submitnoteprog.php")), YString("UNINSTALLATION - Sample Product"), YString("k"),
                YString("Too slow"), YString(""), YString(""), YString(""), false);
    const std::vector<ytest::NoteServer::Note> notes = server.Notes();
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_EQ(notes[0].fields.size(), 4u);
    const char* names[] = {"email", "text", "subject", "hash"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(notes[0].fields[i].first, names[i]);
    EXPECT_EQ(notes[0].fields[1].second, "Too slow");
    EXPECT_EQ(notes[0].fields[2].second, "UNINSTALLATION - Sample Product");
    // The hash field is the MD5 of the key directly followed by the subject, with nothing between
    // them.
    EXPECT_EQ(notes[0].fields[3].second, Md5Hex("kUNINSTALLATION - Sample Product"));
    // rfind with position 0 looks only at the start of the body, so this is a test for the prefix.
    EXPECT_EQ(notes[0].body.rfind("email=&text=", 0), 0u);
    EXPECT_EQ(server.Requests()[0].method, "POST");
}

TEST(YNoteServerTest, AnswersEmptyWithTextOrNotAtAll) {
    ytest::NoteServer server;
    // Turns both outcomes of a submission into text: "accepted" when the call returns, else the
    // message of its exception. An empty answer counts as success, and a text in the answer
    // becomes that message.
    auto post = [&]() -> std::string {
        try {
            YSubmitNote(Text(server.Url("/submitnoteprog.php")), YString("s"), YString("k"), YString("t"),
                        YString("e"), YString(""), YString(""), false);
            return "accepted";
        } catch (const YException& e) {
            return Utf8(e.Message());
        }
    };
    EXPECT_EQ(post(), "accepted");
    server.SetAnswer(ytest::NoteServer::kText);
    server.SetAnswerText("Error: missing field");
    EXPECT_EQ(post(), "Error: missing field");
    server.SetAnswer(ytest::NoteServer::kNone);
    EXPECT_EQ(post(), "Invalid HTTP reply header.");
    // The note without a reply counts too, so a client that sees an error cannot conclude that its
    // note was not recorded.
    EXPECT_EQ(server.Notes().size(), 3u);

    const Reply elsewhere = Fetch(server, "/other.php", {});
    EXPECT_EQ(elsewhere.status, 404);
    EXPECT_EQ(server.Notes().size(), 3u);
}

// --- The base ----------------------------------------------------------------

TEST(YLoopbackServerTest, StopsByItselfAfterTheIdleLimit) {
    ytest::NoteServer server(0, 100);
    // Polls for at most 500 times 10 ms, about five seconds, and leaves as soon as the server has
    // stopped.
    for (int i = 0; i < 500 && server.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(server.Running());
}

TEST(YLoopbackServerTest, OversizedOrBrokenRequestsAreClosedUnrecorded) {
    ytest::NoteServer server;
    const std::vector<std::string> hostile = {
        std::string(70000, 'A'),                                     // a head without end
        "POST /submitnoteprog.php HTTP/1.0\r\nContent-Length: 99999999999\r\n\r\n",  // a body too large
        "GARBAGE\r\n\r\n",                                           // no target
    };
    // Uses a bare socket to send bytes that are no proper request. MSG_NOSIGNAL makes a send to an
    // already closed connection return an error; without it SIGPIPE could end the whole test
    // program.
    for (const std::string& bytes : hostile) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a;
        std::memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server.Port());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buffer[64];
        // Blocks until the server ends the connection. Zero is an orderly close and -1 an error
        // such as a reset, which can follow when the server closes with input still unread; a
        // positive count would mean that it had answered.
        EXPECT_LE(::recv(fd, buffer, sizeof(buffer), 0), 0);
        ::close(fd);
    }
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_TRUE(server.Notes().empty());
}

}  // namespace
