// A moving caption's settings file from arbitrary text (up to the first zero byte); the bytes
// after it give the caption's text, switch flashing and queue broadcasts over a few hundred
// frames of arbitrary length, drawn now and then. Font keys are blanked out: the platform keeps
// every face size it was asked for, which a game's few settings bound but the fuzzer does not.
#include <strings.h>

#include <cstdint>
#include <string>

#include "ZqUICaption.h"
#include "game_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  zqfuzz::GameEngine* engine = zqfuzz::TheGameEngine();
  const size_t n = zqfuzz::FileLength(data, size);
  std::string text(reinterpret_cast<const char*>(data), n);
  for (size_t at = 0; at + 4 <= text.size(); ++at)
    if (strncasecmp(text.c_str() + at, "font", 4) == 0) text[at] = '_';
  zqfuzz::WriteRunFile("k.ini", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  zqfuzz::Bytes bytes(data + n, n < size ? size - n : 0);
  CZqUIPanel root(engine);
  // The parent owns its children.
  auto* caption = new ZQ_UI_ActiveCaption(&root);
  caption->Create("k.ini", SScreenPoint(int(bytes.Byte()), int(bytes.Byte())), "k");
  static const char* const kTexts[] = {
      "", "a", "abc|de", "||x||", "\xB2\xE2\xCA\xD4|\xB2\x7C|z", "long line of text|2"};
  for (int frame = 0; frame < 300; ++frame) {
    const uint32_t op = bytes.Byte();
    switch (op % 8) {
      case 0:
        caption->SetCaption(kTexts[bytes.Byte() % 6]);
        break;
      case 1:
        caption->SetFlash(int(bytes.Byte() & 1));
        break;
#ifndef ZQ_OLDER_BUILD
      case 2:
        caption->Add_Broadcast(kTexts[bytes.Byte() % 6], bytes.Byte() & 1);
        break;
#endif
      default:
        break;
    }
    engine->SetElapsed(op & 0x80 ? bytes.Word() * 16 : 166);
    caption->OnUpdate();
    if (frame % 100 == 99) caption->Draw(SScreenPoint(0, 0));
  }
  return 0;
}
