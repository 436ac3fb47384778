#pragma once

#include <atomic>

#include "core/YByteBuffer.h"
#include "core/YTypes.h"

// A holder of a reference-counted YByteBuffer. Copies of a holder share one
// body; a holder that changes the bytes first makes the body its own (copy on
// write). Encoded texts, stream contents and resource data travel this way.
//
// A new holder has a body of its own: reference count 1, empty owned buffer.
// After Release (or after being moved from) it holds nothing: it reads as an
// empty buffer with reference count 0, and a write gives it a fresh body.
class YSharedBuffer {
public:
    YSharedBuffer();
    YSharedBuffer(const YSharedBuffer& other);
    YSharedBuffer(YSharedBuffer&& other) noexcept;
    YSharedBuffer& operator=(const YSharedBuffer& other);
    YSharedBuffer& operator=(YSharedBuffer&& other) noexcept;
    ~YSharedBuffer();

    // Lets go of the body; the last holder destroys the buffer with it.
    void Release();
    // Gives this holder a body of its own when others share it: a copy of the
    // bytes that it owns, with reference count 1. The others keep the old body.
    void MakeUnique();
    // MakeUnique, then YByteBuffer::Resize(n).
    void Resize(int32 n);
    // MakeUnique, then the buffer for changing its bytes.
    YByteBuffer& Writable();

    const YByteBuffer& Buffer() const;
    const uint8* Data() const { return Buffer().Data(); }
    int32 Size() const { return Buffer().Size(); }
    bool IsBorrowed() const { return Buffer().IsBorrowed(); }
    // Number of holders of this holder's body; 0 when it holds nothing.
    int32 ReferenceCount() const;

private:
    struct Body {
        std::atomic<int32> references{1};
        YByteBuffer buffer;
    };

    static Body* NewBody();

    Body* body_;
};
