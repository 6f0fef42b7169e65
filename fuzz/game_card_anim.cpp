// The mahjong kind's card animation configuration from arbitrary text (up to the first zero
// byte); the bytes after it deal rows, flash, fade and step the clock over a few hundred frames.
#include <cstdint>

#include "game_engine.h"
#include "games/pieces/CardAnimSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  zqfuzz::GameEngine* engine = zqfuzz::TheGameEngine();
  const size_t n = zqfuzz::FileLength(data, size);
  zqfuzz::WriteRunFile("a.ini", data, n);
  zqfuzz::Bytes bytes(data + n, n < size ? size - n : 0);
  CCardAnimSet set(engine);
  set.Load("a.ini");
  for (int frame = 0; frame < 300; ++frame) {
    const uint32_t op = bytes.Byte();
    switch (op % 8) {
      case 0: {
        const int faces[3] = {int(bytes.Byte() % 8), int(bytes.Byte() % 8), int(bytes.Byte() % 8)};
        set.DealRow(faces);
        break;
      }
      case 1:
        set.FlashAndShow();
        break;
      case 2:
        set.FadeAndClear();
        break;
      default:
        break;
    }
    zqAdvanceClock(op & 0x80 ? bytes.Word() : 16);
    set.Update();
    if (frame % 100 == 99) set.Render();
  }
  return 0;
}
