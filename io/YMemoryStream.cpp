/*
 * Keeps a stream's bytes in one shared buffer, with a length and a position of its own beside it.
 * Write and SetSize reach the bytes through Writable, which first gives the stream a body nobody
 * else holds. Growth runs through GrownCapacity and Reallocate, which change the buffer's size but
 * not the length; the callers settle length and position afterwards. Calls that replace the buffer
 * go through DropBuffer, which has to deal with shared borrowed memory while this stream still
 * holds the body.
 */
#include "io/YMemoryStream.h"

#include <cstdint>
#include <cstring>

#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

const int32 kMaxCapacity = INT32_MAX;

[[noreturn]] void ThrowInvalid(const char* what) {
    throw YException("", YTranslate(what), YException::kInvalidArgument);
}

[[noreturn]] void ThrowTooLarge() {
    throw YException("", YTranslate("The memory stream cannot hold more than 2 GB."), YException::kDataFailure);
}

}  // namespace

YMemoryStream::YMemoryStream() {}

// The member's own destructor lets go of the body: a new empty one, as
// DropBuffer makes, could fail while out of memory, and a destructor that
// throws ends the process.
YMemoryStream::~YMemoryStream() {
    OwnSharedBytes();
}

void YMemoryStream::OwnSharedBytes() {
    // With a count of 1 nobody else looks at the borrowed memory, so it can be let go without a
    // copy.
    if (buffer_.IsBorrowed() && buffer_.ReferenceCount() > 1) {
        // The body is shared: turning its borrowed bytes into an owned copy
        // in place keeps every other holder's bytes and length valid.
        YByteBuffer& shared = const_cast<YByteBuffer&>(buffer_.Buffer());
        shared.Assign(shared);
    }
}

void YMemoryStream::DropBuffer() {
    OwnSharedBytes();
    buffer_ = YSharedBuffer();
    length_ = 0;
    position_ = 0;
}

int32 YMemoryStream::GrownCapacity(int32 n) const {
    int32 capacity = GetCapacity();
    // Doubling 0 would never end, so the first size is taken exactly.
    if (capacity == 0) return n;
    while (capacity < n) {
        // Doubling further would overflow int32, so the capacity jumps to the maximum. Below that,
        // a capacity of 1000 with 3500 needed goes to 2000, then 4000.
        if (capacity > kMaxCapacity / 2) return kMaxCapacity;
        capacity *= 2;
    }
    return capacity;
}

void YMemoryStream::Reallocate(int32 capacity) {
    if (capacity != GetCapacity()) buffer_.Resize(capacity);
}

void YMemoryStream::Write(const void* data, int32 count) {
    if (count < 0) ThrowInvalid("A negative byte count cannot be written.");
    if (count > 0 && !data) ThrowInvalid("No data to be written.");
    // Compared by subtraction because position_ + count could overflow; from here on that sum fits
    // an int32.
    if (count > kMaxCapacity - position_) ThrowTooLarge();
    // The source may lie inside this stream's own bytes, which growth moves.
    const uint8* source = static_cast<const uint8*>(data);
    const uint8* own = buffer_.Data();
    const bool inside = own && count > 0 && source >= own && source < own + GetCapacity();
    const std::ptrdiff_t offset = inside ? source - own : 0;
    // Overwriting inside the content needs no growth: with length 10 and position 4, 3 bytes leave
    // the end at 10, while 8 bytes move it to 12.
    const int32 end = position_ + count > length_ ? position_ + count : length_;
    buffer_.MakeUnique();
    if (GetCapacity() < end) SetCapacity(end);
    uint8* target = buffer_.Writable().Data();
    // MakeUnique or the growth may have moved the bytes, so the source is found again by its
    // offset. Source and target can overlap then, hence memmove.
    if (inside) source = target + offset;
    if (count > 0) std::memmove(target + position_, source, static_cast<size_t>(count));
    position_ += count;
    if (position_ > length_) length_ = position_;
}

int32 YMemoryStream::Read(void* data, int32 count) {
    // Checked before the pointer, so a null buffer is accepted when nothing is asked for.
    if (count <= 0) return 0;
    if (!data) ThrowInvalid("No buffer to read into.");
    int32 n = length_ - position_;
    if (n > count) n = count;
    if (n <= 0) return 0;
    std::memcpy(data, buffer_.Data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int32 YMemoryStream::ReadLine(char* buffer, int32 size) {
    // Too small a buffer to hold a character: only the terminator, as the
    // byte-by-byte line read does.
    if (size <= 1) {
        if (size == 1) buffer[0] = 0;
        return kLineBufferFull;
    }
    if (position_ >= length_) {
        buffer[0] = 0;
        return kLineNoData;
    }
    const uint8* bytes = buffer_.Data();
    int32 stored = 0;
    while (position_ < length_) {
        const uint8 c = bytes[position_++];
        if (c == '\n') {
            buffer[stored] = 0;
            return kLineRead;
        }
        if (c == '\r') continue;
        buffer[stored++] = static_cast<char>(c);
        // One byte stays free for the terminator. With size 4, the line "abcd" gives "abc" and
        // kLineBufferFull, and the next call goes on at "d". A line of exactly three characters
        // also reports a full buffer; its LF is then read as an empty line.
        if (size - stored <= 1) {
            buffer[stored] = 0;
            return kLineBufferFull;
        }
    }
    buffer[stored] = 0;
    return kLineRead;
}

void YMemoryStream::Seek(int64 offset, int32 origin) {
    int64 base;
    switch (origin) {
    case kBegin:
        base = 0;
        break;
    case kCurrent:
        base = position_;
        break;
    case kEnd:
        base = length_;
        break;
    default:
        throw YException("", "Invalid seek origin.", YException::kInvalidArgument);
    }
    // base and length lie below 2^31: an offset cut to +-2^32 clamps the
    // same way and cannot overflow the sum.
    const int64 kReach = int64(1) << 32;
    if (offset > kReach) offset = kReach;
    if (offset < -kReach) offset = -kReach;
    int64 target = base + offset;
    if (target < 0) target = 0;
    if (target > length_) target = length_;
    position_ = static_cast<int32>(target);
}

int64 YMemoryStream::GetPosition() { return position_; }

void YMemoryStream::Flush() {}

bool YMemoryStream::IsEnd() { return position_ >= length_; }

int64 YMemoryStream::GetSize() { return length_; }

const uint8* YMemoryStream::GetData() {
    const uint8* data = buffer_.Data();
    // An empty buffer may have no bytes at all; null then stays null.
    return data ? data + position_ : nullptr;
}

void YMemoryStream::Clear() { DropBuffer(); }

void YMemoryStream::SetCapacity(int32 n) {
    if (n < 0) ThrowInvalid("Invalid buffer size.");
    if (n == GetCapacity()) return;
    Reallocate(GrownCapacity(n));
    // Cuts only for a smaller n. After growth n is above the old capacity, and so above length and
    // position.
    if (length_ > n) length_ = n;
    if (position_ > n) position_ = n;
}

void YMemoryStream::SetSize(int32 n) {
    if (n < 0) ThrowInvalid("Invalid buffer size.");
    if (n != GetCapacity()) Reallocate(GrownCapacity(n));
    if (n > length_) {
        // Needed even when the capacity sufficed, because a cut leaves old bytes behind:
        // SetSize(4) and then SetSize(10) on ten bytes must give zeros at 4 to 9.
        std::memset(buffer_.Writable().Data() + length_, 0, static_cast<size_t>(n - length_));
    }
    length_ = n;
    if (position_ > n) position_ = n;
}

void YMemoryStream::Fit() {
    if (length_ == 0) {
        Clear();
        return;
    }
    if (GetCapacity() != length_) buffer_.Resize(length_);
}

void YMemoryStream::AttachExternal(uint8* data, int32 n) {
    // Checked before DropBuffer, so that a refused call leaves the stream as it was.
    if (n < 0 || (n > 0 && !data)) ThrowInvalid("Invalid buffer size.");
    DropBuffer();
    buffer_.Writable().Attach(data, n);
    length_ = n;
    position_ = 0;
}

void YMemoryStream::Detach() { DropBuffer(); }

void YMemoryStream::ShareFrom(const YMemoryStream& other) {
    if (&other == this) {
        position_ = 0;
        return;
    }
    // Holds the body across DropBuffer. If both streams already share one borrowed body,
    // DropBuffer turns it into an owned copy in place, and this reference sees the owned bytes.
    const YSharedBuffer shared = other.buffer_;
    const int32 length = other.length_;
    DropBuffer();
    buffer_ = shared;
    length_ = length;
    position_ = 0;
}

void YMemoryStream::Assign(const YMemoryStream& other) {
    // Saved first because other may be this stream, whose position ShareFrom sets to 0.
    const int32 position = other.position_;
    ShareFrom(other);
    position_ = position;
}

void YMemoryStream::AttachShared(const YSharedBuffer& buffer) {
    // The argument may be this stream's own buffer, as GetBuffer returns it by reference;
    // DropBuffer would empty it before it was taken over.
    const YSharedBuffer shared = buffer;
    DropBuffer();
    buffer_ = shared;
    // The whole buffer counts as content, slack included, so a buffer taken from another stream
    // should be cut to its length first (see Fit).
    length_ = buffer_.Size();
    position_ = 0;
}

YSharedBuffer YMemoryStream::GetBufferCopy() const {
    YSharedBuffer copy;
    YByteBuffer& bytes = copy.Writable();
    bytes.Resize(length_);
    if (length_ > 0) std::memcpy(bytes.Data(), buffer_.Data(), static_cast<size_t>(length_));
    return copy;
}
