#pragma once

#include <memory>

#include "core/YTypes.h"
#include "io/YCompressionStream.h"

// A compression stream of the deflate format with the zlib wrapper.
//
// Quality 1 to 100 maps to the compression level (quality - 1) / 10, limited
// to 0..9: 100 gives 9, 1 to 10 give 0 (stored blocks). Close of an
// unfinished writing stream throws "ZLIB stream has not been terminated."
class YZLibStream : public YCompressionStream {
public:
    explicit YZLibStream(YStream* inner = nullptr, bool compress = false, int32 quality = 100);

    // Reading: the end of the compressed data has been reached.
    // Writing: the inner stream's IsEnd.
    bool IsEnd() override;

protected:
    std::unique_ptr<Codec> NewCodec(bool compress) override;
};
