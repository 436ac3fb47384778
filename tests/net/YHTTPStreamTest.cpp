/*
 * Drives YHTTPStream against servers on the loopback address and checks both sides: the exact
 * request bytes the server received, and the status, headers and body the client reports. A test
 * queues replies on a server, prepares a request with Get, Post or GetURL, may add headers, and
 * then calls Execute with the number of redirects it may follow. An HTTP status outside the 200s
 * makes Execute return false, whereas a malformed, refused, silent or cancelled exchange throws a
 * YException. Ports come from the running servers, so expected texts that contain one are built at
 * run time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "net/YHTTPStream.h"
#include "net/YNetCancel.h"
#include "tests/support/YLoopbackServer.h"
#include "tests/support/YTestHttpServer.h"

namespace {

// Keeps the low byte of each character, which is enough for the ASCII texts compared here; a
// character above 0xFF would be cut.
std::string Text(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i) out += static_cast<char>(s[i]);
    return out;
}

YString Wide(const std::u16string& s) {
    YString out;
    // The cast relies on char16 being a 16-bit unit with the same layout as char16_t. The length
    // is counted in units, not in characters or bytes.
    out.AppendChars(reinterpret_cast<const char16*>(s.data()), static_cast<int32>(s.size()));
    return out;
}

struct Error {
    int32 code;
    std::string message;
};

// Runs the call and turns its YException into a value, so that code and message can be compared in
// separate checks. Without an exception the code is -1, which the test of oversized headers uses
// to recognise success. Exceptions of other types pass through and fail the test.
template <class F>
Error Failure(F f) {
    try {
        f();
    } catch (const YException& e) {
        return {e.Code(), Text(e.Message())};
    }
    return {-1, "no exception"};
}

std::string HostLine(const ytest::HttpServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\n";
}

// Reads until a call returns less than a full buffer and takes that as the end of the body. This
// depends on Read filling the buffer while data is still to come. A body of exactly 1000 bytes
// costs one more call, which returns 0.
std::string Body(YHTTPStream& http) {
    std::string out;
    char buffer[1000];
    int32 n;
    do {
        n = http.Read(buffer, sizeof(buffer));
        out.append(buffer, static_cast<size_t>(n));
    } while (n == static_cast<int32>(sizeof(buffer)));
    return out;
}

const char* kOk = "HTTP/1.0 200 OK\r\n\r\n";

// A path and a query treat é differently: in the path it becomes the single byte %E9, in a field
// its UTF-8 bytes %C3%A9. A request without fields passes a null list, and its target then has no
// question mark.
TEST(YHTTPStreamTest, GetSendsExactRequestBytes) {
    struct Case {
        std::u16string path;
        std::vector<std::pair<std::u16string, std::u16string>> fields;
        std::string target;
    } cases[] = {
        {u"/downloadupdate/", {{u"name", u"a b"}, {u"op", u"getindex"}}, "/downloadupdate/?name=a%20b&op=getindex"},
        {u"/my file", {}, "/my%20file"},
        {u"/caf\u00e9", {}, "/caf%E9"},
        // Names are encoded like values; '-', '_', '.' and '~' too.
        {u"/q", {{u"a&b", u"c=d"}, {u"x-y", u"1.5~"}}, "/q?a%26b=c%3Dd&x%2Dy=1%2E5%7E"},
        // Characters above ASCII go out as the bytes of their UTF-8 form.
        {u"/q", {{u"t\u00e9", u"\u00e9\u20ac"}}, "/q?t%C3%A9=%C3%A9%E2%82%AC"},
    };
    for (const Case& c : cases) {
        // A server for each case makes Requests()[0] the request of that case and no other.
        ytest::HttpServer server;
        server.AddReply(kOk);
        YNameValueList fields;
        for (const auto& f : c.fields) fields.Add(new YNameValue(Wide(f.first), Wide(f.second)));
        YHTTPStream http;
        http.Get("127.0.0.1", Wide(c.path), c.fields.empty() ? nullptr : &fields, server.Port());
        EXPECT_TRUE(http.Execute(5));
        ASSERT_EQ(1u, server.Requests().size());
        EXPECT_EQ("GET " + c.target + " HTTP/1.0\n" + HostLine(server) + "Connection: Close\n\n", server.Requests()[0]);
    }
}

// Answers every request with an empty 200 reply.
class OkServer : public ytest::LoopbackServer {
public:
    OkServer() { Start(); }
    // Stopping belongs in this destructor: once it has finished, the object is no longer an
    // OkServer and calls to Serve would not reach the override.
    ~OkServer() override { Stop(); }

protected:
    void Serve(const ytest::LoopbackRequest&, int, Connection& connection) override {
        connection.Reply("200 OK", "");
    }
};

// Complements the byte comparison above by looking at the fields as a server decodes them: the
// blank is a blank again, and é and € arrive as five UTF-8 bytes.
TEST(YHTTPStreamTest, QueryFieldsReachTheServerAsUtf8) {
    OkServer server;
    YNameValueList fields;
    fields.Add(new YNameValue("plain", "a b"));
    fields.Add(new YNameValue(Wide(u"n\u00e9"), Wide(u"\u00e9\u20ac")));
    YHTTPStream http;
    http.Get("127.0.0.1", "/q", &fields, server.Port());
    EXPECT_TRUE(http.Execute(5));
    const std::vector<ytest::LoopbackRequest> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("a b", requests[0].Field("plain"));
    EXPECT_EQ("\xC3\xA9\xE2\x82\xAC", requests[0].Field("n\xC3\xA9"));
}

TEST(YHTTPStreamTest, PostSendsEncodedFormBody) {
    ytest::HttpServer server;
    server.AddReply(kOk);
    YNameValueList fields;
    fields.Add(new YNameValue("id", "1"));
    fields.Add(new YNameValue("cmd", "x&y"));
    fields.Add(new YNameValue("t", Wide(u"\u00e9 \u20ac")));
    YHTTPStream http;
    // Post comes before the added headers, because a new request begins without those of an
    // earlier one. In the request they follow the built-in headers, in the order they were added.
    http.Post("127.0.0.1", "/form", &fields, server.Port());
    http.AddRequestHeader("X-One", "1");
    http.AddRequestHeader("X-Two", "b c");
    EXPECT_TRUE(http.Execute(5));
    // Non-ASCII values go out as the percent-encoded bytes of their UTF-8 form.
    const std::string body = "id=1&cmd=x%26y&t=%C3%A9%20%E2%82%AC";
    ASSERT_EQ(1u, server.Requests().size());
    // The length counts the encoded body, here 35 bytes, and not the characters of the values.
    EXPECT_EQ("POST /form HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: " +
                  std::to_string(body.size()) + "\n" + HostLine(server) +
                  "Connection: Close\nX-One: 1\nX-Two: b c\n\n" + body,
              server.Requests()[0]);
}

TEST(YHTTPStreamTest, EachRequestStartsWithoutEarlierHeaders) {
    ytest::HttpServer server;
    server.AddReply("HTTP/1.0 200 OK\nX-First: 1\n\n");
    server.AddReply("HTTP/1.0 200 OK\nX-Second: 2\n\n");
    YHTTPStream http;
    http.Get("127.0.0.1", "/one", nullptr, server.Port());
    http.AddRequestHeader("X-Extra", "e");
    EXPECT_TRUE(http.Execute(0));
    EXPECT_EQ("1", Text(http.GetHeader("X-First")));
    // The same object is used for a second request, which must carry neither the X-Extra header
    // sent before nor the X-First header received before.
    http.Get("127.0.0.1", "/two", nullptr, server.Port());
    EXPECT_TRUE(http.Execute(0));
    EXPECT_EQ("2", Text(http.GetHeader("x-second")));
    EXPECT_EQ(513, Failure([&] { http.GetHeader("X-First"); }).code);
    ASSERT_EQ(2u, server.Requests().size());
    EXPECT_NE(std::string::npos, server.Requests()[0].find("X-Extra: e\n"));
    EXPECT_EQ(std::string::npos, server.Requests()[1].find("X-Extra"));
}

TEST(YHTTPStreamTest, GetURLSplitsQueryFromPath) {
    ytest::HttpServer server;
    server.AddReply(kOk);
    YHTTPStream http;
    // The address is split at the question mark, and the request joins both parts again. The query
    // is already encoded and goes out unchanged: %20 must not become %2520.
    http.GetURL(YString::FromText(server.Url("/p/q?x=1&y=a%20b").c_str()));
    EXPECT_EQ("/p/q", Text(http.GetPath()));
    EXPECT_EQ("x=1&y=a%20b", Text(http.GetQuery()));
    EXPECT_TRUE(http.Execute(5));
    EXPECT_EQ("GET /p/q?x=1&y=a%20b HTTP/1.0\n" + HostLine(server) + "Connection: Close\n\n", server.Requests()[0]);
}

// A missing scheme is accepted, a missing path becomes "/", and an empty or zero port means 80.
// The scheme is dropped whatever its case. The query stays part of the path here, unlike in
// GetURL.
TEST(YHTTPStreamTest, SplitURL) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        uint16 port;
    } cases[] = {
        {"http://h", "h", "/", 80},
        {"h:0/p", "h", "/p", 80},
        {"HTTP://example.org:8080/a/b?c=d", "example.org", "/a/b?c=d", 8080},
        {"ftp://x:21/", "x", "/", 21},
        {"h:/p", "h", "/p", 80},
    };
    for (const Case& c : cases) {
        YString host, path;
        // Starts at 0 so that an expected 80 can only come from the call.
        uint16 port = 0;
        YSplitURL(c.url, host, path, port);
        EXPECT_EQ(c.host, Text(host)) << c.url;
        EXPECT_EQ(c.path, Text(path)) << c.url;
        EXPECT_EQ(c.port, port) << c.url;
    }
    // One above the largest 16-bit port, a negative one, and one too long for the usual integer
    // types. They must be refused and not wrapped: 65536 cut to 16 bits would be 0, which stands
    // for the default port. The message quotes the address as it was given.
    for (const char* bad : {"http://h:65536/", "http://h:-1/", "http://h:99999999999999999999/"}) {
        YString host, path;
        uint16 port = 0;
        const Error e = Failure([&] { YSplitURL(bad, host, path, port); });
        EXPECT_EQ(2, e.code) << bad;
        EXPECT_EQ("Invalid port in the address \"" + std::string(bad) + "\".", e.message);
    }
}

// Success means a status in the 200s, with 299 as the example, and a 500 returns false without
// throwing. Blanks after the status text are cut, a missing text is empty, and a reply that
// announces no length has size 0. Lines may end in CR LF or in LF alone.
TEST(YHTTPStreamTest, ReplyStatusAndHeaders) {
    struct Case {
        const char* reply;
        bool success;
        int32 status;
        const char* statusText;
        int64 size;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\ncontent-LENGTH: 512\r\n\r\n", true, 200, "OK", 512},
        {"HTTP/1.0 404 Not Found  \n\n", false, 404, "Not Found", 0},
        {"HTTP/1.0 299\n\n", true, 299, "", 0},
        {"HTTP/1.0 500 Internal Error\nContent-Length: 3\n\nbad", false, 500, "Internal Error", 3},
        {"HTTP/1.0 301 Moved\nLocation: /x\n\n", false, 301, "Moved", 0},  // budget 0: not followed
    };
    for (const Case& c : cases) {
        ytest::HttpServer server;
        server.AddReply(c.reply);
        YHTTPStream http;
        // Before a first request the status is -1, which no reply in these cases gives.
        EXPECT_EQ(-1, http.GetStatus());
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        EXPECT_EQ(c.success, http.Execute(0)) << c.reply;
        EXPECT_EQ(c.status, http.GetStatus()) << c.reply;
        EXPECT_EQ(c.statusText, Text(http.GetStatusText())) << c.reply;
        EXPECT_EQ(c.size, http.GetSize()) << c.reply;
        EXPECT_EQ(1, server.Connections());
    }
}

TEST(YHTTPStreamTest, HeaderNamesAndValuesAreTrimmedAndFoundWithoutCase) {
    ytest::HttpServer server;
    server.AddReply("HTTP/1.0 200 OK\r\nX-A:  b \r\nzeta: 1\r\n  Mixed-Case :a:b\r\nAlpha:\r\n\r\n");
    YHTTPStream http;
    http.Get("127.0.0.1", "/", nullptr, server.Port());
    ASSERT_TRUE(http.Execute(0));
    EXPECT_EQ("b", Text(http.GetHeader("X-A")));
    EXPECT_EQ("b", Text(http.GetHeader("x-a")));
    // The line is split at its first colon, so the value keeps the second one.
    EXPECT_EQ("a:b", Text(http.GetHeader("MIXED-case")));
    // A header with an empty value counts as present; an absent one throws, as checked at the end.
    EXPECT_EQ("", Text(http.GetHeader("alpha")));
    EXPECT_EQ("1", Text(http.GetHeader("Zeta")));
    const YNameValueList& headers = http.GetReplyHeaders();
    ASSERT_EQ(4, headers.count);
    // The list is sorted by name and keeps the spelling of the server, whose order was X-A, zeta,
    // Mixed-Case, Alpha.
    const char* sorted[] = {"Alpha", "Mixed-Case", "X-A", "zeta"};
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(sorted[i], Text(headers[i]->name));
    const Error e = Failure([&] { http.GetHeader("Location"); });
    EXPECT_EQ(513, e.code);
    EXPECT_EQ("Requested HTTP header not found.", e.message);
}

// The cases stop a reply at different points: before the status line, inside it, at a header line
// without a colon, inside a header line, and after a whole line but before the blank line that
// ends the header. These give code 513, while a peer that just falls silent gives 512.
TEST(YHTTPStreamTest, BrokenRepliesThrow) {
    struct Case {
        ytest::HttpReply reply;
        int32 code;
        std::string message;
        // Only the silent peer's wait is to end: the others get all the time
        // a crowded machine may take to answer.
        int32 readTimeout = 30000;
    };
    auto reply = [](const char* bytes, size_t piece = 0) {
        ytest::HttpReply r;
        r.bytes = bytes;
        r.pieceSize = piece;
        // Later than the silent peer's time-out: a broken reply is told as
        // such whenever it comes.
        r.beforeReply = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
        return r;
    };
    ytest::HttpReply silent = reply("HTTP/1.0 200 OK\n");
    // Without this the silent peer would inherit the 300 ms pause, longer than its 200 ms
    // time-out, and the wait would end before its status line was sent.
    silent.beforeReply = nullptr;
    silent.stall = true;
    const Case cases[] = {
        {reply(""), 513, "Invalid HTTP reply header."},
        {reply("HTTP/1.0"), 513, "Invalid HTTP reply header line."},
        {reply("HTTP/1.0 200 OK\ngarbage\n\n"), 513, "YHTTPStream invalid HTTP reply header line."},
        {reply("HTTP/1.0 200 OK\nX-A: b"), 513, "YHTTPStream reading HTTP reply header."},
        {reply("HTTP/1.0 200 OK\nX-A: b\n", 3), 513, "YHTTPStream reading HTTP reply header."},
        {silent, 512, "No data arrived from the network within 200 ms.", 200},
    };
    for (const Case& c : cases) {
        ytest::HttpServer server;
        server.AddReply(c.reply);
        YHTTPStream http;
        http.SetTimeouts(5000, c.readTimeout);
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        const Error e = Failure([&] { http.Execute(5); });
        EXPECT_EQ(c.code, e.code) << c.reply.bytes;
        EXPECT_EQ(c.message, e.message) << c.reply.bytes;
    }
}

// A length is decimal digits and nothing else, and a reply announces one:
// any other, or two that differ, refuses the reply, naming what it said; so
// does a transfer coding, whose end no length tells.
TEST(YHTTPStreamTest, AnAnnouncedLengthIsDecimalDigitsOrTheReplyIsRefused) {
    // The digits of the largest 64-bit length, 9223372036854775807, with a zero added, so ten
    // times what fits.
    const std::string huge = "92233720368547758070";
    const struct {
        const char* name;
        std::string lengths;  // the header lines
        int64 size;           // -1: refused with words
        std::string words;
    } cases[] = {
        {"a plus sign", "Content-Length: +5\r\n", -1,
         "The server announced the length of its answer as \"+5\", which is no length (a length is decimal digits): "
         "the answer is refused."},
        {"an exponent", "Content-Length: 1e12\r\n", -1, "as \"1e12\", which is no length"},
        {"letters after digits", "content-length: 5abc\r\n", -1, "as \"5abc\", which is no length"},
        {"nothing", "Content-Length:\r\n", -1, "as \"\", which is no length"},
        {"a space inside", "Content-Length: 5 5\r\n", -1, "as \"5 5\", which is no length"},
        {"two that differ", "Content-Length: 100\r\nContent-Length: 5\r\n", -1,
         "The server announced two lengths of its answer, \"100\" and \"5\": the answer is refused."},
        {"more than a length holds", "Content-Length: " + huge + "\r\n", -1,
         "The server announced the length of its answer as \"" + huge +
             "\", more bytes than can be read: the answer is refused."},
        {"a long one, quoted by its start", "Content-Length: " + std::string(100, '9') + "\r\n", -1,
         "as \"" + std::string(40, '9') + "...\", more bytes"},
        {"a transfer coding beside a length", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", -1,
         "The server sent its answer in the transfer coding \"chunked\", so where it ends cannot be told: the "
         "answer is refused."},
        {"a transfer coding without a length", "transfer-encoding: gzip, chunked\r\n", -1,
         "transfer coding \"gzip, chunked\""},
        {"the identity coding", "Transfer-Encoding: IDENTITY\r\nContent-Length: 5\r\n", 5, ""},
        {"two that are equal", "Content-Length: 5\r\nX-A: b\r\ncontent-length: 5\r\n", 5, ""},
        {"the largest", "Content-Length: 9223372036854775807\r\n", INT64_MAX, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::HttpServer server;
        // The body is the same five bytes in each case. Even the largest length is accepted with
        // it, because Execute evaluates the header and does not wait for the announced number of
        // bytes.
        server.AddReply("HTTP/1.0 200 OK\r\n" + c.lengths + "\r\nhello");
        YHTTPStream http;
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        // A size of 0 or more marks a reply that must be accepted; the continue keeps it from the
        // checks for refusal below.
        if (c.size >= 0) {
            EXPECT_TRUE(http.Execute(0));
            EXPECT_EQ(c.size, http.GetSize());
            continue;
        }
        const Error e = Failure([&] { http.Execute(0); });
        EXPECT_EQ(kAnswerRefused, e.code);
        // Searches for a part of the message, since several cases give just the fragment that sets
        // them apart.
        EXPECT_NE(std::string::npos, e.message.find(c.words)) << e.message;
    }
}

// A server's header is gathered only up to 64 KB a line and 256 KB in all.
TEST(YHTTPStreamTest, OversizedReplyHeadersAreRefused) {
    const std::string status = "HTTP/1.0 200 OK\r\n";
    std::string manyLines;
    // Each line has 62 bytes, far below the limit for a line, but 4500 of them make 279000, above
    // the 262144 allowed for a header. This case therefore tests the total alone.
    for (int i = 0; i < 4500; ++i) manyLines += "X-Filler: " + std::string(50, 'f') + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"long status line", "HTTP/1.0 200 " + std::string(70 * 1024, 'o') + "\r\n\r\n",
         "Invalid HTTP reply header line."},
        {"long header line", status + "X-Long: " + std::string(70 * 1024, 'v') + "\r\n\r\n",
         "Invalid HTTP reply header line."},
        {"long header", status + manyLines + "\r\n", "Invalid HTTP reply header line."},
        {"line within the limit", status + "X-Long: " + std::string(60 * 1024, 'v') + "\r\n\r\nbody", "no exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::HttpServer server;
        ytest::HttpReply reply;
        reply.bytes = c.bytes;
        server.AddReply(reply);
        YHTTPStream http;
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        const Error e = Failure([&] { http.Execute(5); });
        EXPECT_EQ(c.message, e.message);
        // The code -1 from Failure means that Execute returned. The value must then be complete,
        // and the body must begin right after the blank line, with nothing of it lost to the
        // reading of the header.
        if (e.code < 0) {
            EXPECT_EQ(size_t(60 * 1024), Text(http.GetHeader("X-Long")).size());
            EXPECT_EQ("body", Body(http));
        } else {
            EXPECT_EQ(513, e.code);
        }
    }
}

TEST(YHTTPStreamTest, BodyIsReadWholeFromSmallSegments) {
    std::string body;
    // The repeating alphabet makes a lost, doubled or swapped piece of seven bytes visible in the
    // comparison.
    for (int i = 0; i < 3000; ++i) body += static_cast<char>('a' + i % 26);
    ytest::HttpServer server;
    ytest::HttpReply reply;
    reply.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + body;
    reply.pieceSize = 7;
    server.AddReply(reply);
    YHTTPStream http;
    http.Get("127.0.0.1", "/file", nullptr, server.Port());
    ASSERT_TRUE(http.Execute(5));
    EXPECT_EQ(3000, http.GetSize());
    std::vector<char> buffer(5000);
    // One call must gather the many small segments until the body ends; it may not return with
    // what the first of them brought. Body above depends on this. A further call then returns 0
    // and does not throw.
    ASSERT_EQ(3000, http.Read(buffer.data(), 5000));
    EXPECT_EQ(body, std::string(buffer.data(), 3000));
    EXPECT_EQ(0, http.Read(buffer.data(), 5000));
}

// A cancel from another thread ends a wait for a reply at once, whatever
// the time-outs allow, and every later wait and connect too.
TEST(YHTTPStreamTest, ACancelEndsEveryWaitAtOnce) {
    // Declared before the server and the stream, so it is destroyed after them: the reply's
    // callback and the stream both refer to it.
    YNetCancel cancel;
    ytest::HttpServer server;
    ytest::HttpReply reply;
    reply.stall = true;
    // The request has been read: the client waits for the reply.
    reply.beforeReply = [&cancel] { cancel.Cancel(); };
    server.AddReply(reply);
    YHTTPStream http;
    http.SetCancel(&cancel);
    http.SetTimeouts(0, 0);  // no time-out: only the cancel can end the wait
    http.Get("127.0.0.1", "/file", nullptr, server.Port());
    EXPECT_EQ("The transfer has been cancelled.", Failure([&] { http.Execute(5); }).message);
    char buffer[100];
    // The cancel is not used up by the wait it ended. The later Read throws as well, and so does
    // Get on its own, with no Execute after it.
    EXPECT_EQ("The transfer has been cancelled.", Failure([&] { http.Read(buffer, sizeof(buffer)); }).message);
    EXPECT_EQ("The transfer has been cancelled.",
              Failure([&] { http.Get("127.0.0.1", "/file", nullptr, server.Port()); }).message);
}

TEST(YHTTPStreamTest, RedirectToAbsoluteURLReconnects) {
    // The target is created first because the reply of the first server has to contain its
    // address.
    ytest::HttpServer other;
    other.AddReply("HTTP/1.0 200 OK\nContent-Length: 4\n\ndone");
    ytest::HttpServer first;
    first.AddReply("HTTP/1.0 301 Moved\nX-Old: 1\nLocation: " + other.Url("/x") + "\n\n");
    YHTTPStream http;
    http.Get("127.0.0.1", "/start", nullptr, first.Port());
    EXPECT_TRUE(http.Execute(5));
    EXPECT_EQ(200, http.GetStatus());
    // The stream now reports the port it was sent to, and the Host line of the second request
    // names that port as well.
    EXPECT_EQ(other.Port(), http.GetPort());
    EXPECT_EQ("done", Body(http));
    ASSERT_EQ(1u, other.Requests().size());
    EXPECT_EQ("GET /x HTTP/1.0\n" + HostLine(other) + "Connection: Close\n\n", other.Requests()[0]);
    // The headers answer for the last reply only.
    EXPECT_EQ(513, Failure([&] { http.GetHeader("X-Old"); }).code);
    EXPECT_EQ(513, Failure([&] { http.GetHeader("Location"); }).code);
}

// A relative location replaces what follows the last slash of the requested path: from /a/b, new/y
// gives /a/new/y. A leading slash replaces the whole path, and ".." removes a directory: from
// /a/b/c, ../d gives /a/d.
TEST(YHTTPStreamTest, RelativeRedirects) {
    struct Case {
        const char* from;
        const char* location;
        const char* requested;
    } cases[] = {
        {"/a/b", "new/y", "/a/new/y"},
        {"/a/b", "/new/y", "/new/y"},
        {"/b", "c", "/c"},
        {"/a/b/c", "../d", "/a/d"},
    };
    for (const Case& c : cases) {
        ytest::HttpServer server;
        server.AddReply(std::string("HTTP/1.0 302 Found\nLocation: ") + c.location + "\n\n");
        server.AddReply(kOk);
        YHTTPStream http;
        http.Get("127.0.0.1", c.from, nullptr, server.Port());
        EXPECT_TRUE(http.Execute(5)) << c.location;
        ASSERT_EQ(2u, server.Requests().size());
        EXPECT_EQ(std::string("GET ") + c.requested + " HTTP/1.0\n" + HostLine(server) + "Connection: Close\n\n",
                  server.Requests()[1]);
    }
}

TEST(YHTTPStreamTest, RedirectChainFollowsEachReplysOwnLocation) {
    ytest::HttpServer server;
    server.AddReply("HTTP/1.0 302 Found\nLocation: /b\n\n");
    server.AddReply("HTTP/1.0 302 Found\nLocation: /c\n\n");
    server.AddReply(kOk);
    YHTTPStream http;
    http.Get("127.0.0.1", "/a", nullptr, server.Port());
    EXPECT_TRUE(http.Execute(5));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(0u, requests[1].find("GET /b "));
    // Were the Location of the first reply still in use, this request would go to /b again. The
    // blank in the searched text makes sure the whole target is matched.
    EXPECT_EQ(0u, requests[2].find("GET /c "));
}

TEST(YHTTPStreamTest, RedirectBudget) {
    for (int32 budget : {0, 1, 2}) {
        ytest::HttpServer server;
        server.AddReply("HTTP/1.0 302 Found\nLocation: /b\n\n");
        server.AddReply("HTTP/1.0 302 Found\nLocation: /c\n\n");
        server.AddReply(kOk);
        YHTTPStream http;
        http.Get("127.0.0.1", "/a", nullptr, server.Port());
        // Two redirects lead to the final reply. With a budget of 1 the client asks for /a and /b,
        // then stops at the second 302 and returns false; with 2 it reaches the 200. A spent
        // budget is no error: the last redirect remains as the status.
        EXPECT_EQ(budget == 2, http.Execute(budget)) << budget;
        EXPECT_EQ(budget == 2 ? 200 : 302, http.GetStatus()) << budget;
        // Each request has a connection of its own, so there is one for the start and one for each
        // redirect followed.
        EXPECT_EQ(budget + 1, server.Connections()) << budget;
    }
}

TEST(YHTTPStreamTest, RedirectsThatCannotBeFollowed) {
    // A real listener behind the https address, whose connection count shows at the end that the
    // client did not even try to reach it.
    ytest::HttpServer target;
    struct Case {
        std::string reply;
        std::string message;
    } cases[] = {
        {"HTTP/1.0 302 Found\nX-A: 1\n\n", "Requested HTTP header not found."},
        {"HTTP/1.0 301 Moved\nLocation: https://127.0.0.1:" + std::to_string(target.Port()) + "/x\n\n",
         "Cannot follow the redirection to \"https://127.0.0.1:" + std::to_string(target.Port()) +
             "/x\": only http addresses can be followed."},
    };
    for (const Case& c : cases) {
        ytest::HttpServer server;
        server.AddReply(c.reply);
        YHTTPStream http;
        http.Get("127.0.0.1", "/a", nullptr, server.Port());
        // Unlike a spent budget, a redirect without a location or with a scheme other than http
        // throws, even though five more redirects would be allowed.
        const Error e = Failure([&] { http.Execute(5); });
        EXPECT_EQ(513, e.code);
        EXPECT_EQ(c.message, e.message);
        EXPECT_EQ(1, server.Connections());
    }
    EXPECT_EQ(0, target.Connections());
}

// After the 307 the client sends the request again as a POST, with the same body and headers; just
// the path changes. The encoded body k=v%20w has seven bytes, which is the length both requests
// announce.
TEST(YHTTPStreamTest, PostIsRepeatedAfterRedirect) {
    ytest::HttpServer server;
    server.AddReply("HTTP/1.0 307 Temporary\nLocation: /second\n\n");
    server.AddReply("HTTP/1.0 200 OK\n\nthanks");
    YNameValueList fields;
    fields.Add(new YNameValue("k", "v w"));
    YHTTPStream http;
    http.Post("127.0.0.1", "/first", &fields, server.Port());
    http.AddRequestHeader("X-K", "1");  // kept along the redirect: it is still the same request
    EXPECT_TRUE(http.Execute(1));
    EXPECT_EQ("thanks", Body(http));
    const std::string tail = "Content-Type: application/x-www-form-urlencoded\nContent-Length: 7\n" + HostLine(server) +
                             "Connection: Close\nX-K: 1\n\nk=v%20w";
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST /first HTTP/1.0\n" + tail, requests[0]);
    EXPECT_EQ("POST /second HTTP/1.0\n" + tail, requests[1]);
}

}  // namespace
