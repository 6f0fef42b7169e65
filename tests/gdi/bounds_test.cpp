// Drawing bounds of a DC: what text, fills and blits touched, kept while accumulation is on.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "canvas.h"

namespace {

constexpr int kW = 120, kH = 40;
constexpr uint32_t kSourceFill = 0x00ABCDEF;  // differs from the canvas sentinel

const char kWide[] = "\xD6\xD0\xCE\xC4 8888";  // two Chinese characters (GBK), digits

// Builds the font for each bounds case. A negative height asks CreateFontA for a character height
// of 21 pixels rather than a cell height. The underline flag comes from the case, so only the
// underlined case gets a font that can reach below the text cell.
HFONT makeFont(BYTE underline) {
  return CreateFontA(-21, 0, 0, 0, FW_NORMAL, 0, underline, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "");
}

// True when a lies within b on every side. Shared edges count, so a rectangle is inside itself;
// the bounds checks pass when bounds equal the changed box or the limit exactly.
bool inside(const RECT& a, const RECT& b) {
  return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

std::string str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// If GetTextExtentPoint32A fails, s stays zero, and the limit a case builds from it shrinks to
// nothing.
SIZE extent(HDC dc, const char* text) {
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &s);
  return s;
}

// A top-down 32-bit DIB whose pixels all start at one value. info() casts the header to
// BITMAPINFO; this works because the header is the first member and BI_RGB at 32 bits reads no
// colour table.
struct Dib32 {
  BITMAPINFOHEADER h{};
  std::vector<uint32_t> bits;
  Dib32(int w, int h_) : bits(size_t(w) * h_, 0x00102030) {
    h.biSize = sizeof(h);
    h.biWidth = w;
    // A negative height makes row 0 of bits the top scan line.
    h.biHeight = -h_;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(&h); }
};

}  // namespace

// Each drawing call's bounds hold every pixel it changed and lie within where it may draw,
// clipped to the surface (for fills and blits the two are the same rectangle).
TEST(GdiBounds, DrawingCallsReportWhatTheyTouched) {
  struct Case {
    const char* name;
    BYTE underline;
    // Draws on dc (source: a DC filled with kSourceFill) and gives the area it may touch.
    std::function<RECT(HDC dc, HDC source)> draw;
  };
  const Case cases[] = {
      {"transparent text", 0,
       [](HDC dc, HDC) {
         SetBkMode(dc, TRANSPARENT);
         TextOutA(dc, 10, 8, kWide, int(sizeof kWide - 1));
         SIZE e = extent(dc, kWide);
         return RECT{10, 8, 10 + e.cx, 8 + e.cy};
       }},
      {"opaque text past the top-left corner", 0,
       [](HDC dc, HDC) {
         TextOutA(dc, -9, -7, kWide, int(sizeof kWide - 1));
         SIZE e = extent(dc, kWide);
         // The text starts at -9,-7, so the drawable part begins at the surface origin. Its right
         // and bottom are the extent shifted by the same offsets. Opaque mode fills that whole box
         // with the background colour.
         return RECT{0, 0, -9 + e.cx, -7 + e.cy};
       }},
      {"underlined text past the bottom", 1,
       [](HDC dc, HDC) {
         SetBkMode(dc, TRANSPARENT);
         TextOutA(dc, 4, kH - 12, "888", 3);
         SIZE e = extent(dc, "888");
         // An underline may sit below the measured cell, so the bottom limit is the surface edge
         // kH, not 8 plus the extent.
         return RECT{4, kH - 12, 4 + e.cx, kH};
       }},
      {"a mnemonic's underline", 0,
       [](HDC dc, HDC) {
         SetBkMode(dc, TRANSPARENT);
         RECT r{30, 2, 90, 38};
         // Without DT_NOCLIP, DrawTextA clips to r, so r itself is the limit. The ampersand is not
         // drawn, but its character is underlined.
         DrawTextA(dc, "&8", -1, &r, DT_LEFT | DT_SINGLELINE);
         return r;
       }},
      {"text clipped to its box", 0,
       [](HDC dc, HDC) {
         SetBkMode(dc, TRANSPARENT);
         RECT r{20, 10, 40, 20};
         DrawTextA(dc, kWide, -1, &r, DT_LEFT | DT_SINGLELINE);
         return r;
       }},
      {"text spilling out of its box to the right edge", 0,
       [](HDC dc, HDC) {
         SetBkMode(dc, TRANSPARENT);
         RECT r{90, 10, 100, 20};
         DrawTextA(dc, kWide, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
         // DT_NOCLIP lets the text run past r, so the limit reaches the right surface edge.
         return RECT{90, 10, kW, 10 + extent(dc, kWide).cy};
       }},
      {"whiteness past the right edge", 0,
       [](HDC dc, HDC) {
         // WHITENESS reads no source, so the source DC and source size are null and zero. The
         // destination reaches 100 + 50 = 150, which clips to kW = 120.
         StretchBlt(dc, 100, 5, 50, 10, nullptr, 0, 0, 0, 0, WHITENESS);
         return RECT{100, 5, kW, 15};
       }},
      {"blit past the top", 0,
       [](HDC dc, HDC source) {
         BitBlt(dc, 7, -3, 12, 9, source, 0, 0, SRCCOPY);
         // A 12x9 blit at 7,-3 covers x 7..19 and y -3..6. Clipping the top leaves 7,0 - 19,6.
         return RECT{7, 0, 19, 6};
       }},
      {"mirrored stretch", 0,
       [](HDC dc, HDC source) {
         StretchBlt(dc, 60, 30, -20, -16, source, 0, 0, 5, 4, SRCCOPY);
         // Negative width and height mirror the destination back from 60,30: x 40..60, y 14..30.
         // The 5x4 source is stretched to fill it.
         return RECT{40, 14, 60, 30};
       }},
      {"pixel", 0,
       [](HDC dc, HDC) {
         SetPixel(dc, 5, 6, RGB(1, 2, 3));
         SetPixel(dc, -1, 6, RGB(1, 2, 3));  // off the surface: nothing
         return RECT{5, 6, 6, 7};
       }},
      {"DIB bits past the left", 0,
       [](HDC dc, HDC) {
         Dib32 d(8, 5);
         // An 8x5 block at x -2 spans -2..6, which clips to 0..6. Its rows are 11..16.
         SetDIBitsToDevice(dc, -2, 11, 8, 5, 0, 0, 0, 5, d.bits.data(), d.info(), DIB_RGB_COLORS);
         return RECT{0, 11, 6, 16};
       }},
      {"stretched DIB past the bottom-right", 0,
       [](HDC dc, HDC) {
         Dib32 d(4, 4);
         // 16x16 at 110,30 would reach 126,46; that clips to kW,kH.
         StretchDIBits(dc, 110, 30, 16, 16, 0, 0, 4, 4, d.bits.data(), d.info(), DIB_RGB_COLORS, SRCCOPY);
         return RECT{110, 30, kW, kH};
       }},
      {"blackness of a DIB call", 0,
       [](HDC dc, HDC) {
         Dib32 d(1, 1);
         // BLACKNESS reads no bits, so the bits pointer is null. Only the 5x6 destination from 3,4
         // counts: 3,4 - 8,10.
         StretchDIBits(dc, 3, 4, 5, 6, 0, 0, 1, 1, nullptr, d.info(), DIB_RGB_COLORS, BLACKNESS);
         return RECT{3, 4, 8, 10};
       }},
  };
  for (const PixelLayout* l : {&kX8R8G8B8, &kR5G6B5}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(l->name) + ": " + k.name);
      // Each case gets a fresh canvas, so changedBox sees only that case's pixels. Filling the
      // source with kSourceFill makes copied pixels show as changed.
      Canvas c(kW, kH, *l), source(16, 16, *l, kSourceFill);
      HFONT font = makeFont(k.underline);
      HGDIOBJ old = SelectObject(c.dc, font);
      SetTextColor(c.dc, RGB(255, 255, 255));
      SetBkColor(c.dc, RGB(0, 0, 255));
      // DCB_RESET empties any earlier bounds and DCB_ENABLE starts accumulating, both before the
      // draw.
      SetBoundsRect(c.dc, nullptr, DCB_ENABLE | DCB_RESET);
      const RECT limit = k.draw(c.dc, source.dc);
      RECT bounds{}, changed{};
      // If the draw changed nothing, the case stops here. That keeps the first containment check
      // from passing on an empty box.
      ASSERT_TRUE(c.changedBox(&changed));
      EXPECT_EQ(GetBoundsRect(c.dc, &bounds, 0), UINT(DCB_SET));
      // The first check catches bounds that are too small and the second catches bounds that are
      // too large.
      EXPECT_TRUE(inside(changed, bounds)) << "changed " << str(changed) << ", bounds " << str(bounds);
      EXPECT_TRUE(inside(bounds, limit)) << "bounds " << str(bounds) << ", limit " << str(limit);
      // The old font is put back before DeleteObject, so the font being deleted is no longer
      // selected into the DC.
      SelectObject(c.dc, old);
      DeleteObject(font);
    }
  }
}

// Accumulation is off until enabled; reset empties the bounds, given rectangles add to them,
// and what is read back lies on the surface.
TEST(GdiBounds, EnableDisableResetAndAccumulate) {
  Canvas c(kW, kH);
  // r starts non-zero so the check after the loop proves the reset read overwrote it.
  RECT r{1, 1, 1, 1};
  struct Step {
    const char* name;
    std::function<UINT()> act;  // returns what the call returned
    UINT returned;
    UINT state;  // GetBoundsRect's answer afterwards
    RECT bounds;
  };
  // far pokes past the top-left and over past the bottom-right. twisted has left > right and top >
  // bottom, and its expected bounds are normalised to 40,10 - 50,20.
  const RECT far{-10, -10, 5, 5}, over{100, 30, 500, 500}, twisted{50, 20, 40, 10};
  // The steps share c and run in order, so each expected value depends on the steps before it.
  // SetBoundsRect returns the state before the call: enable returns DCB_DISABLE | DCB_RESET
  // because accumulation was off and the bounds were empty.
  const Step steps[] = {
      {"drawing while off",
       [&] { return UINT(SetPixel(c.dc, 3, 4, 0) != CLR_INVALID); },
       1,
       DCB_RESET,
       {0, 0, 0, 0}},
      {"enable",
       [&] { return SetBoundsRect(c.dc, nullptr, DCB_ENABLE); },
       DCB_DISABLE | DCB_RESET,
       DCB_RESET,
       {0, 0, 0, 0}},
      {"a pixel", [&] { return UINT(SetPixel(c.dc, 3, 4, 0) != CLR_INVALID); }, 1, DCB_SET, {3, 4, 4, 5}},
      {"another", [&] { return UINT(SetPixel(c.dc, 10, 1, 0) != CLR_INVALID); }, 1, DCB_SET, {3, 1, 11, 5}},
      {"disable",
       [&] { return SetBoundsRect(c.dc, nullptr, DCB_DISABLE); },
       DCB_ENABLE | DCB_SET,
       DCB_SET,
       {3, 1, 11, 5}},
      {"drawing while off again",
       [&] { return UINT(SetPixel(c.dc, 100, 30, 0) != CLR_INVALID); },
       1,
       DCB_SET,
       {3, 1, 11, 5}},
      {"read and reset",
       [&] { return GetBoundsRect(c.dc, &r, DCB_RESET); },
       DCB_SET,
       DCB_RESET,
       {0, 0, 0, 0}},
      {"a rectangle past the top-left",
       [&] { return SetBoundsRect(c.dc, &far, DCB_ACCUMULATE); },
       DCB_DISABLE | DCB_RESET,
       DCB_SET,
       {0, 0, 5, 5}},
      {"one past the bottom-right",
       [&] { return SetBoundsRect(c.dc, &over, DCB_ACCUMULATE); },
       DCB_DISABLE | DCB_SET,
       DCB_SET,
       {0, 0, kW, kH}},
      {"reset to a twisted rectangle",
       [&] { return SetBoundsRect(c.dc, &twisted, DCB_RESET | DCB_ACCUMULATE); },
       DCB_DISABLE | DCB_SET,
       DCB_SET,
       {40, 10, 50, 20}},
      {"reset and enable",
       [&] { return SetBoundsRect(c.dc, nullptr, DCB_RESET | DCB_ENABLE); },
       DCB_DISABLE | DCB_SET,
       DCB_RESET,
       {0, 0, 0, 0}},
      {"a pixel off the surface",
       [&] { return UINT(SetPixel(c.dc, kW, 0, 0) == CLR_INVALID); },
       1,
       DCB_RESET,
       {0, 0, 0, 0}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.act(), s.returned);
    // b starts at -1 everywhere, so an empty state must actively write zeros for the expected
    // bounds to match.
    RECT b{-1, -1, -1, -1};
    EXPECT_EQ(GetBoundsRect(c.dc, &b, 0), s.state);
    EXPECT_EQ(str(b), str(s.bounds));
  }
  EXPECT_EQ(str(r), "3,1 - 11,5");  // what the reset read handed back
  // With a null DC, both calls return 0.
  EXPECT_EQ(SetBoundsRect(nullptr, nullptr, DCB_ENABLE), 0u);
  EXPECT_EQ(GetBoundsRect(nullptr, &r, 0), 0u);
}
