// Text on device contexts: TextOutA, DrawTextA, extents and metrics.
#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ansi_text.h"
#include "device_context.h"
#include "font_face.h"

using namespace zqgdi;

namespace {

// Draws and measures ANSI text on a device context's surface using the DC's selected font, or the
// system stock font when none is selected. Text is decoded to code points, then measured by
// summing glyph advances. Each glyph's coverage bitmap is written in the text colour inside a
// half-open clip box, with an optional opaque background, underline and strikeout. DrawTextA first
// strips '&' prefixes into thread-local buffers, splits lines at line ends and, with word
// breaking, at the box edge, then aligns each line and draws it through the same run drawer. Every
// pixel written is reported to addBounds.
struct Clip {
  int x0, y0, x1, y1;
};

// Can return null, and every caller then fails without drawing.
SizedFace* dcFace(DeviceContext* dc) { return resolveFont(dc->font ? dc->font : stockFont(SYSTEM_FONT)); }

const LOGFONTA& dcLogFont(DeviceContext* dc) { return (dc->font ? dc->font : stockFont(SYSTEM_FONT))->lf; }

// Plain sum of advances with no kerning; measuring and drawing both use it, so reported extents
// match drawn widths.
int runWidth(SizedFace* sf, const char32_t* s, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n; ++i) w += sf->glyph(s[i]).advance;
  return w;
}

Clip surfaceClip(const Surface& s) { return {0, 0, s.width, s.height}; }

// The result may be empty (x0 >= x1), which drawRun checks before drawing anything.
Clip intersect(Clip a, const RECT& r) {
  return {std::max(a.x0, int(r.left)), std::max(a.y0, int(r.top)), std::min(a.x1, int(r.right)),
          std::min(a.y1, int(r.bottom))};
}

// Clips the half-open box and reports bounds only when something is actually filled.
void fillClipped(DeviceContext* dc, Clip c, int x0, int y0, int x1, int y1, uint32_t v) {
  x0 = std::max(x0, c.x0);
  y0 = std::max(y0, c.y0);
  x1 = std::min(x1, c.x1);
  y1 = std::min(y1, c.y1);
  if (x0 >= x1 || y0 >= y1) return;
  dc->surface.fill(x0, y0, x1, y1, v);
  addBounds(dc, x0, y0, x1, y1);
}

// Writes ink over the n 32-bit pixels at p whose coverage byte is set.
void inkRow32(uint8_t* p, const uint8_t* coverage, int n, uint32_t ink) {
  // With SSE2, four pixels go per step: an all-zero coverage word skips them, and otherwise each
  // coverage byte is widened to a 32-bit lane mask. For coverage 0,7,0,1, lanes 0 and 2 keep the
  // old pixel and lanes 1 and 3 take ink.
  int k = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), inkv = _mm_set1_epi32(int(ink));
  for (; k + 4 <= n; k += 4) {
    uint32_t c;
    std::memcpy(&c, coverage + k, 4);
    if (!c) continue;
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero), zero);
    const __m128i bare = _mm_cmpeq_epi32(wide, zero);
    auto* q = reinterpret_cast<__m128i*>(p + 4 * k);
    _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(bare, _mm_loadu_si128(q)), _mm_andnot_si128(bare, inkv)));
  }
#endif
  // Scalar tail for the last n % 4 pixels, or for all of them without SSE2.
  for (; k < n; ++k)
    if (coverage[k]) std::memcpy(p + 4 * k, &ink, 4);
}

// Draws one line of text with its cell's top-left at (x, y). underlineAt: index of a character
// to underline (a mnemonic prefix), or -1.
void drawRun(DeviceContext* dc, SizedFace* sf, const char32_t* s, size_t n, int x, int y, Clip clip,
             long underlineAt) {
  const Surface& surf = dc->surface;
  if (!surf.valid() || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
  int width = runWidth(sf, s, n);
  // The background is filled before the glyphs so they land on top; it spans the run width and the
  // full cell height.
  if (dc->bkMode == OPAQUE)
    fillClipped(dc, clip, x, y, x + width, y + sf->height, surf.fmt.encode(dc->bkColor));
  const uint32_t ink = surf.fmt.encode(dc->textColor);
  const int baseline = y + sf->ascent;
  int pen = x;
  for (size_t i = 0; i < n; ++i) {
    const Glyph& g = sf->glyph(s[i]);
    // The glyph box sits g.left right of the pen and g.top above the baseline.
    const int gx = pen + g.left, gy = baseline - g.top;
    // Clipping is done in glyph coordinates: with clip.y0 = 10 and gy = 7, ry0 = 3, so the first
    // three bitmap rows are skipped.
    const int ry0 = std::max(0, clip.y0 - gy), ry1 = std::min(g.height, clip.y1 - gy);
    const int rx0 = std::max(0, clip.x0 - gx), rx1 = std::min(g.width, clip.x1 - gx);
    const uint8_t* bits = sf->bits(g);
    if (ry0 < ry1 && rx0 < rx1) addBounds(dc, gx + rx0, gy + ry0, gx + rx1, gy + ry1);
    for (int ry = ry0; ry < ry1; ++ry) {
      const uint8_t* row = bits + ry * g.width;
      uint8_t* p = surf.at(gx + rx0, gy + ry);
      // 4-byte pixels use the vector row writer; other depths write one pixel at a time with
      // writeAt.
      if (surf.fmt.bytes == 4) {
        inkRow32(p, row + rx0, rx1 - rx0, ink);
        continue;
      }
      for (int rx = rx0; rx < rx1; ++rx, p += surf.fmt.bytes)
        if (row[rx]) surf.writeAt(p, ink);
    }
    // A mnemonic underline spans only that character's advance.
    if (long(i) == underlineAt) {
      int uy = baseline + sf->underlinePos;
      fillClipped(dc, clip, pen, uy, pen + g.advance, uy + sf->underlineThickness, ink);
    }
    pen += g.advance;
  }
  const LOGFONTA& lf = dcLogFont(dc);
  if (lf.lfUnderline) {
    int uy = baseline + sf->underlinePos;
    fillClipped(dc, clip, x, uy, x + width, uy + sf->underlineThickness, ink);
  }
  if (lf.lfStrikeOut) {
    // Strikeout sits 3/10 of the ascent above the baseline, at least 1 pixel: an ascent of 13
    // gives baseline - 3.
    int sy = baseline - std::max(1, sf->ascent * 3 / 10);
    fillClipped(dc, clip, x, sy, x + width, sy + sf->underlineThickness, ink);
  }
}

// Every code point from U+2E80 up counts as CJK for line breaking.
bool isCjk(char32_t c) { return c >= 0x2E80; }

// Half-open index range into the prefix-stripped characters; for word-broken lines, width excludes
// trailing spaces.
struct Line {
  size_t begin, end;
  int width;
};

}  // namespace

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  DeviceContext* dc = findDc(hdc);
  if (!dc || length < 0 || (!text && length > 0)) return FALSE;
  if (length == 0) return TRUE;
  SizedFace* sf = dcFace(dc);
  if (!sf) return FALSE;
  size_t n = 0;
  const char32_t* s = decodeAnsi(text, length, &n);
  // TextOutA clips only to the surface.
  drawRun(dc, sf, s, n, x, y, surfaceClip(dc->surface), -1);
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  DeviceContext* dc = findDc(hdc);
  if (!dc || !size || length < 0 || (!text && length > 0)) return FALSE;
  SizedFace* sf = dcFace(dc);
  if (!sf) return FALSE;
  size_t n = 0;
  const char32_t* s = decodeAnsi(text, length, &n);
  size->cx = runWidth(sf, s, n);
  // The height is the face height whatever the text, including for length 0.
  size->cy = sf->height;
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  DeviceContext* dc = findDc(hdc);
  if (!dc || !tm) return FALSE;
  SizedFace* sf = dcFace(dc);
  if (!sf) return FALSE;
  const LOGFONTA& lf = dcLogFont(dc);
  std::memset(tm, 0, sizeof(*tm));
  tm->tmHeight = sf->height;
  tm->tmAscent = sf->ascent;
  tm->tmDescent = sf->descent;
  tm->tmInternalLeading = sf->internalLeading;
  tm->tmAveCharWidth = sf->avgCharWidth;
  tm->tmMaxCharWidth = sf->maxCharWidth;
  tm->tmWeight = sf->weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  tm->tmPitchAndFamily = lf.lfPitchAndFamily;
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
  DeviceContext* dc = findDc(hdc);
  if (!dc || !text || !rect) return 0;
  SizedFace* sf = dcFace(dc);
  if (!sf) return 0;
  size_t n = 0;
  const char32_t* decoded = decodeAnsi(text, length, &n);
  // Text that decodes to nothing draws nothing and returns 0.
  if (n == 0) return 0;

  // Reused per thread to keep capacity; each call clears both buffers first.
  thread_local std::vector<char32_t> chars;
  thread_local std::vector<Line> lines;
  chars.clear();
  lines.clear();
  long underlineAt = -1;
  for (size_t i = 0; i < n; ++i) {
    char32_t c = decoded[i];
    // "&&" keeps one '&', and "&x" keeps x and marks its index for underline, the last mark
    // winning. A trailing lone '&' ends the text. For example, "Save &As" becomes "Save As" with
    // underlineAt 5.
    if (c == U'&' && !(format & DT_NOPREFIX)) {
      if (i + 1 >= n) break;
      if (decoded[i + 1] != U'&') underlineAt = long(chars.size());
      c = decoded[++i];
    }
    chars.push_back(c);
  }
  n = chars.size();
  const char32_t* s = chars.data();
  const int boxWidth = rect->right - rect->left;

  // A single line takes the whole text, line-end characters included.
  if (format & DT_SINGLELINE) {
    lines.push_back({0, n, runWidth(sf, s, n)});
  } else {
    size_t begin = 0, i = 0;
    int width = 0;
    size_t breakAt = SIZE_MAX;  // index where the next line may start
    int widthAtBreak = 0;
    while (i < n) {
      char32_t c = s[i];
      // CR, LF and CRLF each end one line; a CRLF pair is consumed as one break.
      if (c == U'\r' || c == U'\n') {
        lines.push_back({begin, i, width});
        i += (c == U'\r' && i + 1 < n && s[i + 1] == U'\n') ? 2 : 1;
        begin = i, width = 0, breakAt = SIZE_MAX;
        continue;
      }
      int adv = sf->glyph(c).advance;
      // Wraps only when a non-space character would overflow and is not first on its line, so
      // spaces may hang past the edge. With box 50, advances 10 and "ab cd ef", 'e' overflows at
      // 60, so the line ends at the break after the second space. Trimming that space leaves line
      // "ab cd" with width 50.
      if ((format & DT_WORDBREAK) && i > begin && width + adv > boxWidth && c != U' ') {
        size_t end = breakAt != SIZE_MAX ? breakAt : i;
        int w = breakAt != SIZE_MAX ? widthAtBreak : width;
        size_t trimmed = end;
        while (trimmed > begin && s[trimmed - 1] == U' ') w -= sf->glyph(s[--trimmed]).advance;
        lines.push_back({begin, trimmed, w});
        begin = end;
        while (begin < n && s[begin] == U' ') ++begin;
        i = begin;
        width = 0, breakAt = SIZE_MAX;
        continue;
      }
      if (c == U' ' || isCjk(c)) {
        // A break may come after a space, or before or after a CJK character.
        if (isCjk(c) && i > begin) breakAt = i, widthAtBreak = width;
        width += adv;
        breakAt = i + 1, widthAtBreak = width;
      } else {
        width += adv;
      }
      ++i;
    }
    // A text ending in a line end adds no empty last line; an empty stripped text still yields one
    // empty line.
    if (begin < n || lines.empty()) lines.push_back({begin, n, width});
  }

  const int lineHeight = sf->height;
  const int total = lineHeight * int(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // With word breaking, the computed width is never below the box width; only right and bottom
    // change.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) widest = std::max(widest, boxWidth);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }

  int y = rect->top;
  // Only single-line text aligns vertically; then the return is the offset below the line. With
  // rect 0..100, lineHeight 20 and DT_VCENTER, y = 40 and the call returns 60.
  bool fromTop = true;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect->top + (rect->bottom - rect->top - lineHeight) / 2, fromTop = false;
    else if (format & DT_BOTTOM)
      y = rect->bottom - lineHeight, fromTop = false;
  }
  Clip clip = surfaceClip(dc->surface);
  if (!(format & DT_NOCLIP)) clip = intersect(clip, *rect);
  for (const Line& l : lines) {
    int x = rect->left;
    // A line wider than the box starts left of rect.left when centred or right-aligned.
    if (format & DT_CENTER)
      x = rect->left + (boxWidth - l.width) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - l.width;
    // A mark on a skipped leading space or on a line end falls in no line and is not drawn.
    long ul = (underlineAt >= long(l.begin) && underlineAt < long(l.end)) ? underlineAt - long(l.begin) : -1;
    drawRun(dc, sf, s + l.begin, l.end - l.begin, x, y, clip, ul);
    y += lineHeight;
  }
  return fromTop ? total : (y - rect->top);
}
