// CDxSurface drawing with GDI: texts, one-colour captions and numbers, bitmaps.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ZqEngine.h"
#include "ZqSurface.h"

namespace {

// A surface DC with the font and colours selected; everything is undone on destruction.
class SurfaceDc {
 public:
  SurfaceDc(LPDIRECTDRAWSURFACE7 surface, HFONT font) : surface_(surface) {
    if (FAILED(surface_->GetDC(&dc_))) dc_ = nullptr;
    if (dc_ && font) oldFont_ = SelectObject(dc_, font);
  }
  ~SurfaceDc() {
    if (!dc_) return;
    if (oldFont_) SelectObject(dc_, oldFont_);
    surface_->ReleaseDC(dc_);
  }
  SurfaceDc(const SurfaceDc&) = delete;
  SurfaceDc& operator=(const SurfaceDc&) = delete;
  HDC get() const { return dc_; }
  void colours(COLORREF text, COLORREF back) {
    SetTextColor(dc_, text);
    if (back) {
      SetBkMode(dc_, OPAQUE);
      SetBkColor(dc_, back);
    } else {
      SetBkMode(dc_, TRANSPARENT);
    }
  }
  SIZE extent(const char* text, int length) const {
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc_, text, length, &sz);
    return sz;
  }

 private:
  LPDIRECTDRAWSURFACE7 surface_;
  HDC dc_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};

void RestoreIfLost(LPDIRECTDRAWSURFACE7 s) {
  if (s->IsLost() == DDERR_SURFACELOST) s->Restore();
}

// Runs draw on the surface's DC with the font and colours selected: the frame of the text calls.
template <class Draw>
long DrawOnDc(LPDIRECTDRAWSURFACE7 surface, HFONT font, const char* text, COLORREF textColor,
              COLORREF backColor, Draw draw) {
  if (!surface || !text) return E_INVALIDARG;
  RestoreIfLost(surface);
  SurfaceDc dc(surface, font);
  if (!dc.get()) return E_FAIL;
  dc.colours(textColor, backColor);
  draw(dc);
  return 0;
}

// Length of the character at p: GBK lead bytes take their trail byte with them, unless the
// text ends first.
int CharLength(const char* p) {
  unsigned char c = static_cast<unsigned char>(p[0]);
  return (c >= 0x81 && c <= 0xFE && p[1] != '\0') ? 2 : 1;
}

}  // namespace

long CDxSurface::DrawTextDirect(HFONT font, const char* text, long x, long y, COLORREF textColor,
                                COLORREF backColor) {
  return DrawOnDc(m_pSurface, font, text, textColor, backColor,
                  [&](SurfaceDc& dc) { TextOutA(dc.get(), int(x), int(y), text, int(std::strlen(text))); });
}

long CDxSurface::DrawTextCenter(HFONT font, const char* text, long x, long y, long width, COLORREF textColor,
                                COLORREF backColor) {
  return DrawOnDc(m_pSurface, font, text, textColor, backColor, [&](SurfaceDc& dc) {
    const int length = int(std::strlen(text));
    // Signed: a text wider than the field starts left of x.
    const long textWidth = dc.extent(text, length).cx;
    TextOutA(dc.get(), int(x + (width - textWidth) / 2), int(y), text, length);
  });
}

long CDxSurface::DrawTextInRect(HFONT font, const char* text, long x, long y, long width, long,
                                COLORREF textColor, COLORREF backColor) {
  return DrawOnDc(m_pSurface, font, text, textColor, backColor, [&](SurfaceDc& dc) {
    const char* line = text;
    const char* p = text;
    while (*p) {
      const int n = CharLength(p);
      const SIZE ch = dc.extent(p, n);
      const long lineWidth = dc.extent(line, int(p + n - line)).cx;
      // Break when the character would stick out by more than a third of its own width.
      if (p > line && 3 * (lineWidth - width) > ch.cx) {
        TextOutA(dc.get(), int(x), int(y), line, int(p - line));
        y += ch.cy;
        line = p;
      }
      p += n;
    }
    if (p > line) TextOutA(dc.get(), int(x), int(y), line, int(p - line));
  });
}

// The scratch surface for a call reading its area [0, cols) x [0, rows), made or grown as needed.
// Between calls it holds no ink: new surfaces start cleared, and each call wipes what it drew
// (see WipeInk), so a call sees it as freshly made. Pixels are independent of the surface's size
// (text outside it is clipped away), so it needs to cover only the area read.
static HRESULT PrepareScratch(CZqEngine* engine, CZqSurface*& scratch, long cols, long rows) {
  if (!engine || !engine->GetDirectDraw()) return E_FAIL;
  if (scratch && scratch->GetDDrawSurface() && scratch->GetDDrawSurface()->IsLost() == DDERR_SURFACELOST) {
    // Restored contents are not kept: start again.
    scratch->ReleaseSurface();
  }
  const DWORD needW = DWORD(std::max(cols, 1L)), needH = DWORD(std::max(rows, 1L));
  if (scratch && scratch->GetDDrawSurface() && scratch->GetWidth() >= needW && scratch->GetHeight() >= needH)
    return 0;
  DWORD w = needW, h = needH;
  if (scratch && scratch->GetDDrawSurface()) {
    w = std::max(w, scratch->GetWidth());
    h = std::max(h, scratch->GetHeight());
  }
  if (!scratch) scratch = new CZqSurface(engine);
  HRESULT hr = scratch->CreateEx(w, h, 0);
  if (FAILED(hr)) {
    delete scratch;
    scratch = nullptr;
  }
  return hr;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a pixel's first byte is its low byte");
constexpr uint64_t kFirstBytes = 0x000000FF000000FFull;

// Writes a pixel's low bytes: sizes known here, so no library call per pixel.
static inline void PutPixel(BYTE* d, DWORD v, size_t bytes) {
  switch (bytes) {
    case 4:
      std::memcpy(d, &v, 4);
      break;
    case 2:
      std::memcpy(d, &v, 2);
      break;
    case 3:
      std::memcpy(d, &v, 3);
      break;
    default:
      std::memcpy(d, &v, bytes);
      break;
  }
}

// Two 32-bit pixels at p have no ink.
static bool NoInk(const BYTE* p) {
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  return ((a | b) & kFirstBytes) == 0;
}

// Clears every inked pixel of [x0, x1) x [y0, y1) of the scratch.
static void WipeInk(BYTE* bits, LONG pitch, size_t bytes, long x0, long x1, long y0, long y1) {
  for (long y = y0; y < y1; ++y) {
    BYTE* s = bits + size_t(y) * pitch;
    long x = x0;
    if (bytes == 4)
      while (x + 4 <= x1 && NoInk(s + size_t(x) * 4)) x += 4;
    for (; x < x1; ++x)
      if (s[size_t(x) * bytes] != 0) PutPixel(s + size_t(x) * bytes, 0, bytes);
  }
}

#ifdef __SSE2__
// CopyInk for 32-bit scratch and target, four pixels a step from x; returns where it stopped.
static long CopyInk32(BYTE* s, BYTE* d, long x, long x1, DWORD ink, DWORD paper, bool withPaper) {
  const __m128i zero = _mm_setzero_si128(), first = _mm_set1_epi32(0xFF);
  const __m128i inkv = _mm_set1_epi32(int(ink)), paperv = _mm_set1_epi32(int(paper));
  for (; x + 4 <= x1; x += 4) {
    auto* sp = reinterpret_cast<__m128i*>(s + size_t(x) * 4);
    auto* dp = reinterpret_cast<__m128i*>(d + size_t(x) * 4);
    const __m128i px = _mm_loadu_si128(sp);
    const __m128i bare = _mm_cmpeq_epi32(_mm_and_si128(px, first), zero);
    if (_mm_movemask_epi8(bare) == 0xFFFF) {
      if (withPaper) _mm_storeu_si128(dp, paperv);
      continue;
    }
    const __m128i under = withPaper ? paperv : _mm_loadu_si128(dp);
    _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(bare, under), _mm_andnot_si128(bare, inkv)));
    _mm_storeu_si128(sp, _mm_and_si128(px, bare));
  }
  return x;
}
#endif

// Writes ink where the scratch has text in [x0, x1) x [y0, y1) and, with a background colour,
// paper elsewhere in it; the scratch's ink is cleared on the way.
static void CopyInk(BYTE* src, LONG srcPitch, size_t srcBytes, BYTE* dst, LONG dstPitch, size_t dstBytes,
                    long x0, long x1, long y0, long y1, DWORD ink, DWORD paper, bool withPaper) {
  for (long y = y0; y < y1; ++y) {
    BYTE* s = src + size_t(y) * srcPitch;
    BYTE* d = dst + size_t(y) * dstPitch;
    long x = x0;
#ifdef __SSE2__
    if (srcBytes == 4 && dstBytes == 4) x = CopyInk32(s, d, x, x1, ink, paper, withPaper);
#endif
    if (srcBytes == 4 && !withPaper) {
      // Mostly empty: pass over four pixels at a time while none has ink.
      for (; x + 4 <= x1; x += 4) {
        if (NoInk(s + size_t(x) * 4)) continue;
        for (long i = x; i < x + 4; ++i)
          if (s[size_t(i) * 4] != 0) {
            PutPixel(d + size_t(i) * dstBytes, ink, dstBytes);
            std::memset(s + size_t(i) * 4, 0, 4);
          }
      }
    }
    for (; x < x1; ++x) {
      DWORD v;
      if (s[size_t(x) * srcBytes] != 0) {
        v = ink;
        PutPixel(s + size_t(x) * srcBytes, 0, srcBytes);
      } else if (withPaper) {
        v = paper;
      } else {
        continue;
      }
      PutPixel(d + size_t(x) * dstBytes, v, dstBytes);
    }
  }
}

// Writes paper over [0, cols) x [0, rows) outside the box [x0, x1) x [y0, y1).
static void PaperAround(BYTE* dst, LONG dstPitch, size_t dstBytes, long cols, long rows, long x0, long x1,
                        long y0, long y1, DWORD paper) {
  auto span = [&](long y, long from, long to) {
    BYTE* d = dst + size_t(y) * dstPitch;
    for (long x = from; x < to; ++x) PutPixel(d + size_t(x) * dstBytes, paper, dstBytes);
  };
  for (long y = 0; y < rows; ++y) {
    if (y < y0 || y >= y1) {
      span(y, 0, cols);
    } else {
      span(y, 0, x0);
      span(y, x1, cols);
    }
  }
}

// Draws white text on a clear system-memory surface (as one of width x height would show it in
// the area read), then writes every touched pixel into this surface's top-left area in the text colour (and,
// with a background colour, every other pixel in that colour).
static long DrawOneColour(CDxSurface* self, CZqEngine* engine, CZqSurface*& scratch, HFONT font,
                          const char* text, SScreenRect* rect, long width, long height, UINT format,
                          DWORD textColor, DWORD backColor, bool fixedCells) {
  if (width < rect->left || height < rect->top || rect->right < 0 || rect->bottom < 0) return 0;
  if (width <= 0 || height <= 0) return 0;
  const long rows = std::min<long>(height, long(self->GetHeight()));
  const long cols = std::min<long>(width, long(self->GetWidth()));
  HRESULT hr = PrepareScratch(engine, scratch, cols, rows);
  if (FAILED(hr)) return hr;
  CZqSurface& temp = *scratch;
  RECT inked{0, 0, 0, 0};
  {
    HDC dc = nullptr;
    if (FAILED(temp.BeginDc(&dc))) return E_FAIL;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // Only what the text touched has ink to copy and wipe.
    SetBoundsRect(dc, nullptr, DCB_ENABLE | DCB_RESET);
    SIZE eight{0, 0};
    GetTextExtentPoint32A(dc, "8", 1, &eight);
    rect->right -= eight.cx / 2;
    const int length = int(std::strlen(text));
    if (fixedCells && (format & DT_RIGHT)) {
      // Digits stand in cells as wide as "8", filled from the right.
      for (int i = 0; i < length; ++i) {
        RECT r{rect->left, rect->top, LONG(rect->right - i * eight.cx), rect->bottom};
        ::DrawTextA(dc, text + length - 1 - i, 1, &r, format | DT_NOCLIP);
      }
    } else {
      RECT r{rect->left, rect->top, rect->right, rect->bottom};
      ::DrawTextA(dc, text, length, &r, fixedCells ? format : (format | DT_NOCLIP));
    }
    if (!GetBoundsRect(dc, &inked, 0)) inked = {0, 0, LONG(temp.GetWidth()), LONG(temp.GetHeight())};
    if (oldFont) SelectObject(dc, oldFont);
    temp.EndDc(dc);
  }

  BYTE* src = nullptr;
  LONG srcPitch = 0;
  hr = temp.BeginLock(&src, &srcPitch);
  if (FAILED(hr)) {
    temp.ReleaseSurface();  // its ink cannot be wiped: the next call makes a new one
    return hr;
  }
  const size_t srcBytes = temp.GetColorCount() / 8;
  const long readW = std::max(cols, 0L), readH = std::max(rows, 0L);
  // The inked box within the area read.
  const long x0 = std::min<long>(inked.left, readW), x1 = std::min<long>(inked.right, readW);
  const long y0 = std::min<long>(inked.top, readH), y1 = std::min<long>(inked.bottom, readH);
  BYTE* dst = nullptr;
  LONG dstPitch = 0;
  hr = self->BeginLock(&dst, &dstPitch);
  if (SUCCEEDED(hr)) {
    const size_t dstBytes = self->GetColorCount() / 8;
    const DWORD ink = self->ConvertColor(textColor), paper = self->ConvertColor(backColor);
    if (backColor != 0) PaperAround(dst, dstPitch, dstBytes, readW, readH, x0, x1, y0, y1, paper);
    CopyInk(src, srcPitch, srcBytes, dst, dstPitch, dstBytes, x0, x1, y0, y1, ink, paper, backColor != 0);
    self->EndLock();
  } else {
    WipeInk(src, srcPitch, srcBytes, x0, x1, y0, y1);
  }
  // Text may also have landed outside the area read: right of it, and below it.
  WipeInk(src, srcPitch, srcBytes, std::max<long>(inked.left, readW), inked.right, inked.top, y1);
  WipeInk(src, srcPitch, srcBytes, inked.left, inked.right, std::max<long>(inked.top, readH), inked.bottom);
  temp.EndLock();
  return FAILED(hr) ? hr : 0;
}

long CDxSurface::DrawTextA(HFONT font, const char* text, SScreenRect* rect, long width, long height,
                           UINT format, DWORD textColor, DWORD backColor) {
  if (!m_pSurface || !text || !rect) return E_INVALIDARG;
  RestoreIfLost(m_pSurface);
  return DrawOneColour(this, m_pEngine, m_pTextScratch, font, text, rect, width, height, format, textColor,
                       backColor, false);
}

long CDxSurface::DrawNumber(HFONT font, const char* text, SScreenRect* rect, long width, long height,
                            UINT format, DWORD textColor, DWORD backColor) {
  if (!m_pSurface || !text || !rect) return E_INVALIDARG;
  RestoreIfLost(m_pSurface);
  return DrawOneColour(this, m_pEngine, m_pTextScratch, font, text, rect, width, height, format, textColor,
                       backColor, true);
}

long CDxSurface::DrawBitmap(HBITMAP bitmap, long sourceX, long sourceY, long sourceWidth, long sourceHeight) {
  if (!bitmap) return E_INVALIDARG;
  if (!m_pSurface) return E_INVALIDARG;
  if (m_ddsd.ddpfPixelFormat.dwFlags & DDPF_FOURCC) return E_NOTIMPL;
  RestoreIfLost(m_pSurface);
  BITMAP bm{};
  if (!GetObjectA(bitmap, sizeof bm, &bm)) return E_INVALIDARG;
  if (sourceWidth == 0) sourceWidth = bm.bmWidth;
  if (sourceHeight == 0) sourceHeight = bm.bmHeight;
  HDC dc = nullptr;
  HRESULT hr = m_pSurface->GetDC(&dc);
  if (FAILED(hr)) return hr;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) {
    m_pSurface->ReleaseDC(dc);
    return E_FAIL;
  }
  HGDIOBJ old = SelectObject(mem, bitmap);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, 0, 0, int(GetWidth()), int(GetHeight()), mem, int(sourceX), int(sourceY), int(sourceWidth),
             int(sourceHeight), SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  m_pSurface->ReleaseDC(dc);
  return 0;
}

long CDxSurface::DrawBitmap(const char* name, long width, long height) {
  if (!name) return E_INVALIDARG;
  HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, name, IMAGE_BITMAP, int(width), int(height),
                                                LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bmp) return E_FAIL;
  long hr = DrawBitmap(bmp, 0, 0, 0, 0);
  DeleteObject(bmp);
  return hr;
}
