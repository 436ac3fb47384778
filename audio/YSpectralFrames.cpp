/*
 * Turns a channel into half-overlapping spectral frames and back, and finds the lag between two
 * signals. Analysis and synthesis step by n/2 and must agree on n and on the channel length,
 * because the number of frames is derived from them and is not stored in the spectra. The
 * correlator multiplies two spectra and searches the inverse transform for its strongest value.
 * Argument checks go through Fail, which throws.
 */
#include "audio/YSpectralFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/YException.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorStatistics.h"

namespace {
void Fail(const char* message) { throw YException(YString(), YString(message), 0); }

// An empty buffer may have a null channel pointer, so callers must not read samples before they
// look at the length.
void CheckChannel(const YAudioBuffer& buffer, int32 channel) {
    if (channel < 0 || channel >= buffer.channelCount || (buffer.length > 0 && buffer.data[channel] == nullptr))
        Fail("Invalid channel index.");
    if (buffer.narrow) Fail("The buffer holds 16-bit samples.");
}

void CheckFrameSize(int32 n, int32 maximum) {
    // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, while 12 & 11 is
    // 8.
    if (n < 2 || n > maximum || (n & (n - 1)) != 0) Fail("The frame size must be a power of two from 2 on.");
}
}  // namespace

int32 YAnalyzeChannelSpectra(const YAudioBuffer& buffer, int32 channel, float** spectra, int32 n) {
    if (spectra == nullptr) Fail("No place for the spectra.");
    CheckChannel(buffer, channel);
    CheckFrameSize(n, 1 << 27);
    const int32 h = n / 2;
    const int32 length = buffer.length;
    if (length <= 0) return 0;
    if (*spectra == nullptr) {
        // Rounded up, this covers the frames written below: length 10 with n = 4 reserves 5 and
        // uses 4. An array passed in by the caller must have that room already.
        const size_t frames = (size_t(length) + size_t(h) - 1) / size_t(h);
        *spectra = static_cast<float*>(std::malloc(frames * size_t(n) * sizeof(float)));
        if (*spectra == nullptr) Fail("Out of memory.");
    }
    YRealFFT fft;
    fft.Prepare(n);
    const float* src = buffer.data[channel];
    float* frame = *spectra;
    int32 position = 0;
    int32 count = 0;
    while (position < length) {
        const int32 m = std::min(n, length - position);
        std::memcpy(frame, src + position, sizeof(float) * size_t(m));
        // m == n is tested first and guarantees position + n <= length, so the sum cannot
        // overflow. The frame that reaches the end is the last one, with zeros after its samples
        // if it is short.
        if (m == n && position + n < length) {
            position += n - h;
        } else {
            std::memset(frame + m, 0, sizeof(float) * size_t(n - m));
            position = length;
        }
        fft.Forward(frame);
        frame += n;
        ++count;
    }
    return count;
}

void YSynthesizeChannelFromSpectra(YAudioBuffer& buffer, int32 channel, const float* spectra, int32 n) {
    CheckChannel(buffer, channel);
    CheckFrameSize(n, 16384);
    if (buffer.length > 0 && spectra == nullptr) Fail("No spectra to synthesise from.");
    const int32 h = n / 2;
    YRealFFT fft;
    fft.Prepare(n);
    std::vector<float> r(static_cast<size_t>(n));
    // The first frame fades in from this silent half like every later frame
    // fades in from its predecessor's second half.
    std::vector<float> previous(static_cast<size_t>(h), 0.0f);
    float* out = buffer.data[channel];
    int32 remaining = buffer.length;
    const float step = 1.0f / float(h);
    while (remaining > 0) {
        std::memcpy(r.data(), spectra, sizeof(float) * size_t(n));
        spectra += n;
        fft.Inverse(r.data());
        const int32 m = std::min(h, remaining);
        for (int32 i = 0; i < m; ++i) {
            // The weight rises from 0 towards 1 over the half frame. Neighbouring frames hold the
            // same samples there, so unchanged spectra blend back to the signal.
            const float w = float(i) * step;
            out[i] = w * r[size_t(i)] + (1.0f - w) * previous[size_t(i)];
        }
        out += m;
        remaining -= m;
        // When at most h samples are left, no further frame exists to fade into, so the second
        // half is copied as it is. Length 10 with n = 4 ends this way in the fourth frame.
        if (remaining > h) {
            std::copy(r.begin() + h, r.end(), previous.begin());
        } else {
            std::copy(r.begin() + h, r.begin() + h + remaining, out);
            remaining = 0;
        }
    }
}

int32 YCrossCorrelator::FindLag(const float* a, int32 aLength, const float* b, int32 bLength, int32 maxLag) {
    if (a == nullptr || b == nullptr || aLength < 1 || bLength < 1) Fail("Invalid signals for the correlation.");
    if (maxLag < 0) Fail("The largest lag must not be negative.");
    if (aLength > (1 << 26) || bLength > (1 << 26)) Fail("The signals are too long for the correlation.");
    int32 f = std::min(aLength, bLength);
    // Rounds up to a power of two: 5 becomes 8, so h is 4 and never exceeds either signal.
    if (f >= 3) {
        int32 p = 1;
        while (p < f) p <<= 1;
        f = p;
    }
    const int32 h = f / 2;
    fft.Prepare(f);
    // The work arrays only grow, so a correlator kept between calls reuses them.
    if (int32(first.size()) < f) first.resize(size_t(f));
    if (int32(second.size()) < f) second.resize(size_t(f));
    float* x = first.data();
    float* y = second.data();

    std::fill(x, x + f, 0.0f);
    std::memcpy(x, a, sizeof(float) * size_t(std::min(h, aLength)));
    // Convolving the reversed a with b gives their correlation. The two halves fill at most 2h - 1
    // results, so nothing wraps round within f.
    if (h > 0) ippsFlip_32f_I(x, h);
    fft.Forward(x);
    std::fill(y, y + f, 0.0f);
    std::memcpy(y, b, sizeof(float) * size_t(std::min(h, bLength)));
    fft.Forward(y);
    YMultiplyPermSpectra(x, y, x, f);
    fft.Inverse(x);

    // The search range is clamped to the f results, in 64 bits because 2 * maxLag + 1 can exceed
    // an int32.
    const int32 w = std::max<int64>(0, int64(h) - maxLag);
    const int64 c = std::min<int64>(2 * int64(maxLag) + 1, int64(f) - w);
    int32 i = 0;
    if (c > 0) {
        float top = 0.0f, bottom = 0.0f;
        int32 topAt = 0, bottomAt = 0;
        ippsMaxIndx_32f(x + w, int32(c), &top, &topAt);
        ippsMinIndx_32f(x + w, int32(c), &bottom, &bottomAt);
        // Magnitudes are compared so that a copy with inverted polarity, which gives a deep
        // negative peak, is found as well.
        i = std::fabs(bottom) > std::fabs(top) ? bottomAt : topAt;
    }
    // Index h - 1 is lag 0. With h = 8, a peak at index 5 means that a is 2 samples behind b.
    return h - 1 - (w + i);
}

int32 YFindChannelLag(const YAudioBuffer& buffer, int32 channelA, int32 channelB, int32 maxLength, int32 maxLag) {
    CheckChannel(buffer, channelA);
    CheckChannel(buffer, channelB);
    // With no samples in common k is below 1, and FindLag throws.
    const int32 k = std::min(buffer.length, maxLength);
    YCrossCorrelator correlator;
    return correlator.FindLag(buffer.data[channelA], k, buffer.data[channelB], k, maxLag);
}
