/*
 * Feeds literal and generated documents to the XML reader and checks the names, attributes, texts,
 * errors and costs that come out. On the usual path LoadBytes parses bytes into a YXmlItem, whose
 * contents are then compared as UTF-8 through U8; refusals arrive as YException, of which the
 * message and often the code are compared. Where the amount read matters, the document sits in a
 * YTestMemoryStream and its recorded read sizes are added up. The last tests call the scanning
 * core and the entity table directly. Tests share only constants and document-building helpers, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YMLParser.h"
#include "io/YXmlEntities.h"
#include "io/YXmlItem.h"
#include "tests/io/YTestStreams.h"
#include "tests/io/YXmlTestUtil.h"
#include "tests/support/YPeakHeap.h"
#include "tests/support/YTestSupport.h"

namespace {

// Ends in a blank because the specific message is appended directly. In the first table the errors
// with code 256 carry this prefix and those with code 0 do not.
const char* const kContents = "Invalid file contents. ";

TEST(YXmlParserTest, MalformedDocumentsFailWithTheirMessageAndCode) {
    struct Case {
        const char* input;
        const char* message;
        int32 code;
    };
    const std::string c = kContents;
    const Case cases[] = {
        {"<a></b>", "Invalid closing element name.", 256},
        {"</a>", "Invalid closing element name.", 256},
        {"<a><b></a></b>", "Invalid closing element name.", 256},
        {"hello<a/>", "Text outside of any element.", 0},
        {"<?xml version=\"1.0\"?><!-- only a comment -->", "The XML does not contain any elements.", 0},
        {"<a disabled>", "Invalid character found where attribute expected.", 256},
        {"<a x=\"1\"", "Invalid character found where attribute expected.", 256},
        {"<a x=\"1\" <", "Special character found where attribute expected.", 256},
        {"<a /x>", "Invalid element finishing sequence.", 256},
        {"<?xml ? x>", "Invalid special element sequence.", 256},
        {"<a></a b>", "Invalid closing element syntax.", 256},
        {"<a><", "No element name found.", 256},
        {"<a x=\"never closed", "No ending delimiter found.", 256},
        {"<a><!-- never closed", "No ending delimiter found.", 256},
        {"<a><!-- ends -- >", "No ending delimiter found.", 256},
        {"<a><!DOCTYPE never closed", "No ending delimiter found.", 256},
        // A document that ends before its elements are closed is refused.
        {"<a><b/>", "The document ends before its elements are closed.", 256},
        {"<a>text", "The document ends before its elements are closed.", 256},
        {"<?xml encoding=\"no-such-code\"?>\n<a/>", nullptr, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.input);
        YXmlItem item;
        try {
            LoadBytes(item, k.input);
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            // A null message marks the row with the unknown encoding. Its error has no common
            // prefix, and the continue leaves its code unchecked, so the -1 in the table is never
            // compared.
            if (k.message == nullptr) {
                EXPECT_EQ(U8(e.Message()), "No codec found for encoding no-such-code.");
                continue;
            }
            // For "<a></b>" this gives "Invalid file contents. Invalid closing element name."; for
            // "hello<a/>", with code 0, the message stands alone.
            const std::string expected =
                k.code == 256 ? c + k.message : std::string(k.message);
            EXPECT_EQ(U8(e.Message()), expected);
            EXPECT_EQ(e.Code(), k.code);
            EXPECT_EQ(e.Context().Length(), 0);
        }
    }
}

// Input that is empty or blank is no error: the load returns false, having cleared the item's
// attributes but kept its name. A document of only a declaration and a comment does throw, as the
// table above shows.
TEST(YXmlParserTest, EmptyInputGivesFalseAndNothingAfterTheRootIsRead) {
    for (const char* blank : {"", "   \n\t\n  ", "\n"}) {
        YXmlItem item;
        item.SetName("keep");
        item.SetAttribute("x", "1");
        EXPECT_FALSE(LoadBytes(item, blank));
        EXPECT_EQ(item.AttributeCount(), 0);
        EXPECT_EQ(U8(item.Name()), "keep");
    }
    YXmlItem item;
    // Parsing ends where the root ends, so the unbalanced '<' and the open quote behind it raise
    // no error.
    EXPECT_TRUE(LoadBytes(item, "<a/>  <<< broken & \"stuff"));
    EXPECT_EQ(U8(item.Name()), "a");
}

TEST(YXmlParserTest, TextIsNormalisedAndJoinedAcrossChildren) {
    YXmlItem item;
    // Text before and after <b/> goes into one text of the parent. The leading run vanishes, the
    // line break and the longer runs become one blank each, and the section's "<x> & y" is taken
    // as plain characters, which gives "one two three <x> & y".
    ASSERT_TRUE(LoadBytes(item, "<a>  one <b/>two\nthree   <![CDATA[  <x> & y  ]]> </a>"));
    EXPECT_EQ(U8(item.Text()), "one two three <x> & y");
    ASSERT_EQ(item.ChildCount(), 1);
    EXPECT_EQ(U8(item.Child(0)->Name()), "b");
    EXPECT_EQ(item.Child(0)->Text().Length(), 0);

    // Empty lines anywhere: inside text, between attributes, in a value.
    YXmlItem blanks;
    ASSERT_TRUE(LoadBytes(blanks, "\n\n<a\n\nx=\n\n\"1\n\n2\"\n\n>one\n\n\ntwo\n\n<!--\n\n-->\n</a>\n\n"));
    EXPECT_EQ(U8(blanks.Text()), "one two");
    // A line break inside a quoted value disappears, while the same break in text becomes a blank:
    // the value "1", two breaks, "2" reads as 12, but the text reads "one two".
    EXPECT_EQ(U8(blanks.GetAttribute("x", "")), "12");
}

TEST(YXmlParserTest, LongTextsAreNormalisedWhole) {
    std::string input = "<a>";
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        // Words cycle through lengths of 1 to 13, and word 200 alone has 1,500 characters, so one
        // word is far longer than those around it.
        const std::string word = i == 200 ? std::string(1500, 'w') : std::string(1 + i % 13, char('a' + i % 26));
        // Multiples of seven are followed by a line break, a tab and two blanks, other multiples
        // of three by three blanks, the rest by one. Each run counts as one blank in `expected`;
        // the run after word 399 must vanish.
        input += word + (i % 7 == 0 ? "\n\t  " : i % 3 == 0 ? "   " : " ");
        expected += (expected.empty() ? "" : " ") + word;
    }
    input += "</a>";
    YXmlItem item;
    ASSERT_TRUE(LoadBytes(item, input));
    EXPECT_EQ(U8(item.Text()), expected);
}

TEST(YXmlParserTest, AttributeValuesAndEntities) {
    YXmlItem item;
    // Blanks may stand before the element name, around '=' and between '/' and '>'. Unquoted
    // values end at a blank.
    ASSERT_TRUE(LoadBytes(item,
                          "< root  x = 1 q='single' e=\"a&#10;b&AMP;c&#13;&lt;&amp;lt;\"\n"
                          " split=\"one\ntwo\" joined=\"x&am\np;y&lt;\" z=\"&quot;&apos;&gt;&unknown;\" / >"));
    EXPECT_EQ(U8(item.Name()), "root");
    EXPECT_EQ(U8(item.GetAttribute("x", "")), "1");
    // Only double quotes delimit a value here, so the apostrophes stay part of it.
    EXPECT_EQ(U8(item.GetAttribute("q", "")), "'single'");
    // References are decoded once and names match without case: &AMP; gives '&', and &amp;lt;
    // gives "&lt;" and not '<'. &#10; is known to the table, &#13; is not and stays as written.
    EXPECT_EQ(U8(item.GetAttribute("e", "")), "a\nb&c&#13;<&lt;");
    EXPECT_EQ(U8(item.GetAttribute("split", "")), "onetwo");
    // Lines are joined before references are decoded.
    EXPECT_EQ(U8(item.GetAttribute("joined", "")), "x&y<");
    EXPECT_EQ(U8(item.GetAttribute("z", "")), "\"'>&unknown;");
    EXPECT_EQ(item.ChildCount(), 0);
    // Index 0 is `e` although `x` was written first, so code that goes by index must not expect
    // the document's order.
    EXPECT_EQ(U8(item.Attribute(0)->name), "e");
}

TEST(YXmlParserTest, AttributeValuesThatStartWithEmptyLinesLoad) {
    const struct {
        const char* document;
        const char* value;
    } cases[] = {
        {"<r v=\"\nx\"/>", "x"},
        {"<r v=\"\n\nx\"/>", "x"},
        {"<r v=\"\n\"/>", ""},
        {"<r v=\"\n\n\n\"/>", ""},
        {"<r v=\"\n\n&amp;\n\"/>", "&"},
        {"<r v=\"\r\n\r\n\"><c/></r>", ""},
    };
    for (const auto& c : cases) {
        YXmlItem item;
        ASSERT_TRUE(LoadBytes(item, c.document)) << c.document;
        // The default tells a lost attribute from an empty one. With "" as default, the cases that
        // expect an empty value would pass even if the attribute were missing.
        EXPECT_EQ(U8(item.GetAttribute("v", "<absent>")), c.value) << c.document;
    }
}

TEST(YXmlParserTest, TextsAndValuesKeepBodiesSizedForWhatTheyHold) {
    // Power-of-two bodies would hold up to twice a text, and decoding after
    // the copy would keep the room of every reference.
    std::string refs;
    std::string decoded;
    for (int i = 0; i < 40; ++i) {
        // Each unit has 10 characters in the document and 4 once decoded, so the 40 units shrink
        // from 400 characters to 160.
        refs += "&lt;x&gt; ";
        decoded += "<x> ";
    }
    const std::string words(300, 'w');
    YXmlItem item;
    ASSERT_TRUE(LoadBytes(item, "<a refs=\"" + refs + "\" long=\"" + words + "\" lines=\"" + words + "\n" + refs +
                                    "\">\n\t" + refs + "\n\t" + words + "\n</a>"));
    // The blank that ends `refs` and the line break and tab after it form one run, which leaves
    // the single blank `decoded` already ends in. The runs at both ends of the element's text are
    // dropped.
    const std::string text = decoded + words;
    const struct {
        const char* what;
        YString value;
        std::string expected;
    } cases[] = {
        {"text", item.Text(), text},
        {"references", item.GetAttribute("refs", ""), decoded},
        {"plain", item.GetAttribute("long", ""), words},
        {"two lines", item.GetAttribute("lines", ""), words + decoded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U8(c.value), c.expected);
        // Characters take two bytes each, so a body may exceed its text by less than 32 bytes. The
        // 160 characters of the refs value allow under 352 bytes, while a body sized for the 400
        // characters of its source would need 800.
        EXPECT_LT(c.value.BlockBytes(), 2 * c.value.Length() + 32);
    }
}

TEST(YXmlParserTest, ClosingNamesCompareWithoutCaseAndAccents) {
    for (const char* doc : {"<Item></ITEM>", "<Élan></elan>", "<a><b></B></A>"}) {
        YXmlItem item;
        EXPECT_TRUE(LoadBytes(item, doc)) << doc;
    }
}

TEST(YXmlParserTest, StrayMarkupIsDroppedAndALooseLessThanStartsATag) {
    YXmlItem item;
    // "<>" and "<=" leave no text behind, the DOCTYPE is skipped, and "< b" opens an element
    // despite the blank. The unquoted value d ends before the '/', which still closes the element.
    ASSERT_TRUE(LoadBytes(item, "<a><> <= x <!DOCTYPE whatever> < b c=d/></a>"));
    EXPECT_EQ(U8(item.Text()), "x");
    ASSERT_EQ(item.ChildCount(), 1);
    EXPECT_EQ(U8(item.Child(0)->Name()), "b");
    EXPECT_EQ(U8(item.Child(0)->GetAttribute("c", "")), "d");
}

TEST(YXmlParserTest, ProcessingInstructionSwitchesTheEncoding) {
    YXmlItem item;
    // A lone E9 byte is é in Latin-1 and malformed in UTF-8, so text and attribute come out right
    // only if the declared encoding governs the second line.
    ASSERT_TRUE(LoadBytes(item, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a t=\"\xE9\">caf\xE9</a>"));
    EXPECT_EQ(U8(item.Text()), "café");
    EXPECT_EQ(U8(item.GetAttribute("t", "")), "é");

    YXmlItem utf8;
    // The byte-order mark must not count as text in front of the root, which would be refused.
    ASSERT_TRUE(LoadBytes(utf8, "\xEF\xBB\xBF<a>caf\xC3\xA9</a>"));
    EXPECT_EQ(U8(utf8.Text()), "café");
}

// Puts `inner` inside the deepest of `levels` elements, so an element passed there adds one level:
// Nested(2, "<x/>") gives <e><e><x/></e></e>, three levels deep.
std::string Nested(int levels, const std::string& inner = "") {
    std::string doc;
    for (int i = 0; i < levels; ++i) doc += "<e>";
    doc += inner;
    for (int i = 0; i < levels; ++i) doc += "</e>";
    return doc;
}

TEST(YXmlParserTest, TenThousandLevelsLoadAndDeeperNestingIsRefused) {
    YXmlItem item;
    ASSERT_TRUE(LoadBytes(item, Nested(10000)));
    // Starts at 1 because `item` is itself the outermost element; the loop then counts only the
    // steps down.
    int32 levels = 1;
    for (const YXmlItem* p = &item; p->ChildCount() > 0; p = p->Child(0))
        ++levels;
    EXPECT_EQ(levels, 10000);

    // One level more, also as a self-closed element, and far more.
    for (const std::string& doc : {Nested(10001), Nested(10000, "<x/>"), Nested(100000)}) {
        YXmlItem deep;
        try {
            LoadBytes(deep, doc);
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(U8(e.Message()), std::string(kContents) + "The elements are nested too deeply.");
            EXPECT_EQ(e.Code(), 256);
        }
    }
    // The bound counts the document's levels, not the item's place in a tree.
    YXmlItem parent;
    // The item sits two levels below `parent`, so a count taken from the top of the tree would
    // reach 10,002 and refuse a document that is within the bound.
    YXmlItem* slot = parent.AddSubItem("slot")->AddSubItem("slot");
    EXPECT_TRUE(LoadBytes(*slot, Nested(10000)));
}

// Decoding touches a text only where an '&' stands, so a text made of
// references loads in time linear in its length.
// UTF-16 little-endian with its byte-order mark, for ASCII text.
std::string Utf16Of(const std::string& ascii) {
    // FF FE announces little-endian, and each character then gives its own byte and a zero: '<'
    // becomes 3C 00. The input has to be ASCII, as each byte of a longer UTF-8 sequence would turn
    // into a character of its own.
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(YXmlParserTest, ALongLineGivesWhatItsCharactersGiveWhereverItIsReadInPieces) {
    // Every construct on one line that runs far beyond what is decoded at
    // once; the padding moves its characters over the place where a piece
    // may end (every one for UTF-8, every third for the other codecs).
    const std::string constructs =
        "<t>a b&amp;c \t d</t><c><![CDATA[ a><b c><d ]]></c><v w=\"p q><r\" u=s/><!-- x><y --><e/>z  y";
    struct Encoding {
        const char* name;
        size_t stride;
        std::string (*bytes)(const std::string&);
    };
    // Latin-1 gets its declaration on a line of its own, since a named encoding takes over only
    // with the next line. The document itself remains one long line.
    const Encoding encodings[] = {
        {"utf-8", 1, [](const std::string& d) { return d; }},
        {"utf-16", 3, [](const std::string& d) { return Utf16Of(d); }},
        {"iso-8859-1", 3, [](const std::string& d) { return "<?xml encoding=\"ISO-8859-1\"?>\n" + d; }},
    };
    for (const Encoding& encoding : encodings) {
        // The constructs start at character pad + 10, after <r pad=" and ">. With the first
        // padding they end at 65,534, just short of the boundary at 65,536; with the last they
        // start at 65,546, beyond it. In between the boundary passes through them.
        for (size_t pad = 65536 - constructs.size() - 12; pad <= 65536; pad += encoding.stride) {
            SCOPED_TRACE(std::string(encoding.name) + " " + std::to_string(pad));
            const std::string doc = "<r pad=\"" + std::string(pad, 'x') + "\">" + constructs + "</r>";
            YXmlItem item;
            ASSERT_TRUE(LoadBytes(item, encoding.bytes(doc)));
            EXPECT_EQ(U8(item.Text()), "z y");
            // t, c, v and e are the four children; the comment adds none, although it holds "><".
            ASSERT_EQ(item.ChildCount(), 4);
            EXPECT_EQ(U8(item.Child(0)->Text()), "a b&c d");
            EXPECT_EQ(U8(item.Child(1)->Text()), "a><b c><d");
            EXPECT_EQ(U8(item.Child(2)->GetAttribute("w", "")), "p q><r");
            EXPECT_EQ(U8(item.Child(2)->GetAttribute("u", "")), "s");
            EXPECT_EQ(U8(item.Child(3)->Name()), "e");
            // The padding value itself runs up to the boundary or over it and must come back as
            // one value.
            EXPECT_EQ(item.GetAttribute("pad", "").Length(), int32(pad));
        }
    }
}

TEST(YXmlParserTest, AnEncodingNamedOnALongLineTakesOverWithTheNextLine) {
    // The rest of the first line stays UTF-8 (a lone E9 is malformed there);
    // the second line is Latin-1.
    const std::string doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r pad=\"" + std::string(200000, 'x') +
                            "\">one two caf\xE9 three\n\xE9</r>";
    YXmlItem item;
    ASSERT_TRUE(LoadBytes(item, doc));
    // The first E9 becomes U+FFFD, the second é, and the line break between them the blank after
    // "three". The padding fills more than three pieces of 65,536 characters, so reading a new
    // piece must not switch the encoding early.
    EXPECT_EQ(U8(item.Text()), "one two caf\xEF\xBF\xBD three \xC3\xA9");
}

TEST(YXmlParserTest, ADocumentOnOneLineIsRefusedOrEndedBeforeItIsReadWhole) {
    struct Case {
        std::string doc;
        const char* message;  // nullptr: it loads
    };
    std::string deep;
    std::string words;
    for (int i = 0; i < 1000000; ++i) {
        deep += "<a>";
        words += "word ";
    }
    const Case cases[] = {
        {deep, "The elements are nested too deeply."},
        {"<a></b>" + std::string(4000000, ' ') + "<a/>", "Invalid closing element name."},
        {"<a x=\"1\" <" + words, "Special character found where attribute expected."},
        {"<root/>" + deep, nullptr},
    };
    for (const Case& c : cases) {
        // Only the first characters name the case, as the documents run to megabytes.
        SCOPED_TRACE(c.doc.substr(0, 12));
        // The stream is used directly, not through LoadBytes, because its record of read sizes is
        // needed afterwards.
        YTestMemoryStream stream(std::vector<uint8>(c.doc.begin(), c.doc.end()));
        YXmlItem item;
        try {
            EXPECT_TRUE(item.Load(stream));
            // Reached only when nothing was thrown, so a case that expects a message fails here.
            EXPECT_EQ(c.message, nullptr);
        } catch (const YException& e) {
            ASSERT_NE(c.message, nullptr) << U8(e.Message());
            EXPECT_NE(U8(e.Message()).find(c.message), std::string::npos) << U8(e.Message());
        }
        const int64 read = std::accumulate(stream.reads.begin(), stream.reads.end(), int64(0));
        // The bound is 262,144 bytes, against documents of 3 MB or more. In the first one the
        // 10,001st "<a>" ends at byte 30,003, so the refusal is due long before.
        EXPECT_LT(read, 256 * 1024);
    }
}

// The bytes of UTF-8 text in another encoding: UTF-16 little-endian with its
// byte-order mark, or Latin-1 (for text within it) after a declaration line.
std::string Encoded(const std::string& utf8, const char* encoding) {
    const YString text = S(utf8);
    std::string out;
    // Compared as std::string, since == on two char pointers would compare addresses.
    if (std::string(encoding) == "utf-16") {
        out = "\xFF\xFE";
        for (int32 i = 0; i < text.Length(); ++i) {
            // Low byte first, then the high byte. A character beyond the basic plane is two units
            // in the string, and writing both in turn gives its surrogate pair.
            out += char(text.CharAt(i) & 0xFF);
            out += char(text.CharAt(i) >> 8);
        }
    } else if (std::string(encoding) == "iso-8859-1") {
        out = "<?xml encoding=\"ISO-8859-1\"?>\n";
        for (int32 i = 0; i < text.Length(); ++i)
            out += char(text.CharAt(i));
    } else {
        // Any other name, "utf-8" included, returns the bytes unchanged.
        out = utf8;
    }
    return out;
}

std::string Repeated(const std::string& unit, size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

TEST(YXmlParserTest, WordsAndTextsThatRunOverSeveralPiecesOfALineAreReadWhole) {
    // Pieces of a long line hold 65,536 characters; the names, values, texts
    // and sections here each run over two or three of them, and the comment's
    // end is moved over the place where the seventh piece begins.
    struct Encoding {
        const char* name;
        const char* unit;  // what texts are made of, in UTF-8
    };
    // The unit mixes characters of one, two and four UTF-8 bytes, so counts of bytes and of
    // characters drift apart. Latin-1 has no emoji, so its unit leaves it out.
    const Encoding encodings[] = {
        {"utf-8", "w\xC3\xA9\xF0\x9F\x98\x80"},
        {"utf-16", "w\xC3\xA9\xF0\x9F\x98\x80"},
        {"iso-8859-1", "w\xC3\xA9"},
    };
    const std::string name(100000, 'n');
    const std::string value(70000, 'v');
    for (const Encoding& encoding : encodings) {
        const std::string words = Repeated(encoding.unit, 10000);
        const std::string cdata = Repeated(encoding.unit, 20000);
        const std::string head = "<r><" + name + " u=" + value + ">" + words + "&amp;" + words + "<![CDATA[" + cdata +
                                 "]]><!--";
        // Measured on the decoded string and not in bytes, because pieces are counted in
        // characters: é is two bytes but one character here.
        const int32 headLength = S(head).Length();
        // With shift 0 the "-->" begins the piece, with 1 or 2 the boundary cuts through it, and
        // with 3 it ends the piece before.
        for (int32 shift = 0; shift < 4; ++shift) {
            SCOPED_TRACE(std::string(encoding.name) + " " + std::to_string(shift));
            // The "-->" begins `shift` characters before the piece's start.
            const int32 at = 6 * 65536 - shift;
            // Guards the filler length below: a negative difference turned into size_t would ask
            // for an enormous string. The longest head has 330,029 characters, and `at` is at
            // least 393,213.
            ASSERT_LT(headLength, at);
            const std::string doc = head + std::string(size_t(at - headLength), 'k') + "--><e/></" + name + "></r>";
            YXmlItem item;
            ASSERT_TRUE(LoadBytes(item, Encoded(doc, encoding.name)));
            ASSERT_EQ(item.ChildCount(), 1);
            const YXmlItem& child = *item.Child(0);
            EXPECT_EQ(U8(child.Name()), name);
            EXPECT_EQ(U8(child.GetAttribute("u", "")), value);
            // A decoded reference joins its neighbours without a blank, but a section is set off
            // from the text before it by one, though the document has none there.
            EXPECT_EQ(U8(child.Text()), words + "&" + words + " " + cdata);
            ASSERT_EQ(child.ChildCount(), 1);
            EXPECT_EQ(U8(child.Child(0)->Name()), "e");
        }
    }
}

TEST(YXmlParserTest, ALineWithoutBlanksIsRefusedByItsLimitBeforeItIsDecodedWhole) {
    // Documents of 2 MB or more on one line with no blank and no "><" in
    // them, which break a rule or a limit within their first kilobytes.
    struct Case {
        const char* label;
        std::string doc;  // UTF-8
        const char* encoding;
        const char* message;
    };
    const std::string nest = Repeated("<a>x", 500000);
    const std::string accented = Repeated("<a>\xC3\xA9", 500000);
    // The table stores pointers from c_str(), so this string must stay alive and unchanged while
    // the cases run.
    const std::string deep = "The elements are nested too deeply.";
    const char* const special = "Special character found where attribute expected.";
    const Case cases[] = {
        {"nested, utf-8", nest, "utf-8", deep.c_str()},
        {"nested, utf-16", nest, "utf-16", deep.c_str()},
        {"nested, latin-1", accented, "iso-8859-1", deep.c_str()},
        {"nested, accented", accented, "utf-8", deep.c_str()},
        {"closed wrongly", "<a>x</b>" + std::string(2000000, 'y'), "utf-8", "Invalid closing element name."},
        {"word after it", "<a x=\"1\" <" + std::string(2000000, 'w'), "utf-8", special},
        {"accents after it", "<a x=\"1\" <" + Repeated("\xC3\xA9", 1000000), "utf-8", special},
        {"accents after it, utf-16", "<a x=\"1\" <" + Repeated("\xC3\xA9", 1000000), "utf-16", special},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes = Encoded(c.doc, c.encoding);
        // Filled before the measurement starts, so that the input's own megabytes do not count
        // towards the peak.
        YTestMemoryStream stream(std::vector<uint8>(bytes.begin(), bytes.end()));
        std::string message;
        const size_t peak = ytest::PeakHeap::Of([&] {
            YXmlItem item;
            try {
                item.Load(stream);
            } catch (const YException& e) {
                message = U8(e.Message());
            }
        });
        // If nothing is thrown, `message` stays empty and the search fails, so a missing refusal
        // is noticed here as well.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Read and decoded no further than a few pieces past the fault: the
        // whole line alone, decoded, would take 4 MB or more.
        const int64 read = std::accumulate(stream.reads.begin(), stream.reads.end(), int64(0));
        EXPECT_LT(read, 512 * 1024);
        if (ytest::PeakHeap::Measurable()) {
            // The limit is 3,145,728 bytes; the two million characters of the nested line would
            // alone take 4,000,000 at two bytes each.
            EXPECT_LT(peak, size_t(3) << 20);
        }
    }
}

TEST(YXmlParserTest, ReferenceHeavyTextsLoadInLinearTime) {
    auto load = [](int pairs) {
        std::string doc = "<a>";
        // Each pair is five characters in the document and two in the text, so every second
        // character of the result comes from a reference.
        for (int i = 0; i < pairs; ++i) doc += "x&lt;";
        doc += "</a>";
        double best = 1e9;
        // The best of three: a busy machine only ever slows a run down.
        for (int run = 0; run < 3; ++run) {
            YXmlItem item;
            const double start = ytest::ThreadSeconds();
            EXPECT_TRUE(LoadBytes(item, doc));
            best = std::min(best, ytest::ThreadSeconds() - start);
            // Length and last two characters are checked so that a fast load that lost or
            // misplaced text does not pass.
            EXPECT_EQ(item.Text().Length(), 2 * pairs);
            EXPECT_EQ(item.Text().CharAt(2 * pairs - 1), '<');
            EXPECT_EQ(item.Text().CharAt(2 * pairs - 2), 'x');
        }
        return best;
    };
    const double small = load(32 * 1024);
    // The factor of 64 used below lies four times above the linear 16 and four times below the
    // quadratic 256.
    const double large = load(512 * 1024);
    // Sixteen times the text: about sixteen times the time when linear, 256
    // when quadratic. The margin absorbs caches and a busy machine.
    EXPECT_LT(large, 64 * small) << "32k pairs " << small << " s, 512k pairs " << large << " s";
}

// Names and short values met again share what was read before; thousands of
// distinct ones, names differing only in case and long values must each
// still come back exactly as written.
TEST(YXmlParserTest, ManyDistinctNamesAndValuesEachKeepTheirText) {
    // Each name but the first and last is met twice in different roles: name(i + 1) is an
    // attribute in row i and the element in row i + 1.
    auto name = [](int i) { return (i % 3 == 0 ? "Item" : "item") + std::to_string(i); };
    // Every fifth value is long and unique. The short ones repeat after 1,500 rows, so rows 1 and
    // 1501 both hold "v1".
    auto value = [](int i) {
        return i % 5 == 0 ? "a longer value that is never shared " + std::to_string(i) : "v" + std::to_string(i % 1500);
    };
    std::string doc = "<root>\n";
    for (int i = 0; i < 3000; ++i)
        doc += "<" + name(i) + " " + name(i + 1) + "=\"" + value(i) + "\" same=\"Same\"/>\n";
    doc += "</root>";
    YXmlItem item;
    ASSERT_TRUE(LoadBytes(item, doc));
    ASSERT_EQ(item.ChildCount(), 3000);
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        const YXmlItem* child = item.Child(i);
        EXPECT_EQ(U8(child->Name()), name(i));
        ASSERT_EQ(child->AttributeCount(), 2);
        EXPECT_EQ(U8(child->GetAttribute(S(name(i + 1)), "")), value(i));
        EXPECT_EQ(U8(child->GetAttribute("same", "")), "Same");
    }
    // A value read into one item changes without touching the others.
    YString& shared = item.Child(1)->Attribute(1)->value;
    // Attribute(1) is `same`, as item2 comes before it. If items share one body for equal values,
    // this string needs its own before the write, or row 2 would read "Xame" too.
    shared.WritableChars()[0] = 'X';
    EXPECT_EQ(U8(shared), "Xame");
    EXPECT_EQ(U8(item.Child(2)->GetAttribute("same", "")), "Same");
}

TEST(YXmlParserTest, ClosingTheRootOfAChildItemStopsTheParse) {
    YXmlItem parent;
    YXmlItem* child = parent.AddSubItem("slot");
    // The loaded item has a parent, and closing the document's root must not climb to it: <e/>
    // would then become a second child of `parent`. The item's old name gives way to "c".
    ASSERT_TRUE(LoadBytes(*child, "<c><d/></c><e/>"));
    EXPECT_EQ(U8(child->Name()), "c");
    EXPECT_EQ(child->ChildCount(), 1);
    EXPECT_EQ(parent.ChildCount(), 1);
}

// Wherever a run of blanks or control characters falls against the words,
// it becomes one blank, and references are decoded.
TEST(YXmlParserTest, BlankRunsBecomeOneBlankWhereverTheyFall) {
    // Works out the expected text independently of the parser. A run at either end is kept as one
    // blank, since ReadUntil does not trim as an item's text does.
    auto normalised = [](const std::string& text) {
        std::string out;
        bool blank = false;
        for (char c : text) {
            // The cast matters where char is signed: bytes of UTF-8 sequences would be negative
            // and pass for blanks.
            if (uint8(c) <= 32) {
                blank = true;
                continue;
            }
            if (blank)
                out += ' ';
            blank = false;
            out += c;
        }
        if (blank)
            out += ' ';
        for (size_t at; (at = out.find("&lt;")) != std::string::npos;)
            out.replace(at, 4, "<");
        return out;
    };
    for (const char* separator : {" ", "  ", "\t", " \t", "\x01", " \n ", "\r"}) {
        // The leading letters push the separator through twenty positions, and with it the
        // multi-byte characters that follow.
        for (int offset = 0; offset < 20; ++offset) {
            const std::string text = std::string(size_t(offset), 'q') + separator +
                                     "\xEA\xB0\x80\xEB\x82\x98 x&lt;y \xE2\x82\xAC" + separator + "a b" +
                                     std::string(size_t(offset % 3), ' ') + "end" + (offset % 2 ? " " : "");
            SCOPED_TRACE(testing::Message() << int(separator[0]) << " at " << offset);
            YStreamReader in(S(text + "<rest"));
            EXPECT_EQ(U8(YMLParserCore::ReadUntil(in, '<', &YXmlEntityTable::Standard())), normalised(text));
            // Positions count characters of the decoded string. The '<' stands at index Length(),
            // so one more shows that the delimiter was consumed.
            EXPECT_EQ(in.position, int32(S(text).Length()) + 1);
        }
    }
}

// The scanning operations used on their own, as the markup text does.
TEST(YXmlParserTest, ScanningOperations) {
    YStreamReader in(YString("  =x"));
    // The classes are set before scanning. The second argument adds separators to the blanks, the
    // third names the characters NextSpecial returns.
    YMLParserCore::SetCharClasses(in, "", "<>\"/!=");
    EXPECT_EQ(YMLParserCore::NextSpecial(in), '=');
    EXPECT_EQ(in.position, 3);

    YStreamReader word(YString("abc"));
    YMLParserCore::SetCharClasses(word, "", "<>\"/!=");
    // Zero without moving means that an ordinary character is next, so the token can still be read
    // whole. At the end of the text the result is zero too, and there `end` is set.
    EXPECT_EQ(YMLParserCore::NextSpecial(word), 0);
    EXPECT_EQ(word.position, 0);
    EXPECT_EQ(U8(YMLParserCore::NextToken(word)), "abc");
    EXPECT_EQ(YMLParserCore::NextSpecial(word), 0);
    EXPECT_TRUE(word.end);

    YStreamReader blanks(YString(" \t !rest"));
    YMLParserCore::SetCharClasses(blanks, "", "");
    EXPECT_EQ(YMLParserCore::NextNonBlank(blanks), '!');
    // There is no 'x' left, so the rest of the text is returned without an error. The '!' was
    // consumed by the call before.
    EXPECT_EQ(U8(YMLParserCore::ReadUntil(blanks, 'x')), "rest");
    EXPECT_EQ(YMLParserCore::NextNonBlank(blanks), 0);

    YStreamReader extra(YString("a,b"));
    YMLParserCore::SetCharClasses(extra, ",", "");
    EXPECT_EQ(U8(YMLParserCore::NextToken(extra)), "a");
    EXPECT_EQ(U8(YMLParserCore::NextToken(extra)), "b");

    YStreamReader until(YString("  one   two  |x"));
    EXPECT_EQ(U8(YMLParserCore::ReadUntil(until, '|')), " one two ");
    YStreamReader term(YString("a b c--x -->y"));
    // The "--" before x is a false start and stays in the result; the blank before the real
    // terminator is dropped, and the position is left just behind it.
    EXPECT_EQ(U8(YMLParserCore::ReadToTerminator(term, "-->")), "a b c--x");
    EXPECT_EQ(term.line.CharAt(term.position), 'y');
}

TEST(YXmlParserTest, EntityTableEscapesAndUnescapes) {
    const YXmlEntityTable& table = YXmlEntityTable::Standard();
    EXPECT_EQ(U8(YXmlEscape(table, "<a&b>'\"\n")), "&lt;a&amp;b&gt;&apos;&quot;&#10;");
    // The six pairs match the six characters escaped above. `mixed` holds each of them, beside
    // letters, a blank and a tab, and must come out the same from both tables.
    YXmlEntityTable withLookup(YXmlEntityPairs, 6);
    withLookup.BuildLookup();
    const YString mixed = S("x<é>&\"y\"\n'ü' \t");
    EXPECT_EQ(U8(YXmlEscape(withLookup, mixed)), U8(YXmlEscape(table, mixed)));
    EXPECT_EQ(U8(YXmlUnescape(table, YXmlEscape(table, mixed))), U8(mixed));
    // The character after a name is taken for its ';' whatever it is.
    EXPECT_EQ(U8(YXmlUnescape(table, "&amp;lt; &lt &")), "&lt; <&");
    // At the end of the text a name is decoded even with no character behind it.
    EXPECT_EQ(U8(YXmlUnescape(table, "a&amp")), "a&");
    // Decoding where the text stands spares every other holder of its body.
    YString decoded = YString::FromText("a&lt;b&AMP;");
    const YString other(decoded);
    YXmlUnescapeInPlace(table, decoded);
    EXPECT_EQ(U8(decoded), "a<b&");
    EXPECT_EQ(U8(other), "a&lt;b&AMP;");
}

}  // namespace
