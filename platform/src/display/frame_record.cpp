/*
 * Records one frame's clears and draws into flat pools of rectangles, vertices, validity flags and
 * indices, with a band per item bounding what it may write. damageSince compares two records item
 * by item, matching a common head and tail, and gathers the areas that may differ into a Bands
 * set. replay then redraws only the items whose band meets a damage band, clipping rows to it.
 * Separately, one global pending DeferredDraws is kept under a recursive lock, and it is flushed
 * when another device starts deferring or when a surface it uses is touched.
 */
#include "display/frame_record.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "zqplatform/display_hooks.h"

namespace zqdisplay {

namespace {

// Recursive, so a thread holding a DeferLock can still call flushDeferredDraws, which locks again.
std::recursive_mutex g_deferLock;
DeferredDraws* g_pending = nullptr;
std::atomic<bool> g_fullRedraw{false};

// A row of one colour: colours of four equal bytes (black, white) by memset, others four pixels
// a store.
void fillPixels(uint32_t* p, size_t n, uint32_t c) {
  // Equal bytes only: 0xFFFFFFFF gives 0xFF * 0x01010101 == c and takes memset, while 0xFF102030
  // gives 0x30303030 and takes the vector path.
  if ((c & 0xFFu) * 0x01010101u == c) {
    std::memset(p, int(c & 0xFFu), n * 4);
    return;
  }
  const __m128i v = _mm_set1_epi32(int(c));
  size_t i = 0;
  // Unaligned stores of four pixels; for n = 7 there is one store, and the tail loop writes the
  // last three pixels.
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
  for (; i < n; ++i) p[i] = c;
}

template <typename T>
bool sameSlice(const std::vector<T>& a, uint32_t fa, const std::vector<T>& b, uint32_t fb, uint32_t n) {
  // The n == 0 case returns before memcmp runs. The compare is bytewise, so a float -0 differs
  // from 0 and a NaN equals an identical NaN.
  return n == 0 || std::memcmp(a.data() + fa, b.data() + fb, sizeof(T) * n) == 0;
}

void rasterize(const RasterState& s, D3DPRIMITIVETYPE type, bool wire, const RasterVertex* vertices,
               const uint8_t* valid, const WORD* indices, DWORD n) {
  // With no index list, the i-th vertex is used in order.
  auto at = [&](DWORD i) -> DWORD { return indices ? indices[i] : i; };
  auto tri = [&](DWORD i0, DWORD i1, DWORD i2) {
    // A triangle with any invalid vertex is dropped whole.
    if (valid[i0] && valid[i1] && valid[i2]) drawTriangle(s, vertices[i0], vertices[i1], vertices[i2]);
  };
  auto line = [&](DWORD i0, DWORD i1) {
    if (valid[i0] && valid[i1]) drawLine(s, vertices[i0], vertices[i1]);
  };
  auto face = [&](DWORD i0, DWORD i1, DWORD i2) {
    if (!wire) return tri(i0, i1, i2);
    line(i0, i1);
    line(i1, i2);
    line(i2, i0);
  };
  switch (type) {
    case D3DPT_TRIANGLELIST:
      // Leftover vertices are ignored: n = 7 gives two triangles.
      for (DWORD i = 0; i + 2 < n; i += 3) face(at(i), at(i + 1), at(i + 2));
      break;
    case D3DPT_TRIANGLESTRIP:
      // The painter's quad: one span a row when its two triangles make a parallelogram.
      if (n == 4 && !wire && valid[at(0)] && valid[at(1)] && valid[at(2)] && valid[at(3)] &&
          drawParallelogram(s, vertices[at(0)], vertices[at(1)], vertices[at(2)], vertices[at(3)]))
        break;
      // Every other triangle is reversed so all keep the winding of the first.
      for (DWORD i = 0; i + 2 < n; ++i)
        if (i & 1)
          face(at(i + 1), at(i), at(i + 2));
        else
          face(at(i), at(i + 1), at(i + 2));
      break;
    case D3DPT_TRIANGLEFAN:
      // n = 5 gives (0,1,2), (0,2,3) and (0,3,4).
      for (DWORD i = 1; i + 1 < n; ++i) face(at(0), at(i), at(i + 1));
      break;
    case D3DPT_LINELIST:
      for (DWORD i = 0; i + 1 < n; i += 2) line(at(i), at(i + 1));
      break;
    case D3DPT_LINESTRIP:
      for (DWORD i = 0; i + 1 < n; ++i) line(at(i), at(i + 1));
      break;
    case D3DPT_POINTLIST:
      for (DWORD i = 0; i < n; ++i) {
        // A point becomes a one-pixel line from x to x + 1.
        RasterVertex a = vertices[at(i)], b = a;
        b.x += 1.f;
        if (valid[at(i)]) drawLine(s, a, b);
      }
      break;
    default:
      break;
  }
}

}  // namespace

// The last band moves into slot j, so indices above j change; add restarts its search after every
// join.
void Bands::join(int i, int j) {
  bands_[i].cover(bands_[j]);
  bands_[j] = bands_[--count_];
}

void Bands::add(const Band& b) {
  if (b.empty()) return;
  // bands_ has kMaxBands + 1 slots, so a fifth band fits until the loop brings the count back
  // down.
  bands_[count_++] = b;
  for (;;) {
    // Overlapping bands are joined first: each joining can make the band overlap another.
    bool joined = false;
    for (int i = 0; i < count_ && !joined; ++i)
      for (int j = i + 1; j < count_ && !joined; ++j)
        if (bands_[i].overlaps(bands_[j])) {
          join(i, j);
          joined = true;
        }
    if (joined) continue;
    int bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (int i = 0; i < count_; ++i)
      for (int j = i + 1; j < count_; ++j) {
        Band u = bands_[i];
        u.cover(bands_[j]);
        // Extra area the covering rectangle takes beyond the two bands.
        const int64_t added = u.area() - bands_[i].area() - bands_[j].area();
        if (added < best) {
          best = added;
          bi = i;
          bj = j;
        }
      }
    // With one band the pair loop never runs, best stays INT64_MAX, and add returns. Two 100x100
    // bands 10 rows apart add 1000 pixels (at most kJoinSlack), so they are still joined.
    if (count_ <= kMaxBands && best > kJoinSlack) return;
    join(bi, bj);
  }
}

void FrameRecord::reset() {
  items_.clear();
  rects_.clear();
  vertices_.clear();
  valid_.clear();
  indices_.clear();
  textures_.clear();
  whole_ = false;
}

void FrameRecord::addClear(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z) {
  Item it;
  it.isClear = true;
  it.flags = flags;
  it.color = color;
  it.z = z;
  // Offset into rects_ taken before the rectangles are appended.
  it.first = uint32_t(rects_.size());
  it.count = count;
  for (DWORD i = 0; i < count; ++i) {
    rects_.push_back(rects[i]);
    // D3DRECT y1, y2, x1, x2 map to the band's top, end, left, right.
    it.box.cover({int(rects[i].y1), int(rects[i].y2), int(rects[i].x1), int(rects[i].x2)});
  }
  // A depth clear makes every later flush draw the frame whole.
  if (flags & D3DCLEAR_ZBUFFER) whole_ = true;
  items_.push_back(it);
}

void FrameRecord::addDraw(const RasterState& s, const Surface* texture, D3DPRIMITIVETYPE type, bool wire,
                          const RasterVertex* vertices, const uint8_t* valid, DWORD vertexCount,
                          const WORD* indices, DWORD indexCount) {
  Item it;
  it.state = s;
  it.type = type;
  it.wire = wire;
  it.texture = texture;
  // Version snapshot: same() matches only if the texture's version is unchanged.
  it.textureVersion = texture ? texture->version() : 0;
  it.textureLent = texture && texture->busy();
  it.first = uint32_t(vertices_.size());
  it.count = vertexCount;
  it.indexed = indices != nullptr;
  it.indexFirst = uint32_t(indices_.size());
  it.indexCount = indices ? indexCount : 0;
  // The vertices are copied, so the record does not rely on the caller's buffers after the call.
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  valid_.insert(valid_.end(), valid, valid + vertexCount);
  if (indices) indices_.insert(indices_.end(), indices, indices + indexCount);
  // The area the primitive can touch: its vertices' rows and columns widened by one for rounding
  // (lines and points round to the nearest pixel), within the clip rectangle.
  double top = 1e300, bottom = -1e300, left = 1e300, right = -1e300;
  bool finite = true;
  for (DWORD i = 0; i < vertexCount; ++i) {
    if (!valid[i]) continue;
    const double x = vertices[i].x, y = vertices[i].y;
    if (!std::isfinite(y) || !std::isfinite(x)) finite = false;
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    left = std::min(left, x);
    right = std::max(right, x);
  }
  // A non-finite vertex widens the box to the whole clip rectangle. When no vertex is valid, top >
  // bottom and box stays as the Item default.
  if (!finite) {
    it.box = {s.clipTop, s.clipBottom, s.clipLeft, s.clipRight};
  } else if (top <= bottom) {
    // Held inside the clip before the conversion: a vertex far off screen is no int.
    const auto inClip = [](double v, int lo, int hi) {
      return int(std::max<double>(lo, std::min<double>(hi, v)));
    };
    // For y from 10.4 to 20.6: top = 10 - 1 = 9 and end = 21 + 2 = 23 (exclusive).
    it.box.top = inClip(std::floor(top) - 1, s.clipTop, s.clipBottom);
    it.box.end = inClip(std::ceil(bottom) + 2, s.clipTop, s.clipBottom);
    it.box.left = inClip(std::floor(left) - 1, s.clipLeft, s.clipRight);
    it.box.right = inClip(std::ceil(right) + 2, s.clipLeft, s.clipRight);
  }
  if (s.zbuf) whole_ = true;
  // Each texture is listed once.
  if (texture && !samples(texture)) textures_.push_back(texture);
  items_.push_back(it);
}

bool FrameRecord::coversFrom(int width, int height) const {
  // Only the first item is checked, and it must clear the colour target.
  if (items_.empty() || !items_[0].isClear || !(items_[0].flags & D3DCLEAR_TARGET)) return false;
  const Item& c = items_[0];
  for (uint32_t i = 0; i < c.count; ++i) {
    const D3DRECT& r = rects_[c.first + i];
    if (r.x1 <= 0 && r.y1 <= 0 && r.x2 >= width && r.y2 >= height) return true;
  }
  return false;
}

bool FrameRecord::same(const Item& a, const FrameRecord& other, const Item& b) const {
  // Equal counts first, so the slice compares below read the same length from both records.
  if (a.isClear != b.isClear || a.count != b.count) return false;
  if (a.isClear)
    return a.flags == b.flags && a.color == b.color && std::memcmp(&a.z, &b.z, sizeof a.z) == 0 &&
           sameSlice(rects_, a.first, other.rects_, b.first, a.count);
  return a.type == b.type && a.wire == b.wire && a.texture == b.texture && !a.textureLent && !b.textureLent &&
         a.textureVersion == b.textureVersion && a.indexed == b.indexed && a.indexCount == b.indexCount &&
         a.state == b.state && sameSlice(vertices_, a.first, other.vertices_, b.first, a.count) &&
         sameSlice(valid_, a.first, other.valid_, b.first, a.count) &&
         sameSlice(indices_, a.indexFirst, other.indices_, b.indexFirst, a.indexCount);
}

void FrameRecord::damageSince(const FrameRecord& before, Bands& out) const {
  out.clear();
  const std::vector<Item>& now = items_;
  const std::vector<Item>& old = before.items_;
  const size_t n = now.size(), m = old.size();
  size_t head = 0;
  while (head < n && head < m && same(now[head], before, old[head])) ++head;
  size_t tail = 0;
  while (tail < n - head && tail < m - head && same(now[n - 1 - tail], before, old[m - 1 - tail])) ++tail;
  // Example: with n = m = 5 and only item 2 differing, head = 2 and tail = 2, so only pair 2 is
  // compared. Both old and new boxes are added, because the old pixels must be covered over too.
  if (n == m) {
    for (size_t i = head; i < n - tail; ++i)
      if (!same(now[i], before, old[i])) {
        out.add(now[i].box);
        out.add(old[i].box);
      }
    return;
  }
  // Counts differ: every unmatched item of both frames is damage. With n = 6, m = 5, head = 2 and
  // tail = 2, new items 2–3 and old item 2 are added.
  for (size_t i = head; i < n - tail; ++i) out.add(now[i].box);
  for (size_t i = head; i < m - tail; ++i) out.add(old[i].box);
}

void FrameRecord::drawItem(const Item& it, Surface* target, Surface* zs, const Band& band) const {
  if (it.isClear) {
    // 16-bit depth stores the value rounded: 0.5 becomes 32768.
    const float zc = std::clamp(it.z, 0.f, 1.f);
    for (uint32_t i = 0; i < it.count; ++i) {
      const D3DRECT& r = rects_[it.first + i];
      // Intersection with the band; an empty row range simply runs no iterations.
      const LONG t = std::max<LONG>(r.y1, band.top), b = std::min<LONG>(r.y2, band.end);
      const LONG x1 = std::max<LONG>(r.x1, band.left), x2 = std::min<LONG>(r.x2, band.right);
      if (x1 >= x2) continue;
      for (LONG y = t; y < b; ++y) {
        if (it.flags & D3DCLEAR_TARGET)
          fillPixels(reinterpret_cast<uint32_t*>(target->bits() + size_t(y) * target->pitch()) + x1,
                     size_t(x2 - x1), it.color);
        // Depth is written only where the row lies inside zs and the rectangle's right edge fits
        // zs's width.
        if ((it.flags & D3DCLEAR_ZBUFFER) && zs && y < zs->height() && r.x2 <= zs->width()) {
          BYTE* row = zs->bits() + size_t(y) * zs->pitch();
          if (zs->layout().bpp == 16)
            std::fill_n(reinterpret_cast<uint16_t*>(row) + x1, x2 - x1, uint16_t(zc * 65535.f + 0.5f));
          else
            std::fill_n(reinterpret_cast<float*>(row) + x1, x2 - x1, zc);
        }
      }
    }
    return;
  }
  // Rows are drawn independently, so clipping them is exact; columns are cut, not clipped.
  RasterState s = it.state;
  s.clipTop = std::max(s.clipTop, band.top);
  s.clipBottom = std::min(s.clipBottom, band.end);
  s.cutLeft = band.left;
  s.cutRight = band.right;
  // The band shares no row with the item's clip.
  if (s.clipTop >= s.clipBottom) return;
  // The pointers start at the item's slices, so stored indices stay relative to the item's first
  // vertex.
  rasterize(s, it.type, it.wire, vertices_.data() + it.first, valid_.data() + it.first,
            it.indexed ? indices_.data() + it.indexFirst : nullptr, it.indexed ? it.indexCount : it.count);
}

void FrameRecord::replay(Surface* target, Surface* z, const Band& b) const {
  for (const Item& it : items_)
    if (it.box.overlaps(b)) drawItem(it, target, z, b);
}

void noteDeferred(DeferredDraws* d) {
  // The same device again changes nothing. A different device's kept draws are flushed before it
  // is replaced.
  if (g_pending == d) return;
  if (g_pending) g_pending->flushDeferred();
  g_pending = d;
}

void forgetDeferred(DeferredDraws* d) {
  // Clears the slot only when d is the pending device.
  if (g_pending == d) g_pending = nullptr;
}

DeferLock::DeferLock() { g_deferLock.lock(); }
DeferLock::~DeferLock() { g_deferLock.unlock(); }

void flushDeferredDraws(const Surface* s, bool read) {
  std::lock_guard<std::recursive_mutex> l(g_deferLock);
  // A null s flushes unconditionally; otherwise the flush runs only if the pending draws use s.
  if (!g_pending || (s && !g_pending->uses(s, read))) return;
  DeferredDraws* d = g_pending;
  // Cleared before flushing, so a nested call made during flushDeferred finds nothing pending.
  g_pending = nullptr;
  d->flushDeferred();
}

// Relaxed order: the flag guards no other data.
bool fullRedrawForced() { return g_fullRedraw.load(std::memory_order_relaxed); }

}  // namespace zqdisplay

// Any nonzero BOOL turns the flag on.
void zqDisplayForceFullRedraw(BOOL on) { zqdisplay::g_fullRedraw.store(on != 0); }
