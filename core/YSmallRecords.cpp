/*
 * Builds small records with their first values: one allocated and handed to an owning list, the
 * other filled in place.
 */
#include "core/YSmallRecords.h"

YNamedRecord* YAddNamedRecord(YList<YNamedRecord, YItemType::Owned>& list, const YString& name, int32 a, int32 b) {
    // The braces follow the declaration order of the members, so reordering YNamedRecord changes
    // what is stored.
    YNamedRecord* record = new YNamedRecord{name, {0, 0, 0}, a, b};
    // The list owns the record from here; the returned pointer is for access, not deletion.
    list.Add(record);
    return record;
}

YString YAdminText() {
    return YString("Admin");
}

void YInitSettingsRecord(YSettingsRecord& record) {
    for (double& s : record.scales) s = 1.0;
    record.steps[0] = 0.001;
    record.steps[1] = 0.01;
    record.steps[2] = 0.1;
    record.steps[3] = 0.3;
    record.offsets[0] = 0.0;
    record.offsets[1] = 0.0;
    record.enabled = 1;
    record.numbers[0] = 0;
    record.numbers[1] = 3;
    record.numbers[2] = 3;
    record.numbers[3] = 1;
    record.flag = 0;
    for (YSettingsRecord::Range& r : record.ranges) {
        r.words[0] = r.words[1] = r.words[2] = 0;
        r.start = 0.0;
        r.end = 1.0;
        r.low = 0.0;
        r.high = 1.0;
        r.bytes[0] = r.bytes[1] = r.bytes[2] = 0;
    }
}
