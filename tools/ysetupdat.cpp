// Build-time tool: writes an installer's setup definition file: the data of
// every item that names a "source" file (relative to the definition's
// folder), then the definition itself as the library's index.
//
//   ysetupdat <definition.xml> <setup.dat>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YString.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"

namespace {

YString Text(const char* utf8) {
    YSharedBuffer bytes;
    bytes.Resize(int32(std::strlen(utf8)));
    std::memcpy(bytes.Writable().Data(), utf8, std::strlen(utf8));
    YString text;
    text.AssignUtf8(bytes);
    return text;
}

std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

// Every item but the root that carries "source" gets that file as its entry.
class SourceResolver : public YLargeResourceLibrary::ItemResolver {
public:
    YStream* Resolve(const YString& folder, YXmlItem& item) override {
        const YString source("source");
        if (item.Parent() == nullptr || !item.HasAttribute(source))
            return nullptr;
        return new YFileStream(YFile::JoinPath(folder, item.GetRequiredAttribute(source)), 1);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ysetupdat <definition.xml> <setup.dat>\n");
        return 2;
    }
    try {
        const YString definition = Text(argv[1]);
        SourceResolver resolver;
        YLargeResourceLibrary::BuildFile(YPath::GetParent(definition), definition, Text(argv[2]), resolver,
                                         YLargeResourceLibrary::kEntriesCompressed |
                                             YLargeResourceLibrary::kIndexCompressed);
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ysetupdat: %s\n", Utf8(e.Message()).c_str());
        std::remove(argv[2]);
        return 1;
    }
}
