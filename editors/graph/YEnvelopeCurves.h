#pragma once

#include "core/YTypes.h"

// Coefficient records of the polynomial and Bezier segments. Coefficients are
// of powers of the absolute position x, highest power first, so that the
// vector curve routines can read them as they are.

struct YQuadraticCurve {
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;

    double Value(double x) const { return (x * x) * A + x * B + C; }
    // Through (x0, y0) with slope s there, and through (x1, y1).
    void InitSlope(double x0, double y0, double s, double x1, double y1);
    // Becomes q(x + s).
    void Shift(double s);
    // Becomes q(k x).
    void Scale(double k);
    // On the unit interval through p at 0, q at 0.5 and r at 1.
    void InitThreeValues(double p, double q, double r);
};

struct YCubicCurve {
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;

    double Value(double x) const { return (x * A) * (x * x) + (x * x) * B + x * C + D; }
    // From (x0, y0) with slope m0 to (x1, y1) with slope m1.
    void InitHermite(double x0, double y0, double m0, double x1, double y1, double m1);
    // The straight line through (x, y) with slope s.
    void InitLinear(double x, double y, double s);
};

struct YFourthOrderCurve {
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;
    double E = 0.0;

    double Value(double x) const {
        const double x2 = x * x;
        return (x2 * x2) * A + (x2 * x) * B + x2 * C + x * D + E;
    }
    // The record holds a shape f on the unit interval; it becomes
    // y0 + (y1 - y0) f((x - x0) / (x1 - x0)) as a polynomial in x.
    void MapToSegment(double x0, double y0, double x1, double y1);
};

// A quadratic Bezier from P0 over Q to P1, evaluated at a position x by
// solving x(t) = x for t. When x(t) is linear in t (straight), A, B, C are a
// quadratic in x instead and the solution fields are unused.
struct YQuadraticBezier {
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    int32 straight = 0;
    // The solution fields, in the order the vector routine reads them.
    double tOffset = 0.0;
    double radicandOffset = 0.0;
    double d = 0.0;
    double dReciprocal = 0.0;

    void Init(double x0, double y0, double qx, double qy, double x1, double y1);
    double Value(double x) const;
    const double* Coefficients() const { return &A; }
    const double* Solution() const { return &tOffset; }
};
