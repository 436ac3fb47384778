/*
 * Keeps a byte block and one flag that says whether the block may be freed. Copies go through
 * Assign, which leaves the target owning fresh memory; moves hand over pointer, size and flag
 * together, so a borrowed block stays borrowed. The calls that can fail check or allocate before
 * they give up the old block, so a throw leaves the buffer as it was.
 */
#include "core/YByteBuffer.h"

#include <cstdlib>
#include <cstring>

#include "core/YException.h"
#include "core/YMemory.h"

namespace {

[[noreturn]] void ThrowInvalidSize() {
    throw YException(YString(), YString("Invalid buffer size."), YException::kInvalidArgument);
}

// A new owned block holding count bytes of source; null for 0 bytes.
uint8* CopyOf(const uint8* source, int32 count) {
    if (count <= 0)
        return nullptr;
    uint8* block = static_cast<uint8*>(std::malloc(static_cast<size_t>(count)));
    if (!block)
        YThrowOutOfMemory();
    std::memcpy(block, source, static_cast<size_t>(count));
    return block;
}

}  // namespace

YByteBuffer::YByteBuffer(const YByteBuffer& other) {
    Assign(other);
}

YByteBuffer::YByteBuffer(YByteBuffer&& other) noexcept
    : data_(other.data_), size_(other.size_), flags_(other.flags_) {
    // The source is emptied, since otherwise both destructors would free the same block.
    other.data_ = nullptr;
    other.size_ = 0;
    other.flags_ = 0;
}

YByteBuffer& YByteBuffer::operator=(const YByteBuffer& other) {
    Assign(other);
    return *this;
}

YByteBuffer& YByteBuffer::operator=(YByteBuffer&& other) noexcept {
    if (this != &other) {
        FreeOwned();
        data_ = other.data_;
        size_ = other.size_;
        flags_ = other.flags_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.flags_ = 0;
    }
    return *this;
}

YByteBuffer::~YByteBuffer() {
    FreeOwned();
}

void YByteBuffer::FreeOwned() {
    if (!IsBorrowed())
        std::free(data_);
}

void YByteBuffer::Assign(const YByteBuffer& other) {
    if (this == &other) {
        // Assigning a borrowing buffer to itself still leaves it owning its bytes.
        if (IsBorrowed()) {
            data_ = CopyOf(data_, size_);
            flags_ &= ~kBorrowedFlag;
        }
        return;
    }
    // The copy is made before the old block goes, so a failure changes nothing.
    uint8* copy = CopyOf(other.data_, other.size_);
    FreeOwned();
    data_ = copy;
    // A null copy means there was nothing to copy, so null goes with size 0 here.
    size_ = copy ? other.size_ : 0;
    flags_ &= ~kBorrowedFlag;
}

void YByteBuffer::Resize(int32 n) {
    if (n < 0)
        ThrowInvalidSize();
    if (IsBorrowed()) {
        uint8* block = nullptr;
        if (n > 0) {
            block = static_cast<uint8*>(std::malloc(static_cast<size_t>(n)));
            if (!block)
                YThrowOutOfMemory();
            if (data_)
                std::memcpy(block, data_, static_cast<size_t>(n < size_ ? n : size_));
        }
        data_ = block;
        size_ = n;
        flags_ &= ~kBorrowedFlag;
        return;
    }
    // Zero is handled apart because realloc with size 0 may return null, which would be taken for
    // lack of memory below.
    if (n == 0) {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
        return;
    }
    // The result goes into its own variable: on failure realloc keeps the old block, and data_
    // still points to it.
    void* grown = std::realloc(data_, static_cast<size_t>(n));
    if (!grown)
        YThrowOutOfMemory();
    data_ = static_cast<uint8*>(grown);
    size_ = n;
}

void YByteBuffer::Attach(uint8* data, int32 n) {
    if (n < 0)
        ThrowInvalidSize();
    FreeOwned();
    data_ = data;
    size_ = n;
    flags_ |= kBorrowedFlag;
}

int32 YByteBuffer::Compare(const YByteBuffer& a, const YByteBuffer& b) {
    if (a.size_ != b.size_)
        return a.size_ - b.size_;
    // Two empty buffers are equal; their pointers may be null and must not reach memcmp.
    if (a.size_ <= 0)
        return 0;
    return std::memcmp(a.data_, b.data_, static_cast<size_t>(a.size_));
}
