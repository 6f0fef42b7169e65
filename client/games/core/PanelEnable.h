// A panel of the screen enabled or disabled, where the game's configuration has it at all.
#pragma once

#include "ZqLib.h"

inline void EnablePanel(CZqUIPanel* panel, int on) {
  if (panel) panel->SetEnable(on);
}
