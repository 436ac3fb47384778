/*
 * Exercises YString in its two states, a borrowed pointer to 8-bit text and a reference-counted
 * body of 16-bit characters, and the changes that lead from one to the other. The tests read the
 * state through IsBorrowed, BorrowedText, OwnedChars, ReferenceCount and BlockBytes, and compare
 * characters through U16. A common pattern is to keep a second holder or a saved body pointer,
 * make one change, and then check who holds which body. Calls that must fail can go through
 * Thrown, so that the code and message can be checked together with the string left behind.
 */
#include "core/YString.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// Runs f and returns the exception it throws; fails when it throws none.
template <typename F>
YException Thrown(F f) {
    try {
        f();
    } catch (const YException& e) {
        return e;
    }
    // ADD_FAILURE records the failure without leaving the function, so a value must still be
    // returned. Its code -1 matches none of the codes the callers expect.
    ADD_FAILURE() << "no YException thrown";
    return YException(YString(), YString(), -1);
}

}  // namespace

TEST(YString, BorrowsLiteralWithoutCopy) {
    // The string keeps this very address, so the array has to outlive each string that borrows it.
    static const char kText[] = "abc";
    YString s(kText);
    EXPECT_TRUE(s.IsBorrowed());
    EXPECT_EQ(s.BorrowedText(), kText);
    EXPECT_EQ(s.OwnedChars(), nullptr);
    EXPECT_EQ(s.Length(), 3);
    // There is no body yet, hence no block to measure.
    EXPECT_EQ(s.BlockBytes(), 0);
    EXPECT_EQ(U16(s), u"abc");

    YString copy(s);
    EXPECT_TRUE(copy.IsBorrowed());
    EXPECT_EQ(copy.BorrowedText(), kText);
}

TEST(YString, EmptyStringsShareTheOneEmptyText) {
    YString byDefault;
    // The cast gives the null the type const char*, which selects the constructor for 8-bit text.
    YString fromNull(static_cast<const char*>(nullptr));
    YString fromNullText = YString::FromText(nullptr);
    YString fromNullWide = YString::FromWide(nullptr);
    YString fromNullWchar = YString::FromWcharText(nullptr);
    // This one owns a body first, so Clear has to give that up and return to the common empty
    // text, not just set the length to zero.
    YString cleared = YString::FromText("xyz");
    cleared.Clear();
    for (const YString* s : {&byDefault, &fromNull, &fromNullText, &fromNullWide, &fromNullWchar, &cleared}) {
        EXPECT_TRUE(s->IsBorrowed());
        EXPECT_EQ(s->Length(), 0);
        // Compares addresses, not contents: an empty string with a text pointer of its own would
        // fail here.
        EXPECT_EQ(s->BorrowedText(), byDefault.BorrowedText());
    }
}

TEST(YString, MovingHandsOverTheBodyAndLeavesTheSourceEmpty) {
    YString owned = YString::FromText("abc");
    // The saved address identifies the body; finding it again after the move proves that no
    // characters were copied.
    const char16* chars = owned.OwnedChars();
    YString moved(std::move(owned));
    EXPECT_EQ(moved.OwnedChars(), chars);
    EXPECT_EQ(moved.ReferenceCount(), 1);
    EXPECT_TRUE(owned.IsBorrowed());
    EXPECT_EQ(owned.Length(), 0);

    // Assignment releases the target's body; a shared one survives in its
    // other holder.
    YString other = YString::FromText("xyz");
    YString holder(other);
    // "xyz" had two holders, other and holder. The assignment drops one of them, so the count
    // falls to 1 instead of the body being freed.
    other = std::move(moved);
    EXPECT_EQ(other.OwnedChars(), chars);
    EXPECT_EQ(holder.ReferenceCount(), 1);
    EXPECT_EQ(U16(holder), u"xyz");
    EXPECT_EQ(moved.Length(), 0);

    // A borrowed text moves as borrowed; moving into itself changes nothing.
    YString literal("lit");
    YString target(std::move(literal));
    EXPECT_TRUE(target.IsBorrowed());
    EXPECT_EQ(U16(target), u"lit");
    // The alias makes source and target the same object without spelling out a self-move, which
    // compilers may warn about. Releasing the target first would destroy the text about to be
    // taken.
    YString& self = other;
    other = std::move(self);
    EXPECT_EQ(U16(other), u"abc");
    EXPECT_EQ(other.ReferenceCount(), 1);

    // The moved-from string is an ordinary empty string again.
    owned.AppendText("again");
    EXPECT_EQ(U16(owned), u"again");
}

TEST(YString, BlockIsSmallestPowerOfTwoHoldingTextAndHeader) {
    // Block bytes: smallest power of two >= 2 * (length + 1) + 8.
    struct Case { int length; int block; } cases[] = {
        {0, 16}, {3, 16}, {4, 32}, {11, 32}, {12, 64}, {27, 64},
        {28, 128}, {59, 128}, {60, 256}, {123, 256}, {124, 512},
    };
    for (const Case& c : cases) {
        std::string text(static_cast<size_t>(c.length), 'q');
        YString s = YString::FromText(text.c_str());
        // Holds for length 0 too: FromText of an empty, non-null text makes a body, while a null
        // gives the borrowed empty text.
        EXPECT_FALSE(s.IsBorrowed());
        EXPECT_EQ(s.Length(), c.length);
        EXPECT_EQ(s.BlockBytes(), c.block) << "length " << c.length;
        EXPECT_EQ(s.OwnedChars()[c.length], 0) << "terminator";
    }
}

TEST(YString, ExactBodyIsSizedForItsTextAndGrowsByTheRule) {
    // Blocks of 16n + 8 bytes: what the allocator hands out without waste.
    struct Case { int length; int block; } cases[] = {
        {1, 24}, {7, 24}, {8, 40}, {15, 40}, {30, 72}, {300, 616},
    };
    for (const Case& c : cases) {
        const std::u16string text(static_cast<size_t>(c.length), u'q');
        YString s = YString::FromCharsExact(reinterpret_cast<const char16*>(text.data()), c.length);
        EXPECT_EQ(U16(s), text);
        EXPECT_EQ(s.BlockBytes(), c.block) << "length " << c.length;
        EXPECT_EQ(s.OwnedChars()[c.length], 0) << "terminator";
        EXPECT_EQ(s.ReferenceCount(), 1);
    }
    // A null pointer is accepted when the count is 0, and gives a borrowed string. With a positive
    // count there would be characters to read, so it throws.
    EXPECT_TRUE(YString::FromCharsExact(nullptr, 0).IsBorrowed());
    EXPECT_THROW(YString::FromCharsExact(nullptr, 3), YException);
    EXPECT_THROW(YString::FromCharsExact(u"abc", -1), YException);

    // Edits within the body keep it; growth beyond it takes the usual block.
    const std::u16string thirty(30, u'x');
    YString s = YString::FromCharsExact(reinterpret_cast<const char16*>(thirty.data()), 30);
    // The second holder forces Delete to build a new body for s. The 29 characters left need 68
    // bytes, which the power-of-two rule rounds to 128 rather than the exact 72.
    YString copy(s);
    s.Delete(0, 1);
    EXPECT_EQ(copy.Length(), 30);
    EXPECT_EQ(s.BlockBytes(), 128) << "a shared body is copied by the rule";
    YString unique = copy;
    // Drops the other reference, so that unique is the sole holder of the 72-byte block and may
    // edit it in place.
    copy = YString();
    unique.Delete(0, 1);
    // 29 + 2 = 31 characters need 2 * 32 + 8 = 72 bytes, the whole block. One more needs 74, and
    // the growth then follows the power-of-two rule.
    unique.AppendText("ab");
    EXPECT_EQ(unique.Length(), 31);
    EXPECT_EQ(unique.BlockBytes(), 72);
    unique.AppendText("c");
    EXPECT_EQ(unique.BlockBytes(), 128);
    EXPECT_EQ(U16(unique), std::u16string(29, u'x') + u"abc");
}

TEST(YString, RoundUpToPowerOfTwo) {
    // Zero and negative values come back unchanged, and so do exact powers of two.
    struct Case { int32 v, expected; } cases[] = {
        {-5, -5}, {0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {10, 16}, {16, 16},
        {17, 32}, {130, 256}, {0x40000000, 0x40000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YRoundUpToPowerOfTwo(c.v), c.expected) << c.v;
    // The next power of two, 0x80000000, does not fit in an int32, so the call throws instead of
    // wrapping to a negative size.
    EXPECT_THROW(YRoundUpToPowerOfTwo(0x40000001), YException);
}

TEST(YString, BorrowedOwnedSharedDetached) {
    static const char kText[] = "abc";
    YString s(kText);

    // A change that adds nothing still moves a borrowed string to a body.
    s.AppendText("");
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(s.BlockBytes(), 16);
    EXPECT_EQ(s.ReferenceCount(), 1);
    EXPECT_EQ(U16(s), u"abc");
    EXPECT_STREQ(kText, "abc");

    // A copy shares the body.
    YString copy(s);
    EXPECT_EQ(copy.OwnedChars(), s.OwnedChars());
    EXPECT_EQ(s.ReferenceCount(), 2);

    // Changing the copy detaches it; the first keeps its text and body.
    const char16* firstChars = s.OwnedChars();
    copy.AppendText("d");
    EXPECT_NE(copy.OwnedChars(), s.OwnedChars());
    EXPECT_EQ(s.OwnedChars(), firstChars);
    EXPECT_EQ(s.ReferenceCount(), 1);
    EXPECT_EQ(copy.ReferenceCount(), 1);
    EXPECT_EQ(U16(s), u"abc");
    EXPECT_EQ(U16(copy), u"abcd");

    // Assignment shares too; releasing one leaves the other intact.
    {
        YString third;
        third = copy;
        EXPECT_EQ(copy.ReferenceCount(), 2);
    }
    EXPECT_EQ(copy.ReferenceCount(), 1);
    EXPECT_EQ(U16(copy), u"abcd");
}

TEST(YString, UniqueBodyGrowsInPlaceAndNeverShrinks) {
    YString s = YString::FromText("abc");
    s.AppendText("defghij");  // 10 characters need 32 bytes
    EXPECT_EQ(s.BlockBytes(), 32);
    EXPECT_EQ(s.ReferenceCount(), 1);
    // The one character left would fit in 16 bytes, yet the block stays at 32.
    s.Delete(0, 9);
    EXPECT_EQ(U16(s), u"j");
    EXPECT_EQ(s.BlockBytes(), 32);
    // A smaller reservation keeps a unique string's characters.
    s.AppendText("klm");
    s.Reserve(2);
    EXPECT_EQ(U16(s), u"jklm");
}

TEST(YString, ReserveOfBorrowedOrSharedKeepsWhatFits) {
    YString borrowed("abcdef");
    // The reservation counts the terminator. Room for 3 units holds two characters and the final
    // zero, so "abcdef" is cut to "ab".
    borrowed.Reserve(3);
    EXPECT_EQ(U16(borrowed), u"ab");
    EXPECT_EQ(borrowed.OwnedChars()[2], 0);

    YString owned = YString::FromText("abcdef");
    YString shared(owned);
    // The cut falls on the new body made for shared. The first holder keeps all six characters and
    // becomes sole owner again.
    shared.Reserve(4);
    EXPECT_EQ(U16(shared), u"abc");
    EXPECT_EQ(U16(owned), u"abcdef");
    EXPECT_EQ(owned.ReferenceCount(), 1);
}

TEST(YString, EightBitTextWidensAsUnsignedBytes) {
    // Both outer bytes are above 0x7F. Where char is signed, widening without a cast to unsigned
    // would turn 0xE9 into 0xFFE9.
    static const char kLatin[] = "\xE9t\xFF";
    const std::u16string expected = u"\u00E9t\u00FF";
    EXPECT_EQ(U16(YString(kLatin)), expected);
    EXPECT_EQ(U16(YString::FromText(kLatin)), expected);
    YString assigned;
    assigned.AssignText(kLatin);
    EXPECT_EQ(U16(assigned), expected);
    EXPECT_EQ(U16(YString().AppendText(kLatin)), expected);
    EXPECT_EQ(U16(YString().AppendBytes(kLatin, 3)), expected);

    // Filled with ones so that the final zero can come only from CopyTo. Three characters and the
    // terminator make 4 units, or 8 bytes.
    char16 out[4] = {1, 1, 1, 1};
    EXPECT_EQ(YString(kLatin).CopyTo(out, true), 8);
    EXPECT_EQ(std::u16string(out), expected);
}

TEST(YString, ConstructionFromOtherTexts) {
    EXPECT_EQ(U16(YString::FromWide(u"h\u20ACllo")), u"h\u20ACllo");
    YString w;
    w.InitWide(u"xy");
    EXPECT_EQ(U16(w), u"xy");
    EXPECT_FALSE(w.IsBorrowed());

    // Each wide character is cut to its low 16 bits, so 0x1F600 becomes 0xF600 and not a surrogate
    // pair. Where wchar_t has 16 bits, the cast here already cuts it.
    const wchar_t wide[] = {L'a', static_cast<wchar_t>(0x1F600), L'b', 0};
    EXPECT_EQ(U16(YString::FromWcharText(wide)), std::u16string({u'a', char16(0xF600), u'b'}));

    YString c = YString::FromChar(u'Z');
    EXPECT_EQ(U16(c), u"Z");
    // A zero character reads as the terminator, so the result has length 0 but still owns a body,
    // unlike a default string.
    YString zero = YString::FromChar(0);
    EXPECT_FALSE(zero.IsBorrowed());
    EXPECT_EQ(zero.Length(), 0);
    EXPECT_EQ(zero.OwnedChars()[0], 0);
}

TEST(YString, AssignLiteralAndText) {
    static const char kLiteral[] = "lit";
    YString s = YString::FromText("owned");
    YString other(s);
    // Assigning a literal gives up the shared body and borrows again, which leaves other as sole
    // holder. AssignText below copies the same characters into a body instead.
    s.AssignLiteral(kLiteral);
    EXPECT_EQ(s.BorrowedText(), kLiteral);
    EXPECT_EQ(other.ReferenceCount(), 1);
    s.AssignText(kLiteral);
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(U16(s), u"lit");
}

TEST(YString, AppendVariants) {
    const char16 dash = u'-';
    YString s("a");
    // Each call returns the string itself, so the chain works on s from left to right. The first
    // Append already takes it from borrowed to owned.
    s.Append(YString("bc")).AppendChars(u"de", 2).AppendRepeated(&dash, 3).AppendNewline();
    s += YString::FromWide(u"\u00E9");
    EXPECT_EQ(U16(s), u"abcde---\n\u00E9");
    EXPECT_EQ(s.OwnedChars()[s.Length()], 0);

    // The count decides where the bytes end, so the zero in the middle is copied as a character.
    const char bytes[] = {'x', 0, 'y'};
    EXPECT_EQ(U16(YString().AppendBytes(bytes, 3)), std::u16string({u'x', 0, u'y'}));
    EXPECT_EQ(U16(YString().AppendRepeated(&dash, 0)), u"");
}

TEST(YString, ConcatAndConcatText) {
    YString a = YString::FromText("ab");
    YString r = YString::Concat(a, YString("cd"));
    EXPECT_EQ(U16(r), u"abcd");
    EXPECT_EQ(U16(a), u"ab");
    EXPECT_EQ(U16(a + YString("!")), u"ab!");
    YString t = YString::ConcatText("x", YString(""));
    // The result owns its body even though the second operand adds nothing.
    EXPECT_FALSE(t.IsBorrowed());
    EXPECT_EQ(U16(t), u"x");
}

TEST(YString, InsertAndDelete) {
    // An index past the end means the end: inserting at 100 into "ab" appends. A negative index
    // throws instead, as the table of bad arguments shows.
    struct InsertCase { const char* text; int32 index; const char* insert; const char16* expected; } inserts[] = {
        {"ab", 0, "X", u"Xab"}, {"ab", 1, "XY", u"aXYb"}, {"ab", 2, "XY", u"abXY"},
        {"ab", 100, "x", u"abx"}, {"", 0, "", u""}, {"abc", 1, "", u"abc"},
    };
    for (const InsertCase& c : inserts) {
        YString s(c.text);
        s.Insert(c.index, YString(c.insert));
        EXPECT_EQ(U16(s), c.expected) << c.text << " at " << c.index;
        // Reading OwnedChars is valid for each row, because even an empty insertion leaves the
        // string with a body.
        EXPECT_EQ(s.OwnedChars()[s.Length()], 0);
        // Rows that insert one character run again through InsertChar, which must place it the
        // same way, the index of 100 included.
        if (std::strlen(c.insert) == 1) {
            const char16 ch = static_cast<char16>(c.insert[0]);
            YString t(c.text);
            t.InsertChar(c.index, &ch);
            EXPECT_EQ(U16(t), c.expected) << "InsertChar " << c.text << " at " << c.index;
        }
    }

    // A count that runs past the end is cut to what is there, so {1, 100} leaves "a".
    struct DeleteCase { int32 index, count; const char16* expected; } deletes[] = {
        {1, 100, u"a"}, {0, 2, u"cd"}, {1, 2, u"ad"}, {3, 1, u"abc"}, {0, 4, u""},
    };
    for (const DeleteCase& c : deletes) {
        YString s("abcd");
        s.Delete(c.index, c.count);
        EXPECT_EQ(U16(s), c.expected) << c.index << "," << c.count;
        EXPECT_FALSE(s.IsBorrowed());
        EXPECT_EQ(s.OwnedChars()[s.Length()], 0);
    }
    // Deletions that remove nothing leave a borrowed string borrowed.
    struct NoOp { int32 index, count; } noops[] = {{5, 1}, {4, 1}, {-1, 2}, {1, 0}, {1, -3}};
    for (const NoOp& c : noops) {
        YString s("abcd");
        s.Delete(c.index, c.count);
        EXPECT_TRUE(s.IsBorrowed()) << c.index << "," << c.count;
        EXPECT_EQ(U16(s), u"abcd");
    }
}

TEST(YString, OperationsWithItselfUseTheTextBeforeTheCall) {
    for (bool owned : {false, true}) {
        YString s = owned ? YString::FromText("ab") : YString("ab");
        // Source and target are one object. Both the length and the characters to copy have to be
        // those from before the call, even though the call changes or replaces the body they live
        // in.
        s.Append(s);
        EXPECT_EQ(U16(s), u"abab");
        EXPECT_EQ(s.OwnedChars()[4], 0);
        // Inserting "abab" at index 1 of itself gives "a" + "abab" + "bab".
        s.Insert(1, s);
        EXPECT_EQ(U16(s), u"aababbab");
        // Dropping the old reference before taking the new one would free the body of a sole
        // holder; the count must come out as 1.
        s = s;
        EXPECT_EQ(U16(s), u"aababbab");
        EXPECT_EQ(s.ReferenceCount(), 1);
        YString r = YString::Concat(s, s);
        EXPECT_EQ(U16(r), u"aababbabaababbab");
    }
    // Characters taken from the string's own body while it must grow.
    YString s = YString::FromText("0123456789a");
    ASSERT_EQ(s.BlockBytes(), 32);
    s.AppendChars(s.OwnedChars(), s.Length());
    EXPECT_EQ(s.BlockBytes(), 64);
    EXPECT_EQ(U16(s), u"0123456789a0123456789a");
    // Here the body has room, and the insertion shifts the characters in place. The value must be
    // read before the shift; afterwards this address holds '1' instead of '2'.
    const char16* own = s.OwnedChars() + 2;
    s.InsertChar(0, own);
    EXPECT_EQ(s[0], u'2');
}

TEST(YString, WritableCharsAndSetLength) {
    YString literal("xyz");
    YString shared = literal;
    // Asking for writable characters must move the string to a body of its own, or the write below
    // would go to text that literal also uses.
    char16* p = shared.WritableChars();
    p[0] = u'X';
    EXPECT_EQ(U16(shared), u"Xyz");
    EXPECT_EQ(U16(literal), u"xyz");

    shared.Reserve(6);
    // Reserve may replace the body, so the pointer from before it can no longer be used.
    p = shared.WritableChars();
    // This overwrites the old terminator. SetLength has to follow, to take in the new character
    // and write a zero after it.
    p[3] = u'!';
    shared.SetLength(4);
    EXPECT_EQ(U16(shared), u"Xyz!");
    EXPECT_EQ(shared.OwnedChars()[4], 0);
    shared.SetLength(1);
    EXPECT_EQ(U16(shared), u"X");
    // Beyond the reserved room is refused.
    EXPECT_THROW(shared.SetLength(shared.BlockBytes()), YException);
    EXPECT_THROW(shared.SetLength(-1), YException);
}

TEST(YString, CopyToCountsBytes) {
    char16 out[8];
    YString s = YString::FromText("abc");
    EXPECT_EQ(s.CopyTo(out, false), 6);
    // The flag adds the terminator, 2 more bytes. The string built from out below depends on it,
    // since the array starts uninitialized.
    EXPECT_EQ(s.CopyTo(out, true), 8);
    EXPECT_EQ(std::u16string(out), u"abc");
}

TEST(YString, BadArgumentsThrowAndLeaveTheStringAlone) {
    // The lambdas capture nothing and so convert to plain function pointers. Code 0 stands for
    // both a bad index and lack of memory, so the message is what tells them apart.
    struct Case { const char* what; void (*op)(YString&); int32 code; const char* message; } cases[] = {
        {"AppendBytes -1", [](YString& s) { s.AppendBytes("x", -1); }, 2, "Invalid character count."},
        {"AppendChars -2", [](YString& s) { s.AppendChars(u"x", -2); }, 2, "Invalid character count."},
        {"AppendRepeated -1", [](YString& s) { const char16 c = u'c'; s.AppendRepeated(&c, -1); }, 2,
         "Invalid character count."},
        {"AppendChars null", [](YString& s) { s.AppendChars(nullptr, 2); }, 2, "Invalid character pointer."},
        {"InsertChar null", [](YString& s) { s.InsertChar(0, nullptr); }, 2, "Invalid character pointer."},
        {"InsertChar -1", [](YString& s) { const char16 c = u'c'; s.InsertChar(-1, &c); }, 0,
         "Index out of range."},
        {"Insert -1", [](YString& s) { s.Insert(-1, YString("x")); }, 0, "Index out of range."},
        {"too long", [](YString& s) { const char16 c = u'c'; s.AppendRepeated(&c, 0x20000000); }, 0,
         "Out of memory."},
        {"overflow", [](YString& s) { s.AppendChars(u"x", 0x7FFFFFFF); }, 0, "Out of memory."},
    };
    for (const Case& k : cases) {
        // A fresh string for each case, so that a change made by one failing call cannot hide in
        // the next.
        YString s = YString::FromText("keep");
        YException e = Thrown([&] { k.op(s); });
        EXPECT_EQ(e.Code(), k.code) << k.what;
        EXPECT_EQ(U16(e.Message()), U16(YString(k.message))) << k.what;
        EXPECT_EQ(U16(s), u"keep") << k.what;
    }
}

TEST(YString, SharedBodyCountsStayExactAcrossThreads) {
    YString original = YString::FromText("shared text");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each round takes two references, by copy and by assignment, and returns both when it
        // ends. After 4 * 20000 rounds, a single lost update would leave the count off 1 or free
        // the body early.
        threads.emplace_back([&original] {
            for (int i = 0; i < 20000; ++i) {
                YString copy(original);
                YString other;
                other = copy;
            }
        });
    }
    // The threads refer to original on this stack, so they must end before it is inspected or
    // destroyed.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(original.ReferenceCount(), 1);
    EXPECT_EQ(U16(original), u"shared text");
}

namespace {

YSharedBuffer Bytes(std::initializer_list<uint8> bytes) {
    YSharedBuffer buffer;
    // The size must be set before the pointer is taken, as the loop writes through it with no
    // check.
    buffer.Resize(static_cast<int32>(bytes.size()));
    uint8* p = buffer.Writable().Data();
    for (uint8 b : bytes)
        *p++ = b;
    return buffer;
}

}  // namespace

TEST(YString, AssignFromBuffers) {
    // Each row is read twice: as 16-bit units with the low byte first, and as single bytes. The
    // second reading stops at the first zero byte, so 'a', 0, 'b' gives "a" there.
    struct Case { std::initializer_list<uint8> bytes; const char16* utf16; const char16* ascii; } cases[] = {
        {{'a', 0, 'b', 0, 'c', 0, 'd'}, u"abc", u"a"},           // 7 bytes: 3 units
        {{'a', 0, 0, 0, 'b', 0}, u"a", u"a"},                    // stops before the first 0 unit
        {{0xE9, 0x00, 0xAC, 0x20}, u"\u00E9\u20AC", u"\u00E9"},
        {{0xE9, 0xFF}, u"\uFFE9", u"\u00E9\u00FF"},  // bytes widen without sign
        {{0x00, 0x01, 0x41, 0x00}, u"\u0100A", u""},
        {{}, u"", u""},
    };
    for (const Case& c : cases) {
        YSharedBuffer buffer = Bytes(c.bytes);
        // Starting from a borrowed string shows that the assignment leaves an owned body, even for
        // an empty buffer.
        YString a("borrowed");
        a.AssignUTF16(buffer);
        EXPECT_EQ(U16(a), c.utf16);
        EXPECT_FALSE(a.IsBorrowed());
        EXPECT_EQ(a.OwnedChars()[a.Length()], 0);
        YString b("borrowed");
        b.AssignAscii(buffer);
        EXPECT_EQ(U16(b), c.ascii);
        EXPECT_EQ(b.OwnedChars()[b.Length()], 0);
    }
}

TEST(YString, AssignFromBufferReusesAUniqueBodyAndSparesSharers) {
    YString unique = YString::FromText("a longer text here");
    const char16* body = unique.OwnedChars();
    unique.AssignAscii(Bytes({'x', 'y'}));
    EXPECT_EQ(U16(unique), u"xy");
    // A sole holder with enough room keeps its block and overwrites the characters in it.
    EXPECT_EQ(unique.OwnedChars(), body);

    YString shared = YString::FromText("keep me");
    YString other(shared);
    other.AssignUTF16(Bytes({'n', 0, 'e', 0, 'w', 0}));
    EXPECT_EQ(U16(other), u"new");
    EXPECT_EQ(U16(shared), u"keep me");
    EXPECT_EQ(shared.ReferenceCount(), 1);

    // A buffer that lends the string's own characters.
    YString self = YString::FromText("self");
    // If the buffer refers to the body being assigned to, releasing or clearing that body first
    // would destroy the source.
    self.AssignUTF16(self.ToUtf16(true));
    EXPECT_EQ(U16(self), u"self");
    // With a second holder the body may not be written in place, and selfShared must keep its
    // text.
    YString selfShared = self;
    self.AssignUTF16(self.ToUtf16(false));
    EXPECT_EQ(U16(self), u"self");
    EXPECT_EQ(U16(selfShared), u"self");
}
