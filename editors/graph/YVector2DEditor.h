#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "gui/values/YLink.h"
#include "gui/window/YControl.h"

using YVectorLink = YLink<YVector2DT<double>>;

// Edits a direction: a circle with a hand from its centre that points where
// the left button is pressed or dragged. The vector is kept at unit length
// (or (0, 0)) and may live in a variable of the caller's.
class YVector2DEditor : public YControl {
public:
    // An empty link gives the editor its own vector (0, 0).
    YVector2DEditor(YControl* parent, const YString& id, const YVectorLink& value = YVectorLink());

    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;
    bool OnMessage(YControlMessage* message) override;
    void LoadFromXml(YXmlItem& item) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // Binds the vector to the link's variable, stores its plain pair when a
    // component differs by more than 1e-50, or goes back to the own vector;
    // then the vector in use is scaled to unit length.
    void SetValueLink(const YVectorLink& link);
    // The unit vector from the client centre to a point in window
    // coordinates; (0, 0) at the centre. Notifies.
    void SetFromPoint(int32 x, int32 y);
    // Whether y grows upwards on the screen.
    void SetYUp(bool up);
    bool IsYUp() const { return HasFlag(Flag::SubclassFlag4); }
    YVector2DT<double> GetValue();

    YVector2DT<double> ownValue{0.0, 0.0};
    YVector2DT<double>* value = &ownValue;
    uint8 changed = 0;
};
