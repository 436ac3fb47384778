#include <gtest/gtest.h>

#include "YWindowTestKit.h"
#include "core/YException.h"

TEST(WindowsTest, TakesItsStyleAndWindowSystem) {
    ykit::TestStyle* style = new ykit::TestStyle();
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    YWindows* windows = new YWindows(nullptr, style, system);
    EXPECT_EQ(windows, system->owner);
    EXPECT_EQ(windows, style->WindowManager());
    EXPECT_EQ(-1, windows->cursorOverride);
    EXPECT_EQ(0, windows->styleName.Length());
    windows->Wake();
    EXPECT_EQ(1, system->wakes);
    delete windows;  // deletes both; the sanitizer build sees a leak otherwise
}

TEST(WindowsTest, RefusesToRunWithoutAStyleOrAWindowSystem) {
    ykit::TestStyle* style = new ykit::TestStyle();
    EXPECT_THROW(YWindows(nullptr, style, nullptr), YException);
    ykit::TestWindowSystem* system = new ykit::TestWindowSystem();
    EXPECT_THROW(YWindows(nullptr, nullptr, system), YException);
    EXPECT_EQ(nullptr, system->owner);
    delete style;
    delete system;
}
