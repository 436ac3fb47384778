#include "io/YZLibStream.h"

#include <zlib.h>

#include <cstring>

#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

const int32 kChunk = 4096;

int32 LevelFromQuality(int32 quality) {
    int32 level = (quality - 1) / 10;
    if (level < 0) level = 0;
    if (level > 9) level = 9;
    return level;
}

[[noreturn]] void Throw(const char* message, int32 code) { throw YException("", YTranslate(message), code); }

}  // namespace

struct YZLibStream::State {
    z_stream z;
    uint8 input[kChunk];
    uint8 output[kChunk];
};

YZLibStream::YZLibStream(YStream* inner, bool compress, int32 quality) { Init(inner, compress, quality); }

YZLibStream::~YZLibStream() {
    try {
        Close();
    } catch (...) {
        // An unfinished writing stream: its data is incomplete either way,
        // and a destructor must not throw.
        ReleaseState();
    }
}

void YZLibStream::ReleaseState() {
    if (!state_) return;
    if (compress_) {
        deflateEnd(&state_->z);
    } else {
        inflateEnd(&state_->z);
    }
    delete state_;
    state_ = nullptr;
}

void YZLibStream::Init(YStream* inner, bool compress, int32 quality) {
    Close();
    compress_ = compress;
    inner_ = inner;
    position_ = 0;
    ended_ = false;
    failed_ = false;
    if (!inner) return;
    State* state = new State;
    std::memset(&state->z, 0, sizeof(state->z));
    const int result = compress ? deflateInit(&state->z, LevelFromQuality(quality)) : inflateInit(&state->z);
    if (result != Z_OK) {
        delete state;
        inner_ = nullptr;
        Throw(compress ? "Could not initialize deflating." : "Could not initialize inflating.",
              YException::kCannotCreate);
    }
    state_ = state;
}

void YZLibStream::Close() {
    if (!inner_) return;
    if (compress_ && state_) {
        Throw("ZLIB stream has not been terminated.", YException::kDataFailure);
    }
    ReleaseState();
    inner_ = nullptr;
}

YStream* YZLibStream::GetSubStream() { return inner_; }

void YZLibStream::Write(const void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) Throw("Invalid data to be written.", YException::kInvalidArgument);
    if (!compress_ || !state_) Throw("Compression stream is not open for writing.", YException::kNotInitialized);
    if (count == 0) return;
    z_stream& z = state_->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = static_cast<uInt>(count);
    do {
        z.next_out = state_->output;
        z.avail_out = kChunk;
        const int result = deflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_BUF_ERROR) Throw("Data could not be compressed.", YException::kDataFailure);
        const int32 produced = kChunk - static_cast<int32>(z.avail_out);
        if (produced > 0) inner_->Write(state_->output, produced);
    } while (z.avail_out == 0);
    position_ += count;
}

void YZLibStream::Finish() {
    if (!compress_ || !state_) Throw("Compression stream is not open for writing.", YException::kNotInitialized);
    z_stream& z = state_->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    int result;
    do {
        z.next_out = state_->output;
        z.avail_out = kChunk;
        result = deflate(&z, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END) {
            Throw("Data could not be compressed.", YException::kDataFailure);
        }
        const int32 produced = kChunk - static_cast<int32>(z.avail_out);
        if (produced > 0) inner_->Write(state_->output, produced);
    } while (result != Z_STREAM_END);
    const int end = deflateEnd(&z);
    delete state_;
    state_ = nullptr;
    if (end != Z_OK) Throw("Data could not be compressed.", YException::kDataFailure);
}

int32 YZLibStream::Read(void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) Throw("Invalid buffer to be read into.", YException::kInvalidArgument);
    if (compress_ || !state_) Throw("Compression stream is not open for reading.", YException::kNotInitialized);
    if (count == 0 || ended_) return 0;
    if (failed_) Throw("Source compressed stream has invalid content.", YException::kDataFailure);
    z_stream& z = state_->z;
    z.next_out = static_cast<Bytef*>(data);
    z.avail_out = static_cast<uInt>(count);
    do {
        if (z.avail_in == 0) {
            const int32 got = inner_->Read(state_->input, kChunk);
            if (got <= 0) {
                failed_ = true;
                Throw("Source compressed stream has invalid content.", YException::kGeneral);
            }
            z.next_in = state_->input;
            z.avail_in = static_cast<uInt>(got);
        }
        const int result = inflate(&z, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            ended_ = true;
            const int32 produced = count - static_cast<int32>(z.avail_out);
            position_ += produced;
            return produced;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            failed_ = true;
            Throw("Source compressed stream has invalid content.", YException::kDataFailure);
        }
    } while (z.avail_out > 0);
    position_ += count;
    return count;
}

int64 YZLibStream::GetPosition() { return position_; }

void YZLibStream::Flush() {
    if (inner_) inner_->Flush();
}

bool YZLibStream::IsEnd() {
    if (!compress_) return ended_ || !state_;
    return inner_ ? inner_->IsEnd() : true;
}
