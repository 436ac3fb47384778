#pragma once

#include <memory>

#include "core/YTypes.h"
#include "io/YCompressionStream.h"

// A compression stream of the bzip2 format.
//
// Quality maps to the block size in units of 100 kB: (quality - 1) / 10,
// limited to 0..9. A writing stream of quality 10 or less (block size 0)
// cannot be created. Close of an unfinished writing stream throws "BZIP2
// stream has not been terminated."
class YBZIPStream : public YCompressionStream {
public:
    explicit YBZIPStream(YStream* inner = nullptr, bool compress = false, int32 quality = 100);

protected:
    std::unique_ptr<Codec> NewCodec(bool compress) override;
};
