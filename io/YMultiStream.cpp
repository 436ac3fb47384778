/*
 * Passes what is written to it on to a list of streams, one after the other; a stream that throws
 * keeps the later ones from being reached.
 */
#include "io/YMultiStream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/YException.h"
#include "core/YTranslation.h"

YMultiStream::YMultiStream() {}

YMultiStream::~YMultiStream() {}

void YMultiStream::Add(YStream* stream) {
    if (!stream) throw YException("", YTranslate("No stream to be added."), YException::kInvalidArgument);
    streams_.Add(stream);
}

void YMultiStream::Write(const void* data, int32 count) {
    for (YStream* s : streams_) s->Write(data, count);
}

void YMultiStream::Flush() {
    for (YStream* s : streams_) s->Flush();
}

void YMultiStream::Print(const char* format, ...) {
    char area[8192];
    va_list args;
    va_start(args, format);
    // Output is at most 8190 characters and a terminator. As the length is measured with strlen, a
    // NUL put in by %c ends the text.
    std::vsnprintf(area, sizeof(area) - 1, format, args);
    va_end(args);
    area[sizeof(area) - 1] = 0;
    Write(area, static_cast<int32>(std::strlen(area)));
}
