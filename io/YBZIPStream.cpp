/*
 * Adapts libbzip2 to the codec steps that YCompressionStream drives. The base class asks NewCodec
 * for a codec during Init, starts it with the quality, then alternates between giving it buffers
 * and running steps. The codec turns the library's result codes into go on, end or failed. One
 * bz_stream carries the state from step to step and is released once, either by EndCompressing or
 * by the destructor.
 */
#include "io/YBZIPStream.h"

#include <bzlib.h>

#include <cstring>

#include "core/YException.h"

namespace {

const int32 kInputChunk = 4096;
const int32 kOutputChunk = 16384;
const int kWorkFactor = 30;

// Quality 100 gives 99 / 10 = 9, 11 gives 1, and 10 gives 0, which the library refuses for
// compressing, so Start returns false.
int BlockSizeFromQuality(int32 quality) {
    int32 size = (quality - 1) / 10;
    if (size < 0) size = 0;
    if (size > 9) size = 9;
    return size;
}

class BZipCodec : public YCompressionStream::Codec {
public:
    // Zeroed allocator fields make the library use malloc and free.
    explicit BZipCodec(bool compress) : compress_(compress) { std::memset(&bz_, 0, sizeof(bz_)); }
    ~BZipCodec() override {
        // Before a successful Start, or after EndCompressing, there is no library state to
        // release.
        if (!open_) return;
        if (compress_) {
            BZ2_bzCompressEnd(&bz_);
        } else {
            BZ2_bzDecompressEnd(&bz_);
        }
    }
    BZipCodec(const BZipCodec&) = delete;
    BZipCodec& operator=(const BZipCodec&) = delete;

    bool Start(int32 quality) override {
        open_ = (compress_ ? BZ2_bzCompressInit(&bz_, BlockSizeFromQuality(quality), 0, kWorkFactor)
                           : BZ2_bzDecompressInit(&bz_, 0, 0)) == BZ_OK;
        return open_;
    }

    void SetInput(const void* data, int32 count) override {
        bz_.next_in = static_cast<char*>(const_cast<void*>(data));
        bz_.avail_in = static_cast<unsigned int>(count);
    }
    void SetOutput(void* data, int32 count) override {
        bz_.next_out = static_cast<char*>(data);
        bz_.avail_out = static_cast<unsigned int>(count);
    }
    int32 InputLeft() const override { return static_cast<int32>(bz_.avail_in); }
    int32 OutputLeft() const override { return static_cast<int32>(bz_.avail_out); }

    Step Compress(bool finishing) override {
        const int result = BZ2_bzCompress(&bz_, finishing ? BZ_FINISH : BZ_RUN);
        if (finishing && result == BZ_STREAM_END) return Step::kEnd;
        return result == (finishing ? BZ_FINISH_OK : BZ_RUN_OK) ? Step::kGoOn : Step::kFailed;
    }
    Step Decompress() override {
        const int result = BZ2_bzDecompress(&bz_);
        if (result == BZ_STREAM_END) return Step::kEnd;
        return result == BZ_OK ? Step::kGoOn : Step::kFailed;
    }
    bool WriteGoesOn() const override { return bz_.avail_in > 0; }
    bool EndCompressing() override {
        // Cleared whatever the library returns, so that the destructor does not end the same state
        // again.
        open_ = false;
        return BZ2_bzCompressEnd(&bz_) == BZ_OK;
    }

private:
    bz_stream bz_;
    const bool compress_;
    bool open_ = false;
};

}  // namespace

YBZIPStream::YBZIPStream(YStream* inner, bool compress, int32 quality)
    : YCompressionStream({kInputChunk, kOutputChunk, "BZIP2 stream has not been terminated.", YException::kGeneral}) {
    // Called here and not in the base constructor, where the virtual NewCodec would not yet reach
    // this class.
    Init(inner, compress, quality);
}

std::unique_ptr<YCompressionStream::Codec> YBZIPStream::NewCodec(bool compress) {
    return std::make_unique<BZipCodec>(compress);
}
