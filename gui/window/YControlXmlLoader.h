#pragma once

#include <mutex>

#include "core/YListSort.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/values/YValueFactories.h"
#include "gui/window/YControl.h"
#include "io/YXmlItem.h"

class YValue;

// Turns the child elements of a window description into layouts owned by
// the parent control and into child controls, by element name (case
// ignored); value elements become parameter values by their "type".
class YControl::YXmlLoader {
public:
    // Builds the object of one element name.
    class Creator {
    public:
        explicit Creator(const YString& elementName) : name(elementName) {}
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;
        virtual ~Creator() {}

        virtual void Create(YControl* parent, YXmlItem& item, bool addToLayout) = 0;

        YString name;
    };

    using ValueCreator = YValueCreator;
    template <class V>
    using Value = YValueCreatorOf<V>;

    // A layout of the parent; the children of its element are children of
    // the parent that the new layout takes.
    template <class L>
    class Layout : public Creator {
    public:
        explicit Layout(const YString& elementName) : Creator(elementName) {}
        void Create(YControl* parent, YXmlItem& item, bool) override {
            L* layout = NewLayout<L>(parent);
            layout->LoadFromXml(item);
            LoadChildren(parent, item, true);
        }
    };

    // A child control of the parent; inside a layout element the parent's
    // last layout takes it unless it made itself the client control.
    template <class T>
    class Control : public Creator {
    public:
        explicit Control(const YString& elementName) : Creator(elementName) {}
        void Create(YControl* parent, YXmlItem& item, bool addToLayout) override {
            YControl* control = NewControl<T>(parent);
            control->LoadFromXml(item);
            if (addToLayout)
                AddToLastLayout(parent, control, item);
        }
    };

    // The tables of the program, filled on first use.
    struct Registry {
        Registry() = default;
        Registry(const Registry&) = delete;
        Registry& operator=(const Registry&) = delete;
        // Deletes the value creators, then the element creators.
        ~Registry();

        YBucketedList<Creator*, 32> creators;
        // The hash holders of both tables: kind 2 would own the object;
        // the fixed name hash is used while kind is 0.
        int32 creatorHashKind = 0;
        YObject* creatorHashObject = nullptr;
        YValueCreatorTable values;
        int32 valueHashKind = 0;
        YObject* valueHashObject = nullptr;
        bool registered = false;
        // Filling happens once even when two threads look up first.
        std::mutex fillLock;
    };

    // The registry of the program.
    static Registry& GetRegistry();
    // Fills both tables the first time; nothing afterwards.
    static void Register(Registry& registry);
    // The creator of the element's name, or null.
    static Creator* Find(Registry& registry, YXmlItem& item);
    // Creates the objects of the element's children in document order;
    // elements without a creator are skipped with their subtree.
    static void LoadChildren(YControl* parent, YXmlItem& item, bool addToLayout);
    // The value that the element's required "type" names; null for a type
    // nobody registered. The caller owns it.
    static YValue* CreateValue(Registry& registry, YXmlItem& item);
    // Sorted insertion into the creator's bucket; later libraries add the
    // creators of their controls with it.
    static void Insert(Registry& registry, Creator* creator);

    template <class L>
    static L* NewLayout(YControl* owner) {
        return new L(owner);
    }
    template <class T>
    static T* NewControl(YControl* parent) {
        return new T(parent, YString());
    }

private:
    static void AddToLastLayout(YControl* parent, YControl* control, YXmlItem& item);
};

// The creators of controls that libraries above the window layer build
// (widgets, lists, dialogs and editors, graph editors, audio panels); each
// is called once while the registry is filled, when the library is linked
// in.
void YRegisterWidgetCreators(YControl::YXmlLoader::Registry& registry) __attribute__((weak));
void YRegisterListCreators(YControl::YXmlLoader::Registry& registry) __attribute__((weak));
void YRegisterDialogCreators(YControl::YXmlLoader::Registry& registry) __attribute__((weak));
void YRegisterGraphEditorCreators(YControl::YXmlLoader::Registry& registry) __attribute__((weak));
void YRegisterAudioPanelCreators(YControl::YXmlLoader::Registry& registry) __attribute__((weak));
