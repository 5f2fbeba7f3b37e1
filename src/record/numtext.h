#pragma once
// Reading and rounding numbers the way the C library's texts do, independent of the process
// locale. Used inside the record.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace record_detail {

// atof: leading white space, an optional sign, the longest number; no number gives 0.
inline double LeadingDouble(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p == '+' || *p == '-')
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// atoi: leading white space, an optional sign, the digits that follow.
inline long LeadingInt(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 0xFFFFFFFFLL)
            value = 0xFFFFFFFFLL;
    }
    return static_cast<long>(negative ? -value : value);
}

// The float that reading back the text "%.3f" of v gives: v rounded to the nearest thousandth
// (ties to even, decided on the exact binary value, as printf does), then the nearest double to
// that decimal, then float. Same result as snprintf + atof without the text.
inline float RoundThroughText3(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e12)
        return static_cast<float>(v); // out of the range this is used for
    const bool negative = std::signbit(v);
    const double a = std::fabs(v);
    const double t = a * 1000.0;
    double k = std::floor(t);
    const double frac = t - k;
    const double band = t * 1e-15 + 1e-12; // beyond the rounding error of the product
    if (frac > band && frac < 1.0 - band && std::fabs(frac - 0.5) > band) {
        if (frac > 0.5)
            k += 1.0;
    } else {
        // near a midpoint or an integer: decide on the exact product
        if (std::fma(a, 1000.0, -k) < 0.0)
            k -= 1.0;
        else if (std::fma(a, 1000.0, -(k + 1.0)) >= 0.0)
            k += 1.0;
        const double d = std::fma(a, 1000.0, -(k + 0.5));
        if (d > 0.0 || (d == 0.0 && std::fmod(k, 2.0) != 0.0))
            k += 1.0;
    }
    const double r = k / 1000.0;
    return static_cast<float>(negative ? -r : r);
}

} // namespace record_detail
