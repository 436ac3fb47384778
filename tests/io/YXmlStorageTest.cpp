/*
 * Takes XML item trees out of memory and back: through plain and compressed streams and files,
 * through hexadecimal text, through the clipboard, and from documents that include others. The
 * storage tests save or write first, then load into a fresh item and compare. The include tests
 * write small files into the temporary folder, load the outermost one and look at the merged tree.
 * Umask and clipboard are shared by the whole process, so the tests that change them restore the
 * one and clear the other.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "io/YClipboardData.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"
#include "tests/io/YXmlTestUtil.h"
#include "tests/support/YPeakHeap.h"
#include "tests/support/YTestSupport.h"

namespace {

typedef std::vector<uint8> Bytes;

// Builds the tree that ExpectSample recognises. The names contain characters that must be escaped
// and the texts accented letters, so a round trip tests both; the 50 nearly equal entries compress
// well, which the size bound in the first test relies on.
YXmlItem* Sample(YXmlItem& root) {
    root.SetName("index");
    root.SetAttribute("version", "2");
    for (int i = 0; i < 50; ++i) {
        YXmlItem* entry = root.AddSubItem("entry");
        entry->SetAttribute("name", YString::Printf("file %d <&>", i));
        entry->SetText(S("déjà vu"));
    }
    return &root;
}

void ExpectSample(const YXmlItem& item) {
    // Keeps Child(49) from being asked of a shorter list. An ASSERT leaves only this helper, so
    // the calling test goes on after a failure.
    ASSERT_EQ(item.ChildCount(), 50);
    EXPECT_EQ(U8(item.GetAttribute("version", "")), "2");
    EXPECT_EQ(U8(item.Child(49)->GetAttribute("name", "")), "file 49 <&>");
    EXPECT_EQ(U8(item.Child(3)->Text()), "déjà vu");
}

TEST(YXmlStorageTest, CompressedAndPlainDocumentsLoadThroughOneCall) {
    YXmlItem root;
    Sample(root);

    YMemoryStream stream;
    // Three foreign bytes come first, so that saving must start at the stream's position and not
    // at its beginning. Loading then has to start at 3 in the same way.
    const uint8 prefix[3] = {9, 9, 9};
    stream.Write(prefix, 3);
    root.SaveCompressed(stream, "utf-8");
    const int64 compressedEnd = stream.GetPosition();
    // The end position includes the three leading bytes.
    EXPECT_LT(compressedEnd, 400);
    stream.Seek(3, YStream::kBegin);
    YXmlItem back;
    back.LoadCompressed(stream);
    ExpectSample(back);

    YMemoryStream plain;
    root.Save(plain, false, "utf-8");
    plain.Seek(0, YStream::kBegin);
    YXmlItem fromPlain;
    // The same call takes an uncompressed document, so a caller need not know which kind a stream
    // holds.
    fromPlain.LoadCompressed(plain);
    ExpectSample(fromPlain);

    const std::string packed = ytest::TempDir() + "/packed.xml";
    const std::string text = ytest::TempDir() + "/text.xml";
    root.SaveCompressedFile(packed.c_str(), "utf-8");
    root.SaveFile(text.c_str(), true, "utf-8");
    for (const std::string& path : {packed, text}) {
        YXmlItem loaded;
        loaded.LoadCompressedFile(path.c_str());
        ExpectSample(loaded);
    }
    // The failed save must leave the earlier packed.xml intact; loading it again below proves that
    // it was not truncated or replaced.
    EXPECT_THROW(root.SaveCompressedFile(packed.c_str(), "no-such-encoding"), YException);
    YXmlItem again;
    again.LoadCompressedFile(packed.c_str());
    ExpectSample(again);

    // Neither zlib nor XML: the plain attempt's error comes out.
    YMemoryStream junk;
    PutBytes(junk, "junk");
    YXmlItem bad;
    EXPECT_THROW(bad.LoadCompressed(junk), YException);
}

// A replacement is readable by nobody else while it is written, whatever the
// file it replaces: a private file's new contents never are. Once in place
// it has the mode of the file it replaced, or 0644 where there was none.
TEST(YXmlStorageTest, AReplacementIsPrivateUntilItTakesItsTargetsMode) {
    // Fixed at 022 so that a new file's expected 0644 does not depend on the environment, and put
    // back at the end because it applies to the whole process.
    const mode_t umaskBefore = umask(022);
    const std::string folder = ytest::TempDir() + "/replaced";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/settings.xml";
    // -1 stands for a target that does not exist beforehand.
    for (const int mode : {-1, 0600, 0640, 0644}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove(target);
        if (mode >= 0) {
            ytest::WriteFile(target, "old");
            // chmod sets the mode exactly, whereas a mode given at creation would be reduced by
            // the umask.
            ASSERT_EQ(0, chmod(target.c_str(), mode_t(mode)));
        }
        std::vector<unsigned> whileWritten;
        // The callback runs while the replacement is being written, the one moment at which its
        // temporary mode can be seen. The old target is left out of the list.
        YLibraryInternals::ReplaceFileWith(S(target), [&](YStream& stream) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                struct stat st;
                if (entry.path() != target && stat(entry.path().c_str(), &st) == 0)
                    whileWritten.push_back(st.st_mode & 07777);
            }
            stream.Write("new", 3);
        });
        // Exactly one entry is expected: an empty list would mean that no separate file stood in
        // the folder during the write. With an old mode of 0640, the file is 0600 here and 0640
        // afterwards.
        EXPECT_EQ(std::vector<unsigned>{0600u}, whileWritten);
        struct stat st;
        ASSERT_EQ(0, stat(target.c_str(), &st));
        EXPECT_EQ(mode >= 0 ? unsigned(mode) : 0644u, st.st_mode & 07777);
        EXPECT_EQ("new", ytest::ReadFile(target));
    }
    umask(umaskBefore);
}

// A new file saved takes the process's umask as every file the file layer
// makes does, the gzip writer's too: a private umask keeps it private.
TEST(YXmlStorageTest, ANewSavedFileTakesTheUmaskAsTheGzipWriterDoes) {
    YXmlItem root;
    Sample(root);
    YMemoryStream bytes;
    PutBytes(bytes, "gz");
    const std::string folder = ytest::TempDir() + "/masked";
    std::filesystem::create_directories(folder);
    // The modes are 0666 without the umask's bits: 077 leaves 0600, 022 leaves 0644 and 027 leaves
    // 0640.
    const struct {
        mode_t umask;
        unsigned mode;
    } cases[] = {{077, 0600}, {022, 0644}, {027, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        const std::string xml = folder + "/saved.xml", packed = folder + "/packed.xml", gz = folder + "/out.gz";
        // Files left from the round before must go, since a replaced file passes its old mode on
        // and would hide the new umask.
        for (const std::string& path : {xml, packed, gz})
            std::filesystem::remove(path);
        const mode_t before = umask(c.umask);
        root.SaveFile(xml.c_str(), true, "utf-8");
        root.SaveCompressedFile(packed.c_str(), "utf-8");
        const int32 gzipped = YFile::WriteGzipFile(bytes, S(gz));
        // Restored before the first assertion, because a failing ASSERT leaves the test and would
        // otherwise keep the changed umask for the tests after it.
        umask(before);
        ASSERT_EQ(0, gzipped);
        for (const std::string& path : {xml, packed, gz}) {
            struct stat st;
            ASSERT_EQ(0, stat(path.c_str(), &st)) << path;
            EXPECT_EQ(c.mode, unsigned(st.st_mode & 07777)) << path;
        }
    }
}

TEST(YXmlStorageTest, BinaryValuesAsHexadecimalText) {
    const Bytes four{0x00, 0x01, 0xFE, 0xFF};
    YXmlItem item;
    // Without compression each byte becomes two upper-case digits, so four bytes give eight
    // characters.
    item.SetBinaryText(four.data(), 4, false);
    EXPECT_EQ(U8(item.Text()), "0001FEFF");

    YMemoryStream target;
    const uint8 lead[2] = {7, 7};
    target.Write(lead, 2);
    // The value is written from the current position on, here 2, and the position is then set back
    // there, so the caller can read the value at once.
    item.GetBinaryValue(target, false);
    EXPECT_EQ(target.GetPosition(), 2);
    // The length is given because the expected bytes contain a zero, at which a plain C string
    // would end.
    EXPECT_EQ(StreamBytes(target), std::string("\x07\x07\x00\x01\xFE\xFF", 6));

    Bytes large;
    for (int i = 0; i < 5000; ++i) large.push_back(uint8(i % 7));
    item.SetBinaryText(large.data(), int32(large.size()), true);
    // Plain digits would need 10,000 characters for the 5,000 bytes; the repeating pattern lets
    // the compressed form stay below 400 and still be hexadecimal.
    EXPECT_LT(item.Text().Length(), 400);
    for (int32 i = 0; i < item.Text().Length(); ++i) {
        const char16 c = item.Text().CharAt(i);
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    }
    YMemoryStream decoded;
    item.GetBinaryValue(decoded, true);
    EXPECT_EQ(decoded.GetPosition(), 0);
    EXPECT_EQ(decoded.GetLength(), 5000);
    Bytes into(5000);
    item.GetBinaryValueInto(into.data(), 5000, true);
    EXPECT_EQ(into, large);
    Bytes shorter(100);
    // A buffer smaller than a compressed value gets the value's first bytes and no error.
    item.GetBinaryValueInto(shorter.data(), 100, true);
    EXPECT_EQ(shorter, Bytes(large.begin(), large.begin() + 100));
    // One byte more than the compressed value holds is an error, unlike the uncompressed case
    // below, where a short value is accepted.
    Bytes longer(5001);
    try {
        item.GetBinaryValueInto(longer.data(), 5001, true);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Value doesn't have correct format.");
        EXPECT_EQ(e.Code(), 0);
    }

    // Uncompressed: never beyond the buffer, a short value leaves the rest.
    item.SetText("A1B2C3D4E5");
    // 55 marks bytes that must not be touched. The ten digits hold five bytes, so a size of 2
    // leaves the third byte of the buffer alone, and a size of 8 leaves the last three.
    Bytes small(3, 0x55);
    item.GetBinaryValueInto(small.data(), 2, false);
    EXPECT_EQ(small, (Bytes{0xA1, 0xB2, 0x55}));
    Bytes roomy(8, 0x55);
    item.GetBinaryValueInto(roomy.data(), 8, false);
    EXPECT_EQ(roomy, (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x55, 0x55, 0x55}));

    YMemoryStream whole;
    whole.Write(large.data(), 300);
    for (bool compressed : {false, true}) {
        YXmlItem fromStream;
        // The stream stands at its end after the write, and is used twice, yet all 300 bytes are
        // taken each time: the call does not start from the current position.
        fromStream.SetBinaryTextFromStream(whole, compressed);
        YMemoryStream out;
        fromStream.GetBinaryValue(out, compressed);
        EXPECT_EQ(out.GetLength(), 300);
        if (!compressed) {
            EXPECT_EQ(fromStream.Text().Length(), 600);
        }
    }
}

TEST(YXmlStorageTest, DocumentsLoadFromTheClipboard) {
    // Emptied first, as data left by others would lead to a different error or none.
    YClearClipboard();
    YXmlItem item;
    try {
        item.LoadFromClipboard("public.utf8-plain-text");
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Clipboard is empty.");
    }
    const std::string doc = "<preset name=\"Warm\"><value id=\"1\"/></preset>";
    YWriteClipboardData("com.example.preset", doc.data(), int32(doc.size()));
    // The clipboard now holds data, but under another type, and asking for a type that was not
    // written fails as well.
    EXPECT_THROW(item.LoadFromClipboard("public.utf8-plain-text"), YException);
    item.LoadFromClipboard("com.example.preset");
    EXPECT_EQ(U8(item.GetAttribute("name", "")), "Warm");
    EXPECT_EQ(item.ChildCount(), 1);
    YClearClipboard();
}

// Gives the include tests a folder and a way to put files in it. Several tests use the same names,
// such as piece.xml, with different contents, so a test must write the files it loads before
// loading them.
class YXmlIncludeTest : public ::testing::Test {
protected:
    std::string Dir() { return ytest::TempDir(); }
    void Write(const std::string& name, const std::string& text) { ytest::WriteFile(Dir() + "/" + name, text); }
};

// Lists direct children only, in their order, which makes both a misplaced and a leftover include
// element visible.
std::vector<std::string> Names(const YXmlItem& item) {
    std::vector<std::string> names;
    for (int32 i = 0; i < item.ChildCount(); ++i)
        names.push_back(U8(item.Child(i)->Name()));
    return names;
}

TEST_F(YXmlIncludeTest, IncludedRootsTakeThePlaceOfTheirElements) {
    Write("panel.xml", "<panel id=\"{{id}}\" sizex=\"10\"><a/><b name=\"{{_ID_}}\" other=\"{{missing}}\"/></panel>");
    Write("main.xml",
          "<window><title/>"
          "<INCLUDEXML src=\"panel.xml\" extra=\"1\">"
          "<includexmlparam name=\"Id\" value=\"MainPanel\"/>own text<keep/></INCLUDEXML>"
          "<footer/></window>");
    YXmlItem doc;
    doc.LoadFileWithIncludes((Dir() + "/main.xml").c_str());
    // The included root stands where the include element stood, and the parameter element is gone,
    // although it was written in lower case.
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"title", "panel", "footer"}));
    const YXmlItem* panel = doc.Child(1);
    // The include element's attributes, src among them, are added to those of the included root.
    EXPECT_EQ(U8(panel->GetAttribute("src", "")), "panel.xml");
    EXPECT_EQ(U8(panel->GetAttribute("id", "")), "MainPanel");
    EXPECT_EQ(U8(panel->GetAttribute("sizex", "")), "10");
    EXPECT_EQ(U8(panel->GetAttribute("extra", "")), "1");
    EXPECT_EQ(U8(panel->Text()), "own text");
    // The include element's own children follow those of the included root, without the parameter.
    EXPECT_EQ(Names(*panel), (std::vector<std::string>{"a", "b", "keep"}));
    // The parameter is called Id, yet {{id}} and {{_ID_}} both match it. The form with underscores
    // inserts the value in lower case, so MainPanel becomes mainpanel.
    EXPECT_EQ(U8(panel->Child(1)->GetAttribute("name", "")), "mainpanel");
    EXPECT_EQ(U8(panel->Child(1)->GetAttribute("other", "")), "{{missing}}");
    // Depth counts from the outer document: window is 0, panel 1, b 2. A value of 1 would mean
    // that the merged branch still counted from its own root.
    EXPECT_EQ(panel->Child(1)->Depth(), 2);
    EXPECT_EQ(panel->Child(0)->NextSibling(), panel->Child(1));
    // `keep` came from the outer file and `b` from the included one, so the sibling links must be
    // joined across the seam.
    EXPECT_EQ(panel->Child(2)->PreviousSibling(), panel->Child(1));
}

TEST_F(YXmlIncludeTest, NestedIncludesResolveAgainstTheirOwnFolderWithParameters) {
    Write("parts/row.xml", "<row label=\"{{label}}\"><INCLUDEXML src=\"cell.xml\">"
                           "<INCLUDEXMLPARAM name=\"v\" value=\"{{label}}-cell\"/></INCLUDEXML></row>");
    Write("parts/cell.xml", "<cell v=\"{{v}}\"/>");
    // A decoy: if row.xml's include were looked up in the outer document's folder, the child would
    // be called "wrong".
    Write("cell.xml", "<wrong/>");
    // The leading slash does not lead to the root of the file system; the file is found below the
    // test's folder.
    Write("root.xml",
          "<INCLUDEXML src=\"/parts/row.xml\">"
          "<INCLUDEXMLPARAM name=\"label\" value=\"{{second}}\"/>"
          "<INCLUDEXMLPARAM name=\"second\" value=\"x\"/></INCLUDEXML>");
    YXmlItem doc;
    doc.LoadFileWithIncludes((Dir() + "/root.xml").c_str());
    // The root itself was an include: it became the included root.
    EXPECT_EQ(U8(doc.Name()), "row");
    EXPECT_EQ(U8(doc.GetAttribute("src", "")), "/parts/row.xml");
    // Parameters are applied in their order: `label` first inserts {{second}}, which the next
    // parameter turns into x.
    EXPECT_EQ(U8(doc.GetAttribute("label", "")), "x");
    ASSERT_EQ(doc.ChildCount(), 1);
    EXPECT_EQ(U8(doc.Child(0)->Name()), "cell");
    // The value {{label}}-cell stands in row.xml, so the outer parameters fill it in before it is
    // passed on to cell.xml.
    EXPECT_EQ(U8(doc.Child(0)->GetAttribute("v", "")), "x-cell");

    // In the opposite order the later placeholder stays.
    Write("swap.xml",
          "<INCLUDEXML src=\"parts/cell.xml\">"
          "<INCLUDEXMLPARAM name=\"b\" value=\"x\"/><INCLUDEXMLPARAM name=\"v\" value=\"{{b}}\"/></INCLUDEXML>");
    YXmlItem swapped;
    swapped.LoadFileWithIncludes((Dir() + "/swap.xml").c_str());
    // `b` runs first and finds nothing in {{v}}; `v` then inserts {{b}}, and no second pass
    // follows.
    EXPECT_EQ(U8(swapped.GetAttribute("v", "")), "{{b}}");
}

TEST_F(YXmlIncludeTest, BrokenIncludesFail) {
    Write("loop-a.xml", "<a><INCLUDEXML src=\"loop-b.xml\"/></a>");
    // The roundabout path names loop-a.xml in another spelling, so the loop is found only if paths
    // are reduced to one form before they are compared.
    Write("loop-b.xml", "<b><INCLUDEXML src=\"./sub/../loop-a.xml\"/></b>");
    Write("self.xml", "<s><INCLUDEXML src=\"self.xml\"/></s>");
    Write("nosrc.xml", "<a><INCLUDEXML/></a>");
    // loop-a.xml would fail with the loop message once its own includes were followed. The
    // expected error about the missing name therefore requires the parameters to be read first.
    Write("noname.xml", "<a><INCLUDEXML src=\"loop-a.xml\"><INCLUDEXMLPARAM value=\"1\"/></INCLUDEXML></a>");
    Write("missing.xml", "<a><INCLUDEXML src=\"nowhere.xml\"/></a>");
    Write("badinner.xml", "<a><INCLUDEXML src=\"broken.xml\"/></a>");
    Write("broken.xml", "<x></y>");
    // Each parameter's value names the next one sixteen times: 16^9 copies.
    std::string bomb = "<a><INCLUDEXML src=\"piece.xml\">";
    for (int level = 1; level <= 9; ++level) {
        std::string value;
        for (int i = 0; i < 16; ++i)
            value += level < 9 ? "{{p" + std::to_string(level + 1) + "}}" : "x";
        bomb += "<INCLUDEXMLPARAM name=\"p" + std::to_string(level) + "\" value=\"" + value + "\"/>";
    }
    Write("bomb.xml", bomb + "</INCLUDEXML></a>");
    Write("piece.xml", "<piece v=\"{{p1}}\"/>");
    struct Case {
        const char* file;
        const char* message;
        int32 code;
    };
    const Case cases[] = {
        {"loop-a.xml", "XML include leads back to a file being included", 256},
        {"self.xml", "XML include leads back to a file being included", 256},
        {"nosrc.xml", "Could not find required attribute (src).", 0},
        {"noname.xml", "Could not find required attribute (name).", 0},
        {"missing.xml", "could not be open", 257},
        {"badinner.xml", "Invalid file contents. Invalid closing element name.", 256},
        {"bomb.xml", "XML include parameters expand beyond 16 MB (", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        YXmlItem doc;
        try {
            doc.LoadFileWithIncludes((Dir() + "/" + c.file).c_str());
            ADD_FAILURE();
        } catch (const YException& e) {
            // Searched and not compared whole, since the expected texts are fragments: the one for
            // bomb.xml stops at the bracket before the size.
            EXPECT_NE(U8(e.Message()).find(c.message), std::string::npos) << U8(e.Message());
            EXPECT_EQ(e.Code(), c.code);
        }
    }
}

TEST_F(YXmlIncludeTest, ParametersReplaceExactlyTheirPlaceholdersWhateverTheCharacters) {
    struct Case {
        const char* text;  // the included file's "v" attribute
        // Kept as a list because order matters: with a = "{{b" the text {{a}}}} becomes {{b}},
        // which only a parameter after it can replace.
        std::vector<std::pair<const char*, const char*>> params;
        const char* expected;
    };
    // Literals such as "\xC3\x80" "Bc" are split because a hexadecimal escape takes in every hex
    // digit that follows, and B and c are both such digits.
    const Case cases[] = {
        // Only 'A'..'Z' fold: a non-ASCII letter of another case is another name.
        {"[{{\xC3\x9Cn\xC3\xAF}}|{{\xC3\x9CN\xC3\xAF}}|{{\xC3\x9Cn\xC3\x8F}}]",
         {{"\xC3\x9Cn\xC3\xAF", "\xC3\xA9\xF0\x9F\x98\x80"}},
         "[\xC3\xA9\xF0\x9F\x98\x80|\xC3\xA9\xF0\x9F\x98\x80|{{\xC3\x9Cn\xC3\x8F}}]"},
        // The lower-case form lowers 'A'..'Z' only.
        {"{{_Name_}}/{{name}}", {{"NAME", "\xC3\x80" "Bc"}}, "\xC3\x80" "bc/\xC3\x80" "Bc"},
        // An inserted value is not searched again by its own parameter.
        {"{{a}}{{a}}", {{"a", "{{a}}x"}}, "{{a}}x{{a}}x"},
        // Overlapping braces: the search goes on after each occurrence.
        {"{{{a}}}|{{a}}}}|{{{{a}}", {{"a", "1"}}, "{1}|1}}|{{1"},
        // A later parameter finds placeholders that an insertion completed.
        {"{{a}}}}", {{"a", "{{b"}, {"b", "Z"}}, "Z"},
        {"{{a}}b}}", {{"a", "{{"}, {"b", "Y"}}, "Y"},
        // Characters beyond the basic plane around placeholders and values.
        {"\xF0\x9F\x98\x80{{a}}\xF0\x9F\x98\x80", {{"a", "\xF0\x9F\x98\x81"}},
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x80"},
        {"{{\xF0\x9F\x98\x80}}{{_\xF0\x9F\x98\x80_}}", {{"\xF0\x9F\x98\x80", "Q"}}, "Qq"},
        // A value that shrinks the text, and one that empties it.
        {"<{{long-name}}>", {{"long-name", ""}}, "<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both files are written anew in each round, so a case does not see the text of the one
        // before.
        Write("piece.xml", std::string("<piece v=\"") + c.text + "\"/>");
        std::string doc = "<INCLUDEXML src=\"piece.xml\">";
        for (const auto& p : c.params)
            doc += std::string("<INCLUDEXMLPARAM name=\"") + p.first + "\" value=\"" + p.second + "\"/>";
        Write("doc.xml", doc + "</INCLUDEXML>");
        YXmlItem item;
        item.LoadFileWithIncludes((Dir() + "/doc.xml").c_str());
        EXPECT_EQ(U8(item.GetAttribute("v", "")), c.expected);
    }
}

TEST_F(YXmlIncludeTest, AnExpansionBeyondTheLimitIsRefusedBeforeItIsBuilt) {
    // 16^4 placeholders of p5 (393,216 characters) are built; each then
    // asks for 2,000 copies of p6: 786 million characters, never made.
    std::string doc = "<a><INCLUDEXML src=\"piece.xml\">";
    for (int level = 1; level <= 5; ++level) {
        std::string value;
        // p6 has no parameter of its own; its placeholders only make the value of p5 long, 2,000
        // times 6 or 12,000 characters.
        for (int i = 0; i < (level < 5 ? 16 : 2000); ++i)
            value += "{{p" + std::to_string(level + 1) + "}}";
        doc += "<INCLUDEXMLPARAM name=\"p" + std::to_string(level) + "\" value=\"" + value + "\"/>";
    }
    Write("bomb.xml", doc + "</INCLUDEXML></a>");
    Write("piece.xml", "<piece v=\"{{p1}}\"/>");
    // Placeholders of r that would make 16 Mi characters of x: with the
    // text around them one pass goes over the limit.
    Write("edge.xml", "<a><INCLUDEXML src=\"edge-piece.xml\">"
                      "<INCLUDEXMLPARAM name=\"p\" value=\"{{q}}{{q}}{{q}}{{q}}\"/>"
                      "<INCLUDEXMLPARAM name=\"q\" value=\"{{r}}{{r}}{{r}}{{r}}\"/>"
                      "<INCLUDEXMLPARAM name=\"r\" value=\"" + std::string(1024, 'x') + "\"/></INCLUDEXML></a>");
    // The 1,024 {{p}} become 4,096 {{q}}, then 16,384 {{r}}, and 1,024 characters for each of
    // those make 16,777,216.
    std::string edge = "<piece v=\"";
    for (int i = 0; i < 1024; ++i)
        edge += "{{p}}";
    Write("edge-piece.xml", edge + "\"/>");

    std::string message;
    const size_t peak = ytest::PeakHeap::Of([&] {
        YXmlItem item;
        try {
            item.LoadFileWithIncludes((Dir() + "/bomb.xml").c_str());
        } catch (const YException& e) {
            message = U8(e.Message());
        }
    });
    EXPECT_NE(message.find("XML include parameters expand beyond 16 MB ("), std::string::npos) << message;
    if (ytest::PeakHeap::Measurable()) {
        // The bound of 4 MiB is well below the 16 MB limit itself, so the size has to be worked
        // out before the text is built.
        EXPECT_LT(peak, size_t(4) << 20);
    }

    YXmlItem edgeItem;
    try {
        edgeItem.LoadFileWithIncludes((Dir() + "/edge.xml").c_str());
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_NE(U8(e.Message()).find("XML include parameters expand beyond 16 MB ("), std::string::npos);
    }
}

TEST_F(YXmlIncludeTest, StreamsResolveAgainstTheGivenBase) {
    Write("lib/part.xml", "<part/>");
    YMemoryStream stream;
    PutBytes(stream, "<doc><INCLUDEXML src=\"part.xml\"/></doc>");
    YXmlItem doc;
    // A stream has no folder of its own, so the second argument supplies the one that src is
    // resolved against; part.xml is written only in lib.
    doc.LoadWithIncludes(stream, (Dir() + "/lib").c_str());
    ASSERT_EQ(doc.ChildCount(), 1);
    EXPECT_EQ(U8(doc.Child(0)->Name()), "part");
}

}  // namespace
