// Video in a window on a real X server (CTest runs it under xvfb-run, see CMakeLists.txt): frames
// reach the window on screen, and the window may go while its graph still plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio_support.h"
#include "runtime_support.h"
#include "x_server.h"
#include "zqplatform/media.h"
#include "zqplatform/window.h"

namespace {

void Pump() {
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

HWND OpenWindow(const char* title) {
  return CreateWindowExA(0, "VideoWindowTest", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 320, 240,
                         nullptr, nullptr, nullptr, nullptr);
}

// The colour at the middle of X window id as the server holds it, "r,g,b".
std::string MiddlePixel(const std::string& id) {
  return RunShell("import -silent -window " + id +
                  " -crop 1x1+160+100 -depth 8 txt:- 2>/dev/null"
                  " | sed -n 2p | sed 's/.*(\\([0-9]*\\),\\([0-9]*\\),\\([0-9]*\\).*/\\1,\\2,\\3/'");
}

bool LooksBlue(const std::string& rgb) {
  int r = 0, g = 0, b = 0;
  return std::sscanf(rgb.c_str(), "%d,%d,%d", &r, &g, &b) == 3 && r < 60 && g < 60 && b > 190;
}

TEST(VideoWindow, FramesReachANewOwnerAfterTheFirstWindowWentMidPlayback) {
  ZQ_NEED_X_SERVER();
  zqSetManualClock(FALSE, 0);  // playback runs in real time
  ScratchDir dir;
  const std::string avi = dir.file("blue.avi");
  // Eight seconds of 32x24 solid blue: long enough to outlast both windows.
  ASSERT_TRUE(RunQuiet(
      "gst-launch-1.0 -q videotestsrc num-buffers=200 pattern=solid-color foreground-color=0xff0000ff"
      " ! video/x-raw,width=32,height=24,framerate=25/1 ! videoconvert ! jpegenc ! avimux"
      " ! filesink location='" +
      avi + "'"));
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "VideoWindowTest";
  RegisterClassA(&wc);
  HWND first = OpenWindow("video one");
  ASSERT_NE(first, nullptr);

  IGraphBuilder* g = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&g)),
            S_OK);
  const std::u16string wide(avi.begin(), avi.end());
  ASSERT_EQ(g->RenderFile(wide.c_str(), nullptr), S_OK);
  IVideoWindow* vw = nullptr;
  IMediaControl* mc = nullptr;
  ASSERT_EQ(g->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&vw)), S_OK);
  ASSERT_EQ(g->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mc)), S_OK);
  EXPECT_EQ(vw->put_Owner(reinterpret_cast<OAHWND>(first)), S_OK);
  EXPECT_EQ(vw->SetWindowPosition(0, 0, 320, 240), S_OK);
  EXPECT_EQ(vw->put_Visible(OATRUE), S_OK);
  ASSERT_EQ(mc->Run(), S_OK);
  const std::string firstId = WaitForXWindow("video one", first, Pump);
  ASSERT_FALSE(firstId.empty());
  std::string seen;
  EXPECT_TRUE(PumpUntil(Pump, [&] { return LooksBlue(seen = MiddlePixel(firstId)); })) << seen;

  // The first window goes with everything drawn for it; the graph plays on into a second one.
  EXPECT_TRUE(DestroyWindow(first));
  Pump();
  HWND second = OpenWindow("video two");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(vw->put_Owner(reinterpret_cast<OAHWND>(second)), S_OK);
  const std::string secondId = WaitForXWindow("video two", second, Pump);
  ASSERT_FALSE(secondId.empty());
  EXPECT_TRUE(PumpUntil(Pump, [&] { return LooksBlue(seen = MiddlePixel(secondId)); })) << seen;

  EXPECT_TRUE(DestroyWindow(second));
  Pump();
  mc->Release();
  vw->Release();
  g->Release();  // after its last owner: nothing of the window is touched again
  zqResetWindowSystem();
  CoUninitialize();
}

}  // namespace
