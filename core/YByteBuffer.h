#pragma once

#include "core/YTypes.h"

class YString;

// A block of bytes that either owns its memory (malloc, realloc, free) or
// borrows someone else's, which it never frees or reallocates.
// A new buffer is empty and owned.
class YByteBuffer {
public:
    YByteBuffer() {}
    // A copy always owns its bytes, also when the source borrows.
    YByteBuffer(const YByteBuffer& other);
    YByteBuffer(YByteBuffer&& other) noexcept;
    YByteBuffer& operator=(const YByteBuffer& other);
    YByteBuffer& operator=(YByteBuffer&& other) noexcept;
    ~YByteBuffer();

    // Replaces the bytes by an owned copy of other's.
    void Assign(const YByteBuffer& other);
    // Sets the size to n bytes, keeping the first min(size, n); new bytes are
    // not initialised. A borrowed buffer first becomes an owned copy, so the
    // borrowed bytes are never reallocated.
    void Resize(int32 n);
    // Frees an owned block, then borrows n bytes at data.
    void Attach(uint8* data, int32 n);

    uint8* Data() { return data_; }
    const uint8* Data() const { return data_; }
    int32 Size() const { return size_; }
    bool IsBorrowed() const { return (flags_ & kBorrowedFlag) != 0; }

    // Two upper-case hexadecimal digits per byte, high half first; empty for
    // a size of 0 or below.
    YString ToHex() const;

    // Orders two buffers: the size difference a - b when the sizes differ,
    // otherwise the byte comparison as memcmp gives it.
    static int32 Compare(const YByteBuffer& a, const YByteBuffer& b);

private:
    enum : uint32 { kBorrowedFlag = 1u };

    void FreeOwned();

    uint8* data_ = nullptr;
    int32 size_ = 0;
    uint32 flags_ = 0;
};
