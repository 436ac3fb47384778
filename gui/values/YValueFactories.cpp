/*
 * Keeps factories in a bucketed table keyed by type name and builds values through it.
 * Registration and lookup both hash with HashNoCase and order with CompareNames, so "Int32"
 * reaches the factory stored as "int32". The table must be filled before YCreateValue can find a
 * type. It holds bare pointers to factories made with new, so YClearValueCreators has to run
 * before the table is dropped.
 */
#include "gui/values/YValueFactories.h"

#include "core/YEnumNames.h"
#include "core/YLocale.h"
#include "gui/values/YValueEnum.h"
#include "gui/values/YValueNumber.h"
#include "gui/values/YValueSignalGeneratorShape.h"
#include "gui/values/YValueUnits.h"
#include "io/YXmlItem.h"

namespace {

// Must ignore case just as HashNoCase does. If the two disagreed, a name could hash to the right
// bucket and still not match there.
int32 CompareNames(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

template <class V>
void Add(YValueCreatorTable& table, const char* name) {
    YRegisterValue(table, new YValueCreatorOf<V>(YString(name)));
}

}  // namespace

// An equal name does not replace the earlier factory: both stay in the bucket and both are
// counted.
int32 YRegisterValue(YValueCreatorTable& table, YValueCreator* creator) {
    return table.Add(YString::HashNoCase(creator->GetName()), creator,
                     [](YValueCreator* entry, YValueCreator* added) {
                         return CompareNames(entry->GetName(), added->GetName());
                     });
}

void YRegisterValueCreator(YValueCreatorTable& table, const YString& typeName) {
    YRegisterValue(table, new YValueCreatorOf<YValueNumber<int, int, 1>>(typeName));
}

// Meant for an empty table, since a second call would add a second factory under each name. "int"
// and "int32" are two names for the same value type.
void YRegisterValueCreators(YValueCreatorTable& table) {
    YRegisterValueCreator(table, "int");
    YRegisterValueCreator(table, "int32");
    Add<YValueNumber<long long, long long, 1>>(table, "int64");
    Add<YValueNumber<short, int, 1>>(table, "int16");
    Add<YValueNumber<float, double, 0>>(table, "float");
    Add<YValueNumber<double, double, 0>>(table, "double");
    Add<YValueStepDouble>(table, "stepdouble");
    Add<YValuePercents>(table, "percents");
    Add<YValueSignalGeneratorShape>(table, "signalgeneratorshape");
    Add<YValueFrequency>(table, "frequency");
    Add<YValueFrequencyLog>(table, "frequencylog");
    Add<YValueFrequencyLinear>(table, "frequencylinear");
    Add<YValueVolume>(table, "volume");
    Add<YValuePan>(table, "panorama");
    Add<YValuePitch>(table, "pitch");
    Add<YValueTimeMS>(table, "timems");
    Add<YValueEnum<YStdIcon::Enum>>(table, "stdicon");
    Add<YValueEnum<YStdBitmap::Enum>>(table, "stdbitmap");
    Add<YValueEnum<YStdCursor::Enum>>(table, "stdcursor");
    Add<YValueEnum<YStdFont::Enum>>(table, "stdfont");
    Add<YValueEnum<YStdColor::Enum>>(table, "stdcolor");
    Add<YValueEnum<YHorizontalObjectLayout::Enum>>(table, "horizontalobjectlayout");
    Add<YValueEnum<YVerticalObjectLayout::Enum>>(table, "verticalobjectlayout");
    Add<YValueEnum<YLocale::Language>>(table, "language");
    Add<YValueEnum<YLocale::Country>>(table, "country");
    Add<YValueEnum<YThreadPriority::Enum>>(table, "threadpriority");
    Add<YValueEnum<YControlType::Enum>>(table, "controltype");
    Add<YValueEnum<YCaptionType::Enum>>(table, "captiontype");
    Add<YValueEnum<YModalValue::Enum>>(table, "modalvalue");
    Add<YValueEnum<YCheckBoxState::Enum>>(table, "checkboxstate");
}

// The factories go first, while the buckets still list them.
void YClearValueCreators(YValueCreatorTable& table) {
    for (auto& bucket : table.buckets) {
        for (int32 i = 0; i < bucket.count; ++i) delete bucket.items[i];
    }
    // Drops the pointers that now dangle; the table can then be filled again.
    table.Clear();
}

// Find returns the address of the slot in the bucket, hence the extra dereference. The factory
// stays with the table, so the caller must not delete it.
YValueCreator* YFindValueCreator(const YValueCreatorTable& table, const YString& typeName) {
    YValueCreator* const* found =
        table.Find(YString::HashNoCase(typeName), typeName,
                   [](YValueCreator* entry, const YString& name) { return CompareNames(entry->GetName(), name); });
    return found != nullptr ? *found : nullptr;
}

// An exception from the value's LoadDefinition passes through here after the factory has deleted
// the half-built value.
YValue* YCreateValue(const YValueCreatorTable& table, YXmlItem& item) {
    YValueCreator* creator = YFindValueCreator(table, item.GetRequiredAttribute("type"));
    return creator != nullptr ? creator->Create(item) : nullptr;
}
