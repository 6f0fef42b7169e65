/*
 * Software DirectDraw surface: create allocates zeroed pixel memory for non-primary surfaces, and
 * a locked registry tracks every live surface. Entry points that read or write pixels first flush
 * deferred device draws, then refuse lost or busy surfaces. A lock or a DC makes the surface busy,
 * and each excludes the other. Blt fills, copies with optional colour key and point-sampled
 * scaling, or hands primary targets to presentBlt/presentFill. Every content change calls touch or
 * touchBand, which takes a fresh version from one process-wide counter, and the converted view and
 * the opacity flag are cached against that version.
 */
#include "display/surface.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "display/fullscreen.h"

#include "zqplatform/gdi.h"

namespace zqdisplay {

namespace {
// Shared across all surfaces so that no two changes anywhere get the same version; atomic so
// concurrent touches each get a distinct value.
std::atomic<uint64_t> g_versions{0};
std::mutex g_registryLock;
// Non-owning pointers guarded by g_registryLock; a surface removes itself in its destructor.
std::vector<Surface*> g_surfaces;

// Every alpha of the n pixels is 255.
bool rowOpaque(const uint32_t* p, int n) {
  // ANDs every pixel together: the top byte of the result stays 0xFF only if every alpha is 255.
  // For n = 0 the result is true.
  __m128i all = _mm_set1_epi32(-1);
  int x = 0;
  for (; x + 4 <= n; x += 4)
    all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)));
  // 0x4E swaps the 64-bit halves and 0xB1 swaps neighbouring lanes, so afterwards lane 0 holds the
  // AND of all four lanes.
  all = _mm_and_si128(all, _mm_shuffle_epi32(all, 0x4E));
  all = _mm_and_si128(all, _mm_shuffle_epi32(all, 0xB1));
  uint32_t both = uint32_t(_mm_cvtsi128_si32(all));
  for (; x < n; ++x) both &= p[x];
  // Pixels left over after the groups of four are folded in one at a time.
  return both >= 0xFF000000u;
}

// True for a non-empty rectangle inside [0,w]x[0,h], e.g. {0,0,w,h}; zero width or height is
// rejected.
bool validRect(const RECT& r, int w, int h) {
  return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}
}  // namespace

void registerSurface(Surface* s) {
  std::lock_guard<std::mutex> l(g_registryLock);
  g_surfaces.push_back(s);
}
void unregisterSurface(Surface* s) {
  std::lock_guard<std::mutex> l(g_registryLock);
  g_surfaces.erase(std::remove(g_surfaces.begin(), g_surfaces.end(), s), g_surfaces.end());
}
// Callbacks run on a copy, without the lock, so fn may itself create or release surfaces, which
// takes the lock again.
void forEachSurface(void (*fn)(Surface*, void*), void* ctx) {
  std::vector<Surface*> copy;
  {
    std::lock_guard<std::mutex> l(g_registryLock);
    copy = g_surfaces;
  }
  for (Surface* s : copy) fn(s, ctx);
}
int liveSurfaceCount() {
  std::lock_guard<std::mutex> l(g_registryLock);
  return int(g_surfaces.size());
}

// The static_cast requires that every IDirectDrawSurface7 passed in is a Surface.
Surface* asSurface(LPDIRECTDRAWSURFACE7 s) { return static_cast<Surface*>(s); }

void Surface::touchBand(const Band& b) {
  // The fresh version invalidates argbView's shadow and opaque's cache, and changed_ grows to
  // cover b until takeChanged collects it.
  version_ = ++g_versions;
  changed_.cover(b);
}

HRESULT Surface::create(const DDSURFACEDESC2& in, HWND window, Surface** out) {
  *out = nullptr;
  Surface* s = new Surface();
  s->desc_ = in;
  s->desc_.dwSize = sizeof(DDSURFACEDESC2);
  s->window_ = window;
  if (!layoutFromFormat(in.ddpfPixelFormat, s->layout_)) {
    delete s;
    return DDERR_INVALIDPIXELFORMAT;
  }
  // Primary surfaces get no memory, pitch or size checks; their blits go to presentation.
  if (!s->primary()) {
    DWORD w = in.dwWidth, h = in.dwHeight;
    // Sizes beyond 16384 are refused rather than risking huge or overflowing allocations.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
      delete s;
      return DDERR_INVALIDPARAMS;
    }
    // Pitch is rounded up to 16 bytes, e.g. width 100 at 2 bytes per pixel gives 200, rounded to
    // 208.
    s->pitch_ = LONG((w * s->layout_.bytes() + 15) & ~15u);
    size_t size = size_t(s->pitch_) * h;
    // nothrow turns a failed allocation into DDERR_OUTOFMEMORY instead of an exception.
    s->memory_.reset(new (std::nothrow) BYTE[size]);
    if (!s->memory_) {
      delete s;
      return DDERR_OUTOFMEMORY;
    }
    std::memset(s->memory_.get(), 0, size);
    s->desc_.lPitch = s->pitch_;
    s->desc_.dwFlags |= DDSD_PITCH;
  }
  s->desc_.dwFlags |= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  // The pixel pointer is handed out only by Lock.
  s->desc_.lpSurface = nullptr;
  // Makes the version nonzero, so it differs from the zero initial shadowVersion_ and
  // opaqueVersion_ and the first argbView and opaque calls compute.
  s->touch();
  registerSurface(s);
  *out = s;
  return DD_OK;
}

Surface::~Surface() {
  // Pending draws that involve this surface run while its memory still exists. The references
  // taken by AddAttachedSurface and SetClipper are then dropped.
  flushDeferredDraws(this);
  unregisterSurface(this);
  if (dc_) zqDeleteSurfaceDC(dc_);
  for (Surface* a : attached_) a->Release();
  if (clipper_) clipper_->Release();
}

HRESULT Surface::QueryInterface(REFIID riid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!zqSameGuid(riid, IID_IDirectDrawSurface7)) return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDirectDrawSurface7*>(this);
  return S_OK;
}

ULONG Surface::AddRef() { return ++refs_; }

ULONG Surface::Release() {
  ULONG left = --refs_;
  // Deletes on the last release; the returned count comes from the decrement, not from the freed
  // object.
  if (left == 0) delete this;
  return left;
}

HRESULT Surface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) {
  flushDeferredDraws();
  if (!surface || surface == this) return DDERR_INVALIDPARAMS;
  Surface* s = asSurface(surface);
  // A surface can be attached only once, and itself never.
  if (std::find(attached_.begin(), attached_.end(), s) != attached_.end())
    return DDERR_SURFACEALREADYATTACHED;
  // A z-buffer has to match this surface's size.
  if (s->layout_.zbuffer && (s->width() != width() || s->height() != height())) return DDERR_INVALIDPARAMS;
  // The reference is dropped by DeleteAttachedSurface or by the destructor.
  s->AddRef();
  attached_.push_back(s);
  return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7 surface) {
  flushDeferredDraws();
  for (size_t i = 0; i < attached_.size(); ++i) {
    // A null surface detaches everything.
    if (!surface || attached_[i] == surface) {
      Surface* s = attached_[i];
      attached_.erase(attached_.begin() + long(i));
      s->Release();
      if (surface) return DD_OK;
      // Steps back so the element shifted into slot i is examined next; at i = 0 the unsigned wrap
      // is undone by the loop's ++.
      --i;
    }
  }
  return surface ? DDERR_NOTFOUND : DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) {
  if (!caps || !surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  for (Surface* s : attached_) {
    const DDSCAPS2& c = s->desc_.ddsCaps;
    // Returns the first attached surface whose caps contain every requested bit, so empty caps
    // match the first one. The caller owns the added reference.
    if ((c.dwCaps & caps->dwCaps) == caps->dwCaps && (c.dwCaps2 & caps->dwCaps2) == caps->dwCaps2) {
      s->AddRef();
      *surface = s;
      return DD_OK;
    }
  }
  return DDERR_NOTFOUND;
}

// Returns no added reference.
Surface* Surface::attachedZ() const {
  for (Surface* s : attached_)
    if (s->layout_.zbuffer) return s;
  return nullptr;
}

// A clipper's window, when set, takes precedence over the cooperative-level window.
HWND Surface::presentWindow() const { return clipper_ && clipper_->window() ? clipper_->window() : window_; }

// raw is already in this surface's pixel format, and r must already be clipped to the surface.
HRESULT Surface::fill(const RECT& r, DWORD raw) {
  const DWORD bytes = layout_.bytes();
  for (LONG y = r.top; y < r.bottom; ++y) {
    BYTE* row = memory_.get() + size_t(y) * pitch_ + size_t(r.left) * bytes;
    if (bytes == 4) {
      std::fill_n(reinterpret_cast<uint32_t*>(row), r.right - r.left, raw);
    } else {
      for (LONG x = r.left; x < r.right; ++x, row += bytes) writeRaw(row, bytes, raw);
    }
  }
  touch();
  return DD_OK;
}

HRESULT Surface::copyFrom(Surface* src, RECT d, RECT s, bool key, DDCOLORKEY k) {
  // The destination rectangle is clipped to this surface; the source follows in proportion
  // (point sampling at the destination pixel centres).
  const LONG dw = d.right - d.left, dh = d.bottom - d.top;
  // Note that dw and dh come from the unclipped rectangle, so clipped destinations still sample
  // the matching source pixels.
  const LONG sw = s.right - s.left, sh = s.bottom - s.top;
  const LONG x0 = std::max<LONG>(d.left, 0), x1 = std::min<LONG>(d.right, width());
  const LONG y0 = std::max<LONG>(d.top, 0), y1 = std::min<LONG>(d.bottom, height());
  if (x0 >= x1 || y0 >= y1) return DD_OK;

  // Copying within one surface reads from a snapshot so overlapping rectangles stay intact.
  std::unique_ptr<BYTE[]> snapshot;
  const BYTE* sbits = src->memory_.get();
  if (src == this) {
    size_t size = size_t(pitch_) * height();
    snapshot.reset(new BYTE[size]);
    std::memcpy(snapshot.get(), memory_.get(), size);
    sbits = snapshot.get();
  }
  const DWORD sb = src->layout_.bytes(), db = layout_.bytes();
  // Layouts with the same bits per pixel and channel masks count as the same, so pixels are copied
  // raw without decode/encode.
  const bool same = std::memcmp(&src->layout_, &layout_, sizeof(PixelLayout)) == 0 ||
                    (src->layout_.bpp == layout_.bpp && src->layout_.r.mask == layout_.r.mask &&
                     src->layout_.g.mask == layout_.g.mask && src->layout_.b.mask == layout_.b.mask &&
                     src->layout_.a.mask == layout_.a.mask);
  const DWORD rgb = src->layout_.rgbMask;
  // The key bounds are reduced to RGB bits so alpha never affects keying, and khi is at least klo.
  const DWORD klo = k.dwColorSpaceLowValue & rgb, khi = std::max(k.dwColorSpaceHighValue & rgb, klo);
  const bool unscaled = sw == dw && sh == dh;

  std::vector<LONG> colMap(size_t(x1 - x0));
  for (LONG x = x0; x < x1; ++x)
    colMap[size_t(x - x0)] = unscaled
                                 ? s.left + (x - d.left)
                                 : s.left + LONG(((2 * int64_t(x - d.left) + 1) * sw) / (2 * int64_t(dw)));
  for (LONG y = y0; y < y1; ++y) {
    LONG sy = unscaled ? s.top + (y - d.top)
                       : s.top + LONG(((2 * int64_t(y - d.top) + 1) * sh) / (2 * int64_t(dh)));
    const BYTE* srow = sbits + size_t(sy) * src->pitch_;
    BYTE* drow = memory_.get() + size_t(y) * pitch_;
    // Without scaling, conversion or keying, whole rows are copied in one memcpy.
    if (same && !key && unscaled) {
      std::memcpy(drow + size_t(x0) * db, srow + size_t(colMap[0]) * sb, size_t(x1 - x0) * db);
      continue;
    }
    for (LONG x = x0; x < x1; ++x) {
      DWORD raw = readRaw(srow + size_t(colMap[size_t(x - x0)]) * sb, sb);
      if (key) {
        DWORD c = raw & rgb;
        // Pixels within the key range leave the destination pixel unchanged.
        if (c >= klo && c <= khi) continue;
      }
      writeRaw(drow + size_t(x) * db, db, same ? raw : encode(layout_, decode(src->layout_, raw)));
    }
  }
  touch();
  return DD_OK;
}

HRESULT Surface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                     LPDDBLTFX fx) {
  // Pending draws on the destination and on the source run first, so the blit both sees and
  // overwrites their results.
  flushDeferredDraws(this);
  if (source) flushDeferredDraws(asSurface(source), true);
  if (lost_) return DDERR_SURFACELOST;
  if (busy()) return DDERR_SURFACEBUSY;
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    // Fills on the primary go to the window as ARGB, with the raw fill colour decoded first.
    if (primary()) return presentFill(presentWindow(), destRect, decode(layout_, fx->dwFillColor));
    RECT r = destRect ? *destRect : RECT{0, 0, width(), height()};
    // Inverted rectangles are an error; partly outside rectangles are clipped, and wholly outside
    // ones succeed without drawing.
    if (r.left > r.right || r.top > r.bottom) return DDERR_INVALIDRECT;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, width());
    r.bottom = std::min<LONG>(r.bottom, height());
    if (r.left >= r.right || r.top >= r.bottom) return DD_OK;
    return fill(r, fx->dwFillColor);
  }
  if (!source) return DDERR_INVALIDPARAMS;
  Surface* src = asSurface(source);
  if (src->lost_) return DDERR_SURFACELOST;
  if (src->busy()) return DDERR_SURFACEBUSY;
  // Only memory-backed surfaces can be blit sources.
  if (src->primary() || !src->memory_) return DDERR_UNSUPPORTED;
  RECT s = sourceRect ? *sourceRect : RECT{0, 0, src->width(), src->height()};
  if (!validRect(s, src->width(), src->height())) return DDERR_INVALIDRECT;
  // For the primary, the destination is in screen coordinates, defaulting to the whole desktop.
  if (primary()) {
    RECT d;
    if (destRect) {
      d = *destRect;
    } else {
      int w, h;
      desktopSize(&w, &h);
      d = RECT{0, 0, w, h};
    }
    if (d.left >= d.right || d.top >= d.bottom) return DDERR_INVALIDRECT;
    return presentBlt(presentWindow(), d, src, s);
  }
  RECT d = destRect ? *destRect : RECT{0, 0, width(), height()};
  // The destination is not clipped here; copyFrom clips it.
  if (d.left >= d.right || d.top >= d.bottom) return DDERR_INVALIDRECT;
  DDCOLORKEY k{};
  bool key = false;
  // A key given in fx takes precedence over the source surface's own key.
  if (flags & DDBLT_KEYSRCOVERRIDE) {
    if (!fx) return DDERR_INVALIDPARAMS;
    k = fx->ddckSrcColorkey;
    key = true;
  } else if (flags & DDBLT_KEYSRC) {
    if (!src->hasSrcKey_) return DDERR_NOCOLORKEY;
    k = src->srcKey_;
    key = true;
  }
  return copyFrom(src, d, s, key, k);
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7, DWORD flags) {
  flushDeferredDraws();
  if (lost_) return DDERR_SURFACELOST;
  // Needs a flippable primary with an attached back buffer. Nothing is swapped, so the back buffer
  // keeps its contents after the flip.
  if (!primary() || !(desc_.ddsCaps.dwCaps & DDSCAPS_FLIP)) return DDERR_NOTFLIPPABLE;
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  LPDIRECTDRAWSURFACE7 back = nullptr;
  if (FAILED(GetAttachedSurface(&caps, &back))) return DDERR_NOTFLIPPABLE;
  Surface* b = asSurface(back);
  // The picture is shown at once, so a flip never has to wait; with DDFLIP_STEREO only the back
  // buffer (the right eye) is shown.
  HRESULT hr = presentBlt(presentWindow(), RECT{0, 0, b->width(), b->height()}, b,
                          RECT{0, 0, b->width(), b->height()});
  // Drops the reference GetAttachedSurface added.
  back->Release();
  if (SUCCEEDED(hr)) fullscreenNoteFlip(flags);
  return hr;
}

HRESULT Surface::GetCaps(LPDDSCAPS2 caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  *caps = desc_.ddsCaps;
  return DD_OK;
}

HRESULT Surface::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = clipper_;
  // *clipper is set even when no clipper is attached, in which case it is null.
  if (!clipper_) return DDERR_NOCLIPPERATTACHED;
  clipper_->AddRef();
  return DD_OK;
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
  Clipper* c = static_cast<Clipper*>(clipper);
  // The new clipper is referenced before the old one is released, so setting the same clipper
  // twice cannot free it.
  if (c) c->AddRef();
  if (clipper_) clipper_->Release();
  clipper_ = c;
  return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
  if (!key) return DDERR_INVALIDPARAMS;
  if (!(flags & DDCKEY_SRCBLT) || !hasSrcKey_) return DDERR_NOCOLORKEY;
  *key = srcKey_;
  return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
  // Only source keys are kept. A null key clears the key, and without DDCKEY_COLORSPACE the key is
  // a single colour (high = low).
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  if (flags & DDCKEY_COLORSPACE) {
    if (!key) return DDERR_INVALIDPARAMS;
  }
  if (!key) {
    hasSrcKey_ = false;
    desc_.dwFlags &= ~DWORD(DDSD_CKSRCBLT);
    return DD_OK;
  }
  srcKey_ = *key;
  if (!(flags & DDCKEY_COLORSPACE)) srcKey_.dwColorSpaceHighValue = srcKey_.dwColorSpaceLowValue;
  hasSrcKey_ = true;
  desc_.ddckCKSrcBlt = srcKey_;
  desc_.dwFlags |= DDSD_CKSRCBLT;
  return DD_OK;
}

HRESULT Surface::GetDC(HDC* hdc) {
  flushDeferredDraws(this);
  if (!hdc) return DDERR_INVALIDPARAMS;
  *hdc = nullptr;
  if (lost_) return DDERR_SURFACELOST;
  if (dc_) return DDERR_DCALREADYCREATED;
  // A DC cannot be taken while locked. The DC stays out, keeping the surface busy, until
  // ReleaseDC.
  if (locks_ > 0) return DDERR_SURFACEBUSY;
  if (!memory_ || layout_.zbuffer) return DDERR_CANTCREATEDC;
  dc_ = zqCreateSurfaceDC(memory_.get(), width(), height(), int(pitch_), int(layout_.bpp), layout_.r.mask,
                          layout_.g.mask, layout_.b.mask);
  if (!dc_) return DDERR_CANTCREATEDC;
  *hdc = dc_;
  return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC hdc) {
  if (!dc_ || hdc != dc_) return DDERR_INVALIDPARAMS;
  zqDeleteSurfaceDC(dc_);
  dc_ = nullptr;
  // GDI may have drawn through the DC, so the whole surface counts as changed.
  touch();
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format) {
  if (!format) return DDERR_INVALIDPARAMS;
  *format = desc_.ddpfPixelFormat;
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  *desc = desc_;
  // The pixel pointer is only handed out through Lock.
  desc->lpSurface = nullptr;
  return DD_OK;
}

HRESULT Surface::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

HRESULT Surface::Restore() {
  flushDeferredDraws(this);
  // Contents are not restored; touch only forces the caches to recompute.
  lost_ = false;
  touch();
  return DD_OK;
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) {
  flushDeferredDraws(this);
  if (!desc) return DDERR_INVALIDPARAMS;
  if (lost_) return DDERR_SURFACELOST;
  if (!memory_) return DDERR_UNSUPPORTED;
  if (dc_) return DDERR_SURFACEBUSY;
  RECT r = rect ? *rect : RECT{0, 0, width(), height()};
  if (!validRect(r, width(), height())) return DDERR_INVALIDRECT;
  // Locks nest by count and the flags are ignored. The pointer is offset to the rectangle's
  // top-left corner, while the pitch stays the full row.
  ++locks_;
  *desc = desc_;
  desc->dwFlags |= DDSD_LPSURFACE | DDSD_PITCH;
  desc->lPitch = pitch_;
  desc->lpSurface = memory_.get() + size_t(r.top) * pitch_ + size_t(r.left) * layout_.bytes();
  return DD_OK;
}

HRESULT Surface::Unlock(LPRECT) {
  if (locks_ <= 0) return DDERR_NOTLOCKED;
  --locks_;
  // Whatever was written under the lock is published by treating the whole surface as changed.
  touch();
  return DD_OK;
}

const uint32_t* Surface::argbView(int* stride, uint32_t* alphaOr) {
  *alphaOr = layout_.a.mask ? 0 : 0xFF000000u;
  // 32-bit ARGB memory is returned directly with a stride in pixels; alphaOr forces opaque alpha
  // when the format has no alpha mask.
  if (layout_.argb8888()) {
    *stride = int(pitch_ / 4);
    return reinterpret_cast<const uint32_t*>(memory_.get());
  }
  *stride = width();
  *alphaOr = 0;
  // A lock or a DC may have written the pixels without moving the version: converted again.
  if (shadowVersion_ != version_ || busy()) {
    // Any other format is decoded into a tightly packed copy with a stride equal to the width.
    shadow_.resize(size_t(width()) * height());
    const DWORD bytes = layout_.bytes();
    for (int y = 0; y < height(); ++y) {
      const BYTE* row = memory_.get() + size_t(y) * pitch_;
      uint32_t* out = shadow_.data() + size_t(y) * width();
      for (int x = 0; x < width(); ++x) out[x] = decode(layout_, readRaw(row + size_t(x) * bytes, bytes));
    }
    shadowVersion_ = version_;
  }
  return shadow_.data();
}

bool Surface::opaque() {
  // Unknown while a lock or a DC is out, so false; for such surfaces nothing is cached.
  if (busy() || !memory_ || layout_.zbuffer) return false;
  if (opaqueVersion_ != version_) {
    int stride;
    uint32_t aor;
    const uint32_t* px = argbView(&stride, &aor);
    // When alpha is forced to 255, every texel is opaque without scanning.
    bool all = aor == 0xFF000000u;
    if (!all) {
      int y = 0;
      while (y < height() && rowOpaque(px + size_t(y) * size_t(stride), width())) ++y;
      all = y == height();
    }
    opaque_ = all;
    // Cached until the next version change.
    opaqueVersion_ = version_;
  }
  return opaque_;
}

ULONG Clipper::Release() {
  ULONG left = --refs_;
  // Deletes on the last release, like Surface::Release.
  if (left == 0) delete this;
  return left;
}

HRESULT Clipper::SetHWnd(DWORD, HWND hwnd) {
  // The flags are ignored; the window is used by presentWindow.
  hwnd_ = hwnd;
  return DD_OK;
}

HRESULT Clipper::GetHWnd(HWND* hwnd) {
  if (!hwnd) return DDERR_INVALIDPARAMS;
  *hwnd = hwnd_;
  return DD_OK;
}

}  // namespace zqdisplay
