/*
 * Blends or copies a row of 32-bit pixels onto another, with scalar, SSE2 and AVX2 kernels. The
 * row functions that take an Isa lower it through usable() and switch to a kernel; the shorthands
 * pass bestIsa() to them. A vector kernel steps through groups of four or eight pixels and hands
 * the remainder to its scalar twin, so a row's length need not be a multiple of the group. The
 * only state kept between calls is the detected instruction set.
 */
#include "media/surface/BlendKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#define QUILLA_BLEND_X86 1
#include <immintrin.h>
#endif

namespace quilla::blend {

namespace {

// One channel step of the blend; the channel is at bit `shift`.
inline std::uint32_t blendPixel(std::uint32_t d, std::uint32_t s, int w) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int sc = int((s >> shift) & 0xFFu);
        const int dc = int((d >> shift) & 0xFFu);
        // With d 200, s 100 and w 128 this gives 200 + (-12800 >> 8) = 150. The shift rounds down,
        // so at w 255 a channel going from 255 to 0 arrives at 0, while one going from 0 to 255
        // stops at 254. The result stays between dc and sc, so it never spills into the next
        // channel.
        out |= std::uint32_t(dc + (((sc - dc) * w) >> 8)) << shift;
    }
    return out;
}

void alphaScalar(std::uint32_t* dst, const std::uint32_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        const int w = int(src[i] >> 24);
        // A zero weight would give back dst[i] unchanged, so the skip only saves work. The vector
        // kernels may therefore blend such pixels along with their neighbours.
        if (w != 0) dst[i] = blendPixel(dst[i], src[i], w);
    }
}

void opacityScalar(std::uint32_t* dst, const std::uint32_t* src, int count, int opacity) {
    for (int i = 0; i < count; ++i) {
        // Alpha 255 at opacity 128 gives 32640 >> 8 = 127. The weight is rounded down before the
        // blend, so alpha 1 becomes 0 and leaves the pixel alone; the vector form has to round at
        // the same point.
        const int w = (int(src[i] >> 24) * opacity) >> 8;
        if (w != 0) dst[i] = blendPixel(dst[i], src[i], w);
    }
}

void keyedScalar(std::uint32_t* dst, const std::uint32_t* src, int count) {
    for (int i = 0; i < count; ++i)
        if (src[i] >> 24) dst[i] = src[i];
}

#ifdef QUILLA_BLEND_X86

// The vector blends work on 16-bit lanes: (s - d) x w keeps its low 16 bits,
// a logical shift by 8 then leaves bits 8 to 15 of the true product, and a
// bytewise add onto d wraps modulo 256. Because the true result lies in
// 0..255, its low byte is the whole answer, so this equals the scalar form.

// Two pixels (as 16-bit lanes) of the step; `w` holds each pixel's weight
// broadcast to its four lanes.
inline __m128i stepHalf(__m128i s16, __m128i d16, __m128i w) {
    // For s 100, d 200 and w 128 the difference is 0xFF9C, the product keeps 0xCE00 and the shift
    // leaves 206. Adding 206 to 200 as a byte wraps to 150, as in blendPixel.
    return _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, d16), w), 8);
}

inline __m128i broadcastAlpha(__m128i px16) {
    // Alpha is the top byte of a pixel and so lane 3 of its four; selector 0xFF copies lane 3 to
    // all four. The low shuffle serves the first pixel and the high one the second.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

template <bool kOpacity> inline __m128i blend4(__m128i s, __m128i d, __m128i opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    __m128i wLo = broadcastAlpha(sLo), wHi = broadcastAlpha(sHi);
    if constexpr (kOpacity) {
        // The product is at most 255 x 254 = 64770, which fits an unsigned 16-bit lane. The shift
        // must be logical, since an arithmetic one would treat products from 32768 up as negative.
        wLo = _mm_srli_epi16(_mm_mullo_epi16(wLo, opacity), 8);
        wHi = _mm_srli_epi16(_mm_mullo_epi16(wHi, opacity), 8);
    }
    // After the logical shift each lane holds 0 to 255, so the saturating pack changes no value.
    const __m128i t = _mm_packus_epi16(stepHalf(sLo, dLo, wLo), stepHalf(sHi, dHi, wHi));
    return _mm_add_epi8(d, t);
}

template <bool kOpacity>
void blendSse2(std::uint32_t* dst, const std::uint32_t* src, int count, int opacity) {
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    // Only the kOpacity form reads this; alphaRow passes 0 for it.
    const __m128i op = _mm_set1_epi16(short(opacity));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Four fully transparent source pixels leave the destination alone.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), _mm_setzero_si128())) ==
            0xFFFF)
            continue;
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, blend4<kOpacity>(s, _mm_loadu_si128(d), op));
    }
    if (i < count) {
        if constexpr (kOpacity)
            opacityScalar(dst + i, src + i, count - i, opacity);
        else
            alphaScalar(dst + i, src + i, count - i);
    }
}

void keyedSse2(std::uint32_t* dst, const std::uint32_t* src, int count) {
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        // All ones in each pixel whose alpha is 0, all zeros elsewhere, so the select below takes
        // whole pixels: the old one where the mask is set, otherwise the source with its alpha.
        const __m128i transparent =
            _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), _mm_setzero_si128());
        const __m128i old = _mm_loadu_si128(d);
        _mm_storeu_si128(
            d, _mm_or_si128(_mm_and_si128(transparent, old), _mm_andnot_si128(transparent, s)));
    }
    keyedScalar(dst + i, src + i, count - i);
}

// Lets the marked functions use AVX2 instructions while the rest of the file keeps the build's
// baseline. They may run only after the processor check, which usable() ensures for the row
// functions.
#define QUILLA_AVX2 __attribute__((target("avx2")))

QUILLA_AVX2 inline __m256i broadcastAlpha256(__m256i px16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// The 256-bit unpack and pack instructions work within each 128-bit half, so
// unpacking low and high and packing them again restores the pixel order.
template <bool kOpacity> QUILLA_AVX2 inline __m256i blend8(__m256i s, __m256i d, __m256i opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
    __m256i wLo = broadcastAlpha256(sLo), wHi = broadcastAlpha256(sHi);
    if constexpr (kOpacity) {
        wLo = _mm256_srli_epi16(_mm256_mullo_epi16(wLo, opacity), 8);
        wHi = _mm256_srli_epi16(_mm256_mullo_epi16(wHi, opacity), 8);
    }
    // The same step as stepHalf, on four pixels per register.
    const __m256i tLo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(sLo, dLo), wLo), 8);
    const __m256i tHi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(sHi, dHi), wHi), 8);
    return _mm256_add_epi8(d, _mm256_packus_epi16(tLo, tHi));
}

template <bool kOpacity>
QUILLA_AVX2 void blendAvx2(std::uint32_t* dst, const std::uint32_t* src, int count, int opacity) {
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i op = _mm256_set1_epi16(short(opacity));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // testz is true when the AND of its operands is all zero, so one opaque or partly opaque
        // pixel is enough to blend the group.
        if (_mm256_testz_si256(s, alphaMask)) continue; // all eight transparent
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(d, blend8<kOpacity>(s, _mm256_loadu_si256(d), op));
    }
    if (i < count) {
        if constexpr (kOpacity)
            opacityScalar(dst + i, src + i, count - i, opacity);
        else
            alphaScalar(dst + i, src + i, count - i);
    }
}

QUILLA_AVX2 void keyedAvx2(std::uint32_t* dst, const std::uint32_t* src, int count) {
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        const __m256i transparent =
            _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), _mm256_setzero_si256());
        // blendv chooses each byte by the top bit of its mask byte. The mask is uniform across a
        // pixel, so destination and source bytes never mix within one.
        _mm256_storeu_si256(d, _mm256_blendv_epi8(s, _mm256_loadu_si256(d), transparent));
    }
    keyedScalar(dst + i, src + i, count - i);
}

#endif // QUILLA_BLEND_X86

Isa detectIsa() {
#ifdef QUILLA_BLEND_X86
    __builtin_cpu_init();
    // Tested from the widest down, since the first match is returned.
    if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
    if (__builtin_cpu_supports("sse2")) return Isa::Sse2;
#endif
    return Isa::Scalar;
}

} // namespace

Isa bestIsa() {
    // Detection runs once, on the first call; C++ makes the initialisation of a local static safe
    // across threads.
    static const Isa isa = detectIsa();
    return isa;
}

// A vector path the processor cannot run falls back to the next one down.
Isa usable(Isa wanted) {
    const Isa best = bestIsa();
    // Relies on Isa listing its values from narrowest to widest. Asking for Avx2 when the best is
    // Sse2 gives Sse2, while asking for Scalar stays Scalar on every processor.
    return int(wanted) > int(best) ? best : wanted;
}

void alphaRow(Isa isa, std::uint32_t* dst, const std::uint32_t* src, int count) {
    switch (usable(isa)) {
#ifdef QUILLA_BLEND_X86
    case Isa::Avx2:
        blendAvx2<false>(dst, src, count, 0);
        return;
    case Isa::Sse2:
        blendSse2<false>(dst, src, count, 0);
        return;
#endif
    // Off x86 the vector cases are compiled out and usable() yields Scalar, so every call lands
    // here.
    default:
        alphaScalar(dst, src, count);
        return;
    }
}

void opacityRow(Isa isa, std::uint32_t* dst, const std::uint32_t* src, int count, int opacity) {
    switch (usable(isa)) {
#ifdef QUILLA_BLEND_X86
    case Isa::Avx2:
        blendAvx2<true>(dst, src, count, opacity);
        return;
    case Isa::Sse2:
        blendSse2<true>(dst, src, count, opacity);
        return;
#endif
    default:
        opacityScalar(dst, src, count, opacity);
        return;
    }
}

void keyedRow(Isa isa, std::uint32_t* dst, const std::uint32_t* src, int count) {
    switch (usable(isa)) {
#ifdef QUILLA_BLEND_X86
    case Isa::Avx2:
        keyedAvx2(dst, src, count);
        return;
    case Isa::Sse2:
        keyedSse2(dst, src, count);
        return;
#endif
    default:
        keyedScalar(dst, src, count);
        return;
    }
}

void alphaRow(std::uint32_t* dst, const std::uint32_t* src, int count) {
    alphaRow(bestIsa(), dst, src, count);
}
void opacityRow(std::uint32_t* dst, const std::uint32_t* src, int count, int opacity) {
    opacityRow(bestIsa(), dst, src, count, opacity);
}
void keyedRow(std::uint32_t* dst, const std::uint32_t* src, int count) {
    keyedRow(bestIsa(), dst, src, count);
}

} // namespace quilla::blend
