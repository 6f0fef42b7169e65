// On a real X server (run under xvfb-run by its own CTest entry): the presented frame read back
// from the server's copy of the window matches the back buffer stretched into the client area.
#include <cstdio>
#include <string>

#include "present_scene.h"
#include "x_server.h"
#include "zqplatform/display_hooks.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace

struct PresentOnScreen : PresentFixture {
  static void pump() {
    MSG m;
    for (int k = 0; k < 64 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++k) DispatchMessageA(&m);
  }

  // Presents until the X server's copy of the window shows the stretched back buffer (or, with
  // keptFrame, the frame present kept, which reads no pixels of the back buffer); the count of wrong
  // pixels, or -1 when the window never appeared or could not be read back.
  int wrongPixelsOnScreen(const std::string& title, bool keptFrame = false) {
    const std::string id = WaitForXWindow(title, hwnd, pump);
    if (id.empty()) return -1;
    // The server shows the frame once it has processed the present; present again and read back
    // until it does (each read is a full round trip through the server).
    int wrong = -1;
    PumpUntil(pump, [&] {
      if (present() != DD_OK) return false;
      const DWORD* kept = zqDisplayPresentedFrame(hwnd, nullptr, nullptr);
      if (!kept) return false;
      const std::string rgb =
          run("xwd -silent -id " + id + " 2>/dev/null | convert xwd:- -depth 8 rgb:- 2>/dev/null");
      if (rgb.size() != size_t(clientW) * clientH * 3) return false;
      wrong = 0;
      for (int y = 0; y < clientH; ++y)
        for (int x = 0; x < clientW; ++x) {
          const unsigned char* p =
              reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * clientW + x) * 3;
          const DWORD got = DWORD(p[0]) << 16 | DWORD(p[1]) << 8 | p[2];
          wrong += got != (keptFrame ? kept[size_t(y) * clientW + x] : expectedAt(x, y));
        }
      return wrong == 0;
    });
    return wrong;
  }
};

TEST_F(PresentOnScreen, FrameReadBackFromTheXServerIsTheStretchedBackBuffer) {
  ZQ_NEED_X_SERVER();
  openWindow("zq display readback");
  ASSERT_TRUE(zqGetNativeWindow(hwnd));
  drawScene();
  EXPECT_EQ(wrongPixelsOnScreen("zq display readback"), 0);
}

// The window's frame, its texture and renderer go with the window; the next window made is
// presented into afresh (under ASan this also shows nothing of the first one is touched again).
TEST_F(PresentOnScreen, AWindowDestroyedAndMadeAgainIsPresentedInto) {
  ZQ_NEED_X_SERVER();
  openWindow("zq display first");
  drawScene();
  ASSERT_EQ(wrongPixelsOnScreen("zq display first"), 0);
  const HWND first = hwnd;
  ASSERT_GT(zqDisplayPresentCount(first), 0u);

  primary->Release();
  clipper->Release();
  primary = nullptr;
  clipper = nullptr;
  ASSERT_TRUE(DestroyWindow(first));
  hwnd = nullptr;
  EXPECT_EQ(zqDisplayPresentCount(first), 0u);
  EXPECT_EQ(zqDisplayPresentedFrame(first, nullptr, nullptr), nullptr);

  openWindow("zq display second");
  ASSERT_NE(hwnd, first);
  EXPECT_EQ(wrongPixelsOnScreen("zq display second"), 0);
}

// Frames after the first send only their changed rows: a later frame differing in a band, then in
// another band, then not at all, is still shown whole and exactly.
TEST_F(PresentOnScreen, FramesChangedInABandAreShownWhole) {
  ZQ_NEED_X_SERVER();
  openWindow("zq display bands");
  drawScene();
  ASSERT_EQ(wrongPixelsOnScreen("zq display bands"), 0);
  const struct {
    float top, bottom;
    DWORD colour;
  } bands[] = {{250, 262, 0xFFFF2010}, {10, 13, 0xFF10E040}, {590, 600, 0xFF2030FF}};
  for (const auto& b : bands) {
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    ASSERT_EQ(quad(300, b.top, 520, b.bottom, b.colour), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(wrongPixelsOnScreen("zq display bands"), 0) << "band from row " << b.top;
  }
  EXPECT_EQ(wrongPixelsOnScreen("zq display bands"), 0);
}

// Frames that clear and draw again what the last one drew, but for a small square moving a few
// columns: only the square's area is drawn and sent, and the screen still shows every pixel right.
// (Compared with the kept frame: reading the back buffer would make the next frame drawn whole.)
TEST_F(PresentOnScreen, AChangeInAFewColumnsIsShownExactly) {
  ZQ_NEED_X_SERVER();
  openWindow("zq display columns");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    clear(0x102030);
    ASSERT_EQ(quad(0, 0, 800, 600, 0xFF406080), D3D_OK);
    ASSERT_EQ(quad(400.f + 5.f * float(i), 300, 410.f + 5.f * float(i), 330, 0xFFFF2010), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(wrongPixelsOnScreen("zq display columns", true), 0) << "frame " << i;
  }
}
