// AVX2 forms of the hottest painting kernels: four pixels a step in 16-bit lanes (eight for
// point samples, 1:1 mappings and flat fills). The arithmetic is the SSE2 kernels', lane for lane, so both
// give the same pixels; the processor decides at run time which are used.
#pragma GCC target("avx2")

#include <immintrin.h>

#include <algorithm>
#include <iterator>

#include "display/fast_span.h"
#include "display/span_ops.h"

namespace zqdisplay {

namespace {

// round(a * b / 255) in 16-bit lanes.
inline __m256i mul8(__m256i a, __m256i b) {
  // Needs a and b in 0..255: a*b + 128 is then at most 65153, which fits an unsigned 16-bit lane,
  // and the high half of t*257 is (t + t*256) >> 16, the usual divide-by-255 rounding. For example
  // 255*255 gives t = 65153 and a result of 255; 128*255 gives t = 32768 and a result of 128.
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}
// The same product on one 128-bit register, used by flatBlend's pixel-at-a-time tail.
inline __m128i mul8(__m128i a, __m128i b) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// Only the __m256i form is defined, so ops and blendOver are instantiated here on 256-bit vectors
// alone.
template <class V>
V alphaLanes();
template <>
inline __m256i alphaLanes<__m256i>() {
  // _mm256_set_epi16 lists lanes from the highest down, so the set lanes are 3, 7, 11 and 15: the
  // fourth 16-bit lane of each pixel, which holds its top byte, the alpha.
  return _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
}

// These wrappers let op, ops and blendOver name one operation for any vector type. A signed 16-bit
// minimum is enough because lanes reach at most 510 (a doubled product). v255 takes a vector only
// to pick its type.
inline __m256i vmin(__m256i a, __m256i b) { return _mm256_min_epi16(a, b); }
inline __m256i vadd(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
inline __m256i vsub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
inline __m256i vandn(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
inline __m256i vand(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
inline __m256i vor(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
inline __m256i v255(__m256i) { return _mm256_set1_epi16(255); }
inline __m256i shl1(__m256i a) { return _mm256_slli_epi16(a, 1); }
// The alpha lane of each pixel in all four of its lanes, in one byte shuffle.
inline __m256i alphaOf(__m256i s) {
  // pshufb works within each 128-bit half, and _mm256_set_epi32 lists the high dword first. Each
  // half's control therefore reads bytes 6,7 four times for its first pixel and bytes 14,15 for
  // its second, which are 16-bit lanes 3 and 7.
  return _mm256_shuffle_epi8(s, _mm256_set_epi32(0x0F0E0F0E, 0x0F0E0F0E, 0x07060706, 0x07060706, 0x0F0E0F0E,
                                                 0x0F0E0F0E, 0x07060706, 0x07060706));
}

// kSel1 takes the texel and kSel2 the diffuse. kMod takes their rounded product, and kMod2x twice
// the product clamped at 255. For example t = d = 200 gives a product of 157, doubled to 314, kept
// as 255.
template <int O, class V>
inline V op(V t, V d) {
  if constexpr (O == kSel1) return t;
  if constexpr (O == kSel2) return d;
  if constexpr (O == kMod) return mul8(t, d);
  if constexpr (O == kMod2x) return vmin(shl1(mul8(t, d)), v255(t));
}

template <int C, int A, class V>
inline V ops(V t, V d) {
  // When colour and alpha both multiply, one mul8 serves all lanes. For kMod2x colour the product
  // is added to itself only outside the alpha lanes, so alpha stays the plain product before the
  // clamp. Otherwise colour lanes come from op<C> and alpha lanes from op<A>.
  if constexpr ((C == kMod || C == kMod2x) && A == kMod) {
    const V m = mul8(t, d);
    if constexpr (C == kMod) return m;
    return vmin(vadd(m, vandn(alphaLanes<V>(), m)), v255(t));
  } else {
    return vor(vandn(alphaLanes<V>(), op<C>(t, d)), vand(alphaLanes<V>(), op<A>(t, d)));
  }
}

// Source-over with separately rounded products: s*a/255 + dst*(255 - a)/255, where a is the source
// pixel's alpha copied to all four of its lanes. The sum reaches the destination only through
// packus, which saturates it to bytes.
template <bool B, class V>
inline V blendOver(V s, V dd) {
  if constexpr (!B) return s;
  const V al = alphaOf(s);
  return vadd(mul8(s, al), mul8(dd, vsub(v255(s), al)));
}

// What blending a step comes to: where every alpha is 255 the blend gives the source, where
// every alpha is 0 the destination, to the bit (the rounded products of 255 and 0 are exact).
enum class Cover { kSome, kOpaque, kClear };
inline Cover cover(__m256i lo, __m256i hi) {
  // The mask bits of the alpha lanes' bytes.
  constexpr int kAlpha = int(0xC0C0C0C0u);
  const __m256i zero = _mm256_setzero_si256();
  // Or-ing lo and hi is zero in a lane only when both are zero, so one compare tests the alphas of
  // both registers for kClear. finish4 passes its one register twice.
  if ((_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_or_si256(lo, hi), zero)) & kAlpha) == kAlpha)
    return Cover::kClear;
  // Lanes never exceed 255, so the and of two lanes equals 255 only when both are 255. kOpaque
  // then lets the caller store the source without reading the destination.
  if ((_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(lo, hi), _mm256_set1_epi16(255))) & kAlpha) ==
      kAlpha)
    return Cover::kOpaque;
  return Cover::kSome;
}

// Four pixels in 16-bit lanes (two in each half) to dst[0..3].
template <int C, int A, bool B>
inline void finish4(__m256i t, __m256i d, uint32_t* dst) {
  // Unblended states go straight to kOpaque and skip both the test and the destination read.
  // kClear stores nothing, which is the blend's exact result at alpha 0; kOpaque stores s
  // unchanged, the exact result at alpha 255.
  __m256i s = ops<C, A>(t, d);
  const Cover c = B ? cover(s, s) : Cover::kOpaque;
  if (c == Cover::kClear) return;
  if (c == Cover::kSome)
    s = blendOver<B>(s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst))));
  // Packing the low half (pixels 0 and 1) ahead of the high half (pixels 2 and 3) restores memory
  // order, and packus saturates each lane to a byte.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_packus_epi16(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)));
}

// The first `count` (1..3) lanes of a step of four.
inline __m128i lanes(int count) { return _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_setr_epi32(0, 1, 2, 3)); }

template <int C, int A, bool B>
inline void finish4(__m256i t, __m256i d, uint32_t* dst, int count) {
  // A full step takes the 16-byte load and store. Shorter steps read and write only count pixels,
  // so dst may end right after the span.
  if (count == 4) return finish4<C, A, B>(t, d, dst);
  __m256i s = ops<C, A>(t, d);
  const Cover c = B ? cover(s, s) : Cover::kOpaque;
  if (c == Cover::kClear) return;
  if (c == Cover::kSome) {
    // Lanes past count load as zero; they are blended but never stored.
    __m128i px =
        count == 1 ? _mm_cvtsi32_si128(int(dst[0])) : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
    // _mm_insert_epi32 places the third pixel in dword 2 and leaves the fourth zero.
    if (count == 3) px = _mm_insert_epi32(px, int(dst[2]), 2);
    s = blendOver<B>(s, _mm256_cvtepu8_epi16(px));
  }
  const __m128i out = _mm_packus_epi16(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
  if (count == 1) {
    // With one pixel, only dword 0 of the packed result is written.
    dst[0] = uint32_t(_mm_cvtsi128_si32(out));
    return;
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), out);
  if (count == 3) dst[2] = uint32_t(_mm_extract_epi32(out, 2));
}

// Eight pixels as bytes to dst[0..7], widened within their 128-bit lanes and packed back.
template <int C, int A, bool B>
inline void finish8(__m256i t, __m256i d, uint32_t* dst) {
  // Byte unpacks work within each 128-bit half, so lo holds pixels 0, 1, 4 and 5 and hi holds 2,
  // 3, 6 and 7. packus_epi16 then rebuilds 0..3 and 4..7 in order within each half without a
  // permute. d repeats one colour in every pixel slot, so it matches either layout.
  const __m256i zero = _mm256_setzero_si256();
  __m256i lo = ops<C, A>(_mm256_unpacklo_epi8(t, zero), d), hi = ops<C, A>(_mm256_unpackhi_epi8(t, zero), d);
  // cover reads the same alpha lanes of lo and hi, so all eight pixels must agree before the blend
  // or the load is skipped.
  const Cover c = B ? cover(lo, hi) : Cover::kOpaque;
  if (c == Cover::kClear) return;
  if (c == Cover::kSome) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    lo = blendOver<B>(lo, _mm256_unpacklo_epi8(px, zero));
    hi = blendOver<B>(hi, _mm256_unpackhi_epi8(px, zero));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_packus_epi16(lo, hi));
}

// The first `count` (1..8) lanes of a step of eight.
inline __m256i lanes8(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The same to the first `count` (1..8) of dst; nothing past them is read or written.
template <int C, int A, bool B>
inline void finish8(__m256i t, __m256i d, uint32_t* dst, int count) {
  if (count == 8) return finish8<C, A, B>(t, d, dst);
  // Masked loads and stores touch only the first count dwords, and masked-out lanes do not fault,
  // so the span's end needs no padding.
  const __m256i zero = _mm256_setzero_si256(), m = lanes8(count);
  __m256i lo = ops<C, A>(_mm256_unpacklo_epi8(t, zero), d), hi = ops<C, A>(_mm256_unpackhi_epi8(t, zero), d);
  const Cover c = B ? cover(lo, hi) : Cover::kOpaque;
  if (c == Cover::kClear) return;
  if (c == Cover::kSome) {
    const __m256i px = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), m);
    lo = blendOver<B>(lo, _mm256_unpacklo_epi8(px, zero));
    hi = blendOver<B>(hi, _mm256_unpackhi_epi8(px, zero));
  }
  _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), m, _mm256_packus_epi16(lo, hi));
}

// Linear interpolation with weights w and iw = 256 - w, truncated. With a and b at most 255 the
// sum is at most 255*256 = 65280, which fits an unsigned lane; hence the logical shift. Example: a
// = 10, b = 20, w = 128 gives (1280 + 2560) >> 8 = 15.
inline __m256i lerp16(__m256i a, __m256i b, __m256i iw, __m256i w) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, iw), _mm256_mullo_epi16(b, w)), 8);
}
inline __m128i lerp16(__m128i a, __m128i b, __m128i iw, __m128i w) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w)), 8);
}

// Filter weights ((p >> 8) & 255) of four positions, each given in both 32-bit halves of its
// pixel's 64 bits: the second byte of every position, zero-extended into both of its 16-bit
// lanes.
inline __m256i weights4(__m256i pos) {
  // Each control dword selects byte 4k+1 and then a zero (0x80), twice, so the second byte of
  // dword k fills both 16-bit lanes of that dword. Because each position sits in two dwords, all
  // four lanes of a pixel get its weight. For example, position 0x00038040 gives weight 0x80 =
  // 128.
  const __m256i second =
      _mm256_set_epi32(int(0x800D800Du), int(0x80098009u), int(0x80058005u), int(0x80018001u),
                       int(0x800D800Du), int(0x80098009u), int(0x80058005u), int(0x80018001u));
  return _mm256_shuffle_epi8(pos, second);
}

// Four positions p, p + dp, p + 2 dp, p + 3 dp, each in both halves of its pixel's 64 bits.
inline __m256i steps4(int32_t p, int32_t dp) {
  // Each position is duplicated so that pixel k's 64 bits hold its own position, as weights4 needs
  // for the four-lanes-per-pixel layout of the texels.
  return _mm256_add_epi32(
      _mm256_set1_epi32(p),
      _mm256_mullo_epi32(_mm256_set1_epi32(dp), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3)));
}

// Sixteen lanes holding the diffuse colour's four bytes repeated four times, one copy for each
// pixel slot.
inline __m256i diffuse256(uint32_t c) { return _mm256_cvtepu8_epi16(_mm_set1_epi32(int(c))); }

inline __m256i pair128(__m128i lo, __m128i hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Serves `inside` spans: each sample and its right and lower neighbours lie in the texture, so
// addresses need no wrapping. Each step reads a texel and its right neighbour in both rows for
// four pixels. It filters these vertically by v's fraction, then horizontally by u's.
template <int C, int A, bool B>
void linearInside(const FastSpan& f) {
  const __m256i d = diffuse256(f.diffuse);
  const __m256i c256 = _mm256_set1_epi16(256);
  const __m256i aor = _mm256_set1_epi32(int(f.alphaOr));
  const uint32_t* tex = f.tex;
  const int stride = f.stride;
  const int32_t du = f.du, dv = f.dv;
  int32_t u = f.u, v = f.v;
  __m256i uu = steps4(u, du), vv = steps4(v, dv);
  // Four steps' worth, so the lane positions advance with the scalar u and v, which also move four
  // steps per iteration.
  const __m256i du4 = _mm256_set1_epi32(du * 4), dv4 = _mm256_set1_epi32(dv * 4);
  uint32_t* dst = f.dst;
  const int n = f.n;
  // Loads 64 bits (a texel and its right neighbour) at a and at b and interleaves dwords: a's
  // left, b's left, a's right, b's right.
  auto two = [](const uint32_t* a, const uint32_t* b) {
    return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  };
  for (int i = 0; i < n; i += 4) {
    const int count = std::min(4, n - i);
    const uint32_t* p[4];
    for (int k = 0; k < 4; ++k) {
      // Lanes past the span reuse the previous pixel's address, so no texel outside the texture is
      // read. count is at least 1, so p[k - 1] exists whenever it is used.
      p[k] = k < count ? tex + (v >> 16) * stride + (u >> 16) : p[k - 1];
      u += du;
      v += dv;
    }
    // The low half holds pixels 0 and 1 and the high half pixels 2 and 3, left texels before
    // right. alphaOr is or-ed into every texel before filtering.
    const __m256i top = _mm256_or_si256(pair128(two(p[0], p[1]), two(p[2], p[3])), aor);
    const __m256i bot =
        _mm256_or_si256(pair128(two(p[0] + stride, p[1] + stride), two(p[2] + stride, p[3] + stride)), aor);
    const __m256i zero = _mm256_setzero_si256();
    // Weights come from the lane positions before they advance, so they belong to the same pixels
    // as the addresses just computed.
    const __m256i wy = weights4(vv), iwy = _mm256_sub_epi16(c256, wy);
    const __m256i wx = weights4(uu), iwx = _mm256_sub_epi16(c256, wx);
    uu = _mm256_add_epi32(uu, du4);
    vv = _mm256_add_epi32(vv, dv4);
    // The low byte unpack gives the four pixels' left texels in order, the high one their right
    // texels. L and R are those columns filtered between the two rows, and the last lerp blends L
    // and R by u's fraction.
    const __m256i L = lerp16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bot, zero), iwy, wy);
    const __m256i R = lerp16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bot, zero), iwy, wy);
    finish4<C, A, B>(lerp16(L, R, iwx, wx), d, dst + i, count);
  }
}

// Any position: every sample's right and lower neighbours wrap around the texture.
template <int C, int A, bool B>
void linearWrap(const FastSpan& f) {
  const __m256i d = diffuse256(f.diffuse);
  const __m256i c256 = _mm256_set1_epi16(256);
  const __m256i aor = _mm256_set1_epi32(int(f.alphaOr));
  // x0 and y0 are valid only because each wrapStep keeps u in [0, W << 16) and v in [0, H << 16).
  // lu and lv are whole texels, so wrapping never changes the fraction bits the weights read.
  const int W = f.width, H = f.height, stride = f.stride;
  const int32_t lu = W << 16, lv = H << 16, du = f.du, dv = f.dv;
  int32_t u = f.u, v = f.v;
  uint32_t* dst = f.dst;
  const int n = f.n;
  int32_t us[4], vs[4];
  uint64_t tp[4], bt[4];
  // Reads the 2x2 block at the current position, with the right column wrapping to 0 at W and the
  // lower row to 0 at H. It packs each row's left texel low and right texel high and records the
  // position for the weights before stepping.
  auto fetch = [&](int k) {
    const int x0 = u >> 16, y0 = v >> 16;
    const int x1 = x0 + 1 == W ? 0 : x0 + 1, y1 = y0 + 1 == H ? 0 : y0 + 1;
    const uint32_t* r0 = f.tex + y0 * stride;
    const uint32_t* r1 = f.tex + y1 * stride;
    tp[k] = r0[x0] | uint64_t(r0[x1]) << 32;
    bt[k] = r1[x0] | uint64_t(r1[x1]) << 32;
    us[k] = u;
    vs[k] = v;
    u = wrapStep(u, du, lu);
    v = wrapStep(v, dv, lv);
  };
  auto two = [](uint64_t a, uint64_t b) {
    return _mm_unpacklo_epi32(_mm_cvtsi64_si128(int64_t(a)), _mm_cvtsi64_si128(int64_t(b)));
  };
  for (int i = 0; i < n; i += 4) {
    const int count = std::min(4, n - i);
#pragma GCC unroll 4
    // Lanes past the span copy the previous lane instead of fetching, so u and v step exactly n
    // times and no extra texels are read.
    for (int k = 0; k < 4; ++k) {
      if (k < count) {
        fetch(k);
      } else {
        tp[k] = tp[k - 1];
        bt[k] = bt[k - 1];
        us[k] = us[k - 1];
        vs[k] = vs[k - 1];
      }
    }
    // two() orders a's and b's left texels before their right texels, the layout linearInside
    // builds, so the filtering that follows is the same.
    const __m256i top = _mm256_or_si256(pair128(two(tp[0], tp[1]), two(tp[2], tp[3])), aor);
    const __m256i bot = _mm256_or_si256(pair128(two(bt[0], bt[1]), two(bt[2], bt[3])), aor);
    const __m256i zero = _mm256_setzero_si256();
    // Built from the scalars (a vector load of just-stored lanes would stall).
    const __m256i wy = weights4(_mm256_setr_epi32(vs[0], vs[0], vs[1], vs[1], vs[2], vs[2], vs[3], vs[3]));
    const __m256i wx = weights4(_mm256_setr_epi32(us[0], us[0], us[1], us[1], us[2], us[2], us[3], us[3]));
    const __m256i iwy = _mm256_sub_epi16(c256, wy), iwx = _mm256_sub_epi16(c256, wx);
    const __m256i L = lerp16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bot, zero), iwy, wy);
    const __m256i R = lerp16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bot, zero), iwy, wy);
    finish4<C, A, B>(lerp16(L, R, iwx, wx), d, dst + i, count);
  }
}

// Floor of the bytewise mean, the lerp at weight one half: the rounded-up mean less the bit
// that an odd sum drops.
inline __m256i halfway(__m256i a, __m256i b) {
  return _mm256_sub_epi8(_mm256_avg_epu8(a, b),
                         _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

// Serves oneToOne: du is one texel and dv zero, so both filter weights are the same for every
// pixel and are taken once from the fraction bits. forOneToOneRuns splits the span where a pixel's
// right column wraps to column 0.
template <int C, int A, bool B>
void linearConst(const FastSpan& f) {
  const __m256i d = diffuse256(f.diffuse);
  const __m256i aor = _mm256_set1_epi32(int(f.alphaOr));
  const int wxs = (f.u >> 8) & 255, wys = (f.v >> 8) & 255;
  const __m256i wx = _mm256_set1_epi16(short(wxs)), iwx = _mm256_set1_epi16(short(256 - wxs));
  const __m256i wy = _mm256_set1_epi16(short(wys)), iwy = _mm256_set1_epi16(short(256 - wys));
  const RowPair rows = rowPair(f);
  // Eight texels as bytes with alphaOr or-ed in.
  auto load = [&](const uint32_t* p) {
    return _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), aor);
  };
  forOneToOneRuns(
      f.u >> 16, f.n, f.width, rows.top, rows.bottom,
      [&](const uint32_t* r0, const uint32_t* r1, int at, int n) {
        uint32_t* dst = f.dst + at;
        int i = 0;
        // The bytewise path applies only when both fractions are exactly one half; it draws eight
        // pixels without widening.
        if (wxs == 128 && wys == 128) {
          // i + 8 <= n keeps the load at r0 + i + 1 within the run's n + 1 columns.
          for (; i + 8 <= n; i += 8) {
            const __m256i l = halfway(load(r0 + i), load(r1 + i)),
                          r = halfway(load(r0 + i + 1), load(r1 + i + 1));
            finish8<C, A, B>(halfway(l, r), d, dst + i);
          }
        }
        // The rest of the run, or all of it for other weights, four pixels at a time in 16-bit
        // lanes.
        for (; i < n; i += 4) {
          const int count = std::min(4, n - i);
          const __m128i m = lanes(count);
          // Texels past the run are not read: the last step loads only its pixels' lanes.
          auto widen = [&](const uint32_t* p) {
            const __m128i px = count == 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
                                          : _mm_maskload_epi32(reinterpret_cast<const int*>(p), m);
            return _mm256_cvtepu8_epi16(_mm_or_si128(px, _mm256_castsi256_si128(aor)));
          };
          const __m256i l = lerp16(widen(r0 + i), widen(r1 + i), iwy, wy);
          const __m256i r = lerp16(widen(r0 + i + 1), widen(r1 + i + 1), iwy, wy);
          finish4<C, A, B>(lerp16(l, r, iwx, wx), d, dst + i, count);
        }
      },
      [&](uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int at) {
        // Built from the scalars (a vector load of just-stored texels would stall).
        auto one = [&](uint32_t p) {
          // The texel fills lanes 0..3; the other lanes hold only alphaOr's bytes and are never
          // stored, since finish4 writes one pixel.
          return _mm256_cvtepu8_epi16(_mm_or_si128(_mm_cvtsi32_si128(int(p)), _mm256_castsi256_si128(aor)));
        };
        const __m256i l = lerp16(one(tl), one(bl), iwy, wy), r = lerp16(one(tr), one(br), iwy, wy);
        finish4<C, A, B>(lerp16(l, r, iwx, wx), d, f.dst + at, 1);
      });
}

// Texel columns V can hold. linearRow draws at most half as many pixels per piece, and with |du|
// at most one texel a piece of 1024 pixels spans at most 1025 columns.
constexpr int kRowPairMax = 2048;

// Serves `row`: dv is zero, so every column is filtered vertically with one weight, once, into V.
// Pixels then only interpolate horizontally between two entries of V, and wrapping is handled only
// while V is filled.
template <int C, int A, bool B>
void linearRow(const FastSpan& f) {
  // In pieces, so that each piece's columns fit the buffer.
  if (drawInPieces(f, kRowPairMax / 2, linearRow<C, A, B>)) return;
  const int n = f.n;
  int lo, cols;
  // lo may be negative or past the width, since u is not wrapped here; forWrappedColumns reduces
  // it.
  rowColumns(f, lo, cols);
  // The row pair filtered vertically once per texel column, four 16-bit lanes a texel.
  alignas(32) uint16_t V[(kRowPairMax + 4) * 4];
  const __m128i aor = _mm_set1_epi32(int(f.alphaOr));
  const int wys = (f.v >> 8) & 255;
  const __m256i wy = _mm256_set1_epi16(short(wys)), iwy = _mm256_set1_epi16(short(256 - wys));
  const RowPair rows = rowPair(f);
  const uint32_t *r0 = rows.top, *r1 = rows.bottom;
  // Fills V[at] for each of the cols columns in order, with the texel column wrapping at the right
  // edge, so the pixel loop below never wraps.
  forWrappedColumns(lo, cols, f.width, [&](int at, int x, int count) {
    const uint32_t *t0 = r0 + x, *b0 = r1 + x;
    uint16_t* out = V + 4 * at;
    int k = 0;
    // Four texels at a time: sixteen bytes widen to sixteen lanes and store as four entries of V.
    // The tail does one texel with the 128-bit lerp.
    for (; k + 4 <= count; k += 4) {
      const __m256i t =
          _mm256_cvtepu8_epi16(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t0 + k)), aor));
      const __m256i b =
          _mm256_cvtepu8_epi16(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b0 + k)), aor));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k), lerp16(t, b, iwy, wy));
    }
    for (; k < count; ++k) {
      const __m128i t = _mm_cvtepu8_epi16(_mm_or_si128(_mm_cvtsi32_si128(int(t0[k])), aor));
      const __m128i b = _mm_cvtepu8_epi16(_mm_or_si128(_mm_cvtsi32_si128(int(b0[k])), aor));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * k),
                       lerp16(t, b, _mm256_castsi256_si128(iwy), _mm256_castsi256_si128(wy)));
    }
  });
  const __m256i d = diffuse256(f.diffuse);
  const __m256i c256 = _mm256_set1_epi16(256);
  const int32_t du = f.du;
  // Positions relative to column lo, so p >> 16 indexes V directly. Example: u = 2.5, du = 0.5, n
  // = 4 gives lo = 2 and cols = 4, and the last pixel, at relative 2.0, reads V[2] and V[3].
  int32_t u = f.u - (lo << 16);
  __m256i uu = steps4(u, du);
  const __m256i du4 = _mm256_set1_epi32(du * 4);
  uint32_t* dst = f.dst;
  // Two consecutive entries of V, the pixel's left and right columns after vertical filtering, as
  // eight lanes.
  auto pair = [&](int32_t p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(V + 4 * (p >> 16))); };
  for (int i = 0; i < n; i += 4) {
    const int count = std::min(4, n - i);
    // Lanes past the span repeat the last pixel's texels.
    const int32_t ub = u + (count > 1 ? du : 0), uc = ub + (count > 2 ? du : 0),
                  ue = uc + (count > 3 ? du : 0);
    // Pixels 0 and 2, then 1 and 3, each as its texel pair: the 64-bit unpacks put the left
    // and the right texels of all four in order.
    const __m256i ac = pair128(pair(u), pair(uc)), be = pair128(pair(ub), pair(ue));
    u += 4 * du;
    // uu advances for all four lanes even past the span; those lanes' weights only reach lanes
    // that are not stored.
    const __m256i w = weights4(uu), iw = _mm256_sub_epi16(c256, w);
    uu = _mm256_add_epi32(uu, du4);
    finish4<C, A, B>(lerp16(_mm256_unpacklo_epi64(ac, be), _mm256_unpackhi_epi64(ac, be), iw, w), d, dst + i,
                     count);
  }
}

// Without a texture the texel is 255, so kSel1 gives 255 and kSel2 and kMod give the diffuse. The
// blended source s*a and the factor 255 - a are computed once, leaving one multiply per
// destination lane. Every pixel is read and blended, with no cover test.
template <int C, int A>
void flatBlend(const FastSpan& f) {
  const __m256i d = diffuse256(f.diffuse);
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i s = ops<C, A>(c255, d);
  const __m256i al = alphaOf(s);
  const __m256i src = mul8(s, al), ia = _mm256_sub_epi16(c255, al);
  uint32_t* dst = f.dst;
  const int n = f.n;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    // cvtepu8 widens across halves, so lo holds pixels 0..3 and hi 4..7. packus then yields
    // 0,1,4,5 | 2,3,6,7 per half, and the 0xD8 permute (quarters 0, 2, 1, 3) restores 0..7.
    const __m256i lo = _mm256_add_epi16(src, mul8(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(px)), ia));
    const __m256i hi = _mm256_add_epi16(src, mul8(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(px, 1)), ia));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
  }
  const __m128i src1 = _mm256_castsi256_si128(src), ia1 = _mm256_castsi256_si128(ia);
  for (; i < n; ++i) {
    const __m128i r = _mm_add_epi16(src1, mul8(_mm_cvtepu8_epi16(_mm_cvtsi32_si128(int(dst[i]))), ia1));
    dst[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
  }
}

// Positions p + lanes * step kept in [0, lim) as wrapStep keeps them: from (-lim, 2 lim) back
// by one lim either way.
inline __m256i wrapLanes(__m256i p, __m256i lim) {
  // First subtracts lim from lanes at or above it (where lim > p is false), then adds lim to lanes
  // below zero. With lim = 0x40000 (a width of four), 0x48000 becomes 0x8000 and -0x8000 becomes
  // 0x38000.
  p = _mm256_sub_epi32(p, _mm256_andnot_si256(_mm256_cmpgt_epi32(lim, p), lim));
  return _mm256_add_epi32(p, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), p), lim));
}

// Eight steps of a wrapped coordinate in one, reduced below one lim so that wrapLanes holds.
inline int32_t eightSteps(int32_t step, int32_t lim) { return int32_t(int64_t(step) * 8 % lim); }

// Point samples at any position, eight pixels a step: the positions of all eight pixels walk
// (and wrap) in lanes and their texels are gathered. Wrapped lanes equal the scalar walk's, so
// the pixels are `kernel<kPoint>`'s; lanes past the span hold texels inside the texture too.
template <int C, int A, bool B>
void point(const FastSpan& f) {
  const __m256i d = diffuse256(f.diffuse);
  const __m256i aor = _mm256_set1_epi32(int(f.alphaOr));
  const int32_t lu = f.width << 16, lv = f.height << 16;
  int32_t u = f.u, v = f.v, us[8], vs[8];
  // The first eight positions come from the scalar walk, so lane k starts at the k-th wrapped
  // position.
  for (int k = 0; k < 8; ++k) {
    us[k] = u;
    vs[k] = v;
    u = wrapStep(u, f.du, lu);
    v = wrapStep(v, f.dv, lv);
  }
  __m256i uu = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(us));
  __m256i vv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vs));
  const __m256i limU = _mm256_set1_epi32(lu), limV = _mm256_set1_epi32(lv);
  // eightSteps computes 8*step in 64 bits, so it cannot overflow. The remainder lies within (-lim,
  // lim), and added to a position in [0, lim) it stays in (-lim, 2 lim), the range wrapLanes
  // handles. Example: du of 1.25 texels and width 4 give 10 texels, reduced to 2.
  const __m256i su = _mm256_set1_epi32(eightSteps(f.du, lu)), sv = _mm256_set1_epi32(eightSteps(f.dv, lv));
  const __m256i stride = _mm256_set1_epi32(f.stride);
  const int* tex = reinterpret_cast<const int*>(f.tex);
  uint32_t* dst = f.dst;
  const int n = f.n;
  for (int i = 0; i < n; i += 8) {
    // Wrapped positions are non-negative, so the logical shifts give row and column. The gather
    // scales row*stride + column by four bytes.
    const __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), stride), _mm256_srli_epi32(uu, 16));
    const __m256i t = _mm256_or_si256(_mm256_i32gather_epi32(tex, at, 4), aor);
    // A last step shorter than eight stores only its own pixels.
    finish8<C, A, B>(t, d, dst + i, std::min(8, n - i));
    uu = wrapLanes(_mm256_add_epi32(uu, su), limU);
    vv = wrapLanes(_mm256_add_epi32(vv, sv), limV);
  }
}

// Point samples mapped one to one: each run of the row read straight from the texture.
template <int C, int A, bool B>
void pointCopy(const FastSpan& f) {
  // Serves oneToOne: du is one texel and dv zero, so pixel i takes column (u >> 16) + i of one
  // row, wrapping at the right edge. u's fraction never changes which texel is read.
  const __m256i d = diffuse256(f.diffuse);
  const __m256i aor = _mm256_set1_epi32(int(f.alphaOr));
  const uint32_t* row = f.tex + (f.v >> 16) * f.stride;
  forWrappedColumns(f.u >> 16, f.n, f.width, [&](int at, int x, int count) {
    const uint32_t* src = row + x;
    uint32_t* dst = f.dst + at;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
      const __m256i t = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), aor);
      // In this state the texel with alphaOr or-ed in is the pixel, so it is stored without
      // widening.
      if constexpr (C == kSel1 && A == kSel1 && !B)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), t);
      else
        finish8<C, A, B>(t, d, dst + i);
    }
    if (i < count) {
      // Texels past the run are not read.
      const __m256i t = _mm256_or_si256(
          _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), lanes8(count - i)), aor);
      finish8<C, A, B>(t, d, dst + i, count - i);
    }
  });
}

// No texture, no blending: one colour for every pixel.
template <int C, int A>
void flatFill(const FastSpan& f) {
  // A texel of 255 makes ops yield the state's colour. The first packed pixel is broadcast and
  // stored eight at a time, and the last up to seven with a masked store that writes nothing past
  // n.
  const __m256i s = ops<C, A>(_mm256_set1_epi16(255), diffuse256(f.diffuse));
  const __m128i px = _mm_packus_epi16(_mm256_castsi256_si128(s), _mm256_castsi256_si128(s));
  const __m256i all = _mm256_broadcastd_epi32(px);
  uint32_t* dst = f.dst;
  const int n = f.n;
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), all);
  if (i < n) _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), lanes8(n - i), all);
}

// The kernels of one state, by texture mode.
template <int C, int A>
constexpr FastKernels flatSet{.wrap = flatFill<C, A>, .inside = flatFill<C, A>};
// Neither no-texture kernel reads positions, so one function serves both wrap and inside; oneToOne
// and row stay null.
template <int C, int A>
constexpr FastKernels flatBlendSet{.wrap = flatBlend<C, A>, .inside = flatBlend<C, A>};
// point wraps every lane, so it also serves inside spans; point sampling has no row kernel.
template <int C, int A, bool B>
constexpr FastKernels pointSet{
    .wrap = point<C, A, B>, .inside = point<C, A, B>, .oneToOne = pointCopy<C, A, B>};
// Bilinear states fill all four members.
template <int C, int A, bool B>
constexpr FastKernels linearSet{.wrap = linearWrap<C, A, B>,
                                .inside = linearInside<C, A, B>,
                                .oneToOne = linearConst<C, A, B>,
                                .row = linearRow<C, A, B>};

// clang-format off
constinit const KernelRow kRows[] = {
  {.tex = kNoTex,  .colour = kSel1,  .alpha = kSel1, .blend = false, .use = flatSet<kSel1, kSel1>},
  {.tex = kNoTex,  .colour = kSel1,  .alpha = kSel1, .blend = true,  .use = flatBlendSet<kSel1, kSel1>},
  {.tex = kNoTex,  .colour = kSel1,  .alpha = kSel2, .blend = false, .use = flatSet<kSel1, kSel2>},
  {.tex = kNoTex,  .colour = kSel1,  .alpha = kSel2, .blend = true,  .use = flatBlendSet<kSel1, kSel2>},
  {.tex = kNoTex,  .colour = kSel1,  .alpha = kMod,  .blend = false, .use = flatSet<kSel1, kMod>},
  {.tex = kNoTex,  .colour = kSel1,  .alpha = kMod,  .blend = true,  .use = flatBlendSet<kSel1, kMod>},
  {.tex = kNoTex,  .colour = kSel2,  .alpha = kSel1, .blend = false, .use = flatSet<kSel2, kSel1>},
  {.tex = kNoTex,  .colour = kSel2,  .alpha = kSel1, .blend = true,  .use = flatBlendSet<kSel2, kSel1>},
  {.tex = kNoTex,  .colour = kSel2,  .alpha = kSel2, .blend = false, .use = flatSet<kSel2, kSel2>},
  {.tex = kNoTex,  .colour = kSel2,  .alpha = kSel2, .blend = true,  .use = flatBlendSet<kSel2, kSel2>},
  {.tex = kNoTex,  .colour = kSel2,  .alpha = kMod,  .blend = false, .use = flatSet<kSel2, kMod>},
  {.tex = kNoTex,  .colour = kSel2,  .alpha = kMod,  .blend = true,  .use = flatBlendSet<kSel2, kMod>},
  {.tex = kNoTex,  .colour = kMod,   .alpha = kSel1, .blend = false, .use = flatSet<kMod, kSel1>},
  {.tex = kNoTex,  .colour = kMod,   .alpha = kSel1, .blend = true,  .use = flatBlendSet<kMod, kSel1>},
  {.tex = kNoTex,  .colour = kMod,   .alpha = kSel2, .blend = false, .use = flatSet<kMod, kSel2>},
  {.tex = kNoTex,  .colour = kMod,   .alpha = kSel2, .blend = true,  .use = flatBlendSet<kMod, kSel2>},
  {.tex = kNoTex,  .colour = kMod,   .alpha = kMod,  .blend = false, .use = flatSet<kMod, kMod>},
  {.tex = kNoTex,  .colour = kMod,   .alpha = kMod,  .blend = true,  .use = flatBlendSet<kMod, kMod>},
  {.tex = kNoTex,  .colour = kMod2x, .alpha = kSel1, .blend = false, .use = flatSet<kMod2x, kSel1>},
  {.tex = kNoTex,  .colour = kMod2x, .alpha = kSel1, .blend = true,  .use = flatBlendSet<kMod2x, kSel1>},
  {.tex = kNoTex,  .colour = kMod2x, .alpha = kSel2, .blend = false, .use = flatSet<kMod2x, kSel2>},
  {.tex = kNoTex,  .colour = kMod2x, .alpha = kSel2, .blend = true,  .use = flatBlendSet<kMod2x, kSel2>},
  {.tex = kNoTex,  .colour = kMod2x, .alpha = kMod,  .blend = false, .use = flatSet<kMod2x, kMod>},
  {.tex = kNoTex,  .colour = kMod2x, .alpha = kMod,  .blend = true,  .use = flatBlendSet<kMod2x, kMod>},
  {.tex = kPoint,  .colour = kSel1,  .alpha = kSel1, .blend = false, .use = pointSet<kSel1, kSel1, false>},
  {.tex = kPoint,  .colour = kSel1,  .alpha = kSel1, .blend = true,  .use = pointSet<kSel1, kSel1, true>},
  {.tex = kPoint,  .colour = kSel1,  .alpha = kSel2, .blend = false, .use = pointSet<kSel1, kSel2, false>},
  {.tex = kPoint,  .colour = kSel1,  .alpha = kSel2, .blend = true,  .use = pointSet<kSel1, kSel2, true>},
  {.tex = kPoint,  .colour = kSel1,  .alpha = kMod,  .blend = false, .use = pointSet<kSel1, kMod, false>},
  {.tex = kPoint,  .colour = kSel1,  .alpha = kMod,  .blend = true,  .use = pointSet<kSel1, kMod, true>},
  {.tex = kPoint,  .colour = kSel2,  .alpha = kSel1, .blend = false, .use = pointSet<kSel2, kSel1, false>},
  {.tex = kPoint,  .colour = kSel2,  .alpha = kSel1, .blend = true,  .use = pointSet<kSel2, kSel1, true>},
  {.tex = kPoint,  .colour = kSel2,  .alpha = kSel2, .blend = false, .use = pointSet<kSel2, kSel2, false>},
  {.tex = kPoint,  .colour = kSel2,  .alpha = kSel2, .blend = true,  .use = pointSet<kSel2, kSel2, true>},
  {.tex = kPoint,  .colour = kSel2,  .alpha = kMod,  .blend = false, .use = pointSet<kSel2, kMod, false>},
  {.tex = kPoint,  .colour = kSel2,  .alpha = kMod,  .blend = true,  .use = pointSet<kSel2, kMod, true>},
  {.tex = kPoint,  .colour = kMod,   .alpha = kSel1, .blend = false, .use = pointSet<kMod, kSel1, false>},
  {.tex = kPoint,  .colour = kMod,   .alpha = kSel1, .blend = true,  .use = pointSet<kMod, kSel1, true>},
  {.tex = kPoint,  .colour = kMod,   .alpha = kSel2, .blend = false, .use = pointSet<kMod, kSel2, false>},
  {.tex = kPoint,  .colour = kMod,   .alpha = kSel2, .blend = true,  .use = pointSet<kMod, kSel2, true>},
  {.tex = kPoint,  .colour = kMod,   .alpha = kMod,  .blend = false, .use = pointSet<kMod, kMod, false>},
  {.tex = kPoint,  .colour = kMod,   .alpha = kMod,  .blend = true,  .use = pointSet<kMod, kMod, true>},
  {.tex = kPoint,  .colour = kMod2x, .alpha = kSel1, .blend = false, .use = pointSet<kMod2x, kSel1, false>},
  {.tex = kPoint,  .colour = kMod2x, .alpha = kSel1, .blend = true,  .use = pointSet<kMod2x, kSel1, true>},
  {.tex = kPoint,  .colour = kMod2x, .alpha = kSel2, .blend = false, .use = pointSet<kMod2x, kSel2, false>},
  {.tex = kPoint,  .colour = kMod2x, .alpha = kSel2, .blend = true,  .use = pointSet<kMod2x, kSel2, true>},
  {.tex = kPoint,  .colour = kMod2x, .alpha = kMod,  .blend = false, .use = pointSet<kMod2x, kMod, false>},
  {.tex = kPoint,  .colour = kMod2x, .alpha = kMod,  .blend = true,  .use = pointSet<kMod2x, kMod, true>},
  {.tex = kLinear, .colour = kSel1,  .alpha = kSel1, .blend = false, .use = linearSet<kSel1, kSel1, false>},
  {.tex = kLinear, .colour = kSel1,  .alpha = kSel1, .blend = true,  .use = linearSet<kSel1, kSel1, true>},
  {.tex = kLinear, .colour = kSel1,  .alpha = kSel2, .blend = false, .use = linearSet<kSel1, kSel2, false>},
  {.tex = kLinear, .colour = kSel1,  .alpha = kSel2, .blend = true,  .use = linearSet<kSel1, kSel2, true>},
  {.tex = kLinear, .colour = kSel1,  .alpha = kMod,  .blend = false, .use = linearSet<kSel1, kMod, false>},
  {.tex = kLinear, .colour = kSel1,  .alpha = kMod,  .blend = true,  .use = linearSet<kSel1, kMod, true>},
  {.tex = kLinear, .colour = kSel2,  .alpha = kSel1, .blend = false, .use = linearSet<kSel2, kSel1, false>},
  {.tex = kLinear, .colour = kSel2,  .alpha = kSel1, .blend = true,  .use = linearSet<kSel2, kSel1, true>},
  {.tex = kLinear, .colour = kSel2,  .alpha = kSel2, .blend = false, .use = linearSet<kSel2, kSel2, false>},
  {.tex = kLinear, .colour = kSel2,  .alpha = kSel2, .blend = true,  .use = linearSet<kSel2, kSel2, true>},
  {.tex = kLinear, .colour = kSel2,  .alpha = kMod,  .blend = false, .use = linearSet<kSel2, kMod, false>},
  {.tex = kLinear, .colour = kSel2,  .alpha = kMod,  .blend = true,  .use = linearSet<kSel2, kMod, true>},
  {.tex = kLinear, .colour = kMod,   .alpha = kSel1, .blend = false, .use = linearSet<kMod, kSel1, false>},
  {.tex = kLinear, .colour = kMod,   .alpha = kSel1, .blend = true,  .use = linearSet<kMod, kSel1, true>},
  {.tex = kLinear, .colour = kMod,   .alpha = kSel2, .blend = false, .use = linearSet<kMod, kSel2, false>},
  {.tex = kLinear, .colour = kMod,   .alpha = kSel2, .blend = true,  .use = linearSet<kMod, kSel2, true>},
  {.tex = kLinear, .colour = kMod,   .alpha = kMod,  .blend = false, .use = linearSet<kMod, kMod, false>},
  {.tex = kLinear, .colour = kMod,   .alpha = kMod,  .blend = true,  .use = linearSet<kMod, kMod, true>},
  {.tex = kLinear, .colour = kMod2x, .alpha = kSel1, .blend = false, .use = linearSet<kMod2x, kSel1, false>},
  {.tex = kLinear, .colour = kMod2x, .alpha = kSel1, .blend = true,  .use = linearSet<kMod2x, kSel1, true>},
  {.tex = kLinear, .colour = kMod2x, .alpha = kSel2, .blend = false, .use = linearSet<kMod2x, kSel2, false>},
  {.tex = kLinear, .colour = kMod2x, .alpha = kSel2, .blend = true,  .use = linearSet<kMod2x, kSel2, true>},
  {.tex = kLinear, .colour = kMod2x, .alpha = kMod,  .blend = false, .use = linearSet<kMod2x, kMod, false>},
  {.tex = kLinear, .colour = kMod2x, .alpha = kMod,  .blend = true,  .use = linearSet<kMod2x, kMod, true>},
};
// clang-format on

}  // namespace

// 72 rows: every combination of the three texture modes, the four colour operations, the alpha
// operations kSel1, kSel2 and kMod, and blending off or on.
constinit const KernelRows kKernelRowsAvx2{kRows, int(std::size(kRows))};

}  // namespace zqdisplay
