#pragma once

#include "core/YTypes.h"

// Point text data that has a length, such as an audio generator: the time
// tips of the envelope graph read it without knowing the audio library.
class YLengthSource {
public:
    virtual ~YLengthSource() {}
    // The length in seconds when inSeconds is set, else in samples.
    virtual double GetLength(int32 inSeconds) = 0;
};
