// The software DirectDraw surface: memory, description, locks, blits, colour keys, loss.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/pixel_format.h"

namespace zqdisplay {

class Clipper;
class Surface;

// Rows [top, end) and columns [left, right) of a surface; empty when either range is.
struct Band {
  int top = 0, end = 0, left = 0, right = 0;
  bool empty() const { return top >= end || left >= right; }
  int64_t area() const { return empty() ? 0 : int64_t(end - top) * (right - left); }
  bool overlaps(const Band& b) const {
    return !empty() && !b.empty() && top < b.end && b.top < end && left < b.right && b.left < right;
  }
  // Grows to cover b as well.
  void cover(const Band& b) {
    if (b.empty()) return;
    if (empty()) {
      *this = b;
      return;
    }
    top = b.top < top ? b.top : top;
    end = b.end > end ? b.end : end;
    left = b.left < left ? b.left : left;
    right = b.right > right ? b.right : right;
  }
};

// Draws the software device still keeps that write s, or sample it when s is to be written
// (null: all); called before anything outside the device reads or writes a surface's pixels.
void flushDeferredDraws(const Surface* s = nullptr, bool read = false);

class Surface final : public IDirectDrawSurface7 {
 public:
  // desc must be complete (size, caps, pixel format); primary surfaces have no memory.
  static HRESULT create(const DDSURFACEDESC2& desc, HWND window, Surface** out);

  HRESULT QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT DeleteAttachedSurface(DWORD flags, LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override;
  HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
              LPDDBLTFX fx) override;
  HRESULT Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;
  HRESULT GetCaps(LPDDSCAPS2 caps) override;
  HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
  HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
  HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) override;
  HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
  HRESULT GetDC(HDC* hdc) override;
  HRESULT ReleaseDC(HDC hdc) override;
  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  HRESULT IsLost() override;
  HRESULT Restore() override;
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
  HRESULT Unlock(LPRECT rect) override;

  // ---- for the device, D3DX and presentation ----
  int width() const { return int(desc_.dwWidth); }
  int height() const { return int(desc_.dwHeight); }
  LONG pitch() const { return pitch_; }
  BYTE* bits() { return memory_.get(); }
  const PixelLayout& layout() const { return layout_; }
  const DDSURFACEDESC2& desc() const { return desc_; }
  bool lost() const { return lost_; }
  bool busy() const { return locks_ > 0 || dc_ != nullptr; }
  bool primary() const { return (desc_.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0; }
  void markLost() {
    flushDeferredDraws();
    lost_ = true;
  }
  // Contents changed (all of it, or the band b). Versions come from one counter, so a surface
  // made where another was freed never repeats its version.
  void touch() { touchBand({0, height(), 0, width()}); }
  void touchBand(const Band& b);
  uint64_t version() const { return version_; }
  // The band changed since the version `base` returned by the last call, and the current one as
  // the next base; the band starts empty again.
  void takeChanged(uint64_t* base, Band* changed) {
    *base = changedBase_;
    *changed = changed_;
    changedBase_ = version_;
    changed_ = {};
  }
  HWND presentWindow() const;
  Surface* attachedZ() const;

  // 32-bit ARGB view of the pixels for sampling: the memory itself for 32-bit formats
  // (alphaOr forces opaque alpha where the format has none), else a converted copy kept
  // until the contents change (converted again for every use while a lock or a DC is out).
  const uint32_t* argbView(int* stride, uint32_t* alphaOr);
  // Every texel of that view has alpha 255, so blending by the texture's alpha changes nothing.
  // Found once per change of the contents; false while a lock or a DC may still be writing.
  bool opaque();

 private:
  Surface() = default;
  ~Surface() override;
  HRESULT fill(const RECT& r, DWORD raw);
  HRESULT copyFrom(Surface* src, RECT dst, RECT srcRect, bool key, DDCOLORKEY keyRange);

  std::atomic<ULONG> refs_{1};
  DDSURFACEDESC2 desc_{};
  PixelLayout layout_;
  LONG pitch_ = 0;
  std::unique_ptr<BYTE[]> memory_;
  bool lost_ = false;
  int locks_ = 0;
  HDC dc_ = nullptr;
  bool hasSrcKey_ = false;
  DDCOLORKEY srcKey_{};
  Clipper* clipper_ = nullptr;
  HWND window_ = nullptr;  // cooperative-level window, for the primary
  std::vector<Surface*> attached_;
  uint64_t version_ = 0;
  uint64_t changedBase_ = 0;
  Band changed_;
  std::vector<uint32_t> shadow_;
  uint64_t shadowVersion_ = 0;
  bool opaque_ = false;
  uint64_t opaqueVersion_ = 0;
};

class Clipper final : public IDirectDrawClipper {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  HRESULT SetHWnd(DWORD flags, HWND hwnd) override;
  HRESULT GetHWnd(HWND* hwnd) override;
  HWND window() const { return hwnd_; }

 private:
  std::atomic<ULONG> refs_{1};
  HWND hwnd_ = nullptr;
};

Surface* asSurface(LPDIRECTDRAWSURFACE7 s);

// Every live surface (for loss and counting).
void registerSurface(Surface* s);
void unregisterSurface(Surface* s);
void forEachSurface(void (*fn)(Surface*, void*), void* ctx);
int liveSurfaceCount();

// Presentation into windows (present.cpp): a blit onto the primary surface.
HRESULT presentBlt(HWND hwnd, const RECT& screenDest, Surface* src, const RECT& srcRect);
HRESULT presentFill(HWND hwnd, const RECT* screenDest, DWORD argb);
void desktopSize(int* w, int* h);

}  // namespace zqdisplay
