#pragma once

#include "core/YObject.h"
#include "core/YTypes.h"

// What the text codecs of the core need of a stream: bytes in and out. The
// stream library's YStream derives from it and gives both their meaning.
class YByteStream : public YObject {
public:
    YByteStream() {}
    ~YByteStream() override;

    // Writes count bytes at the position; a stream that cannot take them throws.
    virtual void Write(const void* data, int32 count) = 0;
    // Reads up to count bytes; returns the number read, 0 at the end.
    virtual int32 Read(void* data, int32 count) = 0;
};
