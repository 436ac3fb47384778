/*
 * Builds resource packs from an XML description, or by hand from words and strings, loads them and
 * reads the resources back. A pack is a 12-byte header, an index and the data. One loader copies
 * it out of a stream, the other leaves the library pointing into a memory stream's own bytes, so
 * that stream has to live as long as the library. Lookup by id gives an entry, and the entry opens
 * a stream over its slice of the data. The rest covers damaged packs, false lengths and a failed
 * build.
 */
#include "io/YResourceLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "YFileTestUtil.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"

namespace {

using namespace yfiletest;

// Reads from where the stream stands until a read returns nothing. With 777 bytes at a time, a
// resource of 10000 bytes takes 13 reads that deliver data, so the stream must carry its state
// from one to the next.
std::string ReadAll(YStream& stream) {
    std::string out;
    char buffer[777];
    int32 n;
    while ((n = stream.Read(buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    return out;
}

// Returns the stored bytes up to the length, whatever the position.
std::string Bytes(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer().Data()), size_t(stream.GetLength()));
}

// Reads a little-endian word; at + 3 must lie inside the string. The cast to uint8 comes first
// because a signed char of 0xFF would otherwise widen to 0xFFFFFFFF and spoil the upper bytes.
uint32 WordAt(const std::string& bytes, size_t at) {
    return uint32(uint8(bytes[at])) | uint32(uint8(bytes[at + 1])) << 8 | uint32(uint8(bytes[at + 2])) << 16 |
           uint32(uint8(bytes[at + 3])) << 24;
}

// The reverse of WordAt, lowest byte first: 500 is 0x1F4 and becomes F4 01 00 00.
std::string Word(uint32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A pack with a plain index, as the built-in one is stored.
std::string PlainPack(uint32 reserved, const std::string& index, const std::string& data) {
    // Both lengths come from the strings themselves, so the result is consistent; damaged packs
    // are made by cutting it or by joining words directly.
    return Word(reserved) + Word(uint32(index.size())) + Word(uint32(data.size())) + index + data;
}

// The library borrows the stream's bytes, so callers declare the stream before the library's
// owner, which is then destroyed first. The caller owns the returned library.
YResourceLibrary* LoadInPlace(YMemoryStream& stream, const std::string& pack) {
    stream.Write(pack.data(), int32(pack.size()));
    stream.Seek(0, YStream::kBegin);
    YResourceLibrary* library = new YResourceLibrary;
    YLoadResourcePackFromMemory(*library, stream);
    return library;
}

// Text that compresses well and is long enough to cross the copy pieces.
std::string Sample(char seed, size_t n) {
    // Each character is one of 23 values starting at the seed; for 'a' the text begins "ahovf".
    // The i / 13 term shifts the pattern every 13 characters.
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char(seed + (i * 7 + i / 13) % 23);
    return s;
}

class YResourcePackTest : public FileTest {};

TEST_F(YResourcePackTest, WrittenPackReadsBackByCopyAndInPlace) {
    const std::string big = Sample('a', 10000), small = "plain bytes\n", cursor = Sample('A', 300);
    ytest::WriteFile("res/big.txt", big);
    ytest::WriteFile("res/small.bin", small);
    ytest::WriteFile(P("cursor.cur"), cursor);
    ytest::WriteFile("res/pack.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<solution version=\"2\">"
                     "<resources>"
                     "<resource id=\"Big\" filename=\"big.txt\" compressed=\"1\"/>"
                     "<resource filename=\"small.bin\"/>"
                     "<xresource id=\"skip\" filename=\"missing.file\" offset=\"0\" size=\"1\"/>"
                     "<resourcecursor filename=\"" + P("cursor.cur") + "\" hotx=\"3\"/>"
                     "</resources></solution>");
    // The file names in the description are relative to its own folder, res, while the cursor is
    // named by a full path. The xresource element is passed over, so its missing file does not
    // stop the build.
    YMemoryStream packStream;
    YResourceLibrary::BuildPack(S(P("res/pack.xml")), packStream);
    const std::string pack = Bytes(packStream);

    // Header: reserved 0, the index length, the data length; nothing follows.
    ASSERT_GE(pack.size(), 12u);
    EXPECT_EQ(WordAt(pack, 0), 0u);
    const uint32 indexLength = WordAt(pack, 4), dataLength = WordAt(pack, 8);
    EXPECT_EQ(pack.size(), 12u + indexLength + dataLength);
    EXPECT_EQ(uint8(pack[12]), 0x78);  // the index is a zlib stream
    // The data block also holds the 12 plain bytes and the 300 of the cursor, and is still shorter
    // than the big text alone.
    EXPECT_LT(dataLength, big.size());  // the big one was compressed

    // The same checks run for both loaders, which differ in who owns the data: borrowed from the
    // source stream, or the library's own copy.
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "copied");
        YMemoryStream source;
        YResourceLibrary copied;
        YResourceLibrary* library = &copied;
        std::unique_ptr<YResourceLibrary> owned;
        if (inPlace) {
            owned.reset(LoadInPlace(source, pack));
            library = owned.get();
            EXPECT_TRUE(library->Data().IsBorrowed());
        } else {
            // The build leaves the stream's position to the caller, so it is set to the header
            // before loading.
            packStream.Seek(0, YStream::kBegin);
            YLoadResourcePackFromStream(copied, packStream);
            EXPECT_FALSE(copied.Data().IsBorrowed());
        }
        EXPECT_EQ(Str(library->Name()), "solution");
        EXPECT_EQ(Str(library->GetAttribute(S("version"), S(""))), "2");
        ASSERT_EQ(library->EntryCount(), 3);

        YResourceEntry& first = library->Entry(0);
        // The writer adds the offset and size of each slice and drops the file name, which means
        // nothing once the bytes are in the pack.
        EXPECT_EQ(Str(first.item->GetAttribute(S("offset"), S(""))), "0");
        EXPECT_FALSE(first.item->HasAttribute(S("filename")));
        // Ids given by the writer follow each other.
        const int64 second = YString::ToInt64(library->Entry(1).id, 10);
        EXPECT_EQ(YString::ToInt64(library->Entry(2).id, 10), second + 1);
        EXPECT_EQ(Str(library->Entry(2).item->GetAttribute(S("hotx"), S(""))), "3");

        // The id was written "Big"; lookup ignores case but needs the whole id, so "bi" is not
        // found further down.
        EXPECT_EQ(ReadAll(library->FindResource(S("BIG")).Open()), big);
        EXPECT_EQ(ReadAll(library->FindResource(library->Entry(1).id).Open()), small);
        EXPECT_EQ(ReadAll(library->FindResource(library->Entry(2).id).OpenMemory()), cursor);
        EXPECT_EQ(Str(library->Entry(1).item->GetAttribute(S("size"), S(""))), std::to_string(small.size()));
        EXPECT_TRUE(library->Contains(S("big")));
        EXPECT_FALSE(library->Contains(S("bi")));
        EXPECT_FALSE(YResourceLibrary().Contains(S("big")));

        // OpenMemory gives the stored bytes as they are, which for a compressed entry would not be
        // its content, so it refuses. Open inflates them instead.
        Thrown t = Catch([&] { library->FindResource(S("big")).OpenMemory(); });
        EXPECT_EQ(t.message, "Attempt to attach compressed resource using memory-stream.");
        EXPECT_EQ(t.code, 0);
        // FindResource throws for an unknown id, where Contains answers false.
        t = Catch([&] { library->FindResource(S("nothing")); });
        EXPECT_EQ(t.message, "Cannot find requested resource (nothing).");
        EXPECT_EQ(t.code, 0);
    }
}

TEST_F(YResourcePackTest, OpeningAgainRestartsFromWhereTheMemoryStreamStands) {
    const std::string text = Sample('k', 5000);
    ytest::WriteFile("t.txt", text);
    ytest::WriteFile("p.xml", "<p><resources><resource id=\"t\" filename=\"t.txt\" compressed=\"1\"/></resources></p>");
    YMemoryStream packStream;
    YResourceLibrary::BuildPack(S(P("p.xml")), packStream);
    YMemoryStream source;
    std::unique_ptr<YResourceLibrary> library(LoadInPlace(source, Bytes(packStream)));

    // Open reads on from where the entry's memory stream stands, and reading to the end leaves it
    // there. FindResource sets it back, so a second Open needs a lookup in between.
    YResourceEntry& entry = library->FindResource(S("t"));
    EXPECT_EQ(ReadAll(entry.Open()), text);
    // The lookup rewinds; reading again gives the whole text.
    EXPECT_EQ(ReadAll(library->FindResource(S("T")).Open()), text);
    // Without the lookup the inflater restarts at the end of the bytes.
    Thrown t = Catch([&] { ReadAll(entry.Open()); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(t.message, "Source compressed stream has invalid content.");
}

TEST_F(YResourcePackTest, OpenEntryStartsAtTheDataEveryTime) {
    const std::string text = Sample('m', 5000), plain = "plain resource";
    ytest::WriteFile("t.txt", text);
    ytest::WriteFile("u.txt", plain);
    ytest::WriteFile("p.xml", "<p><resources><resource id=\"t\" filename=\"t.txt\" compressed=\"1\"/>"
                              "<resource id=\"u\" filename=\"u.txt\"/></resources></p>");
    YMemoryStream packStream;
    YResourceLibrary::BuildPack(S(P("p.xml")), packStream);
    YMemoryStream source;
    std::unique_ptr<YResourceLibrary> library(LoadInPlace(source, Bytes(packStream)));

    // The expected text is held by reference, so the strings above must outlive the loop.
    struct Case {
        const char* id;
        const std::string& expected;
    };
    for (const Case& c : {Case{"t", text}, Case{"u", plain}}) {
        SCOPED_TRACE(c.id);
        YResourceEntry& entry = library->FindResource(S(c.id));
        // Read whole, then cut short, then again: no lookup in between.
        EXPECT_EQ(ReadAll(YResourceLibrary::OpenEntry(entry)), c.expected);
        char first[4];
        // Stopping after four bytes leaves the entry's stream part way through; the next OpenEntry
        // must still begin at the first byte.
        ASSERT_EQ(YResourceLibrary::OpenEntry(entry).Read(first, 4), 4);
        EXPECT_EQ(ReadAll(YResourceLibrary::OpenEntry(entry)), c.expected);
    }
}

TEST_F(YResourcePackTest, PlainIndexAndReservedWord) {
    // Offsets count from the start of the data "abcde": offset 2 with size 3 is "cde". The image
    // starts at 5, the very end, which is allowed because its size is 0. The xresource element
    // makes no entry, so three remain.
    const std::string index =
        "<solution><resources>"
        "<resource id=\"ystyle\" offset=\"2\" size=\"3\"/>"
        "<resource id=\"YSTYLE\" offset=\"0\" size=\"2\"/>"
        "<resourceImage id=\"img\" offset=\"5\" size=\"0\"/>"
        "<xresource id=\"updatetopimage\" offset=\"0\" size=\"5\"/>"
        "</resources></solution>";
    // The reserved word is not checked: a pack with 7 there loads like one with 0.
    for (uint32 reserved : {0u, 7u}) {
        YMemoryStream source;
        std::unique_ptr<YResourceLibrary> library(LoadInPlace(source, PlainPack(reserved, index, "abcde")));
        ASSERT_EQ(library->EntryCount(), 3) << reserved;
        // The first of two equal ids wins.
        EXPECT_EQ(ReadAll(library->FindResource(S("yStyle")).Open()), "cde");
        EXPECT_EQ(ReadAll(library->FindResource(S("img")).Open()), "");
        EXPECT_FALSE(library->Contains(S("updatetopimage")));
    }
}

TEST_F(YResourcePackTest, DamagedPacksAreRefused) {
    // Needs 1 + 3 = 4 bytes of data, so with "abc" its slice ends one byte beyond the block.
    const std::string good = "<r><resources><resource id=\"a\" offset=\"1\" size=\"3\"/></resources></r>";
    struct Case {
        const char* label;
        std::string pack;
        std::string message;
        // A negative code here means that the code is not compared, only the message.
        int32 code;
    } cases[] = {
        {"short header", Word(0) + Word(1), "Could not read required data from stream.", 256},
        {"index longer than the pack", Word(0) + Word(500) + Word(0) + good, "Could not read required data from stream.",
         256},
        {"data longer than the pack", PlainPack(0, good, "abc").substr(0, 12 + good.size() + 2),
         "Could not read required data from stream.", 256},
        {"slice beyond the data", PlainPack(0, good, "abc"), "Resource \"a\" lies outside the data of its pack.", 256},
        {"negative offset",
         PlainPack(0, "<r><resources><resource id=\"n\" offset=\"-1\" size=\"1\"/></resources></r>", "abc"),
         "Resource \"n\" lies outside the data of its pack.", 256},
        {"missing size", PlainPack(0, "<r><resources><resource id=\"m\" offset=\"0\"/></resources></r>", "abc"),
         "Could not find required attribute (size).", -1},
    };
    for (const Case& c : cases) {
        for (bool inPlace : {false, true}) {
            YMemoryStream source;
            source.Write(c.pack.data(), int32(c.pack.size()));
            source.Seek(0, YStream::kBegin);
            YResourceLibrary library;
            Thrown t = Catch([&] {
                if (inPlace)
                    YLoadResourcePackFromMemory(library, source);
                else
                    YLoadResourcePackFromStream(library, source);
            });
            EXPECT_EQ(t.message, c.message) << c.label << (inPlace ? " in place" : " copied");
            if (c.code >= 0) {
                EXPECT_EQ(t.code, c.code) << c.label;
            }
            // A refused pack leaves the library empty, including the cases where the index itself
            // was readable and only an entry was wrong.
            EXPECT_EQ(library.EntryCount(), 0) << c.label;
            EXPECT_TRUE(library.IsIndexEmpty()) << c.label;
        }
    }
}

// A header may declare up to 2 GiB per block; the copying reader must not
// allocate that before the data is there.
TEST_F(YResourcePackTest, DeclaredLengthsBeyondTheStreamAllocateNothing) {
    const std::string index = "<r><resources><resource id=\"a\" offset=\"0\" size=\"3\"/></resources></r>";
    // The first pack overstates its index and the second its data, each as 2147483647 bytes, so
    // both lengths are covered.
    const std::string packs[] = {
        Word(0) + Word(0x7FFFFFFF) + Word(0) + index,
        Word(0) + Word(uint32(index.size())) + Word(0x7FFFFFFF) + index + "abc",
    };
    for (const std::string& pack : packs) {
        // Under the limit, reserving the declared length up front would fail for lack of memory.
        // The result would then differ from the expected message, code 256 and 0 entries.
        const std::string result = ytest::RunWithMemoryLimit([&] {
            YMemoryStream source;
            source.Write(pack.data(), int32(pack.size()));
            source.Seek(0, YStream::kBegin);
            YResourceLibrary library;
            const Thrown t = Catch([&] { YLoadResourcePackFromStream(library, source); });
            return t.message + " " + std::to_string(t.code) + " " + std::to_string(library.EntryCount());
        });
        EXPECT_EQ(result, "Could not read required data from stream. 256 0");
    }
    // Data longer than one growth step still arrives whole.
    const std::string data = Sample('a', (size_t(3) << 20) / 2);
    const std::string big = "<r><resources><resource id=\"b\" offset=\"0\" size=\"" + std::to_string(data.size()) +
                            "\"/></resources></r>";
    YMemoryStream source;
    const std::string pack = PlainPack(0, big, data);
    source.Write(pack.data(), int32(pack.size()));
    source.Seek(0, YStream::kBegin);
    YResourceLibrary library;
    YLoadResourcePackFromStream(library, source);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print both texts in full.
    EXPECT_TRUE(ReadAll(library.FindResource(S("b")).Open()) == data);
}

TEST_F(YResourcePackTest, FailedBuildLeavesTheOldFile) {
    ytest::WriteFile("out.yrf", "old pack");
    ytest::WriteFile("d.xml", "<d><resources><resource id=\"x\" filename=\"absent.bin\"/></resources></d>");
    // The missing file makes the build throw, and the pack already at the target must keep its
    // content.
    Thrown t = Catch([&] { YResourceLibrary::BuildPack(S(P("d.xml")), S(P("out.yrf"))); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(ytest::ReadFile("out.yrf"), "old pack");

    ytest::WriteFile("present.bin", "xyz");
    ytest::WriteFile("d.xml", "<d><resources><resource id=\"x\" filename=\"present.bin\"/></resources></d>");
    // Building to the same target with a file that exists replaces the old content, which the load
    // from disk then confirms.
    YResourceLibrary::BuildPack(S(P("d.xml")), S(P("out.yrf")));
    YResourceLibrary library;
    YLoadResourcePackFromFile(library, S(P("out.yrf")));
    EXPECT_EQ(ReadAll(library.FindResource(S("x")).Open()), "xyz");
}

}  // namespace
