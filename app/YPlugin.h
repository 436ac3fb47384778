#pragma once

#include <cstdint>

#include "app/YDynamicLibrary.h"
#include "app/YEventTarget.h"
#include "app/YServiceParams.h"
#include "app/YSynchronization.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YPluginSystem;
class YXmlItem;

// The one call in each direction between a host and a plug-in: user data,
// message number and argument record. User data and answers are
// pointer-sized, because they carry objects' addresses.
typedef intptr_t (*YPluginMessageFunction)(intptr_t userData, int32 message, YServiceParams* params);

class YBitmap;
class YControl;
struct YPluginParameter;

// A parameter's text function: given an empty text it returns the display
// text of the parameter's value; given a text it stores the value the text
// means and returns an empty text. It never clamps: the owner does.
typedef YString (*YPluginParameterTextFunction)(YPluginParameter& parameter, const YString& text);

// One parameter of a plug-in. Only the fields of its type are used.
struct YPluginParameter {
    enum Flag : uint8 {
        // The label is drawn in standard font 1.
        kLabelFont1 = 0x02,
        // No row in a parameters panel.
        kHidden = 0x04,
        // The time texts test the second value instead of the value.
        kUseSecondValue = 0x10,
        // A change of this parameter also concerns the others.
        kConcernsOthers = 0x20,
        // Takes part in Randomize.
        kRandomized = 0x40,
        // A group that continues the container before it.
        kGroupContinues = 0x80,
    };
    enum Option : uint8 { kFramed = 0x01, kEnabled = 0x04, kCollapsable = 0x10 };
    enum Type : int32 {
        kNone = 0,
        kReal = 1,
        kInteger = 2,
        kEnumeration = 3,
        kSwitch = 4,
        // A group; its switch is a byte kept by the plug-in.
        kExternalSwitch = 5,
        kButton = 6,
        kText = 7
    };
    enum Scale : int32 { kLinear = 0, kSquare = 1, kFourthPower = 2 };
    typedef void (*Action)(int32 index);

    uint8 flags = 0x61;
    uint8 options = kFramed | kEnabled;
    int32 type = kNone;
    // Part of the attribute name: "parameter" + name.
    YString name;
    // Caption of the parameter's row and id of its control.
    YString displayName;
    YString help;
    // Null: the panel shows the value through the format.
    YPluginParameterTextFunction textCallback = nullptr;
    // A formatter pattern for the value; empty for the default.
    YString format;

    struct Real {
        double minimum, maximum, defaultValue, value;
        // The value as the plug-in's processing uses it (ApplyParameters);
        // the previous value of the gain and pan ramps.
        double applied;
        double second = 0.0;
        // How a panel's position maps to the value (Scale).
        int32 scale = kLinear;
    } real = {};
    struct Integer {
        int32 minimum, maximum, defaultValue, value;
    } integer = {};
    struct Enumeration {
        // count zero-terminated value names.
        const char* const* names;
        int32 count, defaultIndex, value;
        // 1 when the last load found the value by its name.
        uint8 byName;
    } enumeration = {};
    struct Switch {
        uint8 defaultValue, value;
    } switchValue = {};
    struct ExternalSwitch {
        // Kept by the plug-in; null skips the parameter.
        uint8* value;
        uint8 defaultValue;
        // Shown in the group's corner; null for none.
        YBitmap* icon = nullptr;
        // Parameters side by side in the group's rows.
        int32 perRow = 1;
    } externalSwitch = {};
    // Called with the parameter's index when the button is pressed.
    Action action = nullptr;
    YString text;
    // The group panel built for the record.
    YControl* control = nullptr;
};

// One of the four entries of the description block's sub-record.
struct YPluginInfoEntry {
    uint8 flag;
    int32 counter;
    int32 limit;
    double current;
    double target;
    double further;
};

// The plug-in's description block, shared with the host by its address.
struct YPluginInfo {
    static constexpr uint8 kInitialFlags = 0x22;

    YPluginInfo();
    YPluginInfo(const YPluginInfo&) = delete;
    YPluginInfo& operator=(const YPluginInfo&) = delete;

    // For each entry: the flag goes to 0 while the counter is below the
    // limit; the current value becomes the target and the counter 0.
    void ResetEntries();

    uint8 flags;
    YPluginParameter* parameters;
    int32 parameterCount;
    uint8 entryFlag;
    YPluginInfoEntry entries[4];
    int32 reserved;
    // Owned: the plug-in's destructor deletes it.
    YObject* owned;
};

// The program side of a plug-in connection. Hosts are made by the plug-in
// system; a derived host class connects (message 0) in Connect.
class YPluginHost : public YEventTarget {
public:
    typedef void (*Hook)(YPluginHost& host);
    typedef void (*IndexHook)(YPluginHost& host, int32 index);
    static constexpr int32 kPropertySlots = 8;

    YPluginHost();
    // Closes a connected plug-in (message 1), frees the properties and
    // closes the library.
    ~YPluginHost() override;

    // True when the connection failed.
    virtual bool Connect() = 0;
    virtual void OnPluginCreated();
    // Messages from the plug-in: 0 OnCustomMessage, 1 to 7 the hooks (0
    // also without one), everything else -1.
    virtual intptr_t HostDispatch(int32 message, YServiceParams* params);
    virtual intptr_t OnCustomMessage(intptr_t value);

    // The host callback handed to plug-ins: HostDispatch on the host that
    // is the user data.
    static intptr_t HostCallback(intptr_t userData, int32 message, YServiceParams* params);

    // Message 1; the plug-in deletes itself. Afterwards the host holds no
    // plug-in.
    void ClosePlugin();

    // Hooks 1 to 7; hook 3 has its own setter because it takes the index.
    void SetHook(int32 message, Hook hook);
    void SetIndexHook(IndexHook hook) { indexHook_ = hook; }

    // The property table: eight slots, home slot key mod 8, probing on.
    // Setting replaces a value under the same key (an owned one is
    // deleted); a full table throws.
    void SetProperty(int32 key, intptr_t value, int32 kind = YServiceParams::kValue);
    // False when the key is not there.
    bool GetProperty(int32 key, intptr_t* value) const;

    YPluginMessageFunction Callback() const { return callback_; }
    void SetCallback(YPluginMessageFunction callback) { callback_ = callback; }
    intptr_t UserData() const { return userData_; }
    void SetUserData(intptr_t userData) { userData_ = userData; }
    YDynamicLibrary& Library() { return library_; }
    YPluginInfo* Description() const { return description_; }
    void SetDescription(YPluginInfo* description) { description_ = description; }
    const YString& Name() const { return name_; }
    void SetName(const YString& name) { name_ = name; }
    YPluginSystem* Owner() const { return owner_; }
    void SetOwner(YPluginSystem* owner) { owner_ = owner; }
    bool Flag() const { return flag_; }

private:
    struct Property {
        int32 key;
        int32 kind;
        intptr_t value;
    };
    static void FreeProperty(Property& property);

    YPluginMessageFunction callback_;
    intptr_t userData_;
    YDynamicLibrary library_;
    Hook hooks_[8];
    IndexHook indexHook_;
    YPluginInfo* description_;
    YString name_;
    YPluginSystem* owner_;
    bool flag_;
    Property properties_[kPropertySlots];
};

// What PersistExtra receives.
struct YPluginPersist {
    bool saving;
    YXmlItem* item;
};

// The library side of a connection. A plug-in is deleted only by message 1
// (or by its library).
class YPlugin : public YEventTarget {
public:
    YPlugin();
    ~YPlugin() override;

    // The base message table; see the .cpp. Message 1 deletes the plug-in.
    virtual intptr_t Dispatch(int32 message, YServiceParams* params);
    // Keeps the host's callback; answers the plug-in as the handle.
    virtual intptr_t SetHost(intptr_t hostUserData, YPluginMessageFunction hostCallback);
    virtual void Initialize();
    // Real parameters: applied value = value.
    virtual void ApplyParameters();
    virtual void OnParameterChanged(int32 index);
    virtual void OnParametersChanged();
    virtual void OnPanelAttached(void* container);
    virtual void OnPanelDetached(void* container);
    // The parameters as attributes "parameter" + name; false.
    virtual bool SaveParameters(YXmlItem* item);
    // Reads them back clamped to their ranges, then the extra data under
    // the lock, then OnParametersLoaded, OnParametersChanged and
    // ApplyParameters; false.
    virtual bool LoadParameters(YXmlItem* item);
    virtual void PersistExtra(YPluginPersist* persist);
    virtual void OnParametersLoaded();
    virtual void HandleMessage13();
    virtual intptr_t HandleMessage14(intptr_t value);
    // Moves the randomised parameters by up to amount of their ranges.
    virtual int32 Randomize(double amount);
    virtual intptr_t HandleMessage20(intptr_t value0, intptr_t value1);

    YPluginInfo& Info() { return info_; }
    YPluginMessageFunction HostCallbackFunction() const { return hostCallback_; }
    intptr_t HostUserData() const { return hostUserData_; }
    // Null skips the locking of message 1 and of a load.
    void SetSynchronizer(YSynchronizer* synchronizer) { synchronizer_ = synchronizer; }

protected:
    YPluginMessageFunction hostCallback_;
    intptr_t hostUserData_;
    YLock lock_;
    YSynchronizer* synchronizer_;
    YPluginInfo info_;
};

// -1 without a callback; otherwise the callback's answer.
intptr_t YCallPluginCallback(YPluginHost& host, int32 message, YServiceParams* params);
intptr_t YCallHostCallback(YPlugin& plugin, int32 message, YServiceParams* params);
