#pragma once

#include <functional>

#include "core/YException.h"
#include "core/YTypes.h"
#include "io/YStream.h"

class YHTTPStream;

// An answer cut off at its bound or its deadline (YHTTPAnswer), with what
// the words about it need. Its message names "The server"; a road that
// names its server gives that name to Words.
constexpr int32 kAnswerCutOff = 0x203;
class YHTTPAnswerCut : public YException {
public:
    enum Why : int32 {
        kAnnouncedPastBound,  // announced more than the bound: nothing of it was read
        kSentPastBound,       // sent more than the bound: cut where it passed it
        kLate,                // not whole by the deadline
    };
    YHTTPAnswerCut(Why why, int64 bound, int64 announced, int64 arrived, int32 deadlineMs, bool headerWhole);

    Why GetWhy() const { return why_; }
    int64 Bound() const { return bound_; }
    // The answer's Content-Length; -1 where it names none (or its header
    // was not whole).
    int64 Announced() const { return announced_; }
    // The bytes of its body that arrived (kSentPastBound: one past the
    // bound); of its header, where that was not whole.
    int64 Arrived() const { return arrived_; }
    int32 DeadlineMs() const { return deadlineMs_; }
    bool HeaderWhole() const { return headerWhole_; }
    // The words of the cut-off, of the server named so ("The update
    // server", translated).
    YString Words(const YString& server) const;

private:
    Why why_;
    int64 bound_;
    int64 announced_;
    int64 arrived_;
    int32 deadlineMs_;
    bool headerWhole_;
};

// The answer to a request an HTTP stream has prepared (Get, GetURL, Post),
// read within a bound and a deadline, whatever the server sends or how
// slowly. Every road that reads an answer from the network reads it so.
//
// Execute sends the request and reads the answer's header; then the answer
// is judged by its announced length (Content-Length) before a byte of its
// body is read: one that announces more than the bound is not read, and
// one that sends more is cut off as it passes it, never read further. The
// body is whole once its announced length has arrived (what the server
// sends beyond it is never read), or, where it announces none, once the
// server closes. The deadline ends every wait, of the connection, the
// header and the body, however the bytes trickle in. Each cut-off throws
// YHTTPAnswerCut (code kAnswerCutOff); a broken connection, a refused one,
// a length that is no length or a transfer coding (YAnnouncedLength, code
// kAnswerRefused) and a cancel throw as the stream throws them. An answer
// that ends before its announced length is whole ends there: its reader
// judges what came.
class YHTTPAnswer : public YStream {
public:
    // bound: the most bytes the body may have (negative: none).
    // deadlineMs: the whole exchange's, from now on (more than 0).
    YHTTPAnswer(YHTTPStream& http, int64 bound, int32 deadlineMs);
    ~YHTTPAnswer() override;

    // The stream's Execute under the deadline: true for a final status in
    // 200..299.
    bool Execute(int32 redirects);
    // Up to count bytes of the body as they arrive: fewer where fewer have
    // arrived so far, 0 at its end.
    int32 ReadSome(void* data, int32 count);
    // count bytes, fewer only at the body's end.
    int32 Read(void* data, int32 count) override;
    // The whole body into output, piece by piece as it arrives; after each
    // piece progress (where given) is told the bytes so far.
    void ReadAll(YStream& output, const std::function<void(int64 arrived)>& progress = nullptr);

    // The Content-Length of the answer, -1 where it names none.
    int64 Announced() const { return announced_; }
    int64 Arrived() const { return arrived_; }
    int32 DeadlineMs() const { return deadlineMs_; }
    // Whether the deadline has passed.
    bool Late() const;

private:
    [[noreturn]] void Cut(YHTTPAnswerCut::Why why, int64 arrived, bool headerWhole);

    YHTTPStream& http_;
    int64 bound_;
    int32 deadlineMs_;
    uint64 deadline_;
    bool headerWhole_ = false;
    bool judged_ = false;
    int64 announced_ = -1;
    int64 arrived_ = 0;
};
