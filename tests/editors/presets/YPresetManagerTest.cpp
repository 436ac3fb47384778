/*
 * Checks how a preset manager steps through the presets of a file and loads one into its managed
 * object, and how a step sequence is written to and read from a preset element. The manager hands
 * each preset to the YLoadPresetInto overload for its managed type, here one that notes values and
 * controls in a Recorder or fails on demand. Stepping reads the file for the manager's kind, so a
 * test writes that file first. The manager's currentIndex is the shared state: a step moves it,
 * while an exception or a file without presets leaves it alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "editors/presets/YPresetManager.h"
#include "editors/presets/YStepSequencePreset.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

// A managed object that records what it was given.
struct Recorder {
    std::vector<std::string> values;
    std::vector<YObject*> controls;
    bool refuse = false;
    bool fail = false;
};

// Failure and refusal both leave before anything is recorded, so an empty values list proves that
// no preset arrived. If both flags are set, the exception wins.
bool YLoadPresetInto(Recorder& recorder, YXmlItem& preset, YObject* control) {
    if (recorder.fail)
        throw YException(YString(), S("Could not acquire mutex."), 0);
    if (recorder.refuse)
        return false;
    recorder.values.push_back(Attr(preset, "value"));
    recorder.controls.push_back(control);
    return true;
}

// Points the manager at the Recorder beside it, so the struct has to stay where it was built.
// WriteFile uses the same kind as the constructor; with another kind the manager would look for a
// different file.
struct Manager {
    Recorder editor;
    YPresetManagerT<Recorder> manager;
    Manager() {
        manager.managed = &editor;
        manager.kind = S("ycolor");
    }
    void WriteFile(const std::string& xml) { ytest::WriteFile(U8(YPresetFilePath(S("ycolor"))), Quoted(xml)); }
    std::string Last() const { return editor.values.empty() ? std::string() : editor.values.back(); }
};

// Each value is the preset's zero-based index plus one, so Last() tells which index was loaded:
// "2" means index 1.
const char* kFive =
    "<r><preset name='a' value='1'/><preset name='b' value='2'/><preset name='c' value='3'/>"
    "<preset name='d' value='4'/><preset name='e' value='5'/></r>";

TEST(YPresetManager, StepsWrapAroundThePresetsOfTheFile) {
    // The expected index is start plus step, wrapped into 0 to count - 1 even for starts far
    // outside it. With 7, 1, 3 the sum 8 leaves 2; with -5, 1, 3 the sum -4 wraps up to 2, where a
    // plain C++ remainder would give -1.
    struct Case {
        int32 start;
        int32 step;
        int32 count;
        int32 expected;
    } cases[] = {
        {0, 1, 5, 1}, {0, -1, 5, 4}, {4, 1, 5, 0}, {1, -1, 5, 0}, {7, 1, 3, 2}, {7, -1, 3, 0},
        {0, 1, 1, 0}, {0, -1, 1, 0}, {-1000, 1, 3, 0}, {-1, -1, 3, 1}, {-5, 1, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YPresetStepIndex(c.start, c.step, c.count), c.expected)
            << c.start << " " << c.step << " " << c.count;
    // With no presets there is no valid index to return, so a count of zero throws.
    EXPECT_THROW(YPresetStepIndex(0, 1, 0), YException);
}

TEST(YPresetManager, NextAndPreviousLoadTheNeighboursAndMoveTheIndex) {
    Manager m;
    m.WriteFile(kFive);
    EXPECT_TRUE(m.manager.LoadPresetByOffset(nullptr, 1));
    EXPECT_EQ(m.Last(), "2");
    EXPECT_EQ(m.manager.currentIndex, 1);

    // Back to the first preset, so that the step of -1 has to wrap to index 4. The step forward
    // after it then wraps from 4 to 0.
    m.manager.currentIndex = 0;
    EXPECT_TRUE(m.manager.LoadPresetByOffset(nullptr, -1));
    EXPECT_EQ(m.Last(), "5");
    EXPECT_EQ(m.manager.currentIndex, 4);
    EXPECT_TRUE(m.manager.LoadPresetByOffset(nullptr, 1));
    EXPECT_EQ(m.Last(), "1");
    EXPECT_EQ(m.manager.currentIndex, 0);
}

TEST(YPresetManager, ClickHandlersPassTheClickedButtonOn) {
    Manager m;
    m.WriteFile("<r><preset name='a' value='1'/></r>");
    YCaptionButton button(S("presetnext"), nullptr);
    // The last member is the clicked button, which has to reach the loader as its control
    // argument.
    YPresetManagerT<Recorder>::ClickParams click{nullptr, nullptr, &button};
    m.manager.OnNextPreset(&click);
    m.manager.OnPreviousPreset(&click);
    // One preset: both load it again.
    EXPECT_EQ(m.editor.values, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(m.editor.controls, (std::vector<YObject*>{&button, &button}));
    EXPECT_EQ(m.manager.currentIndex, 0);
}

TEST(YPresetManager, StepsVisitFoldersInDocumentOrder) {
    Manager m;
    m.WriteFile(
        "<r><preset name='a' value='1'/><Directory Name='x'><preset name='b' value='2'/>"
        "<Directory Name='y'><preset name='c' value='3'/></Directory></Directory><preset name='d' value='4'/></r>");
    // Starting one before the first preset makes the first step land on index 0. Five steps over
    // four presets then show the wrap back to "1".
    m.manager.currentIndex = -1;
    for (int i = 0; i < 5; i++)
        m.manager.LoadPresetByOffset(nullptr, 1);
    EXPECT_EQ(m.editor.values, (std::vector<std::string>{"1", "2", "3", "4", "1"}));
}

TEST(YPresetManager, FilesWithoutPresetsStepNowhere) {
    // In turn: no file at all, a folder without presets, text that is not XML, and a document cut
    // off inside a tag. None of them may throw out of a step.
    const char* files[] = {nullptr, "<r><Directory Name='x'/></r>", "not xml <", "<r><preset name='a'"};
    for (const char* file : files) {
        Manager m;
        if (file)
            m.WriteFile(file);
        // A start other than 0 tells an untouched index from one that was reset.
        m.manager.currentIndex = 3;
        EXPECT_FALSE(m.manager.LoadPresetByOffset(nullptr, 1)) << (file ? file : "missing");
        EXPECT_EQ(m.manager.currentIndex, 3);
        EXPECT_TRUE(m.editor.values.empty());
    }
}

TEST(YPresetManager, AFailingLoadKeepsTheIndex) {
    Manager m;
    m.WriteFile(kFive);
    m.editor.fail = true;
    // The index moves only after the load has returned, so a later step starts again from the same
    // preset.
    EXPECT_THROW(m.manager.LoadPresetByOffset(nullptr, 1), YException);
    EXPECT_EQ(m.manager.currentIndex, 0);

    // A refused preset still counts as a step: its result is not examined.
    m.editor.fail = false;
    m.editor.refuse = true;
    EXPECT_TRUE(m.manager.LoadPresetByOffset(nullptr, 1));
    EXPECT_EQ(m.manager.currentIndex, 1);
}

TEST(YPresetManager, CompressedPresetsLoadLikeTheirPlainForm) {
    Manager m;
    auto root = Doc("<r><preset name='a' value='AABBCCDD'/><preset name='b' value='00112233'/></r>");
    EXPECT_EQ(YCompressPresets(*root), 2);
    // The content stays packed although the attribute now says 0. The second load must still
    // expand it, so a value of 0 does not mark a preset as plain.
    root->Child(1)->SetAttribute(S("compressed"), S("0"));
    EXPECT_TRUE(m.manager.LoadPreset(*root->Child(0), nullptr));
    EXPECT_TRUE(m.manager.LoadPreset(*root->Child(1), nullptr));
    EXPECT_EQ(m.editor.values, (std::vector<std::string>{"AABBCCDD", "00112233"}));

    // Loading leaves the stored element compressed.
    EXPECT_EQ(root->Child(0)->AttributeCount(), 2);
    // LoadPreset is given an element and not a position, so it leaves the index at 0 even after
    // loading the second preset.
    EXPECT_EQ(m.manager.currentIndex, 0);
}

TEST(YPresetManager, BrokenPresetsAndRefusalsLoadNothing) {
    Manager m;
    auto root = Doc("<r><preset name='a' compressed='1'>XYZ</preset><preset name='b' value='1'/></r>");
    // The content cannot be expanded, and the exception comes before the loader is called: the
    // Recorder would accept a preset at this point, yet its values stay empty.
    EXPECT_THROW(m.manager.LoadPreset(*root->Child(0), nullptr), YException);
    m.editor.refuse = true;
    // A direct load passes the loader's refusal on as false, unlike LoadPresetByOffset, which
    // returns true for a refused preset.
    EXPECT_FALSE(m.manager.LoadPreset(*root->Child(1), nullptr));
    EXPECT_TRUE(m.editor.values.empty());

    // Without a managed object there is nothing to load into, so this throws instead of returning
    // false.
    YPresetManagerT<Recorder> unset;
    EXPECT_THROW(unset.LoadPreset(*root->Child(1), nullptr), YException);
}

TEST(YPresetManager, ConstructionDefaults) {
    YPresetManagerT<Recorder> manager;
    EXPECT_EQ(manager.kind.Length(), 0);
    EXPECT_EQ(manager.exchangeAddress.Length(), 0);
    EXPECT_EQ(manager.exchangeInterval, 7);
    // A fresh manager counts as standing on the first preset, so its first step forward loads the
    // second.
    EXPECT_EQ(manager.currentIndex, 0);
    EXPECT_EQ(manager.managed, nullptr);
    EXPECT_EQ(manager.presetLoaded.HandlerCount(), 0);
}

// --- Step sequence payload ---

TEST(YStepSequencePreset, SavesCountAndValuesAndLoadsThemBack) {
    float values[32];
    // Quarters are exact both as floats and in six decimals, so the values can be compared for
    // equality after the trip through text. Item5 is 5 / 4, written as 1.250000.
    for (int i = 0; i < 32; i++) values[i] = float(i) / 4.0f;
    YXmlItem preset;
    preset.SetName(S("preset"));
    YStepSequencePreset::Save(preset, 16, values);
    EXPECT_EQ(Attr(preset, "Count"), "16");
    EXPECT_EQ(Attr(preset, "Item5"), "1.250000");

    int32 count = 0;
    float loaded[32] = {};
    YStepSequencePreset::Load(preset, count, loaded);
    EXPECT_EQ(count, 16);
    // All 32 values come back although the count is 16: the steps beyond the count are saved too.
    for (int i = 0; i < 32; i++) EXPECT_EQ(loaded[i], values[i]);
}

TEST(YStepSequencePreset, MissingCountKeepsTheStepsAndMissingValuesReadZero) {
    auto preset = Doc("<preset name='s' Item0='0.5' Item6='1'/>");
    int32 count = 12;
    float values[32];
    // Filling with 7 shows that a missing item is written as 0 and not just left as it was.
    for (float& v : values) v = 7.0f;
    YStepSequencePreset::Load(*preset, count, values);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(values[0], 0.5f);
    EXPECT_EQ(values[5], 0.0f);
    EXPECT_EQ(values[6], 1.0f);

    // A count that can be read is clamped to 2 through 32: "33" gives 32, and "1" and "-5" give 2.
    struct Case {
        const char* count;
        int32 loaded;
    } cases[] = {{"100", 32}, {"33", 32}, {"1", 2}, {"-5", 2}, {"2", 2}, {"32", 32}};
    for (const Case& c : cases) {
        auto preset = Doc(std::string("<preset Count='") + c.count + "'/>");
        int32 n = 12;
        YStepSequencePreset::Load(*preset, n, values);
        EXPECT_EQ(c.loaded, n) << c.count;
    }

    // This number does not fit an int32. The load throws before it assigns the count, which keeps
    // its 12.
    auto huge = Doc("<preset Count='99999999999'/>");
    EXPECT_THROW(YStepSequencePreset::Load(*huge, count, values), YException);
    EXPECT_EQ(count, 12);
}

}  // namespace
