#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YTypes.h"
#include "editors/graph/YGraph.h"

// A row of up to 32 step values of which the first count are used; both
// belong to the caller.
class YStepSequencerGraphBase : public YGraph {
public:
    static constexpr int32 kMaxSteps = 32;

    float* stepValues = nullptr;
    int32* stepCount = nullptr;
};

// Shows the steps as bars from a base value and lets the mouse set a step
// by clicking or dragging. Bars narrower than 4 pixels are neither drawn
// nor edited.
template <class Base>
class YBarGraph : public Base {
public:
    void Paint(YGraphEditor* editor, YDrawer* drawer) override;
    int32 OnMessage(YGraphEditor* editor, YControlMessage* message) override;

    double minValue = 0.0;
    double maxValue = 1.0;
    double baseValue = 0.0;
    // Posted when the mouse sets a step.
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> onChange;

private:
    // The used step count, held to the array; 0 when there is none.
    int32 Count() const;
    // Pixels across the whole range; false when bars would be too narrow.
    bool Scale(YGraphEditor* editor, double& w, double& h, int32 n) const;
};

extern template class YBarGraph<YStepSequencerGraphBase>;
