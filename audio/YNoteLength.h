#pragma once

#include "core/YTypes.h"

struct YPluginParameter;

// The note length that a periodic process follows: the length index (index
// i stands for 2^(i - 7) notes per whole note) and the note type (straight,
// triplets, dotted) held by two list parameter records, the switch that
// turns synchronisation on, and the factor derived from them.
class YNoteLength {
public:
    static constexpr int32 kLengthCount = 15;
    static constexpr int32 kTypeCount = 3;

    YPluginParameter* lengthParameter;
    YPluginParameter* typeParameter;
    uint8 enabled = 0;
    // Periods per whole note.
    double noteFactor = 0.0;

    YNoteLength(YPluginParameter* length, YPluginParameter* type)
        : lengthParameter(length), typeParameter(type) {}

    // The factor of the length index, times 1.5 for triplets and 4/3 for
    // dotted notes; indexes outside the tables count as their nearest end.
    void Update();
    // Draws a length index, a type and the switch from the process-wide
    // generator into the records and the switch, then Update. The switch
    // comes on only when all 15 bits of its draw are set.
    void Randomize();

    int32 LengthIndex() const;
    int32 TypeIndex() const;
};
