#pragma once

#include "core/YList.h"
#include "core/YListSort.h"
#include "core/YString.h"
#include "core/YTypes.h"

struct YNameValueEntry {
    YString name;
    int32 value;
};

template <>
struct YIsRelocatable<YNameValueEntry> : std::true_type {};

// A dictionary of numbers by name, names compared without regard to case:
// 32 sorted buckets of {name, value} chosen by the name's hash, and the
// sorted list of all names.
class YNameValueTable {
public:
    typedef YNameValueEntry Entry;

    YList<YString> names;
    YBucketedList<Entry, 32> entries;

    // Adds {name, value} unless the name is already there (any case); an
    // existing entry keeps its value.
    void Add(const YString& name, int32 value);
};
