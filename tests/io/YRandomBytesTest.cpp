/*
 * Checks that a seed fixes the bytes written and that they reach the stream in pieces of at most
 * eight.
 */
#include "io/YRandomBytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/io/YTestStreams.h"

namespace {

TEST(YWriteRandomBytes, SequenceFromASeedInPiecesOfEight) {
    YTestMemoryStream s;
    YWriteRandomBytesFrom(s, 11, 1);
    // t = 1: state = 2 x 0xABCDEF12, then state x 214013 + 2531011 per piece.
    EXPECT_EQ(s.Bytes(), (std::vector<uint8>{87, 148, 192, 250, 20, 98, 4, 0, 190, 253, 80}));
    EXPECT_EQ(s.writes, (std::vector<int32>{8, 3}));

    YTestMemoryStream none;
    YWriteRandomBytesFrom(none, 0, 5);
    EXPECT_TRUE(none.writes.empty());

    YTestMemoryStream now;
    // Without a seed argument the bytes are not compared, just their number and the pieces, 8 + 8
    // + 4 = 20.
    YWriteRandomBytes(now, 20);
    EXPECT_EQ(now.Bytes().size(), 20u);
    EXPECT_EQ(now.writes, (std::vector<int32>{8, 8, 4}));
}

}  // namespace
