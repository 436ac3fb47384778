/*
 * Writes bytes from a linear congruential generator, so equal seeds and counts give equal output.
 */
#include "io/YRandomBytes.h"

#include "core/YDateTime.h"
#include "io/YStream.h"

void YWriteRandomBytesFrom(YStream& stream, int32 count, int64 t) {
    const uint64 k = uint64(t) * 2882400018ull;
    uint64 state = k + k * uint64(t);
    while (count > 0) {
        state = state * 214013ull + 2531011ull;
        uint8 bytes[8];
        for (int32 i = 0; i < 8; ++i)
            bytes[i] = uint8(state >> (8 * i));
        // A count of 20 goes out as 8, 8 and 4; zero or less writes nothing.
        const int32 piece = count < 8 ? count : 8;
        stream.Write(bytes, piece);
        count -= piece;
    }
}

void YWriteRandomBytes(YStream& stream, int32 count) {
    YDateTime now;
    now.SetNow();
    YWriteRandomBytesFrom(stream, count, now.ToSeconds());
}
