/*
 * Nulls the reader's links and zeroes its counters, freeing nothing.
 */
#include "core/YStreamReaderState.h"

void YStreamReaderState::Reset(YTextReader& reader) {
    reader.source = nullptr;
    reader.stream = nullptr;
    reader.filled = 0;
    reader.position = 0;
    reader.codec = nullptr;
}
