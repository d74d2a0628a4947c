#include "media/surface/FilterKernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define QUILLA_FILTER_X86 1
#include <immintrin.h>
#endif

namespace quilla::filter {

namespace {

// Neither ramp formula can leave 0..255: the halved products are at most
// 127 (overlay) and 254 (screen).
inline int overlayChannel(int p, int f) {
    if (p < 128) return 2 * ((p * f + 255) >> 8);
    return 255 - 2 * (((255 - p) * (255 - f) + 255) >> 8);
}

inline int screenChannel(int p, int f) {
    return 254 - (((255 - p) * (255 - f)) >> 8);
}

template <int (*combine)(int, int)>
void rampScalar(std::uint32_t* row, int count, std::uint32_t filter) {
    const int fb = int(filter & 0xFF), fg = int((filter >> 8) & 0xFF);
    const int fr = int((filter >> 16) & 0xFF);
    for (int x = 0; x < count; ++x) {
        const std::uint32_t p = row[x];
        if ((p >> 24) == 0) continue;
        row[x] = (p & 0xFF000000u) | std::uint32_t(combine(int((p >> 16) & 0xFF), fr)) << 16 |
                 std::uint32_t(combine(int((p >> 8) & 0xFF), fg)) << 8 |
                 std::uint32_t(combine(int(p & 0xFF), fb));
    }
}

void hsvScalar(std::uint32_t* row, int count, const HsvWeights& w) {
    for (int x = 0; x < count; ++x) {
        const std::uint32_t p = row[x];
        if ((p >> 24) == 0) continue;
        const std::int32_t r = std::int32_t((p >> 16) & 0xFF), g = std::int32_t((p >> 8) & 0xFF),
                           b = std::int32_t(p & 0xFF);
        // The grey part is shared by the three channels; each adds its own
        // scaled distance.
        const std::int32_t grey = r * w.aR + g * w.aG + b * w.aB;
        const auto channel = [&](std::int32_t c) {
            return std::uint32_t(std::clamp((grey + c * w.k) >> 16, 0, 255));
        };
        row[x] = (p & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
}

#ifdef QUILLA_FILTER_X86

// The vector ramps work on all four bytes of a pixel and put the original
// alpha back at the end, together with the pixels whose alpha is 0.

// Overlay uses 255 - x = x XOR 255 on bytes: with m = 0xFF where p >= 128,
// both branches are ((((p ^ m) x (f ^ m) + 255) >> 8) x 2) ^ m. The product
// plus 255 stays below 65536, so 16-bit lanes hold it.
inline __m128i overlay4(__m128i p, __m128i f) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(255);
    const __m128i m = _mm_cmpgt_epi8(zero, p);
    const __m128i q = _mm_xor_si128(p, m), g = _mm_xor_si128(f, m);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), _mm_unpacklo_epi8(g, zero)),
                      bias),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), _mm_unpackhi_epi8(g, zero)),
                      bias),
        8);
    const __m128i t = _mm_packus_epi16(lo, hi);
    return _mm_xor_si128(_mm_add_epi8(t, t), m);
}

// Screen: 254 - ((~p x ~f) >> 8); `invF16` is ~f widened to 16-bit lanes,
// the same for both halves because the filter colour is broadcast.
inline __m128i screen4(__m128i p, __m128i invF16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ip = _mm_xor_si128(p, _mm_set1_epi8(-1));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(ip, zero), invF16), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(ip, zero), invF16), 8);
    return _mm_sub_epi8(_mm_set1_epi8(char(254)), _mm_packus_epi16(lo, hi));
}

// Keeps the alpha byte of every pixel and the whole of transparent ones.
inline __m128i keepAlpha4(__m128i p, __m128i result) {
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(p, alphaMask), _mm_setzero_si128());
    const __m128i keep = _mm_or_si128(transparent, alphaMask);
    return _mm_or_si128(_mm_and_si128(keep, p), _mm_andnot_si128(keep, result));
}

template <bool kOverlay> void rampSse2(std::uint32_t* row, int count, std::uint32_t filter) {
    const __m128i f = _mm_set1_epi32(int(filter));
    const __m128i invF16 =
        _mm_unpacklo_epi8(_mm_xor_si128(f, _mm_set1_epi8(-1)), _mm_setzero_si128());
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(row + x);
        const __m128i p = _mm_loadu_si128(at);
        const __m128i result = kOverlay ? overlay4(p, f) : screen4(p, invF16);
        _mm_storeu_si128(at, keepAlpha4(p, result));
    }
    if constexpr (kOverlay)
        rampScalar<overlayChannel>(row + x, count - x, filter);
    else
        rampScalar<screenChannel>(row + x, count - x, filter);
}

// Low 32 bits of four 32-bit products; `c` holds one constant in every lane.
// The low half of a product is the same signed or unsigned.
inline __m128i mulConst4(__m128i a, __m128i c) {
    const __m128i even = _mm_mul_epu32(a, c);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), c);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Puts four pixels back together from 32-bit lanes of blue, green, red and
// alpha. The two saturating packs clamp to 0..255: a value past 16 bits
// saturates to one that the second pack limits the same way.
inline __m128i interleave4(__m128i b, __m128i g, __m128i r, __m128i a) {
    // Bytes b0-3 r0-3 g0-3 a0-3, then b g pairs beside r a pairs.
    const __m128i planes = _mm_packus_epi16(_mm_packs_epi32(b, r), _mm_packs_epi32(g, a));
    const __m128i pairs = _mm_unpacklo_epi8(planes, _mm_srli_si128(planes, 8));
    return _mm_unpacklo_epi16(pairs, _mm_srli_si128(pairs, 8));
}

void hsvSse2(std::uint32_t* row, int count, const HsvWeights& w) {
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i aR = _mm_set1_epi32(w.aR), aG = _mm_set1_epi32(w.aG);
    const __m128i aB = _mm_set1_epi32(w.aB), k = _mm_set1_epi32(w.k);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(row + x);
        const __m128i p = _mm_loadu_si128(at);
        const __m128i b = _mm_and_si128(p, byteMask);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), byteMask);
        const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), byteMask);
        const __m128i grey =
            _mm_add_epi32(_mm_add_epi32(mulConst4(r, aR), mulConst4(g, aG)), mulConst4(b, aB));
        const auto channel = [&](__m128i c) {
            return _mm_srai_epi32(_mm_add_epi32(grey, mulConst4(c, k)), 16);
        };
        const __m128i result =
            interleave4(channel(b), channel(g), channel(r), _mm_srli_epi32(p, 24));
        _mm_storeu_si128(at, keepAlpha4(p, result));
    }
    hsvScalar(row + x, count - x, w);
}

#define QUILLA_AVX2 __attribute__((target("avx2")))

// The 256-bit versions of the above. Unpacks and packs work within each
// 128-bit half, so every unpack-pack pair restores the pixel order.

QUILLA_AVX2 inline __m256i overlay8(__m256i p, __m256i f) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi16(255);
    const __m256i m = _mm256_cmpgt_epi8(zero, p);
    const __m256i q = _mm256_xor_si256(p, m), g = _mm256_xor_si256(f, m);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), _mm256_unpacklo_epi8(g, zero)), bias),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), _mm256_unpackhi_epi8(g, zero)), bias),
        8);
    const __m256i t = _mm256_packus_epi16(lo, hi);
    return _mm256_xor_si256(_mm256_add_epi8(t, t), m);
}

QUILLA_AVX2 inline __m256i screen8(__m256i p, __m256i invF16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ip = _mm256_xor_si256(p, _mm256_set1_epi8(-1));
    const __m256i lo =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(ip, zero), invF16), 8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(ip, zero), invF16), 8);
    return _mm256_sub_epi8(_mm256_set1_epi8(char(254)), _mm256_packus_epi16(lo, hi));
}

QUILLA_AVX2 inline __m256i keepAlpha8(__m256i p, __m256i result) {
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i transparent =
        _mm256_cmpeq_epi32(_mm256_and_si256(p, alphaMask), _mm256_setzero_si256());
    return _mm256_blendv_epi8(result, p, _mm256_or_si256(transparent, alphaMask));
}

template <bool kOverlay>
QUILLA_AVX2 void rampAvx2(std::uint32_t* row, int count, std::uint32_t filter) {
    const __m256i f = _mm256_set1_epi32(int(filter));
    const __m256i invF16 =
        _mm256_unpacklo_epi8(_mm256_xor_si256(f, _mm256_set1_epi8(-1)), _mm256_setzero_si256());
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i p = _mm256_loadu_si256(at);
        const __m256i result = kOverlay ? overlay8(p, f) : screen8(p, invF16);
        _mm256_storeu_si256(at, keepAlpha8(p, result));
    }
    if constexpr (kOverlay)
        rampScalar<overlayChannel>(row + x, count - x, filter);
    else
        rampScalar<screenChannel>(row + x, count - x, filter);
}

QUILLA_AVX2 inline __m256i interleave8(__m256i b, __m256i g, __m256i r, __m256i a) {
    const __m256i planes = _mm256_packus_epi16(_mm256_packs_epi32(b, r), _mm256_packs_epi32(g, a));
    const __m256i pairs = _mm256_unpacklo_epi8(planes, _mm256_srli_si256(planes, 8));
    return _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8));
}

// (grey + c x k) >> 16 for one channel.
QUILLA_AVX2 inline __m256i hsvChannel8(__m256i grey, __m256i c, __m256i k) {
    return _mm256_srai_epi32(_mm256_add_epi32(grey, _mm256_mullo_epi32(c, k)), 16);
}

QUILLA_AVX2 void hsvAvx2(std::uint32_t* row, int count, const HsvWeights& w) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i aR = _mm256_set1_epi32(w.aR), aG = _mm256_set1_epi32(w.aG);
    const __m256i aB = _mm256_set1_epi32(w.aB), k = _mm256_set1_epi32(w.k);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i p = _mm256_loadu_si256(at);
        const __m256i b = _mm256_and_si256(p, byteMask);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), byteMask);
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), byteMask);
        const __m256i grey =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(r, aR), _mm256_mullo_epi32(g, aG)),
                             _mm256_mullo_epi32(b, aB));
        const __m256i result = interleave8(hsvChannel8(grey, b, k), hsvChannel8(grey, g, k),
                                           hsvChannel8(grey, r, k), _mm256_srli_epi32(p, 24));
        _mm256_storeu_si256(at, keepAlpha8(p, result));
    }
    hsvScalar(row + x, count - x, w);
}

#endif // QUILLA_FILTER_X86

} // namespace

void overlayRow(Isa isa, std::uint32_t* row, int count, std::uint32_t filter) {
    switch (blend::usable(isa)) {
#ifdef QUILLA_FILTER_X86
    case Isa::Avx2:
        rampAvx2<true>(row, count, filter);
        return;
    case Isa::Sse2:
        rampSse2<true>(row, count, filter);
        return;
#endif
    default:
        rampScalar<overlayChannel>(row, count, filter);
        return;
    }
}

void screenRow(Isa isa, std::uint32_t* row, int count, std::uint32_t filter) {
    switch (blend::usable(isa)) {
#ifdef QUILLA_FILTER_X86
    case Isa::Avx2:
        rampAvx2<false>(row, count, filter);
        return;
    case Isa::Sse2:
        rampSse2<false>(row, count, filter);
        return;
#endif
    default:
        rampScalar<screenChannel>(row, count, filter);
        return;
    }
}

void hsvRow(Isa isa, std::uint32_t* row, int count, const HsvWeights& weights) {
    switch (blend::usable(isa)) {
#ifdef QUILLA_FILTER_X86
    case Isa::Avx2:
        hsvAvx2(row, count, weights);
        return;
    case Isa::Sse2:
        hsvSse2(row, count, weights);
        return;
#endif
    default:
        hsvScalar(row, count, weights);
        return;
    }
}

void overlayRow(std::uint32_t* row, int count, std::uint32_t filter) {
    overlayRow(blend::bestIsa(), row, count, filter);
}
void screenRow(std::uint32_t* row, int count, std::uint32_t filter) {
    screenRow(blend::bestIsa(), row, count, filter);
}
void hsvRow(std::uint32_t* row, int count, const HsvWeights& weights) {
    hsvRow(blend::bestIsa(), row, count, weights);
}

} // namespace quilla::filter
