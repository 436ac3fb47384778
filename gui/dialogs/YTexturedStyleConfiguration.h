#pragma once

#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/lists/YStringListBox.h"

class YTexturedStyle;
class YTracker;

// The configuration window of the textured style: besides the main colours
// it picks the definition file among those in the style's storage folder
// and the factors by which controls are drawn larger. Every pick is applied
// at once.
class YTexturedStyleConfiguration : public YBaseStyleConfiguration {
public:
    YTexturedStyleConfiguration(YControl* parent, YTexturedStyle* style);

    // Takes the chosen definition (when one is chosen) and the two factors
    // into the style. A definition that cannot be taken in leaves the style
    // and the controls as they were and shows why.
    void OnApply(YOnNotifyParams* params);
    // A row picked: from now on its definition is the chosen one.
    void OnPickDefinition(YOnNotifyParams* params);

    YTexturedStyle* texturedStyle;
    // Bound to the trackers, from 0.8 to 2.0.
    double resizeX = 1.0;
    double resizeY = 1.0;
    YStringListBox* styles = nullptr;
    YTracker* resizeXTracker = nullptr;
    YTracker* resizeYTracker = nullptr;

private:
    // Selects the row of the style's definition, and the factors it has,
    // without applying anything.
    void ShowCurrent();

    // Whether the list's current row stands for a chosen definition: the
    // list always has a current row, also when the definition in use is
    // none of the folder's.
    bool rowChosen_ = false;
};
