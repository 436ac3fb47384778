/*
 * Paints the caller's step values as bars and writes them back when the mouse is pressed or
 * dragged over them. Paint and OnMessage both start with Count and Scale, so a step can be edited
 * only under the conditions in which it is drawn. The values and their count are read through the
 * caller's pointers on every call, and nothing is cached here.
 */
#include "editors/graph/YStepSequencerGraph.h"

#include <algorithm>
#include <cmath>

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "editors/graph/YGraphEditor.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindows.h"

template <class Base>
int32 YBarGraph<Base>::Count() const {
    if (this->stepCount == nullptr || this->stepValues == nullptr)
        return 0;
    // The array holds 32 values whatever the count says.
    return std::min(*this->stepCount, YStepSequencerGraphBase::kMaxSteps);
}

// With an area 400 pixels wide and a view from 0.25 to 0.75, w is 800, so 16 steps are 50 pixels
// wide each. Testing n first avoids a division by zero and also rejects a negative count.
template <class Base>
bool YBarGraph<Base>::Scale(YGraphEditor* editor, double& w, double& h, int32 n) const {
    const YRect& a = editor->graphArea;
    w = double(a.right - a.left + 1) / (editor->viewXTo - editor->viewXFrom);
    h = double(a.bottom - a.top + 1) / (editor->viewYTo - editor->viewYFrom);
    return n >= 1 && w / n >= 4.0;
}

template <class Base>
void YBarGraph<Base>::Paint(YGraphEditor* editor, YDrawer* drawer) {
    const int32 n = Count();
    double w = 0, h = 0;
    if (!Scale(editor, w, h, n))
        return;
    const YRect& a = editor->graphArea;
    const double span = maxValue - minValue;
    auto row = [&](double v) {
        return a.bottom - int32(std::trunc((v - minValue) * h / span - editor->viewYFrom * h));
    };
    const YRect saved = drawer->GetClipRect();
    drawer->SetClipRect(YRect{std::max(saved.left, a.left), std::max(saved.top, a.top),
                              std::min(saved.right, a.right), std::min(saved.bottom, a.bottom)});
    try {
        const YColor c = this->GetColor(editor, drawer);
        YColor even = c, odd = c;
        // Alternate bars differ in strength so that equal neighbours can be told apart: from an
        // alpha of 255, even bars get 100 and odd ones 80.
        even.alpha = uint8((c.alpha * 100 + 100) >> 8);
        odd.alpha = uint8((c.alpha * 5 + 5) >> 4);
        const int32 baseRow = row(baseValue);
        for (int32 i = 0; i < n; ++i) {
            const int32 x1 = a.left + int32(std::trunc(i * w / n - editor->viewXFrom * w));
            // Computes the right edge as the next bar's left edge minus 1, so rounding leaves
            // neither gaps nor overlaps. With w = 100 and three steps the bars cover 0 to 32, 33
            // to 65 and 66 to 99.
            const int32 x2 = a.left + int32(std::trunc((i + 1) * w / n - editor->viewXFrom * w)) - 1;
            const int32 valueRow = row(this->stepValues[i]);
            // A value below the base puts valueRow under baseRow, so the two are sorted before
            // being held to the area.
            const int32 y1 = std::max(a.top, std::min(valueRow, baseRow));
            const int32 y2 = std::min(a.bottom, std::max(valueRow, baseRow));
            drawer->FillRectangle(x1, y1, x2, y2, i % 2 == 0 ? even : odd, YColorOp::Alphablend);
            if (this->HasFlags(YGraph::Interactive))
                drawer->DrawRectangle(x1, y1, x2, y2, c, YColorOp::Alphablend);
        }
    } catch (...) {
        drawer->SetClipRect(saved);
        throw;
    }
    drawer->SetClipRect(saved);
}

template <class Base>
int32 YBarGraph<Base>::OnMessage(YGraphEditor* editor, YControlMessage* message) {
    const bool press = message->kind == YControlMessage::LeftDown;
    const bool drag =
        message->kind == YControlMessage::MouseMove && (message->flags & YControlMessage::LeftButton) != 0;
    if (!press && !drag)
        return 0;
    const int32 n = Count();
    double w = 0, h = 0;
    if (!Scale(editor, w, h, n))
        return 0;
    const YRect& a = editor->graphArea;
    const int32 x = message->x - editor->windowOffset.x;
    const int32 y = message->y - editor->windowOffset.y;
    // With w = 800, 16 steps and a view from 0.25, a point 60 pixels into the area gives (200 +
    // 60) / 50 = 5.2, hence step 5. The range is checked before the conversion to an integer, so
    // no write lands outside the used steps.
    const double index = std::trunc((editor->viewXFrom * w + (x - a.left)) / (w / n));
    if (index < 0 || index >= n)
        return 1;
    double value = maxValue - (editor->viewYFrom * h + (y - a.top)) * (maxValue - minValue) / h;
    // A point above or below the value range sets the nearest limit.
    value = std::max(minValue, std::min(maxValue, value));
    this->stepValues[int32(index)] = float(value);
    // The step is already stored, so a handler reads the new value.
    if (onChange.HandlerCount() > 0) {
        YOnNotifyParams params{YGlobalWindows, this};
        onChange.Fire(&params);
    }
    editor->Invalidate();
    return 1;
}

// The method bodies are visible only here and the header declares this instance extern, so another
// Base needs its own line in both places.
template class YBarGraph<YStepSequencerGraphBase>;
