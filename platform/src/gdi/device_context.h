// Device contexts: drawing state over a surface, a memory bitmap, or nothing (screen, window).
#pragma once

#include "gdi_object.h"

namespace zqgdi {

enum class DcKind { Surface, Memory, Screen };

struct DeviceContext {
  DcKind kind = DcKind::Screen;
  HWND window = nullptr;
  Surface surface;  // empty for a screen or window DC: drawing there changes nothing
  FontObject* font = nullptr;
  PaletteObject* palette = nullptr;
  BitmapObject* bitmap = nullptr;  // memory DCs: the selected bitmap (null: the 1x1 default)
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  // What drawing touched since the bounds were last reset, while accumulation is on.
  bool boundsOn = false;
  RECT bounds{0, 0, 0, 0};  // empty while left >= right
};

// b grows to hold [x0, x1) x [y0, y1); an empty rectangle adds nothing.
inline void unionBounds(RECT& b, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (x0 >= x1 || y0 >= y1) return;
  if (b.left >= b.right || b.top >= b.bottom) {
    b = {x0, y0, x1, y1};
    return;
  }
  if (x0 < b.left) b.left = x0;
  if (y0 < b.top) b.top = y0;
  if (x1 > b.right) b.right = x1;
  if (y1 > b.bottom) b.bottom = y1;
}

// Drawing calls report each area of the DC's pixels they may have written (already clipped).
inline void addBounds(DeviceContext* dc, int x0, int y0, int x1, int y1) {
  if (dc->boundsOn) unionBounds(dc->bounds, x0, y0, x1, y1);
}

DeviceContext* findDc(HDC hdc);
DeviceContext* newDc(DcKind kind);
void deleteDc(DeviceContext* dc);

}  // namespace zqgdi
