#pragma once

#include <memory>
#include <vector>

#include "core/YTypes.h"
#include "io/YStream.h"

// Reads an inner stream ahead in large blocks for a reader that takes it a
// little at a time, so that a file is read with one system call per block
// rather than one per small request. Only reading moves it: every other
// operation is the base's (not implemented), apart from the position.
class YReadAheadStream : public YStream {
public:
    static constexpr int32 kBlock = 64 * 1024;

    explicit YReadAheadStream(std::unique_ptr<YStream> inner);
    ~YReadAheadStream() override;

    int32 Read(void* data, int32 count) override;
    // The inner stream's position less what was read ahead and not taken.
    int64 GetPosition() override;

private:
    std::unique_ptr<YStream> inner_;
    std::vector<uint8> block_;
    int32 filled_ = 0;
    int32 taken_ = 0;
    // The inner stream gave less than asked: it has ended.
    bool ended_ = false;
};
