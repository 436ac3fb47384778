/*
 * Builds a modal popup for one envelope graph and turns its controls into edits of that graph. The
 * constructor reads the selection and lays out the controls; ExecuteMenu then shows the window and
 * acts on the modal result. Most point edits pass through ChangePoints, which locks the graph,
 * runs a small function and then posts the change. The window works on the caller's selection list
 * itself, so a handler that may remove points must also drop them from that list.
 */
#include "editors/graph/YEnvelopeGraphMenu.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/YSynchronization.h"
#include "core/YCoreStatics.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YGraphEditor.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YSelector.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YWindowSystem.h"

namespace {

// Indexed by type code. The selector options are added in this same order and OnCurvatureChange
// stores the chosen value as the type, so the order here must match the codes.
const char* const kTypeTexts[8] = {"Mode 1", "Mode 2", "Mode 3", "Free 1", "Smooth 1", "Smooth 2", "Stairs", "Pulses"};

YString Tr(const char* text) { return YTranslate(YString(text), YString()); }

void LogSystemException(const char* context) {
    (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText(context).GetResult();
}

// A box that was not built counts as off, so callers that must tell "absent" from "off" test the
// pointer first, as OnGlobalChange does.
bool IsSet(YCheckBox* box) { return box != nullptr && box->GetState() != 0; }

// The icon pen: anti-aliased lines from the current position, skipping
// lines that go nowhere.
struct IconPen {
    YDrawerToYBitmap drawer;
    YColor color;
    // The start is the lower left corner of the plot: icons are 64 pixels square and the curve
    // spans 3 to 61 on both axes, with y growing downwards.
    double x = 3.0, y = 61.0;

    IconPen(YBitmap* bitmap, const YColor& c) : drawer(bitmap), color(c) {
        drawer.MoveTo(YVector2DT<double>{x, y});
    }
    void LineTo(double nx, double ny) {
        // At these coordinates the tolerance amounts to exact equality. Both axes must match, so
        // purely vertical or horizontal strokes are still drawn.
        if (std::fabs(nx - x) < 1e-50 && std::fabs(ny - y) < 1e-50)
            return;
        drawer.LineTo(YVector2DT<double>{nx, ny}, color, YColorOp::Overlay);
        x = nx;
        y = ny;
    }
    void Dot(int32 cx, int32 cy) { drawer.FillCircle(cx, cy, 2, color, YColorOp::Overlay); }
};

// Maps u from 0 to 1 onto a height from 0 to 1, with both ends fixed. At u = 0.5, code 0 gives
// 0.25, code 1 gives 0.0625 and the default formula gives 0.375.
double IconCurve(int32 code, double u) {
    switch (code) {
        case 0:
            return u * u;
        case 1:
            return u * u * u * u;
        case 2: {
            // The exponent is about 14.9, which keeps the curve almost flat until it turns up
            // steeply near u = 1. The fmax keeps rounding from handing pow a negative base, which
            // would yield NaN.
            const double p = std::exp(2.7);
            return 1.0 - std::pow(std::fmax(0.0, 1.0 - std::pow(u, p)), 1.0 / p);
        }
        case 3: {
            // Needs u no greater than 1, or the root is NaN. At u = 0.5, t is about 0.293 and the
            // result about 0.334.
            const double t = 1.0 - std::sqrt(1.0 - u);
            return 1.2 * t - 0.2 * t * t;
        }
        // Codes 4 and 5 both land here and so share one picture. The slope 9u² - 8u + 2 has no
        // real root, so the curve rises throughout.
        default:
            return 3.0 * u * u * u - 4.0 * u * u + 2.0 * u;
    }
}

}  // namespace

YEnvelopeGraphMenu::YEnvelopeGraphMenu(YGraphEditor* editor_, YEnvelopeGraph* graph_, const int32* click,
                                       YList<YEnvelopePoint*>* selection_, bool insertAllowed)
    : YWindowMenu(YString("EnvelopeMenu")),
      editor(editor_),
      points(&graph_->Points()),
      graph(graph_),
      selection(selection_),
      clickX(click[0]),
      clickY(click[1]) {
    // Must run before Build, which compares the count with the selection size to set the Locked
    // box.
    for (YEnvelopePoint* p : *selection)
        if ((p->flags & YEnvelopePoint::Locked) != 0)
            ++lockedCount;
    // A failure here leaves a partly built window rather than passing an exception to the caller.
    // Controls not yet reached keep their null pointers.
    try {
        Build(insertAllowed);
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException("YEnvelopeGraphMenu::YEnvelopeGraphMenu");
    }
}

YEnvelopeGraphMenu::~YEnvelopeGraphMenu() {}

void YEnvelopeGraphMenu::Build(bool insertAllowed) {
    const int32 selected = selection->count;
    YString caption;
    // Tested before the single-point case, so a graph whose one point is selected is captioned as
    // all points. An empty selection on a graph with points falls through to "Properties of 0
    // points".
    if (selected == points->Count())
        caption = Tr("Properties of all points");
    else if (selected == 1)
        caption = Tr("Point properties");
    else
        caption = YFormat::Create(Tr("Properties of {0} points")).ArgInt64(selected).GetResult();
    SetCaption(caption, 2);
    SetControlType(YControlType::Window);
    YAddOkCancelButtons(buttons, this, false);
    SetFlag(Flag::MoveFromDragAreaOnly, false);

    // The state is given at construction, before a handler is attached, so showing the current
    // value cannot trigger an edit.
    auto box = [](YControl* parent, const char* id, const char* title, const char* help, bool on) {
        YCheckBox* b = new YCheckBoxWithInfo(parent, YString(id), Tr(title), Tr(help), YStateLink(int8(on ? 1 : 0)));
        if (b->content != nullptr)
            b->content->data.alignment = YAlignment::LeftCenter;
        return b;
    };
    auto button = [](YControl* parent, const char* id, const char* title, const char* help, int32 icon) {
        return new YButtonWithInfo(parent, YString(id), Tr(title), Tr(help), icon);
    };

    YLayout* group = new YLayoutTop(this);
    drawingModeBox = box(this, "DrawingMode", "Drawing mode",
                         "Drawing mode hides smoothing and curvatures and lets you draw the shape.", points->drawingMode);
    drawingModeBox->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnGlobalChange);
    group->AddControl(drawingModeBox);
    // On when the whole selection is locked. With 2 of 3 points locked it shows off, and switching
    // it on locks the third as well.
    lockedBox = box(this, "Locked", "Locked", "Locked points cannot be moved or changed.", lockedCount == selected);
    lockedBox->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnLockChange);
    group->AddControl(lockedBox);

    group = new YLayoutTop(this);
    const char* snapHelp = "In snap to grid mode most operations are moved to the nearest grid.";
    // A snap box exists just for an axis with grid lines. Without one its pointer stays null and
    // OnGlobalChange leaves that axis's setting as it was.
    if (editor->xGrid.count > 0) {
        snapXBox = box(this, "SnaptogridX", "Snap to grid X", snapHelp, points->snapToGridX);
        snapXBox->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnGlobalChange);
        group->AddControl(snapXBox);
    }
    if (editor->yGrid.count > 0) {
        snapYBox = box(this, "SnaptogridY", "Snap to grid Y", snapHelp, points->snapToGridY);
        snapYBox->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnGlobalChange);
        group->AddControl(snapYBox);
    }

    group = new YLayoutTop(this);
    if (insertAllowed) {
        YButton* insert = button(this, "Insert", "Insert point", "Creates a point at mouse position.", YStdIcon::Pencil);
        // The button merely ends the modal loop with this value; ExecuteMenu inserts the point
        // after the window has closed.
        insert->modalValue = kInsert;
        insert->SetEnabled(points->Count() < graph->maximumPointCount);
        group->AddControl(insert);
    }
    YButton* stepSequencer = button(this, "StepSequencer", "Step sequencer",
                                    "Generates the envelope from step sequencer.", YStdIcon::Process);
    stepSequencer->OnClick.AddHandler(this, &YEnvelopeGraphMenu::OnStepSequencer);
    group->AddControl(stepSequencer);

    // What follows reads the first selected point, so an empty selection must stop here. The
    // selector and the smoothing boxes then stay null, and their handlers are not attached.
    if (selected == 0) {
        new YLayoutOccupyBorder(this, 0, 2, 0, 0);
        return;
    }

    group = new YLayoutTop(this);
    // Distributing moves the points between the first and the last, so it takes at least three to
    // have one to move.
    if (selected > 2) {
        YButton* distribute =
            button(this, "Distribute", "Distribute points", "Makes all points equally spaced.", YStdIcon::Process);
        distribute->OnClick.AddHandler(this, &YEnvelopeGraphMenu::OnDistribute);
        group->AddControl(distribute);
    }
    YButton* randomize = button(this, "Randomize", "Randomize", "Modifies Y coordinates slightly.", YStdIcon::Process);
    randomize->OnClick.AddHandler(this, &YEnvelopeGraphMenu::OnRandomize);
    group->AddControl(randomize);
    YButton* clear = button(this, "Clear", "Clear points", "Deletes all points.", YStdIcon::Delete);
    clear->modalValue = kClear;
    clear->SetEnabled(points->Count() > graph->minimumPointCount);
    group->AddControl(clear);

    // A zero width means the bitmaps have not been sized yet. They must be drawn before the
    // selector options below are given their addresses.
    if (icons[0].width == 0)
        DrawIcons();
    // The first selected point supplies the values shown below. In a mixed selection the others
    // may differ, and using a control writes its value to the whole selection.
    const YEnvelopePoint* first = (*selection)[0];

    YPanel* curvature = new YPanel(this, YString("Curvature"), true);
    curvature->SetCaption(Tr("Curvature"), 2);
    (new YLayoutTop(this))->AddControl(curvature);
    typeSelector = new YSelector(curvature, YString("Value"), nullptr, false);
    for (int32 code = 0; code < 8; ++code) {
        YSharedContent* item = new YSharedContent();
        item->data.SetText(YString(kTypeTexts[code]));
        item->data.SetBitmap(&icons[code]);
        item->data.textFlags = 9;
        item->data.arrangement = YContentData::kImageAbove;
        typeSelector->AddOption(item);
        // Gives up this function's hold on the item once the selector has it, so item must not be
        // touched after this step.
        YSharedContent::Release(item);
    }
    // Selected before the handler is attached. In the other order, opening the menu on a mixed
    // selection could write the first point's type to the rest.
    typeSelector->SetSelection(YLink<int32>(first->type), false);
    typeSelector->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnCurvatureChange);
    (new YLayoutTop(curvature))->AddControl(typeSelector);
    YButton* clearCurvature = button(curvature, "Clear", "Clear curvature",
                                     "Makes the curvature default value, thus straight line.", YStdIcon::Delete);
    clearCurvature->OnClick.AddHandler(this, &YEnvelopeGraphMenu::OnClearCurvature);
    (new YLayoutTop(curvature))->AddControl(clearCurvature);

    YPanel* smoothing = new YPanel(this, YString("Smoothing"), true);
    smoothing->SetCaption(Tr("Smoothing"), 2);
    (new YLayoutTop(this))->AddControl(smoothing);
    group = new YLayoutTop(smoothing);
    lockSidesBox = box(smoothing, "LockSides", "Lock sides", "If enabled smoothing factor will be equal on both sides.",
                       (first->flags & YEnvelopePoint::LockSides) != 0);
    lockSidesBox->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnLockSidesChange);
    group->AddControl(lockSidesBox);
    proportionalBox = box(smoothing, "Proportional", "Proportional",
                          "If enabled the smoothing area size will be defined by the smaller side.",
                          (first->flags & YEnvelopePoint::Proportional) != 0);
    proportionalBox->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnProportionalChange);
    group->AddControl(proportionalBox);
    fasterSmoothingBox =
        box(smoothing, "FasterSmoothness", "Faster smoothing",
            "Enables slightly faster algorithm, which can however often cause unnecessary curving.",
            first->smoothingType == YEnvelopeSmoothingType::Mode2);
    fasterSmoothingBox->OnNotify.AddHandler(this, &YEnvelopeGraphMenu::OnSmoothnessCheckChange);
    (new YLayoutTop(smoothing))->AddControl(fasterSmoothingBox);
    YButton* clearSmoothing = button(smoothing, "Clear", "Clear smoothing",
                                     "Makes the smoothing length zero, thus disabled.", YStdIcon::Delete);
    clearSmoothing->OnClick.AddHandler(this, &YEnvelopeGraphMenu::OnClearSmoothing);
    (new YLayoutTop(smoothing))->AddControl(clearSmoothing);
}

// Plots each type in the editor's shape colour on a transparent ground. Codes 0 to 5 follow
// IconCurve, while stairs and pulses are fixed polylines.
void YEnvelopeGraphMenu::DrawIcons() {
    const YColor pen = editor->GetStyleColor(YStdColor::Shape);
    for (int32 code = 0; code < 8; ++code) {
        YBitmap& icon = icons[code];
        icon.Resize(64, 64);
        icon.Fill(YColor{0, 0, 0, 0});
        IconPen p(&icon, pen);
        if (code <= 5) {
            // Plots 57 of 58 steps, so x runs from 4 to 60. The middle step i = 29 has u = 0.5;
            // for code 0 that is height 0.25, y = 46.5, and the dot lands at (32, 46).
            for (int32 i = 1; i <= 57; ++i) {
                p.LineTo(i + 3, 61.0 - 58.0 * IconCurve(code, i / 58.0));
                if (i == 29 && code <= 2)
                    p.Dot(int32(p.x), int32(p.y));
            }
            // Code 2 is still below a tenth of the height at the last plotted step, so this stroke
            // adds the steep rise to the top right corner.
            if (code == 2)
                p.LineTo(61, 3);
            if (code == 3)
                p.Dot(61, 50);
        } else if (code == 6) {
            // The x positions are quarters of the 58 pixel span: 3 + 14.5 = 17.5, then 32 and
            // 46.5. Each pair of entries is a jump or a level run.
            const double steps[][2] = {{17.5, 61},    {17.5, 41.86}, {32, 41.86}, {32, 22.72},
                                       {46.5, 22.72}, {46.5, 3},     {61, 3}};
            for (const auto& s : steps)
                p.LineTo(s[0], s[1]);
        } else {
            // The first stroke rises from the pen's start at (3, 61) to the top; after that the
            // level flips at each quarter.
            const double pulses[][2] = {{3, 3},  {17.5, 3}, {17.5, 61}, {32, 61}, {32, 3},
                                        {46.5, 3}, {46.5, 61}, {61, 61}, {61, 3}};
            for (const auto& s : pulses)
                p.LineTo(s[0], s[1]);
        }
    }
}

void YEnvelopeGraphMenu::ExecuteMenu(YEnvelopeGraph* graph, YGraphEditor* editor, const int32* click,
                                     YList<YEnvelopePoint*>* selection, bool insertAllowed) {
    YEnvelopeGraphMenu menu(editor, graph, click, selection, insertAllowed);
    try {
        // The size has to be settled before PlacePopupAt, since placement depends on how large the
        // window is.
        menu.ComputeMinimalSizeRecursive();
        menu.SetSize(menu.minimalSize.x, menu.minimalSize.y);
        YWindowSystem::Point mouse = {0, 0};
        if (YWindowSystem* system = GetWindowSystem())
            system->GetGlobalMousePosition(&mouse);
        menu.PlacePopupAt(mouse.x, mouse.y);
        // Blocks until the window closes. Edits made by its controls are already in the graph by
        // then, so results other than the two below need no work.
        const int32 result = menu.ShowModal(editor);
        if (result == kInsert)
            graph->InsertPointAt(editor, menu.clickX, menu.clickY, 0);
        else if (result == kClear)
            menu.ClearSelected();
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException("YEnvelopeGraphMenu::ExecuteMenu");
    }
}

void YEnvelopeGraphMenu::ClearSelected() {
    {
        YSynchronizerScope guard(graph->lock);
        // After a removal the next entry slides into slot i, hence i-- inside the call. With A, B,
        // C and B fixed, A goes, B is kept at slot 0, then C goes from slot 1.
        for (int32 i = 0; i < selection->count; ++i) {
            YEnvelopePoint* p = (*selection)[i];
            if ((p->flags & (YEnvelopePoint::FixedX | YEnvelopePoint::FixedY)) != 0)
                continue;
            points->points.Delete(points->IndexOf(p));
            // The caller's list never holds a deleted point.
            selection->Delete(i--);
        }
    }
    // Called after the inner scope has released the lock, so listeners are not run while this
    // function holds it.
    FireOnNotify();
}

void YEnvelopeGraphMenu::FireOnNotify() {
    graph->NotifyChanged();
    editor->Invalidate();
}

void YEnvelopeGraphMenu::DropDeletedFromSelection() {
    // Runs backwards so that a removal does not shift entries still to be visited. An entry is
    // looked up by pointer and not read here, because its point may be gone.
    for (int32 i = selection->count - 1; i >= 0; --i)
        if (points->IndexOf((*selection)[i]) < 0)
            selection->Delete(i);
}

template <class F>
void YEnvelopeGraphMenu::ChangePoints(const char* context, F change) {
    // The guard's scope ends before the notification. If change throws, the lock is released on
    // the way out and no event is posted, but points already written keep their new values. A
    // change that returns early still posts the event.
    try {
        {
            YSynchronizerScope guard(graph->lock);
            change();
        }
        FireOnNotify();
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException(context);
    }
}

void YEnvelopeGraphMenu::FlagFromBox(const char* context, YCheckBox* box, uint8 flag) {
    ChangePoints(context, [this, box, flag] {
        // Other flag bits are preserved. With flags 5 and flag 4, switching off gives 1 and
        // switching on leaves 5. The cast is needed because the bit operators widen to int.
        for (YEnvelopePoint* p : *selection)
            p->flags = uint8(IsSet(box) ? (p->flags | flag) : (p->flags & ~flag));
    });
}

void YEnvelopeGraphMenu::OnGlobalChange(YOnNotifyParams*) {
    // Shared by three boxes, so it copies the state of each that exists, whichever was clicked. It
    // posts no change event and just redraws, which is enough for Paint to show or hide the
    // handles.
    points->drawingMode = IsSet(drawingModeBox);
    if (snapXBox != nullptr)
        points->snapToGridX = IsSet(snapXBox);
    if (snapYBox != nullptr)
        points->snapToGridY = IsSet(snapYBox);
    try {
        editor->Invalidate();
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException("YEnvelopeGraphMenu::OnGlobalChange");
    }
}

void YEnvelopeGraphMenu::OnLockChange(YOnNotifyParams*) {
    FlagFromBox("YEnvelopeGraphMenu::OnLockChange", lockedBox, YEnvelopePoint::Locked);
}

void YEnvelopeGraphMenu::OnLockSidesChange(YOnNotifyParams*) {
    FlagFromBox("YEnvelopeGraphMenu::OnLockSidesChange", lockSidesBox, YEnvelopePoint::LockSides);
}

void YEnvelopeGraphMenu::OnProportionalChange(YOnNotifyParams*) {
    FlagFromBox("YEnvelopeGraphMenu::OnProportionalChange", proportionalBox, YEnvelopePoint::Proportional);
}

void YEnvelopeGraphMenu::OnSmoothnessCheckChange(YOnNotifyParams*) {
    ChangePoints("YEnvelopeGraphMenu::OnSmoothnessCheckChange", [this] {
        // Read once, so the whole selection gets the same mode. Off writes Mode1 whatever the
        // point held before.
        const int32 type = IsSet(fasterSmoothingBox) ? YEnvelopeSmoothingType::Mode2 : YEnvelopeSmoothingType::Mode1;
        for (YEnvelopePoint* p : *selection)
            p->smoothingType = type;
    });
}

void YEnvelopeGraphMenu::OnCurvatureChange(YOnNotifyParams*) {
    ChangePoints("YEnvelopeGraphMenu::OnCurvatureChange", [this] {
        const int32 type = typeSelector->GetValue();
        for (YEnvelopePoint* p : *selection)
            p->type = type;
    });
}

void YEnvelopeGraphMenu::OnClearCurvature(YOnClickParams*) {
    ChangePoints("YEnvelopeGraphMenu::OnClearCurvature", [this] {
        // Clears both curvature values but keeps the type, so the selector's choice still stands.
        for (YEnvelopePoint* p : *selection) {
            p->cx = 0.0;
            p->c = 0.0;
        }
    });
}

void YEnvelopeGraphMenu::OnClearSmoothing(YOnClickParams*) {
    ChangePoints("YEnvelopeGraphMenu::OnClearSmoothing", [this] {
        // Clears the lengths on both sides and leaves the smoothing mode and the flags alone.
        for (YEnvelopePoint* p : *selection) {
            p->smoothX1 = 0.0;
            p->smoothX2 = 0.0;
        }
    });
}

void YEnvelopeGraphMenu::OnDistribute(YOnClickParams*) {
    ChangePoints("YEnvelopeGraphMenu::OnDistribute", [this] {
        const int32 n = selection->count;
        if (n < 3)
            return;
        // The ends stay put and the inner points are respaced in selection order. For x = 0, 1, 2,
        // 9 the step is 9 / 3 = 3, giving 0, 3, 6, 9.
        const double a = (*selection)[0]->x, b = (*selection)[n - 1]->x;
        const double step = (b - a) / (n - 1);
        for (int32 i = 1; i < n - 1; ++i)
            (*selection)[i]->x = a + i * step;
        // The computer and the hit tests need the points in ascending order.
        points->Normalize();
        // Normalising may delete points, so the list is cleaned while the lock is still held and
        // before another handler can read a stale pointer.
        DropDeletedFromSelection();
    });
}

void YEnvelopeGraphMenu::OnRandomize(YOnClickParams*) {
    ChangePoints("YEnvelopeGraphMenu::OnRandomize", [this] {
        // The largest shift is a tenth of the y range, in either direction.
        const double amplitude = (points->maxY - points->minY) * 0.1;
        for (YEnvelopePoint* p : *selection) {
            // One step of a linear congruential generator, relying on unsigned wrap-around. The
            // seed is kept between calls, so repeated clicks give new shifts.
            YRandomSeed = YRandomSeed * 214013u + 2531011u;
            const int32 d = int32((YRandomSeed >> 16) & 0x7FFF);
            // d runs from 0 to 32767 and the factor is 1/16384, so the scaled value lies between
            // just above -1 and 1. With a y range of 0 to 1, d = 32767 adds 0.1.
            p->y += (d - 16383) * 6.103515625e-05 * amplitude;
        }
        points->Normalize();
        DropDeletedFromSelection();
    });
}

YStepSequencerRunner YRunEnvelopeStepSequencer = nullptr;

void YEnvelopeFromSteps(YEnvelopeGraph& graph) {
    YSynchronizerScope scope(graph.GetLock());
    YEnvelopePoints& list = graph.Points();
    // Reads at most 32 step values. A count of zero or less leaves the graph without points, as
    // the list is cleared regardless.
    const int32 n = std::min(graph.stepCount, 32);
    list.points.Clear();
    for (int32 i = 0; i < n; ++i) {
        // The double cast avoids integer division, which would put each point at minX. Four steps
        // over 0 to 1 land at 0, 0.25, 0.5 and 0.75.
        YEnvelopePoint& p = list.Add(list.minX + (double(i) / n) * (list.maxX - list.minX), graph.stepValues[i]);
        p.type = YEnvelopePointType::Stairs;
    }
}

void YEnvelopeGraphMenu::OnStepSequencer(YOnClickParams*) {
    // A negative count marks a step row that was not set up yet; zero does not. The defaults stay
    // in the graph even if the sequencer is then cancelled.
    if (graph->stepCount < 0) {
        graph->stepCount = 8;
        for (float& v : graph->stepValues)
            v = float(graph->fillBase);
    }
    // With no runner bound, or a result other than 1, the points are untouched and the menu stays
    // open.
    if (YRunEnvelopeStepSequencer == nullptr || YRunEnvelopeStepSequencer(graph, this) != 1)
        return;
    // Takes the graph's lock itself, so this handler holds none and notifies after it returns.
    YEnvelopeFromSteps(*graph);
    FireOnNotify();
    // Differs from kInsert and kClear, so ExecuteMenu does nothing further with the new points.
    EndModal(1);
}
