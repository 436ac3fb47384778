#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// A named record with two numbers and three counters that start at 0.
struct YNamedRecord {
    YString name;
    int32 counters[3];
    int32 a;
    int32 b;
};

// Creates {a shared copy of name, 0, 0, 0, a, b}, appends it to the list,
// which owns it, and returns it.
YNamedRecord* YAddNamedRecord(YList<YNamedRecord, YItemType::Owned>& list, const YString& name, int32 a, int32 b);

// "Admin", as a borrowed literal.
YString YAdminText();

// A record of settings and its first values (YInitSettingsRecord).
struct YSettingsRecord {
    struct Range {
        int32 words[3];
        double start;
        double end;
        double low;
        double high;
        uint8 bytes[3];
    };

    double scales[3];
    double steps[4];
    double offsets[2];
    uint8 enabled;
    int32 numbers[4];
    uint8 flag;
    Range ranges[2];
};

// scales 1.0; steps 0.001, 0.01, 0.1, 0.3; offsets 0.0; enabled 1;
// numbers 0, 3, 3, 1; flag 0; each range {0, 0, 0; 0.0, 1.0, 0.0, 1.0; 0, 0, 0}.
void YInitSettingsRecord(YSettingsRecord& record);
