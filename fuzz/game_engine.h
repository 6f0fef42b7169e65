// A headless engine with its device on the manual clock, in a scratch folder holding the small
// pictures the game-folder targets name: "s.tga" (a strip), "c.tga" (a card sheet of 4 x 13
// cells of 8 x 8) and "f0.tga" .. "f6.tga" (flip frames).
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ZqLib.h"
#include "scratch.h"
#include "zqplatform/display_hooks.h"
#include "zqplatform/window.h"

namespace zqfuzz {

class GameEngine : public CZqEngine {
 public:
  void SetElapsed(DWORD dt) { m_dwElapsed = dt; }
};

inline void WriteTga(const std::string& path, int w, int h, uint32_t argb) {
  std::vector<uint8_t> b(18, 0);
  b[2] = 2;
  b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
  b[16] = 32;
  b[17] = 0x28;
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t((argb + uint32_t(i / w) * 0x10203u) >> (8 * k)));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write((const char*)b.data(), (std::streamsize)b.size());
}

// The engine of every run, made once; the working folder becomes the scratch folder.
inline GameEngine* TheGameEngine() {
  static GameEngine* engine = [] {
    std::string dir = ScratchFolder() + "/fuzz_game_XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) abort();
    WriteTga("s.tga", 16, 160, 0xFF204060);
    WriteTga("c.tga", 32, 104, 0xFF602040);
    for (int i = 0; i <= 6; ++i) WriteTga("f" + std::to_string(i) + ".tga", 16, 24, 0xFF406020 + i);
    zqResetWindowSystem();
    zqSetManualClock(TRUE, 1000);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FuzzGameWindow";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(0, "FuzzGameWindow", "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    auto* app = new CZqApp;
    if (app->InitApp(wnd) != 1) abort();
    auto* e = new GameEngine;
    if (e->InitEngine(wnd, 320, 240, 0) < 0) abort();
    return e;
  }();
  return engine;
}

// Writes a run's file. The settings reader keeps a parsed file only once it is older than a few
// seconds; each run's file gets a stamp of its own in the past, so it is parsed once a run.
inline void WriteRunFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write((const char*)data, (std::streamsize)size);
  static time_t stamp = 1000000000;
  const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
  ++stamp;
  utimensat(AT_FDCWD, name, times, 0);
}

// The bytes after a run's file, read one at a time (0 past the end).
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() { return Byte() | Byte() << 8; }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

// Splits the input at its first zero byte: the file before it, the control bytes after it.
inline size_t FileLength(const uint8_t* data, size_t size) {
  size_t n = 0;
  while (n < size && data[n]) ++n;
  return n;
}

}  // namespace zqfuzz
