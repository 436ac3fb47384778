/*
 * Checks who owns the bytes behind byte buffers, reference-counted holders and the 8-bit form of
 * strings. A YByteBuffer either owns a block or borrows outside memory through Attach, a
 * YSharedBuffer lets several holders use one such body until one of them writes, and
 * YString::ToAscii hands its bytes out as a shared buffer. The tests build on each other in that
 * order, comparing pointers to tell sharing from copying and contents to show that other holders
 * and outside memory stay unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YString.h"

namespace {

// The explicit length keeps zero bytes inside the content, which the terminator checks further
// down rely on. An empty buffer has a null Data(), and a std::string must not be built from a null
// pointer, hence the separate branch.
std::string Bytes(const YByteBuffer& b) {
    return b.Data() ? std::string(reinterpret_cast<const char*>(b.Data()), static_cast<size_t>(b.Size()))
                    : std::string();
}

std::string Bytes(const YSharedBuffer& b) {
    return Bytes(b.Buffer());
}

// Resize has to come before the copy because it supplies the block that memcpy fills. For an empty
// string the copy is skipped, as Data() is null at size 0.
YByteBuffer Owning(const std::string& bytes) {
    YByteBuffer b;
    b.Resize(static_cast<int32>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(b.Data(), bytes.data(), bytes.size());
    return b;
}

// --- YByteBuffer ----------------------------------------------------------------

TEST(YByteBuffer, NewBufferIsEmptyAndOwned) {
    YByteBuffer b;
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_FALSE(b.IsBorrowed());
}

TEST(YByteBuffer, ResizeKeepsTheLeadingBytes) {
    YByteBuffer b = Owning("abcdef");
    b.Resize(3);
    EXPECT_EQ(Bytes(b), "abc");
    // Growing from 3 back to 5 promises only the first three bytes. The two added ones have no
    // expected value, so the check below cuts the text to its prefix.
    b.Resize(5);
    EXPECT_EQ(b.Size(), 5);
    EXPECT_EQ(Bytes(b).substr(0, 3), "abc");
    b.Resize(0);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Data(), nullptr);
}

// Walks one buffer through owned, borrowed, borrowed again, owned and borrowed states, so each
// kind of transition happens at least once before the destructor runs.
TEST(YByteBuffer, BorrowedBytesAreNeverFreedOrReallocated) {
    uint8 outside[] = {'x', 'y', 'z', 'w'};
    {
        YByteBuffer b = Owning("old");
        b.Attach(outside, 4);  // frees the owned block (a leak otherwise)
        EXPECT_TRUE(b.IsBorrowed());
        EXPECT_EQ(b.Data(), outside);
        EXPECT_EQ(b.Size(), 4);
        b.Attach(outside + 1, 2);  // a borrowing buffer only forgets the old pointer
        EXPECT_EQ(Bytes(b), "yz");

        // Resizing a borrowing buffer makes an owned copy; the borrowed bytes stay.
        b.Resize(3);
        EXPECT_FALSE(b.IsBorrowed());
        EXPECT_NE(b.Data(), outside + 1);
        EXPECT_EQ(Bytes(b).substr(0, 2), "yz");
        // Writes into the owned copy; the final "xyzw" check would show a 'Q' if the buffer still
        // pointed into the outside array.
        b.Data()[0] = 'Q';
        // Borrowing again before the scope closes makes the destructor meet a borrowing buffer,
        // the case the last check is about.
        b.Attach(outside, 1);
    }  // the destructor leaves borrowed bytes alone
    EXPECT_EQ(std::string(reinterpret_cast<char*>(outside), 4), "xyzw");
}

TEST(YByteBuffer, CopiesOwnTheirBytes) {
    uint8 outside[] = {'a', 'b', 'c'};
    YByteBuffer borrowing;
    borrowing.Attach(outside, 3);
    YByteBuffer copy(borrowing);
    EXPECT_FALSE(copy.IsBorrowed());
    EXPECT_NE(copy.Data(), outside);
    EXPECT_EQ(Bytes(copy), "abc");

    // Assigning over an owned buffer frees its old block first.
    YByteBuffer target = Owning("previous");
    target.Assign(borrowing);
    EXPECT_EQ(Bytes(target), "abc");
    EXPECT_FALSE(target.IsBorrowed());
    // Self-assignment must not free the block before reading from it, or the source bytes would be
    // gone.
    target.Assign(target);
    EXPECT_EQ(Bytes(target), "abc");
    borrowing.Assign(borrowing);  // a borrowing buffer assigned to itself now owns a copy
    EXPECT_FALSE(borrowing.IsBorrowed());
    EXPECT_NE(borrowing.Data(), outside);
    EXPECT_EQ(Bytes(borrowing), "abc");

    target.Assign(YByteBuffer());
    EXPECT_EQ(target.Size(), 0);
    EXPECT_EQ(target.Data(), nullptr);
}

TEST(YByteBuffer, NegativeSizesAreRefused) {
    YByteBuffer b = Owning("keep");
    uint8 outside[1] = {0};
    // The unary plus turns each captureless lambda into a plain function pointer. Both entries
    // then have one type, which the braced list needs for its element type to be deduced.
    for (auto action :
         {+[](YByteBuffer&x, uint8*) { x.Resize(-1); }, +[](YByteBuffer&x, uint8*p) { x.Attach(p, -4); }}) {
        try {
            action(b, outside);
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), YException::kInvalidArgument);
        }
        // A refused size must leave the buffer as it was. The second action runs on the same
        // buffer as the first, so a partial change by either would show here.
        EXPECT_EQ(Bytes(b), "keep");
        EXPECT_FALSE(b.IsBorrowed());
    }
}

// --- YSharedBuffer --------------------------------------------------------------

TEST(YSharedBuffer, CopiesShareOneBodyUntilOneChanges) {
    YSharedBuffer a;
    // A new holder already counts itself as one user of an empty body; only Release, tested below,
    // brings a count of 0.
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(a.Size(), 0);
    EXPECT_FALSE(a.IsBorrowed());
    a.Resize(3);
    // Writable() is called while the count is 1, so the three bytes land in the body that b will
    // share afterwards.
    std::memcpy(a.Writable().Data(), "abc", 3);

    YSharedBuffer b(a);
    EXPECT_EQ(a.ReferenceCount(), 2);
    EXPECT_EQ(b.Data(), a.Data());

    // Writable() has to separate b before handing out the pointer. The count of 2 splits into two
    // bodies with a count of 1 each.
    b.Writable().Data()[0] = 'X';  // copy on write
    EXPECT_EQ(Bytes(a), "abc");
    EXPECT_EQ(Bytes(b), "Xbc");
    EXPECT_NE(b.Data(), a.Data());
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(b.ReferenceCount(), 1);

    const uint8* own = b.Data();
    b.MakeUnique();  // already its own: nothing happens
    EXPECT_EQ(b.Data(), own);
}

TEST(YSharedBuffer, MakeUniqueOfABorrowingBodyGivesAnOwnedCopy) {
    uint8 outside[] = {'l', 'i', 't'};
    YSharedBuffer a;
    // Attaching through Writable() makes the shared body itself a borrowing one, so b starts out
    // pointing at the same outside bytes as a.
    a.Writable().Attach(outside, 3);
    YSharedBuffer b = a;
    b.MakeUnique();
    EXPECT_TRUE(a.IsBorrowed());
    EXPECT_EQ(a.Data(), outside);
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_FALSE(b.IsBorrowed());
    EXPECT_EQ(Bytes(b), "lit");
    EXPECT_EQ(b.ReferenceCount(), 1);
}

TEST(YSharedBuffer, ResizeOfASharedBodyLeavesTheOtherHolderAlone) {
    YSharedBuffer a;
    a.Resize(4);
    std::memcpy(a.Writable().Data(), "data", 4);
    YSharedBuffer b = a;
    b.Resize(2);
    EXPECT_EQ(Bytes(a), "data");
    EXPECT_EQ(Bytes(b), "da");
}

TEST(YSharedBuffer, ReleaseLetsGoOnce) {
    YSharedBuffer a;
    a.Resize(1);
    // Three holders on one body: b leaves by Release, which gives 2, and c by assignment of a
    // fresh holder, which gives 1.
    YSharedBuffer b = a, c = a;
    EXPECT_EQ(a.ReferenceCount(), 3);
    b.Release();
    EXPECT_EQ(b.ReferenceCount(), 0);  // holds nothing now
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Data(), nullptr);
    b.Release();  // nothing to let go of
    EXPECT_EQ(a.ReferenceCount(), 2);
    c = YSharedBuffer();
    EXPECT_EQ(a.ReferenceCount(), 1);
    // The count is 1 here, so dropping the old body before taking the new one would destroy the
    // very body being assigned. The size check confirms it survived.
    a = a;
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(a.Size(), 1);

    b.Resize(2);  // a write gives an empty holder a fresh body
    EXPECT_EQ(b.ReferenceCount(), 1);
    EXPECT_EQ(b.Size(), 2);
}

// Each pass takes two references and drops them again, which makes 4 x 20000 x 2 = 160000
// increments and as many decrements. Updates that are not atomic could lose some and leave a count
// other than 1.
TEST(YSharedBuffer, HoldersOnSeveralThreadsKeepTheCountRight) {
    YSharedBuffer shared;
    shared.Resize(8);
    std::vector<std::thread> threads;
    for (int32 t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int32 i = 0; i < 20000; ++i) {
                YSharedBuffer copy(shared);
                YSharedBuffer another = copy;
            }
        });
    }
    // All threads must be joined before the count is read, since running ones still hold
    // references and use the local variable shared.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared.ReferenceCount(), 1);
}

// --- The 8-bit form of strings ---------------------------------------------------

TEST(YStringAscii, ABorrowedTextIsLentWithoutACopy) {
    static const char kLiteral[] = "abc";
    YString s(kLiteral);
    YSharedBuffer with = s.ToAscii(true);
    // The argument true includes the terminator: three letters and the closing zero make 4. The
    // literal already ends in a zero, so even this form can be lent.
    EXPECT_EQ(with.Size(), 4);
    EXPECT_EQ(with.Data(), reinterpret_cast<const uint8*>(kLiteral));
    EXPECT_TRUE(with.IsBorrowed());
    EXPECT_EQ(with.ReferenceCount(), 1);
    YSharedBuffer without = s.ToAscii(false);
    EXPECT_EQ(without.Size(), 3);
    EXPECT_EQ(without.Data(), reinterpret_cast<const uint8*>(kLiteral));

    // A change to the lent form copies it; the literal stays as it is.
    with.Writable().Resize(4);
    EXPECT_FALSE(with.IsBorrowed());
    EXPECT_EQ(std::string(kLiteral), "abc");
}

TEST(YStringAscii, OwnedTextKeepsTheLowByteOfEachBaseLetter) {
    const struct {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"\u00E9A", "eA"},                                    // é becomes e
        {u"\u01D5x", "Ux"},                                    // Ǖ becomes U
        {u"\u20AC", "\xAC"},                                   // no base letter: the low byte
        {u"\u00C6\u00DF", "\xC6\xDF"},                         // letters without a decomposition
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},  // a 0 unit is stored as it is
        {u"", ""},
    };
    for (const auto& c : cases) {
        // AppendChars takes a length, so the row with a 0 unit arrives whole, and the string holds
        // its own 16-bit text that cannot be lent as bytes.
        YString s;
        s.AppendChars(c.text.data(), static_cast<int32>(c.text.size()));
        ASSERT_FALSE(s.IsBorrowed());
        YSharedBuffer without = s.ToAscii(false);
        EXPECT_EQ(Bytes(without), c.bytes);
        EXPECT_FALSE(without.IsBorrowed());
        YSharedBuffer with = s.ToAscii(true);
        EXPECT_EQ(Bytes(with), c.bytes + std::string(1, '\0'));

        // One place more than the text, filled with '?'. With true the last place becomes 0; with
        // false it must still be '?', proving that nothing is written past the text.
        std::string out(c.bytes.size() + 1, '?');
        EXPECT_EQ(s.CopyToAscii(&out[0], true), static_cast<int32>(c.bytes.size()) + 1);
        EXPECT_EQ(out, c.bytes + std::string(1, '\0'));
        out.assign(c.bytes.size() + 1, '?');
        EXPECT_EQ(s.CopyToAscii(&out[0], false), static_cast<int32>(c.bytes.size()));
        EXPECT_EQ(out, c.bytes + "?");
    }
}

TEST(YStringAscii, EncodingABorrowedTextCopiesItsBytes) {
    // A borrowed byte reads as the character of the same value (U+00E9),
    // whose base letter is 'e'.
    YString s("caf\xE9");
    // Unlike ToAscii on a borrowed text, EncodeAscii gives an owned result, which lets the last
    // byte change from 0xE9 to 'e' without touching the literal.
    YSharedBuffer encoded = s.EncodeAscii(true);
    EXPECT_FALSE(encoded.IsBorrowed());
    EXPECT_EQ(Bytes(encoded), std::string("cafe\0", 5));
    char out[5];
    // Without the terminator out[4] is never set, so the string below is built from exactly four
    // characters.
    EXPECT_EQ(s.CopyToAscii(out, false), 4);
    EXPECT_EQ(std::string(out, 4), "cafe");
}

}  // namespace
