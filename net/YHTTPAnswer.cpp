#include "net/YHTTPAnswer.h"

#include <algorithm>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "net/YHTTPStream.h"
#include "platform/YClock.h"

namespace {

YString CutText(YHTTPAnswerCut::Why why, int64 bound, int64 announced, int64 arrived, int32 deadlineMs,
                bool headerWhole) {
    switch (why) {
    case YHTTPAnswerCut::kAnnouncedPastBound:
        return YFormat::Create(YTranslate("The server's answer announced {1} bytes, more than the {0} allowed for it: "
                                          "it was not read."))
            .ArgInt64(bound)
            .ArgInt64(announced)
            .GetResult();
    case YHTTPAnswerCut::kSentPastBound:
        return YFormat::Create(YTranslate("The server sent more than the {0} bytes allowed for its answer: {1} bytes "
                                          "arrived before it was cut off."))
            .ArgInt64(bound)
            .ArgInt64(arrived)
            .GetResult();
    default:
        break;
    }
    if (!headerWhole)
        return YFormat::Create(YTranslate("The server did not send its answer within {0} ms: the header of the answer "
                                          "was not complete, {1} bytes of it arrived."))
            .ArgInt64(deadlineMs)
            .ArgInt64(arrived)
            .GetResult();
    if (announced >= 0)
        return YFormat::Create(YTranslate("The server did not send its answer within {0} ms: {1} of {2} bytes arrived."))
            .ArgInt64(deadlineMs)
            .ArgInt64(arrived)
            .ArgInt64(announced)
            .GetResult();
    return YFormat::Create(YTranslate("The server did not send its answer within {0} ms: {1} bytes arrived, and it did "
                                      "not say how many would come."))
        .ArgInt64(deadlineMs)
        .ArgInt64(arrived)
        .GetResult();
}

}  // namespace

YHTTPAnswerCut::YHTTPAnswerCut(Why why, int64 bound, int64 announced, int64 arrived, int32 deadlineMs,
                               bool headerWhole)
    : YException("", CutText(why, bound, announced, arrived, deadlineMs, headerWhole), kAnswerCutOff),
      why_(why),
      bound_(bound),
      announced_(announced),
      arrived_(arrived),
      deadlineMs_(deadlineMs),
      headerWhole_(headerWhole) {}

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

bool YHTTPAnswer::Late() const { return YPlatform::MonotonicMilliseconds() >= deadline_; }

void YHTTPAnswer::Cut(YHTTPAnswerCut::Why why, int64 arrived, bool headerWhole) {
    throw YHTTPAnswerCut(why, bound_, headerWhole ? announced_ : -1, arrived, deadlineMs_, headerWhole);
}

bool YHTTPAnswer::Execute(int32 redirects) {
    bool success = false;
    try {
        success = http_.Execute(redirects);
    } catch (const YException&) {
        if (!Late()) throw;
        Cut(YHTTPAnswerCut::kLate, http_.GetReceived(), false);
    }
    headerWhole_ = true;
    // A length that is no length says nothing of the answer's end.
    bool named = false;
    for (int32 i = 0; i < http_.GetReplyHeaders().count; ++i)
        if (YString::CompareNoCase(http_.GetReplyHeaders()[i]->name, 0, YString("Content-length"), 0, 0x7FFFFFFF) == 0)
            named = true;
    announced_ = named && http_.GetSize() >= 0 ? http_.GetSize() : -1;
    return success;
}

int32 YHTTPAnswer::ReadSome(void* data, int32 count) {
    if (!judged_) {
        judged_ = true;
        // What announces more than its bound is not read.
        if (bound_ >= 0 && announced_ > bound_) Cut(YHTTPAnswerCut::kAnnouncedPastBound, 0, true);
    }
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
        output.Write(block, n);
        if (progress) progress(arrived_);
    }
}
