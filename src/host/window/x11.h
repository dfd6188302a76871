// The window's dealings with X11 itself, where SDL drives an X server: the errors Xlib would end the
// process over, the UTF-8 title, whether OpenGL can reach a GPU, and whether a window manager runs.
#pragma once
#include "sdl/sdl_api.h"

// Puts Xlib's error handlers in the window's hands: a window destroyed by another client is the viewer
// leaving (left); the server gone too (lost), after which the calling thread stays parked for good.
void x11_guard(SDL_Window *window, void (*left)(void), void (*lost)(void));
// The window manager's UTF-8 name of the window, as SDL in the "C" locale cannot set it; false where the
// window is not on X11 (SDL's own title is all there is).
bool x11_set_title(const char *utf8);
// Lets the errors of the last requests arrive while the guard's handler is still in force.
void x11_settle(void);
// False where OpenGL on this X server can only be a software rasterizer (no DRI, no NVIDIA GLX).
bool x11_gl_may_reach_a_gpu(SDL_Window *window);
// The X server's connection, for a wait on its events; -1 where the window is not on X11.
int x11_connection(void);
// True if Xlib holds an event already read from the connection (while a request was sent, as Xlib reads
// whenever the server has something to say as it writes), which a wait on the connection would not see.
bool x11_events_read(void);
// True unless the window is on an X server where no window manager says it makes windows full screen.
bool x11_full_screen_by_manager(void);
