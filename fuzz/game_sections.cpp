// A game folder's own sections from arbitrary text (up to the first zero byte): the card sheet
// ("MainCard"), a card reel ("TB_1"), an effect ("EFFECT_1") and the two highlighters
// ("AwardList", and the free-game list), each loaded as the kinds load them; the bytes after it
// start, stop and step them over a few hundred frames, drawn now and then.
#include <cstdint>

#include "game_engine.h"
#include "games/pieces/AwardHighlight.h"
#include "games/pieces/CardReel.h"
#include "games/pieces/CardSheet.h"
#include "games/pieces/FreeAwardHighlight.h"
#include "games/pieces/SlotEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  zqfuzz::GameEngine* engine = zqfuzz::TheGameEngine();
  const size_t n = zqfuzz::FileLength(data, size);
  zqfuzz::WriteRunFile("g.ini", data, n);
  zqfuzz::Bytes bytes(data + n, n < size ? size - n : 0);
  CConfig config;
  engine->LoadConfig(config, "g.ini");
  CCardSheet sheet(engine);
  sheet.Load("g.ini");
  CCardReel reel(engine);
  reel.Load(config, "TB_1", &sheet);
  if (bytes.Byte() & 1)
    reel.FillRandomTiles();
  else
    reel.FillRandomCards();
  CSlotEffect effect(engine);
  effect.Load(engine, config, "EFFECT_1");
  CAwardHighlight award;
  award.Load(engine, config);
  CFreeAwardHighlight free;
  free.Load(engine, config);
  for (int frame = 0; frame < 300; ++frame) {
    const uint32_t op = bytes.Byte();
    switch (op % 8) {
      case 0: {
        const char letters[4] = {char('a' + bytes.Byte() % 14), char('a' + bytes.Byte() % 14),
                                 char('a' + bytes.Byte() % 14), 0};
        reel.Start(letters);
        break;
      }
      case 1: {
        const char code[3] = {char('a' + bytes.Byte() % 14), char('0' + bytes.Byte() % 5), 0};
        reel.SetResultCard(code);
        break;
      }
      case 2:
        reel.Stop();
        break;
      case 3:
        effect.Restart();
        break;
      case 4: {
        const char letters[4] = {char('a' + bytes.Byte() % 17), char('a' + bytes.Byte() % 17),
                                 char('a' + bytes.Byte() % 17), 0};
        award.SetLetters(letters);
        award.Enable();
        break;
      }
      case 5:
        free.Light(int(bytes.Byte()));
        break;
      default:
        break;
    }
    const DWORD dt = op & 0x80 ? bytes.Word() : 166;
    engine->SetElapsed(dt);
    zqAdvanceClock(dt / 10);
    reel.Update();
    effect.Update();
    if (frame % 100 == 99) {
      reel.Render();
      effect.Render(0.5f);
      award.Render();
      free.Render();
    }
  }
  return 0;
}
