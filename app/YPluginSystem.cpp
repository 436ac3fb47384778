/*
 * Keeps a table of plug-ins in an XML document and turns a plug-in's name into a connected host.
 * The constructor loads the document; FindPlugin searches it, while SetPlugin and RemovePlugin
 * change it in memory and write it back at once. Built-in plug-ins sit apart in a hash table that
 * is not saved. CreateHostWith asks that table first and the document second, takes the message
 * function from the one that knows the name, then connects the host and sends messages 2 and 3
 * before handing it over.
 */
#include "app/YPluginSystem.h"

#include <memory>

#include "core/YListSort.h"
#include "io/YFile.h"

namespace {

int32 CompareNames(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

// The mask keeps the result in 0 to 31, one index per registry bucket: a hash of 0x47 gives 7.
// Names that CompareNames finds equal must hash alike, or FindInterface would search the wrong
// bucket.
int32 BucketOf(const YString& name) { return YString::HashNoCase(name) & 0x1F; }

// An element without a name goes by the fallback text, both in the sorted list and in searches.
YString PluginName(const YXmlItem& element) {
    return element.GetAttribute(YString::FromText("name"), YString::FromText("Invalid plugin"));
}

}  // namespace

YPluginSystem::YPluginSystem(const YString& name)
    : name_(name), registryCount_(0), value_{YServiceParams::kEmpty, 0} {
    YString file = YString::Copy(name);
    file.Append(YString::FromText(".yps"));
    path_ = YFile::JoinPath(YFile::GetSystemFolder(0), file);
    try {
        document_.LoadFile(path_);
    } catch (const YException&) {
        // Drops anything a failed load left behind; the root is named here because no file
        // supplied its name.
        document_.Clear();
        document_.SetName(YString::FromText("pluginsystem"));
    }
    YXmlItem::ItemPointers plugins;
    document_.CollectSubItems(YString::FromText("Plugin"), plugins);
    for (YXmlItem* element : plugins)
        names_.AddSorted(PluginName(*element));
}

YPluginSystem::~YPluginSystem() {
    for (Bucket& bucket : registry_)
        bucket.Clear();
    registryCount_ = 0;
    SetValue(0, YServiceParams::kEmpty);
}

void YPluginSystem::SetValue(intptr_t value, int32 kind) {
    if (kind < YServiceParams::kEmpty || kind > YServiceParams::kOwned)
        throw YException(YString(), YString::FromText("Invalid value kind."), YException::kInvalidArgument);
    const YServiceParams::Slot old = value_;
    // The new slot is stored before the old object is deleted, so a destructor that reads the
    // value finds the new one. Passing an owned object's own address with kValue deletes nothing
    // and only ends the ownership.
    value_ = {kind, value};
    if (old.kind == YServiceParams::kOwned && old.value != value)
        delete reinterpret_cast<YObject*>(old.value);
}

YXmlItem* YPluginSystem::FindPlugin(const YString& name) const {
    YXmlItem::ItemPointers plugins;
    document_.CollectSubItems(YString::FromText("Plugin"), plugins);
    for (YXmlItem* element : plugins) {
        if (CompareNames(PluginName(*element), name) == 0)
            return element;
    }
    return nullptr;
}

void YPluginSystem::SaveDocument() const {
    YFile::MakeFolderFor(path_);
    document_.SaveFile(path_, false, YString::FromText("utf-8"));
}

void YPluginSystem::SetPlugin(const YString& name, const YString& library, const YString& interfaceName,
                              const YString& description) {
    YXmlItem* element = FindPlugin(name);
    if (element == nullptr)
        element = document_.AddSubItem(YString::FromText("plugin"));
    element->SetAttribute(YString::FromText("name"), name);
    element->SetAttribute(YString::FromText("library"), library);
    element->SetAttribute(YString::FromText("interfacefname"), interfaceName);
    element->SetAttribute(YString::FromText("description"), description);
    SaveDocument();
}

void YPluginSystem::RemovePlugin(const YString& name) {
    YXmlItem* element = FindPlugin(name);
    if (element == nullptr)
        return;
    // DeleteSubItem takes an index, so the element is looked up by its address among the root's
    // children.
    for (int32 i = 0; i < document_.ChildCount(); ++i) {
        if (document_.Child(i) == element) {
            document_.DeleteSubItem(i);
            break;
        }
    }
    SaveDocument();
}

void YPluginSystem::RegisterInterface(const YString& name, YPluginMessageFunction function) {
    Bucket& bucket = registry_[BucketOf(name)];
    RegistryEntry* entry = new RegistryEntry{YString::Copy(name), function};
    // Must sort by the same comparison FindInterface searches with, or its halving would miss
    // entries.
    bucket.AddSorted(entry, [](const RegistryEntry* a, const RegistryEntry* b) { return CompareNames(a->name, b->name); });
    ++registryCount_;
}

const YPluginSystem::RegistryEntry* YPluginSystem::FindInterface(const YString& name) const {
    const Bucket& bucket = registry_[BucketOf(name)];
    int32 low = 0;
    // An empty bucket gives high = -1, so the loop is skipped and the answer is null. With three
    // entries the first look is at index 1; a name that sorts after it moves low to 2, the last
    // place looked at.
    int32 high = bucket.count - 1;
    while (low <= high) {
        const int32 middle = low + (high - low) / 2;
        const int32 order = CompareNames(bucket[middle]->name, name);
        if (order == 0)
            return bucket[middle];
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

uint8 YPluginSystem::CreateHostWith(const YString& name, YPluginHost* (*make)(), YPluginHost*& out) {
    // Owns the host until release at the end, so each early return deletes it and leaves out
    // untouched.
    std::unique_ptr<YPluginHost> host;
    if (const RegistryEntry* entry = FindInterface(name)) {
        // A name registered with a null function ends here; the document is not asked as a second
        // choice.
        if (entry->function == nullptr)
            return kNoInterfaceFunction;
        host.reset(make());
        host->SetCallback(entry->function);
    } else {
        const YXmlItem* element = FindPlugin(name);
        if (element == nullptr)
            return kUnknownPlugin;
        host.reset(make());
        try {
            // The library is loaded into the host itself, because the callback set below points
            // into it and must not outlive it.
            host->Library().Load(element->GetAttribute(YString::FromText("library"), YString()));
        } catch (const YException&) {
            return kLibraryNotLoaded;
        }
        const YString interfaceName = element->GetAttribute(YString::FromText("interfacefname"), YString());
        if (interfaceName.Length() == 0)
            return kNoInterfaceName;
        auto function = reinterpret_cast<YPluginMessageFunction>(host->Library().GetSymbol(interfaceName));
        if (function == nullptr)
            return kNoInterfaceFunction;
        host->SetCallback(function);
    }
    // Connect answers true for failure. It needs the callback set above, and messages 2 and 3 need
    // the connection it makes.
    if (host->Connect())
        return kConnectFailed;
    {
        YServiceParams params;
        const intptr_t answer = YCallPluginCallback(*host, 2, &params);
        // -1 is the answer to a message a plug-in does not know: no address.
        if (answer == 0 || answer == -1)
            return kNoDescription;
        host->SetDescription(reinterpret_cast<YPluginInfo*>(answer));
    }
    host->OnPluginCreated();
    {
        YServiceParams params;
        YCallPluginCallback(*host, 3, &params);
    }
    // Set last, so OnPluginCreated and message 3 run before these two calls. YDuplicatePluginHost
    // later uses both to create a second host.
    host->SetOwner(this);
    host->SetName(name);
    out = host.release();
    return kCreated;
}
