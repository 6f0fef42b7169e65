/*
 * Asks SDL for the X11 display behind a window and asks Xlib, without blocking, whether events
 * wait on that display.
 */
#include "window/x11_input.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace zqwin {

void* x11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

bool x11InputWaits(void* display) {
  return XEventsQueued(static_cast<Display*>(display), QueuedAfterReading) > 0;
}

}  // namespace zqwin
