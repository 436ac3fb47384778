#include "io/YBZIPStream.h"

#include <bzlib.h>

#include <cstring>

#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

const int32 kInputChunk = 4096;
const int32 kOutputChunk = 16384;
const int kWorkFactor = 30;

int BlockSizeFromQuality(int32 quality) {
    int32 size = (quality - 1) / 10;
    if (size < 0) size = 0;
    if (size > 9) size = 9;
    return size;
}

[[noreturn]] void Throw(const char* message, int32 code) { throw YException("", YTranslate(message), code); }

}  // namespace

struct YBZIPStream::State {
    bz_stream bz;
    char input[kInputChunk];
    char output[kOutputChunk];
};

YBZIPStream::YBZIPStream(YStream* inner, bool compress, int32 quality) { Init(inner, compress, quality); }

YBZIPStream::~YBZIPStream() {
    try {
        Close();
    } catch (...) {
        // An unfinished writing stream: its data is incomplete either way,
        // and a destructor must not throw.
        ReleaseState();
    }
}

void YBZIPStream::ReleaseState() {
    if (!state_) return;
    if (compress_) {
        BZ2_bzCompressEnd(&state_->bz);
    } else {
        BZ2_bzDecompressEnd(&state_->bz);
    }
    delete state_;
    state_ = nullptr;
}

void YBZIPStream::Init(YStream* inner, bool compress, int32 quality) {
    Close();
    compress_ = compress;
    inner_ = inner;
    position_ = 0;
    ended_ = false;
    failed_ = false;
    if (!inner) return;
    State* state = new State;
    std::memset(&state->bz, 0, sizeof(state->bz));
    const int result = compress ? BZ2_bzCompressInit(&state->bz, BlockSizeFromQuality(quality), 0, kWorkFactor)
                                : BZ2_bzDecompressInit(&state->bz, 0, 0);
    if (result != BZ_OK) {
        delete state;
        inner_ = nullptr;
        Throw(compress ? "Could not initialize deflating." : "Could not initialize inflating.",
              YException::kCannotCreate);
    }
    state_ = state;
}

void YBZIPStream::Close() {
    if (!inner_) return;
    if (compress_ && state_) {
        Throw("BZIP2 stream has not been terminated.", YException::kDataFailure);
    }
    ReleaseState();
    inner_ = nullptr;
}

YStream* YBZIPStream::GetSubStream() { return inner_; }

void YBZIPStream::Write(const void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) Throw("Invalid data to be written.", YException::kInvalidArgument);
    if (!compress_ || !state_) Throw("Compression stream is not open for writing.", YException::kNotInitialized);
    if (count == 0) return;
    bz_stream& bz = state_->bz;
    bz.next_in = static_cast<char*>(const_cast<void*>(data));
    bz.avail_in = static_cast<unsigned int>(count);
    do {
        bz.next_out = state_->output;
        bz.avail_out = kOutputChunk;
        const int result = BZ2_bzCompress(&bz, BZ_RUN);
        if (result != BZ_RUN_OK) Throw("Data could not be compressed.", YException::kDataFailure);
        const int32 produced = kOutputChunk - static_cast<int32>(bz.avail_out);
        if (produced > 0) inner_->Write(state_->output, produced);
    } while (bz.avail_in > 0);
    position_ += count;
}

void YBZIPStream::Finish() {
    if (!compress_ || !state_) Throw("Compression stream is not open for writing.", YException::kNotInitialized);
    bz_stream& bz = state_->bz;
    bz.next_in = nullptr;
    bz.avail_in = 0;
    int result;
    do {
        bz.next_out = state_->output;
        bz.avail_out = kOutputChunk;
        result = BZ2_bzCompress(&bz, BZ_FINISH);
        if (result != BZ_FINISH_OK && result != BZ_STREAM_END) {
            Throw("Data could not be compressed.", YException::kGeneral);
        }
        const int32 produced = kOutputChunk - static_cast<int32>(bz.avail_out);
        if (produced > 0) inner_->Write(state_->output, produced);
    } while (result != BZ_STREAM_END);
    const int end = BZ2_bzCompressEnd(&bz);
    delete state_;
    state_ = nullptr;
    if (end != BZ_OK) Throw("Data could not be compressed.", YException::kGeneral);
}

int32 YBZIPStream::Read(void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) Throw("Invalid buffer to be read into.", YException::kInvalidArgument);
    if (compress_ || !state_) Throw("Compression stream is not open for reading.", YException::kNotInitialized);
    if (count == 0 || ended_) return 0;
    if (failed_) Throw("Source compressed stream has invalid content.", YException::kDataFailure);
    bz_stream& bz = state_->bz;
    bz.next_out = static_cast<char*>(data);
    bz.avail_out = static_cast<unsigned int>(count);
    do {
        if (bz.avail_in == 0) {
            const int32 got = inner_->Read(state_->input, kInputChunk);
            if (got <= 0) {
                failed_ = true;
                Throw("Source compressed stream has invalid content.", YException::kGeneral);
            }
            bz.next_in = state_->input;
            bz.avail_in = static_cast<unsigned int>(got);
        }
        const int result = BZ2_bzDecompress(&bz);
        if (result == BZ_STREAM_END) {
            ended_ = true;
            const int32 produced = count - static_cast<int32>(bz.avail_out);
            position_ += produced;
            return produced;
        }
        if (result != BZ_OK) {
            failed_ = true;
            Throw("Source compressed stream has invalid content.", YException::kDataFailure);
        }
    } while (bz.avail_out > 0);
    position_ += count;
    return count;
}

int64 YBZIPStream::GetPosition() { return position_; }

void YBZIPStream::Flush() {
    if (inner_) inner_->Flush();
}

bool YBZIPStream::IsEnd() { return ended_; }
