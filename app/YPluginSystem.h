#pragma once

#include <type_traits>

#include "app/YPlugin.h"
#include "app/YServiceParams.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "io/YXmlItem.h"

// The registry through which an application finds its plug-ins by name: a
// description file "<name>.yps" in the machine-wide application-support
// folder, root "pluginsystem", one "plugin" element per plug-in with the
// attributes "name", "library", "interfacefname" and "description".
class YPluginSystem : public YObject {
public:
    // Results of CreateHost.
    enum CreateResult : uint8 {
        kCreated = 0,
        kUnknownPlugin = 1,
        kLibraryNotLoaded = 2,
        kNoInterfaceName = 3,
        kNoInterfaceFunction = 4,
        kConnectFailed = 5,
        kNoDescription = 6,
    };
    static constexpr int32 kRegistryBuckets = 32;

    // Reads the description file; a missing or unreadable one starts empty.
    explicit YPluginSystem(const YString& name);
    ~YPluginSystem() override;

    // The first "plugin" element whose name equals name without regard to
    // case and accents; null when there is none.
    YXmlItem* FindPlugin(const YString& name) const;
    // Sets (or adds) the element and saves the file.
    void SetPlugin(const YString& name, const YString& library, const YString& interfaceName,
                   const YString& description);
    // Removes the element and saves the file; nothing when there is none.
    void RemovePlugin(const YString& name);

    // A plug-in built into the program: found by name before the file.
    void RegisterInterface(const YString& name, YPluginMessageFunction function);

    // A new, connected host of class T for the plug-in; the result codes
    // above. out is set only on success, and the host then belongs to the
    // caller.
    template <class T>
    uint8 CreateHost(const YString& name, T*& out) {
        YPluginHost* host = nullptr;
        const uint8 result = CreateHostWith(name, [] { return static_cast<YPluginHost*>(new T); }, host);
        if (result == kCreated)
            out = static_cast<T*>(host);
        return result;
    }

    const YString& Name() const { return name_; }
    const YString& FilePath() const { return path_; }
    YXmlItem& Document() { return document_; }
    // The names found in the file when the system was made, sorted.
    const YList<YString>& PluginNames() const { return names_; }

    // A value the application keeps with the system. An owned object
    // (kind YServiceParams::kOwned) is deleted when the value is replaced
    // and when the system goes.
    void SetValue(intptr_t value, int32 kind = YServiceParams::kValue);
    intptr_t Value() const { return value_.value; }
    int32 ValueKind() const { return value_.kind; }

private:
    struct RegistryEntry {
        YString name;
        YPluginMessageFunction function;
    };
    typedef YList<RegistryEntry, YItemType::Owned> Bucket;

    uint8 CreateHostWith(const YString& name, YPluginHost* (*make)(), YPluginHost*& out);
    const RegistryEntry* FindInterface(const YString& name) const;
    void SaveDocument() const;

    YString name_;
    YString path_;
    YXmlItem document_;
    YList<YString> names_;
    Bucket registry_[kRegistryBuckets];
    int32 registryCount_;
    YServiceParams::Slot value_;
};

// The message that prepares a duplicated host's plug-in: the host class's
// kPrepareMessage when it has one (the audio effect hosts use 100), else 200.
template <class T, class = void>
struct YPluginPrepareMessage {
    static constexpr int32 value = 200;
};
template <class T>
struct YPluginPrepareMessage<T, std::void_t<decltype(T::kPrepareMessage)>> {
    static constexpr int32 value = T::kPrepareMessage;
};

// A second host of the source host's plug-in whose plug-in takes over the
// source plug-in's parameters and the two values of the host class. T
// offers HostValue(i) and SetHostValue(i, v) for i = 0, 1. The source must
// come from a plug-in system; a creation that fails throws. The new host
// belongs to the caller.
template <class T>
T* YDuplicatePluginHost(T& source) {
    YPluginSystem* owner = source.Owner();
    if (owner == nullptr)
        throw YException(YString(), YTranslate(YString::FromText("The plug-in host has no plug-in system.")),
                         YException::kInvalidArgument);
    T* host = nullptr;
    const uint8 result = owner->CreateHost(source.Name(), host);
    if (result != YPluginSystem::kCreated)
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString::FromText("Could not create plug-in host \"{0}\" ({1}).")))
                             .Arg(source.Name())
                             .ArgInt64(result)
                             .GetResult(),
                         YException::kGeneral);
    try {
        YXmlItem item;
        item.SetName(YString::FromText("root"));
        {
            YServiceParams params(reinterpret_cast<intptr_t>(&item));
            YCallPluginCallback(source, 11, &params);
        }
        {
            YServiceParams params(reinterpret_cast<intptr_t>(&item));
            YCallPluginCallback(*host, 12, &params);
        }
        host->SetHostValue(0, source.HostValue(0));
        host->SetHostValue(1, source.HostValue(1));
        YServiceParams params(host->HostValue(0), host->HostValue(1));
        YCallPluginCallback(*host, YPluginPrepareMessage<T>::value, &params);
    } catch (...) {
        delete host;
        throw;
    }
    return host;
}
