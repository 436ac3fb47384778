#pragma once

#include "core/YTypes.h"
#include "io/YStream.h"

// A filter that passes the stream operations on to an inner stream, which it
// does not own.
class YDispatchStream : public YStream {
public:
    explicit YDispatchStream(YStream* inner);
    ~YDispatchStream() override;

    YDispatchStream(const YDispatchStream&) = delete;
    YDispatchStream& operator=(const YDispatchStream&) = delete;

    void Write(const void* data, int32 count) override;
    int32 Read(void* data, int32 count) override;
    void Seek(int64 offset, int32 origin) override;
    int64 GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    int64 GetSize() override;
    bool IsOpen() override;

protected:
    // The inner stream; throws "stream not initialised" (code 258) when none.
    YStream& Inner();

    YStream* inner_;
};

// Writes bytes to the inner stream as upper-case hexadecimal text, two
// characters per byte, and reads such text (either case) back as bytes.
// Positions, sizes and seek offsets are in bytes: half the inner stream's.
class YHexaStream : public YDispatchStream {
public:
    explicit YHexaStream(YStream* inner);

    // Pieces of at most 128 bytes, each written as one Write of its text.
    void Write(const void* data, int32 count) override;
    // A character that is not a hexadecimal digit throws "Invalid character
    // to be converted to a number." (code 0); an odd last character is dropped.
    int32 Read(void* data, int32 count) override;
    void Seek(int64 offset, int32 origin) override;
    int64 GetPosition() override;
    int64 GetSize() override;
};
