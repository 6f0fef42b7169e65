// GDI stand-in: fonts, device contexts over surface memory, text, DIB and bitmap blits, palettes.
#pragma once

#include "zqplatform/types.h"

// ---- records (32-bit little-endian layouts; stored in .bmp files) ----

#pragma pack(push, 1)
typedef struct tagBITMAPFILEHEADER {
  // Packing keeps this record at its 14 file bytes (2+4+2+2+4). With natural alignment bfSize
  // would start at offset 4 and the record would take 16 bytes, which the assert below rejects.
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // In the BMP format this is the byte offset from the start of the file to the first pixel row,
  // so a reader seeks there rather than assuming the pixels follow the color table.
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

// No packing is needed because every field already sits at its natural alignment: 4+4+4+2+2+6*4 =
// 40 bytes. The assert also fails the build if LONG or DWORD is wider than 4 bytes.
typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // In the BMP format a positive height stores rows bottom-up and a negative one top-down; the
  // image is abs(biHeight) rows tall either way.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// The older header takes 4+2+2+2+2 = 12 bytes. Its leading size field (12, against 40 for
// BITMAPINFOHEADER) is what tells the two apart.
typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER, *LPBITMAPCOREHEADER;

// Stored blue, green, red, reserved. That is the reverse of PALETTEENTRY's red-first order, so
// copying between the two must swap the red and blue bytes.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE;

// bmiColors is declared with one entry, but the color table runs on past the struct. A header with
// 16 entries takes 40 + 16*4 = 104 bytes, so size buffers by that sum, not by sizeof, which counts
// one entry (44).
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

// The same one-entry tail, with 3-byte entries starting at offset 12. This struct is not packed
// and its size is not asserted, so size buffers as 12 + 3*n rather than from sizeof.
typedef struct tagBITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO, *LPBITMAPCOREINFO;

static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER is 12 bytes");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD is 4 bytes");
static_assert(sizeof(RGBTRIPLE) == 3, "RGBTRIPLE is 3 bytes");
static_assert(sizeof(BITMAPINFO) == 44, "BITMAPINFO is 44 bytes");

// In-memory description of a bitmap (GetObjectA); never stored.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The row stride in bytes, which may exceed bmWidth * bmBitsPixel / 8 when rows are padded; step
  // between rows with this value.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  // This is a pointer, so the record's size follows the build's pointer width and has no file
  // layout to match.
  LPVOID bmBits;
} BITMAP, *LPBITMAP;

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // The same variable tail. n entries need offsetof(LOGPALETTE, palPalEntry) + n*4 bytes, for
  // example 4 + 256*4 = 1028 for a full 8-bit palette, and palNumEntries must say n.
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Holds at most 31 characters plus the terminating null.
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA;
// 5 LONGs (20 bytes) + 8 BYTEs + 32 name bytes = 60.
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");

// There is no size assert: 11 LONGs and 9 BYTEs give 53 bytes of fields, and the compiler may pad
// after them, so this is not a byte-exact record.
typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;

// ---- values ----

#define GDI_ERROR 0xFFFFFFFFu
// Shares GDI_ERROR's all-ones value. A COLORREF color uses only the low 24 bits, so this can never
// equal a real color.
#define CLR_INVALID 0xFFFFFFFFu
// An all-ones handle, which an error check can tell apart from a null handle.
#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)

// GetObjectType
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Stock objects
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Font weights, charsets, precisions, qualities, pitch and family
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK FW_HEAVY
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0

// Drawing bounds (SetBoundsRect, GetBoundsRect)
#define DCB_RESET 0x0001
#define DCB_ACCUMULATE 0x0002
// DCB_SET carries both bits, so a test for (flags & DCB_RESET) is also true for DCB_SET.
#define DCB_SET (DCB_RESET | DCB_ACCUMULATE)
#define DCB_ENABLE 0x0004
#define DCB_DISABLE 0x0008

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// DrawText formats
#define DT_TOP 0x00000000
// DT_TOP and DT_LEFT are zero, so (format & DT_TOP) is always false. Top and left placement simply
// mean that DT_BOTTOM/DT_VCENTER and DT_CENTER/DT_RIGHT are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800

// GetDeviceCaps
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
// A bit of the value GetDeviceCaps returns for RASTERCAPS, not an index to pass to it.
#define RC_PALETTE 0x0100

// DIBs
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
// The colorUse argument. Under the Win32 convention these names follow, DIB_PAL_COLORS makes the
// color table hold WORD indices into the DC's selected palette instead of RGBQUADs.
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Raster operations and stretch modes
#define SRCCOPY 0x00CC0020u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
// STRETCH_DELETESCANS and COLORONCOLOR are the same value, so GetStretchBltMode cannot tell which
// of the two was set.
#define STRETCH_DELETESCANS COLORONCOLOR

// LoadImage
#define IMAGE_BITMAP 0
// These flags are bits to combine. LR_DEFAULTCOLOR is 0 and cannot be tested for. LoadImageA below
// needs LR_LOADFROMFILE.
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_CREATEDIBSECTION 0x2000

// ---- surface device contexts (the display module's IDirectDrawSurface7::GetDC) ----

// A DC whose drawing goes straight into the given memory: 16, 24 or 32 bits a pixel, channels
// given by their masks. Null for an unusable description. The memory must outlive the DC.
ZQPLAT_API HDC zqCreateSurfaceDC(void* bits, int width, int height, int pitch, int bitsPerPixel, DWORD rMask,
                                 DWORD gMask, DWORD bMask);
// Ends a DC made by zqCreateSurfaceDC. Only after this may the memory given there be freed or
// moved.
ZQPLAT_API void zqDeleteSurfaceDC(HDC hdc);

// ---- device contexts ----

ZQPLAT_API HDC GetDC(HWND hwnd);
ZQPLAT_API int ReleaseDC(HWND hwnd, HDC hdc);
ZQPLAT_API HDC CreateCompatibleDC(HDC hdc);
ZQPLAT_API BOOL DeleteDC(HDC hdc);
ZQPLAT_API int GetDeviceCaps(HDC hdc, int index);
ZQPLAT_API COLORREF SetTextColor(HDC hdc, COLORREF color);
ZQPLAT_API COLORREF GetTextColor(HDC hdc);
ZQPLAT_API COLORREF SetBkColor(HDC hdc, COLORREF color);
ZQPLAT_API COLORREF GetBkColor(HDC hdc);
ZQPLAT_API int SetBkMode(HDC hdc, int mode);
ZQPLAT_API int GetBkMode(HDC hdc);
ZQPLAT_API int SetStretchBltMode(HDC hdc, int mode);
ZQPLAT_API int GetStretchBltMode(HDC hdc);
ZQPLAT_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
ZQPLAT_API COLORREF GetPixel(HDC hdc, int x, int y);
ZQPLAT_API UINT SetBoundsRect(HDC hdc, const RECT* rect, UINT flags);
ZQPLAT_API UINT GetBoundsRect(HDC hdc, LPRECT rect, UINT flags);

// ---- objects ----

ZQPLAT_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
ZQPLAT_API BOOL DeleteObject(HGDIOBJ obj);
ZQPLAT_API HGDIOBJ GetStockObject(int index);
ZQPLAT_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
ZQPLAT_API DWORD GetObjectType(HGDIOBJ obj);
ZQPLAT_API int GetObjectA(HGDIOBJ obj, int size, LPVOID out);

// ---- fonts and text ----

ZQPLAT_API int MulDiv(int number, int numerator, int denominator);
ZQPLAT_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                             DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
ZQPLAT_API HFONT CreateFontIndirectA(const LOGFONTA* lf);
// Registers a font file for this process only; the type is told from the content. Returns the
// number of faces added (0 on failure).
ZQPLAT_API int AddFontResourceA(LPCSTR fileName);
// Takes the same file name that was passed to AddFontResourceA.
ZQPLAT_API BOOL RemoveFontResourceA(LPCSTR fileName);
ZQPLAT_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
ZQPLAT_API int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format);
ZQPLAT_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size);
ZQPLAT_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm);

// ---- DIBs, bitmaps and palettes ----

ZQPLAT_API int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                                 UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* bmi,
                                 UINT colorUse);
ZQPLAT_API int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                             int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* bmi,
                             UINT colorUse, DWORD rop);
ZQPLAT_API HPALETTE CreatePalette(const LOGPALETTE* pal);
ZQPLAT_API HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
ZQPLAT_API UINT RealizePalette(HDC hdc);
// bits is an out parameter: it receives a pointer to the section's pixel memory.
ZQPLAT_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                                    DWORD offset);
ZQPLAT_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Bitmaps from files only (LR_LOADFROMFILE): this platform has no module resources.
ZQPLAT_API HANDLE LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);
ZQPLAT_API HBITMAP LoadBitmapA(HINSTANCE inst, LPCSTR name);
ZQPLAT_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
ZQPLAT_API BOOL StretchBlt(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC src, int xSrc,
                           int ySrc, int srcWidth, int srcHeight, DWORD rop);
