// Presentation: blits onto the primary surface land in the frame of the target window's
// client area, which the window system's back-end shows (headless it is only kept, for tests).
#include <emmintrin.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "display/frame_record.h"
#include "display/surface.h"
#include "window/backend.h"
#include "zqplatform/window.h"

namespace zqdisplay {

namespace {

struct WindowFrame {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;  // 0x00RRGGBB
  DWORD presents = 0;
  // The area changed since the frame was last shown: the screen is sent only that. `sent`: what
  // the last present sent.
  Band dirty, sent;
  // The columns of the last stretch, kept while the rectangles stay: the source column of each
  // destination column from x0, and the runs in which they follow one another.
  struct Run {
    LONG at, from, count;
  };
  LONG colsKey[5] = {};
  std::vector<LONG> cols;
  std::vector<Run> runs;
  // The surface last stretched into the frame whole or in part, the rectangles, and the version
  // its changed rows were last taken at: while they hold, only rows changed since need stretching.
  const Surface* source = nullptr;
  uint64_t sourceVersion = 0;
  LONG sourceKey[8] = {};
};

std::mutex g_lock;
std::map<HWND, WindowFrame> g_frames;

// A window's frame goes with the window: handles are never reused, but a frame kept for every
// window ever presented would grow without end.
void forgetFrame(HWND hwnd) {
  std::lock_guard<std::mutex> l(g_lock);
  g_frames.erase(hwnd);
}

// Client rectangle of the window in screen coordinates.
RECT clientArea(HWND hwnd, const RECT& fallback) {
  RECT rc{};
  if (hwnd && GetClientRect(hwnd, &rc) && rc.right > rc.left && rc.bottom > rc.top) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return RECT{origin.x, origin.y, origin.x + (rc.right - rc.left), origin.y + (rc.bottom - rc.top)};
  }
  return RECT{0, 0, std::max<LONG>(fallback.right, 1), std::max<LONG>(fallback.bottom, 1)};
}

WindowFrame& frameFor(HWND hwnd, const RECT& area) {
  static const bool listening = (zqwin::addDestroyListener(&forgetFrame), true);
  (void)listening;
  WindowFrame& f = g_frames[hwnd];
  const int w = int(area.right - area.left), h = int(area.bottom - area.top);
  if (f.width != w || f.height != h) {
    f.width = w;
    f.height = h;
    f.pixels.assign(size_t(w) * h, 0);
    f.dirty = {0, h, 0, w};
    f.source = nullptr;
  }
  return f;
}

// A row of 32-bit pixels without their top bytes, four a step; true when it differs from what
// `out` held.
bool copyRgb(DWORD* out, const uint32_t* in, size_t n) {
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  __m128i diff = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i* o = reinterpret_cast<__m128i*>(out + i);
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), rgb);
    diff = _mm_or_si128(diff, _mm_xor_si128(v, _mm_loadu_si128(o)));
    _mm_storeu_si128(o, v);
  }
  DWORD rest = 0;
  for (; i < n; ++i) {
    rest |= out[i] ^ (in[i] & 0x00FFFFFFu);
    out[i] = in[i] & 0x00FFFFFFu;
  }
  return rest != 0 || _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
}

}  // namespace

HRESULT presentBlt(HWND hwnd, const RECT& screenDest, Surface* src, const RECT& s) {
  std::lock_guard<std::mutex> l(g_lock);
  const RECT area = clientArea(hwnd, screenDest);
  WindowFrame& f = frameFor(hwnd, area);
  // Destination in client coordinates, clipped to the client area; source follows in proportion.
  const LONG dl = screenDest.left - area.left, dt = screenDest.top - area.top;
  const LONG dw = screenDest.right - screenDest.left, dh = screenDest.bottom - screenDest.top;
  const LONG sw = s.right - s.left, sh = s.bottom - s.top;
  const LONG x0 = std::max<LONG>(dl, 0), x1 = std::min<LONG>(dl + dw, f.width);
  const LONG y0 = std::max<LONG>(dt, 0), y1 = std::min<LONG>(dt + dh, f.height);
  const PixelLayout& lay = src->layout();
  const DWORD bytes = lay.bytes();
  uint64_t base;
  Band fromSrc;
  src->takeChanged(&base, &fromSrc);
  const LONG sourceKey[8] = {dl, dt, dw, dh, s.left, s.top, sw, sh};
  const bool onlyChanged = f.source == src && f.sourceVersion == base &&
                           std::equal(sourceKey, sourceKey + 8, f.sourceKey) && !fullRedrawForced();
  f.source = src;
  f.sourceVersion = src->version();
  std::copy(sourceKey, sourceKey + 8, f.sourceKey);
  if (x0 < x1 && y0 < y1) {
    const LONG key[5] = {dl, dw, sw, s.left, x1 - x0};
    if (f.cols.size() != size_t(x1 - x0) || !std::equal(key, key + 5, f.colsKey)) {
      std::copy(key, key + 5, f.colsKey);
      f.cols.resize(size_t(x1 - x0));
      f.runs.clear();
      for (LONG x = x0; x < x1; ++x) {
        const LONG c = s.left + LONG(((2 * int64_t(x - dl) + 1) * sw) / (2 * int64_t(dw)));
        f.cols[size_t(x - x0)] = c;
        if (!f.runs.empty() && f.runs.back().from + f.runs.back().count == c)
          ++f.runs.back().count;
        else
          f.runs.push_back({x, c, 1});
      }
    }
    const std::vector<LONG>& cols = f.cols;
    // The destination columns whose source columns changed: the stretch keeps columns in order.
    LONG xa = x0, xb = x1;
    if (onlyChanged) {
      xa = x0 + LONG(std::lower_bound(cols.begin(), cols.end(), LONG(fromSrc.left)) - cols.begin());
      xb = x0 + LONG(std::lower_bound(cols.begin(), cols.end(), LONG(fromSrc.right)) - cols.begin());
    }
    // Unscaled or slightly stretched rows are a few long runs, each copied whole.
    const bool byRuns = lay.argb8888() && f.runs.size() * 8 <= cols.size();
    for (LONG y = y0; y < y1 && xa < xb; ++y) {
      const LONG sy = s.top + LONG(((2 * int64_t(y - dt) + 1) * sh) / (2 * int64_t(dh)));
      if (onlyChanged && (sy < fromSrc.top || sy >= fromSrc.end)) continue;
      const BYTE* row = src->bits() + size_t(sy) * src->pitch();
      DWORD* out = f.pixels.data() + size_t(y) * f.width;
      bool changed = false;
      if (byRuns) {
        const uint32_t* r32 = reinterpret_cast<const uint32_t*>(row);
        for (const WindowFrame::Run& r : f.runs) {
          const LONG a = std::max(r.at, xa), b = std::min(r.at + r.count, xb);
          if (a < b) changed |= copyRgb(out + a, r32 + r.from + (a - r.at), size_t(b - a));
        }
      } else {
        DWORD diff = 0;
        if (lay.argb8888()) {
          const uint32_t* r32 = reinterpret_cast<const uint32_t*>(row);
          for (LONG x = xa; x < xb; ++x) {
            const DWORD c = r32[cols[size_t(x - x0)]] & 0x00FFFFFFu;
            diff |= out[x] ^ c;
            out[x] = c;
          }
        } else {
          for (LONG x = xa; x < xb; ++x) {
            const DWORD c =
                decode(lay, readRaw(row + size_t(cols[size_t(x - x0)]) * bytes, bytes)) & 0x00FFFFFFu;
            diff |= out[x] ^ c;
            out[x] = c;
          }
        }
        changed = diff != 0;
      }
      if (changed) f.dirty.cover({int(y), int(y) + 1, int(xa), int(xb)});
    }
  }
  ++f.presents;
  f.sent = f.dirty.empty() ? Band{} : f.dirty;
  if (hwnd)
    zqwin::presentFrame(hwnd, f.pixels.data(), f.width, f.height,
                        RECT{f.sent.left, f.sent.top, f.sent.right, f.sent.end});
  f.dirty = {};
  return DD_OK;
}

HRESULT presentFill(HWND hwnd, const RECT* screenDest, DWORD argb) {
  std::lock_guard<std::mutex> l(g_lock);
  const RECT area = clientArea(hwnd, screenDest ? *screenDest : RECT{0, 0, 1, 1});
  WindowFrame& f = frameFor(hwnd, area);
  RECT d = screenDest ? *screenDest : area;
  const LONG x0 = std::max<LONG>(d.left - area.left, 0), x1 = std::min<LONG>(d.right - area.left, f.width);
  const LONG y0 = std::max<LONG>(d.top - area.top, 0), y1 = std::min<LONG>(d.bottom - area.top, f.height);
  for (LONG y = y0; y < y1; ++y)
    std::fill(f.pixels.begin() + y * f.width + x0, f.pixels.begin() + y * f.width + x1, argb & 0x00FFFFFFu);
  f.dirty.cover({int(y0), int(y1), int(x0), int(x1)});
  f.source = nullptr;
  return DD_OK;
}

namespace {
bool writePng(const char* path, int w, int h, const std::vector<BYTE>& rgb) {
  FILE* fp = std::fopen(path, "wb");
  if (!fp) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<BYTE*>(rgb.data() + size_t(y) * w * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(fp) == 0;
}

bool writeArgbPng(const char* path, int w, int h, const DWORD* px, size_t stride) {
  std::vector<BYTE> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      DWORD c = px[size_t(y) * stride + x];
      BYTE* o = &rgb[(size_t(y) * w + x) * 3];
      o[0] = BYTE(c >> 16);
      o[1] = BYTE(c >> 8);
      o[2] = BYTE(c);
    }
  return writePng(path, w, h, rgb);
}
}  // namespace

}  // namespace zqdisplay

using namespace zqdisplay;

const DWORD* zqDisplayPresentedFrame(HWND hwnd, int* width, int* height) {
  std::lock_guard<std::mutex> l(g_lock);
  auto it = g_frames.find(hwnd);
  if (it == g_frames.end() || it->second.presents == 0) return nullptr;
  if (width) *width = it->second.width;
  if (height) *height = it->second.height;
  return it->second.pixels.data();
}

BOOL zqDisplayPresentedArea(HWND hwnd, RECT* area) {
  std::lock_guard<std::mutex> l(g_lock);
  auto it = g_frames.find(hwnd);
  if (!area || it == g_frames.end() || it->second.presents == 0) return FALSE;
  const Band& b = it->second.sent;
  *area = RECT{b.left, b.top, b.right, b.end};
  return TRUE;
}

DWORD zqDisplayPresentCount(HWND hwnd) {
  std::lock_guard<std::mutex> l(g_lock);
  auto it = g_frames.find(hwnd);
  return it == g_frames.end() ? 0 : it->second.presents;
}

BOOL zqDisplayWritePresentedFramePng(HWND hwnd, const char* path) {
  if (!path) return FALSE;
  std::lock_guard<std::mutex> l(g_lock);
  auto it = g_frames.find(hwnd);
  if (it == g_frames.end() || it->second.presents == 0) return FALSE;
  return writeArgbPng(path, it->second.width, it->second.height, it->second.pixels.data(),
                      size_t(it->second.width));
}

BOOL zqDisplayWriteSurfacePng(LPDIRECTDRAWSURFACE7 surface, const char* path) {
  if (!surface || !path) return FALSE;
  Surface* s = asSurface(surface);
  flushDeferredDraws(s, true);
  if (!s->bits() || s->layout().zbuffer) return FALSE;
  int stride;
  uint32_t aor;
  const uint32_t* px = s->argbView(&stride, &aor);
  return writeArgbPng(path, s->width(), s->height(), px, size_t(stride));
}
