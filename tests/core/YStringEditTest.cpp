/*
 * Covers the editing side of strings: cutting, trimming, filtering, replacing, splitting, scoring
 * a match and capitalizing. Most tests run a table whose rows pair an input with the expected
 * text, some with an operation or a replacement count as well. A thread through them is ownership:
 * edits work in place on a body the string has to itself, so borrowed literals and other holders
 * of a shared body must come out unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/YCharFilter.h"
#include "core/YList.h"
#include "core/YString.h"
#include "tests/core/YStringTestUtil.h"

namespace {

YString Owned(const char* text) { return YString::FromText(text); }

// Copies the list into standard strings so that a whole result can be compared at once, including
// the number and order of pieces.
std::vector<std::u16string> Pieces(const YList<YString>& list) {
    std::vector<std::u16string> out;
    for (const YString& s : list)
        out.push_back(U16(s));
    return out;
}

TEST(YStringEdit, Mid) {
    const YString text = Owned("abcdef");
    EXPECT_EQ(U16(text.Mid(2, 100)), u"cdef");
    EXPECT_EQ(U16(text.Mid(1, 2)), u"bc");
    // Asking for the entire text needs no copy: the result holds the same body, which raises the
    // count to 2.
    const YString whole = text.Mid(0, 6);
    EXPECT_EQ(whole.OwnedChars(), text.OwnedChars());  // shares the body
    EXPECT_EQ(text.ReferenceCount(), 2);
    // Four ways to get nothing: a start at the end, a negative start, a zero count and a start
    // past the end. None throws, and each gives an empty borrowed string.
    for (const YString& empty : {text.Mid(6, 1), text.Mid(-1, 3), text.Mid(2, 0), text.Mid(9, 1)}) {
        EXPECT_EQ(empty.Length(), 0);
        EXPECT_TRUE(empty.IsBorrowed());
    }
    // A borrowed text gives a new owned body; a whole borrowed text stays borrowed.
    const YString literal("abcdef");
    const YString part = literal.Mid(1, 3);
    EXPECT_FALSE(part.IsBorrowed());
    EXPECT_EQ(U16(part), u"bcd");
    EXPECT_TRUE(literal.Mid(0, 6).IsBorrowed());
}

TEST(YStringEdit, TruncateAndReverse) {
    YString s("abcdef");
    // The literal cannot be shortened in place, so cutting it gives the string an owned body.
    s.Truncate(3);
    EXPECT_EQ(U16(s), u"abc");
    EXPECT_FALSE(s.IsBorrowed());
    s.Truncate(10);  // beyond the length: nothing to cut
    EXPECT_EQ(U16(s), u"abc");
    s.Reverse();
    EXPECT_EQ(U16(s), u"cba");
    // An even length has no middle character that stays put, unlike the three letters above.
    YString even("abcd");
    even.Reverse();
    EXPECT_EQ(U16(even), u"dcba");
    YString shared = Owned("xy");
    YString copy(shared);
    copy.Reverse();
    EXPECT_EQ(U16(shared), u"xy");  // the other holder is untouched
    EXPECT_EQ(U16(copy), u"yx");
}

TEST(YStringEdit, Trimming) {
    struct Case {
        const char* name;
        const char* input;
        std::function<void(YString&)> op;
        const char16_t* expected;
    };
    // TrimDigits also takes the blanks around the digits, so " 12ab3 " leaves "ab". TrimRejected
    // works only from both ends towards the first accepted character: in "--12.5x" the dashes and
    // the 'x' go. If the filter accepts nothing, as with "xyz", the text ends up empty.
    const Case cases[] = {
        {"Trim", "  ab  ", [](YString& s) { s.Trim(); }, u"ab"},
        {"Trim blanks only", "   ", [](YString& s) { s.Trim(); }, u""},
        {"Trim controls", "\t\r\nab c\x01", [](YString& s) { s.Trim(); }, u"ab c"},
        {"TrimLeft", "  ab  ", [](YString& s) { s.TrimLeft(); }, u"ab  "},
        {"TrimRight", "  ab  ", [](YString& s) { s.TrimRight(); }, u"  ab"},
        {"TrimDigits", " 12ab3 ", [](YString& s) { s.TrimDigits(); }, u"ab"},
        {"TrimLetters", "ab12cd", [](YString& s) { s.TrimLetters(); }, u"12"},
        {"TrimRejected", "--12.5x", [](YString& s) { s.TrimRejected(YCharFilter::IntegerHexaFilter); },
         u"12.5"},
        {"TrimRejected all", "xyz", [](YString& s) { s.TrimRejected(YCharFilter::IntegerFilter); }, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YString s(c.input);  // borrowed
        c.op(s);
        EXPECT_EQ(U16(s), c.expected);
        // Every operation starts from a borrowed literal and must end with an owned body held by
        // this string alone.
        EXPECT_FALSE(s.IsBorrowed());
        EXPECT_EQ(s.ReferenceCount(), 1);
    }
    // Trimming makes a shared string unique even when nothing is removed.
    YString a = Owned("ab");
    YString b(a);
    // There is nothing to trim in "ab", yet b leaves the shared body, so the count on a falls from
    // 2 to 1 and the pointers differ.
    b.Trim();
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(b.ReferenceCount(), 1);
    EXPECT_NE(a.OwnedChars(), b.OwnedChars());
}

TEST(YStringEdit, RemovingAndKeepingClasses) {
    struct Case {
        const char* name;
        std::u16string input;
        std::function<void(YString&)> op;
        std::u16string expected;
    };
    // RemoveNewlines takes out '\n' but leaves '\r', while RemoveControlChars does the reverse and
    // also keeps tabs and 0x7F. The literal is split before the 'e' because "\x1fe" would
    // otherwise be read as one longer escape. WhitespaceToSpace replaces one for one, so the
    // length stays the same.
    const Case cases[] = {
        {"RemoveWhitespace", u" a\tb\n c ", [](YString& s) { s.RemoveWhitespace(); }, u"abc"},
        {"RemoveNewlines", u"a\nb\r\n", [](YString& s) { s.RemoveNewlines(); }, u"ab\r"},
        {"RemoveControlChars", std::u16string(u"a\tb\nc\rd\x1f" u"e\x7f", 10),
         [](YString& s) { s.RemoveControlChars(); }, u"a\tb\ncde\x7f"},
        {"KeepAccepted", u"1.5e-3", [](YString& s) { s.KeepAccepted(YCharFilter::IntegerFilter); },
         u"15-3"},
        {"KeepLettersAndDigits", u"a b-\u00e9c 9!", [](YString& s) { s.KeepLettersAndDigits(); },
         u"abc9"},
        {"WhitespaceToSpace", u"a\tb\nc\x01", [](YString& s) { s.WhitespaceToSpace(); }, u"a b c "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YString s = YString::FromWide(c.input.c_str());
        // A second holder of the same body; comparing it with the input afterwards shows that the
        // operation separated its own string first.
        YString other(s);
        c.op(s);
        EXPECT_EQ(U16(s), c.expected);
        EXPECT_EQ(U16(other), c.input);
    }
    // A NUL inside the text is no control character to remove.
    const char16 withNul[] = {'a', 0, 'b', 13};
    // Appending with a length of 4 carries the zero unit into the text. Only the carriage return
    // (13) is removed, which leaves three units.
    YString s;
    s.AppendChars(withNul, 4);
    s.RemoveControlChars();
    EXPECT_EQ(U16(s), std::u16string(u"a\0b", 3));
}

TEST(YStringEdit, AllAccepted) {
    // An empty text has no character to reject, so it passes any filter; a caller that needs a
    // number must check for emptiness itself.
    EXPECT_TRUE(YString("").AllAccepted(YCharFilter::IntegerFilter));
    EXPECT_TRUE(YString("-12").AllAccepted(YCharFilter::IntegerFilter));
    EXPECT_FALSE(YString("1.2").AllAccepted(YCharFilter::IntegerFilter));
}

TEST(YStringEdit, Replacing) {
    YString s("abcdef");
    // Takes out two characters from index 1, "bc", and puts three in their place, so the length
    // grows from 6 to 7.
    s.Replace(1, 2, YString("XYZ"));
    EXPECT_EQ(U16(s), u"aXYZdef");
    // Index 7 equals the length, so there is nothing to remove and the count of 5 is cut down; the
    // call acts as an append.
    s.Replace(7, 5, YString("!"));  // at the end
    EXPECT_EQ(U16(s), u"aXYZdef!");
    // The replacement is the string being changed. All 8 old characters must be inserted for the
    // one removed, giving 8 - 1 + 8 = 15, so they have to be read before the body is altered.
    s.Replace(0, 1, s);  // the text as it was before the call
    EXPECT_EQ(U16(s), u"aXYZdef!XYZdef!");

    struct Case {
        const char* name;
        const char* input;
        std::function<int32(YString&)> op;
        const char16_t* expected;
        int32 count;
    };
    const char16 a = 'a', comma = ',';
    // Replaced text is not searched again, or replacing "a" by "aa" would never finish. A span
    // takes in the blanks around its character: "a \n \n b" is one span and counts once, while
    // "x\ny \n z\n" has three because letters stand between the newlines.
    const Case cases[] = {
        {"ReplaceChar grows", "aba", [&](YString& t) { return t.ReplaceChar(&a, YString("aa")); }, u"aabaa", 2},
        {"ReplaceChar none", "xyz", [&](YString& t) { return t.ReplaceChar(&a, YString("b")); }, u"xyz", 0},
        {"ReplaceChar removes", "a,b,,c",
         [&](YString& t) { return t.ReplaceChar(&comma, YString("")); }, u"abc", 3},
        {"ReplaceAll ignores case", "axbX", [](YString& t) { return t.ReplaceAll(YString("X"), YString("y")); },
         u"ayby", 2},
        {"ReplaceAll not rescanned", "aa", [](YString& t) { return t.ReplaceAll(YString("a"), YString("aa")); },
         u"aaaa", 2},
        {"ReplaceAll empty find", "abc", [](YString& t) { return t.ReplaceAll(YString(""), YString("x")); },
         u"abc", 0},
        {"ReplaceNewlineSpans", "a \n \n b", [](YString& t) { return t.ReplaceNewlineSpans(YString(" ")); },
         u"a b", 1},
        {"ReplaceNewlineSpans twice", "x\ny \n z\n",
         [](YString& t) { return t.ReplaceNewlineSpans(YString("|")); }, u"x|y|z|", 3},
        {"ReplaceCharSpan keeps earlier text", "a,b , c",
         [&](YString& t) { return t.ReplaceCharSpan(&comma, YString(" ")); }, u"a b c", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YString t(c.input);
        EXPECT_EQ(c.op(t), c.count);
        EXPECT_EQ(U16(t), c.expected);
    }
}

TEST(YStringEdit, RemoveTags) {
    // A tag runs from '<' to the next '>', and an unclosed one reaches to the end of the text, so
    // "<d" disappears. A '>' outside a tag is ordinary text: in "<<a>>x" the first '>' closes the
    // tag and the second stays.
    const struct {
        const char* input;
        const char16_t* expected;
    } cases[] = {
        {"a<b>c<d", u"ac"},
        {"<p>Hello <b>World</b></p>", u"Hello World"},
        {"no tags > here", u"no tags > here"},
        {"<<a>>x", u">x"},
    };
    for (const auto& c : cases) {
        YString s(c.input);
        s.RemoveTags();
        EXPECT_EQ(U16(s), c.expected) << c.input;
    }
}

TEST(YStringEdit, Split) {
    // Separators at the start produce no pieces, so ",,," gives none. Later on, two in a row
    // enclose an empty piece, and a final separator only ends the piece before it: "a,b,," gives
    // "a", "b" and one empty piece.
    const struct {
        const char* input;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {"a,,b", {u"a", u"", u"b"}},
        {",a,b,", {u"a", u"b"}},
        {",,,", {}},
        {"", {}},
        {"abc", {u"abc"}},
        {"a,b,,", {u"a", u"b", u""}},
    };
    const char16 comma = ',';
    for (const auto& c : cases) {
        YList<YString> out;
        YString(c.input).Split(&comma, out);
        EXPECT_EQ(Pieces(out), c.pieces) << c.input;
    }
    // The list is appended to, not cleared.
    YList<YString> out;
    out.Add(YString("first"));
    YString("x,y").Split(&comma, out);
    EXPECT_EQ(Pieces(out), (std::vector<std::u16string>{u"first", u"x", u"y"}));
}

TEST(YStringEdit, SplitByString) {
    // The separator matches without regard to case. Unlike Split, a separator at the start gives
    // an empty first piece, while one at the end still adds nothing. An empty separator leaves the
    // text whole instead of cutting between characters.
    const struct {
        const char* input;
        const char* separator;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {"xandy", "AND", {u"x", u"y"}},
        {"andx", "and", {u"", u"x"}},
        {"xand", "and", {u"x"}},
        {"x::y::::z", "::", {u"x", u"y", u"", u"z"}},
        {"xy", "", {u"xy"}},
        {"", "and", {}},
    };
    for (const auto& c : cases) {
        YList<YString> out;
        YString(c.input).SplitByString(YString(c.separator), out);
        EXPECT_EQ(Pieces(out), c.pieces) << c.input << " / " << c.separator;
    }
}

TEST(YStringMatch, MatchScore) {
    // Each word adds the number of its leading letters that turn up in the searched text, in any
    // case and in any order: "reverb" gives 6 and "hall" 4, together 10. Against "rev" only three
    // letters of "reverb" match and "hall" adds nothing. Repeated words count again, so "ab ab"
    // scores 2 + 2.
    const struct {
        const char* words;
        const char* searched;
        int32 score;
    } cases[] = {
        {"reverb hall", "Large Hall Reverb", 10},
        {"reverb hall", "rev", 3},
        {"123 !!", "anything", 0},
        {"reverb", "", 0},
        {"reverberation", "Reverb", 6},
        {"x-ray", "XR", 1 + 1},  // "x" and "ray" are separate words
        {"ab ab", "ab", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YString::MatchScore(YString(c.words), YString(c.searched)), c.score)
            << c.words << " / " << c.searched;
    // Owned and borrowed texts score alike.
    EXPECT_EQ(YString::MatchScore(Owned("hall"), YString("HALL")), 4);
}

TEST(YStringMatch, CapitalizeFirst) {
    const struct {
        // Leading blanks are dropped before the first character is raised. A digit or an accented
        // letter in first place stays unchanged, and later letters are not searched for one to
        // capitalize.
        const char* input;
        const char16_t* expected;
    } cases[] = {
        {"  volume", u"Volume"}, {"1st", u"1st"}, {"", u""}, {"Pan", u"Pan"}, {"\xe9t\xe9", u"\u00e9t\u00e9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U16(YString::CapitalizeFirst(YString(c.input))), c.expected) << c.input;
    // The result is a new string; the owned source must not be changed through a body shared with
    // it.
    const YString source = Owned("gain");
    EXPECT_EQ(U16(YString::CapitalizeFirst(source)), u"Gain");
    EXPECT_EQ(U16(source), u"gain");
}

}  // namespace
