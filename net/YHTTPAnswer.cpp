/*
 * Reads one HTTP answer within a limit of bytes and a limit of time. The constructor fixes the
 * deadline and gives it to the stream, Execute fetches the header and the announced length, and
 * the body then comes through ReadSome, on which Read and ReadAll are built. A limit that is
 * passed ends in Cut, which throws the exception with its numbers. Execute must come before the
 * reads, since they judge by the length it stores.
 */
#include "net/YHTTPAnswer.h"

#include <algorithm>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "net/YHTTPStream.h"
#include "platform/YClock.h"

namespace {

// Each with the server's name as {0}.
YString CutText(const YString& server, YHTTPAnswerCut::Why why, int64 bound, int64 announced, int64 arrived,
                int32 deadlineMs, bool headerWhole) {
    const char* words;
    int64 first = bound, second = 0, third = 0;
    if (why == YHTTPAnswerCut::kAnnouncedPastBound) {
        words = "{0} announced an answer of {2} bytes, more than the {1} allowed for it: it was not read.";
        second = announced;
    } else if (why == YHTTPAnswerCut::kSentPastBound) {
        words = "{0} sent more than the {1} bytes allowed for its answer: {2} bytes arrived before it was cut off.";
        second = arrived;
    } else {
        first = deadlineMs;
        second = arrived;
        third = announced;
        if (!headerWhole)
            words = "{0} did not send its answer within {1} ms: the header of the answer was not complete, {2} bytes "
                    "of it arrived.";
        else if (announced >= 0)
            words = "{0} did not send its answer within {1} ms: {2} of {3} bytes arrived.";
        else
            words = "{0} did not send its answer within {1} ms: {2} bytes arrived, and it did not say how many would "
                    "come.";
    }
    // The same four arguments are passed whichever text was chosen. With a bound of 1000 and 5000
    // bytes announced, {1} is 1000 and {2} is 5000; the third number is then 0 and not quoted.
    return YFormat::Create(YTranslate(words)).Arg(server).ArgInt64(first).ArgInt64(second).ArgInt64(third).GetResult();
}

}  // namespace

YHTTPAnswerCut::YHTTPAnswerCut(Why why, int64 bound, int64 announced, int64 arrived, int32 deadlineMs,
                               bool headerWhole)
    : YException("", CutText(YTranslate("The server"), why, bound, announced, arrived, deadlineMs, headerWhole),
                 kAnswerCutOff),
      why_(why),
      bound_(bound),
      announced_(announced),
      arrived_(arrived),
      deadlineMs_(deadlineMs),
      headerWhole_(headerWhole) {}

YString YHTTPAnswerCut::Words(const YString& server) const {
    return CutText(server, why_, bound_, announced_, arrived_, deadlineMs_, headerWhole_);
}

YHTTPAnswer::YHTTPAnswer(YHTTPStream& http, int64 bound, int32 deadlineMs)
    : http_(http),
      bound_(bound),
      deadlineMs_(deadlineMs),
      deadline_(YPlatform::MonotonicMilliseconds() + uint64(deadlineMs > 0 ? deadlineMs : 0)) {
    // Every wait, a connection's and one for a byte that trickles in, ends
    // by the deadline.
    http_.SetTimeouts(deadlineMs, deadlineMs);
    http_.SetDeadline(deadline_);
}

YHTTPAnswer::~YHTTPAnswer() {}

// The clock is monotonic, so setting the system time does not move the deadline.
bool YHTTPAnswer::Late() const { return YPlatform::MonotonicMilliseconds() >= deadline_; }

void YHTTPAnswer::Cut(YHTTPAnswerCut::Why why, int64 arrived, bool headerWhole) {
    throw YHTTPAnswerCut(why, bound_, headerWhole ? announced_ : -1, arrived, deadlineMs_, headerWhole);
}

bool YHTTPAnswer::Execute(int32 redirects) {
    bool success = false;
    try {
        success = http_.Execute(redirects);
    } catch (const YException&) {
        // The clock decides what the failure was: before the deadline it passes on unchanged, from
        // the deadline on it is reported as lateness. The count is then that of the stream, since
        // no body byte has been read here.
        if (!Late()) throw;
        Cut(YHTTPAnswerCut::kLate, http_.GetReceived(), false);
    }
    headerWhole_ = true;
    announced_ = http_.GetAnnounced();
    return success;
}

int32 YHTTPAnswer::ReadSome(void* data, int32 count) {
    if (!judged_) {
        judged_ = true;
        // What announces more than its bound is not read.
        if (bound_ >= 0 && announced_ > bound_) Cut(YHTTPAnswerCut::kAnnouncedPastBound, 0, true);
    }
    // Ends without touching the stream once the announced bytes are in, so it does not wait for
    // the server to close.
    if (count <= 0 || (announced_ >= 0 && arrived_ >= announced_)) return 0;
    int64 most = count;
    if (announced_ >= 0) most = std::min(most, announced_ - arrived_);
    // One byte past the bound shows that the answer passes it.
    if (bound_ >= 0) most = std::min(most, bound_ - arrived_ + 1);
    int32 got = 0;
    try {
        got = http_.ReadSome(data, int32(most));
    } catch (const YException&) {
        if (!Late()) throw;
        Cut(YHTTPAnswerCut::kLate, arrived_, true);
    }
    arrived_ += got;
    if (bound_ >= 0 && arrived_ > bound_) Cut(YHTTPAnswerCut::kSentPastBound, arrived_, true);
    return got;
}

int32 YHTTPAnswer::Read(void* data, int32 count) {
    int32 got = 0;
    while (got < count) {
        const int32 n = ReadSome(static_cast<uint8*>(data) + got, count - got);
        if (n <= 0) break;
        got += n;
    }
    return got;
}

void YHTTPAnswer::ReadAll(YStream& output, const std::function<void(int64 arrived)>& progress) {
    uint8 block[16384];
    for (;;) {
        const int32 n = ReadSome(block, int32(sizeof block));
        if (n <= 0) break;
        // Written as it comes, so after a cut-off the output keeps the pieces that arrived before
        // it.
        output.Write(block, n);
        if (progress) progress(arrived_);
    }
}
