#pragma once

#include "core/YTypes.h"
#include "io/YStream.h"

// Compresses what is written to it into an inner stream (deflate), or
// decompresses what it reads from an inner stream (inflate). The direction is
// chosen at Init. A writing stream must be finished with Finish before it is
// closed; data written after Finish is refused. The inner stream is not owned.
//
// Quality 1 to 100 maps to the compression level (quality - 1) / 10, limited
// to 0..9: 100 gives 9, 1 to 10 give 0 (stored blocks).
class YZLibStream : public YStream {
public:
    explicit YZLibStream(YStream* inner = nullptr, bool compress = false, int32 quality = 100);
    // Closes quietly: never throws, also for an unfinished writing stream.
    ~YZLibStream() override;

    YZLibStream(const YZLibStream&) = delete;
    YZLibStream& operator=(const YZLibStream&) = delete;

    YStream* GetSubStream() override;
    void Write(const void* data, int32 count) override;
    // Fills the buffer unless the compressed data ends first. Inner data that
    // ends before the compressed data does throws "Source compressed stream
    // has invalid content." (code 0); invalid data the same text (code 256).
    int32 Read(void* data, int32 count) override;
    // Uncompressed bytes written or delivered so far.
    int64 GetPosition() override;
    // The inner stream's Flush; compressed data is not forced out.
    void Flush() override;
    // Reading: the end of the compressed data has been reached.
    // Writing: the inner stream's IsEnd.
    bool IsEnd() override;

    // Ends a reading stream. An unfinished writing stream throws "ZLIB stream
    // has not been terminated." (code 256) and keeps its state.
    virtual void Close();
    // Writes the end of the compressed data; once, after the last Write.
    virtual void Finish();

    // Close, then starts over on inner (none: the stream stays idle until
    // the next Init).
    void Init(YStream* inner, bool compress, int32 quality);

private:
    struct State;
    void ReleaseState();

    bool compress_ = false;
    YStream* inner_ = nullptr;
    State* state_ = nullptr;
    int64 position_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};
