// A render target's draws of one frame, kept until something outside the device reads or writes
// the target. Most of a frame repeats the last one: only the areas where the two frames' draws
// differ are drawn again, and the target carries them to the present.
#pragma once

#include <cstdint>
#include <vector>

#include "display/raster.h"
#include "display/surface.h"

namespace zqdisplay {

// At most kMaxBands disjoint bands: overlapping ones are joined, and when there are more, the
// two whose joining adds the least area. Every draw crossing a band is set up and walked again
// span by span for it, so two bands whose joining adds at most kJoinSlack pixels are joined too.
class Bands {
 public:
  static constexpr int kMaxBands = 4;
  static constexpr int64_t kJoinSlack = 16384;
  void clear() { count_ = 0; }
  void add(const Band& b);
  int count() const { return count_; }
  const Band& operator[](int i) const { return bands_[i]; }

 private:
  void join(int i, int j);
  Band bands_[kMaxBands + 1];
  int count_ = 0;
};

class FrameRecord {
 public:
  struct Item {
    bool isClear = false;
    // Clear: its rectangles clipped to the viewport (indices into the rect pool), flags, values.
    DWORD flags = 0;
    D3DCOLOR color = 0;
    float z = 0;
    // Draw: the built raster state, primitive and screen-space vertices (indices into the pools).
    RasterState state;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    bool wire = false;
    const Surface* texture = nullptr;
    uint64_t textureVersion = 0;
    // The texture was locked or lent to GDI when drawn: its texels may have changed without its
    // version, so the draw never counts as the same as another.
    bool textureLent = false;
    uint32_t first = 0, count = 0;            // rects or vertices
    uint32_t indexFirst = 0, indexCount = 0;  // indexCount 0 with indexed false: vertices in order
    bool indexed = false;
    // The area the item may write.
    Band box;
  };

  void reset();
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  // Depth in use, or a draw sampling its own target: such a frame is drawn whole.
  bool drawnWhole() const { return whole_; }
  void drawWhole() { whole_ = true; }
  // True when a draw samples s.
  bool samples(const Surface* s) const {
    for (const Surface* t : textures_)
      if (t == s) return true;
    return false;
  }

  void addClear(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z);
  void addDraw(const RasterState& s, const Surface* texture, D3DPRIMITIVETYPE type, bool wire,
               const RasterVertex* vertices, const uint8_t* valid, DWORD vertexCount, const WORD* indices,
               DWORD indexCount);

  // True when the first item clears the whole width x height target: the frame then does not
  // depend on what the target held before it.
  bool coversFrom(int width, int height) const;
  // The areas where this frame and `before` may differ.
  void damageSince(const FrameRecord& before, Bands& out) const;
  // Draws every item into the band b of the target (z: its depth buffer, or null).
  void replay(Surface* target, Surface* z, const Band& b) const;

 private:
  bool same(const Item& a, const FrameRecord& other, const Item& b) const;
  void drawItem(const Item& it, Surface* target, Surface* z, const Band& b) const;

  std::vector<Item> items_;
  std::vector<D3DRECT> rects_;
  std::vector<RasterVertex> vertices_;
  std::vector<uint8_t> valid_;
  std::vector<WORD> indices_;
  std::vector<const Surface*> textures_;
  bool whole_ = false;
};

// Draws kept by a device, drawn when flushDeferredDraws asks.
class DeferredDraws {
 public:
  virtual void flushDeferred() = 0;
  // True when the kept draws write s, or sample it (unless only reads of s are to come).
  virtual bool uses(const Surface* s, bool read) const = 0;

 protected:
  ~DeferredDraws() = default;
};

// The device whose draws are kept; another device's kept draws are drawn first, so draws
// reach their targets in the order they were made.
void noteDeferred(DeferredDraws* d);
void forgetDeferred(DeferredDraws* d);
// Held while draws are recorded or drawn.
class DeferLock {
 public:
  DeferLock();
  ~DeferLock();
  DeferLock(const DeferLock&) = delete;
  DeferLock& operator=(const DeferLock&) = delete;
};

// Set by a test hook: every flush draws the whole frame and every present takes every row.
bool fullRedrawForced();

}  // namespace zqdisplay
