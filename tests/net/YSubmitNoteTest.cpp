/*
 * Submits notes to scripted HTTP servers and checks both directions: the form that goes out, and
 * how the server's answer becomes either a quiet return or an exception with a code and a message.
 * The tests of the form go through SubmittedBody, which hands back the body the server recorded.
 * The tests of the answer call YSubmitNote directly and start from a code of -1, which remains
 * when nothing was thrown. The last test adds limits on size and time and a cancel to the same
 * exchange.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "net/YNetCancel.h"
#include "net/YSubmitNote.h"
#include "tests/support/YTestHttpServer.h"

namespace {

std::string Text(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i) out += static_cast<char>(s[i]);
    return out;
}

// The text passes through a C string, so it would end at the first zero byte.
YString Y(const std::string& s) {
    return YString::FromText(s.c_str());
}

// The empty body matters as much as the status: a 200 with text in its body is treated as an
// error.
const char* kAccepted = "HTTP/1.0 200 OK\r\n\r\n";

// The defaults are different letters, so each field can be told apart in the body, and key,
// subject and email together give the "kse" whose hash a test expects. An empty attachmentName
// means no attachment.
struct Note {
    std::string subject = "s";
    std::string key = "k";
    std::string text = "t";
    std::string email = "e";
    std::string attachmentName;
    std::string attachment;
    bool hex = false;
};

// Submits the note to a server that accepts it; returns the request's body.
std::string SubmittedBody(const Note& n) {
    ytest::HttpServer server;
    server.AddReply(kAccepted);
    YSubmitNote(Y(server.Url("/note")), Y(n.subject), Y(n.key), Y(n.text), Y(n.email), Y(n.attachmentName),
                Y(n.attachment), n.hex);
    const std::vector<std::string> requests = server.Requests();
    EXPECT_EQ(1u, requests.size());
    // The EXPECT above does not leave the function, so this keeps requests[0] from being read when
    // nothing arrived.
    if (requests.empty()) return std::string();
    // The server records requests with plain "\n" line ends, so the first empty line ends the
    // headers and the body starts two characters later.
    const size_t end = requests[0].find("\n\n");
    return requests[0].substr(end + 2);
}

std::string HashField(const std::string& body) {
    const size_t at = body.find("&hash=");
    // "&hash=" has six characters; the MD5 after it is 16 bytes written as 32 hexadecimal digits.
    return body.substr(at + 6, 32);
}

TEST(YSubmitNoteTest, FieldsInOrderWithAndWithoutAttachment) {
    const std::string hash = "4B8B79F529F7808A4149E6874C19CE32";  // MD5 of "kse"
    Note plain;
    plain.attachment = "ignored without a name";
    EXPECT_EQ("email=e&text=t&subject=s&hash=" + hash, SubmittedBody(plain));

    Note attached;
    attached.attachmentName = "preset.txt";
    attached.attachment = "data";
    // Field names are compared letter for letter as they are sent, spelling included, since the
    // receiving side finds the values by them. The dot in the value is encoded as %2E.
    EXPECT_EQ("email=e&text=t&subject=s&hash=" + hash + "&attachementname=preset%2Etxt&attachement=data",
              SubmittedBody(attached));

    // The flag changes only the name of the field: the digits 0A1B are sent as given and not
    // decoded first.
    attached.hex = true;
    attached.attachment = "0A1B";
    EXPECT_EQ("email=e&text=t&subject=s&hash=" + hash + "&attachementname=preset%2Etxt&attachementhex=0A1B",
              SubmittedBody(attached));
}

TEST(YSubmitNoteTest, FormTextIsEncoded) {
    Note n;
    n.text = "a&b=c d";
    n.email = "me@x";
    const std::string body = SubmittedBody(n);
    // Without the encoding the & in the text would start a new field and the = would split it. A
    // space becomes %20, not a plus sign.
    EXPECT_EQ(0u, body.find("email=me%40x&text=a%26b%3Dc%20d&subject=s&hash=")) << body;
}

TEST(YSubmitNoteTest, HashDependsOnKeySubjectAndEmailOnly) {
    // The hash for the defaults; each case below changes one thing about the note and is compared
    // with it.
    const std::string base = HashField(SubmittedBody(Note()));
    struct Case {
        const char* what;
        void (*change)(Note&);
        bool changes;
    } cases[] = {
        {"subject", [](Note& n) { n.subject = "S"; }, true},
        {"email", [](Note& n) { n.email = "f"; }, true},
        {"key", [](Note& n) { n.key = "kk"; }, true},
        {"text", [](Note& n) { n.text = "other"; }, false},
        {"attachment",
         [](Note& n) {
             // The name has to be set as well: content without a name is left out of the form, and
             // the case would then prove nothing.
             n.attachmentName = "a";
             n.attachment = "b";
         },
         false},
    };
    for (const Case& c : cases) {
        Note n;
        c.change(n);
        EXPECT_EQ(c.changes, HashField(SubmittedBody(n)) != base) << c.what;
    }
}

TEST(YSubmitNoteTest, ServerAnswers) {
    // In these cases a body that is not empty is thrown as the message with code 0, even at status
    // 200. With an empty body, 200 and 204 mean accepted, and the other statuses give 513 with the
    // status in the text.
    struct Case {
        std::string reply;
        int32 code;  // -1: accepted
        std::string message;
    } cases[] = {
        {kAccepted, -1, ""},
        {"HTTP/1.0 204 No Content\n\n", -1, ""},
        {"HTTP/1.0 200 OK\n\nError: missing field", 0, "Error: missing field"},
        {"HTTP/1.0 404 Not Found\n\nno such page", 0, "no such page"},
        {"HTTP/1.0 500 Server Error\n\n", 513, "The note was not accepted (HTTP status 500)."},
        {"HTTP/1.0 302 Found\nLocation: /other\n\n", 513, "The note was not accepted (HTTP status 302)."},
    };
    for (const Case& c : cases) {
        ytest::HttpServer server;
        server.AddReply(c.reply);
        // Used only by the case that starts with a redirect: the first 302 is followed, this
        // second one is not, and its status ends up in the message.
        server.AddReply("HTTP/1.0 302 Found\nLocation: /again\n\n");
        int32 code = -1;
        std::string message;
        try {
            YSubmitNote(Y(server.Url("/note")), "s", "k", "t", "e", "", "", false);
        } catch (const YException& e) {
            code = e.Code();
            message = Text(e.Message());
        }
        EXPECT_EQ(c.code, code) << c.reply;
        EXPECT_EQ(c.message, message) << c.reply;
    }
}

TEST(YSubmitNoteTest, OneRedirectIsFollowedAndQueryStaysInPath) {
    ytest::HttpServer server;
    // The location has no host, so the second request has to come back to the same server, which
    // holds the reply for it.
    server.AddReply("HTTP/1.0 301 Moved\nLocation: /moved?v=2\n\n");
    server.AddReply(kAccepted);
    YSubmitNote(Y(server.Url("/note?v=1")), "s", "k", "t", "e", "", "", false);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].find("POST /note?v=1 HTTP/1.0\n"));
    // The redirected request is still a POST, and the query of the new location replaces the old
    // one.
    EXPECT_EQ(0u, requests[1].find("POST /moved?v=2 HTTP/1.0\n"));
}

TEST(YSubmitNoteTest, RefusedConnectionThrowsNetworkError) {
    // A port that is bound but not listening refuses connections.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    // The bind left the choice of port to the system, so the number has to be read back before the
    // URL can be built.
    ASSERT_EQ(0, ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &length));
    const std::string port = std::to_string(ntohs(a.sin_port));
    try {
        YSubmitNote(Y("http://127.0.0.1:" + port + "/note"), "s", "k", "t", "e", "", "", false);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        // A failed connection keeps the network code and the message of the socket layer; 513 is
        // for answers that did arrive.
        EXPECT_EQ(512, e.Code());
        EXPECT_EQ("Could not connect to a TCP server (host 127.0.0.1, port " + port + ", code -1).", Text(e.Message()));
    }
    ::close(holder);
}

// The bytes, then nothing more on a connection left open.
ytest::HttpReply Open(const std::string& bytes) {
    ytest::HttpReply reply;
    reply.bytes = bytes;
    reply.stall = true;
    return reply;
}

// The answer is capped before it is read and the exchange is bounded as a
// whole: a flood is cut off at the bound, an announced flood is not read,
// a trickle or a silent server ends at the deadline, and a cancel from
// another thread ends it at once, whatever the deadline.
TEST(YSubmitNoteTest, TheAnswerIsCappedAndTheExchangeBoundedAsAWhole) {
    // Without a Content-Length the body lasts until the connection closes, so the limit has to be
    // kept by counting what arrives.
    const std::string ok = "HTTP/1.0 200 OK\n\n";
    const struct Case {
        const char* name;
        // Endless takes the start of the reply, a block, how often to repeat it and a pause in
        // milliseconds: 65536 bytes 16384 times are 1073741824. The limit of 4096 is itself
        // allowed, and the 4097th byte is what shows that an answer is too long.
        ytest::HttpReply reply;
        // In milliseconds. Where it is 3600000, an hour, something other than the deadline has to
        // end the exchange; with 300 and a byte every 20 ms only about 15 bytes can arrive.
        int32 deadline;
        int32 code;
        std::string message;  // the whole message, or its start where it ends in "..."
    } cases[] = {
        {"a gibibyte of body", ytest::HttpReply::Endless(ok, std::string(65536, 'x'), 16384), 3600000, kNoteCutOff,
         "The note's server sent more than the 4096 bytes allowed for its answer: 4097 bytes arrived before it was "
         "cut off."},
        {"a body of the bound", ytest::HttpReply::Endless(ok + std::string(4096, 'y'), "", 0), 3600000, 0, std::string(4096, 'y')},
        // Whole at its announced length: the server need not close.
        {"an empty answer announced, the connection left open", Open("HTTP/1.0 200 OK\nContent-Length: 0\n\n"),
         60000, -1, ""},
        {"half a gibibyte announced",
         ytest::HttpReply::Endless("HTTP/1.0 200 OK\nContent-Length: 536870912\n\n", std::string(65536, 'x'), 8192), 3600000,
         kNoteCutOff,
         "The note's server announced an answer of 536870912 bytes, more than the 4096 allowed for it: it was not "
         "read."},
        {"endless header lines", ytest::HttpReply::Endless("HTTP/1.0 200 OK\n", "X-Fill: " + std::string(200, 'z') + "\n", 1 << 20),
         3600000, 513, "Invalid HTTP reply header line."},
        {"a byte every 20 ms", ytest::HttpReply::Endless(ok, "x", 1 << 20, 20), 300, kNoteCutOff,
         "The note's server did not send its answer within 300 ms: ..."},
        {"a header byte every 20 ms", ytest::HttpReply::Endless("HTTP/1.0 2", "0", 1 << 20, 20), 300, kNoteCutOff,
         "The note's server did not send its answer within 300 ms: ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that a reply still being sent cannot run into the next
        // one.
        ytest::HttpServer server;
        server.AddReply(c.reply);
        int32 code = -1;
        std::string message;
        try {
            YSubmitNote(Y(server.Url("/note")), "s", "k", "t", "e", "", "", false, c.deadline);
        } catch (const YException& e) {
            code = e.Code();
            message = Text(e.Message());
        }
        EXPECT_EQ(c.code, code) << message;
        // The size is checked first because size() - 3 would wrap round for the empty message of
        // an accepted note.
        if (c.message.size() > 3 && c.message.compare(c.message.size() - 3, 3, "...") == 0)
            EXPECT_EQ(0u, message.find(c.message.substr(0, c.message.size() - 3))) << message;
        else
            EXPECT_EQ(c.message, message);
    }

    // A server that never answers: the cancel ends the wait, not the hour.
    YNetCancel cancel;
    ytest::HttpReply silent;
    silent.stall = true;
    // The hook runs on the server's side while YSubmitNote is waiting for the answer. It holds a
    // reference to cancel, which is declared before the server and so outlives it.
    silent.beforeReply = [&cancel] { cancel.Cancel(); };
    ytest::HttpServer server;
    server.AddReply(silent);
    try {
        // With a deadline of an hour, a cancel that went unnoticed would show as a test that
        // hangs.
        YSubmitNote(Y(server.Url("/note")), "s", "k", "t", "e", "", "", false, 3600000, &cancel);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("The transfer has been cancelled.", Text(e.Message()));
    }
}

}  // namespace
