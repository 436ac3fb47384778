#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/values/YStorable.h"

struct YSharedContent;

// A parameter value: a number, an enumeration member or a list choice that
// knows its range, default, increments, display text, accepted text,
// normalised position between 0 and 1, discrete steps and XML form.
// Controls use values only through these operations.
//
// Mutators set the set flag, write a new value through their target and
// report whether the value changed. Contents are returned as new shared
// holders with a count of 1 that the caller releases.
class YValue : public YStorable {
public:
    // Called with an empty text it returns the display text; called with a
    // user's text it applies the text to the value (its result is dropped).
    typedef YString (*TextCallback)(YValue* value, const YString& text);

    YValue() {}

    // The storage text is the display text; storing goes through SetText.
    YString GetStorageText() const override;
    void SetStorageText(const YString& text) override;
    // Loads like the storable, then constrains in both cases.
    void LoadFromXml(YXmlItem& item) override;

    // Reads the class's definition keys; does not clamp.
    virtual void LoadDefinition(YXmlItem& item);
    // The callback's text when one is set, else FormatText.
    virtual YString GetText() const;
    virtual YString FormatText() const = 0;
    virtual YSharedContent* GetContent() const;
    virtual YSharedContent* GetContentForNormalized(double t) const = 0;
    // Through the callback when one is set (always true then), else
    // ParseText; constrains afterwards.
    virtual bool SetText(const YString& text);
    virtual bool ParseText(const YString& text) = 0;
    virtual void Constrain() = 0;
    // The base ignores the power and steps by count.
    virtual bool Increment(int32 count, int32 power);
    virtual bool IncrementSteps(int32 count) = 0;
    virtual double GetNormalized() const = 0;
    virtual bool SetNormalized(double t) = 0;
    // Below 2 means continuous.
    virtual int32 GetStepCount() const;
    virtual YSharedContent* GetContentForStep(int32 index) const;
    // Columns of the menu listing the steps; 0 leaves the menu's own layout.
    virtual int32 GetMenuColumnCount() const;
    virtual bool SetStep(int32 index);

    TextCallback GetTextCallback() const { return textCallback_; }
    void SetTextCallback(TextCallback callback) { textCallback_ = callback; }

    // A new holder (count 1) with the text as plain text.
    static YSharedContent* MakeTextContent(const YString& text);

protected:
    // The position of step index: 0 for a continuous value.
    double StepPosition(int32 index) const;
    // The nearest of count evenly spaced indexes to position t (halves up):
    // trunc((count - 1) * t + 0.5), kept within the 32-bit range.
    static int32 IndexAtPosition(int32 count, double t);

private:
    TextCallback textCallback_ = nullptr;
};
