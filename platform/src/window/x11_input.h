// What the SDL back-end asks of SDL's X connection itself (kept apart: Xlib's names clash with
// the window system's).
#pragma once

struct SDL_Window;

namespace zqwin {

// SDL's X display connection for the window, or null when SDL does not show it through X.
void* x11DisplayOf(SDL_Window* window);

// Whether input waits for SDL on that connection: events Xlib or its transport already holds,
// or bytes on the socket (read without blocking).
bool x11InputWaits(void* display);

}  // namespace zqwin
