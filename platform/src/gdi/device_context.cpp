// Device contexts: creation over surfaces, memory and screen DCs, drawing state, pixels.
#include <algorithm>
#include <unordered_set>

#include "device_context.h"

namespace zqgdi {
namespace {

// An HDC is the DeviceContext's address, and this set holds the addresses of DCs not yet deleted.
// Being a function-local static, it exists before the first use.
std::unordered_set<const void*>& liveDcs() {
  static std::unordered_set<const void*> live;
  return live;
}

}  // namespace

DeviceContext* findDc(HDC hdc) {
  // Handles that were deleted, or never made here, give null. The other functions in this file do
  // nothing and return their failure value for such a handle.
  if (!hdc || !liveDcs().count(hdc)) return nullptr;
  return reinterpret_cast<DeviceContext*>(hdc);
}

// Each new DC selects the system font and the default palette, taking references that deleteDc
// releases. A memory DC also selects the default bitmap and draws into that bitmap's surface.
DeviceContext* newDc(DcKind kind) {
  auto* dc = new DeviceContext;
  dc->kind = kind;
  dc->font = stockFont(SYSTEM_FONT);
  dc->palette = defaultPalette();
  selectRef(dc->font);
  selectRef(dc->palette);
  if (kind == DcKind::Memory) {
    dc->bitmap = defaultBitmap();
    selectRef(dc->bitmap);
    dc->surface = dc->bitmap->surface;
  }
  liveDcs().insert(dc);
  return dc;
}

void deleteDc(DeviceContext* dc) {
  if (!dc) return;
  // The address leaves the live set before the object is freed, so later lookups of the handle
  // fail.
  liveDcs().erase(dc);
  releaseRef(dc->font);
  releaseRef(dc->palette);
  if (dc->bitmap) {
    // A non-stock bitmap is marked as no longer selected into any DC before its reference is
    // released.
    if (!dc->bitmap->stock) dc->bitmap->selectedIn = nullptr;
    releaseRef(dc->bitmap);
  }
  delete dc;
}

}  // namespace zqgdi

using namespace zqgdi;

// The DC draws straight into the caller's pixels and does not own them. zqDeleteSurfaceDC ends it.
HDC zqCreateSurfaceDC(void* bits, int width, int height, int pitch, int bitsPerPixel, DWORD rMask,
                      DWORD gMask, DWORD bMask) {
  if (!bits || width <= 0 || height <= 0) return nullptr;
  Surface s;
  if (!s.fmt.set(bitsPerPixel, rMask, gMask, bMask)) return nullptr;
  // The pitch must hold a full row, so 100 pixels at 4 bytes need a pitch of at least 400. The
  // 64-bit product cannot overflow, and a negative pitch always fails this test.
  if (pitch < int64_t(width) * s.fmt.bytes) return nullptr;
  s.row0 = static_cast<uint8_t*>(bits);
  s.stride = pitch;
  s.width = width;
  s.height = height;
  DeviceContext* dc = newDc(DcKind::Surface);
  dc->surface = s;
  return reinterpret_cast<HDC>(dc);
}

void zqDeleteSurfaceDC(HDC hdc) {
  DeviceContext* dc = findDc(hdc);
  // Only DCs made by zqCreateSurfaceDC are deleted here; any other live DC is left alone.
  if (dc && dc->kind == DcKind::Surface) deleteDc(dc);
}

HDC GetDC(HWND hwnd) {
  // The window DC gets no pixels, so drawing through it changes nothing. ReleaseDC frees it,
  // without looking at the window it is given.
  DeviceContext* dc = newDc(DcKind::Screen);
  dc->window = hwnd;
  return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND, HDC hdc) {
  DeviceContext* dc = findDc(hdc);
  if (!dc || dc->kind != DcKind::Screen) return 0;
  deleteDc(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  // A non-null source DC must be live; the new memory DC shares nothing with it.
  if (hdc && !findDc(hdc)) return nullptr;
  return reinterpret_cast<HDC>(newDc(DcKind::Memory));
}

BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return FALSE;
  deleteDc(dc);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return 0;
  // A DC without pixels reports 32 bits per pixel and an 800 x 600 screen. Every DC reports 96
  // dots per inch.
  bool pixels = dc->surface.valid();
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case PLANES:
      return 1;
    case BITSPIXEL:
      return pixels ? dc->surface.fmt.bytes * 8 : 32;
    case HORZRES:
      return pixels ? dc->surface.width : 800;
    case VERTRES:
      return pixels ? dc->surface.height : 600;
    case NUMCOLORS:
      return -1;
    case RASTERCAPS:
      return 0;  // no palette device
    case SIZEPALETTE:
      return 0;
    default:
      return 0;
  }
}

COLORREF SetTextColor(HDC hdc, COLORREF c) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF prev = dc->textColor;
  // The top byte is dropped, so 0x02FF0000 is stored as 0x00FF0000.
  dc->textColor = c & 0xFFFFFF;
  return prev;
}

COLORREF GetTextColor(HDC hdc) {
  DeviceContext* dc = findDc(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF c) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF prev = dc->bkColor;
  dc->bkColor = c & 0xFFFFFF;
  return prev;
}

COLORREF GetBkColor(HDC hdc) {
  DeviceContext* dc = findDc(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = findDc(hdc);
  // Modes other than OPAQUE and TRANSPARENT are refused with 0 and leave the DC unchanged.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int prev = dc->bkMode;
  dc->bkMode = mode;
  return prev;
}

int GetBkMode(HDC hdc) {
  DeviceContext* dc = findDc(hdc);
  return dc ? dc->bkMode : 0;
}

int SetStretchBltMode(HDC hdc, int mode) {
  DeviceContext* dc = findDc(hdc);
  // Modes outside BLACKONWHITE..HALFTONE are refused with 0.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int prev = dc->stretchMode;
  dc->stretchMode = mode;
  return prev;
}

int GetStretchBltMode(HDC hdc) {
  DeviceContext* dc = findDc(hdc);
  return dc ? dc->stretchMode : 0;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return CLR_INVALID;
  const Surface& s = dc->surface;
  if (!s.valid() || x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  uint32_t v = s.fmt.encode(c);
  s.write(x, y, v);
  addBounds(dc, x, y, x + 1, y + 1);
  // The colour returned is the one actually stored after the round trip through the surface's
  // format. It can differ from c when the format holds fewer bits per channel.
  return s.fmt.decode(v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return CLR_INVALID;
  const Surface& s = dc->surface;
  if (!s.valid() || x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  return s.fmt.decode(s.read(x, y));
}

namespace {

// Bounds count as set only while they enclose at least one pixel.
UINT boundsState(const DeviceContext* dc) {
  const RECT& b = dc->bounds;
  return b.left < b.right && b.top < b.bottom ? DCB_SET : DCB_RESET;
}

}  // namespace

UINT SetBoundsRect(HDC hdc, const RECT* rect, UINT flags) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return 0;
  // The previous state combines whether the bounds are empty with whether accumulation was on.
  const UINT prev = boundsState(dc) | (dc->boundsOn ? DCB_ENABLE : DCB_DISABLE);
  // The reset runs before the accumulation, so RESET together with ACCUMULATE replaces the bounds
  // with rect. Corners given in reverse order are normalised.
  if (flags & DCB_RESET) dc->bounds = {0, 0, 0, 0};
  if ((flags & DCB_ACCUMULATE) && rect)
    unionBounds(dc->bounds, std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                std::max(rect->left, rect->right), std::max(rect->top, rect->bottom));
  // ENABLE is applied before DISABLE, so passing both flags leaves accumulation off.
  if (flags & DCB_ENABLE) dc->boundsOn = true;
  if (flags & DCB_DISABLE) dc->boundsOn = false;
  return prev;
}

UINT GetBoundsRect(HDC hdc, LPRECT rect, UINT flags) {
  DeviceContext* dc = findDc(hdc);
  if (!dc) return 0;
  RECT b = dc->bounds;
  // A rectangle given to SetBoundsRect may reach past the pixels.
  const Surface& s = dc->surface;
  // On a DC with pixels, the reported rectangle is clipped to them; a DC without pixels reports
  // the stored rectangle unchanged.
  if (s.valid()) {
    b = {std::max(b.left, LONG(0)), std::max(b.top, LONG(0)), std::min(b.right, LONG(s.width)),
         std::min(b.bottom, LONG(s.height))};
  }
  const bool empty = b.left >= b.right || b.top >= b.bottom;
  if (empty) b = {0, 0, 0, 0};
  if (rect) *rect = b;
  // The reset happens after the copy, so the caller still receives the bounds that were collected.
  if (flags & DCB_RESET) dc->bounds = {0, 0, 0, 0};
  return empty ? DCB_RESET : DCB_SET;
}
