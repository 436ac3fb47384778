// Build-time tool: writes a resource pack from its XML definition, either as
// a pack file or as a C++ source that builds the pack into a program.
//
//   ypack pack   <definition.xml> <output.yrf> [id=file ...]
//   ypack source <definition.xml> <output.cpp> [id=file ...]
//
// Each id=file adds a resource of that id to the definition's resources
// (the built-in style pack of setup.bin comes in as "ystyle" this way).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YResourceLibrary.h"

namespace {

YString Text(const char* utf8) {
    YString text;
    YSharedBuffer bytes;
    bytes.Resize(int32(std::strlen(utf8)));
    std::memcpy(bytes.Writable().Data(), utf8, std::strlen(utf8));
    text.AssignUtf8(bytes);
    return text;
}

std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

bool WriteSource(const YMemoryStream& pack, const char* path) {
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    std::fprintf(out,
                 "// Written by ypack: the resource pack built into this program.\n"
                 "#include \"app/YModule.h\"\n\n"
                 "namespace {\n"
                 "alignas(16) uint8 kResourcePack[%d] = {",
                 pack.GetLength() > 0 ? pack.GetLength() : 1);
    const uint8* bytes = pack.GetBuffer().Data();
    for (int32 i = 0; i < pack.GetLength(); ++i)
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n    " : "", bytes[i]);
    std::fprintf(out,
                 "\n};\n"
                 "}  // namespace\n\n"
                 "// Runs while the program loads, before the core's start-up.\n"
                 "__attribute__((constructor(101))) static void YRegisterBuiltInResourcePack() {\n"
                 "    YRegisterEmbeddedResources(kResourcePack, %d);\n"
                 "}\n",
                 pack.GetLength());
    return std::fclose(out) == 0;
}

// The pack of the definition with the resources given on the command line.
void BuildPack(const char* definitionPath, int argc, char** argv, YMemoryStream& pack) {
    YXmlItem definition;
    definition.LoadFile(Text(definitionPath));
    YXmlItem* resources = definition.GetOrAddSubItem(YString("resources"));
    for (int i = 0; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (equals == nullptr || equals == argv[i] || equals[1] == 0)
            throw YException(YString(), YString::Concat(YString("Not an id=file argument: "), Text(argv[i])), 0);
        YXmlItem* resource = resources->AddSubItem(YString("resource"));
        resource->SetAttribute(YString("id"), Text(std::string(argv[i], size_t(equals - argv[i])).c_str()));
        resource->SetAttribute(YString("filename"), Text(equals + 1));
    }
    YResourceLibrary::WritePack(YPath::GetParent(Text(definitionPath)), definition, pack);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "source") != 0)) {
        std::fprintf(stderr, "usage: ypack pack|source <definition.xml> <output> [id=file ...]\n");
        return 2;
    }
    try {
        YMemoryStream pack;
        BuildPack(argv[2], argc - 4, argv + 4, pack);
        if (std::strcmp(argv[1], "pack") == 0) {
            // Complete before the output is touched.
            pack.Seek(0, YStream::kBegin);
            YFileStream file(Text(argv[3]), 6);
            YStreamCopyAll(pack, file);
            file.Close();
            return 0;
        }
        if (!WriteSource(pack, argv[3])) {
            std::fprintf(stderr, "ypack: cannot write %s\n", argv[3]);
            std::remove(argv[3]);
            return 1;
        }
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ypack: %s\n", Utf8(e.Message()).c_str());
        std::remove(argv[3]);
        return 1;
    }
}
