/*
 * Adapts zlib's deflate and inflate to the codec interface that YCompressionStream drives. The
 * codec holds one z_stream for one direction: Start must succeed before data is processed, then
 * input and output buffers are set and each step reports whether to go on, stop or fail.
 */
#include "io/YZLibStream.h"

#include <zlib.h>

#include <cstring>

#include "core/YException.h"

namespace {

const int32 kChunk = 4096;

int32 LevelFromQuality(int32 quality) {
    // Quality 55 gives 54 / 10 = 5. Quality 0 gives -1 / 10 = 0, and lower values are raised to 0
    // below.
    int32 level = (quality - 1) / 10;
    if (level < 0) level = 0;
    if (level > 9) level = 9;
    return level;
}

class ZLibCodec : public YCompressionStream::Codec {
public:
    // Zeroed fields make zlib use its own allocator and tell inflateInit that no input is there
    // yet.
    explicit ZLibCodec(bool compress) : compress_(compress) { std::memset(&z_, 0, sizeof(z_)); }
    ~ZLibCodec() override {
        if (!open_) return;
        if (compress_) {
            deflateEnd(&z_);
        } else {
            inflateEnd(&z_);
        }
    }
    // zlib's state hangs on z_ by pointer, so a copy would end the same state twice.
    ZLibCodec(const ZLibCodec&) = delete;
    ZLibCodec& operator=(const ZLibCodec&) = delete;

    bool Start(int32 quality) override {
        open_ = (compress_ ? deflateInit(&z_, LevelFromQuality(quality)) : inflateInit(&z_)) == Z_OK;
        return open_;
    }

    void SetInput(const void* data, int32 count) override {
        // zlib does not write through next_in; the cast only meets its declared type. The caller's
        // buffer must live until its input is used up.
        z_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        z_.avail_in = static_cast<uInt>(count);
    }
    void SetOutput(void* data, int32 count) override {
        z_.next_out = static_cast<Bytef*>(data);
        z_.avail_out = static_cast<uInt>(count);
    }
    int32 InputLeft() const override { return static_cast<int32>(z_.avail_in); }
    int32 OutputLeft() const override { return static_cast<int32>(z_.avail_out); }

    Step Compress(bool finishing) override {
        const int result = deflate(&z_, finishing ? Z_FINISH : Z_NO_FLUSH);
        // While finishing, Z_OK means that the output buffer filled up first: the caller makes
        // room and calls again until the end is reported.
        if (finishing && result == Z_STREAM_END) return Step::kEnd;
        // Without new input or room the library answers Z_BUF_ERROR, which
        // is no fault while writing.
        return result == Z_OK || (!finishing && result == Z_BUF_ERROR) ? Step::kGoOn : Step::kFailed;
    }
    Step Decompress() override {
        const int result = inflate(&z_, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) return Step::kEnd;
        return result == Z_OK || result == Z_BUF_ERROR ? Step::kGoOn : Step::kFailed;
    }
    // The library may hold more output than the buffer took.
    bool WriteGoesOn() const override { return z_.avail_out == 0; }
    bool EndCompressing() override {
        // Cleared before the call so that the destructor does not end the state again, even where
        // deflateEnd reports an error.
        open_ = false;
        return deflateEnd(&z_) == Z_OK;
    }

private:
    z_stream z_;
    const bool compress_;
    bool open_ = false;
};

}  // namespace

YZLibStream::YZLibStream(YStream* inner, bool compress, int32 quality)
    : YCompressionStream({kChunk, kChunk, "ZLIB stream has not been terminated.", YException::kDataFailure}) {
    // Called from this constructor's body, where virtual calls already reach this class's
    // NewCodec; from the base constructor they would not.
    Init(inner, compress, quality);
}

std::unique_ptr<YCompressionStream::Codec> YZLibStream::NewCodec(bool compress) {
    return std::make_unique<ZLibCodec>(compress);
}

bool YZLibStream::IsEnd() {
    if (!Compressing()) return HasEnded() || !IsStarted();
    return GetSubStream() ? GetSubStream()->IsEnd() : true;
}
