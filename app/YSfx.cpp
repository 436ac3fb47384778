/*
 * Finds a payload appended to the program's own file and presents it as a stream. Open reads a
 * marker and a length from the last 16 bytes and lays the base window over the payload in front of
 * them. OpenStub uses the stub length found there to serve the part before the payload through a
 * separate file stream.
 */
#include "app/YSfx.h"

#include <cstring>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

const char kSfxMarker[8] = {'Y', 'S', 'F', 'X', 'Y', 'S', 'F', 'X'};

}  // namespace

YSfx::YSfx() {
    if (YModuleInstance == nullptr) {
        throw YException("", YTranslate("The program's file is unknown: there is no module object."),
                         YException::kNotInitialized);
    }
    Open(YModuleInstance->Path());
}

YSfx::~YSfx() { programFile_.Close(); }

void YSfx::Open(const YString& path) {
    // Resets first, so that each early return below leaves the window closed.
    Init(nullptr, 0, false, false);
    stubLength_ = 0;
    programFile_.Open(path, YFileStream::kRead);
    const int64 fileSize = programFile_.GetSize();
    // Too short for a trailer: a program without payload.
    if (fileSize < 16) return;
    programFile_.Seek(-16, kEnd);
    char marker[8];
    programFile_.Read(marker, 8);
    if (std::memcmp(marker, kSfxMarker, 8) != 0) return;
    uint8 bytes[8];
    if (programFile_.Read(bytes, 8) < 8) ThrowReadError();
    uint64 value = 0;
    // Little-endian: bytes 2C 01 followed by zeros give 300.
    for (int32 i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    const int64 length = int64(value);
    // A length that does not fit in front of the trailer would lay the
    // window outside the file.
    if (length < 0 || length > fileSize - 16) {
        throw YException("", YTranslate("Invalid self-extracting archive trailer."), YException::kDataFailure);
    }
    // In a file of 1000 bytes with a length of 300, the seek lands on 684, which is also the stub
    // length.
    programFile_.Seek(-(length + 16), kEnd);
    stubLength_ = fileSize - 16 - length;
    Init(&programFile_, length, true, false);
}

YStream* YSfx::OpenStub() {
    YFileStream* file = new YFileStream();
    try {
        file->Open(programFile_.Path(), YFileStream::kRead);
    } catch (...) {
        delete file;
        throw;
    }
    // Without a payload stubLength_ is 0, which would make an empty window.
    if (!IsOpen()) return file;
    YSizeStream* window = new YSizeStream();
    window->Init(file, stubLength_, false, true);
    return window;
}
