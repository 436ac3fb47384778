#pragma once

#include "core/YCoreStatics.h"
#include "core/YPathText.h"
#include "core/YString.h"
#include "core/YTypes.h"

// A view of the XML entities (character and name pairs, '&' first), with an
// optional constant-time escape lookup for writing.
class YXmlEntityTable {
public:
    YXmlEntityTable(const YXmlEntity* entries, int32 count) : count_(count), entries_(entries) {}
    ~YXmlEntityTable() { FreeLookup(); }
    YXmlEntityTable(const YXmlEntityTable&) = delete;
    YXmlEntityTable& operator=(const YXmlEntityTable&) = delete;

    // The six standard entities, without a lookup (what the parser uses).
    static const YXmlEntityTable& Standard();

    int32 Count() const { return count_; }
    const YXmlEntity& Entry(int32 i) const { return entries_[i]; }
    const YXmlEscapeLookup* Lookup() const { return lookup_; }

    // Marks each table character and stores "&" + name + ";" for it; an
    // earlier lookup is freed first.
    void BuildLookup();
    void FreeLookup();

private:
    int32 count_;
    const YXmlEntity* entries_;
    YXmlEscapeLookup* lookup_ = nullptr;
};

// Decodes the references of the table's entities (names compared ignoring
// ASCII case); a decoded '&' is never decoded again, unknown ones stay.
YString YXmlUnescape(const YXmlEntityTable& table, const YString& text);
// The same, decoding the text where it stands.
void YXmlUnescapeInPlace(const YXmlEntityTable& table, YString& text);
// Replaces the table's characters by their references, through the lookup
// when the table has one.
YString YXmlEscape(const YXmlEntityTable& table, const YString& text);
