/*
 * Checks an audio filter that multiplies its source by a volume envelope stretched over the
 * source's length. The sources are mostly filled with ones, so the rendered samples are the
 * envelope gains themselves and can be compared directly. Rendering runs SetFormat, CreateState,
 * repeated Process calls and DeleteState, in that order. The other tests cover the XML round trip,
 * forwarding to the wrapped source, copying, and the tip texts of points, which depend on the
 * filter's own source for their time.
 */
#include "audio/YEnvelopeAudioFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YSharedBuffer.h"

#include "editors/graph/YEnvelopeComputer.h"
#include "io/YXmlItem.h"
#include "tests/audio/YGeneratorTestSource.h"

namespace {

std::vector<float> Ones(size_t n) { return std::vector<float>(n, 1.0f); }

TEST(YEnvelopeAudioFilterTest, FadesFromFullGainToSilenceOverTheSource) {
    YTestSource source(Ones(44100));
    YEnvelopeAudioFilter filter(&source);
    filter.SetFormat(2, 44100);
    YAudioGeneratorState* state = filter.CreateState(1.0, 1.0);
    YAudioBuffer buffer;
    // -1 marks the first sample as not yet captured; the gains checked here are not negative, so
    // the test on first below takes it from the first block only.
    float first = -1.0f, last = -1.0f;
    int32 r = 0;
    while (r == 0) {
        PrepareBuffer(buffer, 2, 4410);
        r = filter.Process(state, buffer);
        if (first < 0.0f) first = buffer.data[0][0];
        for (int32 i = 0; i < buffer.length; ++i)
            ASSERT_EQ(buffer.data[0][i], buffer.data[1][i]);
        // Index 4409 is the final frame of a 4410-frame block. The block for which Process returns
        // nonzero still passes through here, so last ends up from the end of the source. On a
        // straight fall the gain there is 1/44100, about 0.00002, within the tolerance.
        last = buffer.data[1][4409];
    }
    EXPECT_EQ(first, 1.0f);
    EXPECT_NEAR(last, 0.0f, 1e-4f);
    filter.DeleteState(state);
    EXPECT_EQ(source.deleted, 1);
}

TEST(YEnvelopeAudioFilterTest, RendersInChunksWithOneProductPerChunk) {
    YTestSource source(Ones(3000));
    YEnvelopeAudioFilter filter(&source);
    // Index 1 puts the new point between the two end points, so the envelope has two segments to
    // render.
    filter.volumeEnvelope.Points().points.Insert(1, new YEnvelopePoint(0.3, 0.8));
    filter.volumeEnvelope.Points().Point(1).type = YEnvelopePointType::Mode3;
    filter.volumeEnvelope.Points().Point(1).c = 0.4;
    filter.SetFormat(1, 44100);
    YAudioGeneratorState* state = filter.CreateState(1.0, 1.0);
    YEnvelopeComputer reference;
    reference.Build(filter.volumeEnvelope.Points());
    // Envelope positions run from 0 to 1 over the source, so one of its 3000 samples advances the
    // position by 1/3000.
    const double step = 1.0 / 3000.0;
    double position = 0.0;
    YAudioBuffer buffer;
    for (int block = 0; block < 2; ++block) {
        PrepareBuffer(buffer, 1, 1000);
        filter.Process(state, buffer);
        int32 done = 0;
        // A block of 1000 frames splits into 256 + 256 + 256 + 232. The short chunk ends the
        // block, and the next block starts again with 256.
        for (int32 chunk : {256, 256, 256, 232}) {
            float e[256];
            reference.SeekBackward(position);
            reference.Render(e, position, step, chunk);
            for (int32 k = 0; k < chunk; ++k)
                ASSERT_EQ(buffer.data[0][done + k], e[k]) << block << " " << done + k;
            // The position grows by one product per chunk, not by one addition per sample. The two
            // round differently, and the comparison above is exact, so the reference has to follow
            // the same arithmetic.
            position = position + double(chunk) * step;
            done += chunk;
        }
    }
    filter.DeleteState(state);
}

TEST(YEnvelopeAudioFilterTest, LoadingTooFewPointsGivesAFlatEnvelope) {
    YTestSource source(Ones(10));
    for (int points : {0, 1}) {
        YEnvelopeAudioFilter filter(&source);
        YXmlItem item;
        // With one point the file holds a y of 0.5, yet the expected envelope is the same as with
        // none: a lone point is dropped and both ends become 1.0.
        if (points == 1) {
            YXmlItem* volume = item.AddSubItem(YString("volume"));
            volume->AddSubItem(YString("Point"))->SetAttribute(YString("y"), YString("0.5"));
        }
        filter.LoadFromXml(item);
        // The item starts without children when points is 0, so loading itself leaves a child
        // behind in that case.
        EXPECT_EQ(item.ChildCount(), 1);
        const YEnvelopePoints& p = filter.volumeEnvelope.Points();
        ASSERT_EQ(p.Count(), 2);
        EXPECT_EQ(p.Point(0).x, 0.0);
        EXPECT_EQ(p.Point(0).y, 1.0);
        EXPECT_EQ(p.Point(1).x, 1.0);
        EXPECT_EQ(p.Point(1).y, 1.0);
    }
}

TEST(YEnvelopeAudioFilterTest, SavesTheSourceOnTheElementAndOneVolumeChild) {
    YTestSource source(Ones(10), "Osc");
    source.level = 0.25;
    YEnvelopeAudioFilter filter(&source);
    YXmlItem item;
    filter.SaveToXml(item);
    filter.volumeEnvelope.Points().Point(0).y = 0.5;
    // Saving twice into the same item must update the existing volume child. A second child would
    // make the count below 2, and a stale one would bring back the old y.
    filter.SaveToXml(item);
    // The source's level goes on the element itself, written as a text of 14 characters.
    EXPECT_EQ(item.GetAttribute(YString("level"), YString()).Length(), 14);
    ASSERT_EQ(item.CountSubItems(YString("volume")), 1);
    EXPECT_EQ(item.FindSubItem(YString("volume"))->ChildCount(), 2);

    YTestSource other(Ones(10), "Osc");
    YEnvelopeAudioFilter back(&other);
    back.LoadFromXml(item);
    EXPECT_EQ(back.volumeEnvelope.Points().Point(0).y, 0.5);
    EXPECT_EQ(back.volumeEnvelope.Points().Point(1).y, 0.0);
    EXPECT_EQ(other.level, 0.25);

    YXmlItem prefixed;
    // The source also finds its level under other spellings: as an attribute prefixed with its
    // name, here Osc plus level, and further down in a child element named osc. Each step uses a
    // different value, so a level left from the step before can't pass.
    prefixed.SetAttribute(YString("Osclevel"), YString("0.125"));
    back.LoadFromXml(prefixed);
    EXPECT_EQ(other.level, 0.125);
    YXmlItem nested;
    nested.AddSubItem(YString("osc"))->SetAttribute(YString("level"), YString("0.0625"));
    back.LoadFromXml(nested);
    EXPECT_EQ(other.level, 0.0625);
}

TEST(YEnvelopeAudioFilterTest, IsTransparentForNameLengthFormatAndHandlers) {
    YTestSource source(Ones(77), "Inner");
    YEnvelopeAudioFilter filter(&source);
    // The filter keeps a type name of its own, 8 characters long, but answers GetName with the 5
    // characters of the source's name.
    EXPECT_EQ(filter.typeName.Length(), 8);
    EXPECT_EQ(filter.GetName().Length(), 5);
    filter.SetFormat(2, 7700);
    EXPECT_EQ(source.sampleRate, 7700);
    // Mode 0 gives the length in samples, 77, and mode 1 in seconds: 77 / 7700 = 0.01.
    EXPECT_EQ(filter.GetLength(0), 77.0);
    EXPECT_EQ(filter.GetLength(1), 0.01);
    YCountingListener listener;
    filter.AddChangeHandler(YMakeHandler<YOnNotifyParams>(&listener, &YCountingListener::On));
    YOnNotifyParams p{nullptr, &source};
    // The handler was added to the filter, but the event is fired on the source, so a call counted
    // here has been passed through.
    source.OnChange.Fire(&p);
    EXPECT_EQ(listener.calls, 1);
    // Edits of the envelope reach the filter's listeners.
    filter.volumeEnvelope.NotifyChanged();
    EXPECT_EQ(listener.calls, 2);
}

TEST(YEnvelopeAudioFilterTest, CopiesAreIndependent) {
    YTestSource source(Ones(10));
    YEnvelopeAudioFilter a(&source);
    a.volumeEnvelope.Points().Point(1).y = 0.5;
    {
        YEnvelopeAudioFilter b(&source);
        b.CopyFrom(a);
        EXPECT_EQ(b.volumeEnvelope.Points().Point(1).y, 0.5);
        b.volumeEnvelope.Points().Point(1).y = 0.9;
        EXPECT_EQ(b.source, &source);
    }
    // By now b has been changed and destroyed, so this also fails if the copy shared its points
    // with a.
    EXPECT_EQ(a.volumeEnvelope.Points().Point(1).y, 0.5);
}

std::string Utf8(const YString& s) {
    const YSharedBuffer bytes = s.ToUtf8(false);
    // The length comes from Size, so a terminating zero isn't needed to find the end.
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

TEST(YEnvelopeAudioFilterTest, PointsAreLabelledWithTheSourcesTimeAndTheirVolume) {
    YTestSource source(Ones(44100));
    // The rate is set on the source directly because SetFormat isn't called here; the time in the
    // texts needs it.
    source.sampleRate = 44100;
    YEnvelopeAudioFilter a(&source);
    ASSERT_EQ(a.volumeEnvelope.pointTextFunction, &YEnvelopeGraph::VolumeTipText);
    // The text function gets only the graph and a point, so the graph carries a pointer to the
    // filter, as borrowed data that it doesn't own.
    EXPECT_EQ(a.volumeEnvelope.PointTextData(), &a);
    EXPECT_EQ(a.volumeEnvelope.PointTextDataKind(), YEnvelopeGraph::kBorrowedData);
    YEnvelopePoint point;
    point.x = 0.25;
    point.y = 0.5;
    // The source lasts one second, so x 0.25 is 250 ms, and 20 * log10(0.5) is -6.02.
    EXPECT_EQ(Utf8(a.volumeEnvelope.pointTextFunction(a.volumeEnvelope, point)), "Time : 250ms\nVolume : -6.02 dB");
    // 0.9999 ms shows as 0, so the time is cut off rather than rounded. A volume of zero has no
    // finite decibel value and gets a word instead.
    point.x = 0.0009999;
    point.y = 0.0;
    EXPECT_EQ(Utf8(a.volumeEnvelope.pointTextFunction(a.volumeEnvelope, point)), "Time : 0ms\nVolume : silence");

    // A copy labels with its own source's length.
    YTestSource shorter(Ones(4410));
    shorter.sampleRate = 44100;
    {
        YEnvelopeAudioFilter b(&shorter);
        b.CopyFrom(a);
        // CopyFrom must not take over a's data pointer. With it, x 0.5 would read 500 ms from a's
        // source instead of 0.5 * 4410 / 44100 = 50 ms.
        EXPECT_EQ(b.volumeEnvelope.PointTextData(), &b);
        point.x = 0.5;
        point.y = 1.0;
        EXPECT_EQ(Utf8(b.volumeEnvelope.pointTextFunction(b.volumeEnvelope, point)), "Time : 50ms\nVolume : 0.00 dB");
    }
    EXPECT_EQ(a.volumeEnvelope.PointTextData(), &a);
}

}  // namespace
