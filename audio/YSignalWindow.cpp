/*
 * Fills a window record with weights and measures them. YMakeSignalWindow sizes the reusable
 * storage, writes the chosen shape, optionally rewrites the first half from the second, and takes
 * the sum and energy last so that they describe the final weights. The Kaiser shape is the one
 * that needs the helpers: KaiserBeta turns the attenuation into a shape parameter, and YBesselI0
 * gives the peak and each weight.
 */
#include "audio/YSignalWindow.h"

#include <cmath>

#include "core/YException.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorWindows.h"

// Adds the squares of (z/2)^k / k!, deriving each term from the previous one so that no factorial
// is computed. For z = 2 it adds 1 + 1 + 0.25 + 0.0278 and so on, towards 2.2796.
double YBesselI0(double z) {
    const double half = z * 0.5;
    double term = 1.0;
    double total = 1.0;
    for (int k = 1; k <= 25; ++k) {
        term = term * half / k;
        const double square = term * term;
        total += square;
        if (square < 1e-8 * total)
            break;
    }
    return total;
}

namespace {

void SetAll(float* w, int n, float value) {
    if (n > 0)
        ippsSet_32f(value, w, n);
}

double KaiserBeta(double attenuation) {
    // At 170 dB beta is 0.1102 * 161.3, about 17.78. Below 20 dB it is 0, which makes each Kaiser
    // weight 1. NaN stays NaN.
    if (attenuation >= 20.0 || std::isnan(attenuation))
        return 0.1102 * (attenuation - 8.7);
    return 0.0;
}

}  // namespace

void YMakeSignalWindow(YSignalWindow& window, int size, YSignalWindowType::Enum type, bool complementary) {
    if (size < 0)
        throw YException(YString(), YString("Invalid signal window size."), YException::kGeneral);
    const int n = size;
    // Growing follows the list's rule; shrinking keeps the storage for the next build.
    if (n > window.values.count) {
        const int32 before = window.values.count;
        // Grow works from the count, so the count is raised first and put back if Grow throws.
        window.values.count = n;
        try {
            window.values.Grow();
        } catch (...) {
            window.values.count = before;
            throw;
        }
    } else {
        window.values.count = n;
    }
    window.sum = 0.0f;
    window.type = type;
    window.size = n;
    const double d = 1.0 / (double(n) - 1.0);
    // The unsigned cast makes a negative type huge, so one comparison refuses both ends.
    if (static_cast<uint32>(type) > 8u)
        throw YException(YString(), YString("Unknown signal window type."), YException::kGeneral);

    float* w = window.values.items;
    const double pi = 3.14159265358979323846;
    if (n == 1 && type != YSignalWindowType::Kaiser) {
        // The shapes below divide by N - 1; one weight is the whole window.
        w[0] = 1.0f;
    } else {
        switch (type) {
        case YSignalWindowType::Rectangular:
            SetAll(w, n, 1.0f);
            break;
        case YSignalWindowType::Hamming:
            for (int i = 0; i < n; ++i)
                w[i] = float(0.53836 - 0.46164 * std::cos(2.0 * pi * i * d));
            break;
        case YSignalWindowType::Hann:
            // The ippsWin functions multiply in place, hence the ones; a window of two keeps them.
            SetAll(w, n, 1.0f);
            if (n >= 3)
                ippsWinHann_32f_I(w, n);
            break;
        case YSignalWindowType::Blackman:
            SetAll(w, n, 1.0f);
            if (n >= 3)
                ippsWinBlackmanStd_32f_I(w, n);
            break;
        case YSignalWindowType::Cosine:
            for (int i = 0; i < n; ++i)
                w[i] = float(std::sin(pi * i * d));
            break;
        case YSignalWindowType::Lanczos:
            for (int i = 0; i < n; ++i) {
                const double x = 2.0 * i * d - 1.0;
                // For odd n the middle x is 0, where the quotient would be 0/0.
                w[i] = std::fabs(x) < 1e-50 ? 1.0f : float(std::sin(x) / x);
            }
            break;
        case YSignalWindowType::Bartlett:
            SetAll(w, n, 1.0f);
            if (n >= 3)
                ippsWinBartlett_32f_I(w, n);
            break;
        case YSignalWindowType::Gauss: {
            const double h = (n - 1) * 0.5;
            for (int i = 0; i < n; ++i) {
                const double r = (i - h) / (0.4 * h);
                w[i] = float(std::exp(-0.5 * r * r));
            }
            break;
        }
        case YSignalWindowType::Kaiser: {
            const double beta = KaiserBeta(window.kaiserAttenuation);
            const double peak = YBesselI0(beta);
            const double nn = double(n);
            for (int i = 0; i < n; ++i) {
                // The peak lies at i = n/2. For n = 4, c runs -2, -1, 0, 1, so the first weight is
                // 1/peak and the third is 1.
                const double c = i - nn / 2.0;
                w[i] = float(YBesselI0(beta * std::sqrt(1.0 - 4.0 * c * c / (nn * nn))) / peak);
            }
            break;
        }
        }
    }

    const int half = n / 2;
    // For n = 5, half is 2: w[0] and w[1] come from w[2] and w[3], and w[4] is left alone.
    if (complementary && half >= 1) {
        for (int i = 0; i < half; ++i)
            w[i] = 1.0f - w[half + i];
    }

    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += w[i];
    window.sum = sum;
    float energy = 0.0f;
    if (n > 0)
        ippsDotProd_32f(w, w, n, &energy);
    window.energy = energy;
}
