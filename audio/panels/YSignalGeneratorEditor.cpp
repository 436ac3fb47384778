/*
 * Keeps four working values in step with the generator being edited and draws one period of its
 * wave. A tracker change runs from the working values into the target, then through a table
 * rebuild to the editor's own notification; Redraw goes the other way, from the target into the
 * values and trackers. The curve, step and advanced windows write straight into the target while
 * they are open and report through the same handler as the trackers. Painting reads the rebuilt
 * tables under the generator's lock, so a change to the settings shows only after a rebuild.
 */
#include "audio/panels/YSignalGeneratorEditor.h"

#include <cmath>
#include <exception>

#include "app/YSynchronization.h"
#include "app/YSynchronizationObject.h"
#include "audio/panels/YSignalGeneratorEditorAdvanced.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "editors/presets/YEnvelopeEditor.h"
#include "editors/presets/YStepSequencerEditor.h"
#include "gfx/draw/YDrawer.h"
#include "gui/lists/YMenu.h"
#include "gui/markup/YContentData.h"
#include "gui/values/YSignalShapes.h"
#include "gui/values/YValueUnits.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"

namespace {

YString Tr(const char* text) { return YTranslate(YString(text)); }

void LogSystemException(const char* context) {
    (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText(context).GetResult();
}

// A value keeping its own number, which the editor loads from the target
// as a user's change would (set, constrained).
template <class V>
class Loaded : public V {
public:
    Loaded(double min, double max) : V(YLink<double>(0.0), min, max) {}
    void Load(double v) { this->AssignConstrained(v); }
    double Get() const { return this->GetValue(); }
};

// The shape position on a grid of hundredths, shown as the shape or the
// blend of two shapes it stands for.
class ShapeValue : public Loaded<YValueStepDouble> {
public:
    // The range ends at the last shape's code, so a whole number is a predefined shape and a
    // position such as 2.25 lies between shapes 2 and 3.
    ShapeValue() : Loaded(0.0, double(kSignalShapeCount - 1)) {}
    YString FormatText() const override { return YSignalShapePositionText(GetValue()); }
    // Turns a normalized place on the scale into a position first, so the text describes that
    // place and not the current value.
    YSharedContent* GetContentForNormalized(double t) const override {
        return MakeTextContent(YSignalShapePositionText(AtPosition(t)));
    }
};

using PercentValue = Loaded<YValuePercents>;

// The unchecked cast is valid because the constructor makes these values only as ShapeValue or
// PercentValue. A value of another type needs its own branch here and in Load.
double Get(const std::unique_ptr<YValue>& value) {
    if (auto* shape = dynamic_cast<ShapeValue*>(value.get()))
        return shape->Get();
    return static_cast<PercentValue*>(value.get())->Get();
}

// A setting outside the value's range is constrained in the working copy, and the next StoreValues
// writes that constrained number to the target.
void Load(const std::unique_ptr<YValue>& value, double v) {
    if (auto* shape = dynamic_cast<ShapeValue*>(value.get()))
        shape->Load(v);
    else
        static_cast<PercentValue*>(value.get())->Load(v);
}

// A button showing a text.
YButton* TextButton(YControl* parent, const char* id, const YString& text) {
    // The reference from Create belongs to this function and is given up on both paths: after the
    // button has been built with the content, or before an error is passed on.
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    YButton* button = nullptr;
    try {
        content->data.SetText(text);
        button = new YButton(parent, YString(id), content);
    } catch (...) {
        YSharedContent::Release(content);
        throw;
    }
    YSharedContent::Release(content);
    return button;
}

// Half up, as the drawing's pixel rows are chosen.
int32 RoundHalfUp(double v) { return int32(std::floor(v + 0.5)); }

YColor WithAlpha(YColor c, int32 alpha) {
    c.alpha = uint8(alpha);
    return c;
}

}  // namespace

// The shapes are built before the names are searched. A negative search result becomes the
// exception, so callers receive a code of 0 or more, which they can use directly as a shape
// position.
int32 YParseSignalShapeType(const YString& text) {
    YBuildSignalShapes();
    const int32 code = YFindSignalShape(text);
    if (code < 0)
        throw YException(YString(),
                         YFormat::Create(YString("Invalid caption type identifier to parse ({0}).")).Arg(text).GetResult(),
                         0);
    return code;
}

// Picks the generator to edit, then creates the values, then the controls that point to them. A
// foreign target is held by pointer alone and must outlive the editor.
YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& id, YSignalGenerator& source,
                                               bool wide)
    : YControl(parent, id) {
    generator.attached = source.attached;
    if (source.target != nullptr && source.target != &source) {
        generator.target = source.target;
    } else {
        if (source.attached)
            generator.CopyFrom(source);
        // Set after the copy, so that Target() leads to the editor's own generator whatever the
        // copy did to the pointer.
        generator.target = &generator;
    }
    // The values come before the first child control because the trackers are given raw pointers
    // to them, and Redraw loads them without a null check.
    shapeValue.reset(new ShapeValue);
    Load(shapeValue, kDefaultSignalShapePosition);
    Load(shapeValue, Target().shapePosition);
    static_cast<ShapeValue*>(shapeValue.get())->SetIncrements(0.01, 0.1);
    envelopeDepthValue.reset(new PercentValue(0.0, 1.0));
    stepDepthValue.reset(new PercentValue(0.0, 1.0));
    smoothnessValue.reset(new PercentValue(0.0, 1.0));

    SetFlag(Flag::TabStop, false);
    controltype = YControlType::Control;

    container = new YContainer(this, YString("SignalEditorContainer"));
    (new YLayoutTop(this))->AddControl(container);
    YLayoutRight* right = new YLayoutRight(container);

    OnLeftClick.AddHandler(this, &YSignalGeneratorEditor::OnShapeClick);
    OnRightClick.AddHandler(this, &YSignalGeneratorEditor::OnShapeClick);

    // The order of the calls fills the cells. Narrow: label, tracker and Edit button make three,
    // and a row without a button spans its tracker over two. Wide: label and tracker, then label,
    // tracker and button make five, which is why the smoothness comes before the step sequencer
    // here.
    YLayoutGrid* grid = new YLayoutGrid(container, wide ? 5 : 3, 0);
    if (wide) {
        AddShapeRow(nullptr);
        AddCustomShapeRow(grid);
        AddSmoothnessRow(nullptr);
        AddStepSequencerRow(grid);
    } else {
        AddShapeRow(grid);
        AddCustomShapeRow(grid);
        AddStepSequencerRow(grid);
        AddSmoothnessRow(grid);
    }

    advancedButton = TextButton(container, "Advanced", Tr("Advanced"));
    advancedButton->OnClick.AddHandler(this, &YSignalGeneratorEditor::OnAdvanced);
    right->AddControl(advancedButton);
}

// Members are destroyed before the base class's destructor runs, so leaving the children to the
// base would leave trackers pointing at freed values.
YSignalGeneratorEditor::~YSignalGeneratorEditor() {
    // The trackers show the values; they go before the values do.
    DeleteChildren(0);
}

// The value stays owned by the editor's unique_ptr and the tracker only points to it. The setting
// is loaded before the tracker exists, so filling a row is not taken for a user's change.
YTracker* YSignalGeneratorEditor::AddRow(const char* id, const char* label, std::unique_ptr<YValue>& value,
                                         double setting) {
    Load(value, setting);
    YTracker* tracker = new YTracker(container, YString(id), value.get(), false, nullptr, false);
    AttachLabel(container, Tr(label), tracker);
    tracker->OnNotify.AddHandler(this, &YSignalGeneratorEditor::OnParameterChange);
    return tracker;
}

// Must be called right after the row's tracker is added, so that the button takes the next cell of
// the same line.
YButton* YSignalGeneratorEditor::AddEditButton(YLayoutGrid* grid,
                                               void (YSignalGeneratorEditor::*handler)(YOnClickParams*)) {
    YButton* button = TextButton(container, "edit", Tr("Edit"));
    button->layoutratiox = 0;
    button->OnClick.AddHandler(this, handler);
    grid->AddControl(button);
    return button;
}

// A null grid means the wide layout, where the row has no spare cell to span.
void YSignalGeneratorEditor::AddShapeRow(YLayoutGrid* grid) {
    shapeTracker = AddRow("Shape", "Main shape", shapeValue, Target().shapePosition);
    // The position is chosen by dragging or from the menu, never typed.
    shapeTracker->textEntry = false;
    shapeTracker->valueButton = false;
    if (grid != nullptr)
        grid->SetColumnSpan(shapeTracker, 2, true);
}

// Unlike the shape and smoothness rows this one needs a real grid, because the Edit button is
// added to it.
void YSignalGeneratorEditor::AddCustomShapeRow(YLayoutGrid* grid) {
    envelopeDepthTracker = AddRow("EnvelopeDepth", "Custom shape", envelopeDepthValue, Target().envelopeDepth);
    AddEditButton(grid, &YSignalGeneratorEditor::OnEditCustomShape);
}

void YSignalGeneratorEditor::AddStepSequencerRow(YLayoutGrid* grid) {
    stepDepthTracker = AddRow("StepDepth", "Step sequencer", stepDepthValue, Target().stepDepth);
    AddEditButton(grid, &YSignalGeneratorEditor::OnEditStepSequencer);
}

void YSignalGeneratorEditor::AddSmoothnessRow(YLayoutGrid* grid) {
    smoothnessTracker = AddRow("Smoothness", "Smoothness", smoothnessValue, Target().smoothness);
    if (grid != nullptr)
        grid->SetColumnSpan(smoothnessTracker, 2, true);
}

template <class F>
void YSignalGeneratorEditor::Guarded(const char* context, F body) {
    // An error ends the body where it occurs: when a rebuild throws in OnParameterChange, the
    // notification after it is not sent. A YException ends here silently, a standard exception
    // goes to LogSystemException, and other types pass through.
    try {
        body();
    } catch (const YException&) {
    } catch (const std::exception&) {
        LogSystemException(context);
    }
}

// Writes all four numbers, not just the changed one. Code that alters one of these settings in the
// target must therefore reload the working value too, as OnShapeClick and Redraw do, or the next
// tracker move puts the old number back.
void YSignalGeneratorEditor::StoreValues() {
    YSignalGenerator& t = Target();
    t.shapePosition = Get(shapeValue);
    t.envelopeDepth = Get(envelopeDepthValue);
    t.stepDepth = Get(stepDepthValue);
    t.smoothness = Get(smoothnessValue);
}

// Paint takes the wave from the generator, so the tables are renewed before the repaint is
// requested.
void YSignalGeneratorEditor::Rebuild() {
    Target().RebuildTables();
    Invalidate();
}

// Serves the trackers and the three editing windows alike. For a window the four numbers are
// usually unchanged, and the rebuild is what picks up its edits. Listeners are told last, when the
// generator is up to date.
void YSignalGeneratorEditor::OnParameterChange(YOnNotifyParams*) {
    Guarded("YSignalGeneratorEditor::OnParameterChange", [this] {
        StoreValues();
        Rebuild();
        FireOnNotify();
    });
}

void YSignalGeneratorEditor::OnShapeClick(YOnClickParams*) {
    Guarded("YSignalGeneratorEditor::OnShapeClick", [this] {
        int32 chosen;
        {
            // The inner scope destroys the menu before the choice is applied; only the code
            // survives it.
            YMenu menu(nullptr, YString());
            menu.SetColumnCount(2);
            // The shapes are built before their names are read for the items. Each item carries
            // its shape code, which is what the menu returns; a negative result means nothing was
            // chosen.
            YBuildSignalShapes();
            for (int32 code = 0; code < kSignalShapeCount; ++code)
                menu.AddItem(new YMenuItem(YString(YSignalShapeNames[code]), -1, code));
            chosen = YMenu::PopupModal(&menu, this);
        }
        if (chosen < 0)
            return;
        // The working value is set along with the target, so that a later StoreValues keeps the
        // choice. Code 3 becomes position 3.0, a predefined shape without a blend.
        Load(shapeValue, double(chosen));
        if (shapeTracker != nullptr)
            shapeTracker->Redraw();
        Target().shapePosition = double(chosen);
        Rebuild();
        FireOnNotify();
    });
}

void YSignalGeneratorEditor::OnEditCustomShape(YOnClickParams*) {
    Guarded("YSignalGeneratorEditor::OnEditCustomShape", [this] {
        // The window gets a pointer to the target's own points, so its notifications during
        // editing already redraw the wave with them.
        YEnvelopeEditor window(YString("signalenvelopeeditor"), Tr("Edit signal shape"), &Target().customShape);
        window.OnNotify.AddHandler(this, &YSignalGeneratorEditor::OnParameterChange);
        window.ShowModal(this);
        // Cancel has put the points back already; either way the wave
        // follows the list as it is now.
        Rebuild();
    });
}

void YSignalGeneratorEditor::OnEditStepSequencer(YOnClickParams*) {
    Guarded("YSignalGeneratorEditor::OnEditStepSequencer", [this] {
        YSignalGenerator& t = Target();
        YStepSequencerEditor window(YString("StepSequencerEditor"), Tr("Step sequencer"), &t.stepItemCount,
                                    t.stepItems);
        window.OnNotify.AddHandler(this, &YSignalGeneratorEditor::OnParameterChange);
        window.ShowModal(this);
        // Not only after OK: a cancelled run has put the steps back, and the
        // wave built from the discarded ones must go with them.
        Rebuild();
    });
}

void YSignalGeneratorEditor::OnAdvanced(YOnClickParams*) {
    Guarded("YSignalGeneratorEditor::OnAdvanced", [this] {
        YSignalGenerator& t = Target();
        // The advanced window edits these parameters in place, so a copy taken before it opens is
        // the only way back.
        YSignalShapeParameters snapshot;
        snapshot.CopyFrom(t.shapeParameters);
        YSignalGeneratorEditorAdvanced window(&t);
        window.OnNotify.AddHandler(this, &YSignalGeneratorEditor::OnParameterChange);
        // After OK nothing is left to do: the reported changes were rebuilt by OnParameterChange
        // while the window was open.
        if (window.ShowModal(this) == 1)
            return;
        {
            // The lists are replaced: no rebuild may read them meanwhile.
            YSynchronizerScope guard(t.lock);
            t.shapeParameters.CopyFrom(snapshot);
        }
        Rebuild();
    });
}

void YSignalGeneratorEditor::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    // GetCachedAttribute names no attribute and relies on the HasAttribute call just before it, so
    // keep the two together. An unknown name throws before the assignment and leaves the position
    // as it was.
    if (item.HasAttribute(YString("type")))
        Target().shapePosition = double(YParseSignalShapeType(item.GetCachedAttribute()));
}

// The height is 92 units scaled by the style, or 92 unscaled while there is no style.
void YSignalGeneratorEditor::GetMinimalContentSize(int32& width, int32& height) {
    width = 1;
    YStyle* s = GetEffectiveStyle();
    height = s != nullptr ? s->ScaleY(92) : 92;
}

void YSignalGeneratorEditor::UpdateClientArea() {
    YControl::UpdateClientArea();
    Redraw();
}

// Brings in changes made to the target from outside. It rebuilds without firing the notification,
// so a refresh is not reported as an edit.
void YSignalGeneratorEditor::Redraw() {
    YControl::Redraw();
    YSignalGenerator& t = Target();
    Load(shapeValue, t.shapePosition);
    Load(envelopeDepthValue, t.envelopeDepth);
    Load(stepDepthValue, t.stepDepth);
    Load(smoothnessValue, t.smoothness);
    // A tracker may still be null here when a redraw comes before its row has been made.
    for (YTracker* tracker : {shapeTracker, envelopeDepthTracker, stepDepthTracker, smoothnessTracker})
        if (tracker != nullptr)
            tracker->Redraw();
    t.RebuildTables();
    Invalidate();
}

// The alphas are fractions of the shape colour's own. Adding 1 makes full opacity divide evenly:
// 255 gives 80 for the axis, 100 for the fill and 200 for the curve.
void YSignalGeneratorEditor::Paint(YDrawer* drawer) {
    const YColor c = drawer->GetStdColor(YStdColor::Shape);
    const int32 a = c.alpha;
    const YColor axis = WithAlpha(c, ((a + 1) * 5) >> 4);
    const YColor fill = WithAlpha(c, ((a + 1) * 100) >> 8);
    const YColor curve = WithAlpha(c, ((a + 1) * 200) >> 8);
    const int32 l = clientRect.left, t = clientRect.top, r = clientRect.right, b = clientRect.bottom;
    const int32 mid = ((t + 1) + (b - 1)) / 2;
    // The margins leave w columns, from l + 5 to r - 5. With l = 0 and r = 209, w is 200 and x
    // runs from 5 to 204.
    const int32 w = r - l - 9;
    const int32 h = (b - t - 9) / 2;
    drawer->MoveTo(YVector2DT<int>{l + 5, mid});
    drawer->LineTo(YVector2DT<int>{r - 5, mid}, axis, YColorOp::Alphablend);
    // A control too small for a curve shows at most the axis; leaving here also keeps w from being
    // zero in the division below.
    if (w <= 0 || h <= 0)
        return;
    YSignalGenerator& g = Target();
    // Held over the whole curve, so that code taking the same lock cannot change the generator
    // between two columns.
    YSynchronizerScope guard(g.lock);
    const double H = double(h);
    // Maps 1 to the top and -1 to the bottom. With t = 0 and b = 109, h is 50, so 1 gives 4, 0
    // gives 54 (equal to mid) and -1 gives 104.
    auto y = [&](double v) { return double(b - 5) - (v * H + H); };
    drawer->MoveTo(YVector2DT<double>{double(l + 5), y(g.ValueAt(0.0))});
    for (int32 x = l + 5; x <= r - 5; ++x) {
        // The phase starts at 0 and ends at (w - 1) / w, 0.995 for w = 200, so the start of the
        // next period is not drawn.
        const double v = g.ValueAt(double(x - l - 5) / double(w));
        const double yv = y(v);
        const int32 yi = RoundHalfUp(yv);
        // One pixel column between the curve and the axis, smaller y first: with mid 54, a row of
        // 20 fills 20 to 54 and a row of 80 fills 54 to 80.
        drawer->FillRectangle(x, yi < mid ? yi : mid, x, yi < mid ? mid : yi, fill, YColorOp::Alphablend);
        // Continues from the previous point, beginning at the MoveTo before the loop, and counts
        // on the fill leaving the drawer's position alone.
        drawer->LineTo(YVector2DT<double>{double(x), yv}, curve, YColorOp::Alphablend);
    }
}

void YSignalGeneratorEditor::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    item.SetAttribute(YString("controlname"), Tr("Signal-generator editor"));
    item.SetAttribute(
        YString("control"),
        Tr("Signal-generator is an incredible way to select a custom shape. It has several predefined signal shapes "
           "you can select directly by clicking on it and selecting requested shape in menu displayed afterwards. Or "
           "you can use the main shape tracker to select a combination of adjacent signals what provides you "
           "inexhaustible number of resulting shapes. Then you can use the custom shapes to combine selected signal "
           "with anything you can draw using envelopes. You can also combine the results with a fully featured step "
           "sequencer. Smoothing may diminish abrupt edges generate from the step sequencer for example. Finally you "
           "can use advanced features to perform more complicated transformations, add harmonics and much more."));
}

bool YSignalGeneratorEditor::SaveState(YXmlItem& item) {
    YControl::SaveState(item);
    // An existing "value" child is reused, so saving twice into the same item does not add a
    // second one.
    Target().SaveToXml(*item.GetOrAddSubItem(YString("value")));
    return true;
}

void YSignalGeneratorEditor::LoadState(YXmlItem& item) {
    YControl::LoadState(item);
    // A state without settings leaves the generator's as they are: read
    // from an empty element they would fall back to their defaults.
    if (YXmlItem* value = item.FindSubItem(YString("value")))
        Target().LoadFromXml(*value);
    // Runs whether or not settings were found, so the tables match the generator in both cases.
    Target().RebuildTables();
}

// Built from XML over a generator of its own with the defaults.
template <>
YSignalGeneratorEditor* YControl::YXmlLoader::NewControl<YSignalGeneratorEditor>(YControl* parent) {
    // May be a local: without another target the constructor copies from the source at most and
    // keeps no pointer to it.
    YSignalGenerator defaults;
    return new YSignalGeneratorEditor(parent, YString(), defaults, false);
}

void YRegisterAudioPanelCreators(YControl::YXmlLoader::Registry& registry) {
    using Loader = YControl::YXmlLoader;
    // Ties the element name to the NewControl specialization above; it has to be registered before
    // markup using that name is loaded.
    Loader::Insert(registry, new Loader::Control<YSignalGeneratorEditor>(YString("signalgeneratoreditor")));
}
