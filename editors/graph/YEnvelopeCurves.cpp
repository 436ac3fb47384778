/*
 * Computes the coefficients of envelope segments from end points, slopes and control points.
 * Polynomial fits are formed relative to the segment start, then expanded into powers of absolute
 * x; the quadratic does so through Shift, which the straight Bezier reuses. A curved Bezier keeps
 * its coefficients in t and solves for t at each evaluation.
 */
#include "editors/graph/YEnvelopeCurves.h"

#include <cmath>

void YQuadraticCurve::InitSlope(double x0, double y0, double s, double x1, double y1) {
    const double h = x1 - x0;
    // x0 and x1 must differ, as the width is a divisor.
    A = (y1 - y0 - h * s) / (h * h);
    B = s;
    C = y0;
    Shift(-x0);
}

void YQuadraticCurve::Shift(double s) {
    // C goes first because it needs B before the shift.
    C += A * s * s + B * s;
    B += 2.0 * A * s;
}

void YQuadraticCurve::Scale(double k) {
    A = k * k * A;
    B = k * B;
}

void YQuadraticCurve::InitThreeValues(double p, double q, double r) {
    C = p;
    // For p = 0, q = 0.25, r = 1 this gives B = 0 and A = 1, the parabola u * u.
    B = 4.0 * (-0.75 * p + q - 0.25 * r);
    A = r - p - B;
}

void YCubicCurve::InitHermite(double x0, double y0, double m0, double x1, double y1, double m1) {
    const double h = x1 - x0;
    const double delta = y1 - y0;
    const double b = (3.0 * delta - (2.0 * m0 + m1) * h) / (h * h);
    const double a = (delta - h * h * b - m0 * h) / (h * h * h);
    A = a;
    B = b - 3.0 * a * x0;
    C = m0 - 2.0 * b * x0 + 3.0 * a * x0 * x0;
    D = y0 - m0 * x0 + b * x0 * x0 - a * x0 * x0 * x0;
}

void YCubicCurve::InitLinear(double x, double y, double s) {
    A = 0.0;
    B = 0.0;
    C = s;
    D = y - x * s;
}

void YFourthOrderCurve::MapToSegment(double x0, double y0, double x1, double y1) {
    const double k = 1.0 / (x1 - x0);
    const double delta = y1 - y0;
    const double k2 = k * k;
    // The locals hold the shape in powers of x - x0, so the fields can be overwritten below.
    const double e4 = delta * A * (k2 * k2);
    const double e3 = delta * B * (k2 * k);
    const double e2 = delta * C * k2;
    const double e1 = delta * D * k;
    const double a0 = E;
    const double x02 = x0 * x0;
    const double x03 = x02 * x0;
    A = e4;
    B = e3 - 4.0 * x0 * e4;
    C = e2 + 6.0 * x02 * e4 - 3.0 * x0 * e3;
    D = -4.0 * x03 * e4 + 3.0 * x02 * e3 - 2.0 * x0 * e2 + e1;
    E = x02 * x02 * e4 - x03 * e3 + x02 * e2 - x0 * e1 + delta * a0 + y0;
}

void YQuadraticBezier::Init(double x0, double y0, double qx, double qy, double x1, double y1) {
    A = y0 - 2.0 * qy + y1;
    B = 2.0 * (qy - y0);
    C = y0;
    d = x0 - 2.0 * qx + x1;
    if (std::fabs(d) >= 1e-10) {
        straight = 0;
        dReciprocal = 1.0 / d;
        // With x0 = 0, qx = 1, x1 = 4: d = 2, tOffset = -0.5, radicandOffset = 1, so x = 4 yields
        // sqrt(9) / 2 - 0.5 = 1.
        tOffset = (x0 - qx) / d;
        radicandOffset = qx * qx - x0 * x1;
        return;
    }
    straight = 1;
    YQuadraticCurve q{A, B, C};
    // Scaling must precede shifting to give t = (x - x0) / (x1 - x0).
    q.Scale(1.0 / (x1 - x0));
    q.Shift(-x0);
    A = q.A;
    B = q.B;
    C = q.C;
}

double YQuadraticBezier::Value(double x) const {
    if (straight != 0) return (x * x) * A + x * B + C;
    // Clamped below, since a negative radicand would make sqrt return NaN.
    const double r = d * x + radicandOffset;
    const double t = std::sqrt(r > 0.0 ? r : 0.0) * dReciprocal + tOffset;
    return (t * t) * A + t * B + C;
}
