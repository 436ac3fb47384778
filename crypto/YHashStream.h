#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YStream.h"

class YMemoryStream;

// A write-only stream whose Write feeds a digest instead of a device. The
// calling order is: construct (or Reset), Write any number of times, Finish,
// then WriteDigest. Finish does not reset: a stream is reused by Reset, and a
// Write after Finish continues from the final chaining values.
//
// The base offers a fixed-size block buffer that hands complete blocks to
// ProcessBlock; it is unusable until SetBlockSize gives it a size. Read and
// the other stream operations keep the interface's "not implemented" errors.
class YHashStream : public YStream {
public:
    YHashStream();
    ~YHashStream() override;

    YHashStream(const YHashStream&) = delete;
    YHashStream& operator=(const YHashStream&) = delete;

    // Collects the bytes into blocks; throws "Cryptographic hash stream has
    // not been initialized." (code 0) while the block size is 0 or less.
    void Write(const void* data, int32 count) override;

    // Starts a new digest; the block size stays.
    virtual void Reset();
    // Pads and closes the digest. The base zero-fills a partial block and
    // processes it.
    virtual void Finish();
    // Writes the digest bytes, in the digest's published byte order.
    virtual void WriteDigest(YStream& target) = 0;
    virtual int32 GetDigestSize() = 0;
    // Consumes one complete block of the base buffering.
    virtual void ProcessBlock(const uint8* block);

    // A new block of size bytes (none for 0 or less); the fill becomes 0.
    void SetBlockSize(int32 size);

protected:
    int32 blockSize_ = 0;
    int32 fill_ = 0;
    uint8* block_ = nullptr;
};

// Writes the whole content of the memory stream, whatever its position.
void YMD5OfStream(YHashStream& hash, YMemoryStream& stream);
// The MD5 of the text's 8-bit form as 32 upper-case hexadecimal digits.
YString YMD5TextHex(const YString& text);
// The digest of a finished hash stream as upper-case hexadecimal text, two
// digits per byte in digest byte order.
YString YMD5StreamHex(YHashStream& stream);
