#pragma once

#include "core/YListSort.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YValue;
class YXmlItem;

// The value part of the control XML loader's registry: factories that turn
// a value element ("value" and "maxvalue" children of a value control) into
// a YValue by the element's "type" attribute. The control loader keeps a
// table, fills it once with YRegisterValueCreators and looks values up with
// YCreateValue.

// A factory registered under a type name.
class YValueCreator {
public:
    explicit YValueCreator(const YString& name) : name_(name) {}
    YValueCreator(const YValueCreator&) = delete;
    YValueCreator& operator=(const YValueCreator&) = delete;
    virtual ~YValueCreator() {}

    const YString& GetName() const { return name_; }
    // A new value, owned by the caller.
    virtual YValue* Create(YXmlItem& item) = 0;

private:
    YString name_;
};

// Builds a V in its initial state and lets it read its definition keys from
// the element.
template <class V>
class YValueCreatorOf : public YValueCreator {
public:
    explicit YValueCreatorOf(const YString& name) : YValueCreator(name) {}

    YValue* Create(YXmlItem& item) override {
        V* value = new V();
        try {
            value->LoadDefinition(item);
        } catch (...) {
            delete value;
            throw;
        }
        return value;
    }
};

// Eight buckets (HashNoCase of the name AND 7), each sorted by name without
// regard to case, and the number of registrations. The table does not own
// its factories: YClearValueCreators deletes them.
typedef YBucketedList<YValueCreator*, 8> YValueCreatorTable;

// Inserts the factory before the first one of its bucket whose name is not
// less (case ignored) and counts it; returns the index in the bucket.
int32 YRegisterValue(YValueCreatorTable& table, YValueCreator* creator);
// Registers a 32-bit integer factory under the name.
void YRegisterValueCreator(YValueCreatorTable& table, const YString& typeName);
// Registers every value type, in the fixed registration order.
void YRegisterValueCreators(YValueCreatorTable& table);
// Deletes every factory and empties the table.
void YClearValueCreators(YValueCreatorTable& table);

// The factory registered under the name (case ignored), or null.
YValueCreator* YFindValueCreator(const YValueCreatorTable& table, const YString& typeName);
// The value the element describes: its required attribute "type" names the
// factory. Null for a type that is not registered; the caller owns the value.
YValue* YCreateValue(const YValueCreatorTable& table, YXmlItem& item);
