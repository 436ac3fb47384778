/*
 * Builds one table per signal shape, once per process, and turns a fractional shape position into
 * the text of a blend of two neighbours. YBuildSignalShapes runs Build under a once flag. Build
 * writes every table, then the names, and last sets the built flag with release order, so a thread
 * that reads it as true with acquire order also sees the finished data. Position texts read the
 * name row that Build fills, while the search by name goes through a separate table over the
 * constant words.
 */
#include "gui/values/YSignalShapes.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "core/YCoreStatics.h"
#include "core/YEnumNameTable.h"
#include "core/YFormat.h"

float YSignalShapeTables[kSignalShapeCount][kSignalShapeLength];
const char* YSignalShapeNames[kSignalShapeCount];

namespace {

// The order is the shape code: Build picks the formula of each table by the same index, so a word
// cannot move without its formula.
const char* const kShapeWords[kSignalShapeCount] = {
    "Exponencial", "Triangle",     "Sine power 8", "Sine power 4",     "Sine square", "Sine",
    "Harmonics",   "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle",
    "Saw",         "Full saw",     "Noise",        "Mess",
};
int32 shapeSlots[kSignalShapeCount];
int32 shapeNext[kSignalShapeCount];
YEnumNameTable shapeTable(kShapeWords, kSignalShapeCount, shapeSlots, shapeNext);

std::atomic<bool> built{false};
std::once_flag buildOnce;

constexpr double kQuarterStep = 0.00048828125;         // 1 / 2048
constexpr double kQuarterAngle = 0.0007669903939428206;  // pi / 4096
// The argument 2 * j * kFullAngle covers 2 pi over the 8192 samples, so the factors 2, 4, 8, 16
// and 32 in Harmonics give 1, 2, 4, 8 and 16 whole cycles per table.
constexpr double kFullAngle = 0.0003834951969714103;     // pi / 8192

void FillNames() {
    for (int32 i = 0; i < kSignalShapeCount; ++i) YSignalShapeNames[i] = kShapeWords[i];
}

// The names exist once the first generator built the tables; until then
// each reads as the empty text.
void ClearNames() {
    // Build runs only once, so names cleared after it would never come back.
    if (built.load(std::memory_order_acquire)) return;
    for (int32 i = 0; i < kSignalShapeCount; ++i) YSignalShapeNames[i] = nullptr;
}

YString ShapeName(int32 index) { return YString(YSignalShapeNames[index]); }

// Computes the first quarter of the period and mirrors it into the other three: i = 1 fills 1,
// 4095, 4097 and 8191, and i = 2048 puts the peaks at 2048 and 6144. The loop never reaches the
// zero crossings 0 and 4096, so they are set beforehand. A code without its own case gets the
// formula of shape 10.
void QuarterWave(int32 code) {
    float* t = YSignalShapeTables[code];
    t[0] = 0.0f;
    t[4096] = 0.0f;
    for (int32 i = 1; i <= 2048; ++i) {
        const double s = std::sin(double(i) * kQuarterAngle);
        double q = 0.0;
        switch (code) {
            case 0: q = std::pow(double(i) * kQuarterStep, 4.0); break;
            case 1: q = double(i) * kQuarterStep; break;
            case 2: q = std::pow(s, 8.0); break;
            case 3: q = std::pow(s, 4.0); break;
            case 4: q = s * s; break;
            case 5: q = s; break;
            case 9: q = std::sqrt(s); break;
            default: q = std::pow(s, 0.2); break;  // 10
        }
        const float v = float(q);
        t[i] = v;
        t[4096 - i] = v;
        t[4096 + i] = -v;
        t[8192 - i] = -v;
    }
}

void Harmonics() {
    float* t6 = YSignalShapeTables[6];
    float* t7 = YSignalShapeTables[7];
    float* t8 = YSignalShapeTables[8];
    for (int32 j = 0; j < kSignalShapeLength; ++j) {
        const double dj = double(j);
        t6[j] = float(0.5 * std::sin(double(2 * j) * kFullAngle) + 0.3 * std::sin(double(4 * j) * kFullAngle) +
                      0.1 * std::sin(double(8 * j) * kFullAngle));
        // Extends the sample of table 6 written just above, so that one has to come first.
        t7[j] = float(double(t6[j]) + 0.05 * std::sin(double(16 * j) * kFullAngle) +
                      0.02 * std::sin(double(32 * j) * kFullAngle));
        // The last four partials run 1.1, 1.2, 1.3 and 1.4 cycles per table and do not end where
        // they began, hence the fades below for this table alone.
        t8[j] = float(0.3 * std::sin(double(2 * j) * kFullAngle) + 0.2 * std::sin(dj * 2.2 * kFullAngle) +
                      0.2 * std::sin(dj * 2.4 * kFullAngle) + 0.2 * std::sin(dj * 2.6 * kFullAngle) +
                      0.1 * std::sin(dj * 2.8 * kFullAngle));
    }
    // The period closes without a jump.
    for (int32 n = 0; n < 1024; ++n) {
        // Reaches 0 at samples 0 and 8191 and exactly 1 at 1023 and 7168, so the fade joins the
        // untouched middle smoothly.
        const float f = float(double(n) / 1023.0);
        t8[n] *= f;
        t8[8191 - n] *= f;
    }
}

void Rectangle() {
    float* t = YSignalShapeTables[11];
    t[0] = 1.0f;
    t[4096] = 1.0f;
    for (int32 i = 1; i <= 4095; ++i) t[i] = 1.0f;
    for (int32 i = 4097; i <= 8191; ++i) t[i] = -1.0f;
    // Ramps of 16 samples at both ends of each half: n = 0 puts zero at 0, 4095, 4096 and 8191, n
    // = 15 the full level at 15, 4080, 4111 and 8176. They overwrite the flat levels and so must
    // follow them.
    for (int32 n = 0; n <= 15; ++n) {
        const float v = float(double(n) / 15.0);
        t[n] = v;
        t[4095 - n] = v;
        t[4096 + n] = -v;
        t[8191 - n] = -v;
    }
}

void Build() {
    for (int32 code : {0, 1, 2, 3, 4, 5, 9, 10}) QuarterWave(code);
    Harmonics();
    Rectangle();
    for (int32 j = 0; j < kSignalShapeLength; ++j) {
        // The step 1 / 8192 takes table 12 from 1 down to just above 0; the doubled step takes
        // table 13 through 0 at sample 4096 to just above -1.
        YSignalShapeTables[12][j] = float(1.0 - double(j) * 0.0001220703125);
        YSignalShapeTables[13][j] = float(1.0 - double(j) * 0.000244140625);
    }
    // The fixed start value makes the noise the same in every run. Unsigned arithmetic wraps, and
    // 15 bits of x are scaled to 0 to 1: the first x, 2531011, gives 38 / 32767, about 0.00116.
    uint32 x = 0;
    for (int32 j = 0; j < kSignalShapeLength; ++j) {
        x = x * 214013u + 2531011u;
        YSignalShapeTables[14][j] = float(double((x >> 16) & 0x7FFFu) * (1.0 / 32767.0));
    }
    for (int32 k = 0; k < kSignalShapeLength; ++k) {
        // The product wraps modulo 2^32. The remainder keeps the result from 0 to 0.999999; k = 0
        // gives 0.039906.
        const uint32 c = uint32(k) * 1111917978u;
        const uint32 u = (c ^ 0xCCDD1122u) % 1000000u;
        YSignalShapeTables[15][k] = float(double(u) * 0.000001);
    }
    FillNames();
    built.store(true, std::memory_order_release);
}

}  // namespace

void YBuildSignalShapes() {
    if (built.load(std::memory_order_acquire)) return;
    // Threads that arrive during the build wait here until it is complete.
    std::call_once(buildOnce, Build);
}

bool YSignalShapesBuilt() { return built.load(std::memory_order_acquire); }

double YSplitTablePosition(double position, int32* index) {
    // The last shape is expressed as fraction 1 from shape 14, so index + 1 is a valid shape for
    // every position.
    if (position >= 15.0) {
        *index = 14;
        return 1.0;
    }
    // Not-a-number is treated like a position below the first shape.
    if (!(position >= 0.0)) {
        *index = 0;
        return 0.0;
    }
    *index = int32(position);
    return position - double(*index);
}

YString YSignalShapePositionText(double position) {
    int32 index = 0;
    const double fraction = YSplitTablePosition(position, &index);
    // Rounds to whole percent, and a blend that rounds to 0 or 100 shows one name only: 5.004
    // reads as shape 5 and 5.996 as shape 6.
    const int32 a = int32(std::floor(fraction * 100.0 + 0.5));
    if (a == 0) return ShapeName(index);
    if (a == 100) return ShapeName(index + 1);
    return YFormat::Create(YString("{0}% {1}, {2}% {3}"))
        .ArgInt64(100 - a)
        .Arg(ShapeName(index))
        .ArgInt64(a)
        .Arg(ShapeName(index + 1))
        .GetResult();
}

int32 YFindSignalShape(const YString& name) { return shapeTable.Find(name); }

// The start-up row of the shape names: cleared; the first generator fills
// them with its tables.
YStartupRow YStartupSignalShapeNames() { return {&ClearNames, nullptr}; }
