/*
 * Runs the online preset exchange against a scripted HTTP server and checks both what is sent and
 * what ends up in the local preset file. A test writes the local file, queues the replies in the
 * order they will be used, first the one to the receive request and then the one to the upload,
 * and after that runs the exchange, which returns the number of presets added or throws. Helpers
 * build the hexadecimal replies and turn an uploaded body back into a document. The due check and
 * the merge are also called directly, without server or window.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "editors/presets/YPresetManager.h"
#include "gui/dialogs/YProgressWindow.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/markup/YContentData.h"
#include "io/YDispatchStream.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YStream.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YRefusedReplies.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

// The head announces no length, so the end of a reply must be told from its content or from the
// closing of the connection. It is 19 bytes long, which counts where a reply is sent byte by byte.
const char* kOk = "HTTP/1.0 200 OK\r\n\r\n";

// The exchange document as the server sends it: zlib XML in hexadecimal.
std::string Received(const std::string& xml) {
    auto doc = Doc(xml);
    YMemoryStream bytes;
    doc->SaveCompressed(bytes, S("utf-8"));
    return std::string(kOk) + U8(YStream::ReadAllAsHex(bytes, true));
}

// A reply of zlib data that inflates to more than any preset file, made of
// presets that would be merged if they were let in.
std::string Bomb() {
    // 272 presets with 65536 characters each come to 17825792 characters, 17 MiB, in the attribute
    // a alone. Runs of one letter deflate to very little, so the reply itself stays small. Index 9
    // is above the stored 4 of the test that uses it, so the index filter would not drop them.
    std::string xml = "<presets>";
    for (int i = 0; i < 17 * 16; ++i)
        xml += "<preset name='P" + std::to_string(i) + "' ExchangeIndex='9' a='" + std::string(1 << 16, 'x') + "'/>";
    return Received(xml + "</presets>");
}

std::string Body(const std::string& request) {
    // The recorded requests have bare line feeds, so two in a row end the head. Without them the
    // body is empty, and the caller's comparison fails instead of the search.
    const size_t end = request.find("\n\n");
    return end == std::string::npos ? std::string() : request.substr(end + 2);
}

// The value of a form field of a posted body.
std::string Field(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    // A hit counts at the start of the body or right after an ampersand, so the name cannot match
    // the tail of a longer one. For cmd in id=ycolor&cmd=send&data=... the key is found at 10 and
    // the next ampersand at 18, giving 18 - 10 - 4 = 4 characters, send.
    size_t at = body.find(key);
    while (at != std::string::npos && at != 0 && body[at - 1] != '&') at = body.find(key, at + 1);
    // An absent field gets its own marker, so it can be told from a field with an empty value.
    if (at == std::string::npos) return "<missing>";
    const size_t end = body.find('&', at);
    return body.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

// The document a send request carries.
std::unique_ptr<YXmlItem> SentDocument(const std::string& body) {
    const std::string hex = Field(body, "data");
    YMemoryStream text;
    text.Write(hex.data(), int32(hex.size()));
    // Writing leaves the position at the end, so the text is rewound before the decoder reads it,
    // and bytes likewise before the document is loaded.
    text.Seek(0, 0);
    YMemoryStream bytes;
    {
        YHexaStream decode(&text);
        YStreamCopyAll(decode, bytes);
    }
    bytes.Seek(0, 0);
    std::unique_ptr<YXmlItem> doc(new YXmlItem);
    doc->LoadCompressed(bytes);
    return doc;
}

// The exchange shows a progress window: the tests run with windows.
class YPresetExchangeTest : public ytest::UiWindowTest {};

// The local file's path follows from manager.kind, so two objects of the same kind share one file;
// tests that loop over cases overwrite it through WriteLocal in each round. Changing the kind
// after construction switches to another file.
struct Exchange {
    YPresetManagerBase manager;
    ytest::HttpServer server;
    YControl* owner = nullptr;
    Exchange() { manager.kind = S("ycolor"); }
    std::string Path() const { return U8(YPresetFilePath(manager.kind)); }
    void WriteLocal(const std::string& xml) { ytest::WriteFile(Path(), Quoted(xml)); }
    // Reads the file anew on each call, so the checks see what was saved and not what the manager
    // holds in memory.
    std::unique_ptr<YXmlItem> Local() const {
        std::unique_ptr<YXmlItem> doc(new YXmlItem);
        doc->LoadFile(S(Path().c_str()));
        return doc;
    }
    // Returns the number of received presets added. Zero stands for an exchange that brought
    // nothing new and also for one given up over a nameless received preset; an unusable answer
    // arrives as an exception.
    int32 Run() { return manager.ExchangeOnline(S(server.Url("/exchange").c_str()), owner); }
};

// When nothing is thrown the text is "no exception", which the callers' comparison then rejects.
std::string ExchangeFailure(Exchange& e) {
    return ThrownMessage([&] { e.Run(); });
}

// --- When the exchange is due ---

TEST(YPresetExchange, IsDueOncePerIntervalAndNeverWithoutAddress) {
    YDateTime stored = YDateTime::Parse(S("2024-03-01 12:00:00"));
    struct Case {
        const char* address;
        int64 secondsLater;
        bool withDate;
        bool due;
    } cases[] = {
        {"", 30 * 86400, true, false},
        {"", 0, false, false},
        {"http://x/", 0, false, true},
        {"http://x/", 7 * 86400, true, false},
        {"http://x/", 7 * 86400 + 1, true, true},
        {"http://x/", -86400, true, false},
    };
    for (const Case& c : cases) {
        YXmlItem root;
        root.SetName(S("r"));
        if (c.withDate) root.SetAttribute(S("LastOnlineExchange"), stored.ToText());
        YDateTime now;
        // The current time is an argument of the check, so the test moves the clock instead of
        // waiting; the sum is in seconds and the setter wants microseconds.
        now.SetFromMicroseconds((stored.ToSeconds() + c.secondsLater) * 1000000);
        EXPECT_EQ(YPresetManagerBase::IsExchangeDue(S(c.address), 7, root, now), c.due)
            << c.address << " " << c.secondsLater;
    }
}

// --- A whole exchange ---

TEST_F(YPresetExchangeTest, MergesReceivedPresetsSendsOwnOnesAndStoresTheIndex) {
    Exchange e;
    e.WriteLocal(
        "<mine ExchangeIndex='3' Other='kept'>"
        "<preset name='Warm' value='1'/>"
        "<preset name='Preset 12' value='2'/>"
        "<preset name='Old' value='3' ExchangeIndex='2'/>"
        "<Directory Name='Bass'><preset name='Deep' value='4'/></Directory>"
        "<Directory Name='Empty'/>"
        "</mine>");
    e.server.AddReply(Received(
        "<presets>"
        "<preset name='WARM' value='9' ExchangeIndex='5'/>"     // known name: skipped
        "<preset name='Fresh' value='8' ExchangeIndex='7'/>"    // added
        "<preset name='Stale' value='7' ExchangeIndex='2'/>"    // older than the stored 3: dropped
        "<preset name='NoIndex' value='6'/>"                    // index -1: dropped
        "<Directory Name='bass'><preset name='Deeper' value='5' ExchangeIndex='4'/></Directory>"
        "<Directory Name='Lead'><Directory Name='Sub'><preset name='Saw' value='4' ExchangeIndex='3'/>"
        "</Directory></Directory>"
        "</presets>"));
    // The first line decides, without regard to case, and the text after it is ignored.
    e.server.AddReply(std::string(kOk) + "ok\nmore text\n");

    EXPECT_EQ(e.Run(), 3);

    const std::vector<std::string> requests = e.server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, 24), "POST /exchange HTTP/1.0\n");
    EXPECT_EQ(Body(requests[0]), "id=ycolor&cmd=receive");
    const std::string send = Body(requests[1]);
    EXPECT_EQ(send.substr(0, 23), "id=ycolor&cmd=send&data");

    // Sent: the own presets never sent whose names are not "Preset...", and
    // folders that still carry a name.
    auto sent = SentDocument(send);
    EXPECT_EQ(PresetNames(*sent), "Warm,Deep");
    EXPECT_EQ(Attr(*sent, "Other"), "kept");
    ASSERT_NE(sent->FindSubItem(S("Directory")), nullptr);

    auto local = e.Local();
    EXPECT_EQ(Attr(*local, "ExchangeIndex"), "8");
    EXPECT_EQ(Attr(*local, "Other"), "kept");
    YDateTime::Parse(local->GetAttribute(S("LastOnlineExchange"), S("")));
    EXPECT_EQ(PresetNames(*local), "Warm,Preset 12,Old,Deep,Deeper,Fresh,Saw");
    YXmlItem::ItemPointers presets;
    YCollectPresets(*local, presets);
    ASSERT_EQ(presets.count, 7);
    // Deeper joins Deep in Bass because folder names match without regard to case, and new items
    // of the root follow its old ones. Zero marks an own preset as dealt with; Preset 12 gets it
    // too, although its name kept it out of the upload. Old keeps its 2.
    const char* indexes[] = {"0", "0", "2", "0", "8", "8", "8"};
    for (int i = 0; i < 7; i++) EXPECT_EQ(Attr(*presets.items[i], "ExchangeIndex"), indexes[i]) << i;
    // The received presets arrive plain, with their payload.
    EXPECT_EQ(Attr(*presets.items[5], "value"), "8");
    EXPECT_EQ(Attr(*presets.items[0], "value"), "1");
}

// Names beginning with "preset" in upper or lower case are held back, and Sent already carries an
// index, for which even 0 is enough. That leaves nothing to upload, so one reply is queued and one
// connection expected. The received 12 gives 12 + 1 = 13.
TEST_F(YPresetExchangeTest, NothingToSendStillStoresTheIndexAndTheDate) {
    Exchange e;
    e.WriteLocal("<mine ExchangeIndex='10'><preset name='PRESETS' value='1'/><preset name='preset' value='2'/>"
                 "<preset name='Sent' ExchangeIndex='0'/></mine>");
    e.server.AddReply(Received("<presets><preset name='New' ExchangeIndex='12'/></presets>"));
    EXPECT_EQ(e.Run(), 1);
    EXPECT_EQ(e.server.Connections(), 1);
    auto local = e.Local();
    EXPECT_EQ(Attr(*local, "ExchangeIndex"), "13");
    EXPECT_EQ(PresetNames(*local), "PRESETS,preset,Sent,New");
    // Held back presets are not marked when nothing is sent.
    EXPECT_EQ(Attr(*local->Child(0), "ExchangeIndex"), "<missing>");
}

// The new index comes from the highest one received even when that lies below the stored one: 4 is
// under 50, so preset a is dropped and the count is 0, yet 4 + 1 = 5 replaces 50.
TEST_F(YPresetExchangeTest, TheStoredIndexFollowsTheHighestReceivedOne) {
    Exchange e;
    e.WriteLocal("<mine ExchangeIndex='50'/>");
    e.server.AddReply(Received("<presets><preset name='a' ExchangeIndex='4'/><Directory Name='x'/></presets>"));
    EXPECT_EQ(e.Run(), 0);
    EXPECT_EQ(Attr(*e.Local(), "ExchangeIndex"), "5");

    Exchange none;
    // Another kind means another path, where no file has been written. With no preset in the reply
    // the index becomes 1, the same as after a highest index of 0.
    none.manager.kind = S("yenvelope");
    none.server.AddReply(Received("<presets anything='1'/>"));
    EXPECT_EQ(none.Run(), 0);
    auto local = none.Local();
    EXPECT_EQ(Attr(*local, "ExchangeIndex"), "1");
    EXPECT_EQ(U8(local->Name()), "presets");  // no file before: a fresh root
}

// The local root has no index, and a received index of 0 passes the filter then. x is appended
// behind the 200 own presets, at position 200, with 0 + 1 = 1, while the own ones are marked 0.
TEST_F(YPresetExchangeTest, AllOwnPresetsGoInOneRequestAndAreMarkedSent) {
    Exchange e;
    std::string xml = "<mine>";
    for (int i = 0; i < 200; i++) xml += "<preset name='p" + std::to_string(i) + "' value='" + std::to_string(i) + "'/>";
    xml += "</mine>";
    e.WriteLocal(xml);
    e.server.AddReply(Received("<presets><preset name='x' ExchangeIndex='0'/></presets>"));
    // Blanks around the word and a carriage return do not spoil the acceptance.
    e.server.AddReply(std::string(kOk) + "  OK \r\n");
    EXPECT_EQ(e.Run(), 1);
    const std::vector<std::string> requests = e.server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    auto sent = SentDocument(Body(requests[1]));
    EXPECT_EQ(sent->ChildCount(), 200);
    auto local = e.Local();
    for (int i = 0; i < 200; i++) EXPECT_EQ(Attr(*local->Child(i), "ExchangeIndex"), "0");
    EXPECT_EQ(Attr(*local->Child(200), "ExchangeIndex"), "1");
}

// --- Failures ---

TEST_F(YPresetExchangeTest, AnUnusableReceiveStoresOnlyTheDateAndFails) {
    const std::string replies[] = {
        "",                                        // connection closed at once
        std::string(kOk) + "not hexadecimal",      // body is no hexadecimal text
        std::string(kOk) + "414243",               // bytes that are no XML
        std::string(kOk),                          // empty body
        "HTTP/1.0 500 Server Error\r\n\r\n3C722F3E",  // an error page is no exchange document
    };
    for (const std::string& reply : replies) {
        Exchange e;
        e.WriteLocal("<mine ExchangeIndex='4'><preset name='a'/></mine>");
        // The empty entry stands for a server with no reply queued, not for a reply without
        // content.
        if (!reply.empty()) e.server.AddReply(reply);
        EXPECT_EQ(ExchangeFailure(e), "Could not access the preset exchange server.") << reply;
        auto local = e.Local();
        EXPECT_EQ(Attr(*local, "ExchangeIndex"), "4");
        EXPECT_NE(Attr(*local, "LastOnlineExchange"), "<missing>");
        EXPECT_EQ(Attr(*local->Child(0), "ExchangeIndex"), "<missing>");
        EXPECT_EQ(e.server.Connections(), 1);
        // The failure leaves by an exception, so the window has to be closed on that path too.
        EXPECT_FALSE(ui.IsOpen("progresswindow")) << reply;
    }
}

// A reply inflating beyond any preset file is refused before it is merged.
TEST_F(YPresetExchangeTest, AReplyThatInflatesBeyondAnyPresetFileIsRefused) {
    Exchange e;
    e.WriteLocal("<mine ExchangeIndex='4'><preset name='a'/></mine>");
    e.server.AddReply(Bomb());
    // With this reply queued, a merge that was let through would find its upload accepted. The
    // single connection below shows that the exchange does not get that far.
    e.server.AddReply(std::string(kOk) + "OK\n");
    EXPECT_EQ(ExchangeFailure(e), "Could not access the preset exchange server.");
    auto local = e.Local();
    EXPECT_EQ(Attr(*local, "ExchangeIndex"), "4");
    EXPECT_EQ(local->ChildCount(), 1);
    EXPECT_EQ(e.server.Connections(), 1);
}

// Preset b comes first and is valid by itself, yet it is not kept: the nameless one after it
// discards the whole merge. The run reports 0 without an exception, the file stays the same byte
// for byte, without a date, and no upload is tried.
TEST_F(YPresetExchangeTest, AReceivedPresetWithoutNameEndsTheExchangeWithoutSaving) {
    Exchange e;
    e.WriteLocal("<mine><preset name='a'/></mine>");
    const std::string before = ytest::ReadFile(e.Path());
    e.server.AddReply(Received("<presets><preset name='b' ExchangeIndex='1'/><preset ExchangeIndex='2'/></presets>"));
    EXPECT_EQ(e.Run(), 0);
    EXPECT_EQ(ytest::ReadFile(e.Path()), before);
    EXPECT_EQ(e.server.Connections(), 1);
}

TEST_F(YPresetExchangeTest, ARejectedUploadKeepsTheReceivedPresetsButNotTheMarksIndexOrDate) {
    // Taken is a first line that reads OK apart from case and blanks, under a good status. The
    // first answer has a full stop, the second is empty, the third brings OK on its second line,
    // and the fourth has the right body under status 503.
    const std::string answers[] = {"OK.\n", "", "NO\nOK\n", "HTTP/1.0 503 Busy\r\n\r\nOK\n"};
    for (const std::string& answer : answers) {
        Exchange e;
        e.WriteLocal("<mine ExchangeIndex='4' LastOnlineExchange='2024-01-01 10:00:00'><preset name='Mine' value='1'/>"
                     "</mine>");
        e.server.AddReply(Received("<presets><preset name='x' value='2' ExchangeIndex='6'/></presets>"));
        // An answer that starts with HTTP carries its own head; the others are put behind the good
        // one.
        e.server.AddReply(answer.rfind("HTTP", 0) == 0 ? answer : std::string(kOk) + answer);
        EXPECT_EQ(ExchangeFailure(e), "Could not access the preset exchange server.") << answer;
        auto local = e.Local();
        EXPECT_EQ(PresetNames(*local), "Mine,x") << answer;
        EXPECT_EQ(Attr(*local->Child(0), "ExchangeIndex"), "<missing>") << "sent again next time";
        // x was saved before the upload was answered. As the stored index stays at 4, x with its 6
        // can be received again, and its known name then keeps it from being added twice; carrying
        // an index, it is not uploaded as an own preset either.
        EXPECT_EQ(Attr(*local->Child(1), "ExchangeIndex"), "7");
        EXPECT_EQ(Attr(*local, "ExchangeIndex"), "4");
        EXPECT_EQ(Attr(*local, "LastOnlineExchange"), "2024-01-01 10:00:00") << "tried again at the next opening";
        EXPECT_FALSE(ui.IsOpen("progresswindow")) << answer;
    }
}

// The server's answers are read no further than their bounds and no longer
// than the deadline: presets announced past their bound are not read, a
// flood of the send's answer is judged by its first line and left unread,
// the answer is read until it is whole (its line, or its announced
// length) however it arrives, and a trickle, of either answer, fails at
// the deadline; a cut-off says so, and so does an answer refused because
// its end cannot be told.
TEST_F(YPresetExchangeTest, TheServersAnswersAreBoundInSizeAndTime) {
    const std::string received = Received("<presets><preset name='x' value='2' ExchangeIndex='6'/></presets>");
    // 2048 of these pieces make 128 MiB, so a client that read on to the end would show in the
    // number of pieces sent.
    const std::string flood(65536, 'K');
    // A byte every 100 ms: whole in seconds, far past the deadline.
    const auto trickled = [](const std::string& bytes) {
        // The upload's answer has 19 + 3 = 22 bytes, about 2.2 seconds at this rate against a
        // deadline of 1000 ms. Bytes keep arriving all the while, so a limit on silence alone
        // would not end the wait.
        ytest::HttpReply reply = ytest::HttpReply::Endless(bytes, "", 0);
        reply.pieceSize = 1;
        reply.pieceDelay = 100;
        return reply;
    };
    // The head and "O" at once, "K" and the line's end a moment later, and
    // the connection then left open.
    const auto inTwoPieces = [](const std::string& head) {
        ytest::HttpReply reply = ytest::HttpReply::Endless(head + "O", "K\n", 1, 0);
        // Head plus one byte makes the first piece end right after the O; the K and the line feed
        // follow as the second piece 200 ms later.
        reply.pieceSize = head.size() + 1;
        reply.pieceDelay = 200;
        // With the connection held open, a client that waited for its closing would run into the
        // 10000 ms deadline. It has to stop at the line end, or at the 3 announced bytes, which
        // are OK and the line feed.
        reply.stall = true;
        return reply;
    };
    const std::string sendTaken = std::string(kOk) + "OK\n";
    const std::string unreachable = "Could not access the preset exchange server.";
    // The text stops at its colon and the check compares just the beginning, so whatever follows
    // is left open.
    const std::string late = unreachable + " The server did not send its answer within 1000 ms: ";
    // Answers whose end cannot be told, each whole, are refused by their words.
    const std::vector<ytest::RefusedReply> refusedPresets = ytest::RefusedReplies(received.substr(strlen(kOk)));
    const std::vector<ytest::RefusedReply> refusedTaken = ytest::RefusedReplies("OK\n");
    const auto whole = [](const std::string& bytes) { return ytest::HttpReply::Endless(bytes, "", 0); };
    const struct {
        const char* name;
        ytest::HttpReply receive, send;
        int32 deadline;       // of each request, in milliseconds
        std::string failure;  // the start of the failure's words; empty: the upload was taken
        bool floods;          // the answer that floods is left mostly unsent
    } cases[] = {
        {"the send's answer OK, then a flood", ytest::HttpReply::Endless(received, "", 0),
         ytest::HttpReply::Endless(sendTaken, flood, 2048), YPresetManagerBase::kExchangeDeadline, "", true},
        {"a flood without a line end", ytest::HttpReply::Endless(received, "", 0),
         ytest::HttpReply::Endless(std::string(kOk) + "OK", flood, 2048), YPresetManagerBase::kExchangeDeadline,
         unreachable + " The first line of its answer to the upload was longer than the 256 bytes allowed for it: it "
                       "was cut off there.",
         true},
        // Whole long before the deadline, which ends before the server
        // would close.
        {"the send's OK in two pieces", ytest::HttpReply::Endless(received, "", 0), inTwoPieces(kOk), 10000, "",
         false},
        {"the send's OK in two pieces, its length announced", ytest::HttpReply::Endless(received, "", 0),
         inTwoPieces("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n"), 10000, "", false},
        {"presets announced past their bound", ytest::HttpReply::Endless("HTTP/1.0 200 OK\r\nContent-Length: "
                                                                         "1000000000000\r\n\r\n", flood, 2048),
         ytest::HttpReply::Endless(sendTaken, "", 0), YPresetManagerBase::kExchangeDeadline,
         unreachable + " The server announced an answer of 1000000000000 bytes, more than the 33554432 allowed for it: "
                       "it was not read.",
         true},
        {"the send's answer trickles", ytest::HttpReply::Endless(received, "", 0), trickled(sendTaken), 1000, late,
         false},
        {"the presets trickle", trickled(received), ytest::HttpReply::Endless(sendTaken, "", 0), 1000, late, false},
        {"presets whose length is no length", whole(refusedPresets[0].bytes), whole(sendTaken),
         YPresetManagerBase::kExchangeDeadline, unreachable + " " + refusedPresets[0].words, false},
        {"presets in a transfer coding", whole(refusedPresets[1].bytes), whole(sendTaken),
         YPresetManagerBase::kExchangeDeadline, unreachable + " " + refusedPresets[1].words, false},
        {"the send's answer whose length is no length", whole(received), whole(refusedTaken[0].bytes),
         YPresetManagerBase::kExchangeDeadline, unreachable + " " + refusedTaken[0].words, false},
        {"the send's answer in a transfer coding", whole(received), whole(refusedTaken[1].bytes),
         YPresetManagerBase::kExchangeDeadline, unreachable + " " + refusedTaken[1].words, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange e;
        e.manager.exchangeDeadline = c.deadline;
        e.WriteLocal("<mine ExchangeIndex='4'><preset name='Mine' value='1'/></mine>");
        e.server.AddReply(c.receive);
        e.server.AddReply(c.send);
        const std::string failure = ThrownMessage([&] { e.Run(); });
        if (c.failure.empty()) {
            EXPECT_EQ("no exception", failure);
        } else {
            EXPECT_EQ(0u, failure.find(c.failure)) << failure;
        }
        // The 6 of x gives 7 once the upload is taken; a failure of either request leaves the
        // stored 4.
        EXPECT_EQ(Attr(*e.Local(), "ExchangeIndex"), c.failure.empty() ? "7" : "4");
        if (c.floods) {
            // Pieces can be sent into the connection's buffers without the client reading them, so
            // the bound is half of the 2048 and not a handful.
            EXPECT_LT(e.server.TailsSent(), 1024u);
        }
        EXPECT_FALSE(ui.IsOpen("progresswindow"));
    }
}

// An own preset without a name is tolerated, unlike a received one: it stays out of the upload but
// is marked 0 like the others and so counts as sent from then on. y lies in folder D and therefore
// comes before x, which is appended to the root; both get 1 + 1 = 2.
TEST_F(YPresetExchangeTest, NamelessOwnPresetsArePassedOverWhileTheOthersAreSent) {
    Exchange e;
    e.WriteLocal("<mine><preset value='1'/><preset name='Mine' value='2'/>"
                 "<Directory Name='D'><preset value='3'/></Directory></mine>");
    e.server.AddReply(Received("<presets><preset name='x' ExchangeIndex='1'/>"
                               "<Directory Name='D'><preset name='y' ExchangeIndex='1'/></Directory></presets>"));
    e.server.AddReply(std::string(kOk) + "OK\n");
    EXPECT_EQ(e.Run(), 2);
    const std::vector<std::string> requests = e.server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(PresetNames(*SentDocument(Body(requests[1]))), "Mine");
    auto local = e.Local();
    YXmlItem::ItemPointers presets;
    YCollectPresets(*local, presets);
    ASSERT_EQ(presets.count, 5);
    const char* names[] = {"<missing>", "Mine", "<missing>", "y", "x"};
    const char* indexes[] = {"0", "0", "0", "2", "2"};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(Attr(*presets.items[i], "name"), names[i]) << i;
        EXPECT_EQ(Attr(*presets.items[i], "ExchangeIndex"), indexes[i]) << i;
    }
}

TEST_F(YPresetExchangeTest, AnImportedPresetIsStoredCompressedWithItsIndexAndNotSentAgain) {
    Exchange e;
    // As the import's store step leaves a received preset and an own one.
    auto imported = Doc("<mine><preset name='Got' value='1' ExchangeIndex='3'/><preset name='Own' value='2'/></mine>");
    // Name and index stay readable outside the packed text, and the exchange goes by them. Got has
    // index 3 and counts as received, while Own has none and is uploaded, which is why a second
    // reply is queued although nothing new arrives.
    ASSERT_EQ(YCompressPresets(*imported), 2);
    YSavePresetFile(*imported, S(e.Path()));
    e.server.AddReply(Received("<presets anything='1'/>"));
    e.server.AddReply(std::string(kOk) + "OK\n");
    EXPECT_EQ(e.Run(), 0);
    const std::vector<std::string> requests = e.server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(PresetNames(*SentDocument(Body(requests[1]))), "Own");
    auto local = e.Local();
    EXPECT_EQ(Attr(*local->Child(0), "ExchangeIndex"), "3");
    EXPECT_EQ(Attr(*local->Child(0), "compressed"), "1");
}

// What the progress window shows while the client waits for a reply; read
// on the server's thread while the user-interface thread is blocked.
struct Seen {
    bool open = false;
    std::string text;
    // The -1 differs from the positions the test expects, so a window that was not found shows in
    // the numbers too.
    double position = -1;
    double maximum = -1;
};

// Copies the values of the first row out of the progress window among the owner's children,
// because the window is gone by the time the test compares them. If there is none, seen keeps its
// defaults and the check for open fails.
void Look(YControl* owner, Seen& seen) {
    for (int32 i = 0; i < owner->childWindows.count; i++) {
        auto* progress = dynamic_cast<YProgressWindow*>(owner->childWindows.items[i]);
        if (progress == nullptr) continue;
        seen.open = progress->HasFlag(YControl::Flag::Visible);
        YSharedContent* content = progress->rowTexts[0]->content;
        seen.text = content != nullptr ? U8(content->data.text) : "";
        seen.position = progress->positions[0];
        seen.maximum = progress->bars[0]->maximum;
    }
}

TEST_F(YPresetExchangeTest, AProgressWindowOverTheOwnerShowsTheExchangeUntilItEnds) {
    Open();
    Exchange e;
    e.owner = window;
    e.WriteLocal("<mine><preset name='Mine' value='1'/></mine>");
    Seen receiving, sending;
    ytest::HttpReply receive;
    receive.bytes = Received("<presets><preset name='x' ExchangeIndex='1'/></presets>");
    // Runs when the request has come in and the reply is still held back, which is the moment the
    // client waits with its window showing.
    receive.beforeReply = [&] { Look(window, receiving); };
    e.server.AddReply(receive);
    ytest::HttpReply send;
    send.bytes = std::string(kOk) + "OK\n";
    send.beforeReply = [&] { Look(window, sending); };
    e.server.AddReply(send);
    EXPECT_EQ(e.Run(), 1);
    EXPECT_TRUE(receiving.open);
    EXPECT_EQ("Performing online preset exchange", receiving.text);
    EXPECT_EQ(1, receiving.position);
    EXPECT_TRUE(sending.open);
    // The bar stands at 1 while receiving and at 4 of 5 while sending, so it has moved on between
    // the two requests.
    EXPECT_EQ(4, sending.position);
    EXPECT_EQ(5, sending.maximum);
    EXPECT_EQ(0, window->childWindows.count) << "gone after the exchange";
    EXPECT_FALSE(ui.IsOpen("progresswindow"));
}

// --- Merge ---

TEST(YPresetExchangeMerge, NamesMatchPerFolderWithoutRegardToCase) {
    auto local = Doc("<r><preset name='Pad' value='L'/><Directory Name='Keys'><preset name='Organ'/></Directory></r>");
    auto received = Doc(
        "<r><preset name='PAD' value='R'/><preset name='Organ'/><preset name='Twin'/><preset name='Twin'/>"
        "<Directory Name='KEYS'><preset name='organ'/><preset name='Pad'/></Directory></r>");
    // The received presets carry no index here and are merged all the same: dropping by index is
    // not this function's work. It writes the given 9 into what it adds.
    EXPECT_EQ(YMergeExchangedPresets(*received, *local, 9), 4);
    EXPECT_EQ(PresetNames(*local), "Pad,Organ,Pad,Organ,Twin,Twin");
    EXPECT_EQ(Attr(*local->Child(0), "value"), "L");
    EXPECT_EQ(Attr(*local->Child(0), "ExchangeIndex"), "<missing>");
    EXPECT_EQ(Attr(*local->Child(1)->Child(1), "ExchangeIndex"), "9");
    EXPECT_EQ(Attr(*local->Child(2), "ExchangeIndex"), "9");
}

// The folder comes over with its attributes and subfolder, and the depths have to fit the new
// parent: Lead lies 1, Sub 2 and b 3 below the local root. The count covers presets inside nested
// folders, giving 2, and their indexes 3 and 4 are replaced by 6.
TEST(YPresetExchangeMerge, AnUnknownFolderArrivesWholeWithTheNewIndex) {
    auto local = Doc("<r/>");
    auto received = Doc(
        "<r><Directory Name='Lead' Extra='1'><preset name='a' ExchangeIndex='3'/><Directory Name='Sub'>"
        "<preset name='b' ExchangeIndex='4'/></Directory></Directory></r>");
    EXPECT_EQ(YMergeExchangedPresets(*received, *local, 6), 2);
    YXmlItem* lead = local->Child(0);
    EXPECT_EQ(Attr(*lead, "Extra"), "1");
    EXPECT_EQ(lead->Depth(), local->Depth() + 1);
    EXPECT_EQ(lead->Child(1)->Child(0)->Depth(), local->Depth() + 3);
    EXPECT_EQ(Attr(*lead->Child(0), "ExchangeIndex"), "6");
    EXPECT_EQ(Attr(*lead->Child(1)->Child(0), "ExchangeIndex"), "6");
}

// The merge itself throws, whereas a whole exchange that receives a nameless preset ends with 0
// and an unchanged file.
TEST(YPresetExchangeMerge, FoldersAndPresetsWithoutNamesAreRefused) {
    auto local = Doc("<r/>");
    auto received = Doc("<r><Directory/></r>");
    EXPECT_THROW(YMergeExchangedPresets(*received, *local, 1), YException);
    auto unnamed = Doc("<r><preset/></r>");
    EXPECT_THROW(YMergeExchangedPresets(*unnamed, *local, 1), YException);
}

}  // namespace
