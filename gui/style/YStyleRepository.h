#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YDynamicLibrary;
class YStyle;
class YXmlItem;

// A style module: the library that makes styles of one name.
struct YStyleImplementation {
    // Absolute path of the module.
    YString module;
    int32 version = 0;
    // The implementation draws with bitmaps.
    uint8 textured = 0;
    // The key by which instances name it.
    YString name;
    YString description;
    YString copyright;
    // 0 read from the all-users file, 1 from the current user's.
    uint8 scope = 0;
};

// A look made with an implementation: its style data file.
struct YStyleInstance {
    YString name;
    // The implementation's name.
    YString style;
    // Absolute path of the style pack.
    YString datapath;
    uint8 scope = 0;
};

// The registry of style modules and of the looks made with them, kept in
// "ystylerepository.xml" in the "ystylerepository" folder of the shared
// (scope 0) and of the user's (scope 1) application-support folder. Both
// lists are sorted by name without regard to case. Short-lived: each
// selection loads a repository of its own.
class YStyleRepository {
public:
    typedef YList<YStyleImplementation, YItemType::Owned> ImplementationList;
    typedef YList<YStyleInstance, YItemType::Owned> InstanceList;

    YStyleRepository() = default;
    YStyleRepository(const YStyleRepository&) = delete;
    YStyleRepository& operator=(const YStyleRepository&) = delete;

    // Forgets everything, then reads the shared file and the user's file. A
    // file that is missing or broken is skipped from where it broke;
    // instances whose data file does not exist are dropped.
    void Load();
    // Writes both files: the shared one when it can (failures ignored), the
    // user's one with the default instance (failures pass on).
    void Save();
    // Deletes the implementation at the index and saves; any other index
    // changes nothing.
    void RemoveImplementation(int32 index);
    YStyleImplementation& FindImplementation(const YString& name);
    static YStyleInstance& FindInstance(InstanceList& list, const YString& name);
    YStyleInstance& GetDefaultInstance();
    // A new style made by the instance's module and given the instance's
    // data; the caller loads its definition. The library holds the module
    // (the one it held before is closed).
    YStyle* CreateStyle(YDynamicLibrary& library, YStyleInstance& instance);
    // The instance of that name, else the default instance.
    YStyle* SelectStyle(YDynamicLibrary& library, const YString& name);
    // Lists a module from a style it made, in name order, unless an
    // implementation of that name is listed already. Nothing is saved.
    void AddImplementation(const YString& modulePath, YStyle& style, uint8 scope);

    // Registers the style's look under the name: its data goes to the name
    // plus ".yrf" in the repository folder of the scope, the record into the
    // instances in name order. False, with nothing written, when the name
    // (case ignored) or the data file is taken already; a name that is no
    // plain file name throws "Invalid style instance name.". Nothing is
    // saved.
    bool AddInstance(const YString& name, YStyle& style, bool forCurrentUser);
    // Deletes the instance's data file, then the record, and saves. An index
    // outside the list does nothing; the last instance is refused with
    // "Requested style instance cannot be deleted.". A data file that cannot
    // be deleted throws and keeps the record.
    void DeleteInstance(int32 index);
    // The index of the instance of that name (case ignored), else -1.
    int32 IndexOfInstance(const YString& name);

    ImplementationList& Implementations() { return implementations_; }
    InstanceList& Instances() { return instances_; }
    const YString& DefaultInstance() const { return defaultInstance_; }
    void SetDefaultInstance(const YString& name) { defaultInstance_ = name; }

    // The repository file of the scope.
    static YString FilePath(uint8 scope);

private:
    void Merge(YXmlItem& root, uint8 scope, const YString& folder);
    void Sort();
    void Write(uint8 scope);

    ImplementationList implementations_;
    InstanceList instances_;
    YString defaultInstance_;
};
