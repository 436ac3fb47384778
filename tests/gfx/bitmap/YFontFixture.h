#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/YException.h"
#include "core/YString.h"
#include "gfx/bitmap/YFont.h"
#include "tests/support/YTestSupport.h"

// Font tests work on copies of the DejaVu files of Debian's fonts-dejavu-core
// inside the test's own folder, never on the system's fonts folder.
namespace yfonttest {

inline const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// Copies the named files into folder (created when missing); returns the
// path of the last one.
inline std::string CopyFonts(const std::string& folder, std::initializer_list<const char*> names) {
    std::filesystem::create_directories(folder);
    std::string last;
    for (const char* name : names) {
        last = folder + "/" + name;
        std::filesystem::copy_file(std::string(kDejaVuFolder) + name, last,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return last;
}

// A copy of one DejaVu file in the test folder.
inline std::string FontFile(const char* name) { return CopyFonts(ytest::TempDir() + "/fontfiles", {name}); }

// The fonts folder the system list scans, below the test's root.
inline std::string SystemFontsFolder() { return ytest::RootDir() + "/System/Library/Fonts"; }

inline std::string ToStd(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s[i]);
    return out;
}

inline YString Text(const std::string& s) {
    YString out;
    out.AppendBytes(s.data(), int32(s.size()));
    return out;
}

// The coverage of a mask as rows of hexadecimal pairs, for comparing masks.
inline std::string MaskText(const YAlphaMask* mask) {
    if (mask == nullptr)
        return "none";
    std::string out;
    static const char kHex[] = "0123456789abcdef";
    for (int32 y = 0; y < mask->height; ++y) {
        for (int32 x = 0; x < mask->width; ++x) {
            const uint8 c = mask->GetCoverage(x, y);
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        out += '\n';
    }
    return out;
}

// Runs a test with the font engine started, and ends it afterwards (which
// also empties the system font list, so each test scans its own folder).
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { YStartFontEngine(); }
    void TearDown() override { YShutdownFontEngine(); }

    // DejaVu Sans Mono at 16 pixels: every character advances 10 pixels,
    // ascent 15, descent 4, line height 19.
    void LoadMono(YFont& font, double height = -16) {
        font.LoadFromFileStream(YString::FromText(FontFile("DejaVuSansMono.ttf").c_str()));
        font.SetSize(height, 0);
    }
};

}  // namespace yfonttest

#define EXPECT_YEXCEPTION(statement, message, code)                                  \
    do {                                                                              \
        try {                                                                         \
            statement;                                                                \
            ADD_FAILURE() << "no exception from " #statement;                        \
        } catch (const YException& e) {                                               \
            EXPECT_EQ(std::string(message), yfonttest::ToStd(e.Message())) << #statement; \
            EXPECT_EQ(code, e.Code()) << #statement;                                  \
            EXPECT_EQ(0, e.Context().Length());                                       \
        }                                                                             \
    } while (0)
