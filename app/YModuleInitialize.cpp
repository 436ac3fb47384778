/*
 * Fills a module's resources and translation data, first from byte blocks held in memory and then,
 * if the resource index is still empty, from a file near the module. The blocks have to be
 * registered before loading runs, because a null data pointer skips that source. Loading errors
 * are swallowed during start-up, while the style lookup throws when it finds no source.
 */
#include <string>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "platform/YSystemFolders.h"

YEmbeddedData YEmbeddedResourcePack = {nullptr, 0};
YEmbeddedData YEmbeddedTranslationData = {nullptr, 0};

void YRegisterEmbeddedResources(uint8* data, int32 size) { YEmbeddedResourcePack = {data, size}; }

void YLoadGlobalResources() {
    YModule* module = YModuleInstance;
    if (module == nullptr)
        return;
    try {
        if (YEmbeddedResourcePack.data != nullptr) {
            YMemoryStream stream;
            stream.AttachExternal(YEmbeddedResourcePack.data, YEmbeddedResourcePack.size);
            YLoadResourcePackFromMemory(module->Resources(), stream);
            stream.Detach();
        }
        if (YEmbeddedTranslationData.data != nullptr)
            module->TranslationData().AttachExternal(YEmbeddedTranslationData.data, YEmbeddedTranslationData.size);
    } catch (...) {
        // A broken built-in pack leaves the resources empty; the module
        // then looks for its resource file.
    }
}

void YModule::Initialize() {
    try {
        // A path set beforehand, as the program's main function does, is kept; the bundle path
        // only fills an empty one.
        if (path_.Length() == 0) {
            const std::string bundle = YPlatform::MainBundlePath();
            YString path;
            YSharedBuffer bytes;
            bytes.Resize(int32(bundle.size()));
            for (size_t i = 0; i < bundle.size(); ++i)
                bytes.Writable().Data()[i] = uint8(bundle[i]);
            path.AssignUtf8(bytes);
            path_ = path;
        }
        YLoadGlobalResources();
        name_ = YPath::RemoveExtension(path_);
        if (resources_.IsIndexEmpty()) {
            // For /Apps/Demo.app this tries /Apps/Demo.yrf, then
            // /Apps/Demo.app/Contents/Resources/Demo.yrf.
            YString candidate = YSetFileExtension(path_, YString("yrf"));
            if (!YFile::Exists(candidate)) {
                candidate = YFile::JoinPath(path_ + YString("/Contents/Resources"), YExtractFileName(candidate));
            }
            if (YFile::Exists(candidate))
                YLoadResourcePackFromFile(resources_, candidate);
        }
    } catch (...) {
        // Initialize never fails: a module without resources still runs.
    }
}

// The callback can run twice: a YException from the resource entry or from load itself leads on to
// the file, so load must cope with an earlier partial run. Other exception types pass straight to
// the caller.
void YLoadStyleResource(YModule& module, const std::function<void(YStream&)>& load) {
    try {
        YResourceEntry& entry = module.Resources().FindResource(YString("ystyle"));
        load(entry.Open());
        return;
    } catch (const YException&) {
    }
    YString candidate = YFile::JoinPath(YPath::GetParent(module.Path()), YString("ystyle.yrf"));
    if (!YFile::Exists(candidate)) {
        candidate = YFile::JoinPath(YFile::GetCurrentDirectory(), YString("ystyle.yrf"));
        if (!YFile::Exists(candidate))
            throw YException(YString(), YString("No style definition has been found."), 0);
    }
    YFileStream file(candidate, 1);
    load(file);
    file.Close();
}
