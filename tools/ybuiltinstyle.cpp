// Makes the built-in style pack of the simple style: a definition with
// fonts named by face, a grey palette and the standard cursors drawn here,
// packed with the resource pack writer and written out as a C++ source
// that holds the pack's bytes.
//
//   ybuiltinstyle <work folder> <output .cpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YString.h"
#include "gfx/bitmap/YBitmap.h"
#include "io/YFile.h"
#include "io/YResourceLibrary.h"

namespace {

std::string Ascii(const YString& text) {
    std::string out;
    for (int32 i = 0; i < text.Length(); ++i)
        out.push_back(char(text.CharAt(i)));
    return out;
}

constexpr YColor kInk{0, 0, 0, 255};
constexpr YColor kPaper{255, 255, 255, 255};
constexpr YColor kClear{0, 0, 0, 0};

void Dot(YBitmap& b, int32 x, int32 y, YColor c) {
    if (x >= 0 && y >= 0 && x < b.width && y < b.height) {
        uint8* p = b.PixelAt(x, y);
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        p[3] = c.alpha;
    }
}

// A cursor of 16 x 16: an arrow for the pointing kinds, a cross for the
// crossing kinds, a bar for the text kind; the hot spot goes with it.
struct Cursor {
    YBitmap picture{16, 16};
    int32 hotX = 0;
    int32 hotY = 0;
};

Cursor DrawCursor(const std::string& name) {
    Cursor c;
    c.picture.Fill(kClear);
    if (name == "ibeam") {
        for (int32 y = 1; y < 15; ++y)
            Dot(c.picture, 7, y, kInk);
        for (int32 x = 5; x < 10; ++x) {
            Dot(c.picture, x, 1, kInk);
            Dot(c.picture, x, 14, kInk);
        }
        c.hotX = 7;
        c.hotY = 8;
    } else if (name == "cross" || name == "size" || name == "move" || name == "arrowud" || name == "arrowlr" ||
               name == "selection") {
        const bool across = name != "arrowud";
        const bool down = name != "arrowlr";
        for (int32 i = 1; i < 15; ++i) {
            if (across)
                Dot(c.picture, i, 7, kInk);
            if (down)
                Dot(c.picture, 7, i, kInk);
        }
        c.hotX = 7;
        c.hotY = 7;
    } else {
        // An arrow, white inside a black outline.
        for (int32 y = 0; y < 12; ++y)
            for (int32 x = 0; x <= y / 2 + 1 && x < 8; ++x)
                Dot(c.picture, x, y, x == 0 || x == y / 2 + 1 || y == 11 ? kInk : kPaper);
        if (name == "wait" || name == "no" || name == "pen" || name == "eraser" || name == "link" ||
            name == "hollow")
            for (int32 y = 10; y < 16; ++y)
                for (int32 x = 9; x < 15; ++x)
                    Dot(c.picture, x, y, (x + y) % 2 ? kInk : kPaper);
    }
    return c;
}

std::string Definition(const std::vector<std::string>& cursors) {
    // Faces are tried in order; the fonts come from the fonts folder.
    auto font = [](const char* element, int height, const char* faces) {
        std::string xml = std::string("<") + element + " height=\"" + std::to_string(height) + "\">";
        std::string list = faces;
        size_t start = 0;
        while (start < list.size()) {
            size_t end = list.find('|', start);
            if (end == std::string::npos)
                end = list.size();
            xml += "<face name=\"" + list.substr(start, end - start) + "\"/>";
            start = end + 1;
        }
        return xml + "</" + element + ">";
    };
    const char* regular = "DejaVu Sans Book|DejaVu Sans|Liberation Sans Regular|FreeSans Medium";
    const char* bold = "DejaVu Sans Bold|Liberation Sans Bold|FreeSans Bold|DejaVu Sans Book";
    const char* italic = "DejaVu Sans Oblique|Liberation Sans Italic|FreeSans Oblique|DejaVu Sans Book";
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<style iconcolor=\"303030FF\" maincolor0=\"3C6EB400\" deflayoutspace=\"4\" scrollerlayoutspace=\"2\" "
        "xspaceinycontent=\"4\" yspaceinycontent=\"2\" xborderinycontent=\"2\" yborderinycontent=\"1\" "
        "defaultlistboxitemheight=\"18\" listboxitemcheckboxsize=\"12\" defaulttreeitemheight=\"18\" "
        "treeitemcheckboxsize=\"12\" alphaenabled=\"255\" alphadisabled=\"110\" checkboxiconsize=\"14\" "
        "maxstdiconsizex=\"16\" maxstdiconsizey=\"16\" maxstdbitmapsizex=\"32\" maxstdbitmapsizey=\"32\" "
        "hsplittersize=\"5\" vsplittersize=\"5\" windowbordersizex=\"2\" windowbordersizey=\"2\">\n"
        "<defaultcontrolsizes x=\"80\" y=\"22\"/>\n<minimalcontrolsizes x=\"8\" y=\"8\"/>\n<fonts>";
    xml += font("normal", 12, regular);
    xml += font("bold", 12, bold);
    xml += font("italic", 12, italic);
    xml += font("small", 10, regular);
    xml += font("large1", 14, bold);
    xml += font("large2", 16, bold);
    xml += font("large3", 20, bold);
    xml +=
        "</fonts>\n<colors text=\"101010FF\" shape=\"505050FF\" highlight=\"3C6EB4FF\" light=\"F2F2F2FF\" "
        "dark=\"2A2A2AFF\" red=\"C03030FF\" green=\"2E9E3EFF\" blue=\"3050C0FF\" disabledalpha=\"0.5\"/>\n"
        "<resources>\n";
    for (const std::string& name : cursors) {
        const Cursor c = DrawCursor(name);
        xml += "<resource id=\"cursor" + name + "\" filename=\"cursor" + name + ".tga\" hotx=\"" +
               std::to_string(c.hotX) + "\" hoty=\"" + std::to_string(c.hotY) + "\"/>\n";
    }
    return xml + "</resources>\n</style>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ybuiltinstyle <work folder> <output .cpp>\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        std::vector<std::string> cursors;
        for (int32 i = 0; i <= YStdCursor::Hollow; ++i)
            cursors.push_back(Ascii(YEnumName(YStdCursor::Enum(i))));
        for (const std::string& name : cursors)
            DrawCursor(name).picture.SaveTGAFile(YString::FromText((folder + "/cursor" + name + ".tga").c_str()));
        const std::string definition = folder + "/style.xml";
        {
            std::ofstream out(definition, std::ios::binary | std::ios::trunc);
            out << Definition(cursors);
            if (!out)
                throw YException(YString(), YString("Cannot write the definition."), 0);
        }
        const std::string pack = folder + "/ystyle.yrf";
        YResourceLibrary::BuildPack(YString::FromText(definition.c_str()), YString::FromText(pack.c_str()));

        std::ifstream in(pack, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream cpp(argv[2], std::ios::binary | std::ios::trunc);
        cpp << "// Made by tools/ybuiltinstyle at build time.\n#include <cstddef>\n\n"
               "extern const unsigned char kYBuiltinStylePack[];\nextern const size_t kYBuiltinStylePackSize;\n"
               "const unsigned char kYBuiltinStylePack[] = {";
        for (size_t i = 0; i < bytes.size(); ++i)
            cpp << (i % 20 == 0 ? "\n    " : " ") << unsigned(bytes[i]) << ",";
        cpp << "\n};\nconst size_t kYBuiltinStylePackSize = " << bytes.size() << ";\n";
        if (!cpp)
            throw YException(YString(), YString("Cannot write the source."), 0);
    } catch (const YException& e) {
        std::fprintf(stderr, "ybuiltinstyle: %s\n", Ascii(e.Message()).c_str());
        return 1;
    }
    return 0;
}
