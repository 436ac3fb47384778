/*
 * Wraps another value and bends its normalised position by a curve, leaving number, text and
 * storage to the inner value. ToInner maps an outer position to an inner one and FromInner maps it
 * back, so the two must stay inverse. Positions pass through the curve; ranges, texts and step
 * indexes are forwarded unchanged.
 */
#include "gui/values/YValueScale.h"

#include <cmath>

#include "core/YException.h"

YValueScaleSqr::YValueScaleSqr(YValue* inner, bool ownsInner) : inner_(inner), ownsInner_(ownsInner) {
    // Refused here because the forwarding methods use inner_ without a null test.
    if (inner_ == nullptr) {
        throw YException("YValueScaleSqr", "A scaled value needs a value to scale.", YException::kInvalidArgument);
    }
}

YValueScaleSqr::~YValueScaleSqr() {
    // An inner value that is not owned must outlive this one.
    if (ownsInner_) {
        delete inner_;
        inner_ = nullptr;
    }
}

// Gives the lower part of the range more travel: the outer position 0.5 is 0.25 inside.
double YValueScaleSqr::ToInner(double t) const { return t * t; }

double YValueScaleSqr::FromInner(double t) const { return std::sqrt(t); }

// Here 0.5 becomes 0.0625, and the fourth root below brings it back to 0.5.
double YValueScalePower<4>::ToInner(double t) const {
    const double square = t * t;
    return square * square;
}

double YValueScalePower<4>::FromInner(double t) const { return std::pow(t, 0.25); }

YString YValueScaleSqr::GetStorageText() const { return inner_->GetStorageText(); }

void YValueScaleSqr::SetStorageText(const YString& text) { inner_->SetStorageText(text); }

bool YValueScaleSqr::SetDefault() { return inner_->SetDefault(); }

bool YValueScaleSqr::SaveToXml(YXmlItem& item) { return inner_->SaveToXml(item); }

void YValueScaleSqr::LoadFromXml(YXmlItem& item) { inner_->LoadFromXml(item); }

void YValueScaleSqr::LoadDefinition(YXmlItem& item) { inner_->LoadDefinition(item); }

YString YValueScaleSqr::GetText() const { return inner_->GetText(); }

YString YValueScaleSqr::FormatText() const { return inner_->GetText(); }

YSharedContent* YValueScaleSqr::GetContentForNormalized(double t) const {
    return inner_->GetContentForNormalized(ToInner(t));
}

bool YValueScaleSqr::SetText(const YString& text) { return inner_->SetText(text); }

bool YValueScaleSqr::ParseText(const YString& text) { return inner_->SetText(text); }

void YValueScaleSqr::Constrain() { inner_->Constrain(); }

// Moves by the inner value's own increments, not along the curve.
bool YValueScaleSqr::Increment(int32 count, int32 power) { return inner_->Increment(count, power); }

bool YValueScaleSqr::IncrementSteps(int32 count) {
    // A step is a thousandth of the outer travel, so its size inside varies: from 0.5, ten steps
    // lead to 0.51, which is 0.2601 inside.
    double x = GetNormalized() + double(count) * 0.001;
    // Must be clamped before squaring, which would turn -0.1 into 0.01 and move the value up.
    if (x < 0.0) x = 0.0;
    if (x > 1.0) x = 1.0;
    return SetNormalized(x);
}

double YValueScaleSqr::GetNormalized() const { return FromInner(inner_->GetNormalized()); }

bool YValueScaleSqr::SetNormalized(double t) { return inner_->SetNormalized(ToInner(t)); }

int32 YValueScaleSqr::GetStepCount() const { return inner_->GetStepCount(); }

YSharedContent* YValueScaleSqr::GetContentForStep(int32 index) const { return inner_->GetContentForStep(index); }

int32 YValueScaleSqr::GetMenuColumnCount() const { return 0; }

// The index counts the inner value's steps, matching GetStepCount and GetContentForStep.
bool YValueScaleSqr::SetStep(int32 index) { return inner_->SetStep(index); }
