#include "gui/style/YDefaultStyle.h"

#include <cstddef>
#include <memory>

#include "app/YDynamicLibrary.h"
#include "core/YEnumNames.h"
#include "gui/style/YStyleRepository.h"
#include "gui/window/YWindows.h"
#include "io/YMemoryStream.h"

// Written by tools/ybuiltinstyle while the project builds.
extern const unsigned char kYBuiltinStylePack[];
extern const size_t kYBuiltinStylePackSize;

YBuiltinStyle::YBuiltinStyle() {
    YMemoryStream stream;
    stream.Write(kYBuiltinStylePack, int32(kYBuiltinStylePackSize));
    stream.Seek(0, 0);
    LoadResources(stream);
}

YStyle* YCreateDefaultStyle(YWindows* owner, YDynamicLibrary& library, YString& styleName) {
    styleName = YString();
    // The repository's default look, when one is installed and its pack is there.
    YStyleRepository repository;
    repository.Load();
    const YString& wanted = repository.DefaultInstance();
    if (wanted.Length() > 0) {
        for (YStyleInstance* instance : repository.Instances()) {
            if (YString::CompareNoCase(instance->name, 0, wanted, 0, 0x7FFFFFFF) != 0)
                continue;
            // A module this process may not load leaves it the built-in look.
            if (!YDynamicLibrary::MayLoad(repository.FindImplementation(instance->style).module))
                break;
            std::unique_ptr<YStyle> style(repository.CreateStyle(library, *instance));
            style->LoadDefinition(owner);
            styleName = instance->name;
            return style.release();
        }
    }
    std::unique_ptr<YStyle> style(new YBuiltinStyle());
    style->LoadDefinition(owner);
    return style.release();
}

YStyle* YCreateStyleByName(YWindows* owner, YDynamicLibrary& library, const YString& name, YString& styleName) {
    YStyleRepository repository;
    repository.Load();
    struct Made {
        YStyle* style;
        ~Made() { YStyle::Delete(style); }
    } made{repository.SelectStyle(library, name)};
    made.style->LoadDefinition(owner);
    styleName = repository.IndexOfInstance(name) >= 0 ? YString::Copy(name) : YString();
    YStyle* style = made.style;
    made.style = nullptr;
    return style;
}

// With the styles, as the default style's creation: the window layer does
// not read the repository.
void YWindows::SelectStyle(const YString& name) {
    YString listedName;
    YStyle* made = YCreateStyleByName(this, styleLibrary, name, listedName);
    YStyle* old = defaultStyle;
    SetDefaultStyle(made);
    if (old != defaultStyle)
        YStyle::Delete(old);
    styleName = listedName;
}
