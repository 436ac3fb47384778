/*
 * Writes a generator's settings to an XML element and reads them back. The wave itself is not
 * stored: LoadFromXml holds most numbers to their ranges and ends with RebuildTables, which
 * computes the tables anew. A missing attribute does not mean the same everywhere: operations and
 * EnvelopeDepth fall back to 0, while Smoothness, value, the step count and depth and the curves
 * keep what the generator had. Neither method takes the generator's lock around the settings.
 */
#include <cmath>

#include "audio/YSignalGenerator.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

// Gives names such as Item0 or Harmonic2, which saving and loading must build alike.
YString Name(const char* prefix, int32 index) {
    YString name(prefix);
    name.Append(YString::FromInt64(index, 10, 0, u' '));
    return name;
}

void DeleteChildren(YXmlItem& item) {
    while (item.ChildCount() > 0)
        item.DeleteSubItem(item.ChildCount() - 1);
}

// An operation's number: written when it matters, removed otherwise.
void SaveOperation(YXmlItem& item, const YString& name, double value) {
    // LoadOperation reads a missing attribute as 0, so nothing is lost. Removing it matters when
    // the element still carries a value from an earlier save.
    if (std::fabs(value) < 1e-50)
        item.RemoveAttribute(name);
    else
        item.SetAttribute(name, YString::FromDouble(value, 12));
}

// A loaded number held to the range the editors give it: "nan" reads as 0
// like any text that is no number, and a huge value would fill the wave
// with infinities.
double Held(const YString& text, double low, double high) {
    const double v = YString::ToDouble(text);
    if (std::isnan(v))
        return 0.0;
    // Infinities end at the limits as well: with -1..1, both 1.7 and infinity give 1.
    return v < low ? low : (v > high ? high : v);
}

double LoadOperation(YXmlItem& item, const YString& name, double low, double high) {
    // The cached attribute is the one HasAttribute has just found, so no other lookup on the item
    // may come between the two calls.
    return item.HasAttribute(name) ? Held(item.GetCachedAttribute(), low, high) : 0.0;
}

void SaveSwitch(YXmlItem& item, const YString& name, bool value) {
    if (value)
        item.SetAttribute(name, YString("1"));
    else
        item.RemoveAttribute(name);
}

bool LoadSwitch(YXmlItem& item, const YString& name) {
    return item.HasAttribute(name) && YLenientInteger(item.GetCachedAttribute()) != 0;
}

// A transfer curve in its own child, which holds only the curve's points.
void SaveCurve(YXmlItem& operations, const YString& name, YEnvelopePoints& curve) {
    YXmlItem* child = operations.GetOrAddSubItem(name);
    // Points of an earlier save would otherwise be read back as well.
    DeleteChildren(*child);
    curve.Serialize(YXmlArchive{true, child});
}

}  // namespace

void YSignalGenerator::SaveToXml(YXmlItem& element) {
    element.SetAttribute(YString("value"), YString::FromDouble(shapePosition, 12));
    element.SetAttribute(YString("Smoothness"), YString::FromDouble(smoothness, 12));
    element.SetAttribute(YString("EnvelopeDepth"), YString::FromDouble(envelopeDepth, 12));

    YXmlItem* envelope = element.GetOrAddSubItem(YString("Envelope"));
    DeleteChildren(*envelope);
    customShape.Serialize(YXmlArchive{true, envelope});

    YXmlItem* step = element.GetOrAddSubItem(YString("Step"));
    // Loading prefers a child named like a step over the attribute of that name, so a child left
    // in place would override the values written below.
    DeleteChildren(*step);
    step->SetAttribute(YString("StepItemCount"), YString::FromInt64(stepItemCount, 10, 0, u' '));
    step->SetAttribute(YString("StepDepth"), YString::FromDouble(stepDepth, 12));
    // The count can be set directly, so the cap keeps the loop inside stepItems.
    const int32 items = stepItemCount < kMaxSteps ? stepItemCount : kMaxSteps;
    for (int32 i = 0; i < items; ++i)
        step->SetAttribute(Name("Item", i), YString::FromDouble(stepItems[i], 6));

    YXmlItem* operations = element.GetOrAddSubItem(YString("Operations"));
    SaveOperation(*operations, YString("Skew"), shapeParameters.skew);
    SaveOperation(*operations, YString("FullSkew"), shapeParameters.fullSkew);
    SaveOperation(*operations, YString("Halve"), shapeParameters.halve);
    for (int32 n = 2; n <= 8; ++n) {
        // The names carry the harmonic's number and the arrays start at the second harmonic, so
        // Harmonic2 is harmonics[0] and Harmonic8 is harmonics[6].
        SaveOperation(*operations, Name("Harmonic", n), shapeParameters.harmonics[n - 2]);
        SaveOperation(*operations, Name("HarmonicPhase", n), shapeParameters.harmonicPhases[n - 2]);
    }
    SaveSwitch(*operations, YString("TransformEnable"), shapeParameters.transformEnabled);
    SaveSwitch(*operations, YString("AmplitudeTransformEnable"), shapeParameters.amplitudeTransformEnabled);
    SaveCurve(*operations, YString("Transform"), shapeParameters.transform);
    SaveCurve(*operations, YString("AmplitudeTransform"), shapeParameters.amplitudeTransform);
}

void YSignalGenerator::LoadFromXml(YXmlItem& element) {
    if (element.HasAttribute(YString("Smoothness"))) {
        smoothness = Held(element.GetCachedAttribute(), 0.0, 1.0);
    }
    if (element.HasAttribute(YString("value"))) {
        // Needs no range here, as RebuildTables holds the position to 0..15. That call still works
        // with the settings not yet read; the one at the end covers them all.
        shapePosition = YString::ToDouble(element.GetCachedAttribute());
        RebuildTables();
    }
    envelopeDepth = Held(element.GetAttribute(YString("EnvelopeDepth"), YString::FromDouble(0.0, 6)), 0.0, 1.0);
    if (element.HasSubItem(YString("Envelope")))
        customShape.Serialize(YXmlArchive{false, element.GetCachedSubItem()});
    if (element.HasSubItem(YString("Step"))) {
        YXmlItem& step = *element.GetCachedSubItem();
        if (step.HasAttribute(YString("StepItemCount"))) {
            // Only 32 steps exist.
            const int64 count = YLenientInteger(step.GetCachedAttribute());
            // The limits are applied in 64 bits before narrowing, so 5000000000 becomes 32 and not
            // some wrapped number. The step loop below relies on the result staying within
            // stepItems.
            stepItemCount = int32(count < 1 ? 1 : (count > kMaxSteps ? kMaxSteps : count));
        }
        if (step.HasAttribute(YString("StepDepth")))
            stepDepth = Held(step.GetCachedAttribute(), 0.0, 1.0);
        for (int32 i = 0; i < stepItemCount; ++i) {
            const YString name = Name("Item", i);
            YString text;
            // A step may be stored as a child with a value attribute or as a plain attribute;
            // SaveToXml writes the second form.
            if (step.HasSubItem(name))
                text = step.GetCachedSubItem()->GetRequiredAttribute(YString("value"));
            else
                text = step.GetAttribute(name, YString());
            stepItems[i] = float(Held(text, -1.0, 1.0));
        }
    }
    // An element without this child gets an empty one, so loading can change the element. All
    // operations then read as 0 and both switches as off.
    YXmlItem& operations = *element.GetOrAddSubItem(YString("Operations"));
    shapeParameters.skew = LoadOperation(operations, YString("Skew"), -1.0, 1.0);
    shapeParameters.fullSkew = LoadOperation(operations, YString("FullSkew"), -1.0, 1.0);
    shapeParameters.halve = LoadOperation(operations, YString("Halve"), -1.0, 1.0);
    for (int32 n = 2; n <= 8; ++n) {
        shapeParameters.harmonics[n - 2] = LoadOperation(operations, Name("Harmonic", n), -1.0, 1.0);
        // Any finite phase is a phase: only its fraction counts.
        const double phase = LoadOperation(operations, Name("HarmonicPhase", n), -HUGE_VAL, HUGE_VAL);
        // With infinite limits Held only turns NaN into 0, so an infinite phase is caught here.
        shapeParameters.harmonicPhases[n - 2] = std::isfinite(phase) ? phase : 0.0;
    }
    shapeParameters.transformEnabled = LoadSwitch(operations, YString("TransformEnable"));
    shapeParameters.amplitudeTransformEnabled = LoadSwitch(operations, YString("AmplitudeTransformEnable"));
    if (operations.HasSubItem(YString("Transform")))
        shapeParameters.transform.Serialize(YXmlArchive{false, operations.GetCachedSubItem()});
    if (operations.HasSubItem(YString("AmplitudeTransform")))
        shapeParameters.amplitudeTransform.Serialize(YXmlArchive{false, operations.GetCachedSubItem()});
    // Must stay last: the wave follows the settings read above only once the tables are computed
    // from them.
    RebuildTables();
}
