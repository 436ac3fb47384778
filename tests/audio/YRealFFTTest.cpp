#include "audio/YRealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/YException.h"

TEST(YRealFFT, RoundTripsAndRebuildsAfterRelease) {
    YRealFFT fft;
    for (int32 round = 0; round < 2; ++round) {
        fft.Prepare(8);
        EXPECT_EQ(fft.order, 3);
        EXPECT_EQ(fft.scale, 0.125f);
        std::vector<float> x = {1, 2, 3, 4, 0, -1, 0.5f, 2};
        const std::vector<float> original = x;
        fft.Forward(x.data());
        // DC and Nyquist of the Perm layout, each with the guard added.
        EXPECT_NEAR(x[0], 11.5f, 1e-5);
        EXPECT_NEAR(x[1], 1 - 2 + 3 - 4 + 0 + 1 + 0.5f - 2, 1e-5);
        fft.Inverse(x.data());
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], original[i], 1e-5);
        // A released record must not keep answering to its old size.
        fft.Release();
        EXPECT_EQ(fft.spec, nullptr);
        EXPECT_EQ(fft.size, 0);
    }
}

TEST(YRealFFT, GainWithoutDivisionAndRefusedSizes) {
    YRealFFT fft;
    fft.scaleOnInverse = false;
    fft.gain = 0.5f;
    fft.Prepare(4);
    std::vector<float> x = {1, 0, 0, 0};
    fft.Forward(x.data());
    fft.Inverse(x.data());
    EXPECT_NEAR(x[0], 2.0f, 1e-5);  // 4 (undivided) times 0.5
    for (int32 n : {0, -4, 6, 100}) EXPECT_THROW(fft.Prepare(n), YException) << n;
    EXPECT_EQ(fft.size, 4);
}
