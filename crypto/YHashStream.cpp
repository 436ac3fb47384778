/*
 * Cuts written bytes into fixed-size blocks for a digest and offers helpers that turn a finished
 * digest into hexadecimal text. Between calls fewer than blockSize_ bytes wait in block_, counted
 * by fill_. A subclass with its own buffering can override Write, Reset and Finish and leave the
 * block size unset.
 */
#include "crypto/YHashStream.h"

#include <cstdlib>
#include <cstring>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "crypto/YMD5Stream.h"
#include "io/YMemoryStream.h"

YHashStream::YHashStream() {}

YHashStream::~YHashStream() { std::free(block_); }

void YHashStream::SetBlockSize(int32 size) {
    // An unchanged size keeps the allocation. Otherwise the new block is obtained before the old
    // one is freed, so running out of memory leaves the stream as it was.
    if (size != blockSize_) {
        uint8* block = nullptr;
        if (size > 0) {
            block = static_cast<uint8*>(std::malloc(static_cast<size_t>(size)));
            if (!block) throw YException("", YTranslate("Out of memory."), YException::kGeneral);
        }
        std::free(block_);
        block_ = block;
        blockSize_ = size;
    }
    fill_ = 0;
}

void YHashStream::Write(const void* data, int32 count) {
    if (blockSize_ <= 0) {
        throw YException("", YTranslate("Cryptographic hash stream has not been initialized."), YException::kGeneral);
    }
    if (count < 0 || (count > 0 && !data)) {
        throw YException("", YTranslate("Invalid data to be written."), YException::kInvalidArgument);
    }
    const uint8* bytes = static_cast<const uint8*>(data);
    int32 free = blockSize_ - fill_;
    // Only data that leaves the block incomplete stops here; an exactly filled block is processed
    // at once. With blocks of 64 and 60 bytes waiting, a write of 10 completes the block with 4
    // and leaves 6 waiting.
    if (count < free) {
        if (count > 0) std::memcpy(block_ + fill_, bytes, static_cast<size_t>(count));
        fill_ += count;
        return;
    }
    if (fill_ > 0) {
        std::memcpy(block_ + fill_, bytes, static_cast<size_t>(free));
        ProcessBlock(block_);
        bytes += free;
        count -= free;
        fill_ = 0;
    }
    // Whole blocks straight from the caller's bytes.
    for (; count >= blockSize_; count -= blockSize_, bytes += blockSize_) ProcessBlock(bytes);
    if (count > 0) std::memcpy(block_, bytes, static_cast<size_t>(count));
    fill_ = count;
}

void YHashStream::Reset() { fill_ = 0; }

void YHashStream::Finish() {
    // Data that ended on a block boundary gets no extra block, and neither does empty input.
    if (fill_ > 0) {
        std::memset(block_ + fill_, 0, static_cast<size_t>(blockSize_ - fill_));
        ProcessBlock(block_);
        fill_ = 0;
    }
}

void YHashStream::ProcessBlock(const uint8*) {}

// Adds the content without closing the digest, so the caller still has to call Finish.
void YMD5OfStream(YHashStream& hash, YMemoryStream& stream) {
    hash.Write(stream.GetBuffer().Data(), static_cast<int32>(stream.GetSize()));
}

YString YMD5StreamHex(YHashStream& stream) {
    YMemoryStream digest;
    stream.WriteDigest(digest);
    return YStream::ReadAllAsHex(digest, true);
}

YString YMD5TextHex(const YString& text) {
    // Seed 0 leaves the standard MD5 starting values unchanged, so the result is the ordinary MD5.
    YMD5Stream md5(0);
    const YSharedBuffer bytes = text.ToAscii(false);
    md5.Write(bytes.Data(), bytes.Size());
    md5.Finish();
    return YMD5StreamHex(md5);
}
