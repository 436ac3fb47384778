#pragma once

#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YStream.h"

// A stream over a byte vector that records the size of every Write and Read
// and can be told to fail.
class YTestMemoryStream : public YStream {
public:
    YTestMemoryStream() {}
    explicit YTestMemoryStream(std::vector<uint8> bytes) : bytes_(std::move(bytes)) {}

    void Write(const void* data, int32 count) override {
        if (failWrites) throw YException("", "Error writing to file \"test\". Probably disk full.", 256);
        writes.push_back(count);
        const uint8* p = static_cast<const uint8*>(data);
        bytes_.insert(bytes_.end(), p, p + count);
    }
    int32 Read(void* data, int32 count) override {
        if (failReadAfter >= 0 && static_cast<int32>(reads.size()) >= failReadAfter) {
            throw YException("", "Error reading from file \"test\".", 256);
        }
        reads.push_back(count);
        int32 n = static_cast<int32>(bytes_.size()) - position_;
        if (n > count) n = count;
        if (n < 0) n = 0;
        for (int32 i = 0; i < n; ++i) static_cast<uint8*>(data)[i] = bytes_[position_ + i];
        position_ += n;
        return n;
    }
    int64 GetPosition() override { return position_; }
    int64 GetSize() override { return static_cast<int64>(bytes_.size()); }

    const std::vector<uint8>& Bytes() const { return bytes_; }

    std::vector<int32> writes;
    std::vector<int32> reads;
    bool failWrites = false;
    int32 failReadAfter = -1;  // the number of reads that succeed, -1 for all

private:
    std::vector<uint8> bytes_;
    int32 position_ = 0;
};

// A stream that implements nothing: every base behaviour shows.
class YBareStream : public YStream {};
