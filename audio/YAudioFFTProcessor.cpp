/*
 * Processes float audio in overlapping blocks, in three streaming forms that keep unfinished
 * samples between calls. The first windows blocks one hop apart, passes their spectra to a hook
 * and adds up the inverse transforms. The second takes unwindowed blocks half a block apart,
 * passes their spectra to a callback and blends the overlaps linearly while moving samples from
 * one buffer to another. The third surrounds the caller's samples with head and tail context,
 * hands the whole array to ProcessBlock and joins successive results through a carry.
 */
#include "audio/YAudioFFTProcessor.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

namespace {
// A power of two has a single set bit, which n - 1 does not share: 1024 and 1023 have no bit in
// common, while 1000 and 999 share 992.
bool IsBlockSize(int32 n) { return n >= 2 && n <= YAudioFFTProcessor::kMaxBlockSize && (n & (n - 1)) == 0; }

void CheckSamples(const void* p, int32 count) {
    if (count < 0 || (count > 0 && p == nullptr))
        throw YException(YString(), YString("Invalid sample count or buffer."), 0);
}
}  // namespace

// --- YAudioFFTProcessor -------------------------------------------------------

YAudioFFTProcessor::YAudioFFTProcessor()
    : input(new float[kMaxBlockSize]()), output(new float[2 * kMaxBlockSize]()), work(new float[kMaxBlockSize]()) {
    // The arrays already have the largest size, so a new blockSize needs only a new window. The
    // output is twice as long because the Process with a destination adds its blocks in a second
    // half.
    UpdateWindow();
}

YAudioFFTProcessor::~YAudioFFTProcessor() = default;

void YAudioFFTProcessor::UpdateWindow() {
    if (!IsBlockSize(blockSize))
        throw YException(YString(), YString("The block size must be a power of two from 2 to 32768."), 0);
    YMakeSignalWindow(window, blockSize, YSignalWindowType::Hann, true);
    // Queued samples are dropped with the old size: a fill left from a larger block could exceed
    // the new one and make the next copy length negative.
    readPosition = 0;
    fill = 0;
}

// Silences the stored samples but leaves fill and readPosition alone, so the next block falls due
// at the same sample as before.
void YAudioFFTProcessor::Reset() {
    std::memset(input.get(), 0, sizeof(float) * kMaxBlockSize);
    std::memset(output.get(), 0, sizeof(float) * 2 * kMaxBlockSize);
}

void YAudioFFTProcessor::ProcessSpectrum(int32, float*) {}

void YAudioFFTProcessor::ProcessOutput(float*, int32) {}

void YAudioFFTProcessor::ProcessSpace(float*, int32) {
    throw YException(YString(),
                     YFormat::Create(YTranslate(YString("Service \"{0}\" is not implemented.")))
                         .Arg(YString("YAudioFFTProcessor::ProcessSpace"))
                         .GetResult(),
                     1);
}

// Checks the settings and prepares the block step; returns the hop.
int32 YAudioFFTProcessor::Begin(const float* src, int32 count) {
    CheckSamples(src, count);
    if (!IsBlockSize(blockSize))
        throw YException(YString(), YString("The block size must be a power of two from 2 to 32768."), 0);
    // A hop of zero would never consume the block.
    if (overlap < 1 || overlap > blockSize)
        throw YException(YString(), YString("The overlap factor must lie from 1 to the block size."), 0);
    if (window.size != blockSize) UpdateWindow();
    // An unscaled inverse transform grows the samples by n, and windows one hop apart add up to
    // overlap * sum / n on average, so overlap * sum has to be undone. A Hann window of 1024 sums
    // to about 512, which with overlap 4 gives a gain of 1/2048. When the output is windowed too,
    // the window acts twice and its energy takes the place of the sum.
    const float g = 1.0f / (float(overlap) * (windowOutput ? window.energy : window.sum));
    fft.scaleOnInverse = false;
    fft.gain = g;
    fft.Prepare(blockSize);
    return blockSize / overlap;
}

void YAudioFFTProcessor::RunBlock() {
    const int32 n = blockSize;
    // The input itself stays unwindowed, because later blocks reuse its last samples under another
    // part of the window.
    for (int32 i = 0; i < n; ++i) work[i] = input[i] * window.values[i];
    fft.Forward(work.get());
    ProcessSpectrum(n, work.get());
    fft.Inverse(work.get());
    if (windowOutput)
        for (int32 i = 0; i < n; ++i) work[i] *= window.values[i];
}

// Delivers through ProcessOutput, one hop at a time. After a block is added, the first hop samples
// of the output are final, as later blocks start beyond them. With n = 1024 and overlap 4, the
// first block needs 1024 samples and each later one 256 more, the other 768 being kept. A
// remainder waits in the input for the next call.
void YAudioFFTProcessor::Process(const float* src, int32 count) {
    const int32 hop = Begin(src, count);
    const int32 n = blockSize;
    const int32 keep = n - hop;
    while (count > 0) {
        const int32 take = std::min(count, n - fill);
        std::memcpy(input.get() + fill, src, sizeof(float) * size_t(take));
        src += take;
        count -= take;
        fill += take;
        if (fill < n) break;
        RunBlock();
        float* out = output.get();
        for (int32 i = 0; i < n; ++i) out[i] += work[i];
        ProcessOutput(out, hop);
        std::memmove(out, out + hop, sizeof(float) * size_t(keep));
        std::memset(out + keep, 0, sizeof(float) * size_t(n - keep));
        std::memmove(input.get(), input.get() + hop, sizeof(float) * size_t(keep));
        fill = keep;
    }
}

// Returns as many samples as it takes, delayed by n. Between calls readPosition equals fill: both
// grow by count and drop by hop with each block. The arrays must not overlap: with fill at 1000 of
// 1024, a call of 100 reads 24 samples and then writes 100 before reading the rest. The other
// overload moves fill without readPosition, so one stream must keep to one overload.
void YAudioFFTProcessor::Process(float* dst, const float* src, int32 count) {
    CheckSamples(dst, count);
    const int32 hop = Begin(src, count);
    const int32 n = blockSize;
    const int32 keep = n - hop;
    float* out = output.get();
    int32 pending = count;
    while (count > 0) {
        const int32 take = std::min(count, n - fill);
        std::memcpy(input.get() + fill, src, sizeof(float) * size_t(take));
        src += take;
        count -= take;
        fill += take;
        if (fill < n) break;
        RunBlock();
        for (int32 i = 0; i < n; ++i) out[n + i] += work[i];
        const int32 give = std::min(hop, pending);
        std::memcpy(dst, out + readPosition, sizeof(float) * size_t(give));
        dst += give;
        pending -= give;
        // The shift below moves the samples not yet delivered down by hop.
        if (give < hop) readPosition += give - hop;
        // Moves both halves, 2n - hop samples, so the block just added slides towards the read
        // position and the next can again be added at n.
        std::memmove(out, out + hop, sizeof(float) * size_t(keep + n));
        std::memset(out + keep + n, 0, sizeof(float) * size_t(hop));
        std::memmove(input.get(), input.get() + hop, sizeof(float) * size_t(keep));
        fill = keep;
    }
    if (pending > 0) {
        std::memcpy(dst, out + readPosition, sizeof(float) * size_t(pending));
        readPosition += pending;
    }
}

// --- YAudioFFTProcessorCrossFade ------------------------------------------------

YAudioFFTProcessorCrossFade::YAudioFFTProcessorCrossFade(int32 size, Callback function, YAudioBuffer* in,
                                                         YAudioBuffer* out)
    : input(in), output(out), blockSize(size), callback(std::move(function)) {}

YAudioFFTProcessorCrossFade::~YAudioFFTProcessorCrossFade() = default;

void YAudioFFTProcessorCrossFade::Release() {
    synthesis.Free();
    analysis.Free();
    started = 0;
}

// Consumes the input in steps of n while at least n samples are queued; fewer stay there for a
// later call. With n = 1024, the first step yields 512 samples and each later one 1024, since the
// last half block must wait to be blended with its successor. Input and output must differ because
// one is drained while the other grows.
void YAudioFFTProcessorCrossFade::Process() {
    if (input == nullptr || output == nullptr || input == output)
        throw YException(YString(), YString("The cross-fade processor needs separate input and output buffers."), 0);
    if (!IsBlockSize(blockSize))
        throw YException(YString(), YString("The block size must be a power of two from 2 to 32768."), 0);
    if (!callback) throw YException(YString(), YString("The cross-fade processor has no callback."), 0);
    if (input->narrow || input->channelCount < 1 || input->channelCount > YAudioBuffer::kMaxChannels)
        throw YException(YString(), YString("The input must hold float channels."), 0);
    if (output->narrow && output->length > 0)
        throw YException(YString(), YString("The output must hold float channels."), 0);
    // A stream whose channel count changes cannot join the blocks already analysed.
    if (analysis.length > 0 && analysis.channelCount != input->channelCount)
        throw YException(YString(), YString("The input's channel count changed while streaming."), 0);

    const int32 n = blockSize;
    const int32 h = n / 2;
    const int32 channels = input->channelCount;
    YRealFFT fft;
    fft.Prepare(n);
    std::vector<float> r(static_cast<size_t>(n));
    const float step = 1.0f / float(h);

    if (!started) {
        // An empty output takes the input's layout; otherwise the first
        // channels would be all that is written.
        if (output->length == 0 && (output->channelCount != channels || output->narrow))
            output->Prepare(channels, input->sampleRate, 0, false);
        output->Reserve(output->length + n + h, true);
        started = 1;
    }
    auto transform = [&](int32 c, const float* from) {
        // Works on a copy, because the second half of the analysed samples is transformed again as
        // the start of the next block.
        std::memcpy(r.data(), from, sizeof(float) * size_t(n));
        fft.Forward(r.data());
        callback(c, r.data(), n);
        fft.Inverse(r.data());
    };
    while (input->length >= n) {
        if (analysis.length == 0) {
            analysis.Prepare(channels, input->sampleRate, n + h, true);
            synthesis.Prepare(channels, input->sampleRate, n + h, true);
            input->Pop(analysis, 0, n);
            for (int32 c = 0; c < channels; ++c) {
                transform(c, analysis.data[c]);
                std::memcpy(synthesis.data[c], r.data(), sizeof(float) * size_t(n));
            }
            output->AppendRange(synthesis, 0, h);
            analysis.DiscardFront(h, false);
            synthesis.DiscardFront(h, false);
            continue;
        }
        // The first h samples are the second half of the previous block, so the two transforms
        // below start at 0 and h and overlap by half.
        input->Pop(analysis, h, n);
        for (int32 c = 0; c < channels; ++c) {
            float* s = synthesis.data[c];
            transform(c, analysis.data[c]);
            for (int32 i = 0; i < h; ++i) {
                const float w = float(i) * step;
                // The weights add up to one, so equal samples pass unchanged. w starts at 0, fully
                // the old block, and ends at (h - 1) / h, one step short of the new one.
                s[i] = (1.0f - w) * s[i] + w * r[size_t(i)];
            }
            std::memcpy(s + h, r.data() + h, sizeof(float) * size_t(n - h));
            transform(c, analysis.data[c] + h);
            for (int32 i = 0; i < h; ++i) {
                const float w = float(i) * step;
                s[h + i] = (1.0f - w) * s[h + i] + w * r[size_t(i)];
            }
            std::memcpy(s + n, r.data() + h, sizeof(float) * size_t(n - h));
        }
        output->AppendRange(synthesis, 0, n);
        analysis.DiscardFront(n, false);
        synthesis.DiscardFront(n, false);
    }
}

// --- YAudioOverlapAdd -------------------------------------------------------------

YAudioOverlapAdd::~YAudioOverlapAdd() = default;

void YAudioOverlapAdd::Clear() {
    std::fill(carry.begin(), carry.end(), 0.0f);
    std::fill(work.begin(), work.end(), 0.0f);
    std::fill(history.begin(), history.end(), 0.0f);
}

// The work array is head + tail longer than the input and holds zeros or earlier input around it.
// With head 2, tail 3, both zeroed, and count 8, it has 13 values: 2 zeros, 8 samples, 3 zeros.
// The first 8 go to dst, so the first sample lands at index 2, and the last 5 wait in carry for
// the next call. With zeroTail off, the input sits tail samples later, so real samples follow what
// is delivered.
void YAudioOverlapAdd::Process(float* dst, const float* src, int32 count) {
    CheckSamples(dst, count);
    CheckSamples(src, count);
    if (head < 0 || tail < 0)
        throw YException(YString(), YString("The head and tail lengths must not be negative."), 0);
    const int32 a = head + tail;
    if (count < a) {
        // Too short a block gives silence and leaves carry and history as they were. Beyond this
        // point count covers both, so history can be filled from src alone.
        if (count > 0) std::memset(dst, 0, sizeof(float) * size_t(count));
        return;
    }
    if (int32(carry.size()) != a) carry.assign(size_t(a), 0.0f);
    const int32 b = (zeroHead ? 0 : head) + (zeroTail ? 0 : tail);
    if (int32(history.size()) != b) history.assign(size_t(b), 0.0f);
    work.resize(size_t(count) + size_t(a));

    // Taken after the resize, which may move the array.
    float* w = work.data();
    int32 at = 0;
    if (zeroHead) {
        std::fill(w, w + head, 0.0f);
        at = head;
    }
    std::copy(history.begin(), history.end(), w + at);
    at += b;
    std::memcpy(w + at, src, sizeof(float) * size_t(count));
    if (zeroTail) std::fill(w + head + count, w + head + count + tail, 0.0f);

    ProcessBlock(w, count + a);

    // Saved before dst is written: dst may be src.
    if (b > 0) std::copy(src + count - b, src + count, history.begin());
    for (int32 i = 0; i < head; ++i) dst[i] = carry[size_t(i)] + (addHead ? w[i] : 0.0f);
    for (int32 i = head; i < a; ++i) dst[i] = w[i] + (addTail ? carry[size_t(i)] : 0.0f);
    std::memcpy(dst + a, w + a, sizeof(float) * size_t(count - a));
    // Replaced last, since the sums above still need the previous call's carry.
    std::copy(w + count, w + count + a, carry.begin());
}
