#include "io/YSfxCreator.h"

#include "core/YException.h"
#include "io/YFile.h"

namespace {

const char kSfxMarker[8] = {'Y', 'S', 'F', 'X', 'Y', 'S', 'F', 'X'};

}  // namespace

YSfxCreator::~YSfxCreator() {
    try {
        Close();
    } catch (...) {
        // Destruction must not throw; an explicit Close reports the failure.
    }
}

void YSfxCreator::Open(const YString& path) {
    // The previous archive is finished here, so that its errors reach the
    // caller and are not taken for a missing file below.
    Close();
    // Only a missing file is created: an existing stub that cannot be opened
    // for writing is reported, never replaced.
    if (YFile::Exists(path)) {
        YFileStream::Open(path, kWrite);
        Seek(0, kEnd);
    } else {
        YFileStream::Open(path, kWrite | kCreate);
    }
    payloadStart_ = GetSize();
}

void YSfxCreator::Close() {
    if (!IsOpen()) return;
    try {
        const int64 size = GetSize();
        if (size > payloadStart_) {
            // The trailer goes behind the payload even when the position was
            // moved back into it.
            Seek(0, kEnd);
            const uint64 length = uint64(size - payloadStart_);
            uint8 trailer[16];
            for (int32 i = 0; i < 8; ++i) trailer[i] = uint8(kSfxMarker[i]);
            for (int32 i = 0; i < 8; ++i) trailer[8 + i] = uint8(length >> (8 * i));
            Write(trailer, 8);
            Write(trailer + 8, 8);
        }
    } catch (...) {
        YFileStream::Close();
        throw;
    }
    YFileStream::Close();
}
