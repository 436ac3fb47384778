/*
 * Checks that a preset manager can step through envelope presets that are stored compressed, and
 * that it wraps from the last one to the first. The test fills a document from two graphs,
 * compresses and saves it, then attaches a manager to a fresh graph. The kind string ties the two
 * halves together: it has to match the one used for the file path.
 */
#include <gtest/gtest.h>

#include "editors/presets/YEnvelopeGraphPresetManager.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

// Saves the graph's envelope as a named preset of the document's root.
void AddPreset(YXmlItem& root, YEnvelopeGraph& graph, const char* name) {
    YXmlItem* preset = root.AddSubItem(S("preset"));
    preset->SetAttribute(S("name"), S(name));
    graph.SavePreset(*preset);
}

TEST(YEnvelopeGraphPresetManager, StepsThroughCompressedEnvelopePresets) {
    YXmlItem root;
    root.SetName(S("yenvelopepresets"));
    YEnvelopeGraph a, b;
    a.Points().AddEndPoints(0.0, 1.0);
    b.Points().AddEndPoints(1.0, 0.0);
    b.Points().Add(0.5, 0.25);
    b.Points().Sort();
    AddPreset(root, a, "falling");
    AddPreset(root, b, "dip");
    // The return value is the number of presets compressed, here both.
    EXPECT_EQ(YCompressPresets(root), 2);
    YSavePresetFile(root, YPresetFilePath(S("yenvelope")));

    YEnvelopeGraph editor;
    YEnvelopeGraphPresetManager manager;
    manager.managed = &editor;
    manager.kind = S("yenvelope");
    EXPECT_TRUE(manager.LoadPresetByOffset(nullptr, 1));
    EXPECT_EQ(manager.currentIndex, 1);
    ASSERT_EQ(editor.Points().Count(), 3);
    EXPECT_EQ(editor.Points().Point(1).y, 0.25);

    // Index 1 plus 1 runs past the two presets and wraps to 0, the envelope with ends 0 and 1.
    EXPECT_TRUE(manager.LoadPresetByOffset(nullptr, 1));
    ASSERT_EQ(editor.Points().Count(), 2);
    EXPECT_EQ(editor.Points().Point(0).y, 0.0);
    EXPECT_EQ(editor.Points().Point(1).y, 1.0);
}

}  // namespace
