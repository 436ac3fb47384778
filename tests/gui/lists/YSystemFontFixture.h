#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "gfx/bitmap/YFont.h"
#include "tests/support/YTestSupport.h"

namespace ylisttest {

// Makes the test's system fonts folder hold copies of the named files of
// Debian's DejaVu fonts, and the system font list exactly them (a window
// may have scanned the fonts before). Returns the folder.
inline std::string InstallSystemFonts(std::initializer_list<const char*> names) {
    const std::string folder = ytest::RootDir() + "/System/Library/Fonts";
    std::filesystem::create_directories(folder);
    for (const char* name : names)
        std::filesystem::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + name, folder + "/" + name);
    YFont::SystemFonts().Clear();
    YFont::ReScanSystemFonts();
    return folder;
}

}  // namespace ylisttest
