/*
 * Keeps the list of loadable style modules and the named style instances built on them, merged
 * from a shared file (scope 0) and a user file (scope 1), and turns an instance into a live style.
 * Load fills both lists and sorts them; lookups by name are binary searches, so whatever adds an
 * entry must keep that order. CreateStyle goes from instance to implementation to module, then
 * feeds the new style its data file. Adding an entry leaves the repository files alone until Save
 * writes them, while deleting or removing one saves at once.
 */
#include "gui/style/YStyleRepository.h"

#include <algorithm>
#include <memory>

#include "app/YDynamicLibrary.h"
#include "app/YServiceParams.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "gui/window/YStyle.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"
#include "platform/YElevation.h"
#include "platform/YFileChanger.h"
#include "platform/YPersonsRun.h"

namespace {

// The extension of loadable modules on this platform.
const char* const kModuleExtension = "";

[[noreturn]] void Fail(const char* message) { throw YException(YString(), YTranslate(YString(message)), 0); }

// The limit is the largest int32, so whole names are compared. Case is ignored: Blue and BLUE
// count as one name for sorting, lookup and the duplicate checks.
int32 CompareNames(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

template <class T>
void SortByName(YList<T, YItemType::Owned>& list) {
    // A stable sort keeps equal names in the order they were added; as Load reads the shared file
    // first, its entry stays before a user entry of the same name.
    std::stable_sort(list.begin(), list.end(), [](T* a, T* b) { return CompareNames(a->name, b->name) < 0; });
}

// Binary search of a list sorted by name; null when the name is not listed.
template <class T>
T* FindByName(YList<T, YItemType::Owned>& list, const YString& name) {
    // An empty list gives high = -1 and skips the loop. With five entries and the fourth wanted,
    // middle is 2, then low becomes 3 and middle 3 hits. Among equal names, whichever one middle
    // lands on is returned.
    int32 low = 0;
    int32 high = list.count - 1;
    while (low <= high) {
        const int32 middle = low + (high - low) / 2;
        const int32 c = CompareNames(list[middle]->name, name);
        if (c == 0)
            return list[middle];
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

YString AbsoluteIn(const YString& folder, const YString& path) {
    return YPath::IsAbsolute(path) ? YString::Copy(path) : YFile::JoinPath(folder, path);
}

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, u' '); }

// A process with administrator rights reads no repository that anyone else
// may change: what it names would be loaded with those rights. The user's
// repository of a run started for a person lies in their home: it is
// looked at with their rights, as everything there.
bool MayRead(const YString& path, uint8 scope) {
    if (!YPlatform::RunsAsRoot())
        return true;
    // Declared outside the block so that the object lives until the function returns and the
    // person's rights still apply while WhoMayChange examines the path.
    std::unique_ptr<YPlatform::InvokingPersonsRights> persons;
    if (scope == 1) {
        persons = std::make_unique<YPlatform::InvokingPersonsRights>();
        if (persons->Error() != 0)
            return false;
    }
    const YSharedBuffer utf8 = path.ToUtf8(false);
    YPlatform::FileChanger changer;
    return YPlatform::WhoMayChange(std::string(reinterpret_cast<const char*>(utf8.Data()), size_t(utf8.Size())),
                                   &changer) == 0 &&
           changer.kind == YPlatform::FileChanger::Administrator;
}

}  // namespace

YString YStyleRepository::FilePath(uint8 scope) { return YFile::GetStyleRepositoryFile(scope == 1); }

void YStyleRepository::Load() {
    implementations_.Clear();
    instances_.Clear();
    for (uint8 scope = 0; scope < 2; ++scope) {
        // Each scope has its own try, so a broken shared file does not keep the user's file from
        // being read.
        try {
            const YString path = FilePath(scope);
            if (MayRead(path, scope)) {
                YXmlItem root;
                root.LoadFile(path);
                Merge(root, scope, YPath::GetParent(path));
            }
        } catch (const YException&) {
            // What was taken from the file before it broke stays.
        }
        // Runs after a failed read too, because entries merged before the failure are already in
        // the lists and FindByName needs them in order.
        Sort();
    }
    // A default that names a listed instance is kept. Otherwise the first instance by name takes
    // over; with no instances at all the name stays as it is and GetDefaultInstance throws.
    if (defaultInstance_.Length() > 0 && FindByName(instances_, defaultInstance_) != nullptr)
        return;
    if (instances_.count > 0)
        defaultInstance_ = YString::Copy(instances_[0]->name);
}

// Implementations are read in a first pass and instances in a second, so the order of elements in
// the file does not matter and a bad instance element costs no implementation.
void YStyleRepository::Merge(YXmlItem& root, uint8 scope, const YString& folder) {
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem* item = root.Child(i);
        if (YXmlItem::CompareNames(item->Name(), YString("implementation")) != 0)
            continue;
        // The smart pointer owns the entry until release, so an exception while attributes are
        // read frees it and no half-filled entry reaches the list.
        std::unique_ptr<YStyleImplementation> implementation(new YStyleImplementation());
        YString module = item->GetRequiredAttribute(YString("module"));
        implementation->version = int32(YString::ToInt64(item->GetAttribute(YString("version"), YString("0")), 10));
        implementation->textured =
            YString::ToInt64(item->GetAttribute(YString("textured"), YString("0")), 10) != 0 ? 1 : 0;
        implementation->name = item->GetRequiredAttribute(YString("name"));
        implementation->description = item->GetRequiredAttribute(YString("description"));
        implementation->copyright = item->GetRequiredAttribute(YString("copyright"));
        implementation->scope = scope;
        if (YPath::GetExtension(module).Length() == 0)
            module.Append(YString(kModuleExtension));
        implementation->module = AbsoluteIn(folder, module);
        implementations_.Add(implementation.release());
    }
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem* item = root.Child(i);
        if (YXmlItem::CompareNames(item->Name(), YString("instance")) != 0)
            continue;
        std::unique_ptr<YStyleInstance> instance(new YStyleInstance());
        instance->name = item->GetRequiredAttribute(YString("name"));
        instance->style = item->GetRequiredAttribute(YString("style"));
        instance->datapath = AbsoluteIn(folder, item->GetRequiredAttribute(YString("datapath")));
        instance->scope = scope;
        // An instance whose data file is gone is not listed; the smart pointer frees it, and since
        // Write works from the list, the next Save leaves it out.
        if (YFile::Exists(instance->datapath))
            instances_.Add(instance.release());
    }
    // Only the user's file decides the default. This comes last, so a file that throws earlier
    // leaves the previous default in place.
    if (scope == 1)
        defaultInstance_ = root.GetAttribute(YString("defaultinstance"), YString());
}

void YStyleRepository::Sort() {
    SortByName(implementations_);
    SortByName(instances_);
}

void YStyleRepository::Write(uint8 scope) {
    YXmlItem root;
    root.SetName(YString("stylerepository"));
    for (YStyleImplementation* implementation : implementations_) {
        if (implementation->scope != scope)
            continue;
        YXmlItem* item = root.AddSubItem(YString("implementation"));
        item->SetAttribute(YString("module"), implementation->module);
        item->SetAttribute(YString("version"), Decimal(implementation->version));
        item->SetAttribute(YString("textured"), Decimal(implementation->textured));
        item->SetAttribute(YString("name"), implementation->name);
        item->SetAttribute(YString("description"), implementation->description);
        item->SetAttribute(YString("copyright"), implementation->copyright);
    }
    for (YStyleInstance* instance : instances_) {
        if (instance->scope != scope)
            continue;
        YXmlItem* item = root.AddSubItem(YString("instance"));
        item->SetAttribute(YString("name"), instance->name);
        item->SetAttribute(YString("style"), instance->style);
        item->SetAttribute(YString("datapath"), instance->datapath);
    }
    if (scope == 1)
        root.SetAttribute(YString("defaultinstance"), defaultInstance_);
    const YString path = FilePath(scope);
    YFile::MakeFolderFor(path);
    root.SaveFile(path, false, YString("utf-8"));
}

// The shared file comes first and its failure is swallowed, so the user's file is still written; a
// failure there reaches the caller.
void YStyleRepository::Save() {
    try {
        Write(0);
    } catch (const YException&) {
        // The shared file may not be writable for this user.
    }
    Write(1);
}

bool YStyleRepository::AddInstance(const YString& name, YStyle& style, bool forCurrentUser) {
    // The name becomes a file name beside the repository file.
    if (name.Length() == 0 || name.Find(u'/', 0) >= 0 || CompareNames(name, YString(".")) == 0 ||
        CompareNames(name, YString("..")) == 0)
        Fail("Invalid style instance name.");
    if (IndexOfInstance(name) >= 0)
        return false;
    YString data = YFile::JoinPath(YFile::GetStyleRepositoryFolder(forCurrentUser), name);
    data.Append(YString(".yrf"));
    // Two instances must not share a data file, or deleting one would take the other's data with
    // it. Equal length and a match at position 0 together mean equal paths.
    for (YStyleInstance* instance : instances_) {
        if (instance->datapath.Length() == data.Length() && instance->datapath.FindString(data, 0) == 0)
            return false;
    }
    std::unique_ptr<YStyleInstance> instance(new YStyleInstance());
    instance->name = YString::Copy(name);
    instance->style = style.GetDescription().name;
    instance->datapath = data;
    instance->scope = forCurrentUser ? 1 : 0;
    {
        YFile::MakeFolderFor(data);
        YFileStream file(data, YFileStream::kWrite | YFileStream::kCreate);
        try {
            style.SaveResources(file);
            file.Close();
        } catch (...) {
            // No half-written pack is left under a name nobody lists.
            file.Close();
            // A failed deletion is dropped here so that the throw below still passes on the
            // exception that broke the writing.
            try {
                YFile::Delete(data);
            } catch (const YException&) {
            }
            throw;
        }
    }
    // Finds the first entry that does not sort before the new name, which keeps the list ready for
    // binary search: B goes to index 1 between A and C.
    int32 at = 0;
    while (at < instances_.count && CompareNames(instances_[at]->name, name) < 0)
        ++at;
    instances_.Insert(at, instance.release());
    return true;
}

void YStyleRepository::DeleteInstance(int32 index) {
    if (index < 0 || index >= instances_.count)
        return;
    if (instances_.count < 2)
        Fail("Requested style instance cannot be deleted.");
    // The data file goes first: if that throws, the entry is still listed and nothing has been
    // saved.
    YFile::Delete(instances_[index]->datapath);
    instances_.Delete(index);
    Save();
}

int32 YStyleRepository::IndexOfInstance(const YString& name) {
    YStyleInstance* found = FindByName(instances_, name);
    for (int32 i = 0; found != nullptr && i < instances_.count; ++i) {
        if (instances_[i] == found)
            return i;
    }
    return -1;
}

void YStyleRepository::RemoveImplementation(int32 index) {
    if (index < 0 || index >= implementations_.count)
        return;
    implementations_.Delete(index);
    Save();
}

YStyleImplementation& YStyleRepository::FindImplementation(const YString& name) {
    YStyleImplementation* implementation = FindByName(implementations_, name);
    if (implementation == nullptr)
        Fail("Appropriate style implementation has not been found.");
    return *implementation;
}

YStyleInstance& YStyleRepository::FindInstance(InstanceList& list, const YString& name) {
    YStyleInstance* instance = FindByName(list, name);
    if (instance == nullptr)
        Fail("Appropriate style instance has not been found.");
    return *instance;
}

YStyleInstance& YStyleRepository::GetDefaultInstance() {
    YStyleInstance* instance = FindByName(instances_, defaultInstance_);
    if (instance == nullptr)
        Fail("Default style instance has not been found. The global style repository is not propertly installed.");
    return *instance;
}

YStyle* YStyleRepository::CreateStyle(YDynamicLibrary& library, YStyleInstance& instance) {
    YStyleImplementation& implementation = FindImplementation(instance.style);
    library.Load(implementation.module);
    // The params hold a raw pointer into this buffer, so it has to live until CallService has
    // returned.
    const YSharedBuffer name = implementation.name.ToAscii(true);
    YServiceParams params;
    params.SetPointer(0, name.Data());
    const intptr_t answer = library.CallService("YWindowsCreateStyle", params);
    // -1 is the answer of a module that does not offer the service.
    if (answer == 0 || answer == -1)
        Fail("Requested style could not be created.");
    // From here the new style is owned, so an exception while its data is opened or loaded
    // destroys it instead of leaking it.
    std::unique_ptr<YStyle> style(reinterpret_cast<YStyle*>(answer));
    YFileStream file(instance.datapath, YFileStream::kRead);
    style->LoadResources(file);
    file.Close();
    // The next module loaded into the library must not unmap this style's code.
    YStyle::KeepModule(style.get(), library.Hold());
    return style.release();
}

// Only an empty or unlisted name leads to the default instance. If the named instance is found but
// cannot be created, the exception goes to the caller.
YStyle* YStyleRepository::SelectStyle(YDynamicLibrary& library, const YString& name) {
    if (name.Length() > 0) {
        YStyleInstance* instance = FindByName(instances_, name);
        if (instance != nullptr)
            return CreateStyle(library, *instance);
    }
    return CreateStyle(library, GetDefaultInstance());
}

void YStyleRepository::AddImplementation(const YString& modulePath, YStyle& style, uint8 scope) {
    const YStyleDescriptor descriptor = style.GetDescription();
    // The first entry under a name wins: with version 1 listed, a style of the same name and
    // version 2 leaves the list unchanged.
    if (FindByName(implementations_, descriptor.name) != nullptr)
        return;
    std::unique_ptr<YStyleImplementation> implementation(new YStyleImplementation());
    implementation->module = YString::Copy(modulePath);
    implementation->version = descriptor.version;
    implementation->textured = descriptor.textured;
    implementation->name = descriptor.name;
    implementation->description = descriptor.description;
    implementation->copyright = descriptor.copyright;
    implementation->scope = scope;
    int32 at = 0;
    while (at < implementations_.count && CompareNames(implementations_[at]->name, descriptor.name) < 0)
        ++at;
    implementations_.Insert(at, implementation.release());
}
