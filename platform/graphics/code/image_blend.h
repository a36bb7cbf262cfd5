// Row loops of the raster shared by blits, fills and text: the blend rule on whole rows, four
// pixels at a time where SSE2 is available, with a scalar form that gives the same bytes.
#ifndef IMAGE_BLEND_H
#define IMAGE_BLEND_H

#include "colour.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace image_blend {

// The blend rule for 0 < a < threshold on one pixel: red and blue mixed as one pair, green on its
// own; the destination keeps its alpha. Each channel is (s*a + d*(255-a)) >> 8, whose largest
// value 255*255 stays inside the 16 bits each channel has in the pair.
inline INT_U32 mix(INT_U32 s, INT_U32 d, INT_U32 a)
{
    const INT_U32 na = 255 - a;
    const INT_U32 rb = (((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na) >> 8) & 0x00FF00FFu;
    const INT_U32 g = (((s & 0x0000FF00u) * a + (d & 0x0000FF00u) * na) >> 8) & 0x0000FF00u;
    return (d & 0xFF000000u) | rb | g;
}

// The whole blend rule with alpha a for colour s over pixel d.
inline INT_U32 blend(INT_U32 s, INT_U32 d, INT_U32 a, INT_U32 threshold)
{
    if (a == 0)
        return d;
    if (a >= threshold)
        return s;
    return mix(s, d, a);
}

#if defined(__SSE2__)
// Four pixels of the blend rule, each with its source's own alpha.
inline __m128i blend4(__m128i s, __m128i d, __m128i alpha, __m128i threshold_less_1)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i a2 = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i a_lo = _mm_unpacklo_epi32(a2, a2);
    const __m128i a_hi = _mm_unpackhi_epi32(a2, a2);
    const __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
    const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    const __m128i m_lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s_lo, a_lo),
                                     _mm_mullo_epi16(d_lo, _mm_sub_epi16(full, a_lo))),
                       8);
    const __m128i m_hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s_hi, a_hi),
                                     _mm_mullo_epi16(d_hi, _mm_sub_epi16(full, a_hi))),
                       8);
    const __m128i alpha_mask = _mm_set1_epi32((int)0xFF000000u);
    const __m128i mixed = _mm_or_si128(_mm_andnot_si128(alpha_mask, _mm_packus_epi16(m_lo, m_hi)),
                                       _mm_and_si128(alpha_mask, d));
    const __m128i solid = _mm_cmpgt_epi32(alpha, threshold_less_1);
    const __m128i none = _mm_cmpeq_epi32(alpha, zero);
    const __m128i picked = _mm_or_si128(_mm_and_si128(solid, s), _mm_andnot_si128(solid, mixed));
    return _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, picked));
}
#endif

// dst[i] = blend of src[i] over dst[i] with src[i]'s alpha, for n pixels.
inline void blend_row(COLOUR* dst, const COLOUR* src, int n, INT_U32 threshold)
{
    INT_U32* d = reinterpret_cast<INT_U32*>(dst);
    const INT_U32* s = reinterpret_cast<const INT_U32*>(src);
    int i = 0;
#if defined(__SSE2__)
    const __m128i threshold_less_1 = _mm_set1_epi32((int)threshold - 1);
    const __m128i zero = _mm_setzero_si128();
    // Skin art is mostly wholly opaque or wholly clear: eight pixels at a time are tested for
    // those runs, which need no arithmetic.
    for (; i + 8 <= n; i += 8)
    {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
        const __m128i a0 = _mm_srli_epi32(s0, 24), a1 = _mm_srli_epi32(s1, 24);
        const __m128i solid0 = _mm_cmpgt_epi32(a0, threshold_less_1);
        const __m128i solid1 = _mm_cmpgt_epi32(a1, threshold_less_1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(a0, a1), zero)) == 0xFFFF)
            continue;
        if (_mm_movemask_epi8(_mm_and_si128(solid0, solid1)) == 0xFFFF)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), s0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), s1);
            continue;
        }
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), blend4(s0, d0, a0, threshold_less_1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4),
                         blend4(s1, d1, a1, threshold_less_1));
    }
    for (; i + 4 <= n; i += 4)
    {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alpha = _mm_srli_epi32(sv, 24);
        const int solid = _mm_movemask_epi8(_mm_cmpgt_epi32(alpha, threshold_less_1));
        const int none = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        // Skin art is mostly wholly opaque or wholly clear: those runs need no arithmetic.
        if (none == 0xFFFF)
            continue;
        if (solid == 0xFFFF && none == 0)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         blend4(sv, dv, alpha, threshold_less_1));
    }
#endif
    for (; i < n; i++)
        d[i] = blend(s[i], d[i], s[i] >> 24, threshold);
}

// dst[i] = colour, for n pixels.
inline void fill_row(COLOUR* dst, INT_U32 colour, int n)
{
    INT_U32* d = reinterpret_cast<INT_U32*>(dst);
    int i = 0;
#if defined(__SSE2__)
    // Four pixels a store: a fade clears the whole screen at each of its steps.
    const __m128i four = _mm_set1_epi32((int)colour);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), four);
#endif
    for (; i < n; i++)
        d[i] = colour;
}

// dst[i] = blend of one colour over dst[i] with that colour's alpha, for n pixels.
inline void blend_fill_row(COLOUR* dst, INT_U32 colour, int n, INT_U32 threshold)
{
    INT_U32* d = reinterpret_cast<INT_U32*>(dst);
    const INT_U32 a = colour >> 24;
    if (a == 0)
        return;
    if (a >= threshold)
    {
        fill_row(dst, colour, n);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    // One colour and one alpha: s * a is the same for every pixel, so each channel needs one
    // multiplication, d * (255 - a), before the shift.
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32((int)colour), zero);
    const __m128i scaled = _mm_mullo_epi16(source, _mm_set1_epi16((short)a));
    const __m128i inverse = _mm_set1_epi16((short)(255 - a));
    const __m128i alpha_mask = _mm_set1_epi32((int)0xFF000000u);
    for (; i + 4 <= n; i += 4)
    {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), inverse), scaled), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), inverse), scaled), 8);
        const __m128i mixed = _mm_or_si128(_mm_andnot_si128(alpha_mask, _mm_packus_epi16(lo, hi)),
                                           _mm_and_si128(alpha_mask, dv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), mixed);
    }
#endif
    for (; i < n; i++)
        d[i] = mix(colour, d[i], a);
}

} // namespace image_blend

#endif
