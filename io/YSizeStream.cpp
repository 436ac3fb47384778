/*
 * Limits reading, writing and seeking to a fixed length of an inner stream. The window counts its
 * own position from 0 and cuts each transfer to what is left before length_; only Seek uses start_
 * to turn that position into one of the inner stream. Init has to come first, as operations that
 * need the inner stream throw without one.
 */
#include "io/YSizeStream.h"

#include "core/YException.h"
#include "core/YTranslation.h"

YSizeStream::YSizeStream() {}

YSizeStream::~YSizeStream() { ReleaseTarget(); }

void YSizeStream::ReleaseTarget() {
    if (ownsInner_ && inner_) {
        // The pointer is cleared before the delete, so a second call finds nothing to release.
        YStream* inner = inner_;
        inner_ = nullptr;
        delete inner;
    }
}

void YSizeStream::Init(YStream* inner, int64 length, bool seekable, bool ownsInner) {
    if (length < 0) throw YException("", YTranslate("Invalid size of a stream window."), YException::kInvalidArgument);
    // Taken before anything changes, so a failure here leaves the old window intact.
    const int64 start = seekable && inner ? inner->GetPosition() : 0;
    // Laying a new window over the same stream must not delete it.
    if (inner != inner_) ReleaseTarget();
    inner_ = inner;
    length_ = length;
    seekable_ = seekable;
    ownsInner_ = ownsInner;
    start_ = start;
    position_ = 0;
}

YStream& YSizeStream::Inner() {
    if (!inner_) throw YException("", YTranslate("The stream window has no inner stream."), YException::kNotInitialized);
    return *inner_;
}

YStream* YSizeStream::GetSubStream() { return inner_; }

int32 YSizeStream::Read(void* data, int32 count) {
    YStream& inner = Inner();
    if (count <= 0) return 0;
    const int64 left = length_ - position_;
    const int32 n = left < count ? static_cast<int32>(left) : count;
    if (n <= 0) return 0;
    const int32 got = inner.Read(data, n);
    // Advances by what arrived, not by what was asked, to stay level with the inner stream.
    if (got > 0) position_ += got;
    return got;
}

void YSizeStream::Write(const void* data, int32 count) {
    YStream& inner = Inner();
    if (count < 0) throw YException("", YTranslate("Invalid data to be written."), YException::kInvalidArgument);
    const int64 left = length_ - position_;
    const int32 n = left < count ? static_cast<int32>(left) : count;
    if (n > 0) {
        inner.Write(data, n);
        position_ += n;
    }
    // The part that fitted is already written and counted in position_ when this throws.
    if (n < count) {
        throw YException("", YTranslate("The stream cannot be written, because its size is out of range."),
                         YException::kDataFailure);
    }
}

void YSizeStream::Seek(int64 offset, int32 origin) {
    if (!seekable_) {
        throw YException("", YTranslate("Seeking operation is forbidden for the size-stream."),
                         YException::kDataFailure);
    }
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
    YStream& inner = Inner();
    // base lies in 0..length: compare before adding so that nothing overflows.
    int64 target;
    // In a window of 100 with base 40, an offset of 80 exceeds the 60 left and gives 100, while
    // -50 is below -40 and gives 0.
    if (offset >= 0) {
        target = offset > length_ - base ? length_ : base + offset;
    } else {
        target = offset < -base ? 0 : base + offset;
    }
    position_ = target;
    inner.Seek(start_ + position_, kBegin);
}

int64 YSizeStream::GetPosition() { return position_; }

void YSizeStream::Flush() { Inner().Flush(); }

// Tells the end of the window; an inner stream that runs out earlier does not make this true.
bool YSizeStream::IsEnd() { return position_ == length_; }

int64 YSizeStream::GetSize() { return length_; }

bool YSizeStream::IsOpen() { return inner_ != nullptr; }
