#include <gtest/gtest.h>

#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"

namespace {

// A program that links every library knows every element of a window
// description: a library whose creators were declared but never defined
// would lose its controls silently.
TEST(ControlElements, EveryElementNameHasItsCreatorWhenAllLibrariesAreLinked) {
    const char* const names[] = {
        "grid", "top", "left", "right", "bottom", "corner", "vertical", "horizontal", "overlay", "occupyborder",
        "control", "panel", "container", "static", "multilinestatic", "button", "repeaterbutton", "checkbox",
        "comboedit", "edit", "multilineedit", "tabset", "listbox", "treecontrol", "menubar", "progressbar",
        "scrollbar", "tracker", "rotator", "zoomer", "splitter", "switcher", "directorytree", "coloreditor",
        "colorselectbutton", "filelistbox", "fileselector", "grapheditor", "signalgeneratoreditor",
        "vector2deditor",
    };
    YControl::YXmlLoader::Registry& registry = YControl::YXmlLoader::GetRegistry();
    for (const char* name : names) {
        YXmlItem element;
        element.SetName(YString(name));
        EXPECT_NE(nullptr, YControl::YXmlLoader::Find(registry, element)) << name;
    }
    EXPECT_EQ(40, registry.creators.total) << "no element beyond the table";
}

}  // namespace
