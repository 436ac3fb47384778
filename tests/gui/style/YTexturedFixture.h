/*
 * Composes the XML of a complete textured definition and loads it into a style. TexturedElements
 * supplies the default elements, a TexturedSpec keeps them by name so that a test can overwrite
 * one, and Build joins them into the pack description. LoadTextured then writes that pack to disk,
 * reads it back as resources and has the style parse the definition.
 */
#pragma once

#include <map>
#include <string>

#include "gui/style/YTexturedStyle.h"
#include "tests/gui/style/YStyleFixture.h"

// Textured definitions written by the tests: every element the textured
// style requires, each as small as the grammar allows, and any one of them
// replaced by a test.
namespace ystyletest {

// The name goes into both the opening and the closing tag, so it has to be a bare element name;
// attributes cannot be slipped in through it.
inline std::string Caption(const char* name, int height) {
    return std::string("<") + name + " captionheight=\"" + std::to_string(height) + "\"><normal/></" + name + ">";
}

// Extra children land after the three captions, still inside the frame element; the menu gets its
// rows this way.
inline std::string Frame(const char* name, const std::string& extraChildren = "") {
    return std::string("<") + name + "><image><normal/></image>" + Caption("smallcaption", 14) +
           Caption("normalcaption", 20) + Caption("largecaption", 26) + extraChildren + "</" + name + ">";
}

inline std::map<std::string, std::string> TexturedElements() {
    const std::string rows = "<selector><normal/></selector><selecteditem><normal/></selecteditem>";
    std::map<std::string, std::string> e;
    e["window"] = Frame("window");
    e["panel"] = Frame("panel");
    e["control"] = Frame("control");
    e["edit"] = Frame("edit");
    e["menu"] = Frame("menu", rows);
    e["button"] = "<button><image><normal/></image></button>";
    e["captionbutton"] = "<captionbutton><image><normal/></image></captionbutton>";
    e["checkbox"] =
        "<checkbox><image><normal/></image><on><normal/></on><off><normal/></off><grayed><normal/></grayed>"
        "</checkbox>";
    e["tracker"] = "<tracker><image><normal/></image><selector><normal/></selector></tracker>";
    e["progressbar"] = "<progressbar><image><normal/></image><selector><normal/></selector></progressbar>";
    e["rotator"] = "<rotator/>";
    // An arrow size has to be written even when it is 0, since the loader refuses a scroll bar
    // without the attribute.
    e["hscrollbar"] = "<hscrollbar arrowsize=\"0\"><image><normal/></image><locator><normal/></locator></hscrollbar>";
    e["vscrollbar"] = "<vscrollbar arrowsize=\"0\"><image><normal/></image><locator><normal/></locator></vscrollbar>";
    e["tabset"] = "<tabset><image><normal/></image><item><normal/></item><selecteditem><normal/></selecteditem></tabset>";
    e["menubar"] =
        "<menubar><image><normal/></image><item><normal/></item><selecteditem><normal/></selecteditem></menubar>";
    e["controlcheckbox"] = "<controlcheckbox iconon=\"on\" iconoff=\"off\" icongrayed=\"grayed\"/>";
    e["listcontrol"] = "<listcontrol>" + rows + "</listcontrol>";
    e["treecontrol"] = "<treecontrol/>";
    e["splitter"] = "<splitter><vimage><normal/></vimage><himage><normal/></himage></splitter>";
    return e;
}

struct TexturedSpec {
    PackSpec pack;
    std::map<std::string, std::string> elements = TexturedElements();

    PackSpec Build() const {
        // Works on a copy, so building the same spec twice does not append the elements twice.
        PackSpec out = pack;
        // Elements come out in the alphabetical order of their keys. The key itself is not
        // written, so it must agree with the tag inside the XML.
        for (const auto& [name, xml] : elements)
            out.extra += xml;
        return out;
    }
};

class TexturedTest : public StyleTest {
protected:
    // Resources come first, because the definition is read out of them. The file is already closed
    // when parsing starts. Each call overwrites the pack at PackPath.
    void LoadTextured(YTexturedStyle& style, const TexturedSpec& spec) {
        WritePack(spec.Build(), ytest::TempDir() + "/packfiles", PackPath());
        YFileStream file(Text(PackPath()), 1);
        style.LoadResources(file);
        file.Close();
        style.LoadDefinition(nullptr);
    }
};

}  // namespace ystyletest
