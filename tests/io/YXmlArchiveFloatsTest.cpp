/*
 * Checks how a float array passes through the attributes of an XML item in both directions. The
 * flag given to the archive selects saving (true) or loading (false), and an element's key is the
 * given name followed by the first index plus its position. Saving is checked on the item itself
 * or on its serialized text, loading on values read from parsed documents.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "io/YXmlArchive.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

TEST(YXmlArchiveFloats, SavesSixDecimalsUnderNumberedKeys) {
    YXmlItem item;
    LoadBytes(item, "<p/>");
    float values[32];
    // Multiples of a quarter are exact in binary, so the saved text is predictable: element 31 is
    // 31 * 0.25 = 7.75 and is written as 7.750000.
    for (int i = 0; i < 32; i++) values[i] = 0.25f * float(i);
    values[1] = 0.5f;
    values[2] = -1.0f;
    YXmlArchive{true, &item}.SerializeFloats32(values, S("Item"), 0);
    EXPECT_EQ(item.AttributeCount(), 32);
    EXPECT_EQ(U8(item.GetAttribute(S("Item1"), S(""))), "0.500000");
    EXPECT_EQ(U8(item.GetAttribute(S("Item2"), S(""))), "-1.000000");
    EXPECT_EQ(U8(item.GetAttribute(S("Item31"), S(""))), "7.750000");

    float three[3] = {1.0f, 2.0f, 3.0f};
    YXmlItem other;
    LoadBytes(other, "<p/>");
    YXmlArchive{true, &other}.SerializeFloats(three, 3, S("v"), 7);
    const std::string saved = SaveBytes(other, true);
    EXPECT_EQ(saved.substr(saved.find("<p")), "<p v7=\"1.000000\" v8=\"2.000000\" v9=\"3.000000\"/>\n");
}

TEST(YXmlArchiveFloats, LoadsAttributesOrChildrenAndZeroForTheRest) {
    YXmlItem item;
    LoadBytes(item,
              "<p Item0=\"1.5\" Item3=\"7\" Item5=\"abc\" Item6=\"\"><Item3 value=\"2.25\"/><ITEM4 value=\"-3\"/></p>");
    float values[32];
    // The 99 shows that loading overwrites: Item1 has neither attribute nor child and must come
    // back as 0, not 99.
    for (float& v : values) v = 99.0f;
    YXmlArchive{false, &item}.SerializeFloats32(values, S("Item"), 0);
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[3], 2.25f);  // the child wins over the attribute
    EXPECT_EQ(values[4], -3.0f);
    EXPECT_EQ(values[5], 0.0f);
    EXPECT_EQ(values[6], 0.0f);
    EXPECT_EQ(values[31], 0.0f);
}

TEST(YXmlArchiveFloats, FirstIndexShiftsTheKeysAndCountsBelowOneDoNothing) {
    YXmlItem item;
    LoadBytes(item, "<p k10=\"4\" k11=\"5\"/>");
    float values[2] = {0, 0};
    YXmlArchive{false, &item}.SerializeFloats(values, 2, S("k"), 10);
    EXPECT_EQ(values[0], 4.0f);
    EXPECT_EQ(values[1], 5.0f);
    // Counts of 0 and -1 must add no z keys, so the two attributes from the document remain. With
    // -1 even a null array is accepted.
    YXmlArchive{true, &item}.SerializeFloats(values, 0, S("z"), 0);
    YXmlArchive{true, &item}.SerializeFloats(nullptr, -1, S("z"), 0);
    EXPECT_EQ(item.AttributeCount(), 2);
}

TEST(YXmlArchiveFloats, AChildWithoutValueIsRefused) {
    YXmlItem item;
    LoadBytes(item, "<p><Item0/></p>");
    float values[32] = {};
    const YXmlArchive archive{false, &item};
    EXPECT_THROW(archive.SerializeFloats32(values, S("Item"), 0), YException);
}

}  // namespace
