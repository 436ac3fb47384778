#include <string>

#include "app/YModule.h"
#include "core/YException.h"
#include "platform/YSystemFolders.h"

namespace {

// The file name of the path without its extension.
YString NameWithoutExtension(const YString& path) {
    int32 start = 0;
    for (int32 i = 0; i < path.Length(); ++i) {
        if (path[i] == u'/' || path[i] == u'\\')
            start = i + 1;
    }
    YString name = YString::Copy(path);
    name.Delete(0, start);
    const int32 dot = name.ReverseFind(u'.', name.Length() - 1);
    if (dot >= 0)
        name.Delete(dot, name.Length() - dot);
    return name;
}

}  // namespace

void YModule::Initialize() {
    try {
        if (path_.Length() == 0) {
            const std::string bundle = YPlatform::MainBundlePath();
            YString path;
            path.AppendBytes(bundle.data(), int32(bundle.size()));
            path_ = path;
        }
        name_ = NameWithoutExtension(path_);
    } catch (...) {
    }
}
