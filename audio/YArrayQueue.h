#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/YException.h"
#include "core/YObject.h"
#include "core/YTranslation.h"
#include "core/YTypes.h"

// First-in first-out queue of plain values in one growing array; used as a
// delay line and to stream blocks of one size into blocks of another.
template <class T>
class YArrayQueue : public YObject {
    static_assert(std::is_trivially_copyable<T>::value, "the queue moves its values as bytes");

public:
    std::vector<T> values;  // storage; grows, never shrinks
    int32 size = 0;         // queued values
    int32 readOffset = 0;   // start of the queued values inside values

    // Takes count values from the front; throws "Not enough data in the
    // queue." and keeps everything when fewer are queued.
    void Read(T* dst, int32 count) {
        if (count < 0 || (count > 0 && dst == nullptr))
            throw YException(YString(), YString("Invalid value count or buffer."), 0);
        if (size < count) throw YException(YString(), YTranslate(YString("Not enough data in the queue.")), 0);
        Normalize();
        if (count == 0) return;
        std::memcpy(dst, values.data(), sizeof(T) * size_t(count));
        std::memmove(values.data(), values.data() + count, sizeof(T) * size_t(size - count));
        size -= count;
    }

    void Write(const T* src, int32 count) {
        if (count < 0 || (count > 0 && src == nullptr))
            throw YException(YString(), YString("Invalid value count or buffer."), 0);
        Normalize();
        if (count == 0) return;
        if (int64(size) + count > 0x7FFFFFFF) throw YException(YString(), YString("The queue is full."), 0);
        if (values.size() < size_t(size) + size_t(count)) values.resize(size_t(size) + size_t(count));
        std::memcpy(values.data() + size, src, sizeof(T) * size_t(count));
        size += count;
    }

    // Empties the queue, keeping the storage.
    void Clear() {
        size = 0;
        readOffset = 0;
    }

private:
    // Moves the queued values to the front of the storage.
    void Normalize() {
        if (readOffset <= 0) return;
        const size_t n = size_t(size) + size_t(readOffset);
        if (values.size() < n) values.resize(n);
        std::rotate(values.begin(), values.begin() + readOffset, values.begin() + long(n));
        readOffset = 0;
    }
};
