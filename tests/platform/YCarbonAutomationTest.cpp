/*
 * Checks key names, the choice of window system form and the composed screen picture. Key names
 * are looked up without any window, the form is read from environment variables, and the screen is
 * captured from two overlapping headless windows. The environment and the headless windows are
 * shared by the whole process, so the tests that touch them put them back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/YCarbonAutomation.h"
#include "platform/YCarbonWindows.h"

using namespace YCarbon;

TEST(CarbonAutomation, KeyNamesGiveKeyCodeCharacterAndModifiers) {
    struct Case {
        const char* name;
        uint32_t keyCode;
        uint8_t charCode;
        uint32_t modifiers;
    } cases[] = {
        {"Return", 36, 13, 0},          {"escape", 53, 27, 0},
        {"Tab", 48, 9, 0},              {"shift+Tab", 48, 9, shiftKey},
        {"Left", 123, 28, 0},           {"Down", 125, 31, 0},
        {"PageUp", 116, 11, 0},         {"End", 119, 4, 0},
        {"F1", 122, 16, 0},             {"Backspace", 51, 127, 0},
        {"Delete", 117, 8, 0},          {"a", 0, 'a', 0},
        {"shift+q", 12, 'Q', shiftKey}, {"cmd+option+7", 26, '7', cmdKey | optionKey},
    };
    // Shift changes the character of a letter, so "shift+q" gives 'Q', but not that of Tab, which
    // stays 9. Key code 0 is the real code of "a", so success has to be read from the return
    // value.
    for (const Case& c : cases) {
        NamedKey key;
        ASSERT_TRUE(LookupKeyName(c.name, key)) << c.name;
        EXPECT_EQ(c.keyCode, key.keyCode) << c.name;
        EXPECT_EQ(c.charCode, key.charCode) << c.name;
        EXPECT_EQ(c.modifiers, key.modifiers) << c.name;
    }
    NamedKey key;
    // Refused are an empty name, a modifier with no key, a known name with something after it, two
    // letters, an unknown modifier and a function key past the known ones.
    for (const char* bad : {"", "cmd+", "Escape2", "ab", "hyper+a", "F13"})
        EXPECT_FALSE(LookupKeyName(bad, key)) << bad;
}

TEST(CarbonAutomation, TheFormComesFromTheEnvironment) {
    unsetenv("YLIB_WS");
    EXPECT_EQ(Form::Headless, SelectedForm());
    setenv("YLIB_WS", "headless", 1);
    EXPECT_EQ(Form::Headless, SelectedForm());
    setenv("YLIB_WS", "wayland", 1);
    try {
        SelectedForm();
        FAIL() << "an unknown form is refused";
    } catch (const FormError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("YLIB_WS=wayland"));
    }
    unsetenv("YLIB_WS");
}

TEST(CarbonAutomation, TheX11FormWithoutADisplayIsRefusedWithItsName) {
    const char* saved = std::getenv("DISPLAY");
    // Copied, because the pointer from getenv may no longer hold the old value once setenv has
    // replaced it.
    const std::string display = saved != nullptr ? saved : "";
    setenv("DISPLAY", "unix:65533", 1);
    setenv("YLIB_WS", "x11", 1);
    try {
        SelectedForm();
        FAIL() << "a form that cannot start is refused";
    } catch (const FormError& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("YLIB_WS=x11: ")) << e.what();
    }
    unsetenv("YLIB_WS");
    if (saved != nullptr)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST(CarbonAutomation, TheScreenShowsTheFrontWindowOverTheDesktop) {
    Headless::Reset();
    Rect bounds{10, 30, 14, 34};
    WindowRef back = nullptr;
    WindowRef front = nullptr;
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, 0, bounds, nullptr, &back));
    // Two pixels right of the back window, so columns 12 and 13 belong to both. Screen point (13,
    // 31) is (1, 1) in the front window, and (11, 31) is (1, 1) in the back one.
    bounds = Rect{12, 30, 16, 34};
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, 0, bounds, nullptr, &front));
    ShowWindow(back);
    ShowWindow(front);
    SelectWindow(front);
    const ScreenPicture screen = CaptureScreen();
    EXPECT_EQ(1440, screen.width);
    EXPECT_EQ(900, screen.height);
    auto rgba = [&](int x, int y) {
        const uint8_t* p = &screen.pixels[(size_t(y) * size_t(screen.width) + size_t(x)) * 4];
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    const uint32_t desktop = rgba(0, 0);
    EXPECT_EQ(255u, desktop & 0xFF);
    // The screen picture is opaque whatever alpha the window's pixel has, so the alpha byte is
    // filled in before comparing.
    EXPECT_EQ((Headless::PixelAt(front, 1, 1) | 0xFF), rgba(13, 31)) << "the front window covers the back one";
    EXPECT_EQ((Headless::PixelAt(back, 1, 1) | 0xFF), rgba(11, 31));
    EXPECT_NE(desktop, rgba(11, 31));
    EXPECT_EQ(desktop, rgba(17, 31)) << "beside the windows";
    Headless::Reset();
}
