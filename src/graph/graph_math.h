#pragma once
// Arithmetic of the curve geometry: every coordinate is computed in floating point and truncated
// toward zero; a division by zero or a result that is not finite gives 0, so that no pixel is
// ever computed from a non-finite value.
#include <cmath>

namespace graphmath {

inline int Trunc(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
}

inline double Div(double a, double b) {
    if (b == 0.0)
        return 0.0;
    const double r = a / b;
    return std::isfinite(r) ? r : 0.0;
}

// Decimal logarithm of a single-precision value; 0 for 0 and below.
inline double Lg(double v) {
    return v > 0 ? std::log10(static_cast<double>(static_cast<float>(v))) : 0.0;
}

} // namespace graphmath
