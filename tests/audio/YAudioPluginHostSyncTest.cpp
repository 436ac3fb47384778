/*
 * Checks how the host synchronization turns a note length, a note type and a tempo into a period
 * in samples, and how these settings are stored and bound. The length index and type feed
 * UpdateNoteFactor, whose noteFactor GetPeriodSamples then uses, so a test that writes a record
 * directly must call UpdateNoteFactor before reading the factor. Loading and OnValueChanged
 * refresh it themselves. After binding, the values are read from the caller's parameter records
 * instead of the object's own.
 */
#include "audio/YAudioPluginHostSync.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "gui/values/YParameterTexts.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"
#include "tests/audio/YAudioTestXml.h"

namespace {

// The period is 240 * rate / (tempo * noteFactor): 240 * 44100 / (120 * 4) = 22050. It is 0 while
// the switch is off or the tempo is not positive.
TEST(YAudioPluginHostSyncTest, PeriodFollowsLengthTypeAndTempo) {
    YAudioPluginHostSync sync;
    EXPECT_EQ(sync.noteFactor, 4.0);
    EXPECT_EQ(sync.GetPeriodSamples(120.0, 44100.0), 0);
    sync.enabled = 1;
    EXPECT_EQ(sync.GetPeriodSamples(120.0, 44100.0), 22050);
    EXPECT_EQ(sync.GetPeriodSamples(-1.0, 44100.0), 0);
    EXPECT_EQ(sync.GetPeriodSamples(0.0, 44100.0), 0);
    // Triplets multiply the factor by 1.5, so 4 becomes 6; type 2 multiplies it by 4/3, giving
    // 5.333.
    sync.typeRecord.enumeration.value = 1;
    sync.UpdateNoteFactor();
    EXPECT_EQ(sync.noteFactor, 6.0);
    sync.typeRecord.enumeration.value = 2;
    sync.UpdateNoteFactor();
    EXPECT_EQ(sync.noteFactor, 5.333333333333333);
    EXPECT_EQ(sync.GetPeriodSamples(100.0, 48000.0), int32(240.0 * 48000.0 / (100.0 * 5.333333333333333)));
    sync.typeRecord.enumeration.value = 0;
    // The factor is 2^(index - 7) with the index clamped to 0 to 14, so 20 counts as 14 and -3 as
    // 0. The type was set back to 0 so that it adds no multiplier.
    struct Case {
        int32 index;
        double factor;
    } cases[] = {{0, 1.0 / 128}, {7, 1.0}, {14, 128.0}, {20, 128.0}, {-3, 1.0 / 128}};
    for (const Case& c : cases) {
        sync.lengthRecord.enumeration.value = c.index;
        sync.UpdateNoteFactor();
        EXPECT_EQ(sync.noteFactor, c.factor) << c.index;
    }
}

TEST(YAudioPluginHostSyncTest, SettingsSaveOnlyWhatDiffersAndLoadDefaults) {
    YAudioPluginHostSync sync;
    YXmlItem item;
    // A leftover attribute must disappear when its setting is at the default, or the next load
    // would switch synchronization on.
    item.SetAttribute(YString("Enabled"), YString("1"));
    sync.SerializeSettings(YXmlArchive{true, &item});
    EXPECT_EQ(item.AttributeCount(), 1);
    // Length is stored as index - 7, so the initial 9 becomes 2. It is written for a new object
    // because a missing Length loads as index 7, not 9.
    EXPECT_EQ(Attr(item, "Length"), "2");

    sync.enabled = 1;
    sync.typeRecord.enumeration.value = 2;
    sync.phaseRecord.real.value = 0.5;
    sync.lengthRecord.enumeration.value = 0;
    sync.SerializeSettings(YXmlArchive{true, &item});
    EXPECT_EQ(Attr(item, "Enabled"), "1");
    EXPECT_EQ(Attr(item, "Length"), "-7");
    EXPECT_EQ(Attr(item, "Type"), "2");
    EXPECT_EQ(Attr(item, "Phase"), "0.500000000000");

    YAudioPluginHostSync back;
    back.SerializeSettings(YXmlArchive{false, &item});
    EXPECT_EQ(back.enabled, 1);
    EXPECT_EQ(back.LengthIndex(), 0);
    EXPECT_EQ(back.TypeIndex(), 2);
    EXPECT_EQ(back.phaseRecord.real.value, 0.5);
    // Loading recomputes the factor: 1/128 for index 0, times 4/3 for type 2.
    EXPECT_EQ(back.noteFactor, 1.0 / 128 * 1.3333333333333333);

    // Loading an empty item into a changed object must reset each setting instead of keeping the
    // old one.
    YXmlItem empty;
    back.SerializeSettings(YXmlArchive{false, &empty});
    EXPECT_EQ(back.enabled, 0);
    EXPECT_EQ(back.LengthIndex(), 7);
    EXPECT_EQ(back.TypeIndex(), 0);
    EXPECT_EQ(back.phaseRecord.real.value, 0.25);
    EXPECT_EQ(back.noteFactor, 1.0);

    // 30 + 7 = 37 is clamped to index 14, and a negative type to 0.
    YXmlItem wild;
    wild.SetAttribute(YString("Length"), YString("30"));
    wild.SetAttribute(YString("Type"), YString("-5"));
    back.SerializeSettings(YXmlArchive{false, &wild});
    EXPECT_EQ(back.LengthIndex(), 14);
    EXPECT_EQ(back.TypeIndex(), 0);
}

TEST(YAudioPluginHostSyncTest, BoundParametersCarryKeysTextsAndTheSwitch) {
    YPluginParameter records[4];
    YAudioPluginHostSync sync;
    sync.enabled = 1;
    // Binding must clear bit 0x80 and keep the others: 0xE1 becomes 0x61.
    records[0].flags = 0xE1;
    sync.BindParameters(&records[0], &records[1], &records[2], &records[3], YString("2"), true);
    EXPECT_EQ(records[0].type, YPluginParameter::kExternalSwitch);
    EXPECT_EQ(Text(records[0].name), "sync2");
    EXPECT_EQ(records[0].flags, 0x61);
    // The switch record points at the object's own field, so sync must outlive any use of this
    // record.
    EXPECT_EQ(records[0].externalSwitch.value, &sync.enabled);
    EXPECT_EQ(records[0].externalSwitch.defaultValue, 1);
    // The two underscores set this name apart from the endings of both keys that LoadLegacyLength
    // reads.
    EXPECT_EQ(Text(records[1].name), "synclength__2");
    EXPECT_EQ(records[1].enumeration.count, 15);
    EXPECT_EQ(records[1].enumeration.value, 9);
    EXPECT_EQ(std::string(records[1].enumeration.names[0]), "64");
    EXPECT_EQ(Text(records[2].name), "synctype2");
    EXPECT_EQ(std::string(records[2].enumeration.names[1]), "Triplets");
    EXPECT_EQ(Text(records[3].name), "syncphase2");
    EXPECT_EQ(records[3].real.value, 0.25);
    EXPECT_EQ(records[3].real.maximum, 1.0);
    EXPECT_EQ(records[3].real.applied, 0.25);
    EXPECT_EQ(records[0].externalSwitch.perRow, 3);
    EXPECT_EQ(records[0].externalSwitch.icon, nullptr);
    EXPECT_EQ(Text(records[0].displayName), "Synchronization");
    EXPECT_EQ(Text(records[0].help),
              "<name>Synchronization</name> panel contains parameters for to-host synchronization.");
    EXPECT_EQ(Text(records[1].displayName), "Length");
    EXPECT_EQ(Text(records[1].help), "<name>Length</name> defines note length, therefore speed.");
    EXPECT_EQ(Text(records[2].displayName), "Type");
    EXPECT_EQ(Text(records[2].help), "<name>Type</name> defines note type, such as straight notes or triplets.");
    EXPECT_EQ(Text(records[3].displayName), "Phase");
    EXPECT_EQ(Text(records[3].help), "<name>Phase</name> defines phase offset of the to-host synchronization.");
    EXPECT_EQ(records[1].textCallback, nullptr);
    EXPECT_EQ(records[2].textCallback, nullptr);
    // The phase is shown and typed in degrees.
    EXPECT_EQ(records[3].textCallback, &YDegreesParameterText);
    EXPECT_EQ(records[3].format.Length(), 0);
    // 180 degrees of 360 is stored as 0.5; the returned text is empty when a value is typed in.
    EXPECT_EQ(records[3].textCallback(records[3], YString("180")).Length(), 0);
    EXPECT_EQ(records[3].real.value, 0.5);
    // Writing the caller's record changes the factor, 2^(10 - 7) = 8, which shows that the object
    // now reads the bound record.
    records[1].enumeration.value = 10;
    sync.UpdateNoteFactor();
    EXPECT_EQ(sync.noteFactor, 8.0);

    YPluginParameter more[3];
    YAudioPluginHostSync noPhase;
    more[1].textCallback = YTimeParameterText;
    noPhase.BindParametersNoPhase(&more[0], &more[1], &more[2], YString("B"), false);
    EXPECT_EQ(noPhase.phaseParameter, nullptr);
    EXPECT_EQ(Text(more[0].displayName), "Synchronization B");
    EXPECT_EQ(more[0].externalSwitch.perRow, 2);
    EXPECT_EQ(Text(more[0].name), "syncB");
    // A list shows its texts, never an earlier text function.
    EXPECT_EQ(more[1].textCallback, nullptr);
    EXPECT_EQ(std::string(more[1].enumeration.names[0]), "128");
    YXmlItem item;
    // Without a phase parameter, saving leaves an existing Phase text as it was, neither rewritten
    // with twelve decimals nor removed.
    item.SetAttribute(YString("Phase"), YString("0.75"));
    noPhase.SerializeSettings(YXmlArchive{true, &item});
    EXPECT_EQ(Attr(item, "Phase"), "0.75");
    noPhase.SerializeSettings(YXmlArchive{false, &item});
    // Only the NoPhase variant may go without a phase record; passing null here throws.
    EXPECT_THROW(noPhase.BindParameters(&more[0], &more[1], &more[2], nullptr, YString(""), false), YException);
}

TEST(YAudioPluginHostSyncTest, LegacyLengthsAreShiftedAndTheLaterKeyWins) {
    // The plain key adds 4 to the stored number and the underscored one adds 3, so 5 gives 9 or 8.
    // With both present the underscored key decides; with neither, the index stays at 9 and the
    // result is false.
    struct Case {
        const char* plain;
        const char* underscored;
        int32 expected;
        bool found;
    } cases[] = {{"5", nullptr, 9, true}, {nullptr, "5", 8, true}, {"5", "5", 8, true}, {nullptr, nullptr, 9, false}};
    for (const Case& c : cases) {
        YAudioPluginHostSync sync;
        YXmlItem item;
        if (c.plain) item.SetAttribute(YString("parametersynclength"), YString(c.plain));
        if (c.underscored) item.SetAttribute(YString("parametersynclength_"), YString(c.underscored));
        EXPECT_EQ(sync.LoadLegacyLength(item), c.found);
        EXPECT_EQ(sync.lengthRecord.enumeration.value, c.expected);
    }
}

TEST(YAudioPluginHostSyncTest, AValueChangeUpdatesTheFactorAndTellsTheListeners) {
    struct Listener : YEventTarget {
        int calls = 0;
        YObject* sender = nullptr;
        void On(YOnNotifyParams* p) {
            ++calls;
            sender = p->sender;
        }
    } listener;
    YAudioPluginHostSync sync;
    sync.OnChange.AddHandler(&listener, &Listener::On);
    // Index 8 gives 2^(8 - 7) = 2, but only once OnValueChanged has run. The factor must be up to
    // date and the listener called once, with sync as the sender.
    sync.lengthRecord.enumeration.value = 8;
    YOnNotifyParams params{nullptr, &sync};
    sync.OnValueChanged(&params);
    EXPECT_EQ(sync.noteFactor, 2.0);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.sender, &sync);
}

}  // namespace
