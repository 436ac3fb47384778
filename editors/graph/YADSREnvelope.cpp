/*
 * Turns ADSR parameters given in seconds into stage positions in samples and a point list, or
 * joins two drawn lists into one, and hands the result to the computer that later yields the
 * values. Rebuild picks one of the two builders by customShape and must run before any player
 * reads the envelope. A player carries only its position and hold counter, so several can share
 * one built envelope. Retrigger comes before ScheduleRelease for a new note, since it resets the
 * counter, and Advance then gives one value per call.
 */
#include "editors/graph/YADSREnvelope.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronization.h"
#include "core/YString.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

// The fixed sustain span before the release, in seconds.
constexpr double kSustainSpan = 0.05;

void SetRanges(YEnvelopePoints& list, double maxX, double maxY) {
    list.minX = 0.0;
    list.maxX = maxX;
    list.minY = 0.0;
    list.maxY = maxY;
}

}  // namespace

// Only fills the ranges and the default drawn parts. The stage positions stay 0 and points stays
// empty until the first Rebuild.
YADSREnvelope::YADSREnvelope() {
    SetRanges(points, 1.0, 1.0);
    SetRanges(attackPoints, 1.0, 1.0);
    attackPoints.AddEndPoints(0.0, 0.5);
    // The default point between the ends.
    attackPoints.points.Insert(1, new YEnvelopePoint(0.5, 1.0));
    SetRanges(releasePoints, 1.0, 1.0);
    releasePoints.AddEndPoints(1.0, 0.0);
}

void YADSREnvelope::CopyFrom(const YADSREnvelope& other) {
    if (&other != this) {
        delay = other.delay;
        attack = other.attack;
        hold = other.hold;
        decay = other.decay;
        release = other.release;
        sustain = other.sustain;
        smoothing = other.smoothing;
        attackShape = other.attackShape;
        decayShape = other.decayShape;
        releaseShape = other.releaseShape;
        sampleRate = other.sampleRate;
    }
    // Runs for a self-copy too, so passing the object to itself still refreshes the points.
    Rebuild();
}

void YADSREnvelope::Rebuild() {
    // Held over both the build and the computer's pass, so that a thread taking the same lock does
    // not meet new stage positions with old points.
    YSynchronizerScope scope(lock);
    if (customShape)
        BuildCustom();
    else
        BuildNormal();
    computer.Build(points);
}

// Adds up the stages in samples. With the default parameters at 44100 Hz the attack ends at 441,
// the decay at 882, the release starts at 882 + 2205 = 3087 and ends at 5292. Points that would
// fall on the same x as their neighbour are left out.
void YADSREnvelope::BuildNormal() {
    const double r = sampleRate;
    attackStart = delay * r;
    attackEnd = attackStart + attack * r;
    holdEnd = attackEnd + hold * r;
    decayEnd = holdEnd + decay * r;
    releaseStart = decayEnd + kSustainSpan * r;
    releaseEnd = releaseStart + release * r;
    points.points.Clear();
    auto add = [this](double x, double y, double c, double smooth1, double smooth2) {
        YEnvelopePoint& p = points.Add(x, y);
        p.flags = uint8(p.flags & ~(YEnvelopePoint::LockSides | YEnvelopePoint::Proportional));
        p.c = c;
        p.smoothX1 = smooth1;
        p.smoothX2 = smooth2;
    };
    // The c of a point bends the segment that follows it. Without a delay this point itself starts
    // the attack, so it carries the attack shape as well; the sign is the reverse of that used for
    // decay and release.
    add(0.0, 0.0, -attackShape, 0.0, 0.0);
    if (attackStart > 0.0)
        add(attackStart, 0.0, -attackShape, smoothing, smoothing);
    add(attackEnd, 1.0, decayShape, smoothing, smoothing);
    if (holdEnd - 1e-20 > attackEnd)
        add(holdEnd, 1.0, decayShape, smoothing, smoothing);
    // At full sustain there is nothing to decay to, so the line runs level from the peak to the
    // release start.
    if (std::fabs(sustain - 1.0) >= 1e-50)
        add(decayEnd, sustain, 0.0, smoothing, 0.0);
    add(releaseStart, sustain, releaseShape, 0.0, 0.0);
    add(releaseEnd, 0.0, 0.0, 0.0, 0.0);
    points.minX = 0.0;
    points.maxX = releaseEnd;
}

// Delay, hold and decay have no part here: their ends fall together with the attack's, so Advance
// and Retrigger work on the same fields in both modes.
void YADSREnvelope::BuildCustom() {
    const double r = sampleRate;
    attackStart = 0.0;
    attackEnd = holdEnd = decayEnd = attack * r;
    releaseStart = attackEnd + kSustainSpan * r;
    releaseEnd = releaseStart + release * r;

    YCopyEnvelopePoints(points, attackPoints);
    points.ScaleX(attackEnd, true);
    points.minX = 0.0;
    points.maxX = releaseEnd;

    // A copy, so that scaling and shifting leave the drawn release part as it is.
    YEnvelopePoints tail;
    YCopyEnvelopePoints(tail, releasePoints);
    tail.ScaleX(release * r, true);
    const double shift[2] = {releaseStart, 0.0};
    tail.Offset(shift, false);
    if (points.Count() > 0 && tail.Count() > 0) {
        const double v = tail.Point(0).y;
        // Scales the release to start at the level where the attack ends: with the default parts
        // 0.5 / 1.0 halves it. A release that starts at 0 has no usable ratio and stays unscaled.
        if (!(std::fabs(v) < 1e-50))
            tail.ScaleY(points.Point(points.Count() - 1).y / v, true);
    }
    // Starts at 1 so that the first point keeps the level just matched to the attack's end; a
    // factor above 1 may push the later ones out of range.
    for (int32 i = 1; i < tail.Count(); ++i)
        tail.Point(i).y = std::max(tail.minY, std::min(tail.maxY, tail.Point(i).y));
    for (int32 i = 0; i < tail.Count(); ++i)
        points.points.Add(new YEnvelopePoint(tail.Point(i)));
    points.Normalize();
}

// Seeks first because positions come in any order: players differ, and the search in Retrigger
// jumps back and forth.
double YADSREnvelope::ValueAt(double position) {
    computer.SeekBackward(position);
    return computer.ValueAt(position);
}

// Between decayEnd and releaseStart the position stands still and the counter falls by one per
// call: from 3.0, three calls count down and the fourth jumps to releaseStart. An unreleased note
// stays there, since 1e50 - 1 is still 1e50 in a double.
double YADSREnvelope::Advance(YADSREnvelopePlayer& player, const double& step) {
    const double value = ValueAt(player.position);
    if (player.position < decayEnd || player.position >= releaseStart) {
        player.position += step;
    } else if (player.holdCounter >= 1.0) {
        player.holdCounter -= 1.0;
    } else {
        player.position = releaseStart;
    }
    return value;
}

void YADSREnvelope::Retrigger(YADSREnvelopePlayer& player, double restartPosition) {
    if (player.position < holdEnd) {
        // Still in the delay, attack or hold: the note goes on.
    } else if (player.position < releaseEnd) {
        const double v = ValueAt(player.position);
        // A bent or drawn attack has no simple inverse, so the position with the current level is
        // searched by halving; 20 rounds narrow the attack to about a millionth of its length. The
        // search supposes a rising attack. A straight one is solved directly: level 0.5 lands
        // midway.
        if (customShape || std::fabs(attackShape) >= 1e-50) {
            double low = attackStart, high = attackEnd;
            for (int32 i = 0; i < 20; ++i) {
                const double middle = (low + high) * 0.5;
                if (v > ValueAt(middle))
                    low = middle;
                else
                    high = middle;
            }
            player.position = (low + high) * 0.5;
        } else {
            player.position = attackStart + (attackEnd - attackStart) * v;
        }
    } else {
        player.position = restartPosition;
    }
    // Applies to all three cases, so a release scheduled earlier is cancelled even if the position
    // does not move.
    player.holdCounter = 1e50;
}

// Takes off the samples still to go before the sustain: from position 0 with decayEnd 882, a
// length of 5000 leaves 4118. A shorter note gives a negative count, so attack and decay still
// play out and the release follows at once. A finished envelope is left alone.
void YADSREnvelope::ScheduleRelease(YADSREnvelopePlayer& player, double noteLength) {
    if (player.position < releaseEnd)
        player.holdCounter = noteLength - std::max(decayEnd - player.position, 0.0);
}

namespace {

// One number attribute; a loaded value is held to [low, high], and a text
// that is no number leaves the field as it was.
void SerializeNumber(YXmlItem& item, bool saving, const char* name, double& field, double low, double high) {
    const YString key(name);
    if (saving) {
        item.SetAttribute(key, YString::FromDouble(field, 12));
        return;
    }
    // This call also picks the attribute that GetCachedAttribute returns below, so nothing may
    // look up another key in between.
    if (!item.HasAttribute(key))
        return;
    int32 used = 0;
    const double v = YString::ToDouble(item.GetCachedAttribute(), &used);
    // NaN needs its own test: it compares false and would leave the clamp below as high.
    if (used == 0 || std::isnan(v))
        return;
    field = std::max(low, std::min(high, v));
}

}  // namespace

void YADSREnvelope::Serialize(const YXmlArchive& archive) {
    YXmlItem& item = *archive.item;
    const bool saving = archive.saving;
    SerializeNumber(item, saving, "Attack", attack, 0.0, 10.0);
    SerializeNumber(item, saving, "Release", release, 0.0, 10.0);
    // Handled before the rest because it decides which fields follow. Off is stored as a missing
    // attribute, so saving into a used item has to remove an old one, and loading an item without
    // it switches the mode off.
    const YString custom("CustomShape");
    if (saving) {
        if (customShape)
            item.SetAttribute(custom, YString("1"));
        else
            item.RemoveAttribute(custom);
    } else {
        customShape = item.HasAttribute(custom) && YLenientInteger(item.GetCachedAttribute()) != 0;
    }
    if (customShape) {
        attackPoints.Serialize(YXmlArchive{saving, item.GetOrAddSubItem(YString("EnvelopeAttack"))});
        releasePoints.Serialize(YXmlArchive{saving, item.GetOrAddSubItem(YString("EnvelopeRelease"))});
    } else {
        SerializeNumber(item, saving, "Delay", delay, 0.0, 10.0);
        SerializeNumber(item, saving, "Hold", hold, 0.0, 10.0);
        SerializeNumber(item, saving, "Decay", decay, 0.0, 10.0);
        SerializeNumber(item, saving, "AttackShape", attackShape, -1.0, 1.0);
        SerializeNumber(item, saving, "DecayShape", decayShape, -1.0, 1.0);
        SerializeNumber(item, saving, "ReleaseShape", releaseShape, -1.0, 1.0);
        SerializeNumber(item, saving, "Sustain", sustain, 0.0, 1.0);
        SerializeNumber(item, saving, "Smoothing", smoothing, 0.0, 1.0);
    }
    if (!saving)
        Rebuild();
}
