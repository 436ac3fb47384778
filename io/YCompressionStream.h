#pragma once

#include <memory>

#include "core/YTypes.h"
#include "io/YStream.h"

// Compresses what is written to it into an inner stream, or decompresses
// what it reads from an inner stream, with the codec a subclass gives. The
// direction is chosen at Init. A writing stream must be finished with Finish
// before it is closed; data written after Finish is refused. The inner stream
// is not owned.
class YCompressionStream : public YStream {
public:
    // One open compression or decompression of a codec library. Its
    // destructor releases the library's state.
    class Codec {
    public:
        enum class Step { kGoOn, kEnd, kFailed };

        virtual ~Codec() = default;
        // Starts the library in the codec's direction; false when it refuses.
        virtual bool Start(int32 quality) = 0;
        // Where the next step reads and writes; what is left of each after it.
        virtual void SetInput(const void* data, int32 count) = 0;
        virtual void SetOutput(void* data, int32 count) = 0;
        virtual int32 InputLeft() const = 0;
        virtual int32 OutputLeft() const = 0;
        // One step of compressing (finishing: no input follows) or of
        // decompressing. Compressing without finishing never ends.
        virtual Step Compress(bool finishing) = 0;
        virtual Step Decompress() = 0;
        // After a Write's step: whether the write needs another step.
        virtual bool WriteGoesOn() const = 0;
        // Ends compressing after its last step; false when the library fails.
        virtual bool EndCompressing() = 0;
    };

    // Closes quietly: never throws, also for an unfinished writing stream.
    ~YCompressionStream() override;

    YCompressionStream(const YCompressionStream&) = delete;
    YCompressionStream& operator=(const YCompressionStream&) = delete;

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

    // Ends a reading stream. An unfinished writing stream throws the codec's
    // text (code 256) and keeps its state.
    virtual void Close();
    // Writes the end of the compressed data; once, after the last Write.
    virtual void Finish();

    // Close, then starts over on inner (none: the stream stays idle until
    // the next Init).
    void Init(YStream* inner, bool compress, int32 quality);

protected:
    // What stays the same for every stream of a codec.
    struct Parameters {
        int32 inputChunk;
        int32 outputChunk;
        // Thrown by Close of an unfinished writing stream.
        const char* unterminated;
        // The code of a failure while finishing.
        int32 finishFailure;
    };

    explicit YCompressionStream(const Parameters& parameters);

    // A codec of the subclass's library for the direction asked, not started.
    virtual std::unique_ptr<Codec> NewCodec(bool compress) = 0;

    bool Compressing() const { return compress_; }
    bool IsStarted() const { return codec_ != nullptr; }
    bool HasEnded() const { return ended_; }

private:
    // Runs one compressing step into the output buffer and passes on what it
    // made; a failed step throws with the code given.
    Codec::Step CompressStep(bool finishing, int32 failure);

    const Parameters parameters_;
    std::unique_ptr<uint8[]> buffers_;
    std::unique_ptr<Codec> codec_;
    bool compress_ = false;
    YStream* inner_ = nullptr;
    int64 position_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};
