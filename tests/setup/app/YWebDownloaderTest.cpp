/*
 * Runs the web downloader against real local HTTP servers and checks what it asks for, what it
 * tells the user and what it leaves on disk. A server gives out its queued replies in order, one
 * per connection, so the AddReply calls spell out the conversation: first the answer about the
 * file, then data ranges or block hashes. Mirrors reach the downloader through one XML item, and
 * the scripted feedback supplies the user's answers and records each call as text. Durations come
 * from a global scripted clock that has to be reset between tests. Two derived fixtures reuse this
 * setup, one for repairing a damaged target and one for copying the running installer.
 */
#include "setup/app/YWebDownloader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "app/YModule.h"
#include "core/YException.h"
#include "crypto/YMD5Stream.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "platform/YClock.h"
#include "platform/YFileFaults.h"
#include "tests/setup/engine/YServerReplies.h"
#include "tests/setup/engine/YSetupTestFeedback.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YTestSupport.h"

namespace {

using ytest::HttpServer;
using ytest::ScriptedFeedback;
using ytest::Text;
using ytest::Utf8;

// The cast matters: std::tolower is undefined for a negative char. The tests use this to hand the
// downloader MD5 digits in lower case.
std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Bytes that differ from block to block.
std::string Content(size_t size) {
    std::string out(size, '\0');
    // i * 7 alone repeats every 256 bytes, so two chunks of 65536 would be equal. The i / 1000
    // part shifts them apart: byte 0 is 0, byte 65536 is 0 + 65 = 65, byte 131072 is 131. A chunk
    // written at the wrong offset therefore changes the file and fails the comparison.
    for (size_t i = 0; i < size; ++i) out[i] = char((i * 7 + i / 1000) & 0xFF);
    return out;
}

// A hash answer is one line of hex digits after the status. Unlike a data reply it carries no
// checksum of its own behind the body.
std::string HashReply(const std::string& hex) { return kOk + hex + "\n"; }

// Takes a path relative to the test's temporary folder. stat follows links and also succeeds for a
// folder, so true means that the name leads to something, not that it is a plain file.
bool Exists(const std::string& path) {
    struct stat st;
    return stat((ytest::TempDir() + "/" + path).c_str(), &st) == 0;
}

// A clock that gives the listed seconds in turn, then the last one again.
std::vector<double> g_times;
// Index of the next entry of g_times. Whoever fills the list again after the clock has run must
// set this back to 0, or the new list is read from the middle.
size_t g_nextTime = 0;
// With no list each duration comes out as 0 s. A list is read in pairs of start and end: {0.0,
// 1.0, 2.0, 2.1} gives 1.0 s for the first request and 0.1 s for the second. One more or one fewer
// clock reading in the downloader shifts all pairs after it.
double ScriptedClock() {
    if (g_times.empty()) return 1000.0;
    return g_nextTime < g_times.size() ? g_times[g_nextTime++] : g_times.back();
}

// No pause between attempts: the tests that need one set it themselves.
void Quick(YWebDownloader& downloader) {
    // SetTimes takes all three times at once, in the order pause, deadline of one request,
    // deadline of one range, so the two deadlines are passed on with their normal values.
    downloader.SetTimes(0, YWebDownloader::kRequestDeadline, YWebDownloader::kRangeDeadline);
}

// Gives each test an XML item that already names the file and a feedback object. Mirrors and
// answers are added by the test before it runs the downloader. Tests that loop over cases share
// the same item and must take the mirrors of the previous round out of it.
class YWebDownloaderTest : public ::testing::Test {
protected:
    // The clock's list and index are globals and outlive a test, so they are emptied before the
    // clock is put in place.
    void SetUp() override {
        g_times.clear();
        g_nextTime = 0;
        // Only the absolute time is scripted. MonotonicMilliseconds keeps running in real time,
        // which lets the tests of pauses and deadlines measure them while this clock stands still.
        YPlatform::SetAbsoluteTimeSource(&ScriptedClock);
        info.SetName("downloadinformation");
        info.SetAttribute("filename", "product.bin");
    }
    // The time source and the file faults belong to the process, not to the fixture. Left in
    // place, they would reach into the next test.
    void TearDown() override {
        YPlatform::SetAbsoluteTimeSource(nullptr);
        YPlatform::ClearFileFaults();
    }

    // Mirrors are added behind the ones already there, so the order of the calls is the order in
    // the list. That order decides a tie in time and which mirror comes next when a repair fails.
    void AddMirror(const std::string& address) { info.AddSubItem("mirror")->SetText(Text(address)); }

    YXmlItem info;
    // Questions use up the answers in order, and one without a scripted answer counts as yes.
    // cancelFrom = n lets the first n checks for a cancel pass and says yes from then on, so 0
    // cancels at the first check and 1 at the second.
    ScriptedFeedback feedback;
};

// The whole text is compared, markup included, so any change to the downloader's question has to
// be made here as well.
const char* const kConfirmation =
    "<b>Setup will now download the program installer.</b><p><p>File size: <cred>{0}</cred> ({1}B)<p>Already "
    "downloaded: <cred>{2}</cred> ({3}B)<p><p>Target file: {4}<p>Mirror: {5}<p><p><b>You can stop the download "
    "any time, start it again and it will continue downloading. Do you want to proceed?</b>";

// Builds the recorded form of the question asked before a download. Each amount appears twice,
// rounded for the reader and exact in bytes. The mirror is shown by its host alone, without a
// port, and that is the same for all test servers.
std::string Confirmation(const std::string& size, int64 bytes, const std::string& done, int64 doneBytes,
                         const std::string& target) {
    std::string text = kConfirmation;
    const std::pair<std::string, std::string> args[] = {{"{0}", size},
                                                        {"{1}", std::to_string(bytes)},
                                                        {"{2}", done},
                                                        {"{3}", std::to_string(doneBytes)},
                                                        {"{4}", target},
                                                        {"{5}", "127.0.0.1"}};
    // Each placeholder occurs once in the template. If one were taken out of it, find would return
    // npos and replace would throw, so the test fails instead of comparing a half filled text.
    for (const auto& a : args) text.replace(text.find(a.first), a.first.size(), a.second);
    return "ask|1|1|" + text;
}

// --- Mirror search ----------------------------------------------------------------

TEST_F(YWebDownloaderTest, ChoosesTheFastestUsableMirror) {
    // The winner stands second of four. A choice by first or last place, or one that accepts a
    // size of 0 or a reply that does not parse, would therefore fail here.
    HttpServer slow, fast, empty, broken;
    slow.AddReply(InfoReply(5000, "slow.bin", "AAAA"));
    fast.AddReply(InfoReply(6000, "dir/fast.bin", "BBBB"));
    empty.AddReply(InfoReply(0, "empty.bin", ""));
    broken.AddReply(kOk + "this is no XML <");
    AddMirror(slow.Url("/a"));
    AddMirror(fast.Url("/b/c"));
    AddMirror(empty.Url("/"));
    AddMirror(broken.Url("/"));
    // Start and end of each answered request: 0.5 s, then 0.25 s; the
    // last two mirrors take a start time only.
    g_times = {100.0, 100.5, 200.0, 200.25, 300.0, 400.0};

    YWebDownloader downloader(info, feedback);

    Quick(downloader);
    downloader.FindMirror();
    EXPECT_EQ(downloader.MirrorPort(), fast.Port());
    EXPECT_EQ(Utf8(downloader.MirrorPath()), "/b/c");
    EXPECT_EQ(Utf8(downloader.MirrorHost()), "127.0.0.1");
    EXPECT_EQ(downloader.FileSize(), 6000);
    // The reply named dir/fast.bin. Only the last part becomes the local name, so a mirror cannot
    // pick a folder.
    EXPECT_EQ(Utf8(downloader.LocalFileName()), "fast.bin");
    EXPECT_EQ(Utf8(downloader.ExpectedMD5()), "BBBB");
    EXPECT_DOUBLE_EQ(downloader.MirrorTime(), 0.25);
    // The query carries the name from the XML item, not the one in the reply, and it is appended
    // to whatever path the mirror's address has.
    EXPECT_EQ(RequestLines(slow)[0], "GET /a?filename=product.bin HTTP/1.0");
    EXPECT_EQ(RequestLines(empty)[0], "GET /?filename=product.bin HTTP/1.0");
}

// Pins that a later mirror has to be strictly faster. With a comparison that lets equal times
// through, the second one would win here.
TEST_F(YWebDownloaderTest, AnEqualTimeKeepsTheEarlierMirror) {
    HttpServer first, second;
    first.AddReply(InfoReply(10, "first.bin", ""));
    second.AddReply(InfoReply(20, "second.bin", "CCCC"));
    // An address with host and port only asks for "/".
    AddMirror("127.0.0.1:" + std::to_string(first.Port()));
    AddMirror(second.Url("/x"));
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.FindMirror();  // the clock stands still: both take 0 s
    EXPECT_EQ(downloader.MirrorPort(), first.Port());
    EXPECT_EQ(Utf8(downloader.LocalFileName()), "first.bin");
    // The second mirror did send a checksum. It must not end up beside the first mirror's name and
    // size: what is kept has to come from one reply.
    EXPECT_EQ(Utf8(downloader.ExpectedMD5()), "");
    EXPECT_EQ(RequestLines(first)[0], "GET /?filename=product.bin HTTP/1.0");
}

// Once the folder is cut off, these names leave nothing, nothing, "..", "." and "..". The last one
// shows that a backslash separates folders too. None of them can name a file.
TEST_F(YWebDownloaderTest, AFasterMirrorWithoutAPlainFileNameLeavesTheChoiceAlone) {
    for (const char* name : {"", "dir/", "..", "a/.", "sub\\.."}) {
        HttpServer good, nameless;
        good.AddReply(InfoReply(10, "good.bin", "DDDD"));
        nameless.AddReply(InfoReply(99, name, "EEEE"));
        // The item outlives the round while the servers do not. Without this the next round would
        // also ask the closed ports of the round before.
        info.RemoveSubItems("mirror");
        AddMirror(good.Url("/"));
        AddMirror(nameless.Url("/"));
        // The good mirror takes 1.0 s and the nameless one 0.1 s, so by time alone the second
        // would win. The checks below also catch a choice that is half overwritten before the name
        // is refused.
        g_times = {0.0, 1.0, 2.0, 2.1};
        g_nextTime = 0;
        YWebDownloader downloader(info, feedback);
        Quick(downloader);
        downloader.FindMirror();
        EXPECT_EQ(downloader.MirrorPort(), good.Port()) << name;
        EXPECT_EQ(downloader.FileSize(), 10);
        EXPECT_EQ(Utf8(downloader.LocalFileName()), "good.bin");
        EXPECT_EQ(Utf8(downloader.ExpectedMD5()), "DDDD");
        EXPECT_DOUBLE_EQ(downloader.MirrorTime(), 1.0);
    }
}

TEST_F(YWebDownloaderTest, QueriesKeepUnreservedCharactersAndARedirectKeepsItsQuery) {
    HttpServer mirror;
    // The answer to the redirect comes from the same server on a new connection, so it is queued
    // as the second reply.
    mirror.AddReply("HTTP/1.0 302 Found\r\nLocation: /real?filename=x.bin&token=a%2Fb\r\n\r\n");
    mirror.AddReply(InfoReply(10, "x.bin", ""));
    info.SetAttribute("filename", Text("a b~c-d_e.f/g&h=\u00fc"));
    AddMirror(mirror.Url("/get"));
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.FindMirror();
    // In the first line the blank becomes %20, the slash %2F, & %26 and = %3D, while ~ - _ and the
    // dot stay. The u with two dots goes out as the single byte FC, not as the two bytes of UTF-8.
    // The redirect's query is sent as received: its %2F is not encoded again to %252F, and no
    // second filename is added.
    const std::vector<std::string> lines = {"GET /get?filename=a%20b~c-d_e.f%2Fg%26h%3D%FC HTTP/1.0",
                                            "GET /real?filename=x.bin&token=a%2Fb HTTP/1.0"};
    EXPECT_EQ(RequestLines(mirror), lines);
    EXPECT_EQ(downloader.FileSize(), 10);
}

TEST_F(YWebDownloaderTest, ReportsWhenNoMirrorAnswers) {
    HttpServer failing, zero, negative;
    // The body describes a usable file, so only the status can rule this mirror out.
    failing.AddReply("HTTP/1.0 404 Not Found\r\n\r\n<file size=\"5\" filename=\"x\"/>");
    zero.AddReply(InfoReply(0, "x", ""));
    negative.AddReply(InfoReply(-5, "x", ""));
    AddMirror(failing.Url("/"));
    AddMirror(zero.Url("/"));
    AddMirror(negative.Url("/"));
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kError);
    const std::vector<std::string> expected = {
        "open|Searching for a mirror server...|0|1|1",
        "error|0|No mirrors have been found. Please check your internet connection or try later."};
    // The full list is compared: three refused mirrors give one error at the end, not one each,
    // and no question is asked.
    EXPECT_EQ(feedback.calls, expected);
}

// No mirror is listed either. The message names the attribute, so that check comes before the
// complaint about finding no mirror.
TEST_F(YWebDownloaderTest, ReportsAMissingFileName) {
    info.RemoveAttribute("filename");
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kError);
    EXPECT_EQ(feedback.calls.back(), "error|0|Could not find required attribute (filename).");
}

// --- Download ----------------------------------------------------------------------

TEST_F(YWebDownloaderTest, DownloadsInCheckedChunksAndVerifies) {
    // 150000 bytes make two full chunks of 65536 and a rest of 150000 - 131072 = 18928, which is
    // the size in the last request.
    const std::string content = Content(150000);
    HttpServer mirror;
    mirror.AddReply(InfoReply(150000, "files/product.bin", Lower(Md5Hex(content))));
    mirror.AddReply(DataReply(content.substr(0, 65536)));
    mirror.AddReply(DataReply(content.substr(65536, 65536)));
    mirror.AddReply(DataReply(content.substr(131072)));
    AddMirror(mirror.Url("/get"));
    feedback.answers = {true, false};  // download: yes; run now: no

    YWebDownloader downloader(info, feedback);

    Quick(downloader);
    // Whole and verified: No to running it now leaves the file for later.
    EXPECT_EQ(downloader.Run(), YWebDownloader::kDownloaded);
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
    const std::vector<std::string> lines = {
        "GET /get?filename=product.bin HTTP/1.0",
        "GET /get?filename=product.bin&start=0&size=65536 HTTP/1.0",
        "GET /get?filename=product.bin&start=65536&size=65536 HTTP/1.0",
        "GET /get?filename=product.bin&start=131072&size=18928 HTTP/1.0"};
    EXPECT_EQ(RequestLines(mirror), lines);
    const std::string target = ytest::TempDir() + "/product.bin";
    // Amounts are cut, not rounded up: 150000 / 1024 = 146.48 shows as 146kB. The progress numbers
    // are where this run started, the total and the current position. The speed is 0 because the
    // clock stands still. Verification reports the position before each block, and this file fits
    // into one, hence the single 0.
    const std::vector<std::string> expected = {
        "open|Searching for a mirror server...|0|1|1",
        Confirmation("146kB", 150000, "0B", 0, target),
        "progress|Downloading 0B of 146kB (0/s)...|0|150000|0",
        "progress|Downloading 64kB of 146kB (0/s)...|0|150000|65536",
        "progress|Downloading 128kB of 146kB (0/s)...|0|150000|131072",
        "progress|Verifying...|0|150000|0",
        "position|0",
        "ask|0|0|The file has successfuly been downloaded. Do you want to run the installer now?"};
    EXPECT_EQ(feedback.calls, expected);
}

// Six answers to the same range, of which only the last is usable. Each of the others breaks a
// different condition: status, some data at all, checksum, and a length neither below nor above
// the range.
TEST_F(YWebDownloaderTest, RetriesAChunkUntilItHoldsExactlyTheRangeAndItsChecksum) {
    const std::string content = Content(3000);
    HttpServer mirror;
    mirror.AddReply(InfoReply(3000, "product.bin", ""));
    // Data and checksum are both right here, so accepting this reply would mean that the status
    // was not looked at.
    mirror.AddReply("HTTP/1.0 500 Server Error\r\n\r\n" + content + Md5Hex(content));
    mirror.AddReply(kOk + Md5Hex(""));                          // exactly 32 bytes: no data
    mirror.AddReply(kOk + content + Md5Hex(content + "x"));     // wrong checksum
    mirror.AddReply(DataReply(content.substr(0, 1000)));        // short but sound
    mirror.AddReply(DataReply(content + "EXTRA"));              // long but sound
    mirror.AddReply(kOk + content + Lower(Md5Hex(content)));    // lower case is fine
    AddMirror(mirror.Url("/"));
    feedback.answers = {true, false};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kDownloaded);
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
    const std::vector<std::string> lines = RequestLines(mirror);
    ASSERT_EQ(lines.size(), 7u);
    // Index 0 is the request for the file information. The start stays 0 in all six others: the
    // 1000 sound bytes of the short reply are thrown away, not kept as progress.
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "GET /?filename=product.bin&start=0&size=3000 HTTP/1.0") << i;
    EXPECT_TRUE(feedback.Calls("error|").empty());
    EXPECT_TRUE(feedback.Calls("progress|Verifying").empty());  // no MD5 given: no check
}

TEST_F(YWebDownloaderTest, AttemptsArePausedAndCancelWorksBetweenThem) {
    HttpServer mirror;
    mirror.AddReply(InfoReply(100, "product.bin", ""));
    mirror.AddReply("HTTP/1.0 500 Server Error\r\n\r\n");
    mirror.AddReply("HTTP/1.0 500 Server Error\r\n\r\n");
    mirror.AddReply(DataReply(Content(100)));
    AddMirror(mirror.Url("/"));
    feedback.answers = {true, false};
    YWebDownloader downloader(info, feedback);
    // Two failed attempts put two pauses of 150 ms before the good one, which gives the 300 ms
    // checked below.
    downloader.SetTimes(150, YWebDownloader::kRequestDeadline, YWebDownloader::kRangeDeadline);
    const uint64_t started = YPlatform::MonotonicMilliseconds();
    downloader.Run();
    // Only a lower limit is checked, since a busy machine may take any time longer.
    EXPECT_GE(YPlatform::MonotonicMilliseconds() - started, 300u);
    EXPECT_EQ(ytest::ReadFile("product.bin"), Content(100));

    // The check before the chunk says no, the one in the first pause yes.
    ytest::WriteFile("product.bin", "");
    HttpServer failing;
    failing.AddReply(InfoReply(100, "product.bin", ""));
    info.RemoveSubItems("mirror");
    AddMirror(failing.Url("/"));
    ScriptedFeedback cancelling;
    cancelling.cancelFrom = 1;
    YWebDownloader second(info, cancelling);
    // With a pause of a minute the test ends quickly only if the cancel is noticed during the
    // pause and not after it.
    second.SetTimes(60000, YWebDownloader::kRequestDeadline, YWebDownloader::kRangeDeadline);
    EXPECT_EQ(second.Run(), YWebDownloader::kEnded);
    EXPECT_EQ(cancelling.calls.back(),
              "info|1|0|The download has been stopped. It will continue when you run the setup next time.");
    // The file information and one attempt at the chunk. That attempt fails because the server has
    // no further reply, and the cancel keeps a second one from being made.
    EXPECT_EQ(failing.Connections(), 2);
    // Stopped before its first byte: no empty file stays.
    EXPECT_FALSE(Exists("product.bin"));
}

TEST_F(YWebDownloaderTest, AMirrorThatStallsFailsTheAttemptAtTheDeadline) {
    const std::string content = Content(5000);
    HttpServer mirror;
    mirror.AddReply(InfoReply(5000, "product.bin", ""));
    // Sends the status and 100 of the 5000 bytes, then nothing more while the connection stays
    // open. Without a deadline the downloader would wait for the server.
    ytest::HttpReply stalling;
    stalling.bytes = kOk + content.substr(0, 100);
    stalling.stall = true;
    mirror.AddReply(stalling);
    mirror.AddReply(DataReply(content));
    AddMirror(mirror.Url("/"));
    feedback.answers = {true, false};
    YWebDownloader downloader(info, feedback);
    // The deadline binds the good reply too: two seconds are more than a
    // crowded machine takes for it.
    downloader.SetTimes(0, 2000, YWebDownloader::kRangeDeadline);
    const uint64_t started = YPlatform::MonotonicMilliseconds();
    downloader.Run();
    const uint64_t spent = YPlatform::MonotonicMilliseconds() - started;
    // The lower limit shows that the stall was waited out up to the deadline. The upper one lies
    // below the server's own 20 s, so it holds only if the downloader ended the wait itself.
    EXPECT_GE(spent, 2000u);
    EXPECT_LT(spent, 15000u);  // the server itself ends a stall after 20 s
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
    // File information, the stalled attempt and the good one. The 100 bytes that did arrive must
    // not show up in the file.
    EXPECT_EQ(mirror.Connections(), 3);
}

// One connection goes to the file information, so 101 means 100 attempts. With a deadline of 0
// there are 2: the limit is looked at after an attempt, so even no time at all allows one try.
TEST_F(YWebDownloaderTest, GivesUpAfterAHundredFailedAttemptsOrAtTheRangeDeadline) {
    // The range's deadline, and the connections made by then.
    const std::pair<int32, int> cases[] = {{YWebDownloader::kRangeDeadline, 101}, {0, 2}};
    for (const auto& c : cases) {
        ytest::WriteFile("product.bin", "");
        HttpServer mirror;
        mirror.AddReply(InfoReply(100, "product.bin", ""));
        info.RemoveSubItems("mirror");
        AddMirror(mirror.Url("/"));  // every later connection is closed at once
        ScriptedFeedback fb;
        fb.answers = {true};
        YWebDownloader downloader(info, fb);
        downloader.SetTimes(0, YWebDownloader::kRequestDeadline, c.first);
        EXPECT_EQ(downloader.Run(), YWebDownloader::kError);
        EXPECT_EQ(mirror.Connections(), c.second);
        EXPECT_EQ(fb.calls.back(),
                  "error|0|Connection has been lost. Please check your internet connection or try later.");
        // Nothing came: the empty file an earlier run left goes too.
        EXPECT_FALSE(Exists("product.bin"));
    }
}

TEST_F(YWebDownloaderTest, AFileThatCannotBeWrittenIsNoLostConnection) {
    HttpServer mirror;
    mirror.AddReply(InfoReply(100, "product.bin", ""));
    mirror.AddReply(DataReply(Content(100)));
    AddMirror(mirror.Url("/"));
    // The network delivers everything and only the write fails. This separates a full disk from
    // the case where attempts are repeated.
    YPlatform::FailFileOperation(ytest::TempDir() + "/product.bin", ENOSPC, YPlatform::FileOp::Write);
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kError);
    // File information and one chunk: a failed write is not tried again by fetching the data once
    // more.
    EXPECT_EQ(mirror.Connections(), 2);
    ASSERT_EQ(feedback.Calls("error|").size(), 1u);
    // The wording of the disk error is left open. What counts is that the user is not sent to look
    // at the internet connection.
    EXPECT_EQ(feedback.calls.back().find("Connection has been lost"), std::string::npos);
    EXPECT_FALSE(Exists("product.bin"));
}

// The length of the file on disk is the point to go on from. Its content is not asked for again,
// and the MD5 of the whole file at the end covers the old part together with the new one.
TEST_F(YWebDownloaderTest, ResumesWhereTheLastRunStopped) {
    const std::string content = Content(70000);
    ytest::WriteFile("product.bin", content.substr(0, 65536));
    HttpServer mirror;
    mirror.AddReply(InfoReply(70000, "product.bin", Md5Hex(content)));
    mirror.AddReply(DataReply(content.substr(65536)));
    AddMirror(mirror.Url("/"));
    feedback.answers = {true, false};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.Run();
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
    // 70000 - 65536 = 4464 bytes are left, so the second request is also the last.
    EXPECT_EQ(RequestLines(mirror)[1], "GET /?filename=product.bin&start=65536&size=4464 HTTP/1.0");
    EXPECT_EQ(feedback.calls[1], Confirmation("68kB", 70000, "64kB", 65536, ytest::TempDir() + "/product.bin"));
    // Call 0 is the mirror search and call 1 the confirmation. The first number here is where this
    // run began, 65536, not 0 as in a fresh download.
    EXPECT_EQ(feedback.calls[2], "progress|Downloading 64kB of 68kB (0/s)...|65536|70000|65536");
}

TEST_F(YWebDownloaderTest, ShowsTheSpeedOfThePreviousChunk) {
    const std::string content = Content(65536 * 2 + 10);
    HttpServer mirror;
    mirror.AddReply(InfoReply(int64(content.size()), "product.bin", ""));
    mirror.AddReply(DataReply(content.substr(0, 65536)));
    mirror.AddReply(DataReply(content.substr(65536, 65536)));
    mirror.AddReply(DataReply(content.substr(131072)));
    AddMirror(mirror.Url("/"));
    // Mirror search (start, end), then start and end of each chunk: the
    // first takes 0.5 s, the second 2 s.
    g_times = {10.0, 10.0, 20.0, 20.5, 30.0, 32.0, 40.0, 40.0};
    feedback.answers = {true, false};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.Run();
    const std::vector<std::string> progress = feedback.Calls("progress|");
    ASSERT_EQ(progress.size(), 3u);
    // A line is shown before its chunk is fetched, so the speed is that of the chunk before: 65536
    // / 0.5 s = 128kB/s, then 65536 / 2 s = 32kB/s. The total of 131082 bytes is cut to 128kB, so
    // the last line reads 128kB of 128kB with 10 bytes still to come.
    EXPECT_EQ(progress[1], "progress|Downloading 64kB of 128kB (128kB/s)...|0|131082|65536");
    EXPECT_EQ(progress[2], "progress|Downloading 128kB of 128kB (32kB/s)...|0|131082|131072");
}

// The first cancel check passes and lets one chunk through, the second stops the run. The 65536
// bytes stay on disk because a later run resumes from them. A file that is still empty at a cancel
// is removed instead.
TEST_F(YWebDownloaderTest, CancelStopsBeforeTheNextChunkAndKeepsTheFile) {
    const std::string content = Content(100000);
    HttpServer mirror;
    mirror.AddReply(InfoReply(100000, "product.bin", ""));
    mirror.AddReply(DataReply(content.substr(0, 65536)));
    AddMirror(mirror.Url("/"));
    feedback.cancelFrom = 1;
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kEnded);
    EXPECT_EQ(ytest::ReadFile("product.bin"), content.substr(0, 65536));
    EXPECT_EQ(feedback.calls.back(),
              "info|1|0|The download has been stopped. It will continue when you run the setup next time.");
    EXPECT_EQ(mirror.Connections(), 2);
}

// The order of the rounds matters: the first needs the file absent and must leave it absent, the
// second puts five bytes there. Saying no has to leave the folder as it was in both.
TEST_F(YWebDownloaderTest, DeclinedConfirmationRemovesOnlyAFileItCreated) {
    for (bool partial : {false, true}) {
        if (partial) ytest::WriteFile("product.bin", "12345");
        HttpServer mirror;
        mirror.AddReply(InfoReply(100, "product.bin", ""));
        info.RemoveSubItems("mirror");
        AddMirror(mirror.Url("/"));
        ScriptedFeedback fb;
        fb.answers = {false};
        YWebDownloader downloader(info, fb);
        Quick(downloader);
        EXPECT_EQ(downloader.Run(), YWebDownloader::kEnded);
        EXPECT_EQ(Exists("product.bin"), partial);
        if (partial) {
            EXPECT_EQ(ytest::ReadFile("product.bin"), "12345");
        }
        EXPECT_EQ(mirror.Connections(), 1);
        EXPECT_TRUE(fb.Calls("error|").empty());
    }
}

// 150 bytes lie on disk where the mirror has 100, so there is no range left to ask for and the
// content cannot be right. The first question offers to start over.
TEST_F(YWebDownloaderTest, AnOversizedFileIsKeptOrRestarted) {
    for (bool restart : {false, true}) {
        const std::string content = Content(100);
        ytest::WriteFile("product.bin", std::string(150, 'z'));
        HttpServer mirror;
        mirror.AddReply(InfoReply(100, "product.bin", ""));
        // Queued in both rounds, but in the one that keeps the file it must stay unused, which the
        // single connection shows.
        mirror.AddReply(DataReply(content));
        AddMirror(mirror.Url("/"));
        ScriptedFeedback fb;
        fb.answers = {restart, true, false};
        YWebDownloader downloader(info, fb);
        Quick(downloader);
        // Kept, the file cannot be the mirror's: the run fails and says why.
        EXPECT_EQ(downloader.Run(), restart ? YWebDownloader::kDownloaded : YWebDownloader::kError);
        EXPECT_EQ(fb.Calls("ask|")[0],
                  "ask|1|0|The setup file is already downloaded, but it is probably corrupt. Do you want to restart "
                  "the download?");
        if (restart) {
            EXPECT_EQ(ytest::ReadFile("product.bin"), content);
            EXPECT_EQ(fb.Calls("ask|").size(), 3u);  // restart, confirmation, run
            EXPECT_TRUE(fb.Calls("error|").empty());
        } else {
            // Nothing downloaded, and the file kept as it was.
            EXPECT_EQ(ytest::ReadFile("product.bin"), std::string(150, 'z'));
            // The restart question and the confirmation. The size rules the file out before the
            // question whether to run it, so the third answer is not used.
            EXPECT_EQ(fb.Calls("ask|").size(), 2u);
            EXPECT_EQ(mirror.Connections(), 1);
            EXPECT_EQ(fb.Calls("error|"),
                      std::vector<std::string>{"error|0|The file \"" + ytest::TempDir() +
                                               "/product.bin\" holds 150 bytes, but the installer on the mirror "
                                               "has 100: it cannot be the installer. Delete the file, or run the "
                                               "setup again and restart the download."});
        }
        info.RemoveSubItems("mirror");
    }
}

// The refusal leaves what was there: nothing when the run made the target
// only to find no room, the part an earlier run downloaded otherwise.
TEST_F(YWebDownloaderTest, RefusesAFileThatCannotFit) {
    const struct {
        const char* name;
        bool earlier;
    } cases[] = {{"a new file", false}, {"a part from an earlier run", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the round before left, so that the case of a new file really starts without
        // one.
        std::remove((ytest::TempDir() + "/product.bin").c_str());
        if (c.earlier) ytest::WriteFile("product.bin", "earlier");
        HttpServer mirror;
        // 2 to the power of 62 bytes is about 4.6 million terabytes, more than a test drive has
        // free. The cast comes before the shift because shifting a plain int that far is
        // undefined.
        mirror.AddReply(InfoReply(int64(1) << 62, "product.bin", ""));
        AddMirror(mirror.Url("/"));
        ScriptedFeedback fb;
        YWebDownloader downloader(info, fb);
        Quick(downloader);
        EXPECT_EQ(downloader.Run(), YWebDownloader::kError);
        EXPECT_EQ(fb.calls.back(),
                  "error|0|Sorry the file cannot fit into the target drive. Please move this installer to a "
                  "destination with more free space.");
        // The room is checked once the size is known and before any data is requested.
        EXPECT_EQ(mirror.Connections(), 1);
        EXPECT_EQ(Exists("product.bin"), c.earlier);
        if (c.earlier) {
            EXPECT_EQ(ytest::ReadFile("product.bin"), "earlier");
        }
        info.RemoveSubItems("mirror");
    }
}

// A mirror that gives no checksum for the whole file: the chunks pass their
// own checks, but a file damaged on the way could still be taken for whole.
// The run says so instead of calling the download successful.
TEST_F(YWebDownloaderTest, ADownloadWithoutAChecksumIsNeverCalledSuccessful) {
    const std::string content = Content(5000);
    std::string damaged = content;
    // Flips one bit. The reply's checksum is made from the damaged bytes, so the chunk passes its
    // own check and only a checksum of the whole file could tell.
    damaged[100] ^= 0x20;
    const struct {
        const char* name;
        // A reference, not a copy: both strings are declared above the array and outlive it.
        const std::string& sent;
    } cases[] = {{"whole", content}, {"damaged on the way", damaged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((ytest::TempDir() + "/product.bin").c_str());
        HttpServer mirror;
        mirror.AddReply(InfoReply(5000, "product.bin", ""));
        mirror.AddReply(DataReply(c.sent));
        AddMirror(mirror.Url("/"));
        ScriptedFeedback fb;
        fb.answers = {true, false};
        YWebDownloader downloader(info, fb);
        Quick(downloader);
        EXPECT_EQ(downloader.Run(), YWebDownloader::kDownloaded);
        EXPECT_EQ(ytest::ReadFile("product.bin"), c.sent);
        const std::vector<std::string> asked = fb.Calls("ask|");
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1],
                  "ask|0|0|The file has been downloaded, but it could not be verified: the mirror gives no checksum "
                  "for it. Do you want to run the installer anyway?");
        // The word is taken letter for letter from the success question. Spelled otherwise, the
        // search would find nothing in either case and the check would prove nothing.
        for (const std::string& call : fb.calls) EXPECT_EQ(call.find("successfuly"), std::string::npos) << call;
        info.RemoveSubItems("mirror");
    }
}

// With all 5000 bytes present the size of the missing range is 0, so no data request goes out. The
// user is still asked to proceed, and the file is still verified.
TEST_F(YWebDownloaderTest, ACompleteFileIsNotRequestedAgain) {
    const std::string content = Content(5000);
    ytest::WriteFile("product.bin", content);
    HttpServer mirror;
    mirror.AddReply(InfoReply(5000, "product.bin", Md5Hex(content)));
    AddMirror(mirror.Url("/"));
    feedback.answers = {true, false};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.Run();
    EXPECT_EQ(mirror.Connections(), 1);
    // An amount this small is shown in bytes, not as 4kB, so the rounded and the exact figure are
    // the same.
    EXPECT_EQ(feedback.calls[1], Confirmation("5000B", 5000, "5000B", 5000, ytest::TempDir() + "/product.bin"));
    EXPECT_EQ(feedback.calls[2], "progress|Verifying...|0|5000|0");
    EXPECT_EQ(feedback.Calls("ask|").size(), 2u);
}

TEST_F(YWebDownloaderTest, ADefinitionIsHandedBackAndAProgramStarted) {
    struct Case {
        const char* name;
        bool executable;  // a partial download that may run already lies there
        YWebDownloader::Outcome outcome;
        bool error;
    } cases[] = {{"setup.dat", false, YWebDownloader::kRunDefinition, false},
                 {"OTHER.DAT", false, YWebDownloader::kRunDefinition, false},
                 {"tool.sh", true, YWebDownloader::kStarted, false},
                 // Written anew, the program still gets its execute bits.
                 {"plain.sh", false, YWebDownloader::kStarted, false}};
    for (const Case& c : cases) {
        // A real script that ends at once, because the cases with kStarted do launch it. No
        // answers are scripted, so the questions count as yes.
        const std::string content = std::string("#!/bin/sh\nexit 0\n");
        if (c.executable) {
            ytest::WriteFile(c.name, "");
            chmod((ytest::TempDir() + "/" + c.name).c_str(), 0755);
        }
        HttpServer mirror;
        mirror.AddReply(InfoReply(int64(content.size()), c.name, ""));
        mirror.AddReply(DataReply(content));
        info.RemoveSubItems("mirror");
        AddMirror(mirror.Url("/"));
        ScriptedFeedback fb;
        YWebDownloader downloader(info, fb);
        Quick(downloader);
        EXPECT_EQ(downloader.Run(), c.outcome) << c.name;
        EXPECT_EQ(ytest::ReadFile(c.name), content);
        struct stat st;
        ASSERT_EQ(stat((ytest::TempDir() + "/" + c.name).c_str(), &st), 0);
        if (c.outcome == YWebDownloader::kStarted) {
            // The mask leaves the permission bits and drops the file type that st_mode also holds.
            EXPECT_EQ(st.st_mode & 0777, 0755u) << c.name;
        }
        if (c.error)
            EXPECT_EQ(fb.calls.back(), "error|0|Could not execute file \"" + ytest::TempDir() + "/" + c.name + "\".");
        else
            EXPECT_TRUE(fb.Calls("error|").empty()) << c.name;
    }
}

// Questions answered yes; at the one whether to run the installer, the
// person (a real second user) moves the downloaded file aside and puts a
// link to root's file in its place.
class SwappingFeedback : public ScriptedFeedback {
public:
    SwappingFeedback(std::string target, std::string rootsFile)
        : target_(std::move(target)), rootsFile_(std::move(rootsFile)) {}
    // The swap is made inside the question, thus after the download is complete and before the
    // program is made executable and started. The base class still records the question and gives
    // the answer.
    bool AskYesNo(const YString& question, Owner owner, bool markup) override {
        if (Utf8(question).find("run the installer") != std::string::npos)
            swapped = ytest::RunAsUser(65534, 65534, [this] {
                if (rename(target_.c_str(), (target_ + ".aside").c_str()) != 0) return std::string("no rename");
                return symlink(rootsFile_.c_str(), target_.c_str()) == 0 ? std::string() : std::string("no link");
            });
        return ScriptedFeedback::AskYesNo(question, owner, markup);
    }
    // Three outcomes in one string: this text if the question did not come, an empty string if the
    // swap worked, otherwise the step that failed.
    std::string swapped = "not asked";

private:
    std::string target_, rootsFile_;
};

// A program downloaded into a root folder its group may write to, the
// person of that group swapping it for a link to root's 0600 file while the
// last question waits: root's file keeps its mode and bytes. The file layer
// refuses the administrator's work by name in such a folder, so the
// download may end before the question; where it gets there, the execute
// bits go to the file downloaded.
TEST_F(YWebDownloaderTest, TheProgramsExecuteBitsGoToTheFileDownloadedNotToWhatItsNameLeadsTo) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const std::string base = ytest::TempDir(), shared = base + "/shared", secret = base + "/closed/secret";
    // The second user has to pass through this folder to reach the shared one below it.
    ASSERT_EQ(0, chmod(base.c_str(), 0755));
    // Closed to the second user, who can still make a link to the path inside: a symbolic link
    // needs no access to what it names.
    ASSERT_EQ(0, mkdir((base + "/closed").c_str(), 0700));
    ytest::WriteFile(secret, "root's own");
    ASSERT_EQ(0, chmod(secret.c_str(), 0600));
    ASSERT_EQ(0, mkdir(shared.c_str(), 0775));
    ASSERT_EQ(0, chown(shared.c_str(), 0, 65534));
    // Set again because mkdir applies the umask, and the usual 022 would turn 0775 into 0755. The
    // group could then not rename the file, and the swap would fail.
    ASSERT_EQ(0, chmod(shared.c_str(), 0775));
    // The download goes to the current folder, so this is what makes the shared folder the target.
    ASSERT_EQ(0, chdir(shared.c_str()));
    const std::string content = "#!/bin/sh\nexit 0\n";
    HttpServer mirror;
    mirror.AddReply(InfoReply(int64(content.size()), "tool.sh", ""));
    mirror.AddReply(DataReply(content));
    AddMirror(mirror.Url("/"));
    SwappingFeedback fb(shared + "/tool.sh", secret);
    YWebDownloader downloader(info, fb);
    Quick(downloader);
    downloader.Run();
    // Had the execute bits been given through the name, they would have followed the link and this
    // mode would have changed.
    EXPECT_EQ("0600 0", ytest::ModeAndOwner(secret));
    EXPECT_EQ("root's own", ytest::ReadFile(secret));
    if (fb.swapped != "not asked") {
        EXPECT_EQ("", fb.swapped);
        // A rename keeps the file itself, so the downloaded program is now found under the second
        // name and has to carry the bits there.
        EXPECT_EQ("0755 0", ytest::ModeAndOwner(shared + "/tool.sh.aside"));
        EXPECT_EQ(content, ytest::ReadFile(shared + "/tool.sh.aside"));
    }
    // Leaves the shared folder before the test ends. The current folder belongs to the process and
    // would otherwise stay changed for whatever runs next.
    ASSERT_EQ(0, chdir(base.c_str()));
}

// --- Verification and repair ---------------------------------------------------------

// A complete target whose given bytes are wrong, and a mirror that has
// answered the information request.
class YWebRepairTest : public YWebDownloaderTest {
protected:
    // The mirror's MD5 of the whole file is the content's unless given.
    void Prepare(size_t size, const std::vector<size_t>& damaged, const std::string& md5 = "") {
        // The target gets its full length, so no data is downloaded and the run goes from the
        // confirmation straight to verifying. The file information is queued here, so the tests
        // add only the replies that follow it.
        content = Content(size);
        std::string local = content;
        // XOR with a value other than 0 changes any byte, so each listed position is sure to
        // differ.
        for (size_t at : damaged) local[at] = char(local[at] ^ 0x55);
        ytest::WriteFile("product.bin", local);
        mirror.AddReply(InfoReply(int64(size), "product.bin", md5.empty() ? Md5Hex(content) : md5));
        AddMirror(mirror.Url("/r"));
    }
    // Repair works in blocks of 1048576 bytes, 16 times the size of a download chunk. substr cuts
    // the last one short: of 1053576 bytes, block 1 has 5000.
    std::string Block(size_t index) { return content.substr(index * 1048576, 1048576); }

    std::string content;
    HttpServer mirror;
};

// The damage is the very last byte, which lies in the short second block. Both blocks are compared
// by hash, but only the second one is fetched.
TEST_F(YWebRepairTest, FetchesOnlyTheBlocksThatDiffer) {
    Prepare(1048576 + 5000, {1048576 + 4999});
    mirror.AddReply(HashReply(Lower(Md5Hex(Block(0)))));  // lower case matches too
    // The hash ends at the line break, and what follows it is not read.
    mirror.AddReply(HashReply(Md5Hex(Block(1)) + "\r\nignored"));
    mirror.AddReply(DataReply(Block(1)));
    feedback.answers = {true, true, false};  // download, repair, run
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kDownloaded);
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);

    // The fourth request asks for the data of a block. It differs from the hash request only in
    // the name of the last parameter, xxx in place of cmd.
    const std::vector<std::string> lines = {
        "GET /r?filename=product.bin HTTP/1.0",
        "GET /r?filename=product.bin&start=0&size=1048576&cmd=gethash HTTP/1.0",
        "GET /r?filename=product.bin&start=1048576&size=5000&cmd=gethash HTTP/1.0",
        "GET /r?filename=product.bin&start=1048576&size=5000&xxx=gethash HTTP/1.0"};
    EXPECT_EQ(RequestLines(mirror), lines);
    const std::vector<std::string> expected = {
        "progress|Verifying...|0|1053576|0",
        "position|0",
        "position|1048576",
        "ask|0|0|The file has not been downloaded correctly, do you want to fix it be cross-checking with the "
        "server?",
        "show",
        "progress|Repairing 0B of 1028kB...|0|1053576|0",
        "progress|Repairing 1024kB of 1028kB...|0|1053576|1048576",
        "progress|Fixing 1024kB of 1028kB...|0|1053576|1048576",
        "progress|Verifying...|0|1053576|0",
        "position|0",
        "position|1048576",
        "ask|0|0|The file has successfuly been downloaded. Do you want to run the installer now?"};
    // Compares only the end of the record, from the first verification on. The mirror search and
    // the confirmation before it are covered by other tests.
    const std::vector<std::string> tail(feedback.calls.end() - long(expected.size()), feedback.calls.end());
    EXPECT_EQ(tail, expected);
}

// A block whose hash cannot be had counts as different and is fetched. One request for the file
// information, 100 for the hash and one for the data make 102. The failed hash requests alone do
// not end the run as a lost connection.
TEST_F(YWebRepairTest, HashRepliesOfAnotherLengthCountAsFailures) {
    Prepare(2000, {5});
    // 33 characters: a trailing blank makes every answer a failed attempt.
    for (int i = 0; i < 100; ++i) mirror.AddReply(HashReply(Md5Hex(content) + " "));
    mirror.AddReply(DataReply(content));
    feedback.answers = {true, true, false};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.Run();
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
    const std::vector<std::string> lines = RequestLines(mirror);
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_EQ(lines[100], "GET /r?filename=product.bin&start=0&size=2000&cmd=gethash HTTP/1.0");
    EXPECT_EQ(lines[101], "GET /r?filename=product.bin&start=0&size=2000&xxx=gethash HTTP/1.0");
}

// Three verifications with two repairs between them. The hashes match each time, so no data is
// fetched. Each hash request must hold cmd=gethash once: a pair added to a query that is kept
// between passes would pile up.
TEST_F(YWebRepairTest, EveryPassCarriesTheOneCommandPair) {
    // The mirror's whole-file MD5 matches no content: every verification fails.
    Prepare(2000, {}, Md5Hex("something else"));
    mirror.AddReply(HashReply(Md5Hex(content)));
    mirror.AddReply(HashReply(Md5Hex(content)));
    feedback.answers = {true, true, true, false};  // download, repair, repair, no more
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    // The user declined a further repair, so this is an ended run and not an error, and the file
    // stays on disk.
    EXPECT_EQ(downloader.Run(), YWebDownloader::kEnded);
    const std::vector<std::string> lines = {
        "GET /r?filename=product.bin HTTP/1.0",
        "GET /r?filename=product.bin&start=0&size=2000&cmd=gethash HTTP/1.0",
        "GET /r?filename=product.bin&start=0&size=2000&cmd=gethash HTTP/1.0"};
    EXPECT_EQ(RequestLines(mirror), lines);
    EXPECT_EQ(feedback.Calls("progress|Verifying").size(), 3u);
    EXPECT_EQ(feedback.Calls("show").size(), 2u);
    EXPECT_TRUE(feedback.Calls("error|").empty());
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
}

// The first cancel check already says yes. Not even a hash is requested, so the single connection
// is the one for the file information.
TEST_F(YWebRepairTest, CancelStopsTheRepairBeforeTheNextBlock) {
    Prepare(1048576 + 10, {3});
    feedback.cancelFrom = 0;
    feedback.answers = {true, true};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kEnded);
    EXPECT_EQ(feedback.calls.back(),
              "info|1|0|Repair has been stopped. It will continue when you run the setup next time.");
    EXPECT_EQ(mirror.Connections(), 1);
}

// The hash differs, then three data replies follow: 3005 bytes, 2000 bytes and the right 3000.
// Writing the first would make the file longer, the second would leave the damaged byte 2999 as it
// was. With the file information that makes 5 connections.
TEST_F(YWebRepairTest, ADataReplyOfAnotherLengthThanTheBlockIsRefused) {
    Prepare(3000, {2999});
    mirror.AddReply(HashReply(Md5Hex(content)));
    mirror.AddReply(DataReply(content + "EXTRA"));         // sound checksum, but beyond the block
    mirror.AddReply(DataReply(content.substr(0, 2000)));  // sound, but short
    mirror.AddReply(DataReply(content));
    feedback.answers = {true, true, false};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.Run();
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
    EXPECT_EQ(mirror.Connections(), 5);
    EXPECT_TRUE(feedback.Calls("error|").empty());
}

// A mirror whose every data reply carries the same wrong byte, with a
// checksum that fits it, while its hashes describe the true file.
void AddCorruptPass(HttpServer& server, const std::string& block) {
    std::string corrupt = block;
    corrupt[0] = char(corrupt[0] ^ 0x01);
    // Hash before data, in the order one repair pass asks for them. The hash shows the block as
    // different, the fetched block is wrong again, and so the check of the whole file fails after
    // each pass.
    server.AddReply(HashReply(Md5Hex(block)));
    server.AddReply(DataReply(corrupt));
}

// Three passes with a hash and a data request each, plus the file information, give the first
// mirror 7 connections. The fourth repair goes to the second mirror, which mends the file.
TEST_F(YWebRepairTest, AMirrorThatCannotMendTheFileIsLeftForTheNextOne) {
    Prepare(2000, {0});
    for (int pass = 0; pass < 3; ++pass) AddCorruptPass(mirror, content);
    HttpServer second;
    second.AddReply(InfoReply(2000, "product.bin", Lower(Md5Hex(content))));
    second.AddReply(HashReply(Md5Hex(content)));
    second.AddReply(DataReply(content));
    AddMirror(second.Url("/s"));
    HttpServer other;  // another file: no stand-in
    // One byte longer although the checksum is the same. The size alone is enough to rule this
    // mirror out as a replacement.
    other.AddReply(InfoReply(2001, "product.bin", Md5Hex(content)));
    AddMirror(other.Url("/o"));
    feedback.answers = {true, true, true, true, true, false};  // download, four repairs, run
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kDownloaded);
    EXPECT_EQ(ytest::ReadFile("product.bin"), content);
    EXPECT_EQ(mirror.Connections(), 7);
    EXPECT_EQ(RequestLines(second).back(), "GET /s?filename=product.bin&start=0&size=2000&xxx=gethash HTTP/1.0");
    EXPECT_EQ(other.Connections(), 1);
    EXPECT_EQ(feedback.Calls("ask|0|0|The file has not").size(), 4u);
    EXPECT_TRUE(feedback.Calls("error|").empty());
}

// Three repairs are offered and no fourth, because there is no other mirror to turn to. The
// message gives the checksum found on disk, that of the mirror's wrong block and not that of the
// damage at the start.
TEST_F(YWebRepairTest, WithNoMirrorLeftTheMismatchIsReported) {
    Prepare(2000, {0});
    for (int pass = 0; pass < 3; ++pass) AddCorruptPass(mirror, content);
    feedback.answers = {true, true, true, true};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    EXPECT_EQ(downloader.Run(), YWebDownloader::kError);
    std::string corrupt = content;
    corrupt[0] = char(corrupt[0] ^ 0x01);
    EXPECT_EQ(ytest::ReadFile("product.bin"), corrupt);
    EXPECT_EQ(feedback.Calls("ask|0|0|The file has not").size(), 3u);
    EXPECT_EQ(feedback.calls.back(), "error|0|The file \"" + ytest::TempDir() + "/product.bin\" does not match its "
                                     "checksum (expected " + Md5Hex(content) + ", found " + Md5Hex(corrupt) +
                                     "), and no mirror could repair it.");
}

// File information, one hash and 100 attempts at the data make 102 connections. The damaged file
// is kept byte for byte, because a block is written only once a good reply for it has arrived.
TEST_F(YWebRepairTest, ALostConnectionWhileFixingKeepsTheFile) {
    Prepare(3000, {0});
    const std::string local = ytest::ReadFile("product.bin");
    mirror.AddReply(HashReply(Md5Hex(content)));  // differs: the block is fixed, and no data comes
    feedback.answers = {true, true};
    YWebDownloader downloader(info, feedback);
    Quick(downloader);
    downloader.Run();
    EXPECT_EQ(mirror.Connections(), 102);
    EXPECT_EQ(feedback.calls.back(),
              "error|0|Connection has been lost. Please check your internet connection or try later.");
    EXPECT_EQ(ytest::ReadFile("product.bin"), local);
}

// --- Installer copy ----------------------------------------------------------------

class YInstallerCopyTest : public YWebDownloaderTest {
protected:
    void SetUp() override {
        YWebDownloaderTest::SetUp();
        // The installer takes this path as its own program file. The tests put a plain program, an
        // archive or a folder there.
        module.SetPath(Text(ytest::TempDir() + "/program"));
        YModuleInstance = &module;
    }
    void TearDown() override {
        // The global points to a member of this fixture, so it is cleared before the fixture goes
        // away.
        YModuleInstance = nullptr;
        YWebDownloaderTest::TearDown();
    }
    // A downloader whose target lies in the folder "get".
    void Copy() {
        // The file on disk already has the 5 bytes the mirror announces. Mirror, target and copy
        // then follow in this order: the target needs the mirror's file name and size, and the
        // copy is placed beside the target.
        HttpServer mirror;
        mirror.AddReply(InfoReply(5, "product.bin", ""));
        AddMirror(mirror.Url("/"));
        ytest::WriteFile("get/product.bin", "12345");
        YFile::SetCurrentDirectory(Text(ytest::TempDir() + "/get"));
        YWebDownloader downloader(info, feedback);
        Quick(downloader);
        downloader.FindMirror();
        feedback.answers = {true};
        // ASSERT_TRUE returns from the function it stands in, which is why Copy returns void. On a
        // failure only Copy ends, and the test goes on to its own checks.
        ASSERT_TRUE(downloader.PrepareTarget());
        downloader.MakeInstallerCopy();
    }
    YModule module;
};

// Makes the 16 bytes at the end of an archive: the mark of 8 characters, then the payload's length
// in 64 bits with the lowest byte first. Trailer(7) ends in 07 and seven zero bytes.
std::string Trailer(uint64 length) {
    std::string out = "YSFXYSFX";
    for (int i = 0; i < 8; ++i) out += char((length >> (8 * i)) & 0xFF);
    return out;
}

TEST_F(YInstallerCopyTest, CopiesTheWholeProgram) {
    ytest::WriteFile("program", "the whole program");
    Copy();
    EXPECT_EQ(ytest::ReadFile("get/setup.exe"), "the whole program");
}

TEST_F(YInstallerCopyTest, CopiesOnlyThePayloadOfAnArchive) {
    // 4 + 7 + 16 = 27 bytes. Counted from the end, the payload starts at 27 - 16 - 7 = 4, so the
    // four bytes before it and the trailer are left out of the copy.
    ytest::WriteFile("program", "STUB" + std::string("PAYLOAD") + Trailer(7));
    Copy();
    EXPECT_EQ(ytest::ReadFile("get/setup.exe"), "PAYLOAD");
}

TEST_F(YInstallerCopyTest, LeavesAnExistingCopyAlone) {
    ytest::WriteFile("program", "new");
    ytest::WriteFile("get/setup.exe", "old");
    Copy();
    EXPECT_EQ(ytest::ReadFile("get/setup.exe"), "old");
}

TEST_F(YInstallerCopyTest, MakesNoCopyOfABundle) {
    // The program's path is a folder here. There is no single file to copy, and this passes
    // without an error message.
    ytest::WriteFile("program/Contents/MacOS/setup.bin", "bundle");
    Copy();
    EXPECT_FALSE(Exists("get/setup.exe"));
    EXPECT_TRUE(feedback.Calls("error|").empty());
}

TEST_F(YInstallerCopyTest, RemovesACopyThatFailedHalfWay) {
    ytest::WriteFile("program", std::string(10000, 'p'));
    YPlatform::FailFileOperation(ytest::TempDir() + "/get/setup.exe", ENOSPC, YPlatform::FileOp::Write, 1);
    Copy();
    // A part left behind would do lasting harm: an existing setup.exe is left alone, so a later
    // run would not replace it.
    EXPECT_FALSE(Exists("get/setup.exe"));
}

}  // namespace
