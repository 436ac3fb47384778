#include "core/YAttachmentTable.h"

#include <gtest/gtest.h>

namespace {

// Counts its deletions, so that a double delete or a leak shows.
struct Counted : YObject {
    explicit Counted(int* deletions) : deletions_(deletions) {}
    ~Counted() override { ++*deletions_; }
    int* deletions_;
};

constexpr int32 Key(char a, char b, char c, char d) {
    return int32((uint32(uint8(a)) << 24) | (uint32(uint8(b)) << 16) | (uint32(uint8(c)) << 8) | uint8(d));
}

TEST(YAttachmentTableTest, HomeSlotIsTheXorOfTheKeyBytes) {
    struct {
        int32 key;
        int home8;
        int home16;
    } cases[] = {
        {0x49485449, 4, 12}, {0, 0, 0}, {0x01020304, 4, 4}, {-2, 1, 1}, {0x000000FF, 7, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.home8, YAttachmentTable<8>::HomeSlot(c.key)) << std::hex << c.key;
        EXPECT_EQ(c.home16, YAttachmentTable<16>::HomeSlot(c.key)) << std::hex << c.key;
    }
}

TEST(YAttachmentTableTest, CollidingKeysProbeOnwardAndWrap) {
    YAttachmentTable<8> table;
    // Three keys whose home slot is 7: the second and third wrap to 0 and 1.
    const int32 a = 0x07, b = 0x0700, c = 0x0F08;
    ASSERT_EQ(7, table.HomeSlot(a));
    ASSERT_EQ(7, table.HomeSlot(b));
    ASSERT_EQ(7, table.HomeSlot(c));
    table.Add(a, 1, 10);
    table.Add(b, 1, 20);
    table.Add(c, 1, 30);
    EXPECT_EQ(7, table.Find(a));
    EXPECT_EQ(0, table.Find(b));
    EXPECT_EQ(1, table.Find(c));
    EXPECT_EQ(30, table.Slot(table.Find(c)).value);

    // Set overwrites the key where it stands; for a new key it takes the
    // first empty slot.
    table.Set(b, 1, 21);
    EXPECT_EQ(0, table.Find(b));
    EXPECT_EQ(21, table.Slot(0).value);
    table.Set(0x0F, 1, 40);  // home 7, first empty slot after the chain is 2
    EXPECT_EQ(2, table.Find(0x0F));

    // Add does not look for the key: a second entry lands behind the first.
    table.Add(a, 1, 11);
    EXPECT_EQ(a, table.Slot(3).key);
    EXPECT_EQ(11, table.Slot(3).value);
    EXPECT_EQ(7, table.Find(a));
}

TEST(YAttachmentTableTest, FindInAFullTableGivesUpAfterEverySlot) {
    YAttachmentTable<16> table;
    for (int32 k = 0; k < 16; ++k)
        table.Add(k << 8, 1, k);  // keys whose home slots are 0..15
    EXPECT_EQ(-1, table.Find(Key('n', 'o', 'n', 'e')));
    for (int32 k = 0; k < 16; ++k)
        EXPECT_EQ(k, table.Find(k << 8));
    // A full table refuses more without writing outside it.
    EXPECT_THROW(table.Add(0x7777, 1, 0), YException);
    EXPECT_THROW(table.Set(0x7777, 1, 0), YException);
    table.Set(3 << 8, 1, 99);  // an existing key is still replaced
    EXPECT_EQ(99, table.Slot(3).value);
}

TEST(YAttachmentTableTest, TheEmptyMarkIsRefusedAsAKey) {
    YAttachmentTable<8> table;
    EXPECT_THROW(table.Add(-1, 1, 5), YException);
    EXPECT_THROW(table.Set(-1, 1, 5), YException);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0, table.Slot(i).kind);
}

TEST(YAttachmentTableTest, OwnedObjectsAreDeletedOnceAndPlainPointersNever) {
    int deletions = 0;
    Counted outsider(&deletions);
    {
        YAttachmentTable<8> table;
        table.AddObject(Key('B', 'M', 'P', '1'), new Counted(&deletions));
        table.SetObject(Key('B', 'M', 'P', '2'), new Counted(&deletions));
        table.Add(Key('P', 'L', 'N', ' '), 1, reinterpret_cast<intptr_t>(&outsider));
        table.Add(Key('N', 'U', 'L', 'L'), 2, 0);  // an owned slot left empty
        table.Clear();
        EXPECT_EQ(2, deletions);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(-1, table.Slot(i).key);
            EXPECT_EQ(0, table.Slot(i).kind);
        }
        table.Clear();
        EXPECT_EQ(2, deletions);

        table.AddObject(Key('B', 'M', 'P', '3'), new Counted(&deletions));
    }  // the destructor clears
    EXPECT_EQ(3, deletions);
}

}  // namespace
