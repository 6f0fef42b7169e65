#include "display/frame_record.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "zqplatform/display_hooks.h"

namespace zqdisplay {

namespace {

std::recursive_mutex g_deferLock;
DeferredDraws* g_pending = nullptr;
std::atomic<bool> g_fullRedraw{false};

// A row of one colour: colours of four equal bytes (black, white) by memset, others four pixels
// a store.
void fillPixels(uint32_t* p, size_t n, uint32_t c) {
  if ((c & 0xFFu) * 0x01010101u == c) {
    std::memset(p, int(c & 0xFFu), n * 4);
    return;
  }
  const __m128i v = _mm_set1_epi32(int(c));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
  for (; i < n; ++i) p[i] = c;
}

template <typename T>
bool sameSlice(const std::vector<T>& a, uint32_t fa, const std::vector<T>& b, uint32_t fb, uint32_t n) {
  return n == 0 || std::memcmp(a.data() + fa, b.data() + fb, sizeof(T) * n) == 0;
}

void rasterize(const RasterState& s, D3DPRIMITIVETYPE type, bool wire, const RasterVertex* vertices,
               const uint8_t* valid, const WORD* indices, DWORD n) {
  auto at = [&](DWORD i) -> DWORD { return indices ? indices[i] : i; };
  auto tri = [&](DWORD i0, DWORD i1, DWORD i2) {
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

void RowBands::add(int top, int end) {
  if (top >= end) return;
  // Absorb every band that overlaps or touches the new one.
  int k = 0;
  for (int i = 0; i < count_; ++i) {
    if (bands_[i].end >= top && bands_[i].top <= end) {
      top = std::min(top, bands_[i].top);
      end = std::max(end, bands_[i].end);
    } else {
      bands_[k++] = bands_[i];
    }
  }
  int at = k;
  while (at > 0 && bands_[at - 1].top > top) {
    bands_[at] = bands_[at - 1];
    --at;
  }
  bands_[at] = {top, end};
  count_ = k + 1;
  if (count_ <= kMaxBands) return;
  int best = 0;
  for (int i = 1; i + 1 < count_; ++i)
    if (bands_[i + 1].top - bands_[i].end < bands_[best + 1].top - bands_[best].end) best = i;
  bands_[best].end = bands_[best + 1].end;
  for (int i = best + 1; i + 1 < count_; ++i) bands_[i] = bands_[i + 1];
  --count_;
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
  it.first = uint32_t(rects_.size());
  it.count = count;
  it.top = 0;
  it.end = 0;
  for (DWORD i = 0; i < count; ++i) {
    rects_.push_back(rects[i]);
    if (it.top >= it.end) {
      it.top = int(rects[i].y1);
      it.end = int(rects[i].y2);
    } else {
      it.top = std::min(it.top, int(rects[i].y1));
      it.end = std::max(it.end, int(rects[i].y2));
    }
  }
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
  it.textureVersion = texture ? texture->version() : 0;
  it.first = uint32_t(vertices_.size());
  it.count = vertexCount;
  it.indexed = indices != nullptr;
  it.indexFirst = uint32_t(indices_.size());
  it.indexCount = indices ? indexCount : 0;
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  valid_.insert(valid_.end(), valid, valid + vertexCount);
  if (indices) indices_.insert(indices_.end(), indices, indices + indexCount);
  // Rows the primitive can touch: its vertices' rows widened by one for rounding (lines and
  // points round to the nearest row), within the clip rectangle.
  double lo = 1e300, hi = -1e300;
  bool finite = true;
  for (DWORD i = 0; i < vertexCount; ++i) {
    if (!valid[i]) continue;
    const double y = vertices[i].y;
    if (!std::isfinite(y) || !std::isfinite(double(vertices[i].x))) finite = false;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  if (!finite || !(lo <= hi)) {
    it.top = s.clipTop;
    it.end = finite ? s.clipTop : s.clipBottom;
  } else {
    // Held inside the clip rows before the conversion: a vertex far off screen is no int.
    const auto inClip = [&](double row) {
      return int(std::max<double>(s.clipTop, std::min<double>(s.clipBottom, row)));
    };
    it.top = inClip(std::floor(lo) - 1);
    it.end = inClip(std::ceil(hi) + 2);
    if (it.end < it.top) it.end = it.top;
  }
  if (s.zbuf) whole_ = true;
  if (texture && !samples(texture)) textures_.push_back(texture);
  items_.push_back(it);
}

bool FrameRecord::coversFrom(int width, int height) const {
  if (items_.empty() || !items_[0].isClear || !(items_[0].flags & D3DCLEAR_TARGET)) return false;
  const Item& c = items_[0];
  for (uint32_t i = 0; i < c.count; ++i) {
    const D3DRECT& r = rects_[c.first + i];
    if (r.x1 <= 0 && r.y1 <= 0 && r.x2 >= width && r.y2 >= height) return true;
  }
  return false;
}

bool FrameRecord::same(const Item& a, const FrameRecord& other, const Item& b) const {
  if (a.isClear != b.isClear || a.count != b.count) return false;
  if (a.isClear)
    return a.flags == b.flags && a.color == b.color && std::memcmp(&a.z, &b.z, sizeof a.z) == 0 &&
           sameSlice(rects_, a.first, other.rects_, b.first, a.count);
  return a.type == b.type && a.wire == b.wire && a.texture == b.texture &&
         a.textureVersion == b.textureVersion && a.indexed == b.indexed && a.indexCount == b.indexCount &&
         a.state == b.state && sameSlice(vertices_, a.first, other.vertices_, b.first, a.count) &&
         sameSlice(valid_, a.first, other.valid_, b.first, a.count) &&
         sameSlice(indices_, a.indexFirst, other.indices_, b.indexFirst, a.indexCount);
}

void FrameRecord::damageSince(const FrameRecord& before, RowBands& out) const {
  out.clear();
  const std::vector<Item>& now = items_;
  const std::vector<Item>& old = before.items_;
  const size_t n = now.size(), m = old.size();
  size_t head = 0;
  while (head < n && head < m && same(now[head], before, old[head])) ++head;
  size_t tail = 0;
  while (tail < n - head && tail < m - head && same(now[n - 1 - tail], before, old[m - 1 - tail])) ++tail;
  if (n == m) {
    for (size_t i = head; i < n - tail; ++i)
      if (!same(now[i], before, old[i])) {
        out.add(now[i].top, now[i].end);
        out.add(old[i].top, old[i].end);
      }
    return;
  }
  for (size_t i = head; i < n - tail; ++i) out.add(now[i].top, now[i].end);
  for (size_t i = head; i < m - tail; ++i) out.add(old[i].top, old[i].end);
}

void FrameRecord::drawItem(const Item& it, Surface* target, Surface* zs, int top, int end) const {
  if (it.isClear) {
    const float zc = std::clamp(it.z, 0.f, 1.f);
    for (uint32_t i = 0; i < it.count; ++i) {
      const D3DRECT& r = rects_[it.first + i];
      const LONG t = std::max<LONG>(r.y1, top), b = std::min<LONG>(r.y2, end);
      for (LONG y = t; y < b; ++y) {
        if (it.flags & D3DCLEAR_TARGET)
          fillPixels(reinterpret_cast<uint32_t*>(target->bits() + size_t(y) * target->pitch()) + r.x1,
                     size_t(r.x2 - r.x1), it.color);
        if ((it.flags & D3DCLEAR_ZBUFFER) && zs && y < zs->height() && r.x2 <= zs->width()) {
          BYTE* row = zs->bits() + size_t(y) * zs->pitch();
          if (zs->layout().bpp == 16)
            std::fill_n(reinterpret_cast<uint16_t*>(row) + r.x1, r.x2 - r.x1, uint16_t(zc * 65535.f + 0.5f));
          else
            std::fill_n(reinterpret_cast<float*>(row) + r.x1, r.x2 - r.x1, zc);
        }
      }
    }
    return;
  }
  RasterState s = it.state;
  s.clipTop = std::max(s.clipTop, top);
  s.clipBottom = std::min(s.clipBottom, end);
  if (s.clipTop >= s.clipBottom) return;
  rasterize(s, it.type, it.wire, vertices_.data() + it.first, valid_.data() + it.first,
            it.indexed ? indices_.data() + it.indexFirst : nullptr, it.indexed ? it.indexCount : it.count);
}

void FrameRecord::replay(Surface* target, Surface* z, int top, int end) const {
  for (const Item& it : items_)
    if (it.top < end && it.end > top) drawItem(it, target, z, top, end);
}

void noteDeferred(DeferredDraws* d) {
  if (g_pending == d) return;
  if (g_pending) g_pending->flushDeferred();
  g_pending = d;
}

void forgetDeferred(DeferredDraws* d) {
  if (g_pending == d) g_pending = nullptr;
}

DeferLock::DeferLock() { g_deferLock.lock(); }
DeferLock::~DeferLock() { g_deferLock.unlock(); }

void flushDeferredDraws(const Surface* s, bool read) {
  std::lock_guard<std::recursive_mutex> l(g_deferLock);
  if (!g_pending || (s && !g_pending->uses(s, read))) return;
  DeferredDraws* d = g_pending;
  g_pending = nullptr;
  d->flushDeferred();
}

bool fullRedrawForced() { return g_fullRedraw.load(std::memory_order_relaxed); }

}  // namespace zqdisplay

void zqDisplayForceFullRedraw(BOOL on) { zqdisplay::g_fullRedraw.store(on != 0); }
