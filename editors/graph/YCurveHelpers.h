#pragma once

#include "core/YTypes.h"
#include "editors/graph/YEnvelopeComputer.h"

// A transfer curve of one of seven shapes, weighted against the straight line
// by amount. Init chooses the shape and computes the scales and the norm.
struct YShaperCurve {
    double amount = 0.0;
    double norm = 1.0;
    double inScale = 1.0;
    double outScale = 1.0;
    double (YShaperCurve::*curve)(double x) const = &YShaperCurve::Identity;

    // Types: 0 sine, 1 cubic, 2 parabola, 3 rational, 4 hyperbolic tangent,
    // 5 rational tanh approximation, 6 arctangent; any other the identity.
    void Init(int32 type, double amount);
    double Curve(double x) const { return (this->*curve)(x); }

    double Sine(double x) const;
    double Cubic(double x) const;
    double Parabola(double x) const;
    double Rational(double x) const;
    double HyperbolicTangent(double x) const;
    double TanhApproximation(double x) const;
    double Arctangent(double x) const;
    double Identity(double x) const;
};

// a x^2 + b x + c over x = x0, x0 + step, ... (x advances by repeated addition).
struct YQuadratic {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;

    double Value(double x) const { return (x * x) * a + x * b + c; }
    // Writes count values; a count below 1 writes nothing, a null out with
    // values to write throws.
    void Evaluate(double* out, double x0, double step, int32 count) const;
    void EvaluateFloat(float* out, double x0, double step, int32 count) const;
};

// a x^3 + b x^2 + c x + d, evaluated like YQuadratic.
struct YCubic {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;

    double Value(double x) const { return (x * a) * (x * x) + (x * x) * b + x * c + d; }
    void Evaluate(double* out, double x0, double step, int32 count) const;
    void EvaluateFloat(float* out, double x0, double step, int32 count) const;
};

// A value that moves geometrically towards a target, faster the further the
// owner's envelope curve says it is from it.
struct YGeometricFollower {
    double value;
    YEnvelopeCurve& curve;

    YGeometricFollower(YEnvelopeCurve& ownerCurve, double start) : value(start), curve(ownerCurve) {}

    // q = 1 leaves the value; the closer q is to 0, the bigger the step.
    // value and target must be positive, else "Invalid argument." is thrown
    // and the value stays.
    void Step(double target, double q);
};
