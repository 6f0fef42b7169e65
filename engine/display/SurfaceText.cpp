// CDxSurface drawing with GDI: texts, one-colour captions and numbers, bitmaps.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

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

// The scratch surface for a draw of width x height, made or grown as needed. Only its area
// [0, cols) x [0, rows) is read back, and that is cleared, so a call sees it as freshly made.
static HRESULT PrepareScratch(CZqEngine* engine, CZqSurface*& scratch, long width, long height, long cols,
                              long rows) {
  if (!engine || !engine->GetDirectDraw()) return E_FAIL;
  if (scratch && scratch->GetDDrawSurface()) {
    RestoreIfLost(scratch->GetDDrawSurface());
    if (scratch->GetDDrawSurface()->IsLost() == DDERR_SURFACELOST) scratch->ReleaseSurface();
  }
  if (!scratch || !scratch->GetDDrawSurface() || long(scratch->GetWidth()) < width ||
      long(scratch->GetHeight()) < height) {
    DWORD w = DWORD(width), h = DWORD(height);
    if (scratch && scratch->GetDDrawSurface()) {
      w = std::max(w, scratch->GetWidth());
      h = std::max(h, scratch->GetHeight());
    }
    if (!scratch) scratch = new CZqSurface(engine);
    HRESULT hr = scratch->CreateEx(w, h, 0);
    if (FAILED(hr)) {
      delete scratch;
      scratch = nullptr;
      return hr;
    }
    return 0;  // new surfaces start cleared
  }
  if (cols <= 0 || rows <= 0) return 0;
  SScreenRect read(0, 0, LONG(cols), LONG(rows));
  return scratch->Clear(0, &read);
}

// Writes ink where the scratch has text and, with a background colour, paper elsewhere.
static void CopyInk(const BYTE* src, LONG srcPitch, size_t srcBytes, BYTE* dst, LONG dstPitch,
                    size_t dstBytes, long cols, long rows, DWORD ink, DWORD paper, bool withPaper) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a pixel's first byte is its low byte");
  for (long y = 0; y < rows; ++y) {
    const BYTE* s = src + size_t(y) * srcPitch;
    BYTE* d = dst + size_t(y) * dstPitch;
    long x = 0;
    if (srcBytes == 4 && !withPaper) {
      // Mostly empty: pass over four pixels at a time while none has ink.
      constexpr uint64_t kFirstBytes = 0x000000FF000000FFull;
      for (; x + 4 <= cols; x += 4) {
        uint64_t a, b;
        std::memcpy(&a, s + size_t(x) * 4, 8);
        std::memcpy(&b, s + size_t(x) * 4 + 8, 8);
        if (((a | b) & kFirstBytes) == 0) continue;
        for (long i = x; i < x + 4; ++i)
          if (s[size_t(i) * 4] != 0) std::memcpy(d + size_t(i) * dstBytes, &ink, dstBytes);
      }
    } else if (srcBytes == 4 && dstBytes == 4) {
      for (; x < cols; ++x) {
        const DWORD v = s[size_t(x) * 4] != 0 ? ink : paper;
        std::memcpy(d + size_t(x) * 4, &v, 4);
      }
    }
    for (; x < cols; ++x) {
      const DWORD* v;
      if (s[size_t(x) * srcBytes] != 0)
        v = &ink;
      else if (withPaper)
        v = &paper;
      else
        continue;
      std::memcpy(d + size_t(x) * dstBytes, v, dstBytes);
    }
  }
}

// Draws white text on a cleared system-memory surface of width x height, then writes every
// touched pixel into this surface's top-left area in the text colour (and, with a background
// colour, every other pixel in that colour).
static long DrawOneColour(CDxSurface* self, CZqEngine* engine, CZqSurface*& scratch, HFONT font,
                          const char* text, SScreenRect* rect, long width, long height, UINT format,
                          DWORD textColor, DWORD backColor, bool fixedCells) {
  if (width < rect->left || height < rect->top || rect->right < 0 || rect->bottom < 0) return 0;
  if (width <= 0 || height <= 0) return 0;
  const long rows = std::min<long>(height, long(self->GetHeight()));
  const long cols = std::min<long>(width, long(self->GetWidth()));
  HRESULT hr = PrepareScratch(engine, scratch, width, height, cols, rows);
  if (FAILED(hr)) return hr;
  CZqSurface& temp = *scratch;
  {
    HDC dc = nullptr;
    if (FAILED(temp.BeginDc(&dc))) return E_FAIL;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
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
    if (oldFont) SelectObject(dc, oldFont);
    temp.EndDc(dc);
  }

  BYTE* src = nullptr;
  LONG srcPitch = 0;
  hr = temp.BeginLock(&src, &srcPitch);
  if (FAILED(hr)) return hr;
  BYTE* dst = nullptr;
  LONG dstPitch = 0;
  hr = self->BeginLock(&dst, &dstPitch);
  if (FAILED(hr)) {
    temp.EndLock();
    return hr;
  }
  CopyInk(src, srcPitch, temp.GetColorCount() / 8, dst, dstPitch, self->GetColorCount() / 8, cols, rows,
          self->ConvertColor(textColor), self->ConvertColor(backColor), backColor != 0);
  self->EndLock();
  temp.EndLock();
  return 0;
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
