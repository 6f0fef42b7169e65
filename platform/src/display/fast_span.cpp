/*
 * Fills horizontal spans of 32-bit pixels for a narrow set of fixed-function raster states, using
 * SSE2 kernels specialised at compile time for texture mode (none, point, bilinear), colour
 * operation, alpha operation and source-alpha blending. chooseFastKernel checks a RasterState and
 * maps it to those codes. It then returns a FastKernels set from a table that joins this file's
 * SSE2 rows with AVX2 and AVX-512 rows, where the processor and the width set through
 * zqDisplaySetKernelWidth allow. Each kernel reads a FastSpan: 16.16 texture coordinates u, v with
 * steps du, dv, the destination and pixel count, a constant diffuse colour and an alpha OR mask
 * for texels. The special-case kernels reuse the general kernel's lane arithmetic (mul8, ops,
 * blendOver, lerp16 with 8-bit weights), and the row kernel keeps its vertically filtered columns
 * in a per-thread buffer.
 */
#include "display/fast_span.h"
#include "display/span_ops.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "zqplatform/display_hooks.h"

namespace zqdisplay {

namespace {

// round(a * b / 255): with t = a * b + 128, (t + (t >> 8)) >> 8 equals (t * 257) >> 16.
inline __m128i mul8(__m128i a, __m128i b) {
  // Both inputs are at most 255, so a * b + 128 is at most 65153 and fits an unsigned 16-bit lane;
  // the high half of the product with 257 does the shift. Example: 255 * 255 gives t = 65153, and
  // (65153 * 257) >> 16 = 255.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// One texture operation over whole registers, with texture lanes t and diffuse lanes d in 0..255:
// kSel1 takes t, kSel2 takes d, kMod their rounded product, kMod2x twice that clamped to 255, e.g.
// 200 and 200 give 157, doubled 314, clamped to 255.
template <int O>
inline __m128i op(__m128i t, __m128i d) {
  if constexpr (O == kSel1) return t;
  if constexpr (O == kSel2) return d;
  if constexpr (O == kMod) return mul8(t, d);
  if constexpr (O == kMod2x) return _mm_min_epi16(_mm_slli_epi16(mul8(t, d), 1), _mm_set1_epi16(255));
}

// Lanes 3 and 7, where a widened pixel keeps its top byte, the alpha that blendOver and
// chooseFastKernel read.
inline __m128i alphaLanes() { return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0); }

// Colour operation in the colour lanes, alpha operation in the alpha lanes. When both
// modulate, the product is taken once and doubled only in the colour lanes.
template <int C, int A>
inline __m128i ops(__m128i t, __m128i d) {
  if constexpr ((C == kMod || C == kMod2x) && A == kMod) {
    const __m128i m = mul8(t, d);
    if constexpr (C == kMod) return m;
    // m plus m with its alpha lanes cleared doubles only the colour lanes; the min clamps those to
    // 255 and leaves the alpha lanes, already at most 255, as they are.
    return _mm_min_epi16(_mm_add_epi16(m, _mm_andnot_si128(alphaLanes(), m)), _mm_set1_epi16(255));
  } else {
    // Otherwise both operations run on the whole register and the alpha mask picks each lane's
    // result.
    return _mm_or_si128(_mm_andnot_si128(alphaLanes(), op<C>(t, d)),
                        _mm_and_si128(alphaLanes(), op<A>(t, d)));
  }
}

// Source pixels s over destination pixels dd by the source's alpha, both in 16-bit lanes (one or
// two pixels); without B the source as it is. The two rounded terms never exceed 255 together.
template <bool B>
inline __m128i blendOver(__m128i s, __m128i dd) {
  if constexpr (B) {
    // Broadcasts lane 3 over the low four lanes and lane 7 over the high four, so each pixel is
    // weighted by its own alpha.
    const __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    // Example: source 200 at alpha 128 over destination 100 gives mul8(200, 128) = 100 plus
    // mul8(100, 127) = 50, so 150.
    s = _mm_add_epi16(mul8(s, al), mul8(dd, _mm_sub_epi16(_mm_set1_epi16(255), al)));
  }
  return s;
}

// What blending a step comes to: where every alpha is 255 the blend gives the source, where
// every alpha is 0 the destination, to the bit (the rounded products of 255 and 0 are exact).
enum class Cover { kSome, kOpaque, kClear };
// Takes the halves of up to four widened pixels; for two pixels the same register is passed twice.
// The OR of the alpha lanes is zero only if every alpha is 0, and the AND is 255 only if every
// alpha is 255, since no lane exceeds 255.
inline Cover cover(__m128i lo, __m128i hi) {
  // The mask bits of the alpha lanes' bytes.
  constexpr int kAlpha = 0xC0C0;
  if ((_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(lo, hi), _mm_setzero_si128())) & kAlpha) == kAlpha)
    return Cover::kClear;
  if ((_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(lo, hi), _mm_set1_epi16(255))) & kAlpha) == kAlpha)
    return Cover::kOpaque;
  return Cover::kSome;
}

// One destination pixel in 16-bit lanes (low half).
inline __m128i widen1(uint32_t px) {
  // Zero-extends the four bytes of px into lanes 0..3; the upper lanes are zero.
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(px)), _mm_setzero_si128());
}

// One source pixel in 16-bit lanes: blended over (or written to) *dst.
template <bool B>
inline void finish1(__m128i s, uint32_t* dst) {
  // Always blends when B is set, without the cover test of finish2 and finish4; the result is the
  // same because those shortcuts are exact.
  if constexpr (B) s = blendOver<B>(s, widen1(*dst));
  *dst = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(s, _mm_setzero_si128())));
}

// Two source pixels in 16-bit lanes: blended over (or written to) dst[0..1].
template <int C, int A, bool B>
inline void finish2(__m128i t, __m128i d, uint32_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  __m128i s = ops<C, A>(t, d);
  // Without blending the result is written as it is, so the destination is never read.
  const Cover c = B ? cover(s, s) : Cover::kOpaque;
  // Every alpha is 0, so the blend would return the destination unchanged and nothing is stored.
  if (c == Cover::kClear) return;
  if (c == Cover::kSome)
    s = blendOver<B>(s, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)), zero));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(s, zero));
}

// Four source pixels as bytes.
template <int C, int A, bool B>
inline void finish4(__m128i t, __m128i d, uint32_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  // t holds four pixels as bytes; each half widens to two pixels of 16-bit lanes, matching d,
  // which carries the diffuse colour twice.
  __m128i lo = ops<C, A>(_mm_unpacklo_epi8(t, zero), d), hi = ops<C, A>(_mm_unpackhi_epi8(t, zero), d);
  const Cover c = B ? cover(lo, hi) : Cover::kOpaque;
  if (c == Cover::kClear) return;
  if (c == Cover::kSome) {
    // Unaligned load and store, since dst may start at any pixel.
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    lo = blendOver<B>(lo, _mm_unpacklo_epi8(px, zero));
    hi = blendOver<B>(hi, _mm_unpackhi_epi8(px, zero));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
}

// One bilinear sample as four 16-bit lanes (low half).
template <bool Wrap>
inline __m128i bilinear(const FastSpan& f, int32_t u, int32_t v) {
  // u and v are 16.16 fixed point: the high half picks the texel, bits 8..15 are the 8-bit filter
  // weight and the low 8 bits are dropped.
  const int x0 = u >> 16, y0 = v >> 16;
  const uint32_t* r0 = f.tex + y0 * f.stride;
  const __m128i zero = _mm_setzero_si128();
  const __m128i aor = _mm_set1_epi32(int(f.alphaOr));
  __m128i top, bot;
  if constexpr (Wrap) {
    // The right and lower neighbours wrap to column 0 and row 0 at the texture's edge, so each of
    // the four texels is fetched on its own.
    const int x1 = x0 + 1 == f.width ? 0 : x0 + 1, y1 = y0 + 1 == f.height ? 0 : y0 + 1;
    const uint32_t* r1 = f.tex + y1 * f.stride;
    top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(r0[x0])), _mm_cvtsi32_si128(int(r0[x1])));
    bot = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(r1[x0])), _mm_cvtsi32_si128(int(r1[x1])));
  } else {
    // One 8-byte load takes texels x0 and x0 + 1 of a row, and the next row is read as well, so x0
    // + 1 and y0 + 1 must lie inside the texture.
    top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x0));
    bot = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + f.stride + x0));
  }
  // alphaOr is ORed into every texel before filtering, so the bits it sets are set in all four
  // texels.
  top = _mm_unpacklo_epi8(_mm_or_si128(top, aor), zero);
  bot = _mm_unpacklo_epi8(_mm_or_si128(bot, aor), zero);
  const __m128i wy = _mm_set1_epi16(short((v >> 8) & 255));
  const __m128i iwy = _mm_sub_epi16(_mm_set1_epi16(256), wy);
  // Vertical lerp of both texels at once; the weights sum to 256, so each sum is at most 255 * 256
  // = 65280 and fits an unsigned lane. Example: top 200, bottom 100, wy 64 gives (200 * 192 + 100
  // * 64) >> 8 = 175.
  __m128i col = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, iwy), _mm_mullo_epi16(bot, wy)), 8);
  const __m128i wx = _mm_set1_epi16(short((u >> 8) & 255));
  const __m128i iwx = _mm_sub_epi16(_mm_set1_epi16(256), wx);
  // The right texel's lanes are shifted down into the low half and lerped with the left, leaving
  // the sample in lanes 0..3.
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(col, iwx), _mm_mullo_epi16(_mm_srli_si128(col, 8), wx)),
                        8);
}

template <int T, bool Wrap>
inline __m128i texel(const FastSpan& f, int32_t u, int32_t v) {
  if constexpr (T == kLinear) {
    return bilinear<Wrap>(f, u, v);
  } else {
    // Without a linear texture the texture argument is 255 in every lane: kSel1 then gives opaque
    // white, and kMod gives the diffuse colour unchanged, as the rounded product with 255 is
    // exact.
    return _mm_set1_epi16(255);
  }
}

// The general kernel: two pixels per step, each sampled at its own position, then one more if n is
// odd. With kNoTex no position is stepped, so its wrap and inside instances behave alike.
template <int T, int C, int A, bool B, bool Wrap>
void kernel(const FastSpan& f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(int(f.diffuse)), zero);
  int32_t u = f.u, v = f.v;
  // Texture size in 16.16 units, the bounds handed to wrapStep.
  const int32_t lu = f.width << 16, lv = f.height << 16;
  auto step = [&]() {
    if constexpr (T != kNoTex) {
      if constexpr (Wrap) {
        u = wrapStep(u, f.du, lu);
        v = wrapStep(v, f.dv, lv);
      } else {
        u += f.du;
        v += f.dv;
      }
    }
  };
  uint32_t* dst = f.dst;
  const int n = f.n;
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128i t0 = texel<T, Wrap>(f, u, v);
    step();
    const __m128i t1 = texel<T, Wrap>(f, u, v);
    step();
    // Joins the low halves of the two samples, first pixel in lanes 0..3, as finish2 expects.
    finish2<C, A, B>(_mm_unpacklo_epi64(t0, t1), d, dst + i);
  }
  if (i < n) finish1<B>(ops<C, A>(texel<T, Wrap>(f, u, v), d), dst + i);
}

// 16-bit lanes of (a * (256 - w) + b * w) >> 8, the filter's lerp.
inline __m128i lerp16(__m128i a, __m128i b, __m128i iw, __m128i w) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w)), 8);
}

// Weights of two pixels: four lanes of a's, four of b's.
inline __m128i weights2(int32_t a, int32_t b) {
  // Puts a's 8-bit weight in bits 0..15 and b's in bits 16..31; the two unpacks repeat each four
  // times. Example: a = 0x00018000 and b = 0x00024000 give four lanes of 128, then four of 64.
  __m128i w = _mm_cvtsi32_si128(int(((a >> 8) & 255) | (((b >> 8) & 255) << 16)));
  w = _mm_unpacklo_epi16(w, w);
  return _mm_unpacklo_epi32(w, w);
}

// Bilinear samples that need no wrapping, two pixels a step: the left texels of both pixels
// share one register and the right texels another, so each lerp serves two pixels. Same
// arithmetic as `bilinear` (vertical, then horizontal, 8-bit weights).
template <int C, int A, bool B>
void linearInside(const FastSpan& f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(int(f.diffuse)), zero);
  const __m128i c256 = _mm_set1_epi16(256);
  const __m128i aor = _mm_set1_epi32(int(f.alphaOr));
  const uint32_t* tex = f.tex;
  const int stride = f.stride;
  const int32_t du = f.du, dv = f.dv;
  int32_t u = f.u, v = f.v;
  uint32_t* dst = f.dst;
  const int n = f.n;
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    // u1, v1 is the second pixel's position; u and v advance by two steps below, before the
    // filtering that no longer needs them.
    const int32_t u1 = u + du, v1 = v + dv;
    const uint32_t* p0 = tex + (v >> 16) * stride + (u >> 16);
    const uint32_t* p1 = tex + (v1 >> 16) * stride + (u1 >> 16);
    // Interleaving the two 8-byte loads puts both pixels' left texels in the low 64 bits and both
    // right texels in the high 64, so one widen gives a left pair.
    const __m128i top =
        _mm_or_si128(_mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1))),
                     aor);
    const __m128i bot =
        _mm_or_si128(_mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + stride)),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + stride))),
                     aor);
    // Per-pixel weights laid out like the texels: the first pixel in lanes 0..3, the second in
    // 4..7.
    const __m128i wy = weights2(v, v1), iwy = _mm_sub_epi16(c256, wy);
    const __m128i wx = weights2(u, u1), iwx = _mm_sub_epi16(c256, wx);
    u = u1 + du;
    v = v1 + dv;
    const __m128i L = lerp16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bot, zero), iwy, wy);
    const __m128i R = lerp16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bot, zero), iwy, wy);
    finish2<C, A, B>(lerp16(L, R, iwx, wx), d, dst + i);
  }
  if (i < n) {
    // An odd last pixel goes through the general kernel on a one-pixel copy of the span, at the
    // stepped position and without wrapping.
    FastSpan last = f;
    last.u = u;
    last.v = v;
    last.dst = dst + i;
    last.n = 1;
    kernel<kLinear, C, A, B, false>(last);
  }
}

// Floor of the bytewise mean: (a * 128 + b * 128) >> 8, the lerp at weight one half.
inline __m128i halfway(__m128i a, __m128i b) {
  // a AND b plus half of a XOR b is floor((a + b) / 2) with no carry out of a byte; the 16-bit
  // shift moves a bit of each high byte into the low byte below, and the 0x7F mask clears it.
  // Example: 3 and 6 give 2 + (5 >> 1) = 4.
  return _mm_add_epi8(_mm_and_si128(a, b),
                      _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), _mm_set1_epi8(0x7F)));
}

// Texels mapped one to one at a fixed offset (du exactly one texel, dv zero): the weights
// are the same at every pixel, four pixels a step from plain row loads.
template <int C, int A, bool B>
void linearConst(const FastSpan& f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(int(f.diffuse)), zero);
  const __m128i aor = _mm_set1_epi32(int(f.alphaOr));
  // One fraction serves the whole span, since du is a whole texel and dv is zero.
  const int wxs = (f.u >> 8) & 255, wys = (f.v >> 8) & 255;
  const __m128i wx = _mm_set1_epi16(short(wxs)), iwx = _mm_set1_epi16(short(256 - wxs));
  const __m128i wy = _mm_set1_epi16(short(wys)), iwy = _mm_set1_epi16(short(256 - wys));
  const RowPair rows = rowPair(f);
  // Four texels from p onward, unaligned, with the alpha mask ORed in.
  auto load = [&](const uint32_t* p) {
    return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), aor);
  };
  auto one = [&](uint32_t p) {
    return _mm_unpacklo_epi8(_mm_or_si128(_mm_cvtsi32_si128(int(p)), aor), zero);
  };
  // One pixel from its four texels.
  auto pixel = [&](uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t* dst) {
    const __m128i l = lerp16(one(tl), one(bl), iwy, wy), r = lerp16(one(tr), one(br), iwy, wy);
    finish1<B>(ops<C, A>(lerp16(l, r, iwx, wx), d), dst);
  };
  // The first callback gets runs of columns, with pointers into both rows and a destination
  // offset; the second gets single pixels as four texels and their offset.
  forOneToOneRuns(
      f.u >> 16, f.n, f.width, rows.top, rows.bottom,
      [&](const uint32_t* r0, const uint32_t* r1, int at, int n) {
        uint32_t* dst = f.dst + at;
        int i = 0;
        // At weight 128 in both directions lerp16 is exactly the floor mean, so the bytewise
        // halfway gives the same bytes for four pixels without widening.
        if (wxs == 128 && wys == 128) {
          for (; i + 4 <= n; i += 4) {
            // Loads from column i and column i + 1 give each pixel's left and right texels, so
            // each row must be readable one texel past the run's last pixel.
            const __m128i l = halfway(load(r0 + i), load(r1 + i)),
                          r = halfway(load(r0 + i + 1), load(r1 + i + 1));
            finish4<C, A, B>(halfway(l, r), d, dst + i);
          }
        } else {
          for (; i + 4 <= n; i += 4) {
            // t1 and b1 are the same rows shifted one texel, the right neighbours of t0 and b0;
            // each half of the four pixels is filtered and finished as a pair.
            const __m128i t0 = load(r0 + i), b0 = load(r1 + i), t1 = load(r0 + i + 1), b1 = load(r1 + i + 1);
            const __m128i l0 = lerp16(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(b0, zero), iwy, wy);
            const __m128i l1 = lerp16(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(b0, zero), iwy, wy);
            const __m128i q0 = lerp16(_mm_unpacklo_epi8(t1, zero), _mm_unpacklo_epi8(b1, zero), iwy, wy);
            const __m128i q1 = lerp16(_mm_unpackhi_epi8(t1, zero), _mm_unpackhi_epi8(b1, zero), iwy, wy);
            finish2<C, A, B>(lerp16(l0, q0, iwx, wx), d, dst + i);
            finish2<C, A, B>(lerp16(l1, q1, iwx, wx), d, dst + i + 2);
          }
        }
        // The fewer than four pixels left are done one at a time from the same row pointers.
        for (; i < n; ++i) pixel(r0[i], r0[i + 1], r1[i], r1[i + 1], dst + i);
      },
      [&](uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int at) { pixel(tl, tr, bl, br, f.dst + at); });
}

// The vertically filtered texels of one row pair, in 16-bit lanes (one thread's spans).
constexpr int kRowPairMax = 4096;
// Four 16-bit lanes per texel column, plus two spare columns; each lookup in linearRow reads a
// column and the one after it. Being thread_local, each thread fills its own copy.
alignas(16) thread_local uint16_t g_rowPair[(kRowPairMax + 2) * 4];

// A span along a texel row (dv zero) that magnifies or keeps the size: the row pair is
// filtered vertically once per texel column (wrapped into the texture), then each pixel
// lerps two neighbours of that row.
template <int C, int A, bool B>
void linearRow(const FastSpan& f) {
  // In pieces, so that each piece's columns fit the buffer.
  if (drawInPieces(f, kRowPairMax / 2, linearRow<C, A, B>)) return;
  const int n = f.n;
  int lo, cols;
  // rowColumns gives the first texel column lo and the number of columns cols the span reads; slot
  // 0 of the buffer stands for column lo.
  rowColumns(f, lo, cols);
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(int(f.diffuse)), zero);
  const __m128i aor = _mm_set1_epi32(int(f.alphaOr));
  const __m128i c256 = _mm_set1_epi16(256);
  const int wys = (f.v >> 8) & 255;
  const __m128i wy = _mm_set1_epi16(short(wys)), iwy = _mm_set1_epi16(short(256 - wys));
  const RowPair rows = rowPair(f);
  const uint32_t *r0 = rows.top, *r1 = rows.bottom;
  uint16_t* V = g_rowPair;
  // Filters each texel column once: forWrappedColumns hands runs of count columns starting at
  // texel x, stored from slot at, two columns per 128-bit store and an odd last one in 64 bits.
  forWrappedColumns(lo, cols, f.width, [&](int at, int x, int count) {
    const uint32_t *t0 = r0 + x, *b0 = r1 + x;
    uint16_t* out = V + 4 * at;
    int k = 0;
    for (; k + 2 <= count; k += 2) {
      const __m128i t = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t0 + k)), aor);
      const __m128i b = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b0 + k)), aor);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k),
                       lerp16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), iwy, wy));
    }
    if (k < count) {
      const __m128i t = _mm_or_si128(_mm_cvtsi32_si128(int(t0[k])), aor);
      const __m128i b = _mm_or_si128(_mm_cvtsi32_si128(int(b0[k])), aor);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * k),
                       lerp16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), iwy, wy));
    }
  });
  const int32_t du = f.du;
  // Rebases u so its integer part indexes the buffer. Example: f.u of 5.25 texels with lo 5 gives
  // u = 0x4000, slot 0 at weight 64.
  int32_t u = f.u - (lo << 16);
  uint32_t* dst = f.dst;
  // Eight lanes from slot p >> 16: that column's filtered texel and the next column's.
  auto pair = [&](int32_t p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(V + 4 * (p >> 16))); };
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const int32_t u1 = u + du;
    const __m128i a = pair(u), b = pair(u1);
    const __m128i w = weights2(u, u1), iw = _mm_sub_epi16(c256, w);
    // The 64-bit unpacks put both pixels' left columns in one register and their right columns in
    // the other, matching the layout of weights2.
    finish2<C, A, B>(lerp16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b), iw, w), d, dst + i);
    u = u1 + du;
  }
  if (i < n) {
    const __m128i a = pair(u);
    const __m128i w = _mm_set1_epi16(short((u >> 8) & 255)), iw = _mm_sub_epi16(c256, w);
    // Shifting by 8 bytes brings the right column into the low half for the odd last pixel.
    finish1<B>(ops<C, A>(lerp16(a, _mm_srli_si128(a, 8), iw, w), d), dst + i);
  }
}

// No texture: the source colour is the same at every pixel, so blending leaves one product
// per pixel; four pixels a step.
template <int C, int A>
void flatBlend(const FastSpan& f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(int(f.diffuse)), zero);
  const __m128i c255 = _mm_set1_epi16(255);
  // The source is ops applied to a texture of 255 and is the same at every pixel; d repeats the
  // diffuse for two pixels, so s covers two pixels.
  const __m128i s = ops<C, A>(c255, d);
  const __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  // src is the source times its alpha and ia the destination weight, both fixed for the span, so
  // each pixel takes src + mul8(dst, 255 - alpha), the sum blendOver forms.
  const __m128i src = mul8(s, al), ia = _mm_sub_epi16(c255, al);
  uint32_t* dst = f.dst;
  const int n = f.n;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = _mm_add_epi16(src, mul8(_mm_unpacklo_epi8(px, zero), ia));
    const __m128i hi = _mm_add_epi16(src, mul8(_mm_unpackhi_epi8(px, zero), ia));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) {
    const __m128i px = _mm_cvtsi32_si128(int(dst[i]));
    const __m128i r = _mm_add_epi16(src, mul8(_mm_unpacklo_epi8(px, zero), ia));
    dst[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, zero)));
  }
}

// Point samples at any position, four pixels a step: the texels are fetched one by one along
// the walk and finished together.
template <int C, int A, bool B, bool Wrap>
void point(const FastSpan& f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(int(f.diffuse)), zero);
  const __m128i aor = _mm_set1_epi32(int(f.alphaOr));
  const int32_t lu = f.width << 16, lv = f.height << 16;
  int32_t u = f.u, v = f.v;
  auto next = [&]() {
    // Reads the texel at the current position and then steps, so the first pixel uses f.u, f.v;
    // without Wrap the span must keep every position inside the texture.
    const uint32_t px = f.tex[(v >> 16) * f.stride + (u >> 16)];
    if constexpr (Wrap) {
      u = wrapStep(u, f.du, lu);
      v = wrapStep(v, f.dv, lv);
    } else {
      u += f.du;
      v += f.dv;
    }
    return px;
  };
  uint32_t* dst = f.dst;
  const int n = f.n;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    // Each declarator's initializer is evaluated in order, so a, b, c and e are successive pixels.
    const uint32_t a = next(), b = next(), c = next(), e = next();
    finish4<C, A, B>(_mm_or_si128(_mm_setr_epi32(int(a), int(b), int(c), int(e)), aor), d, dst + i);
  }
  for (; i < n; ++i) finish1<B>(ops<C, A>(widen1(next() | f.alphaOr), d), dst + i);
}

// Point samples mapped one to one (du exactly one texel, dv zero): each run of the row is read
// straight from the texture, four pixels a step, with no positions stepped per pixel.
template <int C, int A, bool B>
void pointCopy(const FastSpan& f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(int(f.diffuse)), zero);
  const __m128i aor = _mm_set1_epi32(int(f.alphaOr));
  // dv is zero, so one texture row serves the whole span.
  const uint32_t* row = f.tex + (f.v >> 16) * f.stride;
  // forWrappedColumns splits the span into runs of count texel columns starting at x, written from
  // destination offset at.
  forWrappedColumns(f.u >> 16, f.n, f.width, [&](int at, int x, int count) {
    const uint32_t* src = row + x;
    uint32_t* dst = f.dst + at;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      const __m128i t = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), aor);
      // Selecting the texture for colour and alpha without blending leaves the masked texels
      // unchanged, so they are stored without widening.
      if constexpr (C == kSel1 && A == kSel1 && !B)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), t);
      else
        finish4<C, A, B>(t, d, dst + i);
    }
    for (; i < count; ++i) finish1<B>(ops<C, A>(widen1(src[i] | f.alphaOr), d), dst + i);
  });
}

// The kernels of one state, by texture mode.
template <int C, int A>
constexpr FastKernels flatSet{.wrap = kernel<kNoTex, C, A, false, true>,
                              .inside = kernel<kNoTex, C, A, false, false>};
// No texture with blending: flatBlend serves both members, as there are no positions to wrap;
// flatSet above covers the same states without blending.
template <int C, int A>
constexpr FastKernels flatBlendSet{.wrap = flatBlend<C, A>, .inside = flatBlend<C, A>};
// Point sampling has no row kernel; one-to-one spans copy straight from the texture row.
template <int C, int A, bool B>
constexpr FastKernels pointSet{
    .wrap = point<C, A, B, true>, .inside = point<C, A, B, false>, .oneToOne = pointCopy<C, A, B>};
// Bilinear sets fill all four members: wrap uses the general kernel, inside the two-pixel kernel,
// oneToOne the fixed-weight kernel and row the column-buffer kernel. The table below lists each
// texture mode, colour op, alpha op and blend flag once, with no kMod2x alpha.
template <int C, int A, bool B>
constexpr FastKernels linearSet{.wrap = kernel<kLinear, C, A, B, true>,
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

int opCode(DWORD op) {
  // Maps a texture operation to the kernels' op codes, or -1 for one they lack, which
  // chooseFastKernel rejects.
  switch (op) {
    case D3DTOP_SELECTARG1:
      return kSel1;
    case D3DTOP_SELECTARG2:
      return kSel2;
    case D3DTOP_MODULATE:
      return kMod;
    case D3DTOP_MODULATE2X:
      return kMod2x;
    default:
      return -1;
  }
}

// Diffuse and current are both accepted for the second argument; the kernels use the span's
// diffuse colour for either.
bool isDiffuse(DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; }

// Widest vector width in bits that selection may use: AVX2 kernels need at least 256, AVX-512 ones
// at least 512.
std::atomic<int> g_width{512};

// The table's rows by state, per instruction set: null where a set has no row.
struct KernelIndex {
  // Pointers to the rows' use members, which have static storage; every entry starts null.
  const FastKernels* at[3][3][4][3][2] = {};  // instruction set, texture, colour, alpha, blend
};

KernelIndex indexRows() {
  KernelIndex x;
  // Instruction sets in order SSE2, AVX2, AVX-512, which is the first index of the table.
  const KernelRows* parts[] = {&kKernelRowsSse2, &kKernelRowsAvx2, &kKernelRowsAvx512};
  for (int isa = 0; isa < 3; ++isa)
    for (int i = 0; i < parts[isa]->count; ++i) {
      const KernelRow& r = parts[isa]->rows[i];
      // A later row with the same state in one set replaces an earlier one.
      x.at[isa][r.tex][r.colour][r.alpha][r.blend] = &r.use;
    }
  return x;
}

// The SSE2 row, overlaid by the wider sets' non-null kernels where the processor has them and the
// kernel width allows.
FastKernels tableKernels(int tex, int c, int a, bool blend) {
  // The index and processor checks are computed once, on the first call; the width is read at
  // every call, so a new width applies to kernels chosen afterwards.
  static const KernelIndex index = indexRows();
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // AVX-512 kernels need AVX2 and the F, BW and VL extensions.
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  const int width = g_width.load(std::memory_order_relaxed);
  // Example: on an AVX-512 processor at width 256, use is {true, true, false}, so AVX2 kernels
  // overlay SSE2 ones and AVX-512 ones are skipped.
  const bool use[3] = {true, avx2 && width >= 256, avx512 && width >= 512};
  FastKernels k;
  for (int isa = 0; isa < 3; ++isa) {
    const FastKernels* w = use[isa] ? index.at[isa][tex][c][a][blend] : nullptr;
    if (!w) continue;
    // Member by member, so a wider set can replace some kernels and keep the narrower set's
    // others; later sets win.
    if (w->wrap) k.wrap = w->wrap;
    if (w->inside) k.inside = w->inside;
    if (w->oneToOne) k.oneToOne = w->oneToOne;
    if (w->row) k.row = w->row;
  }
  return k;
}

}  // namespace

// The SSE2 table and its row count, read by indexRows as the first instruction set.
constinit const KernelRows kKernelRowsSse2{kRows, int(std::size(kRows))};

// Returns an empty set when the state is outside what the kernels do; otherwise the texture mode,
// colour op, alpha op and blend flag pick the kernels. Only a constant diffuse colour is handled,
// passed in diffuse.
FastKernels chooseFastKernel(const RasterState& s, bool textured, bool linear, bool constDiffuse,
                             uint32_t diffuse) {
  // Rejects per-vertex diffuse, specular and any alpha test other than always.
  if (!constDiffuse || s.specularEnable || (s.alphaTest && s.alphaFunc != D3DCMP_ALWAYS)) return {};
  // The kernels neither test nor write depth.
  if (s.zbuf && (s.zTest || s.zWrite)) return {};
  // Textured spans with clamp addressing on either axis are rejected; the kernels either wrap or
  // stay inside the texture.
  if (textured && (s.addressU == D3DTADDRESS_CLAMP || s.addressV == D3DTADDRESS_CLAMP)) return {};
  if (s.colorArg1 != D3DTA_TEXTURE || !isDiffuse(s.colorArg2) || s.alphaArg1 != D3DTA_TEXTURE ||
      !isDiffuse(s.alphaArg2))
    return {};
  const int c = opCode(s.colorOp), a = opCode(s.alphaOp);
  // Alpha has no kMod2x kernels, and the index's alpha dimension has only three entries.
  if (c < 0 || a < 0 || a == kMod2x) return {};
  bool blend = false;
  if (s.blend) {
    DWORD sb = s.srcBlend, db = s.destBlend;
    // Both-source-alpha means source alpha for the source and inverse source alpha for the
    // destination, whatever destBlend holds.
    if (sb == D3DBLEND_BOTHSRCALPHA) sb = D3DBLEND_SRCALPHA, db = D3DBLEND_INVSRCALPHA;
    // Source alpha over inverse source alpha is the one blend the kernels do; one and zero is a
    // plain write; any other pair is rejected.
    if (sb == D3DBLEND_SRCALPHA && db == D3DBLEND_INVSRCALPHA)
      blend = true;
    else if (!(sb == D3DBLEND_ONE && db == D3DBLEND_ZERO))
      return {};
    // Fully opaque results need no blending.
    const bool texOpaque = !textured || s.texAlphaOr == 0xFF000000u;
    // Without a texture the kernels use 255 for the texture argument, so it counts as opaque.
    const bool difOpaque = (diffuse >> 24) == 255;
    // When the chosen alpha's inputs are all 255, every pixel's alpha is 255 (mul8(255, 255) = 255
    // for kMod), and blending at 255 returns the source exactly, so the non-blending kernels are
    // picked.
    if ((a == kSel1 && texOpaque) || (a == kSel2 && difOpaque) || (a == kMod && texOpaque && difOpaque))
      blend = false;
  }
  // Texture mode: none when untextured, bilinear when linear is set, otherwise point.
  return tableKernels(!textured ? kNoTex : linear ? kLinear : kPoint, c, a, blend);
}

}  // namespace zqdisplay

// Sets the width tableKernels reads; kernel sets already returned by chooseFastKernel stay as they
// were.
void zqDisplaySetKernelWidth(int bits) { zqdisplay::g_width.store(bits); }
