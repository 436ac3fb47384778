/*
 * Checks the content that stands for a preset in lists and trees, and the naming of a new preset.
 * A preview function fills a YSharedContent holder passed by reference; the tests hand in a null
 * holder, a shared one and an unshared one, read the pixels or text back, and release what they
 * hold. Sizes pass through the drawer's ResizeX and ResizeY, so a test can set a scale and expect
 * a matching bitmap. Naming takes a callback that asks for the text, which a script of answers
 * plays here.
 */
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "editors/presets/YPresetPreview.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "io/YXmlItem.h"

namespace {

// Narrows each character to a char, which is enough for the ASCII texts compared here.
std::string Text(const YString& v) {
    std::string out;
    for (int32 i = 0; i < v.Length(); ++i) out += char(v[i]);
    return out;
}

// The style scaling of the control a preview is made for.
struct ScaledStyle : YDrawer {
    double scaleX = 1.0;
    double scaleY = 1.0;
    // The cast cuts off fractions; the scales used here give whole numbers, such as 48 * 1.5 = 72.
    int32 ResizeX(int32 v) override { return int32(v * scaleX); }
    int32 ResizeY(int32 v) override { return int32(v * scaleY); }
};

// The bitmap belongs to the holder's content, so the reference must not be used after the holder
// is released. A wrong attachment kind is reported, but the bitmap is still read.
YBitmap& Image(YSharedContent* holder) {
    EXPECT_EQ(holder->data.attachmentKind, YContentData::kAttachmentOwned);
    return *holder->data.imageValue.bitmap;
}

// Expects four bytes for a pixel, in the order red, green, blue, alpha.
bool PixelIs(const YBitmap& b, int32 x, int32 y, const YColor& c) {
    const uint8* p = b.PixelAt(x, y);
    return p[0] == c.red && p[1] == c.green && p[2] == c.blue && p[3] == c.alpha;
}

TEST(YPresetPreviewTest, AColourPresetIsOneSwatchInTheStylesScale) {
    struct Case {
        double scaleX;
        int32 width;
    } cases[] = {{1.0, 48}, {1.5, 72}};
    for (const Case& c : cases) {
        YXmlItem preset;
        // The text holds two hex digits each for red, green, blue and alpha: 00, FF, 00, 80
        // becomes {0, 255, 0, 0x80}.
        preset.SetAttribute(YString("value"), YString("00FF0080"));
        ScaledStyle style;
        // Only the horizontal scale changes, so the height has to stay 24 in both cases.
        style.scaleX = c.scaleX;
        YSharedContent* holder = nullptr;
        ASSERT_TRUE(YColorPresetPreview(preset, holder, style));
        YBitmap& image = Image(holder);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, 24);
        for (int32 y = 0; y < 24; ++y)
            for (int32 x = 0; x < c.width; ++x)
                ASSERT_TRUE(PixelIs(image, x, y, YColor{0, 255, 0, 0x80}));
        YSharedContent::Release(holder);
    }
}

TEST(YPresetPreviewTest, AStylePresetShowsFourSwatchesOfItsValues) {
    YXmlItem preset;
    // Only the third swatch gets a value. The other three show the colour that ParseHex yields for
    // an empty text.
    preset.SetAttribute(YString("value2"), YString("FF000000"));
    ScaledStyle style;
    style.scaleY = 0.5;
    YSharedContent* holder = nullptr;
    YSharedContent::Create(holder);
    holder->data.SetText(YString("shared"));
    // A second reference makes the content shared. The preview must then put its picture into
    // another holder, or whoever uses the first would lose the text "shared".
    holder->AddRef();
    YSharedContent* other = holder;
    ASSERT_TRUE(YStylePresetPreview(preset, holder, style));
    EXPECT_NE(holder, other);
    EXPECT_EQ(Text(other->data.text), "shared");
    YBitmap& image = Image(holder);
    ASSERT_EQ(image.width, 96);
    ASSERT_EQ(image.height, 12);
    const YColor empty = YColor::ParseHex(YString());
    // The four swatches are 96 / 4 = 24 pixels wide, so x / 24 == 2 picks columns 48 to 71. The
    // vertical scale of 0.5 turns the height of 24 into 12.
    for (int32 x = 0; x < 96; ++x)
        for (int32 y = 0; y < 12; ++y)
            ASSERT_TRUE(PixelIs(image, x, y, x / 24 == 2 ? YColor{255, 0, 0, 0} : empty)) << x;
    YSharedContent::Release(holder);
    YSharedContent::Release(other);
}

// The name preview and the preset tree's item loader show the same.
TEST(YPresetPreviewTest, ANamePreviewNeedsANameAttribute) {
    // The lambdas give both functions one signature, so the same checks run on each.
    const std::function<bool(YXmlItem&, YSharedContent*&)> loaders[] = {
        [](YXmlItem& preset, YSharedContent*& holder) { return YNamePresetPreview(preset, holder); },
        [](YXmlItem& preset, YSharedContent*& holder) { return LoadPresetTreeItem(preset, holder, nullptr); },
    };
    for (const auto& load : loaders) {
        YSharedContent* holder = nullptr;
        YSharedContent::Create(holder);
        holder->data.SetText(YString("before"));
        // Kept to show that a refused preset leaves both the holder and its text as they were.
        YSharedContent* before = holder;
        YXmlItem nameless;
        EXPECT_FALSE(load(nameless, holder));
        EXPECT_EQ(holder, before);
        EXPECT_EQ(Text(holder->data.text), "before");

        struct Case {
            const char* name;
            const char* shown;
        } cases[] = {{"", "Unnamed preset"}, {"Bright", "Bright"}};
        for (const Case& c : cases) {
            YXmlItem preset;
            preset.SetAttribute(YString("name"), YString(c.name));
            // Goes through the bitmap setter first, so the flags check below shows that loading a
            // name leaves text as the only kind of content.
            holder->data.SetBitmap(nullptr);
            ASSERT_TRUE(load(preset, holder));
            EXPECT_EQ(Text(holder->data.text), c.shown);
            EXPECT_EQ(holder->data.flags, YContentData::kText);
            EXPECT_EQ(holder->count.load(), 1);
        }
        YSharedContent::Release(holder);
    }
}

TEST(YPresetPreviewTest, NamingOffersTheNextNumberAndAsksAgainForAnEmptyName) {
    // The index counts from zero and the name from one.
    EXPECT_EQ(Text(YProposedPresetName(3)), "Preset 4");

    // Answers in turn: {ok, text entered}.
    struct Script {
        std::vector<std::pair<bool, std::string>> answers;
        std::vector<std::string> offered;
        std::vector<std::string> prompts;
        size_t next = 0;
        // Notes the offered text before overwriting it with the answer. Using at() makes one
        // question too many throw, so a loop that keeps asking ends the test instead of hanging
        // it.
        bool Ask(const YString& prompt, YString& text) {
            prompts.push_back(Text(prompt));
            offered.push_back(Text(text));
            const auto& a = answers.at(next++);
            text = YString(a.second.c_str());
            return a.first;
        }
    };
    // An accepted empty name asks again and offers that empty text, not "Preset 4" a second time.
    // Cancelling gives up, even if text was entered, and leaves the preset without a name.
    struct Case {
        std::vector<std::pair<bool, std::string>> answers;
        bool result;
        std::string name;
        std::vector<std::string> offered;
    } cases[] = {
        {{{true, "Warm"}}, true, "Warm", {"Preset 4"}},
        {{{true, ""}, {false, ""}}, false, "<none>", {"Preset 4", ""}},
        {{{true, ""}, {true, "Late"}}, true, "Late", {"Preset 4", ""}},
        {{{false, "ignored"}}, false, "<none>", {"Preset 4"}},
    };
    for (const Case& c : cases) {
        Script script;
        script.answers = c.answers;
        YXmlItem preset;
        const bool result = YNameNewPreset(preset, 3, false, [&](const YString& p, YString& t) { return script.Ask(p, t); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Text(preset.GetAttribute(YString("name"), YString("<none>"))), c.name);
        EXPECT_EQ(script.offered, c.offered);
        // Every scripted answer was used, so the naming did not stop asking early either.
        EXPECT_EQ(script.next, c.answers.size());
        for (const std::string& p : script.prompts) EXPECT_EQ(p, "Enter name of the new preset");
    }

    YXmlItem named;
    named.SetAttribute(YString("name"), YString("Kept"));
    bool asked = false;
    // The callback sets asked and accepts at once. With the replace argument true, a preset that
    // has a name keeps it and no question is put.
    EXPECT_TRUE(YNameNewPreset(named, 0, true, [&](const YString&, YString&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(Text(named.GetAttribute(YString("name"), YString())), "Kept");
}

}  // namespace
