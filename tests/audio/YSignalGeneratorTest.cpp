#include "audio/YSignalGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/YModule.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "gui/values/YSignalShapes.h"
#include "io/YXmlItem.h"
#include "tests/audio/YAudioTestXml.h"

namespace {

constexpr int N = 8192;

std::unique_ptr<YSignalGenerator> Model() { return std::unique_ptr<YSignalGenerator>(new YSignalGenerator()); }

// The peak normalisation of the model, applied to a table worked out here.
std::vector<float> Normalised(const std::vector<float>& mix) {
    float peak = 0.0f;
    for (float v : mix) peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    const float factor = peak >= 0.1f ? 1.0f / peak : 10.0f;
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = factor * mix[i];
    return out;
}

std::vector<float> Shape(int code) {
    return std::vector<float>(YSignalShapeTables[code], YSignalShapeTables[code] + N);
}

void ExpectWave(const YSignalGenerator& g, const std::vector<float>& expected, float tolerance = 0.0f) {
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(g.waveTable[i], expected[size_t(i)], tolerance) << i;
    EXPECT_EQ(g.waveTable[N], g.waveTable[0]);
}

TEST(YSignalGeneratorTest, NewModelPlaysTheSineAtFullScale) {
    auto g = Model();
    EXPECT_EQ(g->shapePosition, 5.0);
    EXPECT_EQ(g->stepItemCount, 8);
    EXPECT_EQ(g->stepItems[1], -1.0f);
    ExpectWave(*g, Normalised(Shape(5)));
    EXPECT_EQ(g->customShape.Count(), 4);
    EXPECT_EQ(g->customShape.Point(1).y, 1.0);
    EXPECT_EQ(g->customShape.Point(2).x, 0.75);
    EXPECT_EQ(g->customShape.minY, -1.0);
    EXPECT_NE(g->customShape.Point(3).flags & YEnvelopePoint::FixedY, 0);
}

TEST(YSignalGeneratorTest, ShapeParametersStartNeutralWithIdentityCurvesFixedAtTheirEnds) {
    const YSignalShapeParameters p;
    EXPECT_EQ(p.skew, 0.0);
    EXPECT_EQ(p.fullSkew, 0.0);
    EXPECT_EQ(p.halve, 0.0);
    for (int i = 0; i < YSignalShapeParameters::kHarmonics; ++i) {
        EXPECT_EQ(p.harmonics[i], 0.0) << i;
        EXPECT_EQ(p.harmonicPhases[i], 0.0) << i;
    }
    EXPECT_FALSE(p.transformEnabled);
    EXPECT_FALSE(p.amplitudeTransformEnabled);
    struct Case {
        const YEnvelopePoints* list;
        double low;
    } cases[] = {{&p.transform, 0.0}, {&p.amplitudeTransform, -1.0}};
    for (const Case& c : cases) {
        const YEnvelopePoints& l = *c.list;
        SCOPED_TRACE(c.low);
        EXPECT_EQ(std::vector<double>({l.minX, l.maxX, l.minY, l.maxY}), std::vector<double>({c.low, 1.0, c.low, 1.0}));
        ASSERT_EQ(l.Count(), 2);
        EXPECT_EQ(std::vector<double>({l.Point(0).x, l.Point(0).y, l.Point(1).x, l.Point(1).y}),
                  std::vector<double>({c.low, c.low, 1.0, 1.0}));
        EXPECT_EQ(l.Point(0).flags, YEnvelopePoint::FixedX);
        EXPECT_EQ(l.Point(1).flags, YEnvelopePoint::FixedX);
        EXPECT_FALSE(l.drawingMode || l.snapToGridX || l.snapToGridY);
    }
}

TEST(YSignalGeneratorTest, ShapeParametersCopyEveryFieldAndOwnTheirCurves) {
    YSignalShapeParameters a;
    a.skew = 0.1;
    a.fullSkew = -0.2;
    a.halve = 0.3;
    a.harmonics[6] = -0.4;
    a.harmonicPhases[1] = 0.25;
    a.transformEnabled = true;
    a.amplitudeTransformEnabled = true;
    a.transform.Add(0.5, 0.25);
    a.transform.Sort();
    a.amplitudeTransform.Point(1).y = 0.5;
    YSignalShapeParameters b;
    b.CopyFrom(a);
    EXPECT_EQ(std::vector<double>({b.skew, b.fullSkew, b.halve, b.harmonics[6], b.harmonicPhases[1]}),
              std::vector<double>({0.1, -0.2, 0.3, -0.4, 0.25}));
    EXPECT_TRUE(b.transformEnabled && b.amplitudeTransformEnabled);
    ASSERT_EQ(b.transform.Count(), 3);
    EXPECT_EQ(b.transform.Point(1).y, 0.25);
    EXPECT_EQ(b.amplitudeTransform.Point(1).y, 0.5);
    b.transform.Point(1).y = 0.75;
    EXPECT_EQ(a.transform.Point(1).y, 0.25);
}

TEST(YSignalGeneratorTest, ShapePositionIsClampedAndBlended) {
    auto g = Model();
    g->shapePosition = 20.0;
    g->RebuildTables();
    EXPECT_EQ(g->shapePosition, 15.0);
    ExpectWave(*g, Normalised(Shape(15)));
    g->shapePosition = -3.0;
    g->RebuildTables();
    EXPECT_EQ(g->shapePosition, 0.0);
    ExpectWave(*g, Normalised(Shape(0)));
    g->shapePosition = 6.25;
    g->RebuildTables();
    std::vector<float> mix(N);
    for (int i = 0; i < N; ++i)
        mix[size_t(i)] = YSignalShapeTables[6][i] * 0.75f + YSignalShapeTables[7][i] * 0.25f;
    ExpectWave(*g, Normalised(mix));
}

TEST(YSignalGeneratorTest, StepsMakeStairsAndQuietWavesAreMultipliedByTen) {
    auto g = Model();
    g->stepDepth = 1.0;
    g->stepItemCount = 4;
    g->RebuildTables();
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(g->waveTable[i], (i / 2048) % 2 == 0 ? 1.0f : -1.0f) << i;
    for (int i = 0; i < 32; ++i) g->stepItems[i] = 0.05f;
    g->stepItemCount = 100;
    g->RebuildTables();
    EXPECT_EQ(g->waveTable[8191], float(double(0.05f) * 1.0) * 10.0f);
    // Half a step sequencer over the sine.
    g->stepDepth = 0.5;
    g->stepItemCount = 2;
    g->stepItems[0] = 1.0f;
    g->stepItems[1] = -1.0f;
    g->RebuildTables();
    std::vector<float> mix = Shape(5);
    for (int i = 0; i < N; ++i) mix[size_t(i)] = mix[size_t(i)] * 0.5f + (i < 4096 ? 0.5f : -0.5f) * 1.0f;
    ExpectWave(*g, Normalised(mix));
}

TEST(YSignalGeneratorTest, HalveMovesTheHalfCyclePoint) {
    auto g = Model();
    g->shapePosition = 12.0;  // saw: 1 - n / 8192
    g->shapeParameters.halve = 0.5;
    g->RebuildTables();
    const float* saw = YSignalShapeTables[12];
    EXPECT_EQ(g->waveTable[0], saw[0]);
    EXPECT_EQ(g->waveTable[6142], saw[4095]);
    EXPECT_EQ(g->waveTable[6143], saw[4096]);
    EXPECT_EQ(g->waveTable[8191], saw[8191]);
    // An inner entry of the stretched first half.
    const double s = 4095.0 / 6142.0;
    double position = 0.0;
    for (int k = 1; k <= 1000; ++k) position += s;
    const int j = int(position);
    const double d = position - j;
    EXPECT_EQ(g->waveTable[1000], float(double(saw[j]) * (1.0 - d) + d * double(saw[j + 1])));
}

TEST(YSignalGeneratorTest, HarmonicsAddShiftedCopies) {
    auto g = Model();
    g->shapeParameters.harmonics[0] = 0.5;
    g->shapeParameters.harmonics[2] = 0.25;
    g->shapeParameters.harmonicPhases[2] = 1.125;
    g->RebuildTables();
    const std::vector<float> s = Shape(5);
    std::vector<float> mix = s;
    for (int i = 0; i < N; ++i) mix[size_t(i)] += 0.5f * s[size_t((i * 2) % N)];
    const double p = std::fmod(1.125, 1.0) * 8192.0;
    for (int i = 0; i < N; ++i) {
        const int base = int(p) + i * 4;
        const double v = double(s[size_t(base % N)]);
        mix[size_t(i)] = float(double(mix[size_t(i)]) + 0.25 * v);
    }
    ExpectWave(*g, Normalised(mix));
}

TEST(YSignalGeneratorTest, SkewReadsThroughTheCubic) {
    auto g = Model();
    g->shapeParameters.skew = 0.5;
    g->RebuildTables();
    const std::vector<float> s = Shape(5);
    std::vector<float> mix(N);
    const double k = std::pow(3.0, 0.5);
    for (int i = 0; i < N; ++i) {
        const double x = double(i) / 8191.0;
        const double p = (2.0 * k - 2.0) * x * x * x + (3.0 - 3.0 * k) * x * x + k * x;
        const double t = double(float(p)) * 8191.0;
        const int j = int(t);
        const double d = t - j;
        mix[size_t(i)] = float(double(s[size_t(j % N)]) * (1.0 - d) + d * double(s[size_t((j + 1) % N)]));
    }
    ExpectWave(*g, Normalised(mix));
}

// The circular Gaussian smoothing, worked out in double.
std::vector<float> Smoothed(const std::vector<float>& in, double smoothness) {
    const double w = smoothness * 256.0;
    const int r = int(std::ceil(w));
    std::vector<float> kernel(size_t(2 * r + 1));
    kernel[size_t(r)] = 1.0f;
    double t = 0.0, sum = 0.0;
    for (int k = 1; k <= r; ++k) {
        t += 2.0 / w;
        const float v = float(std::exp(-(t * t)));
        kernel[size_t(r - k)] = kernel[size_t(r + k)] = v;
        sum += v;
    }
    const float scale = float(1.0 / (1.0 + 2.0 * sum));
    for (float& v : kernel) v *= scale;
    std::vector<float> out(N);
    for (int i = 0; i < N; ++i) {
        double acc = 0.0;
        for (int k = 0; k <= 2 * r; ++k)
            acc += double(kernel[size_t(k)]) * double(in[size_t(((i + k - r) % N + N) % N)]);
        out[size_t(i)] = float(acc);
    }
    return out;
}

TEST(YSignalGeneratorTest, SmoothingIsACircularGaussianBySumOrByTransform) {
    for (double smoothness : {0.05, 0.5, 0.05}) {
        auto g = Model();
        g->shapePosition = 11.0;  // rectangle: smoothing shows
        g->smoothness = smoothness;
        g->RebuildTables();
        ExpectWave(*g, Normalised(Smoothed(Shape(11), smoothness)), 2e-5f);
        // A second rebuild reuses the cached kernel and plan.
        g->RebuildTables();
        ExpectWave(*g, Normalised(Smoothed(Shape(11), smoothness)), 2e-5f);
    }
}

TEST(YSignalGeneratorTest, PlainAndVectorLoopsGiveTheSameWave) {
    const uint8 saved = YCpuHasSSE;
    std::vector<float> waves[2];
    for (int sse = 0; sse < 2; ++sse) {
        YCpuHasSSE = uint8(sse);
        auto g = Model();
        g->envelopeDepth = 0.4;
        g->stepDepth = 0.3;
        g->smoothness = 0.2;
        g->shapeParameters.harmonics[3] = 0.2;
        g->RebuildTables();
        waves[sse].assign(g->waveTable, g->waveTable + N + 1);
    }
    YCpuHasSSE = saved;
    EXPECT_EQ(waves[0], waves[1]);
}

TEST(YSignalGeneratorTest, ValueAtInterpolatesOneCycle) {
    auto g = Model();
    EXPECT_EQ(g->ValueAt(0.5), double(g->waveTable[4096]));
    EXPECT_EQ(g->ValueAt(1.0), double(g->waveTable[0]));
    EXPECT_EQ(g->ValueAt(0.0), double(g->waveTable[0]));
    EXPECT_EQ(g->ValueAt(1.37), g->ValueAt(0.37));
    const double t = 8192.0 * 0.1234;
    const float f = float(t - std::trunc(t));
    const int j = int(t);
    EXPECT_EQ(g->ValueAt(0.1234), double((1.0f - f) * g->waveTable[j] + f * g->waveTable[j + 1]));
    EXPECT_NEAR(g->ValueAt(-0.25), g->ValueAt(0.75), 1e-6);
}

TEST(YSignalGeneratorTest, IntegratingASquareGivesATriangleOnce) {
    auto g = Model();
    g->shapePosition = 11.0;
    g->RebuildTables();
    g->Integrate(false);
    EXPECT_TRUE(g->integrated);
    float lo = 2.0f, hi = -2.0f;
    for (int i = 0; i < N; ++i) {
        lo = std::min(lo, g->waveTable[i]);
        hi = std::max(hi, g->waveTable[i]);
    }
    EXPECT_EQ(lo, -1.0f);
    EXPECT_NEAR(hi, 1.0f, 1e-6f);
    EXPECT_NEAR(g->waveTable[4096 - 16], 1.0f, 5e-3f);
    EXPECT_NEAR(g->waveTable[2048], 0.0f, 0.01f);
    std::vector<float> once(g->waveTable, g->waveTable + N + 1);
    g->Integrate(false);
    EXPECT_EQ(std::vector<float>(g->waveTable, g->waveTable + N + 1), once);
    g->RebuildTables();
    EXPECT_FALSE(g->integrated);
}

TEST(YSignalGeneratorTest, CopyTakesSettingsAndTables) {
    auto a = Model();
    a->shapePosition = 3.5;
    a->smoothness = 0.3;
    a->shapeParameters.transformEnabled = true;
    a->RebuildTables();
    auto b = Model();
    b->CopyFrom(*a);
    EXPECT_EQ(std::vector<float>(b->waveTable, b->waveTable + N), std::vector<float>(a->waveTable, a->waveTable + N));
    b->RebuildTables();
    EXPECT_EQ(std::vector<float>(b->waveTable, b->waveTable + N), std::vector<float>(a->waveTable, a->waveTable + N));
    b->customShape.Point(1).y = 0.5;
    EXPECT_EQ(a->customShape.Point(1).y, 1.0);
}

// --- XML ----------------------------------------------------------------------

TEST(YSignalGeneratorXmlTest, SavesANewModel) {
    auto g = Model();
    YXmlItem item;
    g->SaveToXml(item);
    EXPECT_EQ(Attr(item, "value"), "5.000000000000");
    EXPECT_EQ(Attr(item, "Smoothness"), "0.000000000000");
    EXPECT_EQ(Attr(item, "EnvelopeDepth"), "0.000000000000");
    const YXmlItem* step = item.FindSubItem(YString("Step"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(Attr(*step, "StepItemCount"), "8");
    EXPECT_EQ(Attr(*step, "StepDepth"), "0.000000000000");
    EXPECT_EQ(Attr(*step, "Item0"), "1.000000");
    EXPECT_EQ(Attr(*step, "Item7"), "-1.000000");
    EXPECT_EQ(Attr(*step, "Item8"), "<none>");
    const YXmlItem* operations = item.FindSubItem(YString("Operations"));
    ASSERT_NE(operations, nullptr);
    EXPECT_EQ(operations->AttributeCount(), 0);
    ASSERT_EQ(operations->ChildCount(), 2);
    EXPECT_EQ(operations->FindSubItem(YString("Transform"))->ChildCount(), 2);
    EXPECT_EQ(item.FindSubItem(YString("Envelope"))->ChildCount(), 4);

    g->shapeParameters.skew = 0.5;
    g->shapeParameters.harmonicPhases[6] = -0.25;
    g->shapeParameters.amplitudeTransformEnabled = true;
    g->SaveToXml(item);
    EXPECT_EQ(Attr(*operations, "Skew"), "0.500000000000");
    EXPECT_EQ(Attr(*operations, "HarmonicPhase8"), "-0.250000000000");
    EXPECT_EQ(Attr(*operations, "AmplitudeTransformEnable"), "1");
    EXPECT_EQ(Attr(*operations, "Halve"), "<none>");
    // Saving again leaves one set of points in every curve.
    EXPECT_EQ(item.FindSubItem(YString("Envelope"))->ChildCount(), 4);
    EXPECT_EQ(operations->FindSubItem(YString("Transform"))->ChildCount(), 2);
    EXPECT_EQ(operations->FindSubItem(YString("AmplitudeTransform"))->ChildCount(), 2);
}

TEST(YSignalGeneratorXmlTest, RoundTripRestoresTheWave) {
    auto a = Model();
    a->shapePosition = 7.25;
    a->smoothness = 0.1;
    a->stepDepth = 0.4;
    a->stepItemCount = 3;
    a->stepItems[2] = 0.5f;
    a->shapeParameters.halve = -0.3;
    a->shapeParameters.fullSkew = 0.2;
    a->shapeParameters.harmonics[1] = 0.3;
    a->customShape.Point(1).y = 0.6;
    a->RebuildTables();
    YXmlItem item;
    a->SaveToXml(item);
    auto b = Model();
    b->LoadFromXml(item);
    EXPECT_EQ(b->stepItemCount, 3);
    EXPECT_EQ(b->stepItems[2], 0.5f);
    EXPECT_EQ(b->customShape.Point(1).y, 0.6);
    EXPECT_EQ(std::vector<float>(b->waveTable, b->waveTable + N), std::vector<float>(a->waveTable, a->waveTable + N));
}

TEST(YSignalGeneratorXmlTest, LoadingResetsOperationsAndClampsSettings) {
    auto g = Model();
    g->shapeParameters.skew = 1.0;
    g->shapeParameters.halve = 0.5;
    g->shapeParameters.harmonics[0] = 1.0;
    g->shapeParameters.transformEnabled = true;
    g->shapeParameters.transform.Point(1).y = 0.5;
    g->envelopeDepth = 0.7;
    YXmlItem item;
    item.SetAttribute(YString("Smoothness"), YString("3"));
    YXmlItem* step = item.AddSubItem(YString("Step"));
    step->SetAttribute(YString("StepItemCount"), YString("40"));
    step->AddSubItem(YString("Item1"))->SetAttribute(YString("value"), YString("0.25"));
    step->SetAttribute(YString("Item1"), YString("0.75"));
    g->LoadFromXml(item);
    EXPECT_EQ(g->smoothness, 1.0);
    EXPECT_EQ(g->envelopeDepth, 0.0);
    EXPECT_EQ(g->shapeParameters.skew, 0.0);
    EXPECT_EQ(g->shapeParameters.halve, 0.0);
    EXPECT_EQ(g->shapeParameters.harmonics[0], 0.0);
    EXPECT_FALSE(g->shapeParameters.transformEnabled);
    EXPECT_EQ(g->shapeParameters.transform.Point(1).y, 0.5);
    EXPECT_EQ(g->stepItemCount, 32);
    EXPECT_EQ(g->stepItems[1], 0.25f);
    EXPECT_EQ(g->stepItems[0], 0.0f);
    EXPECT_NE(item.FindSubItem(YString("Operations")), nullptr);

    YXmlItem broken;
    broken.AddSubItem(YString("Step"))->AddSubItem(YString("Item0"));
    EXPECT_THROW(g->LoadFromXml(broken), YException);
}

TEST(YSignalGeneratorXmlTest, LoadedNumbersAreHeldToTheEditorsRangesAndNanReadsAsZero) {
    struct Case {
        const char* text;
        double depth, item, skew, phase;
    } cases[] = {
        {"0.5", 0.5, 0.5, 0.5, 0.5},  {"nan", 0.0, 0.0, 0.0, 0.0},      {"1e999", 1.0, 1.0, 1.0, 0.0},
        {"-7", 0.0, -1.0, -1.0, -7.0}, {"1.25", 1.0, 1.0, 1.0, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto g = Model();
        const YString t(c.text);
        YXmlItem item;
        item.SetAttribute(YString("Smoothness"), t);
        item.SetAttribute(YString("EnvelopeDepth"), t);
        YXmlItem* step = item.AddSubItem(YString("Step"));
        step->SetAttribute(YString("StepDepth"), t);
        step->SetAttribute(YString("Item0"), t);
        YXmlItem* operations = item.AddSubItem(YString("Operations"));
        for (const char* name : {"Skew", "FullSkew", "Halve", "Harmonic2"})
            operations->SetAttribute(YString(name), t);
        operations->SetAttribute(YString("HarmonicPhase2"), t);
        g->LoadFromXml(item);
        EXPECT_EQ(c.depth, g->smoothness);
        EXPECT_EQ(c.depth, g->envelopeDepth);
        EXPECT_EQ(c.depth, g->stepDepth);
        EXPECT_EQ(float(c.item), g->stepItems[0]);
        EXPECT_EQ(c.skew, g->shapeParameters.skew);
        EXPECT_EQ(c.skew, g->shapeParameters.fullSkew);
        EXPECT_EQ(c.skew, g->shapeParameters.halve);
        EXPECT_EQ(c.skew, g->shapeParameters.harmonics[0]);
        EXPECT_EQ(c.phase, g->shapeParameters.harmonicPhases[0]) << "a phase counts by its fraction";
        for (int32 i = 0; i <= N; ++i)
            ASSERT_TRUE(std::isfinite(g->waveTable[i])) << i;
    }
}

}  // namespace

namespace {

float Read(const std::vector<float>& t, double position) {
    const double j = std::trunc(position);
    const double d = position - j;
    const int a = ((int(j) % N) + N) % N;
    const int b = (a + 1) % N;
    return float(double(t[size_t(a)]) * (1.0 - d) + d * double(t[size_t(b)]));
}

TEST(YSignalGeneratorTest, FullSkewReadsThroughThePowerLaw) {
    for (double skew : {0.3, -0.3}) {
        auto g = Model();
        g->shapeParameters.fullSkew = skew;
        g->RebuildTables();
        const std::vector<float> s = Shape(5);
        std::vector<float> mix(N);
        const double e = std::pow(10.0, std::fabs(skew));
        for (int i = 0; i < N; ++i) {
            const double x = double(i) / 8191.0;
            const double t = skew > 0 ? std::pow(x, e) * 8191.0 : (1.0 - std::pow(1.0 - x, e)) * 8191.0;
            mix[size_t(i)] = Read(s, t);
        }
        ExpectWave(*g, Normalised(mix));
    }
}

TEST(YSignalGeneratorTest, CustomShapeAndTransferCurvesShapeTheWave) {
    auto g = Model();
    g->envelopeDepth = 1.0;
    g->RebuildTables();
    YEnvelopeComputer custom;
    custom.Build(g->customShape);
    std::vector<float> rendered(N);
    custom.Render(rendered.data(), 0.0, 1.0 / 8192.0, N);
    ExpectWave(*g, Normalised(rendered));
    EXPECT_NEAR(g->waveTable[2048], 1.0f, 1e-6f);

    // A phase curve that plays the cycle twice as fast.
    g->envelopeDepth = 0.0;
    g->shapeParameters.transformEnabled = true;
    g->shapeParameters.transform.Point(1).y = 1.0;
    g->shapeParameters.transform.maxY = 2.0;
    g->shapeParameters.transform.Point(1).y = 2.0;
    g->RebuildTables();
    YEnvelopeComputer phaseCurve;
    phaseCurve.Build(g->shapeParameters.transform);
    std::vector<float> t(N);
    phaseCurve.Render(t.data(), 0.0, 1.0 / 8191.0, N);
    const std::vector<float> s = Shape(5);
    std::vector<float> mix(N);
    for (int i = 0; i < N; ++i) mix[size_t(i)] = Read(s, double(8192.0f * t[size_t(i)]));
    ExpectWave(*g, Normalised(mix));

    // An amplitude curve that halves the wave after normalisation.
    g->shapeParameters.transformEnabled = false;
    g->shapeParameters.amplitudeTransformEnabled = true;
    g->shapeParameters.amplitudeTransform.Point(0).y = -0.5;
    g->shapeParameters.amplitudeTransform.Point(1).y = 0.5;
    g->RebuildTables();
    const std::vector<float> sine = Normalised(s);
    for (int i = 0; i < N; i += 64) ASSERT_NEAR(g->waveTable[i], 0.5f * sine[size_t(i)], 1e-6f) << i;
}

TEST(YSignalGeneratorTest, CrossfadedIntegralClosesTheCycle) {
    auto g = Model();
    g->shapePosition = 12.0;  // the saw's running sum does not return to its start
    g->RebuildTables();
    g->Integrate(false);
    std::vector<float> plain(g->waveTable, g->waveTable + N + 1);
    ASSERT_GT(std::fabs(plain[8191] - plain[8192]), 0.001f);
    g->Integrate(true);
    for (int i = 0; i < 4096; ++i) {
        const float w = float(i) / 4096.0f;
        ASSERT_EQ(g->waveTable[8191 - i], plain[size_t(8191 - i)] * w + (1.0f - w) * plain[size_t(i)]) << i;
    }
    EXPECT_EQ(g->waveTable[8191], plain[0]);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(g->waveTable[i], plain[size_t(i)]);
}

TEST(YSignalGeneratorTest, NormalizeMapsOntoMinusOneToOne) {
    auto g = Model();
    for (int i = 0; i < N; ++i) g->waveTable[i] = 2.0f + float(i % 7);
    g->Normalize();
    EXPECT_EQ(g->waveTable[0], -1.0f);
    EXPECT_EQ(g->waveTable[6], 1.0f);
    EXPECT_EQ(g->waveTable[N], g->waveTable[0]);
    for (int i = 0; i < N; ++i) g->waveTable[i] = 3.0f;
    g->Normalize();
    EXPECT_EQ(g->waveTable[100], 0.0f);
}

}  // namespace
