#pragma once

#include <filesystem>
#include <string>

#include "app/YLargeResourceLibrary.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YXmlItem.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

namespace ytest {

// Stores the file named by an item's "src", below the folder.
class SourceResolver : public YLargeResourceLibrary::ItemResolver {
public:
    YStream* Resolve(const YString& folder, YXmlItem& item) override {
        if (!item.HasAttribute("src")) return nullptr;
        return new YFileStream(YFile::JoinPath(folder, item.GetCachedAttribute()), YFileStream::kRead);
    }
};

// Builds a setup definition file at path (absolute) from the XML text; the
// payload files "licence.txt" and "app.bin" that the text may name by "src"
// are written first.
inline void BuildDefinition(const std::string& path, const std::string& xml) {
    WriteFile("build/licence.txt", "Licence terms");
    WriteFile("build/app.bin", std::string(3000, 'a'));
    WriteFile("build/def.xml", xml);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SourceResolver resolver;
    YLargeResourceLibrary::BuildFile(Text(TempDir() + "/build"), Text(TempDir() + "/build/def.xml"), Text(path),
                                     resolver, 0);
}

}  // namespace ytest
