/*
 * Files each new name in both the hashed buckets and the sorted list, so the two hold the same
 * names.
 */
#include "core/YNameValueTable.h"

namespace {

int32 CompareNames(const YString& a, const YString& b) {
    return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF);
}

}  // namespace

void YNameValueTable::Add(const YString& name, int32 value) {
    const int32 hash = YString::HashNoCase(name);
    // Lookup and insertion must order a bucket alike, so both go through CompareNames.
    const auto byName = [](const Entry& entry, const YString& key) { return CompareNames(entry.name, key); };
    if (entries.Find(hash, name, byName) != nullptr) return;
    const Entry entry{name, value};
    entries.Add(hash, entry, [](const Entry& a, const Entry& b) { return CompareNames(a.name, b.name); });
    names.AddSorted(name);
}
