/*
 * Serves small reads from one block that is refilled from the inner stream only when used up. A
 * short read from the inner stream marks its end, after which it is not asked again.
 */
#include "io/YReadAheadStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

YReadAheadStream::YReadAheadStream(std::unique_ptr<YStream> inner) : inner_(std::move(inner)), block_(kBlock) {}

YReadAheadStream::~YReadAheadStream() = default;

int32 YReadAheadStream::Read(void* data, int32 count) {
    uint8* out = static_cast<uint8*>(data);
    int32 done = 0;
    while (done < count) {
        if (taken_ == filled_) {
            if (ended_) break;
            // A request as large as a block goes straight through.
            if (count - done >= kBlock) {
                // The block is used up here, so reading past it keeps the bytes in order.
                const int32 wanted = count - done;
                const int32 got = inner_->Read(out + done, wanted);
                done += got;
                if (got < wanted) ended_ = true;
                break;
            }
            filled_ = inner_->Read(block_.data(), kBlock);
            taken_ = 0;
            if (filled_ < kBlock) ended_ = true;
            if (filled_ == 0) break;
        }
        const int32 part = std::min(count - done, filled_ - taken_);
        std::memcpy(out + done, block_.data() + taken_, size_t(part));
        taken_ += part;
        done += part;
    }
    return done;
}

// With 65536 bytes read from position 0 and 100 taken, this gives 65536 - 65436 = 100.
int64 YReadAheadStream::GetPosition() { return inner_->GetPosition() - (filled_ - taken_); }
