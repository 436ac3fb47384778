#pragma once

// The envelope computer evaluates an envelope as a chain of polynomial
// segments. Its items carry their coefficients in the order of the terms,
// highest power first.
class YEnvelopeComputer {
public:
    // a x^2 + b x + c.
    struct ItemQuadratic {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        // The derivative at x.
        double Slope(double x) const;
    };
    struct ItemQuadraticSSE : ItemQuadratic {};

    // a x^4 + b x^3 + c x^2 + d x + e.
    struct ItemFourthOrder {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        double d = 0.0;
        double e = 0.0;
        // The derivative at x.
        double Slope(double x) const;
    };
    struct ItemFourthOrderSSE : ItemFourthOrder {};
};

// A curve that gives a value for every abscissa; an envelope owner hands one
// to the helpers that follow its shape.
class YEnvelopeCurve {
public:
    virtual ~YEnvelopeCurve() {}
    virtual double ValueAt(double x) = 0;
};
