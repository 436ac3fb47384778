#pragma once

#include "gui/values/YValue.h"

// Wraps another value and changes only the mapping between the inner value's
// normalised position and the position a control sees: the control's
// position is the square root of the inner one, so a tracker moves finely
// near the minimum. Everything else goes to the inner value (it is saved
// under the inner value's name and in its form).
class YValueScaleSqr : public YValue {
public:
    // The inner value must not be null; it is deleted with the decorator
    // when ownsInner is set.
    YValueScaleSqr(YValue* inner, bool ownsInner);
    ~YValueScaleSqr() override;

    YString GetStorageText() const override;
    void SetStorageText(const YString& text) override;
    bool SetDefault() override;
    bool SaveToXml(YXmlItem& item) override;
    void LoadFromXml(YXmlItem& item) override;

    void LoadDefinition(YXmlItem& item) override;
    YString GetText() const override;
    // The inner value's display text.
    YString FormatText() const override;
    YSharedContent* GetContentForNormalized(double t) const override;
    bool SetText(const YString& text) override;
    bool ParseText(const YString& text) override;
    void Constrain() override;
    bool Increment(int32 count, int32 power) override;
    // One step is a thousandth of the control's travel.
    bool IncrementSteps(int32 count) override;
    double GetNormalized() const override;
    bool SetNormalized(double t) override;
    int32 GetStepCount() const override;
    YSharedContent* GetContentForStep(int32 index) const override;
    int32 GetMenuColumnCount() const override;
    bool SetStep(int32 index) override;

    YValue* GetInner() const { return inner_; }

protected:
    // The inner position of a control position, and back.
    virtual double ToInner(double t) const;
    virtual double FromInner(double t) const;

private:
    YValue* inner_;
    bool ownsInner_;
};

template <int Power>
class YValueScalePower;

// The fourth-power curve.
template <>
class YValueScalePower<4> : public YValueScaleSqr {
public:
    YValueScalePower(YValue* inner, bool ownsInner) : YValueScaleSqr(inner, ownsInner) {}

protected:
    double ToInner(double t) const override;
    double FromInner(double t) const override;
};
