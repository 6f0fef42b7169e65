// A turntable's configuration file from arbitrary text (up to the first zero byte), loaded by the
// plain and the braked wheel in turn; the bytes after it drive a few hundred frames of results,
// quick stops and frame times, drawn now and then.
#include <cstdint>

#include "game_engine.h"
#include "games/pieces/Turntable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  zqfuzz::GameEngine* engine = zqfuzz::TheGameEngine();
  const size_t n = zqfuzz::FileLength(data, size);
  zqfuzz::WriteRunFile("t.ini", data, n);
  for (int braked = 0; braked < 2; ++braked) {
    zqfuzz::Bytes bytes(data + n, n < size ? size - n : 0);
    std::unique_ptr<CTurntable> table(braked ? new CTurntableEx(engine) : new CTurntable(engine));
    table->Load("t.ini", SScreenPoint(int(bytes.Byte()) - 64, int(bytes.Byte()) - 64), "t");
    // A round's result: twenty symbols, whatever the wheel's lines.
    int symbols[20];
    for (int& s : symbols) s = int(bytes.Byte() % 16);
    for (int frame = 0; frame < 300; ++frame) {
      const uint32_t op = bytes.Byte();
      switch (op % 8) {
        case 0:
          table->SetResult(symbols);
          break;
        case 1:
          table->QuickStop();
          break;
        case 2:
          table->SetStopIndex(int(int16_t(bytes.Word())));
          break;
        case 3:
          if (braked) static_cast<CTurntableEx*>(table.get())->StartPullUp();
          break;
        case 4:
          table->PaintCardCodes("c2");
          break;
        default:
          break;
      }
      // Frame times up to 6.5 s; mostly a sixtieth of a second.
      engine->SetElapsed(op & 0x80 ? bytes.Word() : 166);
      table->Update();
      if (frame % 100 == 99) table->Render();
    }
  }
  return 0;
}
