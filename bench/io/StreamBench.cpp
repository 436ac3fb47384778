// The zlib stream against calling zlib directly, on the same input in the
// same run. The digests are measured with the other crypto code in
// bench/crypto.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "io/YMemoryStream.h"
#include "io/YZLibStream.h"
#include "bench/Escape.h"

namespace {

// Must remain a multiple of kPiece: the compressing loop writes whole pieces only, here eight,
// with no shorter last one.
const size_t kZlibBytes = 8 << 20;
const int32 kPiece = 1 << 20;  // file users feed 1 MB at a time

// Text-like runs mixed with noise, so that compression has work of both kinds.
const std::vector<uint8>& Input(size_t size) {
    static std::vector<uint8> data;
    if (data.size() < size) {
        data.resize(size);
        uint32 seed = 7;
        const char words[] = "stream window buffer digest compressed element attribute ";
        for (size_t i = 0; i < size;) {
            seed = seed * 1103515245u + 12345u;
            // Runs are 64 to 575 bytes long, and about one in four is noise. The first seed value,
            // 3429651764, gives a text run of 64 + 198 = 262 bytes.
            const size_t run = 64 + (seed >> 20) % 512;
            const bool noise = (seed >> 8) % 4 == 0;
            for (size_t j = 0; j < run && i < size; ++j, ++i) {
                if (noise) {
                    seed = seed * 1103515245u + 12345u;
                    data[i] = static_cast<uint8>(seed >> 16);
                } else {
                    // The seed stays put during a text run, so the words read on in order and wrap
                    // around without the terminating zero. In the first run the offset is 204 % 57
                    // = 33, which starts inside "compressed".
                    data[i] = static_cast<uint8>(words[(i + (seed >> 24)) % (sizeof(words) - 1)]);
                }
            }
        }
    }
    return data;
}

// Compressed bytes of the input at level 9 (quality 100), made once by zlib.
const std::vector<uint8>& Compressed() {
    static std::vector<uint8> out;
    if (out.empty()) {
        const std::vector<uint8>& data = Input(kZlibBytes);
        // On entry to compress2 this is the room available, on return the length written, to which
        // the vector is then cut.
        uLongf n = compressBound(kZlibBytes);
        out.resize(n);
        compress2(out.data(), &n, data.data(), kZlibBytes, 9);
        out.resize(n);
    }
    return out;
}

void BM_ZLibStreamCompress(benchmark::State& state) {
    const std::vector<uint8>& data = Input(kZlibBytes);
    for (auto _ : state) {
        YMemoryStream target;
        // Declared after the target, so it is destroyed first, while the stream it writes to still
        // exists.
        YZLibStream z(&target, true, 100);
        for (size_t i = 0; i < kZlibBytes; i += kPiece) z.Write(data.data() + i, kPiece);
        z.Finish();
        benchmark::DoNotOptimize(target.GetSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kZlibBytes);
}

void BM_ZLibDirectCompress(benchmark::State& state) {
    const std::vector<uint8>& data = Input(kZlibBytes);
    std::vector<uint8> out(compressBound(kZlibBytes));
    for (auto _ : state) {
        // Reset every time, since compress2 replaced the capacity with the compressed length.
        uLongf n = out.size();
        compress2(out.data(), &n, data.data(), kZlibBytes, 9);
        ybench::Escape(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kZlibBytes);
}

void BM_ZLibStreamDecompress(benchmark::State& state) {
    const std::vector<uint8>& packed = Compressed();
    // One piece is enough: each read overwrites the last, and only the total is kept.
    std::vector<uint8> out(kPiece);
    for (auto _ : state) {
        YMemoryStream source;
        source.AttachExternal(const_cast<uint8*>(packed.data()), static_cast<int32>(packed.size()));
        YZLibStream z(&source, false, 100);
        int64 total = 0;
        int32 got;
        while ((got = z.Read(out.data(), kPiece)) > 0) total += got;
        // The source borrowed the shared compressed bytes, which later iterations read again.
        source.Detach();
        ybench::Escape(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kZlibBytes);
}

void BM_ZLibDirectDecompress(benchmark::State& state) {
    const std::vector<uint8>& packed = Compressed();
    std::vector<uint8> out(kZlibBytes);
    for (auto _ : state) {
        uLongf n = out.size();
        uncompress(out.data(), &n, packed.data(), packed.size());
        ybench::Escape(n);
    }
    // Counts the unpacked bytes, as the compressing benchmarks do, so the rates compare.
    state.SetBytesProcessed(int64_t(state.iterations()) * kZlibBytes);
}

}  // namespace

BENCHMARK(BM_ZLibStreamCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLibDirectCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLibStreamDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLibDirectDecompress)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
