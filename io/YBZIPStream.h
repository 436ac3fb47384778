#pragma once

#include "core/YTypes.h"
#include "io/YStream.h"

// Compresses what is written to it into an inner stream with bzip2, or
// decompresses what it reads from an inner stream. The direction is chosen at
// Init. A writing stream must be finished with Finish before it is closed;
// data written after Finish is refused. The inner stream is not owned.
//
// Quality maps to the block size in units of 100 kB: (quality - 1) / 10,
// limited to 0..9. A writing stream of quality 10 or less (block size 0)
// cannot be created.
class YBZIPStream : public YStream {
public:
    explicit YBZIPStream(YStream* inner = nullptr, bool compress = false, int32 quality = 100);
    // Closes quietly: never throws, also for an unfinished writing stream.
    ~YBZIPStream() override;

    YBZIPStream(const YBZIPStream&) = delete;
    YBZIPStream& operator=(const YBZIPStream&) = delete;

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
    // The end of the compressed data has been reached.
    bool IsEnd() override;

    // Ends a reading stream. An unfinished writing stream throws "BZIP2
    // stream has not been terminated." (code 256) and keeps its state.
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
