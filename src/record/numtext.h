#pragma once
// Reading and rounding numbers the way the C library's texts do, independent of the process
// locale. Used inside the record.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace record_detail {

// The characters of "%.*f" of a value into `out` (`size` bytes, zero-ended), and their count.
int FixedChars(double value, int decimals, char* out, std::size_t size);

// The same for a float, the same characters: worked out from its whole number of units of the
// last decimal where that is exact (up to 4 decimals), else as FixedChars.
int FloatFixedChars(float value, int decimals, char* out, std::size_t size);

// For a number text out of the range of a double: whether it is too small (rather than too
// large), from the decimal position of its first significant digit and its exponent.
inline bool BelowDoubleRange(const char* p, const char* end) {
    long position = 0; // digits before the point from the first significant one, or minus the zeros after it
    bool significant = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (significant || *p != '0') {
            significant = true;
            ++position;
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (!significant && *p == '0')
                --position;
            else
                significant = true;
        }
    }
    long exponent = 0;
    bool negative = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000L);
    }
    return position + (negative ? -exponent : exponent) <= 0;
}

// atof: leading white space, an optional sign, the longest decimal number ("inf" and "nan" are
// none); no number gives 0, a number too small for a double 0, one too large HUGE_VAL.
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
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (p == end || !(digit(*p) || (*p == '.' && p + 1 < end && digit(p[1]))))
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = BelowDoubleRange(p, result.ptr) ? 0.0 : HUGE_VAL;
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// atoi: leading white space, an optional sign, the digits that follow; a number beyond the range
// of an int stops at its limit.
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
    if (negative)
        value = -value;
    return static_cast<long>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// float(k / 100) (decimals 2) or float(k / 1000) (decimals 3) for a whole number k, multiplying
// instead of dividing where that gives the same float: below 2^21 in magnitude such a quotient
// is never halfway between two floats, nor closer to a halfway point than the rounding error of
// k times the reciprocal (checked for every k of that range).
inline float WholeOverScale(double k, int decimals) {
    const double scale = decimals == 3 ? 1000.0 : 100.0;
    if (std::fabs(k) < 2097152.0 * scale)
        return static_cast<float>(k * (decimals == 3 ? 0.001 : 0.01));
    return static_cast<float>(k / scale);
}

// The float that reading back the text "%.2f" (decimals 2) or "%.3f" (decimals 3) of v gives: v
// rounded to the nearest hundredth or thousandth (ties to even, decided on the exact binary
// value, as printf does), then the nearest double to that decimal, then float. Same result as
// snprintf + atof without the text, for v a float plus an addend below 0.001 (at 1e12 and above
// such a v has no fraction left to round).
inline float RoundThroughText(double v, int decimals) {
    if (!(std::fabs(v) < 1e12)) {
        if (std::isnan(v)) // printf writes "nan" or "-nan", read back as the plain quiet NaN
            return std::signbit(v) ? -std::numeric_limits<float>::quiet_NaN()
                                   : std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(v);
    }
    const double scale = decimals == 3 ? 1000.0 : 100.0;
    const bool negative = std::signbit(v);
    const double a = std::fabs(v);
    const double t = a * scale;
    double k = static_cast<double>(static_cast<int64_t>(t)); // floor: 0 <= t < 1e15
    const double frac = t - k;
    const double band = t * 1e-15 + 1e-12; // beyond the rounding error of the product
    if (frac > band && frac < 1.0 - band && std::fabs(frac - 0.5) > band) {
        k += static_cast<double>(frac > 0.5); // no branch on a coin toss
    } else {
        // near a midpoint or an integer: decide on the exact product
        if (std::fma(a, scale, -k) < 0.0)
            k -= 1.0;
        else if (std::fma(a, scale, -(k + 1.0)) >= 0.0)
            k += 1.0;
        const double d = std::fma(a, scale, -(k + 0.5));
        if (d > 0.0 || (d == 0.0 && std::fmod(k, 2.0) != 0.0))
            k += 1.0;
    }
    const float r = WholeOverScale(k, decimals);
    return negative ? -r : r;
}

inline float RoundThroughText3(double v) {
    return RoundThroughText(v, 3);
}

// A group mean with the float 0.0001 added in single precision, the value that goes through the
// "%.3f" text.
inline float MeanPlusOffset(float mean) {
#if defined(__GNUC__) && defined(__SSE2__)
    asm("" : "+x"(mean)); // the mean rounded on its own: never fused with this addition
#endif
    return mean + 0.0001f;
}

inline float RoundMeanThroughText3(float mean) {
    return RoundThroughText3(MeanPlusOffset(mean));
}

#if defined(__SSE2__)
// The plain case of RoundThroughText3 for two values v (floats, widened): float(k / 1000) with the
// sign of v, and in clear the lanes that are plain: below 2^21 in magnitude and more than 1e-6 from
// a tie or a whole thousandth (t = |v| x 1000 is exact for a float v).
[[gnu::always_inline]] inline __m128 RoundTwoValues(__m128d v, __m128d& clear) {
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d band = _mm_set1_pd(1e-6);
    const __m128d a = _mm_andnot_pd(signBit, v);
    const __m128d inRange = _mm_cmplt_pd(a, _mm_set1_pd(2097151.0)); // false for NaN
    const __m128d t = _mm_mul_pd(_mm_and_pd(inRange, a), _mm_set1_pd(1000.0));
    const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(t));                  // floor: 0 <= t < 2^31
    const __m128d fromHalf = _mm_sub_pd(_mm_sub_pd(t, whole), _mm_set1_pd(0.5)); // frac - 0.5
    const __m128d distance = _mm_andnot_pd(signBit, fromHalf);
    clear = _mm_and_pd(
        inRange, _mm_and_pd(_mm_cmpgt_pd(distance, band), _mm_cmplt_pd(distance, _mm_set1_pd(0.5 - 1e-6))));
    const __m128d k =
        _mm_add_pd(whole, _mm_and_pd(_mm_cmpgt_pd(fromHalf, _mm_setzero_pd()), _mm_set1_pd(1.0)));
    // float(k / 1000) by the multiplication (WholeOverScale), with the sign of v
    return _mm_cvtpd_ps(_mm_or_pd(_mm_mul_pd(k, _mm_set1_pd(0.001)), _mm_and_pd(v, signBit)));
}
#endif

// Replaces each mean m by RoundMeanThroughText3(m), the value of the text "%.3f" of m + 0.0001f
// (a float sum). The plain case is worked out four values at a time; the rest go one by one.
inline void RoundMeansThroughText3(float* values, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 offset = _mm_set1_ps(0.0001f);
    for (; i + 4 <= n; i += 4) {
        const __m128 sums = _mm_add_ps(_mm_loadu_ps(values + i), offset);
        __m128d clearLow, clearHigh;
        const __m128 low = RoundTwoValues(_mm_cvtps_pd(sums), clearLow);
        const __m128 high = RoundTwoValues(_mm_cvtps_pd(_mm_movehl_ps(sums, sums)), clearHigh);
        const __m128 rounded = _mm_movelh_ps(low, high);
        const int plain = _mm_movemask_pd(clearLow) | (_mm_movemask_pd(clearHigh) << 2);
        if (plain == 0xF) {
            _mm_storeu_ps(values + i, rounded);
        } else {
            alignas(16) float fast[4];
            alignas(16) float slow[4];
            _mm_store_ps(fast, rounded);
            _mm_store_ps(slow, sums);
            for (int j = 0; j < 4; ++j)
                values[i + j] = (plain >> j) & 1 ? fast[j] : RoundThroughText3(slow[j]);
        }
    }
#endif
    for (; i < n; ++i)
        values[i] = RoundMeanThroughText3(values[i]);
}

} // namespace record_detail
