#include "stage/TransitionMethods.h"

#include "util/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#define QUILLA_TRANSITION_X86 1
#include <immintrin.h>
#endif

namespace quilla::transition {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// One pixel of a fade. The product may be negative (new channel below the old
// one); >> on a negative int is an arithmetic shift, i.e. the floor of the
// division, which is what the fade formula asks for (plain / would truncate
// toward zero and land one step off).
inline std::uint32_t fadePixel(std::uint32_t from, std::uint32_t to, int weight) {
    std::uint32_t out = kOpaque;
    for (int shift = 0; shift < 24; shift += 8) {
        const int f = int((from >> shift) & 0xFFu);
        const int t = int((to >> shift) & 0xFFu);
        out |= std::uint32_t(f + (((t - f) * weight) >> 8)) << shift;
    }
    return out;
}

inline int ruleWeight(std::uint8_t rule, int offset) {
    return std::clamp(int(rule) + offset, 0, 255);
}

void crossFadeScalar(std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                     int count, int weight) {
    for (int i = 0; i < count; ++i)
        out[i] = fadePixel(from[i], to[i], weight);
}

void ruleFadeScalar(std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                    const std::uint8_t* rule, int count, int offset) {
    for (int i = 0; i < count; ++i)
        out[i] = fadePixel(from[i], to[i], ruleWeight(rule[i], offset));
}

#ifdef QUILLA_TRANSITION_X86

// Two pixels as 16-bit lanes. The difference doubled (-510..510) times the
// weight shifted left by 7 (at most 32640) fits the signed 16-bit multiply,
// and its high half is floor(2d x 128w / 65536) = floor(d x w / 256) exactly,
// so the vector path matches the scalar formula bit for bit.
inline __m128i fadeHalf(__m128i from16, __m128i to16, __m128i weight7) {
    const __m128i diff2 = _mm_slli_epi16(_mm_sub_epi16(to16, from16), 1);
    return _mm_add_epi16(from16, _mm_mulhi_epi16(diff2, weight7));
}

// Four pixels; wLo and wHi hold the weights (<< 7) of pixels 0-1 and 2-3,
// each broadcast over its four lanes.
inline __m128i fade4(__m128i from, __m128i to, __m128i wLo, __m128i wHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = fadeHalf(_mm_unpacklo_epi8(from, zero), _mm_unpacklo_epi8(to, zero), wLo);
    const __m128i hi = fadeHalf(_mm_unpackhi_epi8(from, zero), _mm_unpackhi_epi8(to, zero), wHi);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(kOpaque)));
}

void crossFadeSse2(std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                   int count, int weight) {
    const __m128i w = _mm_set1_epi16(short(weight << 7));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fade4(f, t, w, w));
    }
    crossFadeScalar(out + i, from + i, to + i, count - i, weight);
}

void ruleFadeSse2(std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                  const std::uint8_t* rule, int count, int offset) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i off = _mm_set1_epi16(short(offset));
    const __m128i top = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::int32_t bytes;
        std::memcpy(&bytes, rule + i, 4);
        // Weights of the four pixels in lanes 0-3, clamped and pre-shifted.
        __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
        w = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(w, off), zero), top);
        w = _mm_slli_epi16(w, 7);
        const __m128i pairs = _mm_unpacklo_epi16(w, w); // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i wLo = _mm_unpacklo_epi32(pairs, pairs);
        const __m128i wHi = _mm_unpackhi_epi32(pairs, pairs);
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fade4(f, t, wLo, wHi));
    }
    ruleFadeScalar(out + i, from + i, to + i, rule + i, count - i, offset);
}

#endif

// rand() of the patterns: the engine's generator, or 0 without one.
int draw(Random* random) {
    return random ? random->next() : 0;
}

int distanceDelay(int a, int b) {
    return int(-200.0 * std::sqrt(double(a * a + b * b)));
}

} // namespace

void crossFadeRow(Isa isa, std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                  int count, int weight) {
    weight = std::clamp(weight, 0, 255);
#ifdef QUILLA_TRANSITION_X86
    if (blend::usable(isa) != Isa::Scalar) {
        crossFadeSse2(out, from, to, count, weight);
        return;
    }
#else
    (void)isa;
#endif
    crossFadeScalar(out, from, to, count, weight);
}

void ruleFadeRow(Isa isa, std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to,
                 const std::uint8_t* rule, int count, int offset) {
    offset = std::clamp(offset, -256, 255);
#ifdef QUILLA_TRANSITION_X86
    if (blend::usable(isa) != Isa::Scalar) {
        ruleFadeSse2(out, from, to, rule, count, offset);
        return;
    }
#else
    (void)isa;
#endif
    ruleFadeScalar(out, from, to, rule, count, offset);
}

void ruleWipeRow(std::uint32_t* out, const std::uint32_t* to, const std::uint8_t* rule, int count,
                 unsigned low, unsigned high) {
    for (int i = 0; i < count; ++i)
        if (rule[i] >= low && rule[i] <= high) out[i] = to[i];
}

CellTable blockStartValues(int pattern, Random* random) {
    CellTable cells{};
    if (pattern == 10) {
        // Each column gets a delay from 0, 150, ..., 2850 in shuffled order;
        // lower rows follow 200 units later each.
        std::array<int, kCellColumns> column{};
        for (int i = 0; i < kCellColumns; ++i)
            column[std::size_t(i)] = 150 * i;
        for (int i = 0; i < kCellColumns; ++i)
            std::swap(column[std::size_t(i)], column[std::size_t(draw(random) % kCellColumns)]);
        for (int r = 0; r < kCellRows; ++r)
            for (int c = 0; c < kCellColumns; ++c)
                cells[std::size_t(r * kCellColumns + c)] = -column[std::size_t(c)] - 200 * r;
        return cells;
    }
    for (int r = 0; r < kCellRows; ++r) {
        for (int c = 0; c < kCellColumns; ++c) {
            const int k = r * kCellColumns + c;
            int v = 0;
            switch (pattern) {
            case 1:
                v = -10 * k;
                break;
            case 2:
                v = -2990 + 10 * k;
                break;
            case 3:
                v = -10 * r - 200 * c;
                break;
            case 4:
                v = -3940 + 10 * r + 200 * c;
                break;
            case 5:
                v = -350 * (r + c);
                break;
            case 6:
                v = -350 * ((19 - c) + (14 - r));
                break;
            case 7:
                v = distanceDelay(std::abs(std::abs(10 - c) - 10), std::abs(std::abs(7 - r) - 7));
                break;
            case 8:
                v = distanceDelay(10 - c, 7 - r);
                break;
            case 9:
                v = -(draw(random) % 3000);
                break;
            default:
                v = 0;
                break;
            }
            cells[std::size_t(k)] = v;
        }
    }
    return cells;
}

double zoomFactor(int i) {
    const double d = double(std::clamp(i, 0, 199));
    return 1.0 + 99.0 * d * d / (199.0 * 199.0);
}

} // namespace quilla::transition
