#pragma once

#include "core/YSharedBuffer.h"
#include "core/YTypes.h"
#include "io/YStream.h"

// The growable in-memory stream. Its bytes live in a shared, reference-counted
// buffer that is copied on the first change while others hold it, so handing
// the content of one memory stream to another copies nothing. It can also be
// laid over memory that belongs to someone else (AttachExternal); such memory
// is written in place while the data stays within it, and is never freed or
// reallocated by the stream: growing beyond it first copies the bytes into
// memory of the stream's own.
//
// The capacity is the size of the buffer; it grows from 0 to the first size
// needed and then doubles. 0 <= position <= length <= capacity.
class YMemoryStream : public YStream {
public:
    YMemoryStream();
    ~YMemoryStream() override;

    YMemoryStream(const YMemoryStream&) = delete;
    YMemoryStream& operator=(const YMemoryStream&) = delete;

    void Write(const void* data, int32 count) override;
    int32 Read(void* data, int32 count) override;
    // Scans the bytes in place: a LF ends the line, a CR is skipped, every
    // other byte (NUL included) is stored. The data's end ends the last line
    // with kLineRead; only a call at the end gives kLineNoData.
    int32 ReadLine(char* buffer, int32 size) override;
    // The whole 64-bit offset is used; the result is clamped to 0..length.
    void Seek(int64 offset, int32 origin) override;
    int64 GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    int64 GetSize() override;

    // The byte at the position; valid until the next change of the stream.
    virtual const uint8* GetData();

    // Lets go of the buffer and starts an empty one.
    void Clear();
    // Grows the capacity to at least n (from 0 to n, else by doubling); a
    // smaller n keeps the capacity but cuts length and position down to n.
    void SetCapacity(int32 n);
    // Grows the capacity like SetCapacity, then sets the length to n. Bytes
    // between the old and the new length are zero.
    void SetSize(int32 n);
    // Gives back the slack: the capacity becomes the length (0: Clear).
    void Fit();
    // Lays the stream over n bytes that the caller owns and keeps alive.
    void AttachExternal(uint8* data, int32 n);
    // Ends borrowing: the caller's memory is left to its owner, and the
    // stream starts empty. Streams sharing the buffer keep their bytes.
    void Detach();
    // Shares other's buffer; the position becomes 0.
    void ShareFrom(const YMemoryStream& other);
    // Shares other's buffer and takes over its position.
    void Assign(const YMemoryStream& other);
    // Reads from a shared buffer: its bytes become the content, position 0.
    void AttachShared(const YSharedBuffer& buffer);
    // A copy of the content, sized to the length; the stream keeps its own.
    YSharedBuffer GetBufferCopy() const;

    int32 GetCapacity() const { return buffer_.Size(); }
    int32 GetLength() const { return length_; }
    // The buffer itself: the content is its first GetLength() bytes.
    const YSharedBuffer& GetBuffer() const { return buffer_; }
    // The buffer's first byte for filling in place, the buffer made the
    // stream's own first; valid until the stream's size or capacity changes.
    uint8* GetWritableBuffer() { return buffer_.Writable().Data(); }

private:
    // When the buffer borrows memory that other holders still share, they
    // are given a copy of their own, so that none of them is left pointing at
    // memory its owner takes back.
    void OwnSharedBytes();
    // Lets go of the buffer (after OwnSharedBytes) for a new empty one.
    void DropBuffer();
    // The capacity after growth to n.
    int32 GrownCapacity(int32 n) const;
    void Reallocate(int32 capacity);

    YSharedBuffer buffer_;
    int32 length_ = 0;
    int32 position_ = 0;
};
