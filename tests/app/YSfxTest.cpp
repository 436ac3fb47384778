/*
 * Checks how YSfx finds a payload appended to the program file and serves it apart from the stub
 * in front. The layout is stub, payload, then a 16-byte trailer made of a marker and the payload
 * length. A test writes such a file, names it through the module object in YModuleInstance and
 * then constructs a YSfx; the path must be set first, because the constructor already reads the
 * file. ReadAll drains the resulting streams for comparison.
 */
#include "app/YSfx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "io/YSfxCreator.h"
#include "tests/support/YTestSupport.h"

namespace {

YString S(const std::string& text) {
    YSharedBuffer b;
    b.Resize(int32(text.size()));
    for (size_t i = 0; i < text.size(); ++i) b.Writable().Data()[i] = uint8(text[i]);
    YString s;
    s.AssignUtf8(b);
    return s;
}

std::string Str(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), size_t(b.Size()));
}

// Writes the length low byte first: 5 becomes 05 followed by seven zero bytes. The cast to
// unsigned keeps the shift well defined for negative lengths.
std::string Trailer(int64 length) {
    std::string t = "YSFXYSFX";
    for (int i = 0; i < 8; ++i) t.push_back(char(uint8(uint64(length) >> (8 * i))));
    return t;
}

std::string ReadAll(YStream& s) {
    std::string all;
    char buffer[7];  // odd pieces
    for (;;) {
        // A 10-byte stub arrives as 7 and 3 bytes, then 0 ends the loop, so short reads at the end
        // are covered as well.
        const int32 n = s.Read(buffer, sizeof(buffer));
        if (n == 0) break;
        all.append(buffer, size_t(n));
    }
    return all;
}

// The module object names the program file; each test names its own.
class YSfxTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = YModuleInstance;
        YModuleInstance = &module_;
    }
    void TearDown() override { YModuleInstance = saved_; }
    void UseProgram(const std::string& bytes) {
        const std::string path = ytest::TempDir() + "/program";
        ytest::WriteFile(path, bytes);
        module_.SetPath(S(path));
    }

    YModule module_;
    YModule* saved_ = nullptr;
};

}  // namespace

TEST_F(YSfxTest, PayloadWindowAndStub) {
    struct Case {
        const char* what;
        std::string file;
        bool open;
        std::string payload;
        std::string stub;
    };
    // In the first row the file has 31 bytes; less 16 for the trailer and 5 for the payload, the
    // stub ends at 10. Without a valid trailer the whole file counts as stub. An empty payload is
    // still open, unlike a missing one.
    const Case cases[] = {
        {"stub, payload and trailer", "0123456789abcde" + Trailer(5), true, "abcde", "0123456789"},
        {"no trailer", "0123456789abcde", false, "", "0123456789abcde"},
        {"empty payload", "0123456789" + Trailer(0), true, "", "0123456789"},
        {"no stub", "abc" + Trailer(3), true, "abc", ""},
        {"shorter than a trailer", "short", false, "", "short"},
        {"a trailer's size without its marker", std::string(16, 'z'), false, "", std::string(16, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseProgram(c.file);
        YSfx sfx;
        EXPECT_EQ(c.open, sfx.IsOpen());
        if (c.open) {
            EXPECT_EQ(int64(c.payload.size()), sfx.GetSize());
            EXPECT_EQ(c.payload, ReadAll(sfx));
            char b;
            EXPECT_EQ(0, sfx.Read(&b, 1));
            EXPECT_TRUE(sfx.IsEnd());
            // The window seeks within the payload.
            sfx.Seek(0, YStream::kEnd);
            // The end is that of the payload, 5 in the first row, not that of the file.
            EXPECT_EQ(int64(c.payload.size()), sfx.GetPosition());
            sfx.Seek(0, YStream::kBegin);
            EXPECT_EQ(c.payload, ReadAll(sfx));
        } else {
            // Reading what is not there is an error, not an empty payload.
            char b[4];
            try {
                sfx.Read(b, 4);
                ADD_FAILURE() << "no exception";
            } catch (const YException& e) {
                EXPECT_EQ(YException::kNotInitialized, e.Code());
            }
        }
        // The caller owns the stream, and it is available whether or not there is a payload.
        std::unique_ptr<YStream> stub(sfx.OpenStub());
        EXPECT_EQ(c.stub, ReadAll(*stub));
        if (c.open) {
            try {
                stub->Seek(0, YStream::kBegin);
                ADD_FAILURE() << "no exception";
            } catch (const YException& e) {
                EXPECT_EQ("Seeking operation is forbidden for the size-stream.", Str(e.Message()));
            }
        }
    }
}

TEST_F(YSfxTest, BuiltByTheCreatorAndReadBack) {
    const std::string path = ytest::TempDir() + "/built";
    const std::string stub = "#!program\n" + std::string(3000, 'P');
    std::string payload;
    // The second term shifts the pattern every 256 bytes, so a block that is lost or repeated does
    // not go unnoticed.
    for (int i = 0; i < 5000; ++i) payload.push_back(char(i * 7 + i / 256));
    struct Case {
        const char* what;
        std::string payload;
        bool open;
    };
    const Case cases[] = {{"with payload", payload, true}, {"without payload", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since the creator appends to the file in place.
        ytest::WriteFile(path, stub);
        {
            YSfxCreator creator;
            creator.Open(S(path));
            // 5000 bytes go out as five pieces of 999 and one of 5; an empty payload writes
            // nothing and leaves the file without a trailer.
            for (size_t at = 0; at < c.payload.size(); at += 999) {
                const size_t n = std::min<size_t>(999, c.payload.size() - at);
                creator.Write(c.payload.data() + at, int32(n));
            }
            creator.Close();
        }
        module_.SetPath(S(path));
        YSfx sfx;
        EXPECT_EQ(c.open, sfx.IsOpen());
        if (c.open) {
            EXPECT_EQ(c.payload, ReadAll(sfx));
        }
        std::unique_ptr<YStream> program(sfx.OpenStub());
        EXPECT_EQ(stub, ReadAll(*program));
    }
}

TEST_F(YSfxTest, BrokenTrailersAndMissingFilesAreErrors) {
    struct Case {
        const char* what;
        std::string file;
        int32 code;
    };
    // Only three bytes precede the first trailer, so a length of 4 would put the payload's start
    // before the file's.
    const Case cases[] = {
        {"length beyond the file", "abc" + Trailer(4), 256},
        {"negative length", "abcdef" + Trailer(-5), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseProgram(c.file);
        try {
            YSfx sfx;
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(c.code, e.Code());
        }
    }
    // The constructor opens the file, so the error comes before any read.
    module_.SetPath(S(ytest::TempDir() + "/missing"));
    try {
        YSfx sfx;
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(257, e.Code());
    }
    // Without a module object there is no path to open. TearDown puts the saved pointer back.
    YModuleInstance = nullptr;
    EXPECT_THROW(YSfx(), YException);
}
