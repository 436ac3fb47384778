#pragma once

#include "core/YTypes.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"

class YSynchronizer;
struct YXmlArchive;

// The play state of one voice.
struct YADSREnvelopePlayer {
    // Samples from the note's start.
    double position = 0.0;
    // Samples still to stay in the sustain; 1e50 until the note is released.
    double holdCounter = 0.0;
};

// A delay, attack, hold, decay, sustain, release amplitude envelope: the
// parameters, the stage positions in samples and the envelope built from
// them; or, in custom-shape mode, an attack and a release part drawn as two
// point lists and joined. Rebuild after every change of the fields.
class YADSREnvelope {
public:
    YADSREnvelope();
    YADSREnvelope(const YADSREnvelope&) = delete;
    YADSREnvelope& operator=(const YADSREnvelope&) = delete;

    // The parameters and the sample rate, then Rebuild; the custom mode and
    // lists stay.
    void CopyFrom(const YADSREnvelope& other);
    void Rebuild();
    // Loaded values are held to the editor's ranges.
    void Serialize(const YXmlArchive& archive);

    // The value at the player's position, then one step on.
    double Advance(YADSREnvelopePlayer& player, const double& step);
    // A new note: the attack resumes from the current level, or a finished
    // envelope restarts at restartPosition.
    void Retrigger(YADSREnvelopePlayer& player, double restartPosition);
    // The release starts about noteLength samples from the position.
    void ScheduleRelease(YADSREnvelopePlayer& player, double noteLength);

    // The parameter block, in this order, then sampleRate.
    double delay = 0.0;
    double attack = 0.01;
    double hold = 0.0;
    double decay = 0.01;
    double release = 0.05;
    double sustain = 0.5;
    double smoothing = 0.0;
    double attackShape = 0.0;
    double decayShape = 0.0;
    double releaseShape = 0.0;
    double sampleRate = 44100.0;

    double attackStart = 0.0;
    double attackEnd = 0.0;
    double holdEnd = 0.0;
    double decayEnd = 0.0;
    double releaseStart = 0.0;
    double releaseEnd = 0.0;
    YEnvelopePoints points;
    YEnvelopeComputer computer;
    bool customShape = false;
    YEnvelopePoints attackPoints;
    YEnvelopePoints releasePoints;
    // The owner's; re-entrant.
    YSynchronizer* lock = nullptr;
    // The model an editor edits.
    YADSREnvelope* target = this;
    bool valid = false;

private:
    double ValueAt(double position);
    void BuildNormal();
    void BuildCustom();
};
